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
#include "osd/label_font.h"
#include "osd/label_render.h"

namespace {

constexpr DWORD kNewerOSDDate = 0x20070723;
constexpr DWORD kUB1601WidthDate = 0x20100119;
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
    k &= 3;
    const tmodule& m = G_Module[link][id];
    const bool wideSubType = m.B_SubType == 0 || m.B_SubType == 1 || m.B_SubType == 8 || m.B_SubType == 16;
    static constexpr WORD kNewer[4] = {768, 1536, 0, 0}, kOlder[4] = {896, 1792, 0, 0};
    if (m.I_Style != 17) return kOlder[k];
    unsigned long ub = 0;
    G_ZOLNet[link].GetUB1601ver(id, &ub);
    if (ub > kUB1601WidthDate) return wideSubType ? 1536 : kNewer[k];
    return wideSubType ? 1792 : kOlder[k];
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
    timage& im = m.B_Image[subID][image];
    const int type = m.I_Style;
    const bool newer = (OSDDate(link, ID) >= kNewerOSDDate && (type & 0x7F) == 15) || type == 17;
    const LOGFONT lf = LabelFontAt(newer ? G_LabelFontHeight : G_LabelHeightTableOld, im.I_LabelSize & 0x0F);
    if (W_ImageWnd* wnd = G_pImageWnd[link][ID][0][image]) wnd->SetLabelFont(lf, 0);

    const BYTE mode = type == 17 || type == 18 ? 1 : 0;
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    auto text = LabelUnits(im.I_LabelText, sizeof im.I_LabelText);
    int width = 0, height = 0;
    RenderLabelBitmap(this, lf, LabelBits(bits), std::span<char16_t>(text.data(), text.size()), &width,
                      &height, mode, BmpLabelWidthLimit(link, ID, (im.I_Flags >> 6) & 3));
    const auto w = static_cast<unsigned short>(width), h = static_cast<unsigned short>(height);
    int window = image;
    if (type == 17) {
        if (width == 0 || !G_ZOLNet[link].RUV_BMPLabel(ID, 0, image, 0, w, h, bits.data())) return 1;
    } else {
        window = image + 6 * subID;
        G_ZOLNet[link].RUV_BMPLabel(ID, 0, window, 0, w, h, bits.data());
    }
    char label[33] = {};
    std::memcpy(label, im.I_LabelText, 32);
    char fore[3], back[3];
    for (int k = 0; k < 3; ++k) {
        fore[k] = static_cast<char>(im.I_LabelColor[k]);
        back[k] = static_cast<char>(im.I_LabelColor[4 + k]);
    }
    const int offset = (im.I_Border & 0x80) ? 0 : im.I_Border & 0x3F;
    G_ZOLNet[link].RUV_SetLabel_8000(ID, window, label, static_cast<char>(m.B_LabelValues[subID][0]), fore,
                                     back, static_cast<char>(im.I_LabelSize),
                                     static_cast<char>(im.I_LabelPos[0] + offset), m.B_LabelValues[subID][1],
                                     static_cast<unsigned char>(subID),
                                     static_cast<unsigned char>(im.I_Flags & 0xFF));
    return 1;
}
