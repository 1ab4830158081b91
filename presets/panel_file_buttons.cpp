// The Option panel's Load File and Save File buttons and its two test commands: the module or group
// preset dialog, the chosen module preset loaded, then the image and clock windows put in order.
#include <algorithm>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "presets/group/open_save_group_file.h"
#include "presets/module/open_save_file.h"

namespace {

// Exclusive bound: in step 8 of OnLoadFile, a module whose m_MBDBIOSver equals this value keeps
// its clock as it is.
constexpr DWORD kClockHideAfter = 0x20071222;

// Links count from 1 and module ids from 0. The handlers index G_Module with both values, so each
// of them leaves on false before it touches a record. G_nSID is not tested here, which is why
// OnSaveFile clamps it separately.
bool CurrentValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs;
}

bool HasLayoutWindow() {
    return G_ProductMode != 2 && G_ProductMode != 3;
}

void EnableLayoutMenu(BOOL enable) {
    if (!HasLayoutWindow() || !G_pControlWnd) return;
    if (W_ModuleLayoutWnd* w = G_pControlWnd->m_pModuleLayoutWnd) w->EnableLayoutMenu(enable);
}

// The range test comes first, so a group number outside the table reads as not in full screen
// instead of indexing past it.
bool GroupInFullScreen(int g) {
    return g >= 0 && g < kMaxGroups && G_GroupFullScreen[g] == 1;
}

// Clock sid of module (link, id) counts as on: shown, and in a group full screen also kept there.
bool ClockOn(int link, int id, int sid, int g) {
    // Flags 1 count as on outside full screen but off inside it, flags 3 as on in both cases, and
    // flags 2 as off in both.
    const DWORD flags = G_Module[link][id].B_Clock[sid].ClockFlags;
    return GroupInFullScreen(g) ? (flags & 3) == 3 : (flags & 1) != 0;
}

void ShowClock(int link, int id, int sid, bool show) {
    if (W_ClockWnd* w = G_pClockWnd[link][id][sid]; w && w->GetSafeHwnd())
        w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Brings the clock windows of the current group's clock modules to the top; family 15 (and with
// `type17Too` type 17) shows each when its clock is on and hides it otherwise.
void TidyGroupClocks(bool type17Too) {
    const int g = G_CurGroup.current;
    ForEachGroupMember(g, [&](int link, int id, int sid) {
        if (!IsClockCapable(link, id)) return;
        const tmodule& m = G_Module[link][id];
        RaiseClockWnd(link, id, sid);
        // Family 15 is matched on the low seven bits, so style 143 (128 + 15) belongs to it too,
        // while type 17 below must match exactly. Option bit 0x20 keeps a family 15 clock hidden
        // even when its flags say on.
        if ((m.I_Style & 0x7F) == 15)
            ShowClock(link, id, sid, ClockOn(link, id, sid, g) && !(m.ModuleOptionBits() & 0x20));
        else if (type17Too && m.I_Style == 17)
            ShowClock(link, id, sid, ClockOn(link, id, sid, g));
    });
}

void RedrawModuleImages(int link, int id) {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19) return;
    // The stored count is clamped, so a damaged record cannot lead the loop past the window table.
    // Just output 0 is walked.
    const int count = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]; w && w->GetSafeHwnd()) w->Redraw();
}

void LeaveFullScreen(int link, int id) {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19) return;
    const int count = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i)
        if (m.B_Image[0][i].I_IsFullScreen == 1) {
            // The search ends at the first image marked full screen, whether or not it has a
            // window.
            if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->OnFullScreen();
            return;
        }
}

} // namespace

// The one early return stands before DisablePanel. From there on every path, a cancelled dialog
// included, must run down to RefreshPanel, and steps 4 to 9 do not depend on the dialog's result.
void D_Option::OnLoadFile() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom;
    // 1.
    DisablePanel();
    // Taken before the dialog opens, so that step 6 can tell whether the selected module changed
    // meanwhile.
    const int remembered = G_V.G_nID;
    // Stays set while the modal dialog pumps messages and during the load, so handlers that run in
    // between can see that a file operation is under way.
    m_bFileOperation = 1;
    // 2.
    EnableLayoutMenu(FALSE);
    // 3.
    if (G_LinkInUse[link] == 1) {
        D_OpenSaveGroupFile dialog(this, 0);
        dialog.DoModal();
    } else {
        const int id = G_V.G_nID;
        D_OpenSaveFile dialog(this, 0, G_Module[link][id].I_Style);
        if (dialog.DoModal() == IDOK) {
            RedrawModuleImages(link, id);
            if (!dialog.m_strSelectedPath.empty()) {
                // Has to come before the load, while the image records still carry the full-screen
                // flag of the old preset.
                LeaveFullScreen(link, id);
                LoadPresetFile(dialog.m_strSelectedPath, 1);
            }
        }
        // Runs after a cancel as well; after a load it repaints the images a second time, now with
        // the new records.
        RedrawModuleImages(link, id);
    }
    // 4.
    m_bFileOperation = 0;
    EnableLayoutMenu(TRUE);
    // 5.
    const int g = G_CurGroup.current;
    // With false, type 17 clocks are raised but their visibility is left alone; OnSaveFile passes
    // true.
    TidyGroupClocks(false);
    // 6.
    if (g < kMaxGroups && (G_GroupCircular[g] & 1)) {
        // SelectModuleID takes the id plus one, so module 0 is selected with 1. An unchanged
        // selection needs just its chain windows shown.
        if (G_V.G_nID == remembered)
            ShowChainWindows(remembered);
        else
            SelectModuleID(remembered + 1);
    }
    // 7.
    if (GroupInFullScreen(g)) {
        // The callback cannot stop the walk, so this flag makes the later members return at once
        // and the first match wins.
        bool chosen = false;
        ForEachGroupMember(g, [&](int mlink, int id, int sid) {
            // The panel selects among the modules of the current link.
            if (chosen || mlink != G_V.G_nCom || G_Module[mlink][id].B_FullScreen[sid] != 1) return;
            chosen = true;
            SelectModuleID(id + 1);
        });
    }
    // 8.
    if (GroupInFullScreen(g) && g < kGroupNameCount) {
        // The low seven bits hold the length: a stored 0x85 gives five entries, capped at the size
        // of the name array.
        const int count = std::min<int>(G_GroupNameLen[g] & 0x7F, kGroupNameSize);
        const int clink = G_V.G_nCom;
        for (int k = 0; k < count; ++k) {
            const BYTE entry = static_cast<BYTE>(G_GroupName[g][k]);
            // Each entry packs the output above the module id: 0x12 means module 2, output 1.
            const int id = entry & 0x0F, sid = entry >> 4;
            if (id >= kModuleIDs || sid >= kOutputs) continue;
            const tmodule& m = G_Module[clink][id];
            if ((m.I_Style & 0x7F) == 15 && G_ZOLNet[clink].m_MBDBIOSver[id] > kClockHideAfter &&
                m.B_ClockHide != 0)
                ShowClock(clink, id, sid, false);
            // The test follows the hiding, so the selected module's own entry is still handled and
            // the entries after it are left alone.
            if (id == G_V.G_nID) break;
        }
    }
    // 9.
    RefreshPanel();
}

void D_Option::OnSaveFile() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    // 1.
    DisablePanel();
    // 2.
    if (G_LinkInUse[link] == 1) {
        // The second argument picks the direction in both dialogs: 1 saves, 0 loads.
        D_OpenSaveGroupFile dialog(this, 1);
        if (dialog.DoModal() == IDOK) {
            const int sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
            const int own = G_Module[link][id].B_GroupIndex[sid];
            // a.
            if (!GroupInFullScreen(own))
                ForEachGroupMember(G_CurGroup.current, [&](int mlink, int mid, int) {
                    // The member's output is ignored: type 17 clocks are looked up and raised on
                    // output 0. TidyGroupClocks runs afterwards and raises the clocks of all
                    // clock-capable members.
                    if (G_Module[mlink][mid].I_Style != 17 || !IsClockCapable(mlink, mid)) return;
                    if (ClockOn(mlink, mid, 0, G_CurGroup.current)) RaiseClockWnd(mlink, mid, 0);
                });
            // b.
            TidyGroupClocks(true);
        }
    } else {
        D_OpenSaveFile dialog(this, 1, G_Module[link][id].I_Style);
        dialog.DoModal();
    }
    // 3.
    RefreshPanel();
}

// Shares the module dialog and the load call with OnLoadFile, but without locking the panel,
// leaving full screen or tidying the clocks.
void D_Option::OnTestOpen() {
    if (!CurrentValid()) return;
    D_OpenSaveFile dialog(this, 0, G_Module[G_V.G_nCom][G_V.G_nID].I_Style);
    if (dialog.DoModal() == IDOK && !dialog.m_strSelectedPath.empty())
        LoadPresetFile(dialog.m_strSelectedPath, 1);
}

void D_Option::OnTestSave() {
    if (!CurrentValid()) return;
    ExportPresetZOL4(G_V.G_nCom, G_V.G_nID, "test.zol", true);
}
