// The label strip of the image windows.
#include "imagewnd/paint/label_strip.h"

#include <algorithm>

#include "imagewnd/image_wnd.h"
#include "imagewnd/labels/label_text.h"
#include "imagewnd/paint/image_colours.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "platform/ansi_code_page.h"
#include "platform/tagwright.h"

namespace {

constexpr int kLabelHeightNewOSD[4] = {20, 33, 46, 57};
constexpr DWORD kNewOSDDate = 0x20070723;
constexpr DWORD kWideLabelDate = 0x20060101;
constexpr WORD kWideLabelBoard = 0x6730;
// The label bytes can hold UTF-16 text at two bytes a unit, hence half their number.
constexpr int kWideUnits = sizeof(timage::I_LabelText) / 2;

} // namespace

// PaintStatusTexts also takes the side of its meter squares from this height, so a change here
// moves them too.
int LabelStripHeight(int link, int id, int output, int image) {
    const tmodule& m = G_Module[link][id];
    const int size = m.B_Image[output][image].I_LabelSize & 15;
    const int family = m.I_Style & 0x7F;
    if (family == 15 || family == 16) {
        const bool newOSD = family == 15 && ModuleOSDDate(link, id) >= kNewOSDDate;
        return (newOSD ? LabelHeight(kLabelHeightNewOSD, size) : WindowTextHeight(size)) + 8;
    }
    if (m.I_Style == 17 || m.I_Style == 20) return LabelHeight(kLabelHeightNewOSD, size) + 8;
    if (m.I_Style == 18) return LabelHeight(G_LabelFontHeight, size) + ((m.B_SubType & 0x80) ? 8 : 14);
    return LabelHeight(G_LabelFontHeight, size);
}

void LabelStripColours(const timage& im, COLORREF* text, COLORREF* back) {
    *text = RGB(im.I_LabelColor[0], im.I_LabelColor[1], im.I_LabelColor[2]);
    *back = RGB(im.I_LabelColor[4], im.I_LabelColor[5], im.I_LabelColor[6]);
    if (G_ProductMode != 3) return;
    // One byte holds two palette indices, the text in the high half and the background in the low
    // half: 0x27 gives text RGB(0, 254, 0) on RGB(0, 0, 0). A half that is 0 or above 8 keeps the
    // RGB colour set before.
    const int textIndex = im.I_LabelColor[3] >> 4, backIndex = im.I_LabelColor[3] & 15;
    if (textIndex != 0 && textIndex < 9) *text = G_LabelPaletteMode3[textIndex];
    if (backIndex != 0 && backIndex < 9) *back = G_LabelPaletteMode3[backIndex];
}

bool IsWideLabel(int link, int id, int output, int image) {
    const tmodule& m = G_Module[link][id];
    const timage& im = m.B_Image[output][image];
    // Bit 0 is left out of the mask because PaintBox uses it to decide whether the strip is drawn
    // at all.
    if ((m.I_Style & 0x7F) == 15) return ModuleBIOSDate(link, id) > kWideLabelDate && (im.I_Flags & 0xFE);
    return m.I_Style == 17 && (im.I_Flags & 2) && m.B_BoardCode == kWideLabelBoard;
}

std::u16string WideLabelText(const timage& im) {
    std::u16string text;
    for (int k = 0; k < kWideUnits; ++k) {
        // The low byte comes first, so the bytes 0x41, 0x04 give 0x0441. A zero unit or the end of
        // the array ends the text.
        const char16_t unit = static_cast<char16_t>(im.I_LabelText[2 * k] | (im.I_LabelText[2 * k + 1] << 8));
        if (unit == 0) break;
        text.push_back(unit);
    }
    // A high surrogate at the end has no second half to go with it, so it is dropped and half a
    // character is not drawn.
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
    return text;
}

// Text wider than the strip starts at its left edge and runs over on the right only: width 100
// gives 20 for extent 60 and 0 for extent 140.
int CentredLeft(int width, int extent) {
    return std::max(0, (width - extent) / 2);
}

void W_ImageWnd::PaintLabelStrip(CDC* dc, int w, POINT offset) {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    const int height = LabelStripHeight(m_Link, m_ModuleID, m_Output, m_Image);
    CRect strip(3, 0, w + 2, height);
    RECT client{};
    GetClientRect(&client);
    // Families 15 and 16 keep the strip at the top; the others get it along the bottom of the
    // client area. The offset is added after this choice and so moves either one.
    if (family != 15 && family != 16) strip = CRect(0, client.bottom - height, w, client.bottom);
    strip.OffsetRect(offset.x, offset.y);
    COLORREF text, back;
    LabelStripColours(im, &text, &back);
    dc->FillSolidRect(strip, back);
    dc->SetTextColor(text);
    dc->SetBkColor(back);
    if (!IsWideLabel(m_Link, m_ModuleID, m_Output, m_Image)) {
        PaintLabelText8(dc, strip, LabelText8(im, 32));
        return;
    }
    const std::u16string label = WideLabelText(im);
    JRP_SetLabelName(label.c_str(), static_cast<BYTE>(label.size()), 0);
    // The label font has to be selected before measuring, or the centring would use the extent of
    // the text font.
    dc->SelectObject(&m_LabelFont);
    int fit = 0;
    SIZE extent{};
    GetTextExtentExPointW(dc, label.c_str(), static_cast<int>(label.size()), strip.Width(), &fit, nullptr,
                          &extent);
    const int left = strip.left + CentredLeft(strip.Width(), extent.cx);
    TextOutW(dc, left, strip.top + (strip.Height() - extent.cy) / 2, label.c_str(),
             static_cast<int>(label.size()));
    // PaintBox goes on drawing with the text font, and m_LabelFont must not stay selected, as the
    // next Paint deletes it.
    dc->SelectObject(&m_TextFont);
}

void W_ImageWnd::PaintLabelText8(CDC* dc, const CRect& strip, const std::string& text) {
    if (text.empty()) return;
    // The horizontal centring uses the width that DrawLabelPreview returns, while the vertical one
    // uses the height measured with the font made here.
    const int width = DrawLabelPreview(text);
    const std::u16string wide = AnsiToUtf16(text);
    CFont font;
    CreateLabelPreviewFont(&font);
    CFont* old = dc->SelectObject(&font);
    const SIZE extent = dc->GetTextExtent(wide);
    dc->TextOut(strip.left + CentredLeft(strip.Width(), width), strip.top + (strip.Height() - extent.cy) / 2,
                wide);
    // The local font has to leave the DC before it is destroyed at the end of the method.
    dc->SelectObject(old);
}
