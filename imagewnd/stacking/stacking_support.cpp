// Shared pieces of the stacking code: raise and redraw, mode code, lock, clock and meter raises.
#include "imagewnd/stacking/stacking_support.h"

#include <algorithm>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/system_walks.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

constexpr DWORD kLayerLockDate = 0x20130610;
constexpr BYTE kLayerLockBit = 0x40;
// Offset of the high byte of a two-byte count; the low byte follows it.
constexpr int kMeterCountOffset = 9;

} // namespace

// Accepts null, so callers can pass a window slot without testing it.
void RaiseAndRedraw(W_ImageWnd* wnd) {
    if (!wnd) return;
    wnd->BringWindowToTop();
    wnd->Redraw();
}

// The higher image of a pair wins when both are open: 0 and 1 open give 0, 1, only 0 open gives 1,
// 0. With neither open the stored order stays.
void SeriesFromOpenImages(tmodule& m, int output, int count) {
    const auto open = [&](int i) { return i < count && m.B_Image[output][i].I_IsOpen; };
    if (open(1))
        m.B_WndSeries_Slave1[0] = 0, m.B_WndSeries_Slave1[1] = 1;
    else if (open(0))
        m.B_WndSeries_Slave1[0] = 1, m.B_WndSeries_Slave1[1] = 0;
    if (open(3))
        m.B_WndSeries_Slave2[0] = 2, m.B_WndSeries_Slave2[1] = 3;
    else if (open(2))
        m.B_WndSeries_Slave2[0] = 3, m.B_WndSeries_Slave2[1] = 2;
}

// The clamp turns an out-of-range stored mode into the nearest table entry instead of reading past
// the table.
int StackModeCode(const tmodule& m, int output) {
    return G_OutputModeCode[std::clamp(m.B_OutputMode[output], 0, kOutputModeCount - 1)];
}

// The firmware date is tested last, so it is looked up only for a family 17 module in product mode
// 2 with the lock bit set.
bool IsLayerLocked(int link, int id) {
    const tmodule& m = G_Module[link][id];
    return G_ProductMode == 2 && (m.I_Style & 0x7F) == 17 && (m.B_ExtOutput[4] & kLayerLockBit) &&
           ModuleBIOSDate(link, id) >= kLayerLockDate;
}

// A group index of -1 or past the table gives false, so callers need no range check. This reads
// the layout table, while GroupFullScreen reads a separate one.
bool GroupFullScreenToBack(int group) {
    return group >= 0 && group < kMaxGroups && G_GroupLayoutFullScreen[group] == 1;
}

bool GroupFullScreen(int group) {
    return group >= 0 && group < kMaxGroups && G_GroupFullScreen[group] == 1;
}

bool IsClockCapable(int link, int id) {
    const int family = G_Module[link][id].I_Style & 0x7F;
    return family == 15 || family == 16 || ClockType17(link, id);
}

void RaiseClockWnd(int link, int id, int output) {
    if (CWnd* clock = G_pClockWnd[link][id][output]) clock->BringWindowToTop();
}

void RaiseLayerClock(int link, int id, int output) {
    // Both low flag bits must be set; one alone leaves the clock where it is.
    if (ClockType17(link, id) && (G_Module[link][id].B_Clock[output].ClockFlags & 3) == 3)
        RaiseClockWnd(link, id, output);
}

void RaiseTEQMeterWindows(int link, int id, int sid) {
    const auto& meters = G_pTEQMeterWnd[link][id][sid];
    // The count is read from the first meter's header, so without that window nothing is raised.
    if (!meters[0]) return;
    const auto& header = meters[0]->m_PresetHeader;
    // High byte first: bytes 0 and 3 mean three meters. The cap at kTEQMaxWindows keeps a larger
    // stored count from running past the array.
    const int count =
        std::min((header[kMeterCountOffset] << 8) | header[kMeterCountOffset + 1], kTEQMaxWindows);
    for (int k = 0; k < count; ++k)
        if (meters[k]) meters[k]->BringToTop();
}
