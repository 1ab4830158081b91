// Group initialisation after the groups of a link were rebuilt: the group windows re-laid out, or
// every member (every found module, or the current module) set to its output mode and shown again.
#include <algorithm>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/layout_restore.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/text_group_number.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

namespace {

// A module together with one of its outputs. A group can hold a module through a particular
// output, whereas modules found on the link are listed with output 0.
struct Unit {
    int id, sid;
};

int ImagesOf(const tmodule& m, int sid) {
    // Clamped so that a count outside the range can't carry the image loops past the arrays.
    return std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
}

int BoardClassOfMaster(int link) {
    const int master = G_MasterID[link];
    // A master ID outside the table gives class 0, which matches none of the class 1, 2 or 3
    // tests, but does pass the "below 2" test in InitFoundModules.
    return master >= 0 && master < kModuleIDs ? G_ZOLNet[link].m_BoardClass[master] : 0;
}

// Windows of closed images are left as they are, both when hiding and when showing.
void ShowOpenWindows(int link, const Unit& u, bool show) {
    const tmodule& m = G_Module[link][u.id];
    for (int i = 0; i < ImagesOf(m, u.sid); ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][u.id][u.sid][i]; w && m.B_Image[u.sid][i].I_IsOpen)
            w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Used in pairs, 0 before the mode changes and 1 after them, over the same list. Modules whose
// output position isn't 1 get neither command.
void OpenCloseMarked(int link, const std::vector<Unit>& units, char on) {
    for (const Unit& u : units)
        if (G_ModuleOutputPosition[link][u.id] == 1) G_ZOLNet[link].PLOX_OpenCloseAllImage(u.id, on);
}

// The first image of the output flagged full screen while the output is in full screen; -1 none.
int FullScreenImageOf(int link, const Unit& u) {
    const tmodule& m = G_Module[link][u.id];
    // An image flag alone isn't enough: the output itself must also be in full screen.
    if (!m.B_FullScreen[u.sid]) return -1;
    for (int i = 0; i < ImagesOf(m, u.sid); ++i)
        if (m.B_Image[u.sid][i].I_IsFullScreen) return i;
    return -1;
}

// Drops the top bit and keeps the mode below it, so 0x83 becomes 0x03. It runs over the whole
// image array, not just the images in use.
void ClearAspectFollow(tmodule& m, int sid) {
    for (timage& im : m.B_Image[sid])
        im.I_AspectMode = static_cast<BYTE>(im.I_AspectMode & 0x7F);
}

// Has to follow ShowOpenWindows, which would otherwise show the window of image 4 again if that
// image is marked open.
void HideCascadeWindow(int link, int id) {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 18 && (m.B_DVIFullScreen & 1) && (m.B_SubType & 0x80))
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][4]) w->ShowWindow(SW_HIDE);
}

// A failure is reported to the user but doesn't stop the run; the callers go on with the next
// module.
void SetModeOrWarn(W_ControlWnd& w, int link, int id, int code) {
    if (!G_ZOLNet[link].ZOL_Setmode(id, code, 0))
        w.MessageBoxStr("Initialing Module Error", "Error", MB_ICONEXCLAMATION);
}

void SelectInLayoutWindow(W_ControlWnd& w, int link, int id) {
    if (G_ProductMode == 2 || G_ProductMode == 3 || !w.m_pModuleLayoutWnd) return;
    w.m_pModuleLayoutWnd->SelectModule(link, id);
    w.m_pModuleLayoutWnd->Invalidate();
}

// 4. The members of the current group.
void InitGroupMembers(W_ControlWnd& wnd, int link) {
    D_Option* panel = wnd.m_pOption;
    const int g = G_CurGroup.current;
    std::vector<Unit> members;
    // The list is copied once, so each step below works on the same members in the same order, and
    // the first and last of them have special roles.
    ForEachMemberEntry(g, [&](int, const tgroupmember& e) { members.push_back({e.id, e.sid}); });
    // 4.1.
    int fsMember = -1, fsImage = -1;
    bool fsToBack = false;
    // The search ends at the first member with a full-screen image; later ones are not looked at.
    // The position in the list is kept, not a window pointer.
    for (size_t k = 0; k < members.size() && fsMember < 0; ++k)
        if (const int i = FullScreenImageOf(link, members[k]); i >= 0) {
            fsMember = static_cast<int>(k), fsImage = i;
            // Read now, before OnFullScreen and the mode changes run, because it decides in the
            // last step whether the image goes to the back again.
            fsToBack = G_Module[link][members[k].id].B_Image[members[k].sid][i].I_ToBack != 0;
        }
    // Looks the window up afresh on each call, so no pointer is held across the mode changes
    // between the two uses.
    auto fsWindow = [&]() -> W_ImageWnd* {
        return fsMember < 0 ? nullptr
                            : G_pImageWnd[link][members[fsMember].id][members[fsMember].sid][fsImage];
    };
    if (fsMember >= 0) {
        if (panel) panel->SelectModuleID(members[fsMember].id + 1);
        if (W_ImageWnd* w = fsWindow()) w->OnFullScreen();
    }
    // 4.2.
    if (panel) panel->m_bLoadingPreset = 1;
    for (const Unit& u : members)
        ShowOpenWindows(link, u, false);
    OpenCloseMarked(link, members, 0);
    // 4.3.
    if (!members.empty()) {
        // The first member alone decides whether the mode is broadcast, and it supplies the mode
        // code for the whole group.
        const Unit& first = members.front();
        const tmodule& f = G_Module[link][first.id];
        const int ft = f.I_Style;
        const bool broadcast =
            (ft == 17 || ft == 19 || ((ft & 0x7F) == 15 && ResetBiosOf(link, first.id) >= 0x20060501u)) &&
            G_UseBroadcastLoadFile != 0 && TextCommandsReachGroup(g);
        if (broadcast) {
            // One member of style 17 anywhere in the group is enough to pass 17; otherwise the
            // argument is 0.
            const bool any17 = std::any_of(members.begin(), members.end(),
                                           [&](const Unit& u) { return G_Module[link][u.id].I_Style == 17; });
            G_ZOLNet[link].RUV_SetMode(g, static_cast<unsigned char>(OutputModeCodeOf(f, first.sid) & 0xFF),
                                       any17 ? 17 : 0);
        }
        for (const Unit& u : members) {
            const tmodule& m = G_Module[link][u.id];
            const int t = m.I_Style;
            // These styles are covered by the broadcast and must not get a second mode command.
            // Style 18 is skipped here although it can't start a broadcast as first member. The
            // rest are set one by one with their own codes.
            if (broadcast && ((t & 0x7F) == 15 || t == 17 || t == 18 || t == 19)) continue;
            SetModeOrWarn(wnd, link, u.id, OutputModeCodeOf(m, u.sid));
        }
    }
    // 4.4.
    for (size_t k = 0; k < members.size(); ++k) {
        const Unit& u = members[k];
        tmodule& m = G_Module[link][u.id];
        const bool teq = m.I_Style == 19;
        // A style 19 member is applied only when its B_TEQInNSid entry names its own output: with
        // sid 2 the entry must be 2. Other styles are always applied.
        if (!teq || m.B_TEQInNSid[u.sid] == u.sid) wnd.ApplyOutputMode(link, u.id, 0, 0, 1, u.sid);
        if (!teq) ClearAspectFollow(m, u.sid);
        wnd.RefreshMenuState(link, u.id, u.sid);
        // The stacking is restored once, after the last member has its mode, not once per member.
        if (k + 1 == members.size()) wnd.RestoreImageOrder(TRUE, link, u.id, u.sid);
        SelectInLayoutWindow(wnd, link, u.id);
    }
    // 4.5.
    for (const Unit& u : members) {
        const tmodule& m = G_Module[link][u.id];
        if (m.I_Style == 18 && !(m.B_SubType & 0x80)) wnd.ShowModuleWindows(u.id);
        // The BIOS limit is exclusive here, unlike the inclusive one in the broadcast test, and
        // option bit 0x40 must also be set. The module is selected first because the 2x2 command
        // takes no module argument.
        if ((m.I_Style & 0x7F) == 15 && ResetBiosOf(link, u.id) > 0x20070627u &&
            (m.ModuleOptionBits() & 0x40)) {
            if (panel) panel->SelectModuleID(u.id + 1);
            wnd.OnSpecialLayout1Default2x2();
        }
        ShowOpenWindows(link, u, true);
        HideCascadeWindow(link, u.id);
    }
    // 4.6.
    if (fsMember >= 0) {
        // The full-screen image found at the start is handled last, when all the modes are set and
        // the windows are shown again.
        if (panel) panel->SelectModuleID(members[fsMember].id + 1);
        if (W_ImageWnd* w = fsWindow()) {
            w->OnFullScreen();
            if (fsToBack) w->OnOrderToBack();
        }
    }
    // 4.7.
    if (panel) panel->m_bLoadingPreset = 0;
    OpenCloseMarked(link, members, 1);
}

// 5. Every module found on the link, in discovery order.
void InitFoundModules(W_ControlWnd& wnd, int link) {
    D_Option* panel = wnd.m_pOption;
    std::vector<Unit> found;
    ForEachFoundModule(link, [&](int id) { found.push_back({id, 0}); });
    // One code, from the chosen mode index, goes to all found modules, whereas group members each
    // get the code of their own output. The index is clamped to the table.
    const int code = G_OutputModeCode[std::clamp(wnd.m_nOutputModeIndex, 0, kOutputModeCount - 1)];
    // 5.1.
    int fsModule = -1, fsImage = -1;
    for (const Unit& u : found) {
        const tmodule& m = G_Module[link][u.id];
        int i = 0;
        // Stops at the first flagged image; reaching the count means there is none. Unlike
        // FullScreenImageOf, this doesn't ask whether the output is in full screen.
        while (i < ImagesOf(m, 0) && !m.B_Image[0][i].I_IsFullScreen)
            ++i;
        if (i == ImagesOf(m, 0)) continue;
        if (panel) panel->SelectModuleID(u.id + 1);
        if (W_ImageWnd* w = G_pImageWnd[link][u.id][0][i]) w->OnFullScreen();
        // The index comes from the module record after the OnFullScreen call, not from i, so it
        // can differ from the flagged image and is range-checked before its use at the end.
        fsModule = u.id, fsImage = m.B_FullScreenImage[0];
        break;
    }
    // 5.2.
    if (panel) panel->m_bLoadingPreset = 1;
    for (const Unit& u : found)
        ShowOpenWindows(link, u, false);
    OpenCloseMarked(link, found, 0);
    for (const Unit& u : found)
        SetModeOrWarn(wnd, link, u.id, code);
    // 5.3.
    for (size_t k = 0; k < found.size(); ++k) {
        const Unit& u = found[k];
        wnd.ApplyOutputMode(link, u.id, 0, 0, 1, 0);
        ClearAspectFollow(G_Module[link][u.id], 0);
        wnd.RefreshMenuState(link, u.id, 0);
        if (k + 1 == found.size()) wnd.RestoreImageOrder(TRUE, link, u.id, 0);
        SelectInLayoutWindow(wnd, link, u.id);
    }
    // 5.4.
    if (panel) panel->m_bLoadingPreset = 0;
    OpenCloseMarked(link, found, 1);
    // 5.5.
    if (BoardClassOfMaster(link) == 1) {
        // Finds the first module with an image marked to the back. Its ID also ends the search and
        // makes the loop below skip its stacking step.
        int raised = -1;
        for (const Unit& u : found) {
            const tmodule& m = G_Module[link][u.id];
            for (int i = 0; i < ImagesOf(m, 0) && raised < 0; ++i)
                if (m.B_Image[0][i].I_ToBack) {
                    raised = u.id;
                    if (W_ImageWnd* w = G_pImageWnd[link][u.id][0][0]) w->RaiseOutputImages(link, u.id, 0, 0);
                }
            if (raised >= 0) break;
        }
        for (const Unit& u : found) {
            const tmodule& m = G_Module[link][u.id];
            // The relayout is done for each module, the raised one included; only what follows the
            // skip is left out for that one.
            RelayoutControlWindow(&wnd, link, u.id, 255, 0, 1, 0);
            for (W_ImageWnd* w : G_pImageWnd[link][u.id][0])
                if (w) w->Invalidate();
            if (u.id == raised) continue;
            if (!m.B_FullScreen[0]) {
                // A 0 in B_SlaveSeries[1] means the first pair is in front, so its front image is
                // taken: {1, 0} with B_WndSeries_Slave1[1] = 1 gives image 1. Otherwise the second
                // pair supplies it.
                const int k = m.B_SlaveSeries[1] == 0 ? m.B_WndSeries_Slave1[1] : m.B_WndSeries_Slave2[1];
                if (k >= 0 && k < kImagesPerOutput)
                    if (W_ImageWnd* w = G_pImageWnd[link][u.id][0][k]) w->RaiseOutputImages(link, u.id, k, 1);
            }
            for (int i = 0; i < ImagesOf(m, 0); ++i)
                if (W_ImageWnd* w = G_pImageWnd[link][u.id][0][i])
                    w->ShowWindow(m.B_Image[0][i].I_IsOpen ? SW_SHOW : SW_HIDE);
        }
    }
    // 5.6.
    for (const Unit& u : found)
        ShowOpenWindows(link, u, true);
    // Without a full-screen module, or with an image index out of range, the work ends here,
    // before the index is used on the window table.
    if (fsModule < 0 || fsImage < 0 || fsImage >= kImagesPerOutput) return;
    tmodule& m = G_Module[link][fsModule];
    if (panel) panel->SelectModuleID(fsModule + 1);
    W_ImageWnd* w = G_pImageWnd[link][fsModule][0][fsImage];
    if (w) w->OnFullScreen();
    G_ZOLNet[link].Overlay(fsModule, m.B_OutputState[0]);
    const int grp = m.B_GroupIndex[0];
    // What follows applies only when the module's group is in full screen: all windows of the
    // output are hidden, and just the full-screen one may come back.
    if (grp >= kMaxGroups || !G_GroupFullScreen[grp]) return;
    for (W_ImageWnd* each : G_pImageWnd[link][fsModule][0])
        if (each) each->ShowWindow(SW_HIDE);
    const int family = m.I_Style & 0x7F;
    // Family 13 is matched with the top bit masked off, style 18 on the whole value.
    if ((family == 13 || m.I_Style == 18) && m.B_FullScreen[0] && BoardClassOfMaster(link) < 2 && w) {
        w->ShowWindow(SW_SHOW);
        w->BringWindowToTop();
    }
}

// 6. The current module alone.
void InitCurrentModule(W_ControlWnd& wnd, int link) {
    const int id = G_V.G_nID, sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    W_ImageWnd* fs = nullptr;
    for (int i = 0; i < ImagesOf(m, 0) && !fs; ++i)
        if (m.B_Image[0][i].I_IsFullScreen) {
            // Both the index and the window are taken before OnFullScreen runs, so its effects on
            // the record don't matter. An index out of range falls back to the flagged image i.
            const int shown = m.B_FullScreenImage[0];
            fs = G_pImageWnd[link][id][0][shown >= 0 && shown < kImagesPerOutput ? shown : i];
            if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->OnFullScreen();
        }
    const bool osdFamily = family == 13 || family == 14 || family == 18;
    // Raised only around the mode change of these families; the clearing below runs for all of
    // them.
    if (osdFamily) wnd.m_bResetting = 1;
    SetModeOrWarn(wnd, link, id,
                  G_OutputModeCode[std::clamp(wnd.m_nOutputModeIndex, 0, kOutputModeCount - 1)]);
    wnd.ApplyOutputMode(link, id, family == 12 ? 1 : 0, 0, 0, 0);
    wnd.m_bResetting = 0;
    ClearAspectFollow(m, 0);
    wnd.RefreshMenuState(link, id, sid);
    // A restored special layout brings its own arrangement, so the plain stacking and the second
    // full-screen call are skipped.
    if (RestoreSpecialLayout(wnd, link, id, false)) return;
    wnd.RestoreImageOrder(TRUE, link, id, sid);
    // The pair families get their labels restored instead of the second OnFullScreen call, even if
    // an image was in full screen.
    if (family == 8 || family == 9 || family == 11)
        RestorePairLabels(link, id, true);
    else if (fs)
        fs->OnFullScreen();
}

} // namespace

void W_ControlWnd::InitGroupModules(int outputModeIndex) {
    const int link = G_V.G_nCom;
    // Link 0 is not valid here, slots start at 1. The test comes before any change, so a bad link
    // or module leaves the panel enabled.
    if (link < 1 || link >= kLinkSlots || G_V.G_nID < 0 || G_V.G_nID >= kModuleIDs) return;
    D_Option* panel = m_pOption;
    // 1.
    if (panel) panel->DisablePanel();
    m_bAllFamily1314 = AllFoundOfFamily1314(link) ? 1 : 0;
    m_nOutputModeIndex = outputModeIndex;
    const bool groupView = G_LinkInUse[link] == 1;
    // 3.
    if (groupView && G_UseBroadcastLoadFile == 1) {
        // Set only for the length of the relayout call, then cleared at once. This path replaces
        // the per-module work below entirely.
        m_KeepModuleResolution = 1;
        if (panel) panel->RelayoutGroupWindows();
        m_KeepModuleResolution = 0;
        if (panel) panel->m_bLoadingPreset = 0;
        return;
    }
    const int board = BoardClassOfMaster(link);
    // Three paths: current group members for board class 2 or 3 with the system flag set, all
    // found modules for other boards in group view, and the current module alone outside group
    // view.
    if (groupView && G_IsSystem_agi == 1 && (board == 2 || board == 3))
        InitGroupMembers(*this, link);
    else if (groupView)
        InitFoundModules(*this, link);
    else
        InitCurrentModule(*this, link);
    // 7. The reset flag is clear whichever path ran.
    if (panel) panel->m_bLoadingPreset = 0;
    // The single-module path doesn't reopen the images itself; the other two do so through
    // OpenCloseMarked.
    if (!groupView) G_ZOLNet[link].PLOX_OpenCloseAllImage(G_V.G_nID, 1);
    if (panel) panel->RefreshPanel();
}
