// A hand-made rasteriser for the label renderer: given measurements, ink painted by the test.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "osd/label_bitmap.h"

// Stands in for a real drawing surface. Sizes come from a table, ink from the painter, and the
// counters and drawnAt let a test see how the renderer used it.
class GridSurface : public LabelSurface {
  public:
    // Paints the text drawn at x (y is always 0).
    using Painter = std::function<void(GridSurface&, int x, std::u16string_view text)>;

    // A text is looked up whole; if absent it gets the unit width per UTF-16 unit, so three units
    // measure 24 x 16 by default.
    SIZE Measure(std::u16string_view text) override {
        const auto it = sizes.find(std::u16string(text));
        return it != sizes.end() ? it->second : SIZE{unitWidth * LONG(text.size()), cellHeight};
    }
    void Clear() override {
        pixels.assign(std::size_t(LABEL_SURFACE_WIDTH * LABEL_SURFACE_HEIGHT), 0);
        ++clears;
    }
    // The position is recorded even without a painter, in which case nothing is inked.
    void Draw(int x, std::u16string_view text) override {
        drawnAt.push_back(x);
        if (painter) painter(*this, x, text);
    }
    // Reads beyond the surface are counted too and answer with the outside value.
    COLORREF Pixel(int x, int y) override {
        ++reads;
        if (x < 0 || y < 0 || x >= LABEL_SURFACE_WIDTH || y >= LABEL_SURFACE_HEIGHT) return outside;
        return pixels[std::size_t(y * LABEL_SURFACE_WIDTH + x)];
    }

    // Writes beyond the surface are dropped, so a painter may let ink run over an edge.
    void Set(int x, int y, COLORREF c = RGB(255, 255, 255)) {
        if (x >= 0 && y >= 0 && x < LABEL_SURFACE_WIDTH && y < LABEL_SURFACE_HEIGHT)
            pixels[std::size_t(y * LABEL_SURFACE_WIDTH + x)] = c;
    }
    void Fill(int left, int top, int right, int bottom, COLORREF c = RGB(255, 255, 255)) { // exclusive
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Set(x, y, c);
    }

    std::map<std::u16string, SIZE> sizes;
    LONG unitWidth = 8, cellHeight = 16;
    Painter painter;
    COLORREF outside = 0xFFFFFFFF; // what the layer's GetPixel answers beyond the surface
    std::vector<COLORREF> pixels =
        std::vector<COLORREF>(std::size_t(LABEL_SURFACE_WIDTH * LABEL_SURFACE_HEIGHT));
    std::vector<int> drawnAt;
    int clears = 0, reads = 0;
};
