/*
 * Turns the raw preset file image into the numbered entries, rates and texts of G_PresetZOL4.
 * DecodePresetZOL4 clears that global, reads the module fields and four fixed window blocks, then
 * lets the module's family choose how the bytes from 385 are read. The OSD readers return where
 * the closing block starts, because their texts vary in length. File bytes are read through
 * ImageReader, which stays within G_PresetFileImage, so a short or damaged image yields zeros and
 * cut texts.
 */
#include "moduledb/preset/preset_zol4.h"

#include <cstdint>

#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"

// DecodePresetZOL4 and ConvertPresetToZOL4 both write here, so take the values before the next
// preset is decoded or converted.
tpresetzol4 G_PresetZOL4;

namespace {

// Reads the file image; every offset past its end reads as 0.
class ImageReader {
  public:
    int U8(int at) const { return at >= 0 && at < kPresetFileImageSize ? G_PresetFileImage[at] : 0; }
    int S8(int at) const { return static_cast<signed char>(U8(at)); }
    int U16LE(int at) const { return U8(at) | (U8(at + 1) << 8); }
    int S16LE(int at) const { return static_cast<short>(U16LE(at)); }
    int S32BE(int at) const {
        // The top byte is shifted as unsigned, because a value of 0x80 or more would not fit a
        // signed int.
        const std::uint32_t v = (static_cast<std::uint32_t>(U8(at)) << 24) | (U8(at + 1) << 16) |
                                (U8(at + 2) << 8) | static_cast<std::uint32_t>(U8(at + 3));
        return static_cast<std::int32_t>(v);
    }
    // count characters from at, cut at the end of the image.
    std::string Text(int at, int count) const {
        std::string s;
        for (int i = 0; i < count && at + i < kPresetFileImageSize; ++i)
            s.push_back(static_cast<char>(U8(at + i)));
        return s;
    }
    // A length byte and its characters; pos moves past them.
    std::string LengthText(int& pos) const {
        const int length = U8(pos);
        std::string s = Text(pos + 1, length);
        // Moves by the stated length even when the text was cut. An empty text still takes its
        // length byte.
        pos += length + 1;
        return s;
    }
};

void DecodeModuleFields(const ImageReader& f, const tmodule& m, int* d) {
    d[0] = f.U8(35);
    d[1] = f.U8(36);
    const int mode = f.U8(37);
    d[2] = mode;
    // The mode is a plain file byte; one beyond the tables leaves aspect and size at 0.
    if (mode < kOutputModeCount) {
        d[3] = G_OutputModeAspect[mode].x;
        d[4] = G_OutputModeAspect[mode].y;
        d[32] = G_OutputModeSize[mode].width;
        d[33] = G_OutputModeSize[mode].height;
    }
    const int family = m.I_Style & 0x7F;
    // Depends on the module's current mode, not on the mode read from the file.
    if ((family == 13 || family == 18) && (m.B_OutputMode[0] == 9 || m.B_OutputMode[0] == 31)) d[32] = 1360;
    for (int k = 0; k < 4; ++k)
        d[5 + k] = f.S8(39 + k);
    d[11] = f.U8(47);
    for (int k = 0; k < 7; ++k)
        d[12 + k] = f.S8(48 + k);
    for (int k = 0; k < 6; ++k)
        d[19 + k] = f.S8(370 + k);
    d[25] = f.U8(376) & 0x0F;
    d[42] = f.U8(38);
    // Entries 43 to 48 are pairs of a derived value and its raw byte: a 0 at 44 gives 1 and 0, a 3
    // at 45 gives 2 and 3.
    d[43] = f.U8(44) == 0 ? 1 : 0;
    d[44] = f.U8(44);
    d[45] = (f.U8(45) & 1) ? 2 : 3;
    d[46] = f.U8(45);
    d[47] = (f.U8(43) % 2 == 0) ? 1 : 0;
    d[48] = f.U8(43);
    d[49] = f.U8(46);
    d[50] = f.U8(376);
    d[227] = f.U8(377);
    d[228] = f.U8(378);
    for (int v = 0; v < 4; ++v) {
        // Completes the entries 83 to 85 that DecodeWindowBlock reads from the window's own block.
        d[86 + 30 * v] = f.S8(379 + v);
        // One bit per window: 5 sets windows 0 and 2.
        d[87 + 30 * v] = (f.U8(383) >> v) & 1;
    }
}

void DecodeWindowBlock(const ImageReader& f, int v, tpresetzol4& p) {
    // Blocks of 80 bytes start at 55, so window 3 starts at 295. Its last byte read is 369, just
    // before the module fields at 370.
    const int b = 55 + 80 * v, n = 30 * v;
    int* d = p.IDData;
    d[68 + n] = f.U8(b);
    d[60 + n] = f.U8(b + 1);
    d[69 + n] = f.U8(b + 2);
    d[62 + n] = f.U8(b + 3);
    d[82 + n] = f.U8(b + 4);
    d[61 + n] = f.U8(b + 5);
    d[81 + n] = f.U8(b + 6);
    for (int k = 0; k < 3; ++k)
        d[63 + n + k] = f.U8(b + 7 + k);
    d[66 + n] = f.S8(b + 10);
    d[67 + n] = f.U8(b + 11);
    for (int k = 0; k < 12; ++k) {
        // Rates are stored in millionths, so 500000 is 0.5. Numbers 4 to 7 are the window's sides
        // and also go to ImageWndSideRate.
        const double rate = f.S32BE(b + 20 + 4 * k) * 0.000001;
        p.ImageWndCropSideRate[20 * v + k] = rate;
        if (k >= 4 && k <= 7) p.ImageWndSideRate[10 * v + k - 4] = rate;
    }
    for (int k = 0; k < 4; ++k)
        d[77 + n + k] = f.S8(b + 68 + k);
    for (int k = 0; k < 3; ++k)
        d[83 + n + k] = f.S8(b + 72 + k);
}

// Six descriptor bytes of window v into their entries, in file order.
void DecodeDescriptors(const ImageReader& f, int pos, int v, int* d) {
    const int n = 30 * v;
    // The third byte belongs to entry 75, so the order matters. Entries 73 to 75 replace what
    // KeepBoxColourEntries put there.
    const int slots[6] = {70, 71, 75, 72, 73, 74};
    for (int k = 0; k < 6; ++k)
        d[slots[k] + n] = f.U8(pos + k);
}

int DecodeWindowOSD(const ImageReader& f, int family, tpresetzol4& p) {
    int pos = 385;
    for (int v = 0; v < 4; ++v) {
        const bool described = family == 9 || v % 2 == 0;
        if (described) DecodeDescriptors(f, pos, v, p.IDData);
        // Family 8 describes only windows 0 and 2; the other two still occupy six bytes, but have
        // no texts to step over.
        pos += 6;
        if (!described) continue;
        for (auto& text : p.OSDString[v])
            text = f.LengthText(pos);
    }
    return pos;
}

int DecodeRouterOSD(const ImageReader& f, tpresetzol4& p) {
    int pos = 385;
    for (int j = 0; j < 10; ++j) {
        p.RouterOSDx[j] = f.U8(pos);
        p.RouterOSDy[j] = f.U8(pos + 1);
        p.RouterOSDnChar[j] = f.U8(pos + 2);
        p.RouterOSDSize[j] = f.U8(pos + 3);
        p.RouterOSDFontColor[j] = f.U8(pos + 4);
        p.RouterOSDFontBackGroundColor[j] = f.U8(pos + 5);
        pos += 6;
        for (auto& text : p.RouterSourceOSD[j])
            text = f.LengthText(pos);
    }
    return pos;
}

// Families 13 and 18: the switch block at 385, then four window OSD blocks from 405.
int DecodeBlockOSD(const ImageReader& f, tpresetzol4& p) {
    int* d = p.IDData;
    const int bits = f.U8(385);
    for (int k = 0; k < 4; ++k)
        d[200 + k] = (bits >> k) & 1;
    for (int k = 0; k < 4; ++k) {
        d[204 + 2 * k] = f.U8(386 + k) & 0x0F;
        d[205 + 2 * k] = f.U8(386 + k) >> 4;
    }
    const int split = f.U8(390);
    // The masks leave the bits in place, unlike the nibbles above: 0xE4 gives 0, 4, 32 and 192.
    d[212] = split & 0x03;
    d[213] = split & 0x0C;
    d[214] = split & 0x30;
    d[215] = split & 0xC0;
    for (int k = 0; k < 4; ++k) {
        d[216 + 2 * k] = f.U8(391 + k) & 0x0F;
        d[217 + 2 * k] = f.U8(391 + k) >> 4;
    }
    d[224] = f.U8(395);
    d[225] = f.U8(396);
    d[226] = f.U8(397);
    d[232] = f.U8(398);

    int b = 405, texts = 0;
    for (int k = 0; k < 4; ++k) {
        const int m = 250 + 51 * k;
        for (int i = 0; i < 3; ++i)
            d[m + i] = f.U8(b + i);
        d[m + 3] = f.S16LE(b + 3);
        for (int i = 0; i < 4; ++i)
            d[m + 4 + i] = f.U16LE(b + 5 + 2 * i);
        d[m + 8] = f.U8(b + 13) & 0x0F;
        d[m + 9] = f.U8(b + 13) >> 4;
        d[m + 10] = f.U8(b + 14) & 0x0F;
        d[m + 11] = f.U8(b + 14) >> 4;
        for (int i = 0; i < 10; ++i)
            d[m + 12 + i] = f.U8(b + 15 + i);
        for (int i = 0; i < 5; ++i)
            d[m + 22 + i] = (f.U8(b + 25) >> i) & 1;
        for (int i = 0; i < 6; ++i)
            d[m + 27 + i] = f.U8(b + 26 + i);
        const int length = f.U8(b + 32);
        d[m + 33] = length;
        for (int i = 0; i < 15; ++i)
            d[m + 34 + i] = f.U8(b + 33 + i);
        p.OSDString[k][0] = f.Text(b + 50, length);
        texts += length + 1;
        // The text sits inside the block, 50 bytes in, so its length shifts all later blocks:
        // after 10 characters the second starts at 467.
        b += 52 + length;
    }
    // Four empty texts count 4 and give 612; each character moves the closing block one byte
    // further.
    return 608 + texts;
}

void DecodeClosingBlock(const ImageReader& f, int c, int* d) {
    for (int k = 0; k < 3; ++k)
        d[229 + k] = f.S8(c + 7 + k);
    // The byte is read as signed, so 128 and above also stop here, and entries 508 to 514 keep
    // their value.
    if (f.S8(c + 12) < 2) return;
    for (int k = 0; k < 3; ++k) {
        const int v = f.U8(c + 4 + k);
        // Only 0 to 15 are accepted; anything larger becomes 5.
        d[508 + k] = v <= 15 ? v : 5;
    }
    for (int k = 0; k < 4; ++k)
        d[511 + k] = f.S8(c + k);
}

} // namespace

void KeepBoxColourEntries(const tmodule& m, int* d) {
    const int family = m.I_Style & 0x7F;
    const bool small = family == 13 || family == 14 || family == 18;
    // A record that has none yet (a start-up with its "Latest") takes the window defaults.
    const int defaults[3] = {39, small ? 13 : 50, 6};
    for (int v = 0; v < 4; ++v) {
        const int* pos = m.B_Image[0][v].I_LabelPos;
        // Only the first two values decide; when both are 0, the third is replaced by its default
        // too.
        const bool none = pos[0] == 0 && pos[1] == 0;
        for (int k = 0; k < 3; ++k)
            d[73 + 30 * v + k] = none ? defaults[k] : pos[k];
    }
}

int DecodePresetZOL4(int link, int id) {
    tpresetzol4& p = G_PresetZOL4;
    for (double& r : p.ImageWndSideRate)
        r = 0;
    for (double& r : p.ImageWndCropSideRate)
        r = 0;
    for (int& v : p.IDData)
        v = 0;
    for (auto& window : p.OSDString)
        for (auto& text : window)
            text.clear();

    static tmodule empty; // zero-initialised as a static (Clang 14 crashes on `static const tmodule empty{}`)
    const bool valid = link >= 0 && link < kLinkSlots && id >= 0 && id < kModuleIDs;
    // A link or id out of range still decodes, with an all-zero module: its family is 0, so no OSD
    // block is read.
    const tmodule& m = valid ? G_Module[link][id] : empty;
    const ImageReader f;
    DecodeModuleFields(f, m, p.IDData);
    // Has to run before the OSD readers, since families 8 and 9 overwrite these entries from the
    // file.
    KeepBoxColourEntries(m, p.IDData);
    for (int v = 0; v < 4; ++v)
        DecodeWindowBlock(f, v, p);

    // Families without an OSD reader have their closing block directly at 385.
    int c = 385;
    switch (m.I_Style & 0x7F) {
    case 8:
    case 9:
        c = DecodeWindowOSD(f, m.I_Style & 0x7F, p);
        break;
    case 11:
        c = DecodeRouterOSD(f, p);
        break;
    case 13:
    case 18:
        c = DecodeBlockOSD(f, p);
        break;
    default:
        break;
    }
    DecodeClosingBlock(f, c, p.IDData);
    return c;
}
