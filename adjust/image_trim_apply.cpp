// The Image Trim dialog's live trim: the scroll bars, Default, the send, and OK and Cancel.
#include "adjust/image_trim.h"
#include "adjust/vga_router.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/input.h"
#include "platform/scroll_position.h"

namespace {

constexpr UINT kBusyCursor = 186;

} // namespace

// Builds the whole position and crop message from the module table, so the trims must be stored
// before the call. ApplyTrim uses it for live changes and Close for restoring.
void D_ImageTrim::SendImage(int i) {
    const tmodule& m = Module();
    const timage& im = m.B_Image[0][i];
    const int W = m.B_OutputSize[0].width, H = m.B_OutputSize[0].height;
    RECT crop{};
    ModuleRateToRect1366(m_Link, m_ID, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                         im.I_CropSourceRightRate, im.I_CropSourceBottomRate, W, H, &crop);
    const int* off = m.B_InputOffset[0];
    G_ZOLNet[m_Link].PLOX_Set_PosCrop(m_ID, i, m.B_VideoStandard[0], POINT{W, H}, crop, WindowRect(i),
                                      RECT{off[0], off[1], off[2], off[3]},
                                      RECT{im.TrimLeft(), im.TrimTop(), im.TrimRight(), im.TrimBottom()}, 1);
}

void D_ImageTrim::ApplyTrim() {
    SendImage(m_Selected);
    // The module has its trim by now even if the image has no window; only the window's own
    // updates depend on w.
    if (W_ImageWnd* w = Window(m_Selected)) {
        w->SendOSDPosition(WindowRect(m_Selected));
        w->InvalidateRect(nullptr, FALSE);
        w->CommitOutputGeometry();
    }
}

void D_ImageTrim::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (m_NoImage || !bar) return;
    // Set before it is known whether the value moves, so Cancel restores and resends even if the
    // trim ended where it began.
    m_Changed = 1;
    int lower = 0, upper = 0;
    bar->GetScrollRange(&lower, &upper);
    const int current = bar->GetScrollPos();
    // Other codes, such as SB_ENDSCROLL, keep the current position.
    const bool moves = code == SB_LINELEFT || code == SB_LINERIGHT || code == SB_PAGELEFT ||
                       code == SB_PAGERIGHT || code == SB_THUMBPOSITION || code == SB_THUMBTRACK;
    const int value = moves ? ScrollPosition(code, int(pos), current, 1, 2, lower, upper) : current;
    bar->SetScrollPos(value);
    timage& im = Module().B_Image[0][m_Selected];
    const int id = bar->GetDlgCtrlID();
    int stored = 0, box = 0;
    // Stays null for a bar that is not one of the four, and the message is then dropped below.
    void (timage::*store)(int) = nullptr;
    if (id == int(IDC_TOP)) stored = im.TrimTop(), store = &timage::SetTrimTop, box = IDC_TOP_BOX;
    if (id == int(IDC_BOTTOM)) stored = im.TrimBottom(), store = &timage::SetTrimBottom, box = IDC_BOTTOM_BOX;
    if (id == int(IDC_LEFT)) stored = im.TrimLeft(), store = &timage::SetTrimLeft, box = IDC_LEFT_BOX;
    if (id == int(IDC_RIGHT)) stored = im.TrimRight(), store = &timage::SetTrimRight, box = IDC_RIGHT_BOX;
    // Avoids repeated sends: a drag from 5 to 6 stores and sends 6, and the SB_ENDSCROLL after it
    // finds 6 already stored and stops here.
    if (!store || value == stored) return;
    (im.*store)(value);
    SetDlgItemText(box, std::to_string(value));
    ApplyTrim();
    // This is the window's default message handling, not the Default button's OnDefault.
    Default();
}

// Clears only the selected image. Cancel can still undo it, because m_SavedTrim is not touched.
void D_ImageTrim::OnDefault() {
    if (m_NoImage) return;
    m_Changed = 1;
    timage& im = Module().B_Image[0][m_Selected];
    im.SetTrimTop(0), im.SetTrimBottom(0), im.SetTrimLeft(0), im.SetTrimRight(0);
    LoadBars();
    ApplyTrim();
}

void D_ImageTrim::Close(int result) {
    tmodule& m = Module();
    const int count = ImageCount();
    SetCursor(LoadAppCursor(kBusyCursor));
    if (m.I_IsVgaRouterLayout() == 1)
        for (int i = 0; i < count; ++i)
            if (W_ImageWnd* w = Window(i)) w->SendLabelSettings();
    // Every image back as it was, not only the one trimmed last.
    if (result == IDCANCEL && m_Changed == 1)
        for (int i = 0; i < count && i < int(m_SavedTrim.size()); ++i) {
            for (int k = 0; k < 4; ++k)
                m.B_Image[0][i].I_Trim[k] = m_SavedTrim[size_t(i)][size_t(k)];
            // Closed images get their stored trims back but are not sent.
            if (m.B_Image[0][i].I_IsOpen) SendImage(i);
        }
    // Under none of the three layouts, output 0 is restacked and the front image of each pair gets
    // its OSD position again.
    if (!m.I_IsVgaRouterLayout() && !m.I_IsFullScreenLayout() && !m.I_IsSplitScreenLayout()) {
        if (W_ImageWnd* w = Window(0)) w->RaiseOutputImages(m_Link, m_ID, 0, 1);
        // Slot 1 holds the front image, as RaisePair writes it: choosing image 1 leaves {0, 1}, so
        // front1 is 1. The checks below skip a value that does not belong to the pair.
        const int front1 = m.B_WndSeries_Slave1[1], front2 = m.B_WndSeries_Slave2[1];
        if (front1 == 0 || front1 == 1)
            if (W_ImageWnd* w = Window(front1)) w->SendOSDPosition(WindowRect(front1));
        if (front2 == 2 || front2 == 3)
            if (W_ImageWnd* w = Window(front2)) w->SendOSDPosition(WindowRect(front2));
    }
    if (m.I_IsVgaRouterLayout() == 1) {
        const int r = m.I_VgaRouterLayoutImage;
        // Window gives null for an index out of range, which skips the raise but not the fade
        // level below.
        if (W_ImageWnd* w = Window(r)) {
            w->BringWindowToTop();
            w->UpdateWindow();
            G_ZOLNet[m_Link].ZOL_BringToTop(m_ID, ModeCode(), r, 0);
            w->RefreshLabelPlacement(0);
        }
        // A negative level is not written back. OnInitDialog saves one only if an image was open
        // and the router layout was on.
        if (m_SavedFadeLevel >= 0) m.I_FadeLevel = BYTE(m_SavedFadeLevel);
        if (m.m_pVGARouterDlg) m.m_pVGARouterDlg->SendFadeLevel();
    }
    EndDialog(result);
}

// Nothing is left to apply, since each trim was stored and sent as it was made.
void D_ImageTrim::OnOK() {
    Close(IDOK);
}

void D_ImageTrim::OnCancel() {
    Close(IDCANCEL);
}
