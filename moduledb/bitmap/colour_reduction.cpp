// Palettes, nearest-colour search and the reduction to 1, 4 or 8 bits per pixel.
#include <algorithm>
#include <cstdint>

#include "moduledb/bitmap/bitmap_image.h"

namespace {

constexpr DWORD kStandard16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Each hue yields twelve entries, six tints and six shades. The 0xFE channels keep the unchanged
// shade, such as 0xFE0000, distinct from the 0xFF0000 in kLastTen.
constexpr DWORD kHues[18] = {0xFFAA00, 0xFF5500, 0xFE0000, 0xFF0055, 0xFF00AA, 0xFE00FE,
                             0xAA00FF, 0x5500FF, 0x0000FE, 0x0055FF, 0x00AAFF, 0x00FEFE,
                             0x00FFAA, 0x00FF55, 0x00FE00, 0x55FF00, 0xAAFF00, 0xFEFE00};

constexpr DWORD kLastTen[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Runs from pale at j = 0 towards the hue at j = 5: 0xFFAA00 starts as 255, 240, 212 and ends as
// 255, 170, 37.
int Tint(int channel, int j) {
    if (channel >= 0xFE) return 0xFF;
    if (channel == 0xAA) return 240 - 14 * j;
    if (channel == 0x55) return 227 - 28 * j;
    return 212 - 35 * j;
}

// Starts at the hue itself and darkens: 0xFFAA00 ends at k = 5 as 80, 50, 0.
int Shade(int channel, int k) {
    if (k == 0) return channel;
    if (channel >= 0xFE) return 255 - 35 * k;
    if (channel == 0xAA) return 170 - 24 * k;
    if (channel == 0x55) return 85 - 12 * k;
    return 0;
}

// Does not mask, so each part must already lie in 0 to 255 or it would spill into the next
// channel.
DWORD Rgb(int r, int g, int b) {
    return (DWORD(r) << 16) | (DWORD(g) << 8) | DWORD(b);
}
int Red(DWORD c) {
    return (c >> 16) & 0xFF;
}
int Green(DWORD c) {
    return (c >> 8) & 0xFF;
}
int Blue(DWORD c) {
    return c & 0xFF;
}

void Fill(CBmpImage& image, int index, DWORD c) {
    image.SetPaletteEntry(index, static_cast<BYTE>(Red(c)), static_cast<BYTE>(Green(c)),
                          static_cast<BYTE>(Blue(c)));
}

// The 256-entry table of 8-bit images.
void FillStandard256(CBmpImage& image) {
    // The running index must end at 256: 8 + 2 + 18 * 12 + 20 + 10. Changing the length of any
    // group shifts the entries after it.
    int n = 0;
    for (int i = 0; i < 8; ++i)
        Fill(image, n++, kStandard16[i]);
    Fill(image, n++, 0xC0DCC0);
    Fill(image, n++, 0xA6CAF0);
    for (DWORD hue : kHues) {
        const int r = Red(hue), g = Green(hue), b = Blue(hue);
        for (int j = 0; j < 6; ++j)
            Fill(image, n++, Rgb(Tint(r, j), Tint(g, j), Tint(b, j)));
        for (int k = 0; k < 6; ++k)
            Fill(image, n++, Rgb(Shade(r, k), Shade(g, k), Shade(b, k)));
    }
    for (int i = 0; i < 20; ++i) {
        // Greys go from 242 down to 242 - 12 * 19 = 14.
        const int v = 242 - 12 * i;
        Fill(image, n++, Rgb(v, v, v));
    }
    for (DWORD c : kLastTen)
        Fill(image, n++, c);
}

// The division drops the fraction towards zero: an error of -10 at weight 7 adds -70 / 16 = -4.
// The clamp keeps the result fit for Rgb.
int AddClamped(int channel, int error, int weight) {
    return std::clamp(channel + error * weight / 16, 0, 255);
}

} // namespace

// Compares squared distances in red, green and blue. On a tie the lower index wins, and without a
// palette the answer is 0.
int CBmpImage::NearestPaletteIndex(DWORD color) const {
    const RGBQUAD* table = PaletteData();
    if (!table) return 0;
    // A non-zero important count narrows the search to the first entries, so no colour beyond them
    // is chosen.
    int n = m_head.biClrImportant != 0 ? static_cast<int>(m_head.biClrImportant)
                                       : static_cast<int>(m_head.biClrUsed);
    n = std::min(n, static_cast<int>(m_head.biClrUsed));
    const int r = Red(color), g = Green(color), b = Blue(color);
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry always
    // replaces it.
    long bestDistance = 200000;
    for (int i = 0; i < n; ++i) {
        const long dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
        const long distance = dr * dr + dg * dg + db * db;
        if (distance == 0) return i;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// Changes 4-bit and 8-bit images only; ReduceColorDepth sets the two colours of a 1-bit image
// itself.
void CBmpImage::SetStandardPalette() {
    if (!m_pDib) return;
    if (m_head.biBitCount == 4) {
        for (int i = 0; i < 16; ++i)
            Fill(*this, i, kStandard16[i]);
    } else if (m_head.biBitCount == 8) {
        FillStandard256(*this);
    }
}

// A count outside 1 to 256 lifts the limit: 0 makes NearestPaletteIndex search the whole table.
// Otherwise the count is capped at the table's size, and 24-bit images keep their value.
void CBmpImage::LimitImportantColors(int count) {
    if (count <= 0 || count > 256) {
        m_head.biClrImportant = 0;
        StoreHeaderInDib();
        return;
    }
    switch (m_head.biBitCount) {
    case 1:
        m_head.biClrImportant = static_cast<DWORD>(std::min(count, 2));
        break;
    case 4:
        m_head.biClrImportant = static_cast<DWORD>(std::min(count, 16));
        break;
    case 8:
        m_head.biClrImportant = static_cast<DWORD>(count);
        break;
    default:
        break;
    }
    StoreHeaderInDib();
}

// Builds the result in a second image and takes it over at the end. A given palette must hold 2,
// 16 or 256 entries to match bitCount. Raising the depth is refused.
bool CBmpImage::ReduceColorDepth(int bitCount, bool errorDiffusion, const RGBQUAD* palette, int important) {
    if (!m_pDib) return false;
    if (m_head.biBitCount < bitCount) return false;
    if (m_head.biBitCount == bitCount) {
        if (important == 0) return true;
        // At equal depth, an existing limit below the requested one already satisfies it: limited
        // to 16 and asked for 64, nothing is done.
        if (m_head.biClrImportant != 0 && static_cast<int>(m_head.biClrImportant) < important) return true;
    }

    CBmpImage reduced;
    // Must precede Allocate, as CopySettings does nothing once an image is held.
    reduced.CopySettings(*this);
    if (!reduced.Allocate(m_head.biWidth, m_head.biHeight, bitCount)) return false;
    // Allocate resets the header, so the limit is set after it, and before the pixel loop, where
    // it decides which entries WriteColor may pick.
    if (important != 0) reduced.LimitImportantColors(important);

    switch (bitCount) {
    case 1:
        if (palette) {
            reduced.CopyPalette(palette, 2);
        } else {
            Fill(reduced, 0, 0x000000);
            Fill(reduced, 1, 0xFFFFFF);
        }
        break;
    case 4:
        if (palette)
            reduced.CopyPalette(palette, 16);
        else
            reduced.SetStandardPalette();
        break;
    case 8:
        if (palette)
            reduced.CopyPalette(palette, 256);
        else
            reduced.SetStandardPalette();
        break;
    // Allocate would round other depths up, but they are refused here; the source is still
    // unchanged and the new image frees itself.
    default:
        return false;
    }

    const int width = m_head.biWidth;
    const int height = m_head.biHeight;
    for (int y = 0; y < height && GetEscape() == 0; ++y) {
        // Multiplied in 64 bits before dividing: row 150 of 200 reports 75.
        SetProgress(static_cast<int>(static_cast<std::int64_t>(y) * 100 / height));
        for (int x = 0; x < width; ++x) {
            const DWORD source = ReadColor(x, y);
            reduced.WriteColor(x, y, source);
            if (!errorDiffusion) continue;
            const DWORD got = reduced.ReadColor(x, y);
            // Signed difference between the wanted colour and the palette colour really stored.
            // The source already includes errors passed on from earlier pixels.
            const int er = Red(source) - Red(got);
            const int eg = Green(source) - Green(got);
            const int eb = Blue(source) - Blue(got);
            // Weights 7, 2, 4, 1 sixteenths to the right and the three pixels of the next row.
            const struct { int dx, dy, weight; } spread[] = {{1, 0, 7}, {-1, 1, 2}, {0, 1, 4}, {1, 1, 1}};
            for (const auto& s : spread) {
                const int px = x + s.dx, py = y + s.dy;
                // The share of a neighbour outside the image is dropped.
                if (!Inside(px, py)) continue;
                const DWORD c = ReadColor(px, py);
                // The error goes into this source image, not the reduced one, so the pixels ahead
                // are matched with it included. This needs the scan to run left to right and by
                // rising y, as the four neighbours must still be unread.
                WriteColor(px, py,
                           Rgb(AddClamped(Red(c), er, s.weight), AddClamped(Green(c), eg, s.weight),
                               AddClamped(Blue(c), eb, s.weight)));
            }
        }
    }

    if (m_head.biBitCount == 1) {
        Fill(reduced, 0, 0x000000);
        Fill(reduced, 1, 0xFFFFFF);
    }
    // Frees the old block but keeps this object's own progress and escape flags, which may still
    // be polled.
    TakeOver(reduced);
    return true;
}
