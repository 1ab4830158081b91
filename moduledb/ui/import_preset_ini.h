// The check before a text preset is loaded for a module.
#pragma once

#include <string>

// 1 when the file exists and its name ends in one of the module's text preset extensions (compared
// with case); else 0, after an "Error" box for a missing file or a name that does not fit. An empty
// path or a slot without a module gives 0 without a message.
int ImportPresetINI(int link, int id, const std::string& path);
