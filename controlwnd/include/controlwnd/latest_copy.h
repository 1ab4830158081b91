// Where the mirror keeps a module's "Latest" on the PC.
#pragma once

#include <string>

// The extension of a module's "Latest" copy by family and, for families 13 and 18, by its meter
// options; empty when the options name none.
std::string LatestCopyExtension(int link, int id);
// The mirror folder of the module (the one the synchronisation wrote) + "Latest" + the extension.
std::string LatestCopyPath(int link, int id);
