// Settings > Module Parameter > Module Reset: the module's recorded state sent again and its windows
// shown again.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

namespace {

// A negative count becomes 0 and one above kImagesPerOutput is cut to it, so a bad record cannot
// push a loop past the image arrays.
int ImageCountOf(const tmodule& m, int output) {
    return std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
}

// Starting from 0 means that a query which leaves v untouched compares as older than the version
// limits tested in this file.
DWORD BiosOf(int link, int id) {
    unsigned long v = 0;
    G_ZOLNet[link].GetBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

// A. The TEQ module's labels, meters and "Latest" again, the group's load and output timing.
void ResetTEQ(W_ControlWnd& wnd, int link, int id, int sid) {
    tmodule& m = G_Module[link][id];
    CWaitCursor wait;
    wnd.ResendTEQLabelsMeters();
    wnd.WriteLatestPreset(2, link, id, m.B_TEQInNSid[sid]); // rebuilt, sent and loaded by the panel
    const int g = G_CurGroup.current;
    // Without a valid group that has members, the work ends here, with the labels, meters and
    // preset already done.
    if (g >= kMaxGroups || G_GroupHeader.memberCount[g] == 0) return;
    const int count = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
    // The first member of the group gets no load command from here. For another member, k is its
    // position in the member table, and that position, not the module ID, is what the command
    // takes.
    if (G_GroupMember[g][0].id != id)
        for (int k = 0; k < count; ++k)
            if (G_GroupMember[g][k].id == id && G_GroupMember[g][k].group == g) {
                char name[] = "Latest";
                G_ZOLNet[link].RUV_ModuleLoadFile(g, k, name);
                break;
            }
    ForEachGroupMember(g, [&](int ml, int mid, int msid) {
        tmodule& u = G_Module[ml][mid];
        // A sub ID mapped onto another one, such as B_TEQInNSid[1] = 0, is passed over; only one
        // that maps to itself starts the loop below.
        if (u.I_Style != 19 || u.B_TEQInNSid[msid] != msid) return;
        // The mask is part of the loop condition, so the run ends at the first clear bit: a count
        // of 4 with mask 3 handles j = 0 and 1.
        for (int j = 0; j < std::min<int>(u.B_SubIdCount, kOutputs) && (u.B_SubIdMask >> j & 1); ++j) {
            if (u.B_GroupIndex[j] != g) continue;
            // The timing is taken from the entry that j maps to, and the check keeps that index
            // inside B_OutputTiming.
            const int n = u.B_TEQInNSid[j];
            if (n >= kOutputs) continue;
            G_ZOLNet[ml].RUV_ANY(mid, 1, &u.B_OutputTiming[n], G_PresetTEQ8000.header[141]);
        }
    });
}

} // namespace

// Covers every found module of the current link, not just the selected one, and rescales the
// meters of style 19 to the recorded size of their own output.
void W_ControlWnd::ResendTEQLabelsMeters() {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return;
    ForEachFoundModule(link, [&](int id) {
        const tmodule& m = G_Module[link][id];
        if (m.I_Style != 19) return;
        for (int sid = 0; sid < kOutputs; ++sid)
            for (auto& meter : G_pTEQMeterWnd[link][id][sid])
                if (meter)
                    meter->RescaleMeterInfo(m.B_OutputSize[sid].width, m.B_OutputSize[sid].height, TRUE);
    });
}

// Takes one of three ways by style. Style 19 goes through ResetTEQ, and family 15 with styles 17
// and 18 saves the latest preset; both end in a panel refresh. The remaining styles have their
// state resent, and then full screen, stacking and open images are restored.
void W_ControlWnd::OnModuleReset() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    D_Option* panel = m_pOption;
    // type keeps bit 7 and family drops it. Style 146 therefore has family 18 but is not type 18,
    // and it takes the long way below instead of the short one.
    const int type = m.I_Style, family = type & 0x7F;
    if (panel) panel->DisablePanel();
    if (type == 19) {
        ResetTEQ(*this, link, id, sid);
        if (panel) panel->RefreshPanel();
        return;
    }
    if (family == 15 || type == 17 || type == 18) {
        if (panel) panel->SaveLatestPreset(id, sid, 2);
        // Family 15 needs a version above 0x20051130, style 17 is sent the timing without that
        // check, and style 18 gets none.
        if ((family == 15 && BiosOf(link, id) > 0x20051130u) || type == 17)
            net.RUV_ANY(id, 1, &m.B_OutputTiming[0], 0);
        if (panel) panel->RefreshPanel();
        return;
    }
    // C. 1-2.
    const bool osdFamily = family == 13 || family == 14 || family == 18;
    W_ImageWnd* leftFullScreen = nullptr;
    // Stops at the first full-screen image that yields a window. The window to return to is the
    // remembered one, or that of image i if the remembered index is out of range: with -1 and i =
    // 2 it is window 2.
    if (family == 13 || family == 15 || family == 18)
        for (int i = 0; i < ImageCountOf(m, 0) && !leftFullScreen; ++i)
            if (m.B_Image[0][i].I_IsFullScreen) {
                const int remembered = m.B_FullScreenImage[0];
                leftFullScreen =
                    G_pImageWnd[link][id][0]
                               [remembered >= 0 && remembered < kImagesPerOutput ? remembered : i];
                if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->OnFullScreen();
            }
    m_bAllFamily1314 = AllFoundOfFamily1314(link) ? 1 : 0;
    if (G_LinkInUse[link] == 1 && m_bAllFamily1314 && G_SetMonitorpos == 1)
        OpenCloseAllAtOutputPosition(link, 0);
    // 3-11.
    if (!ResendModuleState(*this, link, id, sid, 1)) return;
    if (osdFamily) {
        // The second OnFullScreen call brings back the full screen that was left before the state
        // was resent.
        if (leftFullScreen) {
            net.RUV_CloseAllOSD(id, 1, 0);
            leftFullScreen->OnFullScreen();
        }
        const int code = OutputModeCodeOf(m, 0);
        const int fsImage = m.B_FullScreenImage[0];
        const bool use7114 = fsImage >= 0 && fsImage < kImagesPerOutput && m.B_Image[0][fsImage].I_Use7114;
        // Holds the command back only in full screen: with the gate set, code 5 holds it back
        // while 0, 11 and 16 let it through, unless the full-screen image uses the 7114.
        const bool keepClosed =
            m.B_FullScreen[0] &&
            ((m.I_FullScreenOSDGate != 0 && code != 0 && code != 11 && code != 16) || use7114);
        if (!keepClosed) net.RUV_CloseAllOSD(id, 1, 0);
    }
    // 12.
    const int g = m.B_GroupIndex[0];
    ForEachGroupMember(g, [&](int ml, int mid, int msid) {
        const tmodule& u = G_Module[ml][mid];
        if (!u.B_FullScreen[msid]) return;
        const int top = u.B_FullScreenImage[msid];
        if (top < 0 || top >= kImagesPerOutput) return;
        if (!u.B_Image[msid][top].I_ToBack) {
            if (W_ImageWnd* w = G_pImageWnd[ml][mid][msid][top]) w->BringWindowToTop();
            return;
        }
        // A full-screen image marked to the back must end up beneath the others, so it is not
        // raised. Instead the images of this member that are not marked are raised on output 0 of
        // each group member.
        ForEachGroupMember(g, [&](int ol, int oid, int) {
            for (int k = 0; k < kImagesPerOutput; ++k)
                if (!u.B_Image[msid][k].I_ToBack)
                    if (W_ImageWnd* w = G_pImageWnd[ol][oid][0][k]) w->BringWindowToTop();
        });
    });
    // 13.
    if (panel) panel->m_bLoadingPreset = 0;
    if (panel && !(m.B_FullScreen[0] && G_LinkInUse[link] == 1)) panel->RefreshPanel();
    // Mirrors the closing before the resend: if G_SetMonitorpos is not 1, nothing was closed there
    // and no open command is sent here.
    if (G_LinkInUse[link] == 1 && m_bAllFamily1314) {
        if (G_SetMonitorpos == 1) OpenCloseAllAtOutputPosition(link, 1);
    } else if (osdFamily) {
        net.PLOX_OpenCloseAllImage(id, 1);
    }
}
