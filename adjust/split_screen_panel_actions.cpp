// The Special Screen Layout panel's actions: direction, image choice, the sliders' preview, "Apply",
// the swaps, the preview frame, and the panel's size and cursor.
#include <algorithm>

#include "adjust/split_screen_panel.h"
#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/dc.h"
#include "platform/input.h"

namespace {

// Carries out what the user does on the split panel. List and slider changes go into the records
// and the preview and enable "Apply"; direction and swap buttons take effect at once. Every path
// that reaches the output sets the rates with SetGeometry first and places the images afterwards,
// with the option panel disabled in between. While a change waits for "Apply", the swap button of
// the current direction is off. The state is shared with initialisation through the members and
// the module's split records.
constexpr UINT kBusyCursor = 186;

D_Option* Panel() {
    return G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
}

} // namespace

// In client coordinates, for both painting and invalidating. If the control doesn't exist the
// rectangle is empty.
RECT D_SpecialScreenLayout::PreviewRect() const {
    RECT r{};
    if (CWnd* c = GetDlgItem(IDC_PREVIEW)) {
        c->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

// Every image of the split placed again: the open ones shown, the others hidden.
void D_SpecialScreenLayout::PlaceAll() {
    for (int i = 0; i < ImageCount(); ++i) {
        if (Module().B_Image[0][i].I_IsOpen == 1)
            ShowImage(i);
        else
            HideImage(i);
    }
}

void D_SpecialScreenLayout::Direction(bool topBottom) {
    tmodule& m = Module();
    if (D_Option* panel = Panel()) panel->DisablePanel();
    EnableDlgItem(IDC_APPLY, FALSE);
    const RECT preview = PreviewRect();
    InvalidateRect(&preview, TRUE);
    // Only the low four bits change, so both arrangements survive: 0x50 becomes 0x51 for
    // top/bottom.
    m.B_SplitFlags() = (m.B_SplitFlags() & ~0x0F) | (topBottom ? 1 : 0);
    m_TopBottomOn = topBottom ? 1 : 0;
    m_LeftRightOn = topBottom ? 0 : 1;
    CheckDlgButton(IDC_LEFT_RIGHT, topBottom ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_TOP_BOTTOM, topBottom ? BST_CHECKED : BST_UNCHECKED);
    DirectionControls();
    // PlaceAll shows images with the rates in their records, so the rates of the new direction
    // must be there first.
    SetGeometry(topBottom, topBottom ? m_TopBottomArrangement : m_LeftRightArrangement, true);
    UpdateWindow();
    PlaceAll();
    if (D_Option* panel = Panel()) panel->RefreshPanel();
}

void D_SpecialScreenLayout::OnLeftRight() {
    Direction(false);
}

void D_SpecialScreenLayout::OnTopBottom() {
    Direction(true);
}

// A list's choice opens its image and closes the other of the pair in the record; nothing is sent.
void D_SpecialScreenLayout::OnFirstImage() {
    timage* images = Module().B_Image[0];
    // No selection reads as -1 and counts as the first entry.
    const int choice = std::max(0, Control<CComboBox>(IDC_FIRST_IMAGE)->GetCurSel());
    images[1].I_IsOpen = choice == 1;
    images[0].I_IsOpen = choice != 1;
    // Choosing the same entry again leaves the buttons alone. After a real change the swap stays
    // off until "Apply" turns it on again.
    if (choice != m_FirstChoice) {
        EnableDlgItem(m_TopBottomOn ? IDC_SWAP_TB : IDC_SWAP_LR, FALSE);
        EnableDlgItem(IDC_APPLY, TRUE);
    }
    m_FirstChoice = choice;
}

void D_SpecialScreenLayout::OnSecondImage() {
    timage* images = Module().B_Image[0];
    const int choice = std::max(0, Control<CComboBox>(IDC_SECOND_IMAGE)->GetCurSel());
    // The second list works on images 2 and 3, so its choice is offset by two from the image
    // number.
    images[3].I_IsOpen = choice == 1;
    images[2].I_IsOpen = choice != 1;
    if (choice != m_SecondChoice) {
        EnableDlgItem(m_TopBottomOn ? IDC_SWAP_TB : IDC_SWAP_LR, FALSE);
        EnableDlgItem(IDC_APPLY, TRUE);
    }
    m_SecondChoice = choice;
}

// A slider previews its line: the panel and the records follow, the module waits for "Apply".
void D_SpecialScreenLayout::OnLine(bool topBottom) {
    const int p = Control<CSliderCtrl>(topBottom ? IDC_H_SLIDER : IDC_V_SLIDER)->GetPos();
    double& v = topBottom ? m_Y : m_X;
    // Skips repeated notifications for the same position. The exact comparison works because a
    // whole number of 32nds has an exact binary fraction: 20 is stored as 0.625 and comes back as
    // 20.
    if (v * 32 == p) return;
    ShowLine(topBottom, p);
    v = p / 32.0;
    PreviewGeometry(topBottom);
    const RECT preview = PreviewRect();
    InvalidateRect(&preview, TRUE);
    EnableDlgItem(IDC_APPLY, TRUE);
    EnableDlgItem(topBottom ? IDC_SWAP_TB : IDC_SWAP_LR, FALSE);
    Default();
}

void D_SpecialScreenLayout::OnHScroll(UINT, UINT, CScrollBar* bar) {
    // The vertical line moves sideways, so its slider reports through WM_HSCROLL; the horizontal
    // line's slider uses WM_VSCROLL.
    if (bar && bar->GetDlgCtrlID() == int(IDC_V_SLIDER)) OnLine(false);
}

void D_SpecialScreenLayout::OnVScroll(UINT, UINT, CScrollBar* bar) {
    if (bar && bar->GetDlgCtrlID() == int(IDC_H_SLIDER)) OnLine(true);
}

void D_SpecialScreenLayout::OnApply() {
    tmodule& m = Module();
    SetCursor(LoadAppCursor(kBusyCursor));
    EnableDlgItem(IDC_APPLY, FALSE);
    // Both positions are stored, although only the line of the current direction affects the
    // geometry.
    m.B_SplitVLinePos() = Control<CSliderCtrl>(IDC_V_SLIDER)->GetPos();
    m.B_SplitHLinePos() = Control<CSliderCtrl>(IDC_H_SLIDER)->GetPos();
    const bool tb = m_TopBottomOn == 1;
    if (D_Option* panel = Panel()) panel->DisablePanel();
    EnableDlgItem(tb ? IDC_SWAP_TB : IDC_SWAP_LR, TRUE);
    if (G_pControlWnd) G_pControlWnd->RefreshMenuState(m_Link, m_ModuleID, 0);
    // Here the image choice is recorded along with the rates, which the list handlers and the
    // preview leave undone.
    SetGeometry(tb, tb ? m_TopBottomArrangement : m_LeftRightArrangement, true);
    PlaceAll();
    if (D_Option* panel = Panel()) panel->RefreshPanel();
}

// The arrangement exchanged and the line mirrored, sent at once.
void D_SpecialScreenLayout::Swap(bool topBottom) {
    tmodule& m = Module();
    SetCursor(LoadAppCursor(kBusyCursor));
    // A reference, so the changes below reach the member as well as the flags.
    int& arrangement = topBottom ? m_TopBottomArrangement : m_LeftRightArrangement;
    const int shift = topBottom ? 6 : 4;
    if (arrangement == 1) {
        // Clears the whole two-bit field, so a stored 2 or 3, which also counts as arrangement 1,
        // becomes 0. From 0x50 a left/right swap gives 0x40 and a top/bottom swap 0x10.
        m.B_SplitFlags() &= ~(3 << shift);
        arrangement = 0;
    } else {
        m.B_SplitFlags() |= 1 << shift;
        arrangement = 1;
    }
    if (D_Option* panel = Panel()) panel->DisablePanel();
    if (G_pControlWnd) G_pControlWnd->RefreshMenuState(m_Link, m_ModuleID, 0);
    double& v = topBottom ? m_Y : m_X;
    // Mirrors the line so that the parts exchange their sizes: position 20 is 0.625, becomes 0.375
    // and is shown as 12. These fractions are exact, so the conversion to int loses nothing.
    v = 1 - v;
    ShowLine(topBottom, int(v * 32));
    const RECT preview = PreviewRect();
    InvalidateRect(&preview, TRUE);
    UpdateWindow();
    SetGeometry(topBottom, arrangement, true);
    // A swap doesn't change which images are open, so the closed ones need no new hide command.
    for (int i = 0; i < ImageCount(); ++i)
        if (m.B_Image[0][i].I_IsOpen == 1) ShowImage(i);
    if (D_Option* panel = Panel()) panel->RefreshPanel();
    (topBottom ? m.B_SplitHLinePos() : m.B_SplitVLinePos()) =
        Control<CSliderCtrl>(topBottom ? IDC_H_SLIDER : IDC_V_SLIDER)->GetPos();
}

void D_SpecialScreenLayout::OnSwapLeftRight() {
    Swap(false);
}

void D_SpecialScreenLayout::OnSwapTopBottom() {
    Swap(true);
}

void D_SpecialScreenLayout::OnPaint() {
    CPaintDC dc(this);
    const RECT r = PreviewRect();
    const COLORREF white = RGB(255, 255, 255);
    dc.Draw3dRect(r, white, white);
    CPen pen(PS_SOLID, 1, white);
    CPen* old = dc.SelectObject(&pen);
    // Draws only the line of the current direction. In a preview 200 pixels wide, m_X = 0.25 puts
    // it 50 pixels from the left edge.
    if (m_LeftRightOn) {
        const int x = r.left + int((r.right - r.left) * m_X);
        dc.MoveTo(x, r.top);
        dc.LineTo(x, r.bottom);
    } else {
        const int y = r.top + int((r.bottom - r.top) * m_Y);
        dc.MoveTo(r.left, y);
        dc.LineTo(r.right, y);
    }
    // The pen is destroyed before the device context, being declared after it, so the old pen must
    // be selected again first.
    dc.SelectObject(old);
}

void D_SpecialScreenLayout::OnSize(UINT type, int, int) {
    Default();
    // When restored, the panel hides itself if its link or module differs from the pair held in
    // G_V.
    if (type == SIZE_RESTORED && (m_Link != G_V.G_nCom || m_ModuleID != G_V.G_nID)) ShowWindow(SW_HIDE);
}

BOOL D_SpecialScreenLayout::OnSetCursor(CWnd*, UINT, UINT) {
    // Moving the cursor over the panel stops the blinking of the image windows of output 0; empty
    // places in the table are skipped.
    for (W_ImageWnd* w : G_pImageWnd[m_Link][m_ModuleID][0])
        if (w) w->m_BlinkOn = 0;
    return FALSE;
}
