/*
 * Owns the module records and panel fields for each link and ID; clearing resets both tables,
 * while marking empty changes only the style and keeps the other fields.
 */
#include "moduledb/tables/module_table.h"

#include "moduledb/tables/module_panel_fields.h"

tmodule G_Module[kLinkSlots][kModuleIDs];
tpanelfields G_ModulePanelFields[kLinkSlots][kModuleIDs];

void ClearModuleTable() {
    for (auto& link : G_Module)
        for (auto& record : link)
            record = tmodule{};
    for (auto& link : G_ModulePanelFields)
        for (auto& fields : link)
            fields = tpanelfields{};
}

void MarkAllModulesEmpty() {
    for (auto& link : G_Module)
        for (auto& record : link)
            record.I_Style = kEmptyStyle;
}
