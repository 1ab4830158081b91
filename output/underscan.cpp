// The underscan dialog: its controls, opening and editing.
#include "output/underscan.h"

#include <algorithm>

#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "platform/ddx.h"
#include "platform/scroll_position.h"

namespace {

// Edits one image's underscan offsets and switch, sending changes as they are made. The four bars,
// their texts and the first four entries of m_Value share one index, and kBars ties them together;
// m_Value also holds the switch. OnInitDialog fixes the module and loads m_Value from the record.
// The handlers then alter that copy and leave the record as it was.
struct Bar {
    UINT bar, text;
    int lower, upper;
};
// Left, width, top, height.
constexpr Bar kBars[4] = {{D_Underscan::IDC_LEFT_BAR, D_Underscan::IDC_LEFT_TEXT, -128, 126},
                          {D_Underscan::IDC_WIDTH_BAR, D_Underscan::IDC_WIDTH_TEXT, -34, 0},
                          {D_Underscan::IDC_TOP_BAR, D_Underscan::IDC_TOP_TEXT, 0, 18},
                          {D_Underscan::IDC_HEIGHT_BAR, D_Underscan::IDC_HEIGHT_TEXT, -16, 0}};
constexpr int kLine = 2, kPage = 4;

} // namespace

D_Underscan::D_Underscan(CWnd* parent, int image, int group)
    : CDialog(IDD, parent), m_nImage(std::clamp(image, 0, kImagesPerOutput - 1)), m_bGroup(group ? 1 : 0) {}

void D_Underscan::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SAA7115, m_SAA7115);
    DDX_Control(pDX, IDC_DEFAULT, m_Default);
    DDX_Control(pDX, IDC_UNDERSCAN, m_UnderScan);
    for (int o = 0; o < 4; ++o)
        DDX_Control(pDX, kBars[o].bar, m_Bar[o]);
}

const MessageMap* D_Underscan::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_Underscan::OnHScroll>(),
                                    OnCommand<&D_Underscan::OnDefault>(IDC_DEFAULT),
                                    OnCommand<&D_Underscan::OnUnderScan>(IDC_UNDERSCAN),
                                }};
    return &map;
}

// The link and id are those taken at opening, so a later change of the current module in G_V does
// not redirect the dialog.
tmodule& D_Underscan::Module() const {
    return G_Module[m_nLink][m_nID];
}

timage& D_Underscan::Image() const {
    return Module().B_Image[0][m_nImage];
}

BOOL D_Underscan::OnInitDialog() {
    CDialog::OnInitDialog();
    // Module() and Image() index with these two, so they must be set and in range before the first
    // call below.
    m_nLink = std::clamp(G_V.G_nCom, 0, kLinkSlots - 1);
    m_nID = std::clamp(G_V.G_nID, 0, kModuleIDs - 1);
    m_bChanged = 0;
    m_bCommand = 1;
    const tmodule& m = Module();
    const timage& im = Image();
    for (int o = 0; o < 4; ++o) {
        m_Bar[o].SetScrollRange(kBars[o].lower, kBars[o].upper);
        m_Bar[o].SetScrollPos(im.I_Underscan[o]);
        SetDlgItemText(kBars[o].text, CFormat("%d", im.I_Underscan[o]));
    }
    std::copy(std::begin(im.I_Underscan), std::end(im.I_Underscan), m_Value);
    if (m_Value[kSwitch])
        m_UnderScan.SetCheck(BST_CHECKED);
    else
        EnableOffsets(FALSE);
    // The SAA7115 flag is only shown: the box stays disabled.
    m_SAA7115.SetCheck(m.SAA7115Flag == 0 ? BST_CHECKED : BST_UNCHECKED);
    G_ZOLNet[m_nLink].RUV_Insidevari(m_nID, m_nImage, 1, m.SAA7115Flag);
    // This comes after the switch test because full screen overrides it: the offsets stay off even
    // with the switch on.
    if (im.I_IsFullScreen) {
        m_UnderScan.EnableWindow(FALSE);
        EnableOffsets(FALSE);
    } else {
        m_UnderScan.EnableWindow(TRUE);
    }
    m_SAA7115.EnableWindow(FALSE);
    // Boards below class 2 do not get the underscan command; Send then re-crops or repositions
    // instead.
    if (m.B_BoardClass < 2) m_bCommand = 0;
    return TRUE;
}

void D_Underscan::EnableOffsets(BOOL enable) {
    for (const Bar& b : kBars) {
        EnableDlgItem(b.bar, enable);
        EnableDlgItem(b.text, enable);
    }
    // Default only resets the offsets, so it is greyed with them.
    m_Default.EnableWindow(enable);
}

// Line steps of 2, pages of 4, a thumb rounded down to even; a new position is sent at once.
void D_Underscan::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar) return;
    int o = 0;
    // The bar is found by window handle; o reaching 4 means a foreign scroll bar, which is
    // ignored.
    while (o < 4 && m_Bar[o].GetSafeHwnd() != bar->GetSafeHwnd())
        ++o;
    if (o == 4) return;
    m_bChanged = 1;
    const int thumb = static_cast<short>(pos); // the position word is signed here
    // Clearing the low bit this way rounds negatives downwards too: 7 becomes 6 and -7 becomes -8.
    const int p =
        ScrollPosition(code, thumb - (thumb & 1), m_Value[o], kLine, kPage, kBars[o].lower, kBars[o].upper);
    if (p == m_Value[o]) return;
    m_Bar[o].SetScrollPos(p);
    SetDlgItemText(kBars[o].text, CFormat("%d", p));
    m_Value[o] = p;
    Send(m_Value, true);
}

void D_Underscan::OnUnderScan() {
    m_Value[kSwitch] = m_Value[kSwitch] ? 0 : 1;
    m_bChanged = 1;
    G_ZOLNet[m_nLink].RUV_Insidevari(m_nID, m_nImage, 0, m_Value[kSwitch]);
    EnableOffsets(m_Value[kSwitch] ? TRUE : FALSE);
    // Without the underscan command the window is placed again instead of sending the offsets.
    if (m_bCommand) {
        Send(m_Value, true);
    } else if (W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][0][m_nImage]) {
        w->ApplyGeometry(m_nLink, m_nID, m_nImage, TRUE, G_V.G_nSID, 0);
    }
}

// Zero offsets to the module with the switch as it is; the record waits for OK.
void D_Underscan::OnDefault() {
    m_bChanged = 1;
    for (int o = 0; o < 4; ++o) {
        m_Value[o] = 0;
        m_Bar[o].SetScrollPos(0);
        SetDlgItemText(kBars[o].text, "0");
    }
    // false withholds the image's aspect pairs, which matters only when Send takes the
    // window-position path.
    Send(m_Value, false);
}
