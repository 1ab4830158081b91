// Tables and small rules of the Setting OSD dialog.
#pragma once

#include <string>

#include "platform/win_gui_types.h"

// OSD firmware from which family 15 has four label sizes.
constexpr DWORD kFourSizesOSD = 0x20070723;

// Preview font heights of the older families by the stored size value 2 to 6.
constexpr int G_OsdTextHeightTable[7] = {-10, -10, -11, -12, -13, -15, -16};

// Product mode 3 colour presets; index 0 is Custom (the RGB fields are used).
constexpr const char* kPresetNames[9] = {"Custom",  "Red",  "Green", "Blue",  "Yellow",
                                         "Magenta", "Cyan", "Black", "White "};
constexpr BYTE G_LabelPresetColors[9][3] = {{0, 0, 0},     {254, 0, 0},   {0, 254, 0},
                                            {0, 0, 254},   {254, 254, 0}, {254, 0, 254},
                                            {0, 254, 254}, {0, 0, 0},     {254, 254, 254}};

// The older families' palette: indices 0 to 52; out of range the defaults (white on blue).
constexpr int kPaletteEntries = 53;
constexpr int kDefaultFontColor = 39, kDefaultBackColor = 5;
inline int PaletteIndexOr(int index, int fallback) {
    return index >= 0 && index < kPaletteEntries ? index : fallback;
}

// The transparency value as shown: "%d", or in product mode 3 "%.2f " of (value + 1) x 6.25.
std::string TransparencyText(int value);
// Family 15 after 0x20060101, or a type-17 module that takes bitmap labels.
bool ModuleTakesBmpLabels(int link, int id);
// Type 17 from 0x20080204 with the board code 0x6730.
bool Type17TakesBmpLabels(int link, int id);
// UTF-16 units of a label field up to its zero (at most 63).
int Utf16Units(const BYTE* field);
// The ANSI line of a label field up to its zero, within `bytes`.
std::string AnsiLine(const BYTE* field, int bytes);
// The default name of a label that cannot become a text label.
std::string DefaultLabelName(int type, int subType, int image);
