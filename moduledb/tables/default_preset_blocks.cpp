// Factory presets of the RUV-8004, ZOL-8000, Ostrell, RUV-8001 and TEQ-8000 families.
#include "moduledb/tables/default_preset_blocks.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"

namespace {

void Put(BYTE* at, std::initializer_list<BYTE> bytes) {
    for (BYTE b : bytes)
        *at++ = b;
}

// Copies the characters without a terminator and without a length check. The callers zero the
// whole area beforehand, so the text ends in zeros, and a longer text would run into the fields
// behind it.
void PutText(BYTE* at, const std::string& text) {
    std::memcpy(at, text.data(), text.size());
}

// Keeps the low 16 bits, high byte first: 512 is stored as 02 00.
void PutBE16(BYTE* at, int value) {
    at[0] = static_cast<BYTE>((value >> 8) & 0xFF);
    at[1] = static_cast<BYTE>(value & 0xFF);
}

constexpr std::initializer_list<BYTE> kSixBorderColours = {0xFF, 0xFF, 0xFF, 0xCC, 0xCC, 0xCC,
                                                           0xAA, 0xAA, 0xAA, 0x88, 0x88, 0x88,
                                                           0x66, 0x66, 0x66, 0x33, 0x33, 0x33};

// Position and size in pixels on a 1024 x 768 canvas. The right and bottom edges are not kept
// here; a block that needs them has to add them up.
struct ttile {
    int left, top, width, height;
};

// Tile of window index i of n with layout selector 0: 1024 x 768 in 512 x 384 tiles (n 2 or 4) or a
// 4 x 2 grid of 256 x 192 tiles in the top half (n 8).
ttile GridTile(int i, int n) {
    // Index 5 gives column 1 of row 1, so left 256 and top 192.
    if (n == 8) return {256 * (i % 4), 192 * (i / 4), 256, 192};
    // Index 3 gives left 512 and top 384, the lower right quarter. With n 2 only the upper row is
    // used.
    return {512 * (i % 2), 384 * (i / 2), 512, 384};
}

// Selectors 1..3: one 668 x 768 window, the others in a column of 336 x 256 (three to a column; further
// windows start the column again from the top).
ttile SideTile(int i, int selector) {
    // Selector 1 puts the large window on the left; any other selector that gets here puts it on
    // the right at x 356. The two widths add up to 1004, so 20 pixels stay free: at the right edge
    // with selector 1, between column and large window otherwise.
    const bool largeLeft = selector == 1;
    const int largeX = largeLeft ? 0 : 1024 - 668;
    const int columnX = largeLeft ? 668 : 0;
    if (i == 0) return {largeX, 0, 668, 768};
    // Windows 1, 2 and 3 get the tops 0, 256 and 512. Window 4 gets 0 again and covers the same
    // tile as window 1, which happens with eight windows.
    return {columnX, 256 * ((i - 1) % 3), 336, 256};
}

} // namespace

// Both the module block and the default preset take their window count from here. A sub-type that
// is not listed gives 0, so a new one needs a case before it gets any windows.
int ZOL8000WindowCount(BYTE subType) {
    switch (subType) {
    case 0:
    case 8:
    case 16:
        return 2;
    case 1:
    case 2:
    case 3:
    case 4:
    case 10:
    case 12:
    case 18:
    case 20:
    case 64:
    case 65:
        return 4;
    case 5:
    case 6:
    case 7:
        return 8;
    default:
        return 0;
    }
}

// Builds the default preset in the shared work area and overwrites whatever was there. Only
// non-zero defaults need to be written, because the area is cleared first; the texts rely on that
// too.
void SetDefaultWindowBlocks_ZOL8000(BYTE subType, int layoutSelector) {
    std::memset(&G_PresetZOL8000, 0, sizeof G_PresetZOL8000);
    BYTE* h = G_PresetZOL8000.header;
    h[2] = 0x04;
    h[3] = 0x02;
    h[6] = 0x01;
    h[7] = 0x05;
    h[10] = 0x02;
    Put(h + 11, {0, 1, 2, 3, 4, 5, 6, 7});
    Put(h + 20, {0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x46});
    // The only header byte here that depends on the product mode, so G_ProductMode has to be set
    // before this call.
    h[28] = G_ProductMode == 2 ? 0x00 : 0x03;
    Put(h + 29, {0x01, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00});
    h[36] = 0x01;
    PutText(h + 38, "Clock");
    Put(h + 88, {0xFF, 0xFF, 0xFF});
    Put(h + 91, {0x00, 0x00, 0xFF});
    h[94] = 0x01;
    Put(h + 96, {0x01, 0xFF});

    // With a count of 0 the loop does not run, and the preset consists of the header with all
    // windows zero.
    const int n = ZOL8000WindowCount(subType);
    for (int i = 0; i < n; ++i) {
        BYTE* r = G_PresetZOL8000.window[i];
        const ttile t = layoutSelector == 0 ? GridTile(i, n) : SideTile(i, layoutSelector);
        PutBE16(r + 2, t.left);
        PutBE16(r + 4, t.top);
        // This family stores width and height, while the RUV-8004 stores the right and bottom
        // edges in the same offsets.
        PutBE16(r + 6, t.width);
        PutBE16(r + 8, t.height);
        Put(r + 18, {0x80, 0x80, 0x80, 0x80});
        Put(r + 24, {0x01, 0x06});
        Put(r + 26, kSixBorderColours);
        r[44] = 0x01;
        // Names count from 1 and have no space, so window index 0 becomes "Window1".
        PutText(r + 46, "Window" + std::to_string(i + 1));
        Put(r + 78, {0xFF, 0xFF, 0xFF});
        Put(r + 81, {0x00, 0x00, 0x64});
        Put(r + 84, {0x04, 0x03, 0x10, 0x09});
        Put(r + 91, {0x04, 0x03});
    }
}

// Builds a fixed 2 x 2 layout in the shared work area. The family has no layout selector, so the
// tiles are computed here and not through GridTile.
void SetDefaultWindowBlocks_RUV8004() {
    std::memset(&G_PresetRUV8004, 0, sizeof G_PresetRUV8004);
    BYTE* h = G_PresetRUV8004.header;
    h[4] = 0x02;
    h[8] = 0x01;
    h[10] = 0x04;
    h[17] = 0x0F;
    Put(h + 22, {0x02, 0x40, 0x40, 0x40});
    Put(h + 27, {0x05, 0x05, 0x05});
    PutBE16(h + 34, 0x0080);
    Put(h + 36, {0x00, 0x51, 0x03, 0x01, 0xFF, 0xFF});
    h[46] = 0x01;
    PutText(h + 49, "Clock");
    Put(h + 99, {0xFF, 0xFF, 0xFF});
    Put(h + 104, {0xFF, 0x01});
    Put(h + 114, {0x0F, 0x02, 0x40, 0x03});

    for (int i = 0; i < 4; ++i) {
        BYTE* r = G_PresetRUV8004.window[i];
        const int left = 512 * (i % 2), top = 384 * (i / 2);
        PutBE16(r + 2, left);
        PutBE16(r + 4, top);
        // Offsets 6 and 8 take the right and bottom edges: window 3 is stored as 512, 384, 1024,
        // 768.
        PutBE16(r + 6, left + 512);
        PutBE16(r + 8, top + 384);
        r[14] = 0x04;
        r[16] = 0x03;
        Put(r + 18, {0x80, 0x44, 0x44});
        // The stored index counts from 0, while the name further down counts from 1.
        r[23] = static_cast<BYTE>(i);
        Put(r + 24, {0x06, 0xFF, 0xFF, 0xFF, 0xCC, 0xCC, 0xCC, 0xAA, 0xAA, 0xAA});
        r[34] = 0x01;
        r[36] = 0x01;
        PutText(r + 37, "Image " + std::to_string(i + 1));
        Put(r + 87, {0xFF, 0xFF, 0xFF});
        Put(r + 92, {0xFF, 0xFF});
        r[97] = 0x86;
        r[99] = 0x03;
        r[101] = 0x03;
        Put(r + 103, {0x04, 0x01, 0x7A, 0x01, 0xF5});
        r[109] = 0x03;
        Put(r + 111,
            {0x04, 0x01, 0x7A, 0x80, 0x08, 0xA0, 0x02, 0x40, 0x06, 0x10, 0x04, 0x04, 0x9A, 0xEF, 0xC0});
        r[131] = 0x01;
        Put(r + 136, {0x01, 0x88, 0x88, 0x88, 0x66, 0x66, 0x66, 0x33, 0x33, 0x33, 0x05, 0xFF, 0xE6, 0x19});
        r[151] = 0x01;
        r[153] = 0x80;
        Put(r + 156, {0x20, 0x04, 0x03, 0x10, 0x09});
        Put(r + 163, {0x82, 0xFF, 0xC0, 0xA2, 0xFF, 0xC0, 0x40, 0x40});
        Put(r + 172, {0x04, 0x03, 0xFF, 0x01, 0xFF, 0x0D, 0xFF});
        Put(r + 181, {0x0F, 0xFF});
    }
}

void SetDefaultInputBlocks_Ostrell(BYTE flags) {
    std::memset(&G_PresetOstrell, 0, sizeof G_PresetOstrell);
    for (int i = 0; i < 4; ++i) {
        BYTE* r = G_PresetOstrell.window[i];
        r[7] = 0x02;
        Put(r + 9, {0x02, 0x80, 0x40, 0x40});
        r[15] = static_cast<BYTE>(i);
        Put(r + 16, {0x01, 0x06});
        Put(r + 18, kSixBorderColours);
        r[36] = 0x01;
        PutText(r + 38, "Input " + std::to_string(i + 1));
        Put(r + 88, {0xFF, 0xFF, 0xFF});
        Put(r + 93, {0x64, 0x01});
        Put(r + 97, {0x64, 0x04});
        Put(r + 107, {0x04, 0x03, 0x10, 0x09});
    }
    // The fifth input exists only with the top bit of flags set; otherwise its block stays zero
    // from the clearing above. It is written out separately because its defaults differ: byte 15
    // is a constant and not the index, and bytes 16 and 36 stay zero.
    if (flags & 0x80) {
        BYTE* r = G_PresetOstrell.window[4];
        r[7] = 0x04;
        Put(r + 9, {0x03, 0x80, 0x80, 0x80, 0x80});
        r[15] = 0x01;
        r[17] = 0x06;
        Put(r + 18, kSixBorderColours);
        PutText(r + 38, "Input 5");
        Put(r + 88, {0xFF, 0xFF, 0xFF});
        Put(r + 93, {0x64, 0x01});
        r[97] = 0x64;
    }
    BYTE* h = G_PresetOstrell.header;
    Put(h + 2, {0x04, 0x02});
    Put(h + 5, {0x63, 0x01});
    h[9] = 0x02;
    h[12] = 0x01;
}

void SetDefaultInputBlocks_RUV8001(BYTE /*unused*/) {
    std::memset(&G_PresetRUV8001, 0, sizeof G_PresetRUV8001);
    // This family gets defaults for a single input, so only the first window block is filled.
    BYTE* r = G_PresetRUV8001.window[0];
    r[7] = 0x04;
    Put(r + 9, {0x03, 0x80, 0x40, 0x40});
    Put(r + 15, {0x01, 0x06});
    // The colours and the name sit one byte lower than in the Ostrell input block (17 and 37
    // against 18 and 38), so offsets cannot be copied from one function to the other.
    Put(r + 17, kSixBorderColours);
    r[35] = 0x01;
    PutText(r + 37, "Input 1");
    Put(r + 87, {0xFF, 0xFF, 0xFF});
    Put(r + 92, {0x64, 0x04, 0x03, 0x10, 0x09});
    Put(r + 98, {0x80, 0x04, 0x03, 0xFF, 0x01, 0xFF, 0x0D, 0xFF});
    Put(r + 108, {0x0F, 0xFF});
    BYTE* h = G_PresetRUV8001.header;
    Put(h + 2, {0x03, 0x02});
    Put(h + 5, {0x63, 0x01});
    h[9] = 0x02;
    h[11] = 0x40;
    Put(h + 13, {0x0F, 0x02});
}

void SetDefaultAudioBlocks_TEQ8000(int /*unused*/, int sid, int value) {
    std::memset(&G_PresetTEQ8000, 0, sizeof G_PresetTEQ8000);
    // Reduces sid to 0 to 3, which keeps the shifts and sums below within a byte.
    const int s = sid & 3;
    BYTE* h = G_PresetTEQ8000.header;
    PutBE16(h + 0, kTEQHeaderSize);
    PutBE16(h + 2, 0x33);
    PutBE16(h + 4, 0x11);
    h[6] = static_cast<BYTE>(value);
    h[7] = 0x19;
    PutBE16(h + 9, 1);
    PutBE16(h + 11, 6);
    PutBE16(h + 13, 4);
    // One bit for each sid: 2 gives 0x04.
    h[141] = static_cast<BYTE>(1 << s);
    h[145] = 0x01;
    Put(h + 147, {0x20, 0x20, 0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});

    BYTE* label = G_PresetTEQ8000.label[0];
    // The two low bits of 0x8C are clear, so the OR puts s there unchanged: sid 2 gives 0x8E.
    label[0] = static_cast<BYTE>(0x8C | s);
    PutBE16(label + 2, 0);
    PutBE16(label + 4, 0xC3);
    PutBE16(label + 6, 0x60);
    Put(label + 10, {0xFF, 0xFF, 0xFF});
    label[15] = 0xFF;
    PutText(label + 16, "A0");
    label[49] = 0xC2;

    constexpr BYTE kMeterByte12[4] = {0x00, 0x20, 0x01, 0x21};
    for (int c = 0; c < 4; ++c) {
        BYTE* meter = G_PresetTEQ8000.meter[c];
        meter[0] = 0xC0;
        // Each sid has its own block of 64 numbers. Sid 2 with meter 3 gives 131, and the highest
        // value, 195, still fits the byte.
        meter[1] = static_cast<BYTE>(s * 64 + c);
        // The four meters are placed 16 apart, at 20, 36, 52 and 68.
        PutBE16(meter + 2, 20 + 16 * c);
        PutBE16(meter + 4, 0x0C);
        PutBE16(meter + 6, 0x08);
        PutBE16(meter + 8, 0xB0);
        PutBE16(meter + 10, 0x027B);
        meter[12] = kMeterByte12[c];
        Put(meter + 14, {0xE6, 0x19, 0x02});
    }
}
