// The folder that holds the running program (where "LocalSystemInfo.inf" lives), whatever the
// current directory.
#pragma once

#include <string>

// The running executable's folder; the current directory when the executable cannot be named.
std::string ProgramFolder();
