// Set Output Mode of a link in group mode: the group re-layout, or the members (or the found
// modules) set one by one, each on its own link.
#include <algorithm>
#include <vector>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/text_group_number.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

namespace {

tmodule& Rec(const GroupMemberRef& u) {
    return G_Module[u.link][u.id];
}

// Sub ID 0 is filled in for each module, so that found modules and group members can pass through
// the same code.
std::vector<GroupMemberRef> FoundModules(int link) {
    std::vector<GroupMemberRef> out;
    ForEachFoundModule(link, [&](int id) { out.push_back({link, id, 0}); });
    return out;
}

// Bounds the per-image loops below even when the recorded count is out of range.
int ImageCountOf(const tmodule& m, int output) {
    return std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
}

// A query that writes nothing leaves 0, which fails the minimum versions tested below.
DWORD BiosOf(int link, int id) {
    unsigned long v = 0;
    G_ZOLNet[link].GetBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

// Acts only on images recorded as open, so showing after hiding does not bring up a closed image.
void ShowOpenWindows(const GroupMemberRef& u, bool show) {
    const tmodule& m = Rec(u);
    for (int i = 0; i < ImageCountOf(m, u.sid); ++i)
        if (W_ImageWnd* w = G_pImageWnd[u.link][u.id][u.sid][i]; w && m.B_Image[u.sid][i].I_IsOpen)
            w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Takes every window slot, without looking at the image count or the open state, unlike
// ShowOpenWindows.
void ShowAllWindows(const GroupMemberRef& u, bool show) {
    for (W_ImageWnd* w : G_pImageWnd[u.link][u.id][u.sid])
        if (w) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The index of the first image of the output in full screen, or -1.
int FullScreenImage(const GroupMemberRef& u) {
    const tmodule& m = Rec(u);
    // The flag of the output is asked first, so a full-screen mark left on an image does not count
    // by itself.
    if (!m.B_FullScreen[u.sid]) return -1;
    for (int i = 0; i < ImageCountOf(m, u.sid); ++i)
        if (m.B_Image[u.sid][i].I_IsFullScreen) return i;
    return -1;
}

// Without a valid master ID the class is 0, which callers treat as an ordinary value and not as an
// error.
int BoardClassOfPCModule(int link) {
    const int master = G_MasterID[link];
    if (master < 0 || master >= kModuleIDs) return 0;
    return G_ZOLNet[link].m_BoardClass[master];
}

// Called with 0 before the mode is sent and with 1 at the very end. Modules whose recorded
// position is not 1 get neither command.
void OpenCloseAllAtOutputPosition(const std::vector<GroupMemberRef>& members, char on) {
    for (const GroupMemberRef& u : members)
        if (G_ModuleOutputPosition[u.link][u.id] == 1) G_ZOLNet[u.link].PLOX_OpenCloseAllImage(u.id, on);
}

} // namespace

// Decides between two ways: a re-layout of the whole group by the panel, or setting the modules
// one by one in SetOutputModeOfMembers. The re-layout clears the busy flag itself before it
// returns.
void W_ControlWnd::SetOutputModeOfGroup(int link, int id, int sid) {
    const int g = G_CurGroup.current;
    m_bGroupLayoutBusy = 1;
    const std::vector<GroupMemberRef> members = GroupMembers(g);
    // One member of style 19 or 20 is enough to send the whole group through the re-layout, even
    // when broadcast loading is off.
    const bool teqOr20 = std::any_of(members.begin(), members.end(), [](const GroupMemberRef& u) {
        return Rec(u).I_Style == 19 || Rec(u).I_Style == 20;
    });
    // a.
    if (G_UseBroadcastLoadFile == 1 || teqOr20) {
        std::vector<W_ClockWnd*> switchedOff;
        // Only clocks of family 15 that are switched on go into the list, so a clock that was off
        // before is not turned on afterwards.
        for (const GroupMemberRef& u : members)
            if ((Rec(u).I_Style & 0x7F) == 15 && (Rec(u).B_Clock[u.sid].ClockFlags & 1))
                if (W_ClockWnd* c = G_pClockWnd[u.link][u.id][u.sid]) {
                    c->ShowClock(0);
                    switchedOff.push_back(c);
                }
        // Both flags are up only around the re-layout, and the size of the selected output is
        // stored before it starts.
        m_nModeChangeA = m_nModeChangeB = 1;
        m_StoredOutputSize = G_Module[link][id].B_OutputSize[sid];
        if (m_pOption) m_pOption->RelayoutGroupWindows();
        m_nModeChangeA = m_nModeChangeB = 0;
        m_bGroupLayoutBusy = 0;
        for (W_ClockWnd* c : switchedOff) {
            c->ShowClock(1);
            c->BringWindowToTop();
        }
        // OnSetOutputMode saves the index before its dialog opens, so this asks whether the
        // recorded mode is still that one. The range check on g must come before the table lookup.
        if (G_Module[link][id].B_OutputMode[sid] == m_nOutputModeIndex && g < kMaxGroups &&
            (G_GroupCircular[g] & 1) && m_pOption)
            m_pOption->ShowChainWindows(id);
        return;
    }
    // The group's members are used only with G_IsSystem_agi at 1 and board class 2 or 3; otherwise
    // every found module of the link is set.
    SetOutputModeOfMembers(link, id,
                           G_IsSystem_agi == 1 &&
                               (BoardClassOfPCModule(link) == 2 || BoardClassOfPCModule(link) == 3));
}

// b (group members) and c (every found module of the link).
void W_ControlWnd::SetOutputModeOfMembers(int link, int, bool groupMembers) {
    // The sequence matters: one module leaves full screen, open windows are hidden and images
    // closed, and only then are the modes sent. The new mode is then applied to each module,
    // windows and stacking are restored, full screen comes back, and the images open last.
    const int g = G_CurGroup.current;
    const std::vector<GroupMemberRef> members = groupMembers ? GroupMembers(g) : FoundModules(link);
    if (members.empty()) return;
    // Out of full screen: the first member found in it; every open window hidden.
    int fsMember = -1, fsImage = -1;
    // The search ends at the first member in full screen; its position and image are kept for the
    // way back at the end.
    for (size_t k = 0; k < members.size() && fsMember < 0; ++k)
        if (const int i = FullScreenImage(members[k]); i >= 0) {
            fsMember = static_cast<int>(k);
            fsImage = i;
        }
    if (fsMember >= 0) {
        const GroupMemberRef& u = members[fsMember];
        // The panel counts modules from 1, so module ID 0 is selected as 1.
        if (m_pOption) m_pOption->SelectModuleID(u.id + 1);
        if (W_ImageWnd* w = G_pImageWnd[u.link][u.id][u.sid][fsImage]) w->OnFullScreen();
    }
    for (const GroupMemberRef& u : members)
        ShowOpenWindows(u, false);
    OpenCloseAllAtOutputPosition(members, 0);
    // Sending.
    auto setMode = [this](const GroupMemberRef& u, int sid) {
        // An error is shown for each module that fails, and the loop carries on with the next.
        if (!G_ZOLNet[u.link].ZOL_Setmode(u.id, OutputModeCodeOf(Rec(u), u.sid),
                                          static_cast<unsigned char>(sid)))
            MessageBoxStr("Initialing Module Error", "Error", MB_ICONEXCLAMATION);
    };
    if (groupMembers) {
        const GroupMemberRef& first = members.front();
        const tmodule& f = Rec(first);
        // The first member decides for the whole group. Family 15 needs at least version
        // 0x20060501, styles 17 and 19 are not asked for it, and in both cases broadcast loading
        // must be on and text commands must reach the group.
        const bool broadcast = (((f.I_Style & 0x7F) == 15 && BiosOf(first.link, first.id) >= 0x20060501u) ||
                                f.I_Style == 17 || f.I_Style == 19) &&
                               G_UseBroadcastLoadFile != 0 && TextCommandsReachGroup(g);
        if (broadcast) {
            const bool has17 = std::any_of(members.begin(), members.end(),
                                           [](const GroupMemberRef& u) { return Rec(u).I_Style == 17; });
            // The mode code of the first member serves the whole group; the last argument becomes
            // 17 as soon as one member has that style.
            G_ZOLNet[first.link].RUV_SetMode(g, static_cast<unsigned char>(OutputModeCodeOf(f, first.sid)),
                                             has17 ? 17 : 0);
            for (const GroupMemberRef& u : members) {
                const int type = Rec(u).I_Style;
                // Members outside family 15 and styles 17 to 19 are sent the mode individually, in
                // addition to the broadcast.
                if ((type & 0x7F) != 15 && type != 17 && type != 18 && type != 19) setMode(u, 0);
            }
        } else {
            for (const GroupMemberRef& u : members)
                setMode(u, u.sid);
        }
    } else {
        for (const GroupMemberRef& u : members)
            setMode(u, 0);
    }
    // Per member, in order.
    for (size_t k = 0; k < members.size(); ++k) {
        const GroupMemberRef& u = members[k];
        tmodule& m = Rec(u);
        const bool teq = m.I_Style == 19;
        // A TEQ sub ID that maps onto another is skipped: with B_TEQInNSid[2] = 0, sub ID 2 is not
        // applied, while a sub ID mapping to itself is.
        if (!(teq && m.B_TEQInNSid[u.sid] != u.sid)) ApplyOutputMode(u.link, u.id, 0, 0, 1, u.sid);
        if (!teq)
            for (timage& im : m.B_Image[u.sid])
                im.I_AspectMode = static_cast<BYTE>(im.I_AspectMode & 0x7F);
        RefreshMenuState(u.link, u.id, u.sid);
        // In the list of found modules this is true for the last one only: with three found, at k
        // = 2. The stacking is therefore restored after the others have been applied.
        if (static_cast<int>(k) == G_FoundCount[u.link] - 1) RestoreImageOrder(TRUE, u.link, u.id, u.sid);
        if (G_ProductMode != 2 && G_ProductMode != 3 && m_pModuleLayoutWnd) {
            m_pModuleLayoutWnd->SelectModule(u.link, u.id);
            m_pModuleLayoutWnd->Invalidate();
        }
    }
    for (const GroupMemberRef& u : members) {
        const tmodule& m = Rec(u);
        if (m.I_Style == 18 && !(m.B_SubType & 0x80)) ShowModuleWindows(u.id);
        // The version is queried only for style 15 exactly. The module is selected first because
        // the layout call takes no module argument.
        if (m.I_Style == 15 && BiosOf(u.link, u.id) > 0x20070628u && (m.ModuleOptionBits() & 0x40)) {
            if (m_pOption) m_pOption->SelectModuleID(u.id + 1);
            OnSpecialLayout1Default2x2();
        }
        // Undoes the hiding from before the modes were sent, going by the open state as it stands
        // now.
        ShowOpenWindows(u, true);
    }
    // For board class 1 the stacking is rebuilt: the first image still in full screen is raised,
    // then each module is laid out again.
    if (!groupMembers && BoardClassOfPCModule(link) == 1) {
        int fsFound = -1;
        for (size_t k = 0; k < members.size() && fsFound < 0; ++k)
            if (const int i = FullScreenImage(members[k]); i >= 0) {
                fsFound = static_cast<int>(k);
                if (W_ImageWnd* w = G_pImageWnd[link][members[k].id][0][i])
                    w->RaiseOutputImages(link, members[k].id, 0, 0);
            }
        for (size_t k = 0; k < members.size(); ++k) {
            const GroupMemberRef& u = members[k];
            const tmodule& m = Rec(u);
            RelayoutControlWindow(this, link, u.id, 255, 0, 1, 0);
            for (W_ImageWnd* w : G_pImageWnd[link][u.id][0])
                if (w) w->Invalidate();
            // A module in full screen is laid out and redrawn, but its pair order and window
            // visibility stay as they are.
            if (static_cast<int>(k) == fsFound || m.B_FullScreen[0]) continue;
            // The front image comes from the second pair if B_SlaveSeries[1] is set, otherwise
            // from the first. It is range-checked before it indexes the window table.
            const int front = m.B_SlaveSeries[1] ? m.B_WndSeries_Slave2[1] : m.B_WndSeries_Slave1[1];
            if (front >= 0 && front < kImagesPerOutput)
                if (W_ImageWnd* w = G_pImageWnd[link][u.id][0][front])
                    w->RaiseOutputImages(link, u.id, front, 1);
            for (int i = 0; i < ImageCountOf(m, 0); ++i)
                if (W_ImageWnd* w = G_pImageWnd[link][u.id][0][i])
                    w->ShowWindow(m.B_Image[0][i].I_IsOpen ? SW_SHOW : SW_HIDE);
        }
    }
    if (!groupMembers)
        for (const GroupMemberRef& u : members)
            ShowOpenWindows(u, true);
    // The image taken out of full screen goes back.
    if (fsMember >= 0) {
        const GroupMemberRef& u = members[fsMember];
        tmodule& m = Rec(u);
        W_ImageWnd* w = G_pImageWnd[u.link][u.id][u.sid][fsImage];
        if (!groupMembers && m_pOption) m_pOption->SelectModuleID(u.id + 1);
        if (w) w->OnFullScreen();
        if (groupMembers) {
            // An image marked to the back is ordered there again once it is in full screen.
            if (m.B_Image[u.sid][fsImage].I_ToBack && w) w->OnOrderToBack();
        } else {
            G_ZOLNet[u.link].Overlay(u.id, m.B_OutputState[0]);
            const int grp = m.B_GroupIndex[0];
            // When the group as a whole is in full screen, all windows of this module are hidden
            // first. Only for family 13 or 18 on board class 0 or 1 does the top image come back,
            // raised on the module before its window.
            if (grp < kMaxGroups && G_GroupFullScreen[grp]) {
                ShowAllWindows(u, false);
                const int family = m.I_Style & 0x7F;
                const int board = BoardClassOfPCModule(link);
                const int top = m.B_FullScreenImage[0];
                if ((family == 13 || family == 18) && (board == 0 || board == 1) && m.B_FullScreen[0] &&
                    top >= 0 && top < kImagesPerOutput)
                    if (W_ImageWnd* tw = G_pImageWnd[link][u.id][0][top]) {
                        tw->ShowWindow(SW_SHOW);
                        G_ZOLNet[link].ZOL_BringToTop(u.id, OutputModeCodeOf(m, 0), top, 0);
                        tw->BringWindowToTop();
                    }
            }
        }
    }
    // Matches the closing before the modes were sent and comes last, once the windows and full
    // screen are back in place.
    OpenCloseAllAtOutputPosition(members, 1);
}
