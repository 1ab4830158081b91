// The module's own character widths, by which label texts are measured before they are sent.
#include <algorithm>
#include <cstring>

#include "imagewnd/image_wnd.h"
#include "imagewnd/labels/label_tables.h"

// Measures a text in the module's own font by adding up per-character widths, so that lines can be
// cut to fit before they are sent. The position of a character in this string is its column in
// G_CharWidth, and TextPixelWidth joins the two; PloxFontHeightA supplies the matching PC font
// height.
const char G_WidthChars[93] =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz ~";

// Rows are size codes 2 to 6, columns the 92 characters of G_WidthChars in the same order.
// Inserting or moving a character there means changing all five rows here.
const int G_CharWidth[5][92] = {
    {// size code 2
     4,  8,  12, 12, 20, 14, 4,  8,  8,  8,  12, 6,  8,  6,  6,  12, 12, 12, 12, 12, 12, 12, 12,
     12, 12, 6,  6,  12, 12, 12, 12, 22, 16, 14, 14, 14, 12, 12, 16, 14, 4,  10, 14, 12, 16, 14,
     16, 12, 16, 14, 14, 12, 14, 16, 20, 14, 16, 14, 6,  6,  6,  10, 12, 8,  12, 12, 12, 12, 12,
     8,  12, 12, 4,  4,  10, 4,  16, 12, 12, 12, 12, 8,  12, 6,  12, 12, 20, 12, 12, 12, 6,  0},
    {// size code 3
     6,  8,  14, 14, 22, 16, 4,  8,  8,  10, 14, 6,  8,  6,  6,  14, 14, 14, 14, 14, 14, 14, 14,
     14, 14, 6,  6,  14, 14, 14, 14, 24, 14, 16, 18, 18, 16, 14, 18, 18, 6,  12, 16, 14, 18, 18,
     18, 16, 18, 18, 16, 14, 18, 14, 22, 14, 14, 14, 6,  6,  6,  10, 14, 16, 14, 14, 12, 14, 14,
     6,  14, 14, 6,  6,  12, 6,  22, 14, 14, 14, 14, 8,  14, 6,  14, 10, 18, 10, 10, 10, 6,  0},
    {// size code 4
     6,  10, 14, 14, 24, 18, 4,  8,  8,  10, 16, 8,  8,  8,  8,  14, 14, 14, 14, 14, 14, 14, 14,
     14, 14, 8,  8,  16, 16, 16, 14, 26, 18, 18, 18, 18, 18, 16, 20, 18, 6,  12, 18, 14, 22, 18,
     20, 18, 20, 18, 18, 14, 18, 18, 26, 14, 18, 14, 8,  8,  8,  10, 14, 8,  14, 14, 14, 14, 14,
     6,  14, 14, 6,  6,  14, 6,  22, 14, 14, 14, 14, 8,  14, 8,  14, 10, 18, 14, 14, 14, 8,  0},
    {// size code 5
     10, 10, 16, 16, 26, 20, 6,  10, 10, 12, 18, 8,  10, 8,  8,  16, 16, 16, 16, 16, 16, 16, 16,
     16, 16, 8,  8,  18, 18, 18, 16, 30, 18, 20, 22, 22, 20, 18, 22, 20, 6,  14, 20, 16, 22, 20,
     24, 20, 24, 22, 20, 18, 20, 18, 30, 18, 18, 16, 8,  8,  8,  10, 16, 10, 16, 16, 16, 16, 16,
     8,  16, 16, 6,  6,  14, 6,  26, 16, 16, 16, 16, 10, 16, 8,  16, 14, 22, 14, 14, 16, 8,  0},
    {// size code 6
     10, 12, 18, 18, 28, 22, 6,  10, 10, 12, 18, 8,  10, 8,  8,  18, 18, 18, 18, 18, 18, 18, 18,
     18, 18, 8,  8,  18, 18, 18, 18, 32, 22, 22, 24, 24, 22, 20, 24, 22, 6,  16, 22, 18, 26, 22,
     24, 22, 24, 22, 22, 18, 22, 22, 30, 22, 18, 18, 8,  8,  8,  14, 18, 10, 18, 18, 16, 18, 18,
     8,  18, 16, 8,  5,  16, 5,  26, 16, 18, 18, 18, 10, 16, 8,  16, 14, 22, 14, 14, 14, 8,  0},
};

const int G_PCFontHeightA[5] = {20, 32, 43, 48, 59};
const int G_PCFontHeightB[4] = {20, 30, 46, 57};

// Codes 5 and 6, which FitOSDLines lets through, take the last height of 59, the same as code 4.
int PloxFontHeightA(int sizeCode) {
    return G_PCFontHeightA[std::clamp(sizeCode, 0, 4)];
}

// Adds widths byte by byte over at most 32 bytes; a longer text is measured by its beginning. "A1"
// at size 2 gives 16 + 12 = 28. An empty text gives 0, and characters missing from G_WidthChars
// add nothing.
int W_ImageWnd::TextPixelWidth(std::string text, int sizeCode) {
    char work[32];
    const size_t n = std::min(text.size(), sizeof work);
    std::memcpy(work, text.data(), n);
    const int row = std::clamp(sizeCode, 2, 6) - 2; // sizes 0 and 1 measure as size 2
    int sum = 0;
    for (size_t k = 0; k < n; ++k) {
        // A zero byte must not reach strchr, which would find the string's terminator at index 92,
        // one past the last column of the width table.
        const char* hit = work[k] != 0 ? std::strchr(G_WidthChars, work[k]) : nullptr;
        if (hit) sum += G_CharWidth[row][hit - G_WidthChars];
    }
    return sum;
}
