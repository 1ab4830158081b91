// The pending image swap of a link whose canvas shows a group (beside G_SwapFromModule and
// G_SetSwapWndFromWnd in moduledb/tables/globals.h).
#pragma once

#include "moduledb/tables/module_table.h"

// 1 while a swap waits for its target on the link.
extern int G_SwapPending[kLinkSlots];
