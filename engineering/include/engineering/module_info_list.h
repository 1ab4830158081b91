// The module information list: the decoders that turn a module's downloaded "Module.sys" and
// "Latest" files into lines of the report file.
#pragma once

#include <cstdio>
#include <string>

#include "platform/win_gui_types.h"

class D_ModuleInfoList {
  public:
    // The lines of the local "Module.sys" copy at `path` (a missing file reads as zeros). TRUE after
    // writing; FALSE, nothing written, unless the type is 17 or of family 15. A family-15 module older
    // than 2006-11-14 gets its DVI switch byte from the file.
    BOOL WriteModuleSysReport(int id, const std::string& path, int type, std::FILE* report);
    // The lines of the local "Latest" copy at `path` for `*processCount` processes (the count byte of
    // "Module.sys"). FALSE, nothing written, for a missing file, a wrong CRC (said in a message box)
    // or a type other than 17 or of family 15.
    BOOL WriteLatestReport(int id, const std::string& path, int type, std::FILE* report,
                           const BYTE* processCount);
};
