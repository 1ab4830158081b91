// The whole-text bitmap and the glyph table, over the rasteriser seam.
#include "osd/label_bitmap.h"

#include <algorithm>
#include <vector>

namespace {

// Reads the surface; pixels outside 640 x 120 are blank (the surface answers CLR_INVALID there).
class PixelReader {
  public:
    // Keeps a reference only, so the surface must outlive the reader. Later Clear and Draw calls
    // are seen through the same reader.
    explicit PixelReader(LabelSurface& surface) : m_surface(surface) {}
    COLORREF At(int x, int y) const {
        // CLR_INVALID has every channel set, so without this check pixels past the edge would
        // count as ink, and the widening in RenderWholeText would not stop at column 640.
        if (x < 0 || y < 0 || x >= LABEL_SURFACE_WIDTH || y >= LABEL_SURFACE_HEIGHT) return 0;
        return m_surface.Pixel(x, y);
    }

  private:
    LabelSurface& m_surface;
};

// The three ink tests: the whole-text bitmap, the glyph cell scans, the glyph bits.
bool AnyChannel(COLORREF c) {
    return GetRValue(c) || GetGValue(c) || GetBValue(c);
}
bool CellInk(COLORREF c) {
    return GetRValue(c) || (GetGValue(c) && GetBValue(c));
}
// The tests get stricter in order: whatever passes here also passes CellInk, and whatever passes
// CellInk passes AnyChannel. A bit stored for a glyph therefore always lies inside the ink box
// CutGlyph found.
bool AllChannels(COLORREF c) {
    return GetRValue(c) && GetGValue(c) && GetBValue(c);
}

constexpr int kBitmapBytes = int(LABEL_BITMAP_BYTES);

// Units up to the first zero unit, within the view.
std::size_t TextLength(std::span<const char16_t> text) {
    return std::size_t(std::find(text.begin(), text.end(), u'\0') - text.begin());
}

// Looks at the 32 columns from `left` on, the width of one growth step in RenderWholeText.
bool StripHasInk(const PixelReader& px, int left, int rows) {
    for (int y = 0; y < rows; ++y)
        for (int x = left; x < left + 32; ++x)
            if (AnyChannel(px.At(x, y))) return true;
    return false;
}

// Draws twice: a first pass to settle the width, then a second, centred in the final width, from
// which the bits are read. `W / 8 * cy` stays within kBitmapBytes, which keeps the writes at the
// end inside the buffer.
void RenderWholeText(LabelSurface& surface, LabelBits out, std::u16string_view text, int* outWidth,
                     int* outHeight) {
    const PixelReader px(surface);
    const SIZE size = surface.Measure(text);
    const int cx = size.cx, cy = size.cy;
    // A multiple of 32 that leaves 16 to 47 spare columns: a measured width of 112 gives 128, and
    // 113 gives 160.
    int W = ((cx + 15) / 32 + 1) * 32;
    surface.Draw((W - cx) / 2, text);

    bool fixed = false;
    // Too large a bitmap loses 32 columns at a time, possibly ending narrower than the text.
    // `fixed` then keeps the next loop from widening it again.
    while (W / 8 * cy > kBitmapBytes) {
        W -= 32;
        fixed = true;
    }
    // A text that overhangs its measured width (italic) gets more columns while they fit.
    while (!fixed && StripHasInk(px, W, cy)) {
        W += 32;
        if (W / 8 * cy > kBitmapBytes) {
            W -= 32;
            fixed = true;
        }
    }

    *outWidth = W;
    *outHeight = cy;
    std::fill(out.begin(), out.end(), BYTE(0));
    // The first pass was drawn at another offset, and its pixels would otherwise mix with the
    // final text.
    surface.Clear();
    // When the width was cut below the text's, the difference is negative; starting at 0 keeps the
    // beginning of the text and loses its end.
    surface.Draw(std::max(0, (W - cx) / 2), text);
    const int rowBytes = W / 8;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < W; ++x)
            if (AnyChannel(px.At(x, y))) out[std::size_t(y * rowBytes + x / 8)] |= BYTE(1u << (x % 8));
}

struct Glyph {
    BYTE width = 0, verticalMargins = 0, horizontalMargins = 0;
    std::vector<BYTE> bits;
};

// Italic advance: two columns past the last inked one, found by a run of 20 blank columns.
int ItalicAdvance(const PixelReader& px, int h) {
    bool inked = false;
    int blank = 0, x = 0;
    for (; x < 256; ++x) {
        bool ink = false;
        for (int y = 0; y < h && !ink; ++y)
            ink = CellInk(px.At(x, y));
        if (ink) {
            inked = true;
            blank = 0;
        } else if (inked && ++blank == 20) {
            break;
        }
    }
    // With the last ink in column 30 the run ends at x = 50, giving 32. If no run of 20 is found,
    // x is 256 and the result 238.
    return (x - 18) & 0xFF;
}

// Trims the blank border of a w x h cell and packs the rest. Ink in columns 3 to 14 and rows 5 to
// 24 of a 20 x 30 cell leaves 12 x 20 pixels, or 30 bytes.
Glyph CutGlyph(const PixelReader& px, int w, int h) {
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (CellInk(px.At(x, y))) {
                if (top < 0) top = y;
                bottom = y;
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
            }
    int mTop, mBottom, mLeft, mRight;
    if (top < 0) { // no ink: a space keeps its cell as margins
        mTop = mBottom = std::min(h / 2, 15);
        mLeft = mRight = std::min(w / 2, 15);
    } else {
        // Each margin shares a byte with its opposite, four bits apiece, hence the cap of 15.
        // Blank space beyond that stays in the glyph's bits.
        mTop = std::min(top, 15);
        mBottom = std::min(h - 1 - bottom, 15);
        mLeft = std::min(left, 15);
        mRight = std::min(w - 1 - right, 15);
    }
    Glyph g;
    const int W = (w - mLeft - mRight) & 0xFF, H = (h - mTop - mBottom) & 0xFF;
    g.width = BYTE(W);
    g.verticalMargins = BYTE(mBottom << 4 | mTop);
    g.horizontalMargins = BYTE(mRight << 4 | mLeft);
    g.bits.assign(std::size_t((W * H + 7) / 8), 0);
    if (g.bits.size() > std::size_t(LABEL_MAX_GLYPH_BYTES)) return g; // refused whole: no bits needed
    // `j` runs on across rows without padding: in a glyph 12 wide, the second row starts at bit 4
    // of the second byte.
    int j = 0;
    for (int y = mTop; y < mTop + H; ++y)
        for (int x = mLeft; x < mLeft + W; ++x, ++j)
            if (AllChannels(px.At(x, y))) g.bits[std::size_t(j / 8)] |= BYTE(1u << (j % 8));
    return g;
}

// Builds a three-byte header, a two-byte offset per glyph, then each glyph's three metric bytes
// and bits. Glyphs are collected first because the offsets depend on how many are accepted.
void RenderGlyphTable(LabelSurface& surface, bool italic, LabelBits out, std::u16string_view text,
                      int* outWidth, WORD sizeLimit) {
    const PixelReader px(surface);
    std::fill_n(out.begin(), 1024, BYTE(0));
    // The table stays within the caller's buffer; a limit of 0 sets no other bound.
    const int limit = sizeLimit == 0 ? kBitmapBytes : std::min<int>(sizeLimit, kBitmapBytes);
    std::vector<Glyph> glyphs;
    int offset = 0, h = 0;
    for (const char16_t unit : text) {
        const std::u16string_view one(&unit, 1);
        surface.Clear();
        const SIZE size = surface.Measure(one);
        surface.Draw(0, one);
        h = size.cy & 0xFF;
        // An italic space has no ink for ItalicAdvance to find, so it takes its measured width.
        const int w = (!italic || unit == u' ') ? (size.cx & 0xFF) : ItalicAdvance(px, h);
        Glyph g = CutGlyph(px, w, h);
        const int n = int(glyphs.size()), s = int(g.bits.size());
        // Each glyph costs five bytes besides its bits: two of offset, three of metrics. The first
        // one that does not fit ends the table, so the text is cut there and *outWidth keeps the
        // size up to the last accepted glyph.
        if (n >= LABEL_MAX_GLYPHS || s > LABEL_MAX_GLYPH_BYTES || 3 + 5 * (n + 1) + offset + s > limit) break;
        offset += s;
        glyphs.push_back(std::move(g));
        *outWidth = 3 + 5 * int(glyphs.size()) + offset;
    }

    const int n = int(glyphs.size());
    out[0] = BYTE(h);
    out[1] = 0;
    out[2] = BYTE(n);
    // Glyph data starts right after the offsets. Two glyphs of 30 and 40 bytes lie at 7 and 40,
    // and the table ends at 83, the same size as counted above.
    std::size_t at = std::size_t(3 + 2 * n);
    for (int k = 0; k < n; ++k) {
        out[std::size_t(3 + 2 * k)] = BYTE(at & 0xFF);
        out[std::size_t(4 + 2 * k)] = BYTE(at >> 8);
        const Glyph& g = glyphs[std::size_t(k)];
        out[at++] = g.width;
        out[at++] = g.verticalMargins;
        out[at++] = g.horizontalMargins;
        std::copy(g.bits.begin(), g.bits.end(), out.begin() + std::ptrdiff_t(at));
        at += g.bits.size();
    }
}

} // namespace

// Mode 0 makes the whole-text bitmap, mode 1 the glyph table; other modes leave the outputs
// untouched. In mode 1 *outWidth receives the table's size in bytes and *outHeight is not written.
void RenderLabelBitmap(LabelSurface& surface, bool italic, LabelBits outBits, std::span<char16_t> labelText,
                       int* outWidth, int* outHeight, BYTE renderMode, WORD sizeLimit) {
    if (renderMode > 1) return;
    const std::size_t n = TextLength(labelText) % 256;
    std::u16string_view text(labelText.data(), n);
    surface.Clear();
    if (renderMode == 0) {
        RenderWholeText(surface, outBits, text, outWidth, outHeight);
        return;
    }
    if (n == 0) { // an empty text is sent as one space
        // The space is also written back to the caller's text when there is room for it and its
        // zero.
        if (labelText.size() >= 2) {
            labelText[0] = u' ';
            labelText[1] = u'\0';
        }
        text = u" ";
    }
    RenderGlyphTable(surface, italic, outBits, text, outWidth, sizeLimit);
}
