// The border dialog: its controls, opening, the width, lines, schemes, colours and the preview.
#include "output/set_border.h"

#include <algorithm>
#include <cstring>

#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/scroll_position.h"
#include "platform/user_dialogs.h"

// Indexed by scheme, line and then red, green, blue. OnScheme copies a whole row of 6 * 3 = 18
// bytes over I_BorderColor, so both must keep the same layout.
const BYTE D_SetBorder::kSchemes[8][6][3] = {
    {{255, 255, 255}, {204, 204, 204}, {170, 170, 170}, {136, 136, 136}, {102, 102, 102}, {51, 51, 51}},
    {{255, 255, 255}, {255, 204, 204}, {255, 170, 170}, {255, 136, 136}, {255, 102, 102}, {255, 51, 51}},
    {{255, 255, 255}, {204, 221, 221}, {170, 187, 187}, {136, 153, 153}, {102, 119, 119}, {51, 68, 68}},
    {{255, 255, 255}, {204, 204, 255}, {170, 170, 255}, {136, 136, 255}, {102, 102, 255}, {51, 51, 255}},
    {{64, 240, 255}, {64, 192, 204}, {64, 160, 170}, {64, 128, 136}, {64, 96, 102}, {64, 48, 51}},
    {{255, 255, 240}, {204, 204, 192}, {204, 170, 160}, {204, 136, 128}, {204, 102, 96}, {204, 51, 48}},
    {{255, 255, 255}, {221, 221, 204}, {187, 187, 170}, {153, 153, 136}, {119, 119, 102}, {68, 68, 51}},
    {{255, 255, 255}, {221, 221, 136}, {187, 187, 102}, {153, 153, 68}, {119, 119, 34}, {68, 68, 0}},
};

namespace {

// Expects the style with bit 7 masked off, as the callers pass it.
bool SixLineFamily(int family) {
    return family == 15 || family == 16 || family == 17 || family == 18 || family == 20;
}

// Takes the whole style byte, unlike SixLineFamily: style 17 with bit 7 set is 145 and does not
// match.
bool EvenSteps(int type) {
    return type == 17 || type == 20;
}

COLORREF Colour(const BYTE* rgb) {
    return RGB(rgb[0], rgb[1], rgb[2]);
}

// A one-pixel frame inset by `inset` pixels.
void Frame(CDC& dc, const RECT& r, int inset, COLORREF c) {
    // Draw3dRect gets the same colour for both pairs of sides, which yields a plain frame.
    const RECT f{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    dc.Draw3dRect(f, c, c);
}

} // namespace

// Every index is forced into its table's range here, so Module and Image can index without checks.
// The output is cut to a byte first, so -1 becomes 255 and then the last output.
D_SetBorder::D_SetBorder(CWnd* parent, int link, int id, int image, int group, int output)
    : CDialog(IDD, parent), m_nLink(std::clamp(link, 0, kLinkSlots - 1)),
      m_nID(std::clamp(id, 0, kModuleIDs - 1)), m_nImage(std::clamp(image, 0, kImagesPerOutput - 1)),
      m_bGroup(group ? 1 : 0), m_nOutput(std::min(output & 0xFF, kOutputs - 1)) {}

void D_SetBorder::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELECT_COLOR, m_SelectColor);
    DDX_Control(pDX, IDC_ALL_LINES, m_AllLines);
    DDX_Control(pDX, IDC_ENABLE, m_Enable);
    DDX_Control(pDX, IDC_LINE1, m_Line1);
    DDX_Control(pDX, IDC_WIDTH_BAR, m_Width);
}

// The line, scheme and enable buttons are missing from the map because OnCmdMsg picks them out by
// id.
const MessageMap* D_SetBorder::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_SetBorder::OnHScroll>(),
                                    OnMessage<WM_PAINT, &D_SetBorder::OnPaint>(),
                                    OnCommand<&D_SetBorder::OnSelectColor>(IDC_SELECT_COLOR),
                                    OnCommand<&D_SetBorder::OnAllLines>(IDC_ALL_LINES),
                                }};
    return &map;
}

tmodule& D_SetBorder::Module() const {
    return G_Module[m_nLink][m_nID];
}

timage& D_SetBorder::Image() const {
    return Module().B_Image[m_nOutput][m_nImage];
}

BOOL D_SetBorder::OnInitDialog() {
    CDialog::OnInitDialog();
    const tmodule& m = Module();
    timage& im = Image();
    m_bWidthChanged = 0;
    m_BIOSDate = ModuleBIOSDate(m_nLink, m_nID);
    // The goal rates are saved because a width change can be followed by new geometry; OnCancel
    // puts them back when m_bWidthChanged is set.
    m_SavedRate[0] = im.I_CropGoalLeftRate;
    m_SavedRate[1] = im.I_CropGoalTopRate;
    m_SavedRate[2] = im.I_CropGoalRightRate;
    m_SavedRate[3] = im.I_CropGoalBottomRate;
    // Board class 3 has six lines and widths from 0 to 6; other boards have three lines and widths
    // up to 16.
    const bool six = m.B_BoardClass == 3;
    m_Width.SetScrollRange(0, six ? 6 : 16);
    if (G_ProductMode == 1 || G_ProductMode == 2)
        SetWindowText("Border Properties");
    else
        SetWindowText(m_bGroup ? "Border Properties - Group" : "Border Properties - Process");
    // The low six bits of I_Border hold the width and bit 7 means the border is off: 0x85 is width
    // 5, switched off.
    m_Width.SetScrollPos(im.I_Border & 0x3F);
    m_SavedBorder = im.I_Border;
    m_nWidth = im.I_Border & 0x3F;
    m_strWidth = CFormat("%d", m_nWidth);
    SetDlgItemText(IDC_WIDTH_TEXT, m_strWidth);
    m_nLine = 0;
    m_Line1.SetCheck(BST_CHECKED);
    m_nLines = six ? 6 : 3;
    // All six lines: a scheme writes all of them, and Cancel must bring them all back.
    std::memcpy(m_SavedColor, im.I_BorderColor, sizeof m_SavedColor);
    const int family = m.I_Style & 0x7F;
    if (!SixLineFamily(family)) {
        // Starts at the fourth line. The loop needs the ids of the line buttons to be consecutive,
        // as do OnLine and EnableEditing.
        for (UINT id = IDC_LINE1 + 3; id <= IDC_LINE6; ++id)
            EnableDlgItem(id, FALSE);
        for (UINT id = IDC_SCHEME1; id <= IDC_SCHEME8; ++id)
            EnableDlgItem(id, FALSE);
    }
    m_bAllLines = 0;
    // Family 15 needs a BIOS date later than the limit, while 17, 18 and 20 are compared with the
    // unmasked style. A type that fails has its enable box greyed, and bit 7 is then not looked
    // at.
    const bool switchable =
        (family == 15 && m_BIOSDate > 0x20051220u) || EvenSteps(m.I_Style) || m.I_Style == 18;
    if (!switchable) {
        m_Enable.EnableWindow(FALSE);
        return TRUE;
    }
    // The bit is inverted against the box: clear means on, so the box is checked.
    if ((im.I_Border & 0x80) == 0)
        m_Enable.SetCheck(BST_CHECKED);
    else
        EnableEditing(FALSE);
    return TRUE;
}

BOOL D_SetBorder::LineOffered(int line) const {
    return line < 3 || SixLineFamily(Module().I_Style & 0x7F);
}

// A line button also needs "all lines" to be off and the line to be offered. Scheme buttons follow
// enable alone, which suffices because this runs only for switchable types, and those all belong
// to SixLineFamily.
void D_SetBorder::EnableEditing(BOOL enable) {
    m_SelectColor.EnableWindow(enable);
    EnableDlgItem(IDC_WIDTH_TEXT, enable);
    m_AllLines.EnableWindow(enable);
    m_Width.EnableWindow(enable);
    for (int line = 0; line < 6; ++line)
        EnableDlgItem(IDC_LINE1 + line, enable && !m_bAllLines && LineOffered(line));
    for (UINT id = IDC_SCHEME1; id <= IDC_SCHEME8; ++id)
        EnableDlgItem(id, enable);
}

// Handles the id ranges that would otherwise need a map entry per button. The click still goes on
// to the base class, so the message map gets its turn.
BOOL D_SetBorder::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code == BN_CLICKED && GetSafeHwnd()) {
        if (id >= IDC_LINE1 && id <= IDC_LINE6)
            OnLine(id);
        else if (id >= IDC_SCHEME1 && id <= IDC_SCHEME8)
            OnScheme(id);
        else if (id == IDC_ENABLE)
            OnEnable();
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_SetBorder::OnLine(UINT id) {
    m_nLine = static_cast<int>(id - IDC_LINE1);
    CheckRadioButton(IDC_LINE1, IDC_LINE6, id);
}

// Writes all six lines to the table even if the board shows three. Nothing is sent yet; the
// colours go out with the next SendBorder or on OK.
void D_SetBorder::OnScheme(UINT id) {
    CheckRadioButton(IDC_SCHEME1, IDC_SCHEME8, id);
    std::memcpy(Image().I_BorderColor, kSchemes[id - IDC_SCHEME1], sizeof kSchemes[0]);
    InvalidatePreview();
}

void D_SetBorder::OnEnable() {
    timage& im = Image();
    const BOOL on = m_Enable.GetCheck() == BST_CHECKED;
    // Only bit 7 changes, so the width survives switching off and on: 0x05 becomes 0x85 and then
    // 0x05 again.
    if (on)
        im.I_Border &= 0x7F;
    else
        im.I_Border |= 0x80;
    EnableEditing(on);
}

// While the flag is set a chosen colour goes to every line, so picking a single line has no
// meaning and its buttons are greyed.
void D_SetBorder::OnAllLines() {
    m_bAllLines = m_bAllLines ? 0 : 1;
    for (int line = 0; line < 6; ++line)
        EnableDlgItem(IDC_LINE1 + line, !m_bAllLines && LineOffered(line));
}

void D_SetBorder::OnSelectColor() {
    timage& im = Image();
    CColorDialog dialog(Colour(im.I_BorderColor[m_nLine]), CC_FULLOPEN, this);
    if (dialog.DoModal() != IDOK) return;
    const COLORREF c = dialog.GetColor();
    const BYTE rgb[3] = {BYTE(GetRValue(c)), BYTE(GetGValue(c)), BYTE(GetBValue(c))};
    // Writes the selected line, or with "all lines" the first m_nLines, which is 3 or 6 by board
    // class.
    for (int line = 0; line < m_nLines; ++line)
        if (m_bAllLines || line == m_nLine) std::memcpy(im.I_BorderColor[line], rgb, 3);
    InvalidatePreview();
}

// Each step is on the module at once; a position equal to the width writes and sends nothing.
void D_SetBorder::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    // WM_HSCROLL reaches the dialog for any of its scroll bars; only the width bar counts here.
    if (!bar || bar->GetSafeHwnd() != m_Width.GetSafeHwnd()) return;
    tmodule& m = Module();
    timage& im = Image();
    int lower = 0, upper = 0;
    m_Width.GetScrollRange(&lower, &upper);
    const int line = EvenSteps(m.I_Style) ? 2 : 1;
    int p = ScrollPosition(code, static_cast<int>(pos), m_nWidth, line, 2, lower, upper);
    // Clears the lowest bit, so an odd position is rounded down, 5 to 4, and the bar is then set
    // to the even value.
    if (EvenSteps(m.I_Style)) p &= ~1;
    m_Width.SetScrollPos(p);
    if (p == m_nWidth) return;
    m_nWidth = p;
    m_strWidth = CFormat("%d", p);
    SetDlgItemText(IDC_WIDTH_TEXT, m_strWidth);
    // Keeps the off bit and replaces the rest: 0x84 with p = 6 becomes 0x86.
    im.I_Border = static_cast<BYTE>((im.I_Border & 0x80) | p);
    InvalidatePreview();
    SendBorder();
    if (G_ProductMode == 1 || G_ProductMode == 2)
        if (W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][m_nOutput][m_nImage]) w->RefreshLabelPlacement(1);
    m_bWidthChanged = 1;
}

// Everything sent is read from the table, so callers must store their change first.
void D_SetBorder::SendBorder() const {
    tmodule& m = Module();
    timage& im = Image();
    G_ZOLNet[m_nLink].RUV_SetBorder(m_nID, m_nImage, static_cast<char>(im.I_Border), im.I_BorderColor[0],
                                    m.B_BorderSwitch[m_nOutput], static_cast<unsigned char>(m_nOutput));
}

// Gives the control's place in the dialog's client coordinates, or an empty rectangle if the
// control does not exist.
RECT D_SetBorder::ItemRect(UINT id) const {
    RECT r{};
    if (CWnd* item = GetDlgItem(id)) {
        item->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void D_SetBorder::InvalidatePreview() {
    const RECT r = ItemRect(IDC_PREVIEW);
    InvalidateRect(&r, FALSE);
}

void D_SetBorder::OnPaint() {
    CPaintDC dc(this);
    const timage& im = Image();
    const RECT preview = ItemRect(IDC_PREVIEW);
    if (Module().B_BoardClass == 3) {
        // Draws one frame per line up to the width, the outermost 2 pixels inside the preview. The
        // limit of 6 keeps the index within the six line colours.
        for (int i = 0; i < m_nWidth && i < 6; ++i)
            Frame(dc, preview, i + 2, Colour(im.I_BorderColor[i]));
        for (UINT s = 0; s < 8; ++s) {
            const RECT swatch = ItemRect(IDC_SWATCH1 + s);
            for (int line = 0; line < 6; ++line)
                Frame(dc, swatch, line + 2, Colour(kSchemes[s][line]));
        }
        return;
    }
    // On other boards each of the three lines is three pixels thick whatever the width: k 0 to 2
    // use colour 0, 3 to 5 colour 1 and 6 to 8 colour 2.
    for (int k = 0; k < 9; ++k)
        Frame(dc, preview, k + 2, Colour(im.I_BorderColor[k / 3]));
}
