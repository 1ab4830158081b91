// Bitmap labels of the newer families: the image label and the clock label rendered with the label
// font of the program INI, uploaded as 1-bit bitmaps and followed by their settings.
#include <array>
#include <cstring>
#include <span>

#include "controlwnd/clock_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "osd/bmp_label_send.h"
#include "osd/label_font.h"
#include "osd/label_render.h"

namespace {

constexpr DWORD kNewerOSDDate = 0x20070723;
constexpr int kLabelUnits = 16; // UTF-16 units of a label text

bool Valid(int link, int id, int subID) {
    return link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs && subID >= 0 && subID < kOutputs;
}

DWORD OSDDate(int link, int id) {
    unsigned long d = 0;
    G_ZOLNet[link].GetOSDBIOSver(id, &d);
    return static_cast<DWORD>(d);
}

// A UTF-16LE text field as at most 16 units and a terminating zero.
std::array<char16_t, kLabelUnits + 1> LabelUnits(const BYTE* field, size_t size) {
    std::array<char16_t, kLabelUnits + 1> text{};
    for (size_t k = 0; k < kLabelUnits && 2 * k + 1 < size; ++k) {
        text[k] = static_cast<char16_t>(field[2 * k] | field[2 * k + 1] << 8);
        if (text[k] == 0) break;
    }
    return text;
}

// The label font of the INI at the height of the size code in the table.
LOGFONT LabelFontAt(const int (&table)[5], int sizeCode) {
    LOGFONT lf = ReadLabelFont(G_InitialDataIni);
    lf.lfHeight = LabelHeight(table, sizeCode);
    return lf;
}

} // namespace

WORD BmpLabelWidthLimit(int link, int id, int k) {
    return BmpLabelSizeLimit(link, id, k);
}

void D_Option::ApplyLabelFont(int link, int ID, int subID) {
    if (!Valid(link, ID, subID)) return;
    tmodule& m = G_Module[link][ID];
    const tclock& clock = m.B_Clock[subID];
    const bool newer = OSDDate(link, ID) >= kNewerOSDDate && (m.I_Style & 0x7F) == 15;
    const LOGFONT lf =
        LabelFontAt(newer ? G_LabelFontHeight : G_LabelHeightTableOld, clock.ClockLabelSize & 0x7F);
    W_ClockWnd* wnd = G_pClockWnd[link][ID][subID];
    if (wnd) wnd->SetLabelFont(lf, 0);
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    auto text = LabelUnits(clock.ClockText, sizeof clock.ClockText);
    int width = 0, height = 0;
    RenderLabelBitmap(this, lf, LabelBits(bits), std::span<char16_t>(text.data(), text.size()), &width,
                      &height, 0, 0);
    G_ZOLNet[link].RUV_BMPLabel(ID, 0, 4, 0, static_cast<unsigned short>(width),
                                static_cast<unsigned short>(height), bits.data());
    if (wnd) {
        const RECT& r = m.B_CanvasRect[subID];
        const BYTE time[3] = {};
        wnd->Reposition(r.Width() - G_HorzMargin, r.Height() - G_VertMargin, 1, 0, time);
    }
}

int D_Option::SendBmpLabel(int link, int ID, int subID, int image) {
    if (!Valid(link, ID, subID) || image < 0 || image >= kImagesPerOutput) return 0;
    tmodule& m = G_Module[link][ID];
    const timage& im = m.B_Image[subID][image];
    const int type = m.I_Style;
    const bool newer = (OSDDate(link, ID) >= kNewerOSDDate && (type & 0x7F) == 15) || type == 17;
    const LOGFONT lf = LabelFontAt(newer ? G_LabelFontHeight : G_LabelHeightTableOld, im.I_LabelSize & 0x0F);
    if (W_ImageWnd* wnd = G_pImageWnd[link][ID][subID][image]) wnd->SetLabelFont(lf, 0);
    // The panel sends the image's own label flags.
    BmpLabelForm form = ImageBmpLabelForm(link, ID, subID, image);
    form.ownFlags = true;
    return ::SendBmpLabel(this, link, ID, subID, image, lf, form) ? 1 : 0;
}
