/*
 * Tests the current link and ID against the table bounds before using them as indexes.
 */
#include "current_module.h"

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

int CurrentModuleType() {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return kEmptyStyle;
    return G_Module[link][id].I_Style;
}
