// The walks of the System Parameter commands over every online module.
#pragma once

#include <algorithm>

#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/module_table.h"
#include "startup/detection_state.h"

// Calls visit(link, id, sid) for each sub-ID of each module found on each online link, from link 1
// to G_LinkScanCount; a module's walk ends at its first absent sub-ID.
template <class F> void ForEachOnlineSubID(F visit) {
    const int last = std::min(G_LinkScanCount, kLinkSlots - 1);
    for (int link = 1; link <= last; ++link) {
        if (!G_ZOLNet[link].IsOnline()) continue;
        for (int k = 0; k < std::clamp(G_FoundCount[link], 0, kModuleIDs); ++k) {
            const int id = G_FoundID[link][k];
            if (id < 0 || id >= kModuleIDs) continue;
            const tmodule& m = G_Module[link][id];
            for (int sid = 0; sid < std::min<int>(m.B_SubIdCount, kOutputs) && (m.B_SubIdMask >> sid & 1);
                 ++sid)
                visit(link, id, sid);
        }
    }
}

// While the current group shows full screen: the clocks of the members before the current module in
// cascade order (at most the 15 name entries) are hidden where a family-15 module frame-locks its
// full screen.
void HideClocksBeforeCurrentInFullScreen();

// Type 17 made by 'z' (model code 0x7A) with main and MBD dates from 0x20070515, or of sub-type
// 0x40 or 0x41: the type-17 modules with a clock window.
bool ClockType17(int link, int id);

// D_Option::ShowChainWindows(current ID) when the current group's layout flag is set.
void ShowChainOfCurrentGroup();
