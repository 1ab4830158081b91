// Steps 7, 8 and 12 of the control window's construction: the first display of the current
// group, the signal types of product mode 2 and the clock windows of the current view.
#include <algorithm>
#include <cstring>
#include <string>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/satellite_windows.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"

namespace {

// The value starts at 0, so a read that leaves it untouched counts as older than any date it is
// compared with.
DWORD Bios(int link, int id) {
    unsigned long v = 0;
    G_ZOLNet[link].GetBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

// Bounding the record's count to the array size keeps the loops over B_Image and the window table
// inside their slots.
int Images(const tmodule& m, int s) {
    return std::clamp<int>(m.B_ImageCount[s], 0, kImagesPerOutput);
}

// A module that has a clock window in the current view (families 15, 16 and the type-17 forms).
bool HasClock(int link, int id) {
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    if (family == 15 || family == 16) return true;
    // The families above ignore bit 7, but this test takes the whole byte: 0x8F counts as family
    // 15, while 0x91 is not type 17.
    if (m.I_Style != 17) return false;
    unsigned long mbd = 0;
    G_ZOLNet[link].GetMBDBIOSver(id, &mbd);
    // The hex digits read as year, month, day, so a plain integer comparison orders the dates;
    // 0x20070515 is the first that passes. Sub-types 0x40 and 0x41 qualify whatever the dates or
    // MBStyle.
    return (m.MBStyle == 'z' && Bios(link, id) > 0x20070514u && mbd > 0x20070514ul) || m.B_SubType == 0x40 ||
           m.B_SubType == 0x41;
}

void Show(CWnd* w, bool show) {
    if (w) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

int OutputModeCode(const tmodule& m) {
    return G_OutputModeCode[std::clamp(m.B_OutputMode[0], 0, kOutputModeCount - 1)];
}

// The output's windows stacked as its record keeps them, as a click on its top window leaves them:
// the others from the last to the first, then the top one (type 17: its layer list from the last
// entry). The window pairs of families 8, 9 and 11 keep their own series.
void StackAsKept(int link, int id, int s) {
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    if (family == 8 || family == 9 || family == 11) return;
    // Slots outside the image count and slots without a window are skipped, so values from the
    // record can be passed in unchecked.
    auto raise = [&](int k) {
        if (k >= 0 && k < Images(m, s))
            if (W_ImageWnd* w = G_pImageWnd[link][id][s][k]) w->BringWindowToTop();
    };
    if (m.I_Style == 17) {
        // Each raise goes above the one before, so entry 0 of the layer list ends on top.
        for (int k = kImagesPerOutput - 1; k >= 0; --k)
            raise(m.B_LayerOrder[k]);
        return;
    }
    // With four images and top 1 the order of raises is 3, 2, 0, then 1. A top value outside the
    // count raises nothing at the end, which leaves slot 0 as the last one raised.
    const int top = m.B_WndTop_ZOL4x[s];
    for (int k = Images(m, s) - 1; k >= 0; --k)
        if (k != top) raise(k);
    raise(top);
}

} // namespace

// Without system groups (G_IsSystem_agi other than 1) only the open images of the current module's
// output 0 are shown. Otherwise the current group is walked several times: first to set layout
// numbers and find full-screen and to-back images, then to show and stack windows, and last to
// fill the panel if groups were not yet in use.
void W_ControlWnd::ShowFirstDisplay() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& cur = G_Module[link][id];
    const int group = G_CurGroup.current;
    if (G_IsSystem_agi != 1) {
        if (cur.I_Style == 19) return;
        const bool fullScreen = cur.B_GroupIndex[0] < kMaxGroups && G_GroupFullScreen[cur.B_GroupIndex[0]];
        for (int i = 0; i < Images(cur, 0); ++i)
            if (cur.B_Image[0][i].I_IsOpen && !fullScreen) Show(G_pImageWnd[link][id][0][i], true);
        return;
    }

    // 1. The current link and every other link that holds members of a group work with groups.
    G_LinkInUse[link] = 1;
    for (int g = 0; g < std::min<int>(G_GroupHeader.groupCount, kMaxGroups); ++g)
        for (int l : GroupMemberLinks(g))
            if (G_ZOLNet[l].IsOnline()) G_LinkInUse[l] = 1;
    const bool fullScreen = group < kMaxGroups && G_GroupFullScreen[group];
    if (fullScreen) m_pOption->DisablePanel();

    // 2. Layout 8 on the members up to the first visible full-screen image, then up to the first
    // image sent to back.
    bool visibleFullScreen = false, stop = false;
    // The walk cannot be broken off, so the stop flag turns the remaining visits into no-ops. The
    // layout number is set before the images are scanned, so the member with the hit gets it too:
    // a hit in the second of four members leaves the last two to the next walk.
    ForEachGroupMember(group, [&](int l, int i, int) {
        if (stop) return;
        tmodule& m = G_Module[l][i];
        m.B_LayoutNumber = 8;
        for (int k = 0; k < Images(m, 0); ++k)
            if (m.B_Image[0][k].I_IsFullScreen && !m.B_Image[0][k].I_ToBack) visibleFullScreen = stop = true;
    });
    W_ImageWnd* toBack = nullptr;
    stop = false;
    // This walk starts again from the first member and may go further than the one before. When no
    // to-back image with a window is found, the whole group ends on layout 8.
    ForEachGroupMember(group, [&](int l, int i, int) {
        if (stop) return;
        tmodule& m = G_Module[l][i];
        m.B_LayoutNumber = 8;
        for (int k = 0; k < Images(m, 0) && !toBack; ++k)
            if (m.B_Image[0][k].I_ToBack) toBack = G_pImageWnd[l][i][0][k];
        if (toBack) stop = true;
    });

    if (toBack) {
        // 3.
        Show(toBack, true);
        // The to-back window is only shown, never raised; raising the other open windows after it
        // leaves it beneath them.
        ForEachGroupMember(group, [&](int l, int i, int) {
            const tmodule& m = G_Module[l][i];
            for (int k = 0; k < Images(m, 0); ++k) {
                W_ImageWnd* w = G_pImageWnd[l][i][0][k];
                if (!w || w == toBack) continue;
                Show(w, m.B_Image[0][k].I_IsOpen != 0);
                if (m.B_Image[0][k].I_IsOpen) w->BringWindowToTop();
            }
        });
        // This needs its own pass after the one above, since a later member's ordinary window
        // would otherwise be raised over an earlier member's full-screen image.
        if (fullScreen)
            ForEachGroupMember(group, [&](int l, int i, int) {
                const tmodule& m = G_Module[l][i];
                for (int k = 0; k < Images(m, 0); ++k)
                    if (m.B_Image[0][k].I_IsFullScreen && !m.B_Image[0][k].I_ToBack &&
                        G_pImageWnd[l][i][0][k])
                        G_pImageWnd[l][i][0][k]->BringWindowToTop();
            });
    } else {
        // 4.
        ForEachGroupMember(group, [&](int l, int i, int s) {
            tmodule& m = G_Module[l][i];
            const int family = m.I_Style & 0x7F;
            if (m.I_Style != 19 && (m.B_SubIdMask >> s & 1)) {
                // The windows the last session stacked come back in that order.
                if (!fullScreen) StackAsKept(l, i, s);
                for (int k = 0; k < Images(m, s); ++k) {
                    const timage& im = m.B_Image[s][k];
                    W_ImageWnd* w = G_pImageWnd[l][i][s][k];
                    if (!fullScreen) {
                        Show(w, im.I_IsOpen != 0);
                    } else if (im.I_IsFullScreen && (!im.I_ToBack || !visibleFullScreen)) {
                        // A full-screen image marked to back is shown only if the first walk found
                        // no visible full-screen image on output 0; the rest are hidden.
                        Show(w, true);
                        if (family != 13 && family != 15 && family != 16)
                            G_ZOLNet[l].ZOL_BringToTop(i, OutputModeCode(m), k, 0);
                    } else {
                        Show(w, false);
                    }
                }
            }
            if (HasClock(l, i)) {
                const DWORD flags = m.B_Clock[0].ClockFlags;
                // Full screen needs bits 0 and 1, the normal view bit 0 alone: flags 1 show the
                // clock only in the normal view, 3 in both, 2 in neither.
                Show(G_pClockWnd[l][i][0], fullScreen ? (flags & 3) == 3 : (flags & 1) != 0);
            }
            // This must follow the image loop, which may just have shown slot 4.
            if (m.I_Style == 18 && (m.B_DVIFullScreen & 1) && (m.B_SubType & 0x80))
                Show(G_pImageWnd[l][i][0][4], false);
        });
    }

    // 5.
    if (G_CurGroup.groupsInUse) return;
    G_LinkInUse[link] = 1;
    if (CComboBox* combo = m_pOption->GroupCombo()) {
        // The entries are numbered from 1 but selected by the 0-based group index, so group index
        // 2 selects the text "3".
        for (int g = 1; g <= G_GroupHeader.groupCount; ++g)
            combo->AddString(std::to_string(g));
        m_pOption->RebuildGroupMenu();
        combo->SetCurSel(group);
    }
    int first = -1;
    ForEachGroupMember(group, [&](int l, int i, int) {
        if (first < 0 && l == link) first = i; // the panel selects on the current link
    });
    if (first >= 0) m_pOption->SelectModule(first);
    // The link, ID and sub-ID were copied on entry, so this raises the top image of the module
    // selected then, even if SelectModule has just chosen another.
    const int top = std::clamp(cur.B_WndTop_ZOL4x[sid], 0, kImagesPerOutput - 1);
    if (W_ImageWnd* w = G_pImageWnd[link][id][sid][top]) w->BringToTop(0);
}

void W_ControlWnd::ReadSignalTypes() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    G_LinkInUse[link] = 1;
    if (Bios(link, id) <= 0x20140212u) return;
    tmodule& m = G_Module[link][id];
    for (int i = 0; i < Images(m, sid); ++i) {
        if (!(m.B_Image[0][i].I_AspectMode & 0x20)) continue;
        // Clearing the buffer for each image keeps one image's reply from being stored for the
        // next when a read leaves it unfilled.
        char reply[10] = {};
        G_ZOLNet[link].RUV_8000_Parameter(id, i, 1, static_cast<char>(0x82), 0, 10, reply, 0);
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) {
            w->m_nSignalType = static_cast<BYTE>(reply[0]);
            w->m_nSignalFormat = static_cast<BYTE>(reply[9]);
            w->Invalidate();
        }
    }
}

void W_ControlWnd::ShowClockWindows() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    const tmodule& cur = G_Module[link][id];
    const int g0 = cur.B_GroupIndex[0];
    if (g0 < kMaxGroups && G_GroupFullScreen[g0]) {
        ForEachGroupMember(G_CurGroup.current, [&](int l, int i, int s) {
            const tmodule& m = G_Module[l][i];
            if (!HasClock(l, i) || (m.B_Clock[s].ClockFlags & 3) != 3) return;
            W_ClockWnd* w = G_pClockWnd[l][i][s];
            // The member's own sub-ID decides whether its clock is handled, sub-ID 0 whether it is
            // shown: with flags 3 on sub-ID 1 and 1 on sub-ID 0, the window of sub-ID 1 is hidden.
            const bool show = (m.B_Clock[0].ClockFlags & 3) == 3;
            Show(w, show);
            if (w && show) w->BringWindowToTop();
        });
        return;
    }
    // Outside full screen the clock is only raised, not shown; the top image's BringToTop comes
    // after it.
    if (!HasClock(link, id) || !(cur.B_Clock[0].ClockFlags & 1)) return;
    if (W_ClockWnd* w = G_pClockWnd[link][id][0]) w->BringWindowToTop();
    const int top = std::clamp(cur.B_WndTop_ZOL4x[sid], 0, kImagesPerOutput - 1);
    if (W_ImageWnd* w = G_pImageWnd[link][id][sid][top]) w->BringToTop(0);
}
