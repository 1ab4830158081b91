// After a "Module.sys" edit the module took: the program's record of that module and its mirror copy
// hold the written bytes, so that the next Module.sys the program builds does not write the old ones
// back.
#pragma once

#include <cstdint>
#include <vector>

#include "moduledb/tables/module_sys_net_fields.h"

// `layout` is the layout the edit wrote by; `clock` says the edit was a clock command, which writes
// its bit by the 263-byte layout whatever the module.
void KeepWrittenModuleSys(int link, int id, ModuleSysLayout layout, bool clock,
                          const std::vector<uint8_t>& file);
