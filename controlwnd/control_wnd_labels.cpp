// The control window's entry to the label renderer.
#include "controlwnd/control_wnd.h"
#include "osd/label_render.h"

void W_ControlWnd::RenderLabelBitmap(LOGFONT labelFont, LabelBits outBits, std::span<char16_t> labelText,
                                     int* outWidth, int* outHeight, BYTE renderMode, WORD sizeLimit) {
    ::RenderLabelBitmap(this, labelFont, outBits, labelText, outWidth, outHeight, renderMode, sizeLimit);
}
