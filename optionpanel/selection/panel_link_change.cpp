// The current module's windows on the canvas, the link combo and "Dock Control Window".
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/image_wnd.h"
#include "optionpanel/option_panel.h"
#include "selection_support.h"
#include "startup/detection_state.h"

using namespace selection;

namespace {

bool OlderFamily(int family) {
    return family == 8 || family == 9 || family == 11;
}

void RedrawCurrentImages() {
    const int link = G_V.G_nCom, id = G_V.G_nID, out = Output(G_V.G_nSID);
    if (!ValidModule(link, id)) return;
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19) return;
    for (int i = 0; i < Images(m, out); ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][id][out][i]) {
            w->Invalidate(TRUE);
            w->Redraw();
        }
}

} // namespace

// Works on whatever G_V names, so a caller that changes the selection has to call it first, while
// the old module is still current.
void D_Option::HideCurrentWindows() {
    const int link = G_V.G_nCom, id = G_V.G_nID, out = Output(G_V.G_nSID);
    if (!ValidModule(link, id)) return;
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19) return;
    for (int i = 0; i < Images(m, out); ++i)
        ShowWnd(G_pImageWnd[link][id][out][i], false);
}

// Expects G_V to name the new selection already. The main window moves to the rectangle stored for
// the output, then each image window is either hidden or placed and shown.
void D_Option::ShowCurrentWindows() {
    const int link = G_V.G_nCom, id = G_V.G_nID, out = Output(G_V.G_nSID);
    if (!ValidModule(link, id)) return;
    tmodule& m = G_Module[link][id];
    if (G_pControlWnd) G_pControlWnd->MoveWindow(m.B_CanvasRect[out]);
    const int family = m.I_Style & 0x7F;
    if (m.I_Style != 19) {
        for (int i = 0; i < Images(m, out); ++i) {
            W_ImageWnd* w = G_pImageWnd[link][id][out][i];
            if (!w) continue;
            if (family == 3 || !m.B_Image[out][i].I_IsOpen) {
                ShowWnd(w, false);
                continue;
            }
            // Both flags are set before the geometry and the show call and go back only after the
            // window has been restored.
            w->m_IsPlaced = 0;
            w->m_CanvasOnly = 1;
            const bool older = OlderFamily(family);
            // Older families decide per image, the others per output. On a full-screen output a
            // family 15 image skips ApplyGeometry, while a family 8 image that is not full screen
            // itself still gets it.
            if ((!m.B_FullScreen[out] && !older) || (older && !m.B_Image[out][i].I_IsFullScreen))
                w->ApplyGeometry(link, id, i, 1, out, 0);
            w->ShowWindow(SW_RESTORE);
            w->m_CanvasOnly = 0;
            w->m_IsPlaced = 1;
        }
        for (int i = 0; i < Images(m, out); ++i)
            if (W_ImageWnd* w = G_pImageWnd[link][id][out][i]) w->Redraw();
    }
    UpdateTitle();
    if (G_pControlWnd) {
        G_pControlWnd->m_nOutputModeIndex = m.B_OutputMode[out];
        G_pControlWnd->RefreshMenuState(link, id, G_V.G_nSID);
    }
    UpdateWindow();
    RefreshPanel();
}

void D_Option::OnSelchangeLink() {
    const int pos = m_LinkCombo.GetCurSel();
    if (pos < 0 || pos >= kLinkSlots) return;
    // The combo row is only a position: with the list {2, 5}, row 1 means link 5. Choosing the
    // link that is already current ends on the next line.
    const int next = G_LinkList[pos];
    if (next == G_V.G_nCom || !ValidLink(next)) return;
    const bool online = G_ZOLNet[next].IsOnline() != 0;
    if (online) {
        // The old module's dialogs and windows are hidden while G_V still names it;
        // ShowCurrentWindows then reads the new link and ID from G_V.
        ShowLayoutDialogs(G_V.G_nCom, G_V.G_nID, false);
        HideCurrentWindows();
        G_V.G_nCom = next;
        // The first found ID of the link, forced into the module table's range so that it can
        // index the tables; a negative entry becomes ID 0.
        G_V.G_nID = std::clamp(G_FoundID[next][0], 0, kModuleIDs - 1);
        ShowCurrentWindows();
        if (G_ProductMode != 2 && G_ProductMode != 3 && G_pControlWnd && G_pControlWnd->m_pModuleLayoutWnd)
            G_pControlWnd->m_pModuleLayoutWnd->SetLink(next);
        CheckRadioButton(kFirstIDRadio, kFirstIDRadio + 14, kFirstIDRadio + G_V.G_nID);
        MainWindowTitle(true);
        ShowLayoutDialogs(next, G_V.G_nID, true);
    } else {
        // The combo names the link that stays current.
        for (int k = 0; k < m_LinkCombo.GetCount(); ++k)
            if (G_LinkList[k] == G_V.G_nCom) m_LinkCombo.SetCurSel(k);
    }
    // Runs in both cases: on the new link after a switch, on the unchanged one otherwise.
    Relayout(G_V.G_nCom, G_V.G_nID, 1, 1, 0, G_V.G_nSID);
    RedrawCurrentImages();
    RefreshPanel();
    if (!online)
        for (int i = 0; i < 15; ++i)
            EnableDlgItem(kFirstIDRadio + i, FALSE);
}

// Changes the link but leaves G_nID alone, so the caller has to make a module current next. A
// refused switch reports nothing; the caller notices it by comparing G_nCom.
void D_Option::SwitchLinkInGroupView(int link) {
    if (link == G_V.G_nCom || !ValidLink(link) || G_IsSystem_agi != 1 || G_LinkInUse[link] != 1 ||
        !G_ZOLNet[link].IsOnline())
        return;
    ShowLayoutDialogs(G_V.G_nCom, G_V.G_nID, false);
    G_V.G_nCom = link;
    // SetCurSel sends no selection-change notification, so OnSelchangeLink does not run on top of
    // this switch.
    for (int k = 0; k < m_LinkCombo.GetCount() && k < kLinkSlots; ++k)
        if (G_LinkList[k] == link) m_LinkCombo.SetCurSel(k);
    if (G_ProductMode != 2 && G_ProductMode != 3 && G_pControlWnd && G_pControlWnd->m_pModuleLayoutWnd)
        G_pControlWnd->m_pModuleLayoutWnd->SetLink(link);
}

void D_Option::SelectLinkModule(int link, int id) {
    if (!ValidModule(link, id)) return;
    if (link != G_V.G_nCom && G_LinkInUse[G_V.G_nCom] == 1) {
        const int before = G_V.G_nCom;
        SwitchLinkInGroupView(link);
        if (G_V.G_nCom != before) {
            // SelectModuleID would return at once when the ID number stays the same, say from ID 3
            // on link 1 to ID 3 on link 2, so the module is made current directly.
            MakeModuleCurrent(id);
            return;
        }
    }
    if (link == G_V.G_nCom) SelectModuleID(id + 1);
}

// The main window beside the panel: its right edge on the panel's left edge, tops aligned.
void D_Option::OnDockControlWindow() {
    const int link = G_V.G_nCom, id = G_V.G_nID, out = Output(G_V.G_nSID);
    if (!ValidModule(link, id) || !G_pControlWnd) return;
    RECT p;
    GetWindowRect(&p);
    RECT& r = G_Module[link][id].B_CanvasRect[out];
    const int width = r.right - r.left, height = r.bottom - r.top;
    // The size stays and only the position changes: a panel at left 900, top 50 and an 800 by 600
    // window give {100, 50, 900, 650}.
    const RECT docked{p.left - width, p.top, p.left, p.top + height};
    G_pControlWnd->MoveWindow(docked);
    // Stored as well, so that ShowCurrentWindows later moves the window to the docked place.
    r = docked;
}
