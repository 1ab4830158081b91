// Asks the user before a missing folder is created.
#pragma once

#include <string>

// 0 the folder exists or was created, -1 the user declined, 1 invalid path, 2 not creatable. The two
// failures are reported in a "WARNING" box. A folder that exists or was created counts as chosen by
// the user (copies may write into it).
int AskCreateFolder(const std::string& path, bool quiet);
