/*
 * Makes entry [1][2] of the module table current and sets its type.
 */
#include "module_fixture.h"

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

void SetCurrentModuleType(int type) {
    G_V.G_nCom = 1;
    G_V.G_nID = 2;
    G_Module[1][2].I_Style = type;
}
