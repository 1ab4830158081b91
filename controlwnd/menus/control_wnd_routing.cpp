// Command routing of the main window: the trace, the swap cancel and the commands without map
// entries; the canvas cursors and hover end; About and Flashing Window Border.
#include <algorithm>
#include <cstdio>

#include "controlwnd/about_box.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/swap_state.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/input.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "startup/output_resolutions.h"
#include "startup/startup_state.h"

namespace {

constexpr UINT kMemberKeyFirst = 33187, kMemberKeyLast = 33201;
constexpr UINT kGuiView25 = 33339, kGuiView100 = 33341;
constexpr UINT kMapYCbCr422 = 33364, kMapRGB444 = 33366, kChannelA = 33367, kChannelB = 33368;
constexpr char kTypeMapStructure = 41;
constexpr UINT kCursorCanvasArrow = 390, kCursorNotAllowed = 149;

bool CurrentValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs;
}

} // namespace

void CancelPendingSwap(int link, int id) {
    tmodule& m = G_Module[link][id];
    if (m.B_SwapImages[kSwapPending] != 1) return;
    const int slot = m.B_SwapImages[kSwapSource];
    // The slot may be out of date by now, so the window is disarmed only if the slot is still
    // within the image count and has a window. The pending state is cleared in either case.
    if (slot >= 0 && slot < kImagesPerOutput && slot < m.B_ImageCount[0] && G_pImageWnd[link][id][0][slot])
        G_pImageWnd[link][id][0][slot]->m_SwapArmed = 0;
    m.B_SwapImages[kSwapPending] = 0;
    m.B_SwapImages[kSwapSource] = kSwapSourceNone;
}

// Runs for each command routed to the window, whatever its code, so any of them cancels a pending
// swap. The commands handled here are still passed on to the base class at the end, which looks up
// the message map.
BOOL W_ControlWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    char line[24];
    std::snprintf(line, sizeof line, "MWnd %d", int(id));
    TraceDataEx(0, line, 0, nullptr, 0);
    if (CurrentValid()) CancelPendingSwap(G_V.G_nCom, G_V.G_nID);
    if (code == CN_COMMAND && CurrentValid()) {
        const int link = G_V.G_nCom, cid = G_V.G_nID;
        tmodule& cur = G_Module[link][cid];
        // One range covers two settings. 33364 to 33366 store 0 to 2 in the map structure byte;
        // 33367 and 33368 store 0 or 1 in the channel byte. Both cases then send the block that
        // starts at the channel byte.
        if (id >= kMapYCbCr422 && id <= kChannelB) {
            if (id <= kMapRGB444)
                cur.B_BrennicBytes[kMapStructureByte] = BYTE(id - kMapYCbCr422);
            else
                cur.B_BrennicBytes[kVideoChannelByte] = BYTE(id - kChannelA);
            G_ZOLNet[link].RUV_ANY(cid, kTypeMapStructure, cur.B_BrennicBytes + kVideoChannelByte, 0);
        } else if (id >= kMemberKeyFirst && id <= kMemberKeyLast) {
            SelectGroupMemberKey(int(id - kMemberKeyFirst));
        } else if (id >= kGuiView25 && id <= kGuiView100) {
            // 33339 gives 4, 33340 gives 2 and 33341 gives 1. The value is set before the relayout
            // and saved to the INI file after it.
            G_GUI_DisplayNx = BYTE(id == kGuiView25 ? 4 : id == kGuiView100 ? 1 : 2);
            RelayoutControlWindow(this, link, cid, 255, 0, 1, 0);
            WritePrivateProfileString("Halvard-4H", "GUI_DisplayNx", std::to_string(G_GUI_DisplayNx).c_str(),
                                      G_InitialDataIni.c_str());
        }
    }
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// The member of the current group with this module ID, taken on the current link.
void W_ControlWnd::SelectGroupMemberKey(int moduleId) {
    const int g = G_CurGroup.current;
    if (g >= kMaxGroups || !m_pOption) return;
    const int link = G_V.G_nCom;
    bool found = false;
    const int count = std::min<int>(G_GroupHeader.memberCount[g], kMaxGroupMembers);
    for (int k = 0; k < count && !found; ++k) {
        const tgroupmember& member = G_GroupMember[g][k];
        // linkIndex counts from 0 while links count from 1, so linkIndex 0 matches link 1.
        found = member.id == moduleId && member.linkIndex + 1 == link;
    }
    // An ID that is not in the group on this link leaves the selection and the full-screen state
    // as they are.
    if (!found) return;
    tmodule& cur = G_Module[link][G_V.G_nID];
    // The full-screen image is toggled before SelectModuleID is called, while G_V still names the
    // module that owns the window.
    const int slot = cur.B_FullScreenImage[0];
    if (cur.B_FullScreen[0] == 1 && slot >= 0 && slot < kImagesPerOutput && slot < cur.B_ImageCount[0])
        if (W_ImageWnd* w = G_pImageWnd[link][G_V.G_nID][0][slot]) w->ToggleFullScreen(0);
    // The buttons start at 1001 for ID 0, and SelectModuleID counts from 1. Command 33189 means ID
    // 2, so it checks button 1003 and selects 3.
    m_pOption->CheckRadioButton(1001, 1015, 1001 + moduleId);
    m_pOption->SelectModuleID(moduleId + 1);
}

void W_ControlWnd::OnFlashingWindowBorder() {
    G_IsFlashWnd = G_IsFlashWnd == 0 ? 1 : 0;
    RefreshMenuState(G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
}

void W_ControlWnd::OnAbout() {
    if (m_pOption) m_pOption->DisablePanel();
    D_About about(this);
    // DoModal returns only when the dialog closes, so the option panel stays disabled for as long
    // as the box is open.
    about.DoModal();
    if (m_pOption) m_pOption->RefreshPanel();
}

void W_ControlWnd::MessageBoxStr(std::string text, std::string caption, UINT type) {
    MessageBox(this, text, caption, type);
}

// Only windows whose m_bBlink is set are cleared and repainted, so the mouse handlers can call
// this on every move without redrawing all images. It covers output 0 only and does nothing during
// start-up or for type 19.
void W_ControlWnd::EndImageHover() {
    if (m_bStartingUp || !CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    const tmodule& cur = G_Module[link][id];
    if (cur.I_Style == 19) return;
    for (int i = 0; i < cur.B_ImageCount[0] && i < kImagesPerOutput; ++i) {
        W_ImageWnd* w = G_pImageWnd[link][id][0][i];
        if (w && w->m_bBlink == 1) {
            w->m_bBlink = 0;
            w->Invalidate(FALSE);
        }
    }
}

void W_ControlWnd::OnMouseMove(UINT, CPoint) {
    // The canvas shows the arrow only while a band is active.
    SetCursor(LoadAppCursor(m_bBandActive ? kCursorCanvasArrow : kCursorNotAllowed));
    EndImageHover();
    Default();
}

void W_ControlWnd::OnNcMouseMove(UINT, CPoint) {
    if (G_ProductMode == 2) SetCursor(LoadAppCursor(kCursorCanvasArrow));
    EndImageHover();
    Default();
}
