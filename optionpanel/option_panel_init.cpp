// The panel's initialisation: members, the link and group choices, the compact layouts of product
// modes 2 and 3, and the label statics over the image names.
#include <string>

#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/tagwright.h"
#include "startup/detection_state.h"

BOOL D_Option::OnInitDialog() {
    CDialog::OnInitDialog();

    // 1.
    for (int& f : m_PresetFlags)
        f = 0;
    m_PresetFlags[0] = 1;
    m_PresetByte = 255;
    m_pTestDialog = nullptr;
    m_PlayIdle = 1;
    m_MoveID = m_MoveSubID = 255;
    m_PanelBusy = 0;
    for (LinkWatchdog& w : m_Watchdog)
        w = {};
    m_pChildWnd = nullptr;

    // 2, 3.
    ShowDlgItem(2236, SW_HIDE);
    FillLinkCombo();

    // 4.
    if (G_ProductMode == 2 || G_ProductMode == 3) {
        m_LinkBox.SetWindowText("IP");
        m_LinkCombo.SetCurSel(0);
        LayOutCompact();
        PlaceLabelStatics(4);
        return TRUE;
    }
    m_Tree.ShowWindow(SW_HIDE);
    m_pPopup = m_Menu.GetSubMenu(1);
    m_LinkCombo.SetCurSel(0);
    FillGroupChoice();
    m_LinkBox.SetWindowText(G_CommMode == 1 || G_CommMode == 2 ? "IP" : "COM");
    if (G_V.G_nID >= 0 && G_V.G_nID < 15) CheckDlgButton(kFirstIDRadio + G_V.G_nID, BST_CHECKED);
    if (G_V.G_nSID >= 0 && G_V.G_nSID < 4) CheckDlgButton(kFirstSubIDRadio + G_V.G_nSID, BST_CHECKED);
    UpdateTitle();
    m_pBriefing = nullptr;
    PlaceLabelStatics(kSlots);
    DisablePanel();
    RefreshPanel();
    return TRUE;
}

// Position k is link G_LinkList[k]: the items come from that list, in its order.
void D_Option::FillLinkCombo() {
    m_LinkCombo.ResetContent();
    for (int k = 0; k < G_LinkCount && k < kLinkSlots; ++k) {
        const int link = G_LinkList[k];
        if (link < 1 || link >= kLinkSlots) break;
        m_LinkCombo.AddString(G_LinkAddressText[link]);
    }
}

void D_Option::FillGroupChoice() {
    if (G_CurGroup.groupsInUse != 1) {
        m_GroupCombo.EnableWindow(FALSE);
        return;
    }
    m_GroupCombo.EnableWindow(TRUE);
    const int count = G_GroupHeader.groupCount;
    for (int g = 1; g <= count; ++g)
        m_GroupCombo.AddString(std::to_string(g));
    m_GroupCombo.SetCurSel(G_CurGroup.current);
    RebuildGroupMenu();
}

// Slot i covers the name static of image i + 1, in the panel's client coordinates.
void D_Option::PlaceLabelStatics(int count) {
    for (int slot = 0; slot < count; ++slot) {
        JRP_NewStatic(GetSafeHwnd(), 0, slot);
        RECT r;
        GetDlgItem(ImageNameId(slot + 1))->GetWindowRect(&r);
        ScreenToClient(&r);
        JRP_MoveStatic(r.left, r.top, r.Width(), r.Height(), slot);
    }
}
