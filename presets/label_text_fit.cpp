/*
 * Measures text in an off-screen DC with a temporary Arial font, and shortens a label from its end
 * until that measurement fits.
 */
#include "presets/label_text_fit.h"

#include <cstring>

#include "platform/ansi_code_page.h"
#include "platform/dc.h"

int LabelTextWidth(const std::string& text, int height) {
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "Arial");
    // A negative lfHeight asks for the character height; a positive one would mean the cell
    // height.
    lf.lfHeight = -height;
    CFont font;
    font.CreateFontIndirect(&lf);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&font);
    const int width = dc.GetTextExtent(AnsiToUtf16(text)).cx;
    if (old != nullptr) dc.SelectObject(old);
    return width;
}

void FitLabelText(std::string* text, int height) {
    if (text->size() > kLabelTextMaxChars) text->resize(kLabelTextMaxChars);
    while (!text->empty() && LabelTextWidth(*text, height) > kLabelTextMaxWidth)
        text->pop_back();
}
