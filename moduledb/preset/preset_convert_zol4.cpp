// A family-15 layout preset (as family-13 boards of class 2 and 3 keep their "Latest") converted into the
// decoded older-family preset.
#include <algorithm>
#include <cstring>
#include <string>

#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

constexpr int kHeaderSize = 135;
constexpr int kRecordSize = 184;
// Lies outside windows 0 to 3, so the comparison with F matches none of them.
constexpr int kNoWindow = 99;

int BE(const BYTE* p, int at) {
    return (p[at] << 8) | p[at + 1];
}
int S8(BYTE b) {
    return static_cast<signed char>(b);
}
double Ratio(double value, int size) {
    return size != 0 ? value / size : 0.0;
}

// The window at 0..3: rates, crop, picture and OSD entries.
struct Window {
    BYTE w[kRecordSize] = {};
    bool exists = false;
};

// Inverse of the position-code table 3, 4, 5, 1, 2, 0, 6.
int PositionIndex(int code) {
    // Code 4 stands at place 1 of that table, so inverse[4] is 1. Codes above 6 fall back to place
    // 0.
    static const int inverse[7] = {5, 3, 4, 0, 1, 2, 6};
    return code >= 0 && code < 7 ? inverse[code] : 0;
}

} // namespace

// Fills G_PresetZOL4 from the image, taking the family and box entries from the module record. The
// image must span kConvertImageSize bytes, because the record walk is bounded by that constant and
// not by a length passed in.
void ConvertPresetToZOL4(int link, int id, const BYTE* image) {
    if (image == nullptr || link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    tpresetzol4& z = G_PresetZOL4;
    int* d = z.IDData;

    // Header and four records, each cut to its own length, its slot and the image.
    BYTE h[kHeaderSize] = {};
    // The first four bytes are passed over; the header starts at 4 with its own length. Bytes
    // beyond a shorter header stay 0 in h.
    const int headerLength = BE(image, 4);
    std::memcpy(h, image + 4, static_cast<size_t>(std::min(headerLength, kHeaderSize)));
    Window win[4];
    long at = 4 + headerLength;
    // Each step uses the stored length even where the copy is cut to 184 bytes. With a header of
    // 100 the first record lies at 104. Once a length word no longer fits in the image, the
    // remaining windows stay zero and count as missing.
    for (Window& v : win) {
        if (at + 1 >= kConvertImageSize) break;
        const long length = BE(image, static_cast<int>(at));
        std::memcpy(v.w, image + at,
                    static_cast<size_t>(std::min({length, long{kRecordSize}, kConvertImageSize - at})));
        at += length;
    }

    std::fill(std::begin(z.ImageWndSideRate), std::end(z.ImageWndSideRate), 0.0);
    // The reset ends with the last of the four 30-entry window blocks, 60 to 179. Entries above
    // that keep their earlier value unless a line below writes them.
    std::fill(d, d + 180, 0);
    for (auto& lines : z.OSDString)
        for (auto& text : lines)
            text.clear();
    std::fill(std::begin(z.ImageWndCropSideRate), std::end(z.ImageWndCropSideRate), 0.0);

    // The file stores a mode code while the entries hold a table index; a code that is not found
    // leaves index 0.
    int index = 0;
    for (int i = 0; i < 33 && i < kOutputModeCount; ++i)
        if (G_OutputModeCode[i] == h[4]) {
            index = i;
            break;
        }
    const int W = G_OutputModeSize[index].width;
    const int H = G_OutputModeSize[index].height;
    d[0] = m.I_Style & 0xFF;
    d[1] = h[5];
    d[2] = index;
    d[3] = G_OutputModeAspect[index].x;
    d[4] = G_OutputModeAspect[index].y;
    // Only entry 32 gets the 1360 width; the rates below still use the table's width.
    // DecodeModuleFields makes the same exception.
    const bool wide = (family == 13 || family == 18) && (m.B_OutputMode[0] == 9 || m.B_OutputMode[0] == 31);
    d[32] = wide ? 1360 : W;
    d[33] = H;
    d[11] = h[6];
    d[21] = family == 15 || ((family == 13 || family == 18) && m.B_BoardClass > 1) ? 15 : 0;
    d[25] = family == 15 ? 0 : h[3];
    d[42] = h[9];
    d[49] = h[10] & 3;
    d[44] = 1;
    d[47] = 1;
    d[43] = 0;
    d[45] = 2;
    d[46] = 3;
    d[48] = 0;
    d[227] = h[21] == 1 ? 1 : 0;
    d[228] = h[22];
    d[504] = h[24];
    d[505] = h[25];
    d[506] = h[23];
    d[507] = h[26];
    d[508] = h[27];
    d[509] = h[28];
    d[510] = h[29];

    // Has to come after the reset above, which would wipe the entries 73 to 75 it fills for each
    // window.
    KeepBoxColourEntries(m, d);

    // F is the window whose OSD is measured against the whole output further down.
    const int F = h[6] != 0 ? h[7] : kNoWindow;
    // On a 1366 output the window edges count against 1360, so 680 becomes 0.5. Crop ratios keep
    // the full width.
    const int W1 = W == 1366 ? 1360 : W;
    const int lines = h[5] == 1 ? 288 : 240;
    for (int v = 0; v < 4; ++v) {
        const BYTE* w = win[v].w;
        const int n = 30 * v;
        // One side above 10 is enough: 11 x 0 exists, 10 x 10 does not.
        const bool exists = BE(w, 6) > 10 || BE(w, 8) > 10;
        win[v].exists = exists;
        d[60 + n] = exists ? 1 : 0;
        d[62 + n] = v == F ? 1 : 0;
        d[61 + n] = d[81 + n] = w[23];
        d[71 + n] = w[146];
        for (int k : {77, 78, 79, 80, 82})
            d[k + n] = 0;
        for (int k = 0; k < 4; ++k)
            d[83 + k + n] = S8(w[132 + k]);
        d[87 + n] = w[136];
        // Cropped unless the crop source is the whole output, as the family-15 apply has it.
        d[69 + n] = BE(w, 10) == 0 && BE(w, 12) == 0 && BE(w, 14) == W && BE(w, 16) == H ? 0 : 1;

        double* crop = z.ImageWndCropSideRate + 20 * v;
        crop[0] = Ratio(BE(w, 10), W);
        crop[1] = Ratio(BE(w, 12), H);
        crop[2] = Ratio(BE(w, 14), W);
        crop[3] = Ratio(BE(w, 16), H);
        // For families 13 and 14 the label height is added to the stored height, so the rates
        // describe the window with its label.
        const int allowance = exists && w[34] == 1 && (family == 13 || family == 14)
                                  ? LabelHeight(G_LabelFontHeight, w[35])
                                  : 0;
        double* rates = z.ImageWndSideRate + 10 * v;
        rates[0] = Ratio(BE(w, 2), W1);
        rates[1] = Ratio(BE(w, 4), H);
        rates[2] = Ratio(BE(w, 6), W1);
        rates[3] = Ratio(BE(w, 8) + allowance, H);
        // The window rates are kept twice, here at 4 to 7 of the crop array, just as
        // DecodeWindowBlock leaves them.
        std::copy(rates, rates + 4, crop + 4);
        crop[8] = crop[9] = 0.0;
        crop[10] = crop[11] = 1.0;

        RECT r{};
        ModuleRateToRect(link, id, rates[0], rates[1], rates[2], rates[3], W, H, &r);
        int M = static_cast<int>(r.bottom - r.top);
        if (w[34] != 0) M -= LabelHeight(G_LabelFontHeight, w[35]);
        // Brings the height without its label into a working range: 10 becomes 32, 200 becomes 400
        // and 481 stays. The lower limit also keeps the division below away from zero.
        M = M < 16 ? 32 : M <= 480 ? 2 * M : M;
        d[63 + n] = w[18];
        if (M > 480 || family == 15) {
            d[64 + n] = w[19];
            d[65 + n] = w[20];
        } else {
            // Scales the signed byte to the line count and keeps the low 8 bits. With 240 lines
            // and M 240, a 10 becomes 20, while -10 becomes -19 after truncation and is stored as
            // 237.
            for (int k = 0; k < 2; ++k)
                d[64 + k + n] =
                    static_cast<int>(S8(w[19 + k]) * lines / static_cast<double>(M) * 2 + 0.5) & 0xFF;
        }
        d[66 + n] = w[21];
        d[67 + n] = w[22];
        d[68 + n] = w[34];
        // Must follow the scaling above, because these bytes replace its result unscaled; a board
        // variant replaces entry 63 as well.
        if (m.BoardVariant != 0) {
            d[63 + n] = w[123];
            d[64 + n] = w[124];
            d[65 + n] = w[125];
        } else if (S8(h[2]) > 0) {
            d[64 + n] = w[124];
            d[65 + n] = w[125];
        }
    }

    const int slot0 = win[0].w[96];
    for (int v = 0; v < 4; ++v) {
        const BYTE* w = win[v].w;
        d[200 + v] = w[93];
        d[204 + v] = PositionIndex(w[131]);
        d[208 + v] = w[96];
        // The slot is a byte from the image, so the index is checked: slot 118 would reach 135,
        // one past the header, and gives 0.
        d[212 + v] = 17 + w[96] < kHeaderSize ? h[17 + w[96]] : 0;
        d[216 + v] = 11 + slot0 < kHeaderSize ? h[11 + slot0] : 0;
        d[220 + v] = w[97];
    }
    // Packs four two-bit values, the first lowest: 1, 2, 3 and 0 give 1 + 8 + 48 = 57.
    d[224] = (h[11] & 3) | ((h[12] << 2) & 0x0C) | ((h[13] << 4) & 0x30) | (h[14] << 6);
    d[225] = 0;
    d[226] = ((((h[20] << 4) & 0x30) | ((h[19] << 2) & 0x0C) | (h[18] & 3)) << 2) | (h[17] & 3);

    for (int v = 0; v < 4; ++v) {
        const BYTE* w = win[v].w;
        int* o = d + 250 + 51 * v;
        const double* own = z.ImageWndSideRate + 10 * v;
        RECT r{};
        if (v == F)
            ModuleRateToRect(link, id, 0, 0, 1, 1, W, H, &r);
        else if (!win[v].exists)
            ModuleRateToRect(link, id, 0, 0, 0.25, 0.25, W, H, &r);
        else
            ModuleRateToRect(link, id, own[0], own[1], own[2], own[3], W, H, &r);
        // One percent of the reference height, which turns OSD lines into percentages: at 540
        // lines P is 5.4, and an offset of 60 becomes 11. An empty rectangle gives 0 instead of a
        // division by zero.
        const double P = (r.bottom - r.top) * 0.01;
        const int B = w[24];
        auto per = [P](double value) { return P != 0 ? value / P : 0.0; };
        o[0] = BE(w, 102);
        o[2] = static_cast<int>(per(BE(w, 100) - B));
        if (win[v].exists) {
            // The border B is counted into the box: tops move up by B and the height grows by
            // twice B, so top 50 and height 20 with B 2 become 48 and 24.
            o[3] = BE(w, 104) + 2 * B;
            o[1] = static_cast<int>(per(o[3]) + 0.5);
        } else {
            o[3] = static_cast<int>(H * 0.25 + 0.5) & 0xFFFF;
            o[1] = static_cast<int>(per(H * 0.25 + 0.5));
        }
        o[4] = BE(w, 98);
        o[5] = BE(w, 100) - B;
        o[6] = BE(w, 106);
        o[7] = BE(w, 108) - B;
        // The same two record bytes go to entries 8 and 9, or to 10 and 11 when the header byte of
        // the window's slot is set; the other pair is 0.
        const bool second = d[212 + v] != 0;
        o[8] = second ? 0 : w[94];
        o[9] = second ? 0 : w[95];
        o[10] = second ? w[94] : 0;
        o[11] = second ? w[95] : 0;
        o[12] = B;
        for (int k = 0; k < 9; ++k)
            o[13 + k] = w[25 + k];
        o[22] = w[126];
        o[23] = w[128];
        o[24] = w[130];
        o[27] = w[127];
        o[28] = w[129];
        o[32] = (w[36] & 0x0F) | (w[35] << 4);
        const auto* text = reinterpret_cast<const char*>(w + 37);
        // The text may fill the record without a terminator, so the count stops after 147 bytes.
        // At most 49 characters are stored.
        const size_t length = strnlen(text, kRecordSize - 37);
        o[33] = static_cast<int>(length & 0xFF);
        z.OSDString[v][0] = std::string(text, std::min<size_t>(length, 49));
        for (int k = 0; k < 6; ++k)
            o[34 + k] = w[87 + k];
        for (int k = 0; k < 9; ++k) {
            o[40 + k] = w[114 + k];
            d[452 + 9 * v + k] = w[137 + k];
        }
    }

    // The clock entries exist only in family 15, so other families leave the earlier clock values
    // untouched.
    if (family != 15) return;
    const int label = h[46] == 1 ? LabelHeight(G_ClockLabelHeightOld, h[47]) : 0;
    z.ClockRate[0] = Ratio(BE(h, 30), W);
    z.ClockRate[1] = Ratio(BE(h, 32), H - 2);
    z.ClockRate[2] = Ratio(BE(h, 34), W);
    // The header's bottom edge excludes the label, so its height is added before the rate is
    // formed.
    z.ClockRate[3] = Ratio(BE(h, 36) + label, H - 2);
    for (int k = 0; k < 8; ++k)
        d[1000 + k] = h[38 + k];
    d[1008] = h[46];
    d[1009] = h[47];
    const auto* clock = reinterpret_cast<const char*>(h + 49);
    const size_t clockLength = strnlen(clock, 32);
    d[1010] = static_cast<int>(clockLength);
    G_PresetOSDExtra[0].assign(clock, clockLength);
    for (int k = 0; k < 6; ++k)
        d[1045 + k] = h[99 + k];
    for (int v = 0; v < 4; ++v) {
        d[1051 + 5 * v] = S8(win[v].w[147]);
        for (int k = 1; k < 5; ++k)
            d[1051 + 5 * v + k] = win[v].w[147 + k];
    }
    d[1071] = h[106];
    d[1072] = h[105];
    d[1073] = h[107];
    d[1074] = h[108];
    d[1075] = h[108];
    // One byte carries two values: 0x5A gives 10 here and 5 in the next entry.
    d[1076] = h[109] & 0x0F;
    d[1077] = h[109] >> 4;
}
