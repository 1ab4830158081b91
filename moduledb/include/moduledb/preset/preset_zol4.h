// The decoded preset of the older families (type codes with bit 7 and a family below 15), and the
// decoder of their binary preset file image.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"
#include "moduledb/preset/preset_file_image.h"

constexpr int kZOL4Values = 1024;

// Members carry the key names of the INI form of these presets.
struct tpresetzol4 {
    int IDData[kZOL4Values];            // module and window values by index
    double ImageWndSideRate[40];        // 10 per window: left, top, right, bottom rates first
    double ImageWndCropSideRate[80];    // 20 per window
    std::string OSDString[4][4];        // per window, four OSD text lines
    std::string RouterSourceOSD[10][4]; // per router source, four OSD text lines
    int RouterOSDx[10];
    int RouterOSDy[10];
    int RouterOSDnChar[10];
    int RouterOSDSize[10];
    int RouterOSDFontColor[10];
    int RouterOSDFontBackGroundColor[10];

    // Family 15 only: the clock window rates (left, top, right, bottom); the clock label name is
    // G_PresetOSDExtra[0].
    double ClockRate[4];
};
extern tpresetzol4 G_PresetZOL4;

struct tmodule;

// Entries 73 + 30v to 75 + 30v of windows 0..3 (the box's text and background palette indices and the
// value after them) as module m holds them, or the windows' defaults where it holds none: the PC keeps
// them, and only the label records of families 8 and 9 carry them in a file.
void KeepBoxColourEntries(const tmodule& m, int* d);

// Decodes G_PresetFileImage for module id of the link into G_PresetZOL4 and returns the offset of
// its closing block. Bytes past the image read as 0 and texts are cut at its end.
int DecodePresetZOL4(int link, int id);

// Converts a file image in the family-15 layout for module id of the link into G_PresetZOL4. The image
// holds at least kConvertImageSize bytes (the loader's buffer); nothing past it is read.
constexpr int kConvertImageSize = 20480;
void ConvertPresetToZOL4(int link, int id, const BYTE* image);
