/*
 * Small helpers for byte order, bit search, window size rounding and turning rates into pixel
 * rectangles.
 */
#include "moduledb/helpers.h"

#include "moduledb/tables/globals.h"

DWORD ByteSwap32(DWORD value) {
    return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
}

int LowestSetBit(BYTE count, DWORD bits) {
    for (int i = 0; i < count; ++i)
        if (i < 32 && (bits >> i) & 1) return i;
    // With no bit set below count, the result is count itself, one past the last valid index.
    return count;
}

WORD RoundWndSize(WORD* size) {
    unsigned v = *size;
    unsigned step = 16;
    if (G_ProductMode == 2 || G_ProductMode == 3) {
        step = 2;
        v = (v + 1) / 2 * 2;
    } else {
        // Remainders of 9 and more go up, the others down: 104 becomes 96 and 105 becomes 112.
        unsigned r = v % 16;
        v = r >= 9 ? v - r + 16 : v - r;
    }
    if (v > 0xFFFF) v -= step; // the largest value of the step that still fits the word
    *size = static_cast<WORD>(v);
    return *size;
}

namespace {
int RateToPixel(int size, double rate) {
    return static_cast<int>(size * rate + 0.5);
}
} // namespace

void ModuleRateToRect(int link, int id, double left, double top, double right, double bottom, int width,
                      int height, RECT* out) {
    out->left = RateToPixel(width, left);
    out->top = RateToPixel(height, top);
    out->right = RateToPixel(width, right);
    out->bottom = RateToPixel(height, bottom);
}

void ModuleRateToRect1366(int link, int id, double left, double top, double right, double bottom, int width,
                          int height, RECT* out) {
    unsigned long date = 0;
    // With a link out of range the date stays 0, which selects the width of 1366.
    if (link >= 0 && link < 15) G_ZOLNet[link].GetBIOSver(id, &date);
    ModuleRateToRect(link, id, left, top, right, bottom, date < 0x20050908ul ? 1366 : width, height, out);
}
