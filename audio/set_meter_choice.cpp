/*
 * Picks a dialog name from style, product mode and caller; bit 7 is masked for the family but not
 * for 18.
 */
#include "audio/set_meter_choice.h"

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

const char* SetMeterDialogName(const tmodule& m, bool fromMainWindow) {
    const int family = m.I_Style & 0x7F;
    if (family == 15 || (fromMainWindow && family == 16) || G_ProductMode == 2 || G_ProductMode == 3)
        return "D_SetMeter";
    return m.I_Style == 18 ? "D_OstrellSetMeter" : "D_SetMeter8000";
}
