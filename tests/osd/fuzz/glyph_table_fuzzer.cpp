// libFuzzer target: the renderer over random grids, texts, modes and size limits. The tables stay
// within the 2174 bytes and walk back to their size; the text view is never overrun.
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "grid_surface.h"

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
};

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    const BYTE mode = BYTE(in.Byte() % 3);
    const bool italic = in.Byte() & 1;
    const WORD limit = WORD(in.Byte() | in.Byte() << 8);
    const std::size_t length = in.Byte(), capacity = std::size_t(in.Byte()) % (length + 2);

    // Eight glyph kinds: measured cell, one ink box and its colour.
    struct Kind {
        SIZE cell;
        int left, top, right, bottom;
        COLORREF colour;
    };
    std::array<Kind, 8> kinds;
    GridSurface grid;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        Kind& g = kinds[k];
        g.cell = {in.Byte(), LONG(in.Byte())};
        g.left = in.Byte();
        g.top = in.Byte();
        g.right = g.left + in.Byte();
        g.bottom = g.top + in.Byte() % 140;
        const BYTE c = in.Byte();
        g.colour = RGB(c & 1 ? 255 : 0, c & 2 ? 255 : 0, c & 4 ? 255 : 0);
        grid.sizes[std::u16string(1, k == 0 ? u' ' : char16_t(u'A' + k))] = g.cell;
    }
    const LONG wholeWidth = in.Byte() << 2 | in.Byte(), wholeHeight = in.Byte() % 160;
    const int overhang = in.Byte();

    // The caller's units live in their own allocation, so reading past the view is caught.
    auto units = std::make_unique<char16_t[]>(capacity + 1);
    std::u16string text;
    for (std::size_t i = 0; i < capacity; ++i) {
        const BYTE b = in.Byte();
        units[i] = b == 0xFF ? u'\0' : (b % 8 == 0 ? u' ' : char16_t(u'A' + b % 8));
        text.push_back(units[i]);
    }
    grid.sizes[text] = {wholeWidth, wholeHeight};
    grid.painter = [&](GridSurface& g, int x, std::u16string_view drawn) {
        if (drawn.size() != 1) {
            g.Fill(x, 0, x + int(wholeWidth) + overhang, int(wholeHeight));
            return;
        }
        const Kind& k = kinds[drawn[0] == u' ' ? 0 : std::size_t(drawn[0] - u'A')];
        g.Fill(x + k.left, k.top, x + k.right, k.bottom, k.colour);
    };

    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    int width = -1, height = -1;
    RenderLabelBitmap(grid, italic, bits, std::span<char16_t>(units.get(), capacity), &width, &height, mode,
                      limit);
    if (mode == 0) {
        Check(width >= 0 && width % 32 == 0 && width / 8 * height <= int(LABEL_BITMAP_BYTES));
        for (std::size_t i = std::size_t(width / 8 * height); i < bits.size(); ++i)
            Check(bits[i] == 0);
    } else if (mode == 1) {
        const int n = bits[2];
        Check(n <= LABEL_MAX_GLYPHS);
        // Records back to back from 3 + 2N, each 3 bytes and at most 1024 bytes of bits.
        int next = 3 + 2 * n;
        for (int k = 0; k < n; ++k) {
            const int at = bits[std::size_t(3 + 2 * k)] | bits[std::size_t(4 + 2 * k)] << 8;
            Check(k == 0 ? at == next : at >= next + 3 && at <= next + 3 + LABEL_MAX_GLYPH_BYTES);
            next = at;
        }
        Check(n == 0 ? width == -1 : width >= next + 3 && width <= int(LABEL_BITMAP_BYTES));
        Check(limit == 0 || n == 0 || width <= limit);
    } else {
        Check(width == -1 && height == -1);
    }
    return 0;
}
