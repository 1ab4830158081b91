// Settings > System Parameter > All Clocks: every clock of every online module on or off.
#include <algorithm>
#include <cstring>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/system_walks.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "startup/detection_state.h"

namespace {

// In pixels. ComputeClockBox compares it with the box height less the label allowance, not with
// the whole box height.
constexpr int kClockMinHeight = 17;

// The version starts at zero, so a call that leaves it untouched yields a date below each minimum
// it is compared with.
DWORD MBDDate(int link, int id) {
    unsigned long v = 0;
    G_ZOLNet[link].GetMBDBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

// A current group at or past kMaxGroups has no table entry and counts as not full screen.
bool CurrentGroupFullScreen() {
    const int cur = G_CurGroup.current;
    return cur < kMaxGroups && G_GroupFullScreen[cur];
}

W_ClockWnd* ClockWnd(int link, int id, int f) {
    return G_pClockWnd[link][id][f];
}

// The clock box of output f in output pixels and its label allowance.
struct ClockBox {
    // The box has already been fitted into width by height. The allowance stays 0 unless the label
    // is on and clock flag 0x40 is clear, so it can be subtracted without a further check of that
    // flag.
    RECT box;
    int width, height, allowance;
};

// This is more than a calculation: the finished box goes to SetModuleRates before it is returned.
// Both all-clocks commands therefore call it after they have changed the clock flags, and send the
// box it returns.
ClockBox ComputeClockBox(int link, int id, int f, bool newerAllowance) {
    const tmodule& m = G_Module[link][id];
    const tclock& c = m.B_Clock[f];
    const int family = m.I_Style & 0x7F;
    ClockBox b{};
    b.width = m.B_OutputSize[f].width;
    // The base height is four lines short of the output, so 1080 gives 1076. The fullHeightKind
    // case below puts the four lines back for font 1 with clock flag 0x40.
    b.height = m.B_OutputSize[f].height - 4;
    const bool fullHeightKind =
        (family == 15 && ModuleBIOSDate(link, id) > 0x20060313u) || ClockType17(link, id);
    if (fullHeightKind && m.B_ClockFont == 1 && (c.ClockFlags & 0x40)) b.height = m.B_OutputSize[f].height;
    // For these two output modes the stored width is replaced, so the rates are scaled over 1360
    // pixels whatever B_OutputSize holds.
    if (family > 14 && (m.B_OutputMode[f] == 9 || m.B_OutputMode[f] == 31)) b.width = 1360;
    RateToRect(c.ClockRate[0], c.ClockRate[1], c.ClockRate[2], c.ClockRate[3], b.width, b.height, &b.box);
    const bool label = (c.ClockLabelFlags & 1) != 0;
    const int size = std::min<int>(c.ClockLabelSize, 4);
    if (label && !(c.ClockFlags & 0x40))
        b.allowance = newerAllowance && ModuleOSDDate(link, id) >= 0x20070723u ? G_LabelFontHeight[size]
                                                                               : G_ClockLabelHeightOld[size];
    if (label) {
        if (b.box.bottom - b.box.top - b.allowance < kClockMinHeight)
            b.box.bottom = b.box.top + kClockMinHeight;
        // OnAllClocksOn subtracts the allowance later, which would put the bottom above the top of
        // a lower box. A 17-pixel box with an allowance of 20 grows to 37 here, so 17 pixels
        // remain after that subtraction.
        if (b.box.bottom - b.allowance < b.box.top) b.box.bottom += b.allowance;
    }
    // Growing the box can push it past the output edge, so it is pulled inside before the rates
    // are taken from it.
    KeepRectInside(&b.box, b.width, b.height);
    SetModuleRates(link, id, f, b.box.left, b.box.top, b.box.right, b.box.bottom, b.width, b.height);
    return b;
}

// RUV_Clock of output f's entry with the box, in ShowClock's argument order, no time.
void SendClock(int link, int id, int f, RECT box) {
    tclock& c = G_Module[link][id].B_Clock[f];
    BYTE time[3] = {0, 0, 0};
    // The buffer is two bytes longer than the field and zeroed, so the text stays terminated even
    // when ClockText fills its whole field.
    char text[sizeof c.ClockText + 2] = {};
    std::memcpy(text, c.ClockText, sizeof c.ClockText);
    G_ZOLNet[link].RUV_Clock(id, 0, box, c.ClockFontColor, c.ClockBackColor, 0, c.ClockCount, time, text,
                             c.ClockLabelFore, c.ClockLabelBack, c.ClockLabelSize,
                             static_cast<BYTE>(c.ClockFlags), c.ClockLabelFlags, c.ClockBorder, 0,
                             c.ClockExtend);
}

} // namespace

// Type 17 made by 'z' (model code 0x7A) with main and MBD dates from 0x20070515, or of sub-type
// 0x40 or 0x41.
bool ClockType17(int link, int id) {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style != 17) return false;
    // The two sub-types are settled before the dates, so they need no version query to the module.
    if (m.B_SubType == 0x40 || m.B_SubType == 0x41) return true;
    return m.MBStyle == 0x7A && ModuleBIOSDate(link, id) >= 0x20070515u && MBDDate(link, id) >= 0x20070515u;
}

void ShowChainOfCurrentGroup() {
    const int cur = G_CurGroup.current;
    if (cur < kMaxGroups && (G_GroupLayoutFlags[cur] & 1) && G_pControlWnd && G_pControlWnd->m_pOption)
        G_pControlWnd->m_pOption->ShowChainWindows(G_V.G_nID);
}

void HideClocksBeforeCurrentInFullScreen() {
    const int cur = G_CurGroup.current, link = G_V.G_nCom;
    // The current group indexes two tables with limits of their own, so it is tested against both
    // before the first lookup.
    if (cur >= kMaxGroups || cur >= kGroupNameCount || !G_GroupFullScreen[cur] || link < 1 ||
        link >= kLinkSlots)
        return;
    const int count = std::clamp<int>(G_GroupHeader.memberCount[cur], 0, kGroupNameSize);
    for (int k = 0; k < count; ++k) {
        // The low four bits hold the module ID and the high four the sub-ID: 0x23 is module 3,
        // sub-ID 2.
        const BYTE entry = static_cast<BYTE>(G_GroupName[cur][k]);
        const int id = entry & 0x0F, sid = entry >> 4;
        // Reaching the selected module ends the walk, so members listed after it keep their
        // clocks. The sub-ID plays no part in this test.
        if (id == G_V.G_nID) return;
        if (sid >= kOutputs) continue;
        const tmodule& m = G_Module[link][id];
        // Just the window is hidden. ClockFlags is not touched, so the clock still counts as on.
        if ((m.I_Style & 0x7F) == 15 && MBDDate(link, id) > 0x20071222u && m.B_FullScreenFrameLock[0] &&
            ClockWnd(link, id, sid))
            ClockWnd(link, id, sid)->ShowWindow(SW_HIDE);
    }
}

// For each sub-ID the flags are set first, then the window is shown, the box computed and the
// command sent, because SendClock reads the flags back from the module entry.
void W_ControlWnd::OnAllClocksOn() {
    ShowWaitCursor();
    PanelBracket bracket;
    ForEachOnlineSubID([](int link, int id, int f) {
        tmodule& m = G_Module[link][id];
        const int family = m.I_Style & 0x7F;
        // A family-15 module of fixed window layout keeps its clocks.
        const bool fixedLayout =
            family == 15 && ModuleBIOSDate(link, id) > 0x20070627u && (m.ModuleOptionBits() & 0x40);
        const bool type17 = ClockType17(link, id);
        if (!(family == 15 && !fixedLayout) && !type17) return;
        tclock& c = m.B_Clock[f];
        const int o = m.B_GroupIndex[f];
        const bool toBack = o < kMaxGroups && G_GroupLayoutFullScreen[o] == 1;
        // Bit 2 of the flags marks a clock that stays visible although its group is in full
        // screen.
        const bool keptOverFullScreen = (c.ClockFlags & 2) != 0;
        // 1, 2.
        if (!toBack || keptOverFullScreen) c.ClockFlags |= 1;
        // The copy gets the on bit even where ClockFlags was left alone, so the two can differ for
        // a clock behind a full screen.
        c.ClockFlagsCopy |= 1;
        W_ClockWnd* wnd = ClockWnd(link, id, f);
        const bool groupFullScreen = o < kMaxGroups && G_GroupFullScreen[o];
        if (wnd && o == G_CurGroup.current && (!groupFullScreen || keptOverFullScreen))
            wnd->ShowWindow(SW_SHOW);
        // 3-5.
        ClockBox b = ComputeClockBox(link, id, f, true);
        // The device gets the box without the label strip, while the rates were already taken from
        // the box that includes it.
        if (c.ClockLabelFlags & 1) b.box.bottom -= b.allowance;
        // 6, 7.
        if (type17 && toBack && !keptOverFullScreen) {
            // Such a clock gets no command, but its changed flag copy and rates remain in the
            // module table.
            if (wnd) wnd->ShowWindow(SW_HIDE);
            return;
        }
        SendClock(link, id, f, b.box);
        // 8.
        if (!(family == 15 || family == 16 || type17) || !wnd) return;
        const bool full = CurrentGroupFullScreen();
        // Without full screen the on bit is enough. In full screen both low bits must be set, so
        // flags 0x01 stay below and 0x03 is raised.
        if ((!full && (c.ClockFlags & 1)) || (full && (c.ClockFlags & 3) == 3)) wnd->BringWindowToTop();
    });
    // This has to follow the walk, which shows and raises clock windows and would undo the hiding.
    HideClocksBeforeCurrentInFullScreen();
    ShowChainOfCurrentGroup();
}

void W_ControlWnd::OnAllClocksOff() {
    ShowWaitCursor();
    PanelBracket bracket;
    ForEachOnlineSubID([](int link, int id, int f) {
        tmodule& m = G_Module[link][id];
        // Unlike the on command, this one also takes in family-15 modules of fixed window layout.
        if ((m.I_Style & 0x7F) != 15 && !ClockType17(link, id)) return;
        tclock& c = m.B_Clock[f];
        // The mask drops the on bit alone. Bit 2 survives, so a later switch-on still knows which
        // clocks stay over a full screen.
        c.ClockFlags &= 0xFE;
        c.ClockFlagsCopy &= 0xFE;
        if (W_ClockWnd* wnd = ClockWnd(link, id, f)) wnd->ShowWindow(SW_HIDE);
        // The full box is sent, with no allowance taken off its bottom.
        SendClock(link, id, f, ComputeClockBox(link, id, f, false).box);
    });
    ShowChainOfCurrentGroup();
}
