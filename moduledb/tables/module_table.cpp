#include "moduledb/tables/module_table.h"

tmodule G_Module[kLinkSlots][kModuleIDs];

void ClearModuleTable() {
    for (auto& link : G_Module)
        for (auto& record : link)
            record = tmodule{};
}

void MarkAllModulesEmpty() {
    for (auto& link : G_Module)
        for (auto& record : link)
            record.I_Style = kEmptyStyle;
}
