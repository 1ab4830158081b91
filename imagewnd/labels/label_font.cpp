// The label font of an image window, the label preview width and the PLOX picture values.
#include <cstring>

#include "imagewnd/image_wnd.h"
#include "imagewnd/labels/label_tables.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/tables/picture_items.h"
#include "platform/ansi_code_page.h"

namespace {

// Builds the label font from the size index in the image record, with a height table chosen by
// module style and, for family 15, by font firmware date. The preview functions make their own
// temporary Arial font and leave the window's label font alone. Sending the picture values is
// separate from both and only reads the record.
constexpr DWORD kNewOSDFontDate = 0x20070723;

} // namespace

void W_ImageWnd::SetLabelFont(LOGFONT lf, BYTE keep) {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    // An MFC font object holds one handle, so the old font is released before CreateFontIndirect
    // attaches a new one.
    m_LabelFont.DeleteObject();
    // With keep set, lf is ignored and the stored font is used again with a newly computed height.
    if (!keep) m_LabelLogFont = lf;
    // The plain Arial replaces even a kept font. For family 15 flags of 0x01 lead here, since bit
    // 0 is masked out, while 0x02 keeps the chosen font.
    if ((family == 15 && !(im.I_Flags & 0xFE)) || (m.I_Style == 17 && !(im.I_Flags & 2))) {
        m_LabelLogFont = LOGFONT{};
        m_LabelLogFont.lfWeight = 0; // cleared: every field zero
        std::strcpy(m_LabelLogFont.lfFaceName, "Arial");
    }
    const bool tableB = m.I_Style == 17 || family == 13 || family == 14 || family == 18 ||
                        (family == 15 && ModuleOSDDate(m_Link, m_ModuleID) >= kNewOSDFontDate);
    const int size = im.I_LabelSize & 15;
    // Set last, so it overrides the height in lf as well as the cleared one.
    m_LabelLogFont.lfHeight = tableB ? LabelHeight(G_PCFontHeightB, size) : WindowTextHeight(size);
    m_LabelFont.CreateFontIndirect(&m_LabelLogFont);
}

int W_ImageWnd::LabelPreviewHeight() const {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const int size = m.B_Image[m_Output][m_Image].I_LabelSize & 15;
    // Style 18 takes its preview height from a different table than SetLabelFont uses.
    if (m.I_Style == 18) return LabelHeight(G_LabelFontHeight, size);
    if (m.I_Style == 17) return LabelHeight(G_PCFontHeightB, size);
    return WindowTextHeight(size);
}

void W_ImageWnd::CreateLabelPreviewFont(CFont* font) const {
    LOGFONT lf{};
    lf.lfHeight = LabelPreviewHeight();
    std::strcpy(lf.lfFaceName, "Arial");
    font->CreateFontIndirect(&lf);
}

int W_ImageWnd::DrawLabelPreview(const std::string& text) {
    CClientDC dc(this);
    CFont font;
    CreateLabelPreviewFont(&font);
    CFont* old = dc.SelectObject(&font);
    const int width = dc.GetTextExtent(AnsiToUtf16(text)).cx;
    // The old font goes back first because the local font is destroyed before the device context,
    // and a GDI font must not be deleted while selected.
    dc.SelectObject(old);
    return width;
}

void W_ImageWnd::SendPLOXAdjustment() {
    const timage& im = G_Module[m_Link][m_ModuleID].B_Image[m_Output][m_Image];
    if (NoDeviceIO()) return;
    // Items 0-4: brightness, contrast, saturation, hue and the fifth picture value.
    CZOL_Net& net = G_ZOLNet[m_Link];
    // Image 2 sends items 0 to 3, then 5 and 6 from the byte values; image 1 sends items 0 to 4
    // and stops.
    const bool even = m_Image % 2 == 0;
    for (int item = 0; item <= (even ? 3 : 4); ++item)
        net.PLOX_Adjustment(m_ModuleID, m_Image, item, im.I_Adjust[kPictureItemSlot[item]]);
    if (!even) return;
    net.PLOX_Adjustment(m_ModuleID, m_Image, 5, im.I_AdjustBytes[0]);
    net.PLOX_Adjustment(m_ModuleID, m_Image, 6, im.I_AdjustBytes[1]);
}
