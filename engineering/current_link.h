// The link and module the factory test's commands act on: the current selection.
#pragma once

#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"

// The current link's object and whether the current selection names a module record.
inline CZOL_Net& CurrentNet() {
    return G_ZOLNet[G_V.G_nCom];
}
inline bool CurrentValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs;
}
