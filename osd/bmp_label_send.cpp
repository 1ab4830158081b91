// Rendering and uploading bitmap labels.
#include "osd/bmp_label_send.h"

#include <array>
#include <cstring>
#include <span>
#include <string>

#include "moduledb/tables/globals.h"
#include "osd/label_render.h"

namespace {

std::u16string Utf16Field(const BYTE* field, std::size_t bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const char16_t u = char16_t(field[i] | field[i + 1] << 8);
        if (u == 0) break;
        text.push_back(u);
    }
    return text;
}

} // namespace

void UploadBmpLabel(CWnd* reference, int link, int id, int window, const LOGFONT& font,
                    std::u16string_view text, WORD sizeLimit) {
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    std::u16string units(text);
    units.push_back(0);
    int width = 0, height = 0;
    const int type = G_Module[link][id].I_Style;
    const BYTE mode = type == 17 || type == 18 ? 1 : 0;
    RenderLabelBitmap(reference, font, LabelBits(bits), std::span<char16_t>(units.data(), units.size()),
                      &width, &height, mode, sizeLimit);
    G_ZOLNet[link].RUV_BMPLabel(id, 0, window, 0, static_cast<unsigned short>(width),
                                static_cast<unsigned short>(height), bits.data());
}

void SendImageBmpLabel(CWnd* reference, int link, int id, int output, int image, const LOGFONT& font,
                       WORD sizeLimit) {
    tmodule& m = G_Module[link][id];
    const timage& im = m.B_Image[output][image];
    const int window = output * 6 + image;
    UploadBmpLabel(reference, link, id, window, font, Utf16Field(im.I_LabelText, sizeof im.I_LabelText),
                   sizeLimit);
    char text[33] = {};
    std::memcpy(text, im.I_LabelText, 32);
    char fore[3], back[3];
    for (int k = 0; k < 3; ++k) {
        fore[k] = static_cast<char>(im.I_LabelColor[k]);
        back[k] = static_cast<char>(im.I_LabelColor[4 + k]);
    }
    // The attribute byte, plus the extra height unless its bit 7 is set.
    const int extra = (im.I_Border & 0x80) ? 0 : im.I_Border & 0x7F;
    G_ZOLNet[link].RUV_SetLabel_8000(id, window, text, static_cast<char>(m.B_LabelValues[output][0]), fore,
                                     back, static_cast<char>(im.I_LabelSize),
                                     static_cast<char>(im.I_LabelPos[0] + extra), m.B_LabelValues[output][1],
                                     static_cast<unsigned char>(output),
                                     static_cast<unsigned char>(((window + 1) << 1) | (im.I_Flags & 1)));
}
