// The Manual Adjustment Position dialog: its bars, Default and Cancel.
#include "adjust/manual_adjustment_position.h"

#include <algorithm>
#include <iterator>

#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"

namespace {

// Bar and box of each record value, in the record's order: top, height, left, width.
constexpr UINT kBar[4] = {D_ManualAdjustmentPosition::IDC_TOP_BAR, D_ManualAdjustmentPosition::IDC_HEIGHT_BAR,
                          D_ManualAdjustmentPosition::IDC_LEFT_BAR,
                          D_ManualAdjustmentPosition::IDC_WIDTH_BAR};
constexpr UINT kBox[4] = {D_ManualAdjustmentPosition::IDC_TOP_BOX, D_ManualAdjustmentPosition::IDC_HEIGHT_BOX,
                          D_ManualAdjustmentPosition::IDC_LEFT_BOX,
                          D_ManualAdjustmentPosition::IDC_WIDTH_BOX};

} // namespace

D_ManualAdjustmentPosition::D_ManualAdjustmentPosition(W_ImageWnd* parent)
    : CDialog(IDD, parent), m_pImageWnd(parent) {}

const MessageMap* D_ManualAdjustmentPosition::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_ManualAdjustmentPosition::OnHScroll>(),
                                    OnCommand<&D_ManualAdjustmentPosition::OnDefault>(IDC_DEFAULT),
                                }};
    return &map;
}

// The values live in output 0's record of the window's image, whichever output the window shows.
int* D_ManualAdjustmentPosition::Values() const {
    const int image = std::clamp(m_pImageWnd->m_Image, 0, kImagesPerOutput - 1);
    return G_Module[m_pImageWnd->m_Link][m_pImageWnd->m_ModuleID].B_Image[0][image].I_ManualPos;
}

void D_ManualAdjustmentPosition::ShowValues() {
    const int* v = Values();
    for (int k = 0; k < 4; ++k) {
        Control<CScrollBar>(int(kBar[k]))->SetScrollPos(v[k]);
        SetDlgItemInt(int(kBox[k]), v[k]);
    }
}

BOOL D_ManualAdjustmentPosition::OnInitDialog() {
    CDialog::OnInitDialog();
    std::copy_n(Values(), 4, m_Saved);
    for (UINT id : kBar)
        Control<CScrollBar>(int(id))->SetScrollRange(-kRange, kRange);
    ShowValues();
    return TRUE;
}

// The wire takes left, top, width and height.
void D_ManualAdjustmentPosition::Send() {
    const timage& im = G_Module[m_pImageWnd->m_Link][m_pImageWnd->m_ModuleID]
                           .B_Image[0][std::clamp(m_pImageWnd->m_Image, 0, kImagesPerOutput - 1)];
    const RECT r{im.ManualLeft(), im.ManualTop(), im.ManualWidth(), im.ManualHeight()};
    G_ZOLNet[m_pImageWnd->m_Link].ZOL_Manual_AdjSourcePos(m_pImageWnd->m_ModuleID, m_pImageWnd->m_Image, r,
                                                          0);
    m_Sent = true;
}

void D_ManualAdjustmentPosition::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar) return;
    const auto* k = std::find(std::begin(kBar), std::end(kBar), UINT(bar->GetDlgCtrlID()));
    if (k == std::end(kBar)) return;
    const int field = int(k - std::begin(kBar));
    int lo = 0, hi = 0;
    bar->GetScrollRange(&lo, &hi);
    int v = bar->GetScrollPos();
    switch (code) {
    case SB_LINELEFT:
        v -= 1;
        break;
    case SB_LINERIGHT:
        v += 1;
        break;
    case SB_PAGELEFT:
        v -= 2;
        break;
    case SB_PAGERIGHT:
        v += 2;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        v = int(pos);
        break;
    default:
        break;
    }
    v = std::clamp(v, lo, hi);
    bar->SetScrollPos(v);
    int* values = Values();
    if (v == values[field]) return;
    values[field] = v;
    SetDlgItemInt(int(kBox[field]), v);
    Send();
}

// The zeros go to the module at once, so that record and module agree.
void D_ManualAdjustmentPosition::OnDefault() {
    std::fill_n(Values(), 4, 0);
    ShowValues();
    Send();
}

// The values found at opening, sent again when anything was sent meanwhile.
void D_ManualAdjustmentPosition::OnCancel() {
    std::copy_n(m_Saved, 4, Values());
    if (m_Sent) Send();
    CDialog::OnCancel();
}
