// The bitmap label renderer: a label text as the one-bit whole-text bitmap (mode 0) or as the
// glyph table (mode 1) that bitmap-label modules take.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/win_gui_types.h"

// The caller's output buffer: the largest label bitmap or glyph table.
constexpr std::size_t LABEL_BITMAP_BYTES = 2174;
using LabelBits = std::span<BYTE, LABEL_BITMAP_BYTES>;

// The drawing surface, 640 x 120 pixels; pixels outside it count as blank.
constexpr int LABEL_SURFACE_WIDTH = 640;
constexpr int LABEL_SURFACE_HEIGHT = 120;

// Working limits of the glyph table.
constexpr int LABEL_MAX_GLYPHS = 30;
constexpr int LABEL_MAX_GLYPH_BYTES = 1024;

// What the renderer asks of a rasteriser: white text on black, drawn at y = 0.
class LabelSurface {
  public:
    virtual ~LabelSurface() = default;
    virtual SIZE Measure(std::u16string_view text) = 0; // with a maximum extent of 640
    virtual void Clear() = 0;                           // the whole surface black
    virtual void Draw(int x, std::u16string_view text) = 0;
    virtual COLORREF Pixel(int x, int y) = 0; // within the surface
};

// Renders `labelText` (UTF-16 units up to the first zero unit or the view's end) on `surface`.
// Mode 0 writes the bitmap and its size into outBits, *outWidth, *outHeight; mode 1 writes the
// glyph table and its byte size (*outWidth), and an empty text becomes " " in labelText; other
// modes write nothing. `italic` is the label font's italic byte; sizeLimit bounds the table (0: none).
void RenderLabelBitmap(LabelSurface& surface, bool italic, LabelBits outBits, std::span<char16_t> labelText,
                       int* outWidth, int* outHeight, BYTE renderMode, WORD sizeLimit);
