// The Cb/Cr offset dialog: six items of window 0 or 2, sent live by the link's own object.
#include "output/set_cbcr_offset.h"

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "platform/ddx.h"
#include "platform/scroll_position.h"

namespace {

// kMax feeds both SetScrollRange and the ScrollPosition call, so the bar's own range and the
// computed positions agree.
constexpr int kLine = 1, kPage = 5, kMax = 255;

// Bit 7 is masked off before the test, so type 0x88 counts as family 8 just like type 8.
bool Plox(int type) {
    const int family = type & 0x7F;
    return family == 8 || family == 9 || family == 11;
}

} // namespace

D_SetCbCrOffset::D_SetCbCrOffset(CWnd* parent) : CDialog(IDD, parent) {}

void D_SetCbCrOffset::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IMAGE3, m_Image3);
    DDX_Control(pDX, IDC_IMAGE1, m_Image1);
    for (int k = 0; k < kItems; ++k) {
        DDX_Control(pDX, kBars[k], m_Bar[k]);
        DDX_Control(pDX, kTexts[k], m_ValueText[k]);
    }
}

const MessageMap* D_SetCbCrOffset::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_SetCbCrOffset::OnHScroll>(),
                                    OnCommand<&D_SetCbCrOffset::OnImage1>(IDC_IMAGE1),
                                    OnCommand<&D_SetCbCrOffset::OnImage3>(IDC_IMAGE3),
                                }};
    return &map;
}

BOOL D_SetCbCrOffset::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int k = 0; k < kItems; ++k) {
        m_Bar[k].SetScrollRange(0, kMax, TRUE);
        // The bars start at kStart, not at a value read from the module. Bar, text and m_Value
        // begin equal, and nothing is sent until a bar reaches another position.
        m_Bar[k].SetScrollPos(kStart, TRUE);
        m_ValueText[k].SetWindowText(CFormat("%d", m_Bar[k].GetScrollPos()));
        m_Value[k] = kStart;
    }
    OnImage1();
    return TRUE;
}

void D_SetCbCrOffset::OnImage1() {
    m_Window = 0;
    m_Image1.SetCheck(BST_CHECKED);
    m_Image3.SetCheck(BST_UNCHECKED);
}

// Switching the window only redirects later sends: the bars and m_Value keep their positions and
// nothing goes out here.
void D_SetCbCrOffset::OnImage3() {
    m_Window = 2;
    m_Image1.SetCheck(BST_UNCHECKED);
    m_Image3.SetCheck(BST_CHECKED);
}

void D_SetCbCrOffset::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar) return;
    int k = 0;
    // The bar is matched by window handle, since the framework's pointer need not be the address
    // of an m_Bar element. Reaching kItems means the bar is not one of the six.
    while (k < kItems && m_Bar[k].GetSafeHwnd() != bar->GetSafeHwnd())
        ++k;
    if (k == kItems) return;
    const int p = ScrollPosition(code, int(pos), m_Bar[k].GetScrollPos(), kLine, kPage, 0, kMax);
    m_Bar[k].SetScrollPos(p, TRUE);
    // Messages that leave the position as it was, such as the end of a drag, stop here, so a value
    // is not sent twice in a row.
    if (p == m_Value[k]) return;
    m_Value[k] = p;
    m_ValueText[k].SetWindowText(CFormat("%d", p));
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (Plox(G_Module[link][id].I_Style)) G_ZOLNet[link].PLOX_AdjustmentItem(id, m_Window, kFirstItem + k, p);
}

void D_SetCbCrOffset::OnOK() {
    // The values themselves went out during scrolling, so OK makes only the flash call.
    G_ZOLNet[G_V.G_nCom].PLOX_AdjustmentToFlash(G_V.G_nID);
    CDialog::OnOK();
}
