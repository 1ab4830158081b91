// Detect Display Resolution for the current module and for the group: the detect settings sent,
// and after switching on the resolution read back and the canvas laid out again.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/system_walks.h"
#include "imagewnd/image_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_file_load.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

namespace {

// Link slot 0 is rejected, so links count from 1, while module ids start at 0. The three handlers
// test this before they index G_Module or G_ZOLNet with the selection.
bool CurrentValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs;
}

void RefreshPanelOf(W_ControlWnd& w) {
    if (w.m_pOption) w.m_pOption->RefreshPanel();
}

// Gives -1 for an empty group and for a last entry whose id lies outside the module table; with
// three members it looks at entry 2.
int LastMemberOf(int g) {
    const int n = MemberCountOf(g);
    return n > 0 && G_GroupMember[g][n - 1].id < kModuleIDs ? G_GroupMember[g][n - 1].id : -1;
}

void LoadLatest(int link, int g) {
    if (g >= kMaxGroups) return;
    LoadFileInGroup(link, g, "Latest", 1);
}

// 1. A ZOL-8000: bit 0x20 of the detect settings byte toggled and sent.
void ToggleZOL8000(W_ControlWnd& w, int link, int id) {
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    // Kept so that both failure exits, a refused command and a failed read back, can put the same
    // byte back.
    const BYTE old = m.BrennicOptions();
    m.BrennicOptions() ^= 0x20;
    // Stays 1 while the command, the read back and the relayout run. Each exit below sets it to 0
    // again, so a new return needs the same line.
    w.m_KeepModuleResolution = 1;
    const int gOut = GroupOfCurrentOutput();
    int ok = 0;
    // The route decides what is sent: an eligible master gets the group number and the settings
    // byte, product mode 3 sends the byte to the module itself, and otherwise the B_ExtOutput
    // block goes out with command 24.
    if (EligibleDetectMaster(link)) {
        BYTE payload[2] = {static_cast<BYTE>(gOut), m.BrennicOptions()};
        ok = net.RUV_ANY(G_MasterID[link], 26, payload, 0);
    } else if (G_ProductMode == 3) {
        BYTE payload[2] = {m.BrennicOptions(), 0};
        ok = net.RUV_ANY(id, 26, payload, 0);
    } else {
        ok = net.RUV_ANY(id, 24, m.B_ExtOutput, 0);
    }
    if (!ok) {
        ShowDetectFailure(link, G_MasterID[link], LastMemberOf(gOut), false);
        m.BrennicOptions() = old;
        RefreshPanelOf(w);
        w.m_KeepModuleResolution = 0;
        return;
    }
    // A set bit means detection is off: 0x00 becomes 0x20 and the work ends here, while 0x20
    // becomes 0x00 and the resolution is read back below.
    if (m.BrennicOptions() & 0x20) {
        w.m_KeepModuleResolution = 0;
        return;
    }
    ShowWaitCursor();
    if (!w.RetrieveResolution(id, 0, 0, 0, 1)) {
        m.BrennicOptions() = old;
        RefreshPanelOf(w);
        w.m_KeepModuleResolution = 0;
        return;
    }
    w.ShowGroupWindows(G_CurGroup.current);
    RelayoutControlWindow(&w, link, id, 255, 0, 1, 0);
    LoadLatest(link, gOut);
    w.WaitForModules();
    w.m_KeepModuleResolution = 0;
}

// 2. An Ostrell module: bit 0 of its settings toggled and sent with command 13.
void ToggleOstrell(W_ControlWnd& w, int link, int id) {
    tmodule& m = G_Module[link][id];
    const BYTE old = m.B_OutputModeOption;
    m.B_OutputModeOption ^= 1;
    if (!G_ZOLNet[link].RUV_ANY(id, 13, &m.B_OutputModeOption, 0)) {
        MessageBox(&w, "Setting parameter failure!!", "Error", MB_ICONHAND);
        m.B_OutputModeOption = old;
        return;
    }
    // The sense is the reverse of bit 0x20 on a ZOL-8000: here the set bit is the one that leads
    // on to refitting the presets and laying out the canvas.
    if (!(m.B_OutputModeOption & 1)) return;
    ShowWaitCursor();
    w.RefitOstrellPresets(id, 0, 0, 0);
    w.ShowGroupWindows(G_CurGroup.current);
    RelayoutControlWindow(&w, link, id, 255, 0, 1, 0);
}

} // namespace

void W_ControlWnd::OnDetectDisplayResolution() {
    if (!CurrentValid()) return;
    ShowWaitCursor();
    const int link = G_V.G_nCom, id = G_V.G_nID;
    // Style 17 alone takes the first path; any other style is handled with the Ostrell command.
    if (G_Module[link][id].I_Style == 17)
        ToggleZOL8000(*this, link, id);
    else
        ToggleOstrell(*this, link, id);
}

void W_ControlWnd::OnGroupDetectResolutionOff() {
    if (!CurrentValid()) return;
    ShowWaitCursor();
    // Works on the group of the current output, through each member's own link. The result of a
    // send is not looked at, so a refusal does not stop the walk.
    ForEachMemberEntry(GroupOfCurrentOutput(), [&](int, const tgroupmember& e) {
        const int ml = GroupMemberLink(e);
        if (!DetectCapable(ml, e.id)) return;
        tmodule& m = G_Module[ml][e.id];
        m.BrennicOptions() |= 0x20;
        G_ZOLNet[ml].RUV_ANY(e.id, 24, m.B_ExtOutput, 0);
    });
}

void W_ControlWnd::OnGroupDetectResolutionOn() {
    if (!CurrentValid()) return;
    ShowWaitCursor();
    const int link = G_V.G_nCom;
    CZOL_Net& net = G_ZOLNet[link];
    const int gOut = GroupOfCurrentOutput();
    const int count = MemberCountOf(gOut);
    // 1.
    BYTE kept[kMaxGroupMembers] = {};
    // Indexed by the position k in the member list. restore() walks the same list with the same
    // DetectCapable test, so the list must not change between the two walks.
    ForEachMemberEntry(gOut, [&](int k, const tgroupmember& e) {
        const int ml = GroupMemberLink(e);
        if (DetectCapable(ml, e.id)) kept[k] = G_Module[ml][e.id].BrennicOptions();
    });
    // Changes the bytes in memory only; no command goes out to the modules.
    auto restore = [&] {
        ForEachMemberEntry(gOut, [&](int k, const tgroupmember& e) {
            const int ml = GroupMemberLink(e);
            if (DetectCapable(ml, e.id)) G_Module[ml][e.id].BrennicOptions() = kept[k];
        });
    };
    // 2, 3.
    const bool eligible = EligibleDetectMaster(link);
    // Tested before the DetectCapable skip below, so a member that cannot detect still counts: one
    // of another style rules out the group command.
    bool all17 = true;
    for (int k = count - 1; k >= 0; --k) {
        const tgroupmember& e = G_GroupMember[gOut][k];
        const int ml = GroupMemberLink(e);
        // This loop reads the member table directly, so the id and link are checked here before
        // they index G_Module.
        if (e.id >= kModuleIDs || ml < 1 || ml >= kLinkSlots) continue;
        tmodule& m = G_Module[ml][e.id];
        if (m.I_Style != 17) all17 = false;
        if (!DetectCapable(ml, e.id)) continue;
        // Clears the one bit and keeps the rest, for example 0x25 becomes 0x05.
        m.BrennicOptions() &= static_cast<BYTE>(~0x20);
        G_ZOLNet[ml].RUV_ANY(e.id, 24, m.B_ExtOutput, 0);
    }
    if (eligible && all17 && count > 0) {
        BYTE payload[2] = {static_cast<BYTE>(gOut), G_Module[link][G_V.G_nID].BrennicOptions()};
        if (!net.RUV_ANY(G_MasterID[link], 26, payload, 0)) {
            restore();
            ShowDetectFailure(link, G_MasterID[link], LastMemberOf(gOut), false);
            RefreshPanelOf(*this);
            return;
        }
    }
    // 4.
    ForEachMemberEntry(gOut, [&](int, const tgroupmember& e) {
        // The type-17 members are probed after their settings were sent and before the group's
        // "Latest" is read.
        const int ml = GroupMemberLink(e);
        if (G_Module[ml][e.id].I_Style == 17) ProbeWait(ml, e.id, 20, 1500, 1, true);
    });
    // 5.
    if (!ReadGroupLatest(1, gOut, G_GroupHeader, G_GroupMember)) {
        if (eligible) restore();
        MessageBox(this, "Retrieve resolution failure!!", "Error", MB_ICONHAND);
        RefreshPanelOf(*this);
        return;
    }
    // 6.
    const int lastId = gOut < 128 ? m_GroupLatestMode[gOut][0] : 255;
    // A group number of 128 or more has no entry in m_GroupLatestMode and falls back to mode 2.
    const int mode = gOut < 128 ? m_GroupLatestMode[gOut][1] : 2;
    if (lastId < kModuleIDs && m_pOption && count > 0) {
        m_pOption->SelectLinkModule(GroupMemberLink(G_GroupMember[gOut][count - 1]), lastId);
        m_pOption->SelectSubID(0, 1);
    }
    // This member is done first, and the walk below skips it by its id.
    if (lastId < kModuleIDs) RetrieveResolution(lastId, 0, 3, mode, 0);
    const int g = G_CurGroup.current;
    ForEachMemberEntry(gOut, [&](int, const tgroupmember& e) {
        if (e.id == lastId) return;
        const int ml = GroupMemberLink(e);
        if (m_pOption) {
            m_pOption->SelectLinkModule(ml, e.id);
            m_pOption->SelectSubID(e.sid, 1);
        }
        const tmodule& m = G_Module[ml][e.id];
        // A type-17 member counts only while its detect bit is clear. Family 15 ignores the top
        // bit, so 0x8F qualifies too. The others return before the windows are shown and laid out
        // again.
        if (m.I_Style == 17 && !(m.BrennicOptions() & 0x20)) {
            ShowWaitCursor();
            RetrieveResolution(e.id, 0, 3, mode, 0);
        } else if ((m.I_Style & 0x7F) == 15) {
            RetrieveResolution2(e.id, 0, 3, mode);
        } else {
            return;
        }
        ShowGroupWindows(g);
        RelayoutControlWindow(this, ml, e.id, 255, 0, 1, 0);
    });
    // 7.
    if (g < kMaxGroups && G_GroupLayoutFullScreen[g])
        ForEachGroupMember(g, [&](int ml, int id, int sid) {
            const tmodule& m = G_Module[ml][id];
            if (m.I_Style == 19 || !m.B_FullScreen[sid]) return;
            const int fs = m.B_FullScreenImage[sid];
            if (fs >= 0 && fs < kImagesPerOutput)
                if (W_ImageWnd* w = G_pImageWnd[ml][id][sid][fs]) w->RaiseInLayerOrder(0);
        });
    // 8.
    RaiseGroupClockWindows(link, g);
    // 9. Each link of the group's members loads the group's "Latest".
    std::vector<int> links = GroupMemberLinks(gOut);
    // With no link found for the group, the current link alone loads the file.
    if (links.empty()) links.push_back(link);
    for (int l : links)
        LoadLatest(l, gOut);
    WaitForModules();
}
