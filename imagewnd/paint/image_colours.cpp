// Colour tables of the image windows.
#include "imagewnd/paint/image_colours.h"

// Holds the fixed colours that the image windows draw with and the lookups that turn indices into
// them. The box colours form one index range split over two tables, 0 to 15 here and 16 to 52 in a
// file-local tail, and BoxPaletteColour joins them. FourWindowBoxColours gives indices into that
// range and not colours, so its results have to go through BoxPaletteColour. The two colour
// lookups replace an index out of range by entry 0, while code that reads a table directly must
// keep to its bounds itself.
const COLORREF G_BoxPalette[16] = {RGB(0, 0, 0),     RGB(144, 47, 0), RGB(48, 48, 0),   RGB(0, 48, 0),
                                   RGB(0, 47, 96),   RGB(0, 0, 127),  RGB(48, 48, 144), RGB(47, 47, 47),
                                   RGB(127, 0, 0),   RGB(255, 95, 0), RGB(127, 127, 0), RGB(0, 127, 0),
                                   RGB(0, 127, 127), RGB(0, 0, 255),  RGB(96, 96, 144), RGB(127, 127, 127)};

// ImageFrameRings masks its image number with 7 before reading this table, so it has to keep eight
// entries.
const COLORREF G_WindowColour[8] = {RGB(255, 0, 0), RGB(0, 255, 0),  RGB(0, 0, 255), RGB(255, 255, 0),
                                    RGB(0, 0, 0),   RGB(144, 47, 0), RGB(48, 48, 0), RGB(0, 48, 0)};

// VgaInputColour checks against a literal 10, which has to change together with the number of
// entries.
const COLORREF G_VgaInputColour[10] = {
    RGB(255, 0, 0),     RGB(255, 0, 255), RGB(0, 0, 255),   RGB(0, 128, 0), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 255, 255), RGB(128, 0, 128), RGB(0, 255, 0), RGB(255, 255, 0)};

// LabelStripColours reads entries 1 to 8 by four-bit indices; there, index 0 means that the label
// keeps its own RGB colour.
const COLORREF G_LabelPaletteMode3[9] = {RGB(255, 255, 255), RGB(254, 0, 0),   RGB(0, 254, 0),
                                         RGB(0, 0, 254),     RGB(254, 254, 0), RGB(254, 0, 254),
                                         RGB(0, 254, 254),   RGB(0, 0, 0),     RGB(254, 254, 254)};

namespace {

// Fixed palette entries of the four-window boxes: pair 0/1 olive text, pair 2/3 teal text, and
// the VGA inputs of family 11 gray text, all on black.
constexpr int kPairText[2] = {10, 12};
// An index into G_BoxPalette, like its neighbours: entry 15 is RGB(127, 127, 127), entry 10 is
// RGB(127, 127, 0) and entry 12 is RGB(0, 127, 127).
constexpr int kVgaText = 15;
constexpr int kBoxBack = 0;

// The OSD palette after the sixteen box entries: the rest of the 8 x 5 grid (16-39), ten unused
// blacks (40-49) and the three filter colours (50-52).
constexpr COLORREF kOsdPaletteTail[37] = {RGB(255, 0, 0),
                                          RGB(255, 159, 0),
                                          RGB(144, 207, 0),
                                          RGB(48, 144, 96),
                                          RGB(48, 207, 207),
                                          RGB(48, 96, 255),
                                          RGB(127, 0, 127),
                                          RGB(144, 144, 144),
                                          RGB(255, 0, 255),
                                          RGB(255, 192, 0),
                                          RGB(255, 255, 0),
                                          RGB(0, 255, 0),
                                          RGB(0, 255, 255),
                                          RGB(0, 192, 255),
                                          RGB(144, 47, 96),
                                          RGB(191, 191, 191),
                                          RGB(255, 144, 207),
                                          RGB(255, 192, 144),
                                          RGB(255, 255, 144),
                                          RGB(207, 255, 207),
                                          RGB(192, 255, 255),
                                          RGB(144, 207, 255),
                                          RGB(192, 144, 255),
                                          RGB(255, 255, 255),
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          0,
                                          RGB(212, 208, 200),
                                          0,
                                          RGB(0, 0, 127)};

} // namespace

// Index 16 is the first tail entry, RGB(255, 0, 0), and 52 is the last, RGB(0, 0, 127). A negative
// index or one past 52 gives black.
COLORREF BoxPaletteColour(int index) {
    if (index >= 0 && index < 16) return G_BoxPalette[index];
    if (index >= 16 && index < 53) return kOsdPaletteTail[index - 16];
    return G_BoxPalette[0];
}

// An input outside 0 to 9 gets the red of entry 0 and so looks the same as input 0.
COLORREF VgaInputColour(int input) {
    return G_VgaInputColour[input >= 0 && input < 10 ? input : 0];
}

// Images go in pairs by image / 2, and its low bit alternates the text index: images 0 and 1 get
// 10, images 2 and 3 get 12. In family 11 the even images get 15 instead, so image 2 gets 15 and
// image 3 still gets 12.
void FourWindowBoxColours(int family, int image, int* text, int* back) {
    *text = family == 11 && image % 2 == 0 ? kVgaText : kPairText[(image / 2) & 1];
    *back = kBoxBack;
}
