// Rendering and uploading bitmap labels.
#include "osd/bmp_label_send.h"

#include <array>
#include <cstring>
#include <span>
#include <string>

#include "moduledb/tables/globals.h"
#include "osd/label_fields.h"
#include "osd/label_render.h"

namespace {

// Draws label text into a fixed-size bitmap and sends it over the link's network object, followed
// by the label's colours, offsets and flags. SendBmpLabel and SendImageBmpLabel decode the text
// stored with an image, render it, upload the bitmap and then send the settings. UploadBmpLabel
// does the bitmap part alone for text handed in by the caller. BmpLabelSizeLimit and
// ImageBmpLabelForm work out the limit and form that the renderer and the flags depend on.
constexpr DWORD kUB1601WidthDate = 0x20100119;
constexpr int kLabelUnits = 16; // UTF-16 units of an image label

// Reads low byte first, so 41 00 gives U+0041. Decoding stops at a zero unit, at the unit limit or
// at the end of the field; an odd last byte is ignored.
std::u16string Utf16Field(const BYTE* field, std::size_t bytes, std::size_t units) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes && text.size() < units; i += 2) {
        const char16_t u = char16_t(field[i] | field[i + 1] << 8);
        if (u == 0) break;
        text.push_back(u);
    }
    return text;
}

bool Render(CWnd* reference, const LOGFONT& font, std::u16string_view text, bool glyphTable, WORD sizeLimit,
            std::array<BYTE, LABEL_BITMAP_BYTES>& bits, int* width, int* height) {
    // The renderer takes a writable, zero-terminated span, so it gets a copy of the text with a
    // zero added.
    std::u16string units(text);
    units.push_back(0);
    *width = *height = 0;
    RenderLabelBitmap(reference, font, LabelBits(bits), std::span<char16_t>(units.data(), units.size()),
                      width, height, glyphTable ? 1 : 0, sizeLimit);
    return *width > 0;
}

bool Upload(int link, int id, int window, const std::array<BYTE, LABEL_BITMAP_BYTES>& bits, int width,
            int height) {
    // The send call takes a writable pointer, so it works on a copy and the caller's bits stay
    // const.
    std::array<BYTE, LABEL_BITMAP_BYTES> copy = bits;
    return G_ZOLNet[link].RUV_BMPLabel(id, 0, window, 0, static_cast<unsigned short>(width),
                                       static_cast<unsigned short>(height), copy.data()) != 0;
}

void SendSettings(int link, int id, int output, int image, int window, unsigned char flags) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[output][image];
    char text[36] = {}; // 17 characters of 16 bits and a 16-bit zero
    // Copies 34 of the 36 bytes; the last two stay zero and end the text even when the field is
    // full.
    std::memcpy(text, im.I_LabelText, 34);
    char fore[3], back[3];
    for (int k = 0; k < 3; ++k) {
        fore[k] = static_cast<char>(label_fields::FontRGB(im)[k]);
        back[k] = static_cast<char>(label_fields::BackRGB(im)[k]);
    }
    G_ZOLNet[link].RUV_SetLabel_8000(
        id, window, text, static_cast<char>(label_fields::Transparency(m, output)), fore, back,
        static_cast<char>(im.I_LabelSize),
        static_cast<char>(label_fields::Offset(im) + label_fields::Margin(im)),
        label_fields::TextTransparency(m, output), static_cast<unsigned char>(output), flags);
}

} // namespace

// The result reports the upload alone: the bitmap is sent whatever width the rendering gave.
bool UploadBmpLabel(CWnd* reference, int link, int id, int window, const LOGFONT& font,
                    std::u16string_view text, WORD sizeLimit) {
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    int width = 0, height = 0;
    const int type = G_Module[link][id].I_Style;
    Render(reference, font, text, type == 17 || type == 18, sizeLimit, bits, &width, &height);
    return Upload(link, id, window, bits, width, height);
}

WORD BmpLabelSizeLimit(int link, int id, int kind) {
    // Keeps the index within the four-entry tables below, where kinds 2 and 3 give 0.
    kind &= 3;
    const tmodule& m = G_Module[link][id];
    static constexpr WORD kNewer[4] = {768, 1536, 0, 0}, kOlder[4] = {896, 1792, 0, 0};
    if (m.I_Style != 17) return kOlder[kind];
    if (G_ProductMode == 2) return 1792;
    const bool wideSubType = m.B_SubType < 2 || m.B_SubType == 8 || m.B_SubType == 16;
    // Starts at 0, so a version that is not filled in selects the older limits.
    unsigned long ub = 0;
    G_ZOLNet[link].GetUB1601ver(id, &ub);
    // Only a version above the constant counts as newer. There, subtype 8 gets 1536 for any kind,
    // while subtype 5 with kind 0 gets 768.
    if (ub > kUB1601WidthDate) return wideSubType ? 1536 : kNewer[kind];
    return wideSubType ? 1792 : kOlder[kind];
}

BmpLabelForm ImageBmpLabelForm(int link, int id, int output, int image) {
    const tmodule& m = G_Module[link][id];
    // The kind sits in bits 6 and 7 of the flags: 0x40 is kind 1, 0x80 is kind 2.
    const int kind = (m.B_Image[output][image].I_Flags >> 6) & 3;
    return {(m.I_Style == 17 && G_ProductMode != 2) || m.I_Style == 18, BmpLabelSizeLimit(link, id, kind)};
}

bool SendBmpLabel(CWnd* reference, int link, int id, int output, int image, const LOGFONT& font,
                  const BmpLabelForm& form) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[output][image];
    const std::u16string text = Utf16Field(im.I_LabelText, sizeof im.I_LabelText, kLabelUnits);
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    int width = 0, height = 0;
    if (m.I_Style == 17) {
        // On style 17, kind 2 is refused before anything is sent. A failed rendering or upload
        // also returns before the settings go out.
        if (((im.I_Flags >> 6) & 3) == 2) return false;
        if (!Render(reference, font, text, form.glyphTable, form.sizeLimit, bits, &width, &height))
            return false;
        if (!Upload(link, id, image, bits, width, height)) return false;
        SendSettings(link, id, output, image, image, static_cast<unsigned char>(im.I_Flags & 0xFF));
        return true;
    }
    // The other styles send the settings whatever the rendering and upload gave; only the upload
    // decides the result.
    Render(reference, font, text, form.glyphTable, form.sizeLimit, bits, &width, &height);
    // Each output takes six windows: output 1, image 2 is window 8.
    const int window = image + 6 * output;
    const bool uploaded = Upload(link, id, window, bits, width, height);
    // Without its own flags a label gets its window number plus one from bit 1 up and keeps bit 0.
    // Window 8 gives 18, or 19 with bit 0 set.
    const int flags = form.ownFlags ? im.I_Flags & 0xFF : ((window + 1) << 1) | (im.I_Flags & 1);
    SendSettings(link, id, output, image, window, static_cast<unsigned char>(flags));
    return uploaded;
}

// Builds the flags from the window for every style and reports no result to the caller.
void SendImageBmpLabel(CWnd* reference, int link, int id, int output, int image, const LOGFONT& font,
                       WORD sizeLimit) {
    const timage& im = G_Module[link][id].B_Image[output][image];
    const int window = image + 6 * output;
    UploadBmpLabel(reference, link, id, window, font,
                   Utf16Field(im.I_LabelText, sizeof im.I_LabelText, kLabelUnits), sizeLimit);
    SendSettings(link, id, output, image, window,
                 static_cast<unsigned char>(((window + 1) << 1) | (im.I_Flags & 1)));
}
