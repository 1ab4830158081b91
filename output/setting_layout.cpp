// The Setting Layout dialogs: the choice radios, opening and OK.
#include "output/setting_layout.h"

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/ddx.h"

// Turns the chosen radio into a layout number for Apply to use on OK. The base class keeps the
// number in m_nLayout, starting at 0 with the first radio checked. The derived dialogs supply the
// radio range and tell Apply whether the grid is wanted.
D_SettingLayoutBase::D_SettingLayoutBase(UINT idd, CWnd* parent, UINT firstRadio, UINT lastRadio)
    : CDialog(idd, parent), m_FirstRadio(firstRadio), m_LastRadio(lastRadio) {}

void D_SettingLayoutBase::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, m_FirstRadio, m_First);
}

BOOL D_SettingLayoutBase::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nLayout = 0;
    m_First.SetCheck(BST_CHECKED);
    return TRUE;
}

BOOL D_SettingLayoutBase::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // Radio ids are consecutive, so the distance from the first is the layout: 1347 in the 16x9
    // dialog gives 2.
    if (id >= m_FirstRadio && id <= m_LastRadio) m_nLayout = static_cast<int>(id - m_FirstRadio);
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

D_SettingLayout16x9::D_SettingLayout16x9(CWnd* parent) : D_SettingLayoutBase(IDD, parent, 1345, 1348) {}

void D_SettingLayout16x9::OnOK() {
    Apply(false);
    CDialog::OnOK();
}

D_SettingLayout::D_SettingLayout(CWnd* parent) : D_SettingLayoutBase(IDD, parent, 1325, 1332) {}

BOOL D_SettingLayout::OnInitDialog() {
    D_SettingLayoutBase::OnInitDialog();
    m_bApply = 1;
    // Family 8 gets no grid: the radios go grey and OK just closes.
    if ((G_Module[G_V.G_nCom][G_V.G_nID].I_Style & 0x7F) == 8) {
        for (int id = 1325; id <= 1332; ++id)
            EnableDlgItem(id, FALSE);
        m_bApply = 0;
    }
    return TRUE;
}

void D_SettingLayout::OnOK() {
    if (m_bApply) Apply(true);
    CDialog::OnOK();
}
