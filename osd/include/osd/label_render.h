// The label renderer on the layer's device contexts.
#pragma once

#include "osd/label_bitmap.h"
#include "platform/dc.h"

class CWnd;

// The rasteriser seam over a memory context that holds the 640 x 120 surface, the label font
// selected, white text on an opaque black background.
class DcLabelSurface : public LabelSurface {
  public:
    explicit DcLabelSurface(CDC& dc) : m_dc(dc) {}
    SIZE Measure(std::u16string_view text) override;
    void Clear() override;
    void Draw(int x, std::u16string_view text) override;
    COLORREF Pixel(int x, int y) override;

  private:
    CDC& m_dc;
};

// The renderer's set-up: the client area of `reference` (none: no window) as the reference
// context, a compatible memory context and 640 x 120 bitmap, the font made from labelFont; all
// of them are released before it returns.
void RenderLabelBitmap(CWnd* reference, LOGFONT labelFont, LabelBits outBits, std::span<char16_t> labelText,
                       int* outWidth, int* outHeight, BYTE renderMode, WORD sizeLimit);
