// The renderer's drawing surface: a memory context compatible with a window's client area.
#include "osd/label_render.h"

#include "platform/wnd.h"

namespace {

// Lets the label renderer draw and read back text through GDI without knowing about it.
// RenderLabelBitmap sets up an off-screen bitmap, wraps its context in a DcLabelSurface, passes
// that to the overload that takes a surface, and then releases everything.
const char16_t* Units(std::u16string_view text) {
    return text.empty() ? u"" : text.data();
}

} // namespace

// With a null fit pointer the width argument sets no limit, so the size covers the whole text.
SIZE DcLabelSurface::Measure(std::u16string_view text) {
    SIZE size;
    GetTextExtentExPointW(&m_dc, Units(text), int(text.size()), LABEL_SURFACE_WIDTH, nullptr, nullptr, &size);
    return size;
}

void DcLabelSurface::Clear() {
    m_dc.FillSolidRect(0, 0, LABEL_SURFACE_WIDTH, LABEL_SURFACE_HEIGHT, RGB(0, 0, 0));
}

void DcLabelSurface::Draw(int x, std::u16string_view text) {
    TextOutW(&m_dc, x, 0, Units(text), int(text.size()));
}

COLORREF DcLabelSurface::Pixel(int x, int y) {
    return m_dc.GetPixel(x, y);
}

void RenderLabelBitmap(CWnd* reference, LOGFONT labelFont, LabelBits outBits, std::span<char16_t> labelText,
                       int* outWidth, int* outHeight, BYTE renderMode, WORD sizeLimit) {
    CFont font;
    font.CreateFontIndirect(&labelFont);
    CDC* client = reference ? reference->GetDC() : nullptr;
    {
        CDC memory;
        memory.CreateCompatibleDC(client);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(client, LABEL_SURFACE_WIDTH, LABEL_SURFACE_HEIGHT);
        CBitmap* oldBitmap = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, LABEL_SURFACE_WIDTH, LABEL_SURFACE_HEIGHT, RGB(0, 0, 0));
        CFont* oldFont = memory.SelectObject(&font);
        // White text on the same black that Clear() paints, so text stands out from background in
        // Pixel().
        memory.SetBkMode(OPAQUE);
        memory.SetBkColor(RGB(0, 0, 0));
        memory.SetTextColor(RGB(255, 255, 255));
        DcLabelSurface surface(memory);
        RenderLabelBitmap(surface, labelFont.lfItalic != 0, outBits, labelText, outWidth, outHeight,
                          renderMode, sizeLimit);
        // GDI objects must not be deleted while selected, so the old font and bitmap go back in
        // first.
        memory.SelectObject(oldFont);
        memory.SelectObject(oldBitmap);
        memory.DeleteDC();
        bitmap.DeleteObject();
    }
    font.DeleteObject();
    if (client) reference->ReleaseDC(client);
}
