// The current link and module that an attached Update BIOS dialog works on.
#pragma once

#include "moduledb/tables/globals.h"

// The current link and module, when they name a slot of the tables.
inline bool CurrentModuleValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs;
}

// The current module's type code, 255 without one.
inline int CurrentModuleType() {
    return CurrentModuleValid() ? G_Module[G_V.G_nCom][G_V.G_nID].I_Style : 255;
}

inline int CurrentModuleFamily() {
    return CurrentModuleValid() ? (CurrentModuleType() & 0x7F) : 0;
}
