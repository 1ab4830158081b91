// The background colour dialog: the three bars, their texts, the swatch and the keying block of OK.
#include "output/background_color.h"

#include <algorithm>

#include "imagewnd/crop/crop_support.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/input.h"
#include "platform/scroll_position.h"

namespace {

constexpr UINT kBusyCursor = 186;
// The factors stretch a component to nearly 255: 31 * 8.22 is 254.82 and 63 * 4.047 is 254.96.
constexpr double kFiveBits = 8.22, kSixBits = 4.047;

} // namespace

// Rounds to the nearest number, so a full bar of 31 reads 255.
int D_BackgroundColor::Shown(int value, bool sixBits) {
    return static_cast<int>(value * (sixBits ? kSixBits : kFiveBits) + 0.5);
}

// Cuts the fraction off instead of rounding, so the painted colour can lie one below the number in
// the text: 31 paints 254 but reads 255.
int D_BackgroundColor::Swatch(int value, bool sixBits) {
    return static_cast<int>(value * (sixBits ? kSixBits : kFiveBits));
}

// Link and module are taken from the current selection once and held to the table's bounds, so OK
// writes to the module the dialog was opened for even if the selection moves on.
D_BackgroundColor::D_BackgroundColor(CWnd* parent)
    : CDialog(IDD, parent), m_nLink(std::clamp(G_V.G_nCom, 0, kLinkSlots - 1)),
      m_nID(std::clamp(G_V.G_nID, 0, kModuleIDs - 1)) {}

void D_BackgroundColor::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RED_BAR, m_RedBar);
    DDX_Control(pDX, IDC_GREEN_BAR, m_GreenBar);
    DDX_Control(pDX, IDC_BLUE_BAR, m_BlueBar);
    DDX_Control(pDX, IDC_RED_TEXT, m_RedText);
    DDX_Control(pDX, IDC_GREEN_TEXT, m_GreenText);
    DDX_Control(pDX, IDC_BLUE_TEXT, m_BlueText);
    DDX_Control(pDX, IDC_PREVIEW, m_Preview);
}

const MessageMap* D_BackgroundColor::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_BackgroundColor::OnPaint>(),
                                    OnMessage<WM_HSCROLL, &D_BackgroundColor::OnHScroll>(),
                                }};
    return &map;
}

BOOL D_BackgroundColor::OnInitDialog() {
    CDialog::OnInitDialog();
    // The ranges are those of a 5-6-5 colour word. OnOK relies on them, as it shifts the values
    // together without masking.
    m_RedBar.SetScrollRange(0, 31, TRUE);
    m_GreenBar.SetScrollRange(0, 63, TRUE);
    m_BlueBar.SetScrollRange(0, 31, TRUE);
    // The module's keying block lies in image 0 of output 0.
    const WORD v = G_Module[m_nLink][m_nID].B_Image[0][0].I_ROI.Word(kColourWord);
    // Red is in the top five bits, green in the middle six and blue in the low five: 0x8410 gives
    // 16, 32 and 16.
    m_Red = static_cast<WORD>(v >> 11);
    m_Green = static_cast<WORD>((v >> 5) & 0x3F);
    m_Blue = static_cast<WORD>(v & 0x1F);
    m_RedBar.SetScrollPos(m_Red);
    m_GreenBar.SetScrollPos(m_Green);
    m_BlueBar.SetScrollPos(m_Blue);
    SetDlgItemText(IDC_RED_TEXT, CFormat("%d", Shown(m_Red, false)));
    SetDlgItemText(IDC_GREEN_TEXT, CFormat("%d", Shown(m_Green, true)));
    SetDlgItemText(IDC_BLUE_TEXT, CFormat("%d", Shown(m_Blue, false)));
    return TRUE;
}

RECT D_BackgroundColor::PreviewRect() const {
    RECT r{};
    m_Preview.GetWindowRect(&r);
    // The control reports its place in screen coordinates, but both InvalidateRect and the paint
    // need it relative to the dialog's client area.
    ScreenToClient(&r);
    return r;
}

void D_BackgroundColor::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    SetCursor(LoadAppCursor(kBusyCursor));
    const HWND hwnd = bar ? bar->GetSafeHwnd() : nullptr;
    // The references tie each bar to its own member, so one loop can serve all three and still
    // write into the dialog.
    struct Component {
        CScrollBar& bar;
        WORD& value;
        UINT text;
        bool sixBits;
    };
    Component components[3] = {{m_RedBar, m_Red, IDC_RED_TEXT, false},
                               {m_GreenBar, m_Green, IDC_GREEN_TEXT, true},
                               {m_BlueBar, m_Blue, IDC_BLUE_TEXT, false}};
    for (Component& c : components) {
        // A message without a bar leaves hwnd null and matches none of the three.
        if (!hwnd || hwnd != c.bar.GetSafeHwnd()) continue;
        int lower = 0, upper = 0;
        c.bar.GetScrollRange(&lower, &upper);
        // A line step moves the bar by 1 and a page step by 4, within the range read from the bar
        // itself.
        int p = ScrollPosition(code, static_cast<int>(pos), c.value, 1, 4, lower, upper);
        c.bar.SetScrollPos(p);
        // Scroll messages that don't move the bar end here, which spares the swatch a needless
        // repaint.
        if (p == c.value) return;
        c.value = static_cast<WORD>(p);
        m_Text = CFormat("%d", Shown(p, c.sixBits));
        SetDlgItemText(static_cast<int>(c.text), m_Text);
        const RECT r = PreviewRect();
        // Only the swatch area is marked for painting; OnPaint then mixes it from the members just
        // changed. The module's table is not touched before OK.
        InvalidateRect(&r, TRUE);
        return;
    }
}

void D_BackgroundColor::OnPaint() {
    CPaintDC dc(this);
    const RECT r = PreviewRect();
    dc.FillSolidRect(r, RGB(Swatch(m_Red, false), Swatch(m_Green, true), Swatch(m_Blue, false)));
}

void D_BackgroundColor::OnOK() {
    troi& key = G_Module[m_nLink][m_nID].B_Image[0][0].I_ROI;
    // Reverses the split in OnInitDialog: 16, 32 and 16 become 0x8410 again.
    key.SetWord(kColourWord, static_cast<WORD>((m_Red << 11) | (m_Green << 5) | m_Blue));
    // The word must be in the block before this call, which passes the block on for the module.
    SendKeyingBlock(m_nLink, m_nID, key);
    CDialog::OnOK();
}
