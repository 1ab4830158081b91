// Which Set Meter dialog serves a module.
#pragma once

struct tmodule;

// From the main window (fromMainWindow) or from an image window: "D_SetMeter" for family 15, for
// family 16 from the main window and in product modes 2 and 3; "D_OstrellSetMeter" for type code 18
// exactly; else "D_SetMeter8000".
const char* SetMeterDialogName(const tmodule& m, bool fromMainWindow);
