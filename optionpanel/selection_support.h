// Pieces the panel's selection and group operations share: window visibility, the TEQ meter windows
// of a board, the layout dialogs around a selection and the main window's title.
#pragma once

#include <algorithm>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"

class CWnd;
class AnalogMeterWindow;

namespace selection {

constexpr DWORD kTEQNewFirmware = 0x20080101; // TEQ and RUV-8001 firmware after this date

inline bool ValidLink(int link) {
    return link >= 1 && link < kLinkSlots;
}
inline bool ValidModule(int link, int id) {
    return ValidLink(link) && id >= 0 && id < kModuleIDs;
}
inline int Output(int sid) {
    return std::clamp(sid, 0, kOutputs - 1);
}
inline int Images(const tmodule& m, int sid) {
    return std::clamp<int>(m.B_ImageCount[Output(sid)] & 0xFF, 0, kImagesPerOutput);
}
inline int Members(int group) {
    if (group < 0 || group >= kMaxGroups) return 0;
    return std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers);
}
inline bool InFullScreenGroup(int group) {
    return group >= 0 && group < kMaxGroups && G_GroupFullScreen[group] == 1;
}
inline bool IsWindowGroup(int group) {
    return group >= 0 && group < kMaxGroups && G_GroupLayoutFullScreen[group] == 1;
}
DWORD BIOSDate(int link, int id);

// Shows or hides a window that exists; null and destroyed windows are passed over.
void ShowWnd(CWnd* w, bool show);
// Meter windows of a board (sub-ID) of a TEQ module: as many as the first one's header counts.
int MeterCount(int link, int id, int board);
template <class F> void ForEachMeter(int link, int id, int board, F f) {
    if (board < 0 || board >= kOutputs) return;
    const int n = MeterCount(link, id, board);
    for (int k = 0; k < n; ++k)
        if (AnalogMeterWindow* w = G_pTEQMeterWnd[link][id][board][k].get()) f(*w);
}
void ShowMeters(int link, int id, int board, bool show);

// The Special Screen Layout and VGA Router dialogs of a module, where they exist and their layout is
// active, hidden or shown around a selection.
void ShowLayoutDialogs(int link, int id, bool show);
// The same dialogs disabled (0) or enabled (1) around a dialog that works on the images they arrange.
void EnableLayoutDialogs(int link, int id, int enable);
// The image windows 0 .. count - 1 of one output drawn again.
void RedrawOutput(int link, int id, int out);

// The main window's title for the current selection, then its menu state.
void MainWindowTitle(bool blankAfterPrefix = false);
// RelayoutControlWindow on the main window, when there is one.
void Relayout(int link, int id, int limitCode, int forceSend, int fillFullScreen, int output);
// The module layout window's highlight, outside product modes 2 and 3.
void LayoutWindowSelect(int link, int id);

} // namespace selection
