// The Setting OSD dialog's live editing: lines, size, colours, options, transparency, position and
// the preview.
#include <algorithm>
#include <cstring>

#include "imagewnd/image_wnd.h"
#include "imagewnd/paint/image_colours.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "osd/label_colour.h"
#include "osd/label_fields.h"
#include "osd/setting_osd.h"
#include "osd/setting_osd_tables.h"
#include "output/osd_colour_pickers.h"
#include "platform/ansi_code_page.h"
#include "platform/tagwright.h"
#include "platform/user_dialogs.h"

using namespace label_fields;

namespace {

// The total limit is always tested with 3 added, so the four lines together hold at most 39
// characters, the number the cuts below use. The width is in pixels, as TextWidth measures it.
constexpr int kPloxLine = 25, kPloxTotal = 42, kPloxWidth = 178;

COLORREF Colour(const BYTE* rgb) {
    return RGB(rgb[0], rgb[1], rgb[2]);
}

std::size_t Total(const std::string (&lines)[4]) {
    return lines[0].size() + lines[1].size() + lines[2].size() + lines[3].size();
}

} // namespace

// Codes 0x20 to 0x7A pass for every type. Of the codes above, only 0x7C and 0x7E can pass, and
// only for families 13 and 18 or type 17; 0x7B and 0x7D never do. The family test drops the top
// bit of the type, while the test for 17 needs the whole value to match. The unsigned cast keeps
// bytes from 0x80 up from comparing as negative.
bool D_SettingOSD::IsAllowedLabelChar(int type, char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u <= 0x7A) return true;
    const int f = type & 0x7F;
    return (f == 13 || f == 18 || type == 17) && (u == 0x7E || u == 0x7C);
}

// Measures in the preview's own font, built afresh from m_LabelFont, so a change to its height
// counts at the next call. The cast is needed because CClientDC takes a non-const window.
int D_SettingOSD::TextWidth(const std::string& text) const {
    CClientDC dc(const_cast<D_SettingOSD*>(this));
    CFont font;
    font.CreateFontIndirect(&m_LabelFont);
    CFont* old = dc.SelectObject(&font);
    const int w = int(dc.GetTextExtent(AnsiToText(text)).cx);
    // The font is destroyed before the device context, so it must be selected out first.
    dc.SelectObject(old);
    return w;
}

void D_SettingOSD::CutLine(int k, std::size_t length) {
    static constexpr int kEdits[4] = {IDC_LINE1, IDC_LINE2, IDC_LINE3, IDC_LINE4};
    // The minimum makes this a cut only: a length beyond the line's end leaves the text alone
    // instead of padding it with zero bytes.
    m_Lines[k].resize(std::min(m_Lines[k].size(), length));
    ShowLine(kEdits[k], m_Lines[k]); // the caret goes to the end
}

// Line 1 into the label text, bounded by the text area.
void D_SettingOSD::StoreLine1() {
    timage& im = Image();
    // Clearing the whole field first leaves no tail of a longer earlier text, and copying at most
    // kLabelBytes - 1 bytes keeps the last one zero as terminator.
    std::memset(im.I_LabelText, 0, kLabelBytes);
    std::memcpy(im.I_LabelText, m_Lines[0].data(), std::min<std::size_t>(m_Lines[0].size(), kLabelBytes - 1));
}

void D_SettingOSD::OnLine1Change() {
    m_Lines[0] = LineText(IDC_LINE1);
    // Until m_InitDone is set, a change of the edit box does not count as the user's edit.
    if (m_InitDone) {
        m_Edited = 1;
        m_BmpUnchanged = 0;
        m_Unchanged = 0;
    }
    const int f = Family(), t = Type();
    std::string& line = m_Lines[0];
    const int sizeIndex = SizeSelection();
    if (f != 15 && !line.empty() && !IsAllowedLabelChar(t, line[0])) {
        const std::size_t longest = f == 16 || t == 18   ? 32
                                    : t == 17 || t == 20 ? 30
                                    : sizeIndex == 0     ? 30
                                                         : 14;
        if (line.size() > longest) CutLine(0, line.size() - 1);
    } else if (Plox()) {
        if (line.size() > kPloxLine) CutLine(0, kPloxLine);
        if (Total(m_Lines) + 3 > kPloxTotal)
            CutLine(0, std::size_t(std::max<int>(0, 39 - int(Total(m_Lines) - line.size()))));
        if (!line.empty() && TextWidth(line) > kPloxWidth) CutLine(0, line.size() - 1);
    } else {
        // The order of the tests decides: product mode 2 is asked before the type, so type 17 gets
        // 31 characters there and 30 elsewhere. What is left gets 30 at the first size entry and
        // 14 at the others.
        const std::size_t longest = f == 15 || f == 16 || t == 18 ? 32
                                    : G_ProductMode == 2          ? 31
                                    : t == 17 || t == 20          ? 30
                                    : sizeIndex == 0              ? 30
                                                                  : 14;
        if (line.size() > longest) CutLine(0, longest);
    }
    // Stored only after the cuts, so the record receives the shortened text.
    StoreLine1();
    SetDlgItemText(IDC_COUNT, std::to_string(Total(m_Lines)));
    Invalidate(FALSE);
}

void D_SettingOSD::OnLineChange(int k) {
    static constexpr int kEdits[4] = {IDC_LINE1, IDC_LINE2, IDC_LINE3, IDC_LINE4};
    m_Lines[k] = LineText(kEdits[k]);
    if (Family() != 15) m_Edited = 1;
    m_Unchanged = 0;
    std::string& line = m_Lines[k];
    if (line.empty()) return;
    // Only the last character is tested. If it is refused it is dropped and the length limits are
    // not applied in this call.
    if (!IsAllowedLabelChar(Type(), line.back())) {
        CutLine(k, line.size() - 1);
    } else {
        if (line.size() > kPloxLine) CutLine(k, kPloxLine);
        if (Total(m_Lines) + 3 > kPloxTotal)
            CutLine(k, std::size_t(std::max<int>(0, 39 - int(Total(m_Lines) - line.size()))));
        if (!line.empty() && TextWidth(line) > kPloxWidth) CutLine(k, line.size() - 1);
    }
    SetDlgItemText(IDC_COUNT, std::to_string(Total(m_Lines)));
    Invalidate(FALSE);
}

// The list selection is stored in three ways, depending on family and type, and each has its own
// height table. The clamps bound the table index. m_LabelFont must have its new height before
// RebuildPreviewFont runs.
void D_SettingOSD::ApplySizeFromList() {
    timage& im = Image();
    const int f = Family(), t = Type();
    const int sel = SizeSelection();
    if (f <= 12) {
        // This group's sizes start at 2, so the first list entry stores 2 and reads the table at
        // index 2.
        im.I_LabelSize = sel + 2;
        m_LabelFont.lfHeight = G_WindowTextHeightTable[std::clamp(sel + 2, 0, 6)];
    } else if (f == 15 || f == 16 || t == 17 || t == 20) {
        // Bit 0x80 marks a label outside the picture and must survive a size change: 0x81 with
        // selection 3 becomes 0x83.
        im.I_LabelSize = (im.I_LabelSize & 0x80) | sel;
        m_LabelFont.lfHeight = HeightTable()[std::clamp(sel, 0, 4)];
    } else {
        im.I_LabelSize = sel;
        m_LabelFont.lfHeight = G_LabelFontHeight[std::clamp(sel, 0, 4)];
    }
    RebuildPreviewFont();
}

void D_SettingOSD::OnSizeChange() {
    // The size goes first, because the cuts below measure with the height it sets.
    ApplySizeFromList();
    if (Family() <= 14)
        for (int k = 0; k < 4; ++k)
            while (!m_Lines[k].empty() && TextWidth(m_Lines[k]) > kPloxWidth)
                CutLine(k, m_Lines[k].size() - 1);
    m_Unchanged = 0;
    m_BmpUnchanged = 0;
}

// Older families: the palette picker, which writes the owner's index; the others: the colour
// dialog's RGB.
template <class Picker> void D_SettingOSD::ChooseColour(BYTE* rgb) {
    // Either branch returns early when no colour was accepted, so Changed runs only after a real
    // choice.
    if (Older()) {
        Picker picker(this, m_ImageIndex, kSettingOSDOwner);
        if (picker.DoModal() != IDOK || !LabelShown()) return;
    } else if (!ChooseLabelColour(this, rgb)) {
        return;
    }
    Changed();
}

void D_SettingOSD::OnFontColor() {
    ChooseColour<D_OSDFontColor>(FontRGB(Image()));
}

void D_SettingOSD::OnBackColor() {
    ChooseColour<D_OSDBackGroundColor>(BackRGB(Image()));
}

// One byte holds both presets: the font's in the high four bits, the background's in the low four.
// Selection 5 turns 0x23 into 0x53. No selection (-1) is clamped to 0, which means no preset and
// enables the free colour button.
void D_SettingOSD::OnFontPresetChange() {
    BYTE& preset = ColorPreset(Module());
    const int sel = std::clamp(m_FontPreset.GetCurSel(), 0, 8);
    preset = BYTE((preset & 0x0F) | sel << 4);
    EnableDlgItem(IDC_FONT_COLOR, sel == 0);
    Changed();
}

void D_SettingOSD::OnBackPresetChange() {
    BYTE& preset = ColorPreset(Module());
    const int sel = std::clamp(m_BackPreset.GetCurSel(), 0, 8);
    // Replaces the low half only: 0x53 with selection 2 becomes 0x52.
    preset = BYTE((preset & 0xF0) | sel);
    EnableDlgItem(IDC_BACK_COLOR, sel == 0);
    Changed();
}

// Handles the clicks that need immediate action, then passes every message on to CDialog, so the
// normal dispatch still takes place. Nothing is acted on before m_InitDone.
BOOL D_SettingOSD::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code == CN_COMMAND && extra == nullptr && m_InitDone) {
        timage& im = Image();
        tmodule& m = Module();
        switch (id) {
        case IDC_ALIGN_LEFT:
        case IDC_CENTER:
            Align(im) = id == IDC_CENTER ? 1 : 0;
            Invalidate(FALSE);
            break;
        case IDC_FILL_BACKGROUND:
            m_Unchanged = 0;
            break;
        case IDC_TEXT_TRANSPARENCY:
            m_Unchanged = 0;
            TextTransparency(m, m_Output) = Checked(IDC_TEXT_TRANSPARENCY) ? 1 : 0;
            break;
        case IDC_LABEL_OUTSIDE:
            if (Checked(IDC_LABEL_OUTSIDE))
                im.I_LabelSize |= 0x80;
            else
                im.I_LabelSize &= ~0x80;
            // A label outside the picture has no position to choose; OnLButtonDown refuses clicks
            // for families 15 and 16 on the same bit.
            EnableDlgItem(IDC_POSITION_TEXT, !Checked(IDC_LABEL_OUTSIDE));
            m_Unchanged = 0;
            Invalidate(FALSE);
            break;
        case IDC_BMP_LABEL:
            OnBmpLabel();
            break;
        default:
            break;
        }
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_SettingOSD::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar || bar->GetSafeHwnd() != m_Transparency.GetSafeHwnd()) return;
    const int step = G_ProductMode == 3 ? 1 : 16;
    int lower = 0, upper = 0;
    m_Transparency.GetScrollRange(&lower, &upper);
    int p = m_Transparency.GetScrollPos();
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        p -= step;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        p += step;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // Integer division rounds a dragged thumb down to a whole step: with step 16, position 37
        // becomes 32.
        p = int(pos) / step * step;
        break;
    default:
        return;
    }
    p = std::clamp(p, lower, upper);
    // Both the bar and the record must already hold the value; if only the bar does, the record is
    // still written.
    if (p == m_Transparency.GetScrollPos() && p == Transparency(Module(), m_Output)) return;
    m_Transparency.SetScrollPos(p);
    Transparency(Module(), m_Output) = BYTE(p);
    SetDlgItemText(IDC_TRANSPARENCY_TEXT, TransparencyText(p));
    m_Edited = 1;
    m_Unchanged = 0;
}

void D_SettingOSD::OnLButtonDown(UINT, CPoint point) {
    const int f = Family();
    if (!(f == 15 || f == 16 || f <= 12) || !LabelShown()) return;
    if ((f == 15 || f == 16) && (Image().I_LabelSize & 0x80)) return;
    const RECT box = BoxRect();
    // Only clicks strictly inside the frame count, which keeps the offsets below positive.
    if (point.x <= box.left || point.x >= box.right - 1 || point.y <= box.top || point.y >= box.bottom - 1)
        return;
    const int w = box.right - box.left, h = box.bottom - box.top;
    // Families up to 12 use a grid of 10 by 10 cells: in a box 200 wide, a click 57 pixels in
    // gives column 2. Families 15 and 16 choose only one of 25 rows, 0 to 24.
    if (f <= 12) {
        m_PosX = std::clamp(int((point.x - box.left) / (w * 0.1)), 0, 9);
        m_PosY = std::clamp(int((point.y - box.top) / (h * 0.1)), 0, 9);
    } else {
        m_PosY = std::min(24, int((point.y - box.top) / (h * 0.04)));
    }
    ComputePosition();
    m_Edited = 1;
    m_Unchanged = 0;
    Invalidate(FALSE);
}

BOOL D_SettingOSD::OnSetCursor(CWnd*, UINT, UINT) {
    for (W_ImageWnd* w : G_pImageWnd[m_Link][m_ID][m_Output])
        if (w) w->m_BlinkOn = 0;
    return FALSE;
}

// A preset wins in product mode 3, then the palette index for older families, then the record's
// RGB. FontColour follows the same order with the high four bits.
COLORREF D_SettingOSD::BackColour() const {
    const BYTE preset = ColorPreset(Module()) & 0x0F;
    if (G_ProductMode == 3 && preset)
        return RGB(G_LabelPresetColors[preset][0], G_LabelPresetColors[preset][1],
                   G_LabelPresetColors[preset][2]);
    if (Older()) return BoxPaletteColour(m_BackColor);
    return Colour(BackRGB(Image()));
}

COLORREF D_SettingOSD::FontColour() const {
    const BYTE preset = ColorPreset(Module()) >> 4;
    // A value above 8 is not used as a preset and falls through to the palette or RGB colour.
    if (G_ProductMode == 3 && preset && preset <= 8)
        return RGB(G_LabelPresetColors[preset][0], G_LabelPresetColors[preset][1],
                   G_LabelPresetColors[preset][2]);
    if (Older()) return BoxPaletteColour(m_FontColor);
    return Colour(FontRGB(Image()));
}

// Painting reads the records and the editor only; nothing it does changes them.
void D_SettingOSD::OnPaint() {
    // Created before the early return because its constructor validates the update region; without
    // it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!LabelShown()) return;
    const int f = Family();
    const COLORREF back = BackColour(), fore = FontColour();
    dc.FillSolidRect(ControlRect(IDC_BACK_SWATCH), back);
    dc.FillSolidRect(ControlRect(IDC_FONT_SWATCH), fore);
    const bool outside = (Image().I_LabelSize & 0x80) != 0;
    const bool blueMarker = (f == 15 || f == 16) && !outside;
    const RECT box = BoxRect();
    RECT marker = m_MarkerRect;
    // Clips a copy of the marker to one pixel inside the box, so the frame stays visible and
    // m_MarkerRect is untouched.
    marker.left = std::max(marker.left, box.left + 1);
    marker.right = std::min(marker.right, box.right - 1);
    marker.top = std::max(marker.top, box.top + 1);
    marker.bottom = std::min(marker.bottom, box.bottom - 1);
    if (blueMarker) dc.FillSolidRect(marker, RGB(0, 0, 255));
    // In group mode only the swatches and the blue marker are drawn, with no text preview.
    if (m_GroupMode) return;
    RECT r = ControlRect(IDC_PREVIEW);
    r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
    dc.FillSolidRect(r, back);
    CFont font;
    font.CreateFontIndirect(&m_LabelFont);
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(fore);
    if (f <= 12) {
        int y = r.top;
        for (const std::string& line : m_Lines) {
            // Empty lines take no height, so the lines after them move up.
            if (line.empty()) continue;
            dc.TextOut(r.left + 3, y, AnsiToText(line));
            y += Image().I_LabelSize + 15;
        }
        CBrush black(RGB(0, 0, 0));
        dc.FrameRect(marker, &black);
    } else if (BmpChecked() && TakesBmpLabels()) {
        // The editor's text becomes the label as it is painted, so OK sends what it shows.
        if (m_InitDone && !m_GroupMode) {
            m_Edited = 1;
            m_Unchanged = 0;
            m_BmpUnchanged = 0;
            ReadEditor();
            CutBitmapText();
        }
        BYTE units[kLabelBytes] = {};
        BYTE count = 0;
        JRP_GetLabelName(units, 63, &count, kLabelEditor);
        const int limit = Type() == 17 ? 15 : 16;
        std::u16string text;
        // Each character is two bytes, low byte first: 0x41, 0x00 gives 0x0041. Type 17 shows at
        // most 15 characters, other types 16.
        for (int k = 0; k < std::min<int>(count, limit); ++k)
            text.push_back(char16_t(units[2 * k] | units[2 * k + 1] << 8));
        // Half the free width goes to the left; text wider than the preview starts at its left
        // edge instead of before it.
        const int x = std::max(0, int((r.right - r.left) - dc.GetTextExtent(text).cx) / 2);
        dc.TextOut(r.left + x, r.top + 3, text);
    } else if (f == 13 || f == 14) {
        if (Align(Image()))
            dc.DrawText(AnsiToText(m_Lines[0]), &r, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
        else
            dc.TextOut(r.left + 3, r.top, AnsiToText(m_Lines[0]));
    } else {
        RECT lowered = r;
        lowered.top += 5;
        dc.DrawText(AnsiToText(m_Lines[0]), &lowered, DT_SINGLELINE | DT_CENTER);
    }
    dc.SelectObject(old);
}
