/*
 * Holds the layout flags of the groups as global byte arrays indexed by group number, and one
 * function that zeroes them together. An array added here needs its own line in the reset, or old
 * values survive it.
 */
#include "moduledb/groups/group_layout_state.h"

#include <cstring>

BYTE G_GroupFullScreen[kMaxGroups];
BYTE G_GroupFullScreenCount[kMaxGroups];
BYTE G_GroupLayoutFullScreen[kMaxGroups];
BYTE G_GroupLayoutSeen[kMaxGroups];
BYTE G_GroupLayoutFlags[kMaxGroups];
BYTE G_GroupCircular[kMaxGroups];

void ResetGroupLayoutState() {
    std::memset(G_GroupFullScreen, 0, sizeof G_GroupFullScreen);
    std::memset(G_GroupFullScreenCount, 0, sizeof G_GroupFullScreenCount);
    std::memset(G_GroupLayoutFullScreen, 0, sizeof G_GroupLayoutFullScreen);
    std::memset(G_GroupLayoutSeen, 0, sizeof G_GroupLayoutSeen);
    std::memset(G_GroupLayoutFlags, 0, sizeof G_GroupLayoutFlags);
    std::memset(G_GroupCircular, 0, sizeof G_GroupCircular);
}
