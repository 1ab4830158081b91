// The Set Safe Area dialog: two frame ratios with their switches and the 4:3 markers, each change sent.
#include "output/set_safe_area.h"

#include <algorithm>

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "platform/ddx.h"
#include "platform/scroll_position.h"

// Edits the safe area record of one image live: the controls write straight into the module table,
// and SendSafeArea then sends what the table holds. OnInitDialog has to run before the handlers,
// because it copies the record into the m_Saved fields that OnCancel writes back and into m_nL1
// and m_nL2, which the scroll handler compares against. The constructor clamps link, ID and image
// to the table's ranges, so Image() can index without a check of its own.
D_SetSafeArea::D_SetSafeArea(CWnd* parent, int link, int id, int image)
    : CDialog(IDD, parent), m_nLink(std::clamp(link, 0, kLinkSlots - 1)),
      m_nID(std::clamp(id, 0, kModuleIDs - 1)), m_nImage(std::clamp(image, 0, kImagesPerOutput - 1)) {}

void D_SetSafeArea::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST2, m_List2);
    DDX_Control(pDX, IDC_LIST1, m_List1);
    DDX_Control(pDX, IDC_L2_ENABLE, m_L2Enable);
    DDX_Control(pDX, IDC_L1_ENABLE, m_L1Enable);
    DDX_Control(pDX, IDC_SHOW, m_Show);
    DDX_Control(pDX, IDC_L2_BAR, m_L2Bar);
    DDX_Control(pDX, IDC_L1_BAR, m_L1Bar);
    DDX_Control(pDX, IDC_L2_TEXT, m_L2Text);
    DDX_Control(pDX, IDC_L1_TEXT, m_L1Text);
}

// Built once, on the first call, and chained to CDialog's map. The two 4:3 radio buttons are not
// listed, since OnCmdMsg picks them up.
const MessageMap* D_SetSafeArea::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_SetSafeArea::OnHScroll>(),
                                    OnCommand<&D_SetSafeArea::OnL1Enable>(IDC_L1_ENABLE),
                                    OnCommand<&D_SetSafeArea::OnL2Enable>(IDC_L2_ENABLE),
                                    OnCommand<&D_SetSafeArea::SendSafeArea>(IDC_UPDATE),
                                }};
    return &map;
}

// Image m_nImage of output 0.
timage& D_SetSafeArea::Image() const {
    return G_Module[m_nLink][m_nID].B_Image[0][m_nImage];
}

BOOL D_SetSafeArea::OnInitDialog() {
    CDialog::OnInitDialog();
    const timage& im = Image();
    const tsafearea& s = im.I_SafeArea;
    // The opening values are copied before a control can change the record, because later edits
    // overwrite it in place.
    m_SavedL1 = s.I_SafeL1Ratio;
    m_SavedL2 = s.I_SafeL2Ratio;
    m_SavedShow43 = s.I_Show43;
    m_SavedL1On = static_cast<BYTE>(s.I_SafeL1On & 0xFF);
    m_SavedL2On = static_cast<BYTE>(s.I_SafeL2On & 0xFF);
    m_nL1 = s.I_SafeL1Ratio;
    m_nL2 = s.I_SafeL2Ratio;
    m_L1Bar.SetScrollRange(0, 100);
    m_L2Bar.SetScrollRange(0, 100);
    m_L1Bar.SetScrollPos(m_nL1);
    m_L2Bar.SetScrollPos(m_nL2);
    m_strValue = CFormat("%d", m_nL1);
    SetDlgItemText(IDC_L1_TEXT, m_strValue);
    m_strValue = CFormat("%d", m_nL2);
    SetDlgItemText(IDC_L2_TEXT, m_strValue);
    // Checks one button and clears the others in the ID range, so the record's nonzero or zero
    // value maps to a single choice.
    CheckRadioButton(IDC_SHOW, IDC_HIDE, s.I_Show43 != 0 ? IDC_SHOW : IDC_HIDE);
    for (const bool first : {true, false}) {
        // Only the value 1 counts as on, the same test SendSafeArea makes, so the check box agrees
        // with what is sent.
        const bool on = (first ? s.I_SafeL1On : s.I_SafeL2On) == 1;
        CheckDlgButton(first ? IDC_L1_ENABLE : IDC_L2_ENABLE, on ? BST_CHECKED : BST_UNCHECKED);
        if (!on) {
            EnableDlgItem(first ? IDC_L1_BAR : IDC_L2_BAR, FALSE);
            EnableDlgItem(first ? IDC_L1_TEXT : IDC_L2_TEXT, FALSE);
        }
    }
    for (const UINT id : {IDC_LIST1, IDC_LIST2, IDC_UPDATE, IDC_SIZE_RATIO})
        EnableDlgItem(static_cast<int>(id), FALSE);
    SetDlgItemText(IDC_L1_LABEL, "L1 Ratio");
    return TRUE;
}

void D_SetSafeArea::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    // Handles are compared, so it does not matter which wrapper object bar points to. A null bar
    // or a foreign one is ignored.
    const HWND hwnd = bar ? bar->GetSafeHwnd() : nullptr;
    const bool first = hwnd && hwnd == m_L1Bar.GetSafeHwnd();
    if (!first && !(hwnd && hwnd == m_L2Bar.GetSafeHwnd())) return;
    CScrollBar& b = first ? m_L1Bar : m_L2Bar;
    int& current = first ? m_nL1 : m_nL2;
    int p = ScrollPosition(code, static_cast<int>(pos), current, 1, 2, 0, 100);
    // The thumb is set even when the value stays the same, so a movement that comes to nothing
    // still leaves it on the stored position.
    b.SetScrollPos(p);
    // An unchanged position ends here, which keeps repeated scroll messages from sending the same
    // command again.
    if (p == current) return;
    current = p;
    m_strValue = CFormat("%d", p);
    SetDlgItemText(first ? IDC_L1_TEXT : IDC_L2_TEXT, m_strValue);
    tsafearea& s = Image().I_SafeArea;
    (first ? s.I_SafeL1Ratio : s.I_SafeL2Ratio) = static_cast<BYTE>(p);
    SendSafeArea();
}

// Shared by both check boxes. The switch is stored first because SendSafeArea reads it from the
// table.
void D_SetSafeArea::OnEnable(bool first) {
    const bool on = IsDlgButtonChecked(first ? IDC_L1_ENABLE : IDC_L2_ENABLE) == BST_CHECKED;
    tsafearea& s = Image().I_SafeArea;
    (first ? s.I_SafeL1On : s.I_SafeL2On) = on ? 1 : 0;
    // One command goes out in either case: before the controls are greyed when switching off,
    // after they are enabled when switching on.
    if (!on) SendSafeArea();
    EnableDlgItem(first ? IDC_L1_BAR : IDC_L2_BAR, on);
    EnableDlgItem(first ? IDC_L1_TEXT : IDC_L2_TEXT, on);
    if (on) SendSafeArea();
}

void D_SetSafeArea::OnL1Enable() {
    OnEnable(true);
}

void D_SetSafeArea::OnL2Enable() {
    OnEnable(false);
}

BOOL D_SetSafeArea::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // The radio buttons are caught ahead of normal routing, and only while the dialog has a
    // window. The message still goes on to CDialog afterwards.
    if (code == BN_CLICKED && (id == IDC_SHOW || id == IDC_HIDE) && GetSafeHwnd()) {
        Image().I_SafeArea.I_Show43 = id == IDC_SHOW ? 1 : 0;
        SendSafeArea();
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// A frame switched off goes out as 0.
void D_SetSafeArea::SendSafeArea() {
    const tsafearea& s = Image().I_SafeArea;
    // The table keeps the ratio of a frame that is off: with ratio 90 and switch 0 the module gets
    // 0, and switching on again sends 90.
    const BYTE l1 = s.I_SafeL1On == 1 ? s.I_SafeL1Ratio : 0;
    const BYTE l2 = s.I_SafeL2On == 1 ? s.I_SafeL2Ratio : 0;
    G_ZOLNet[m_nLink].RUV_SetSafeArea(m_nID, m_nImage, l1, l2, static_cast<unsigned char>(s.I_Show43 & 0xFF),
                                      0, nullptr);
}

void D_SetSafeArea::OnCancel() {
    // All five fields are put back before the single send, so the module gets the opening state in
    // one command.
    tsafearea& s = Image().I_SafeArea;
    s.I_SafeL1Ratio = m_SavedL1;
    s.I_SafeL2Ratio = m_SavedL2;
    s.I_Show43 = m_SavedShow43;
    s.I_SafeL1On = m_SavedL1On;
    s.I_SafeL2On = m_SavedL2On;
    SendSafeArea();
    CDialog::OnCancel();
}
