// The tally settings that a sub-ID gets when its Module.sys gives none.
#pragma once

#include "moduledb/tables/module_table.h"

// The event table in its factory order (00 08 01 0C 10 02 ... 0F 13).
void SetTallyTableDefaults(tmodule& m, int sid);
// The GPI label colour yellow, the GPI border colour white, the flash switch off.
void SetTallyColourDefaults(tmodule& m, int sid);
// Both of the above.
void SetTallyDefaults(tmodule& m, int sid);
