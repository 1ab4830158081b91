// What the module preset dialog's thumbnails and preview read of a listed preset file: its decoding into
// the older-family work area, the stacking order of its four images and the preview texts.
#pragma once

#include <string>

#include "moduledb/preset/preset_zol4.h"

// Decodes the preset file at path for module (link, id) into G_PresetZOL4, which is cleared first, so a
// file that cannot be opened leaves an empty preset; family-13 module files go through LoadPresetFile,
// the others are read (at most 2048 bytes) and decoded. Stacking words that are all 0 get their defaults.
// False when the file could not be opened.
bool DecodeListedPreset(int link, int id, bool moduleFile, int family, const std::string& path);

// Stacking words all 0 become the defaults: level words 0, 1, 2, 3, pair words 0, 1.
void ApplyStackingDefaults(tpresetzol4& p);

// The image drawn at each level 0 (bottom) .. 3 (top); -1 where stacking words out of range name none.
void PresetStackingLevels(const tpresetzol4& p, int levels[4]);

// Fitting an output of aspect ax:ay; no aspect (either word 0) counts as none.
inline bool HasAspect(const tpresetzol4& p) {
    return p.IDData[3] > 0 && p.IDData[4] > 0;
}

// "1024x768 (60Hz)NTSC", or for the custom mode "1360x768(60Hz)PAL"; parts out of the tables are empty.
std::string PresetResolutionText(const tpresetzol4& p);
// The module model of a preset's family ("ZOL-Duxel" ...); empty for family 0.
std::string PresetModelText(int family);
// The input source of image 0..3; empty where the family shows none or the source is out of its table.
std::string PresetSourceText(const tpresetzol4& p, int image);
// The frame colour of image 0..3 (0x00BBGGRR); false when its input number is out of the colour table.
bool PresetImageColour(const tpresetzol4& p, int image, DWORD* colour);
// Border colour f (0..2) of image 0..3 of the families with image blocks.
DWORD PresetBorderColour(const tpresetzol4& p, int image, int f);

// IDData entries of the decoded older-family preset that the drawings read.
namespace preset_entry {
constexpr int kFamily = 0, kStandard = 1, kMode = 2, kAspectX = 3, kAspectY = 4, kFullScreen = 11;
constexpr int kCustomWidth = 32, kCustomHeight = 33, kCustomRefresh = 34;
constexpr int kLevelWords = 43, kPairWords = 47, kTopImage = 49; // four level words, two pair words
constexpr int kCustomMode = 13;
inline int Image(int image, int offset) {
    return 60 + 30 * image + offset;
}
constexpr int kOpen = 0, kSource = 1, kImageFullScreen = 2, kToBack = 22;
} // namespace preset_entry
