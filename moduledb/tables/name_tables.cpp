/*
 * Holds the display names, colours and pixel heights that other code looks up by number, plus two
 * small lookups, BrennicModeNameOf and MeterWidthCode. Position is meaning here: a stored code is
 * used as an index, sometimes after an offset or through a second table, so entries must not be
 * reordered or removed. The arrays do no range check, and callers must do it first. Where an array
 * is larger than its initialiser, the remaining strings are empty. The output size lists are not
 * const, so code elsewhere is able to change them.
 */
#include "moduledb/tables/name_tables.h"

#include <algorithm>

const std::string G_BaudRateName[11] = {"300 bps",   "600 bps",   "1200 bps",  "2400 bps",
                                        "4800 bps",  "9600 bps",  "14400 bps", "19200 bps",
                                        "38400 bps", "57600 bps", "115200 bps"};
const std::string G_VideoStandardName[2] = {"NTSC", "PAL"};
const std::string G_SourceName[4] = {"Source1", "Source2", "Source3", "Source4"};
const std::string G_VideoInputName[3] = {"CV", "Y/C", "Y/Cb/Cr"};
const std::string G_ComputerInputName[3] = {"Analog Vga", "DVI", "YUV"};
const std::string G_VGAInputName[8] = {"VGA1", "VGA2", "VGA3", "VGA4", "VGA5", "VGA6", "VGA7", "VGA8"};
// Swaps the first two positions and keeps the third. The mapping is its own inverse: 0 gives 1 and
// 1 gives 0.
const int G_VideoInputIndex[3] = {1, 0, 2};
namespace {
// Red sits in the lowest byte, the order of a Windows COLORREF and not of a web colour: Rgb(255,
// 255, 0) is 0x0000FFFF.
constexpr DWORD Rgb(DWORD r, DWORD g, DWORD b) {
    return r | (g << 8) | (b << 16);
}
} // namespace
const DWORD G_ImageColour[4] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0)};
const DWORD G_SourceColour[10] = {Rgb(255, 0, 0),     Rgb(255, 0, 255),   Rgb(0, 0, 255),   Rgb(0, 128, 0),
                                  Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(0, 255, 255), Rgb(128, 0, 128),
                                  Rgb(0, 255, 0),     Rgb(255, 255, 0)};
const std::string G_ImageName[4] = {"Image1", "Image2", "Image3", "Image4"};

// The index matches the style numbers that LayoutOf tests, for example 13 for RUV, 18 for Ostrell
// and 19 for TEQ. Bit 0x80 has to be masked off first, as the last index is 20. Some names occur
// twice (RUV_800 is at 15 and 20), so a name cannot be turned back into one style.
const std::string G_ModuleFamilyName[21] = {
    "ZOL-4e",    "ZOL-4d",    "ZOL4-Sorel",        "ZOL-Evrin",  "ZOL-Dovra",  "ZOL4-Sorel",  "ZOL-Evrin",
    "ZOL-Dovra", "ZOL-Duxil", "4-Tarn/ZOL-Cirrel", "ZOL-Harlen", "4-Tarn-8x2", "ZOL4-128DVI", "RUV",
    "RUV_1d",    "RUV_800",   "RUV_8016",          "ZOL-800",    "Ostrell",    "TEQ-80",      "RUV_800"};

// GetOutputModeName reads this with the mode minus 2, so mode 14 gives entry 12, "1080i 50Hz".
// Entry 23 is "Unknown", and the six after it are blank, which makes modes 26 to 31 give an empty
// name.
const std::string G_SDIFormatName[30] = {"SD_525",
                                         "SD_625",
                                         "720p 23.98Hz",
                                         "720p 24Hz",
                                         "720p 25Hz",
                                         "720p 29.97Hz",
                                         "720p 30Hz",
                                         "720p 50Hz",
                                         "720p 59.94Hz",
                                         "720p 60Hz",
                                         "1080 psf 23.98Hz",
                                         "1080 psf 24Hz",
                                         "1080i 50Hz",
                                         "1080i 59.94Hz",
                                         "1080i 60Hz",
                                         "1080p 23.98Hz",
                                         "1080p 24Hz",
                                         "1080p 25Hz",
                                         "1080p 29.97Hz",
                                         "1080p 30Hz",
                                         "1080p 50Hz",
                                         "1080p 59.94Hz",
                                         "1080p 60Hz",
                                         "Unknown",
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         ""};

// The same names in the same order as the first 24 entries of G_SDIFormatName; a change to one
// probably belongs in the other too.
const std::string G_BrennicModeName[24] = {
    "SD_525",        "SD_625",        "720p 23.98Hz", "720p 24Hz",     "720p 25Hz",        "720p 29.97Hz",
    "720p 30Hz",     "720p 50Hz",     "720p 59.94Hz", "720p 60Hz",     "1080 psf 23.98Hz", "1080 psf 24Hz",
    "1080i 50Hz",    "1080i 59.94Hz", "1080i 60Hz",   "1080p 23.98Hz", "1080p 24Hz",       "1080p 25Hz",
    "1080p 29.97Hz", "1080p 30Hz",    "1080p 50Hz",   "1080p 59.94Hz", "1080p 60Hz",       "Unknown"};

const std::string* BrennicModeNameOf(int v) {
    // Null means a mode outside 0 to 25, so the caller must test the result. The pointer refers to
    // the static table and must not be freed.
    if (v < 0 || v > 25) return nullptr;
    // Modes 0 and 1 share entry 0 with mode 2. From there the offset is 2: mode 14 gives entry 12,
    // "1080i 50Hz", and mode 25 gives entry 23, "Unknown".
    return &G_BrennicModeName[v < 2 ? 0 : v - 2];
}

const std::string G_AudioSourceKindName[2] = {"AES", "SDI"};
// The first four entries are numbered groups; index 4 is the AES / AA input instead of a fifth
// group.
const std::string G_AudioGroupName[5] = {"Group 1", "Group 2", "Group 3", "Group 4", "AES / AA"};
const std::string G_AudioChannelNumber[4] = {"1", "2", "3", "4"};
const std::string G_AudioChannelName[4] = {"Master Left Channel", "Master Right Channel",
                                           "Secondary Left Channel", "Secondary Right Channel"};
const std::string G_AudioMasterName[2] = {"Master Channel", "Secondary Channel"};
const std::string G_AudioSideName[4] = {"Left Channel", "Right Channel", "", ""};

// Entries 0 to 62 are filled and the rest are empty strings. ResolutionNameOfIndex does not index
// this by output mode directly but through G_ModeNameIndex. Spelling varies, with an upper-case X
// in some sizes and trailing spaces in the two LMD 322 entries, so a comparison by text has to use
// the exact string.
const std::string G_ResolutionName[255] = {
    "800x600 (60Hz)",
    "1024x768 (60Hz)",
    "1280x1024 (60Hz)",
    "1600x1200 (60Hz)",
    "1024x768 (75Hz)",
    "1280x1024 (75Hz)",
    "1024x768 (85Hz)",
    "1280x1024 (85Hz)",
    "852X480 (60Hz)",
    "852x480 (75Hz)",
    "1360X768 (60Hz)",
    "1360x768 (75Hz)",
    "1280x768 (60Hz)",
    "1280x720 (60Hz)",
    "768x1280 (60Hz)",
    "768x1366 (60Hz)",
    "1920x1080 (1080p)(60Hz)",
    "JVC 1400x1050 (60Hz)",
    "1920x1080 (1080p)(50Hz)",
    "1024x768 (50Hz)",
    "1280x768 (50Hz)",
    "1280x1024 (50Hz)",
    "1280x720 (50Hz)",
    "JVC 1400x1050 (50Hz)",
    "1400x1050 (50Hz)",
    "1400x1050 (60Hz)",
    "LMD 230 1280x768 (60Hz)",
    "1920x1200 (50Hz)",
    "1920x1200 (60Hz)",
    "1360X768 (50Hz)",
    "1600x1200 (50Hz)",
    "1680x1050 (60Hz)",
    "1680x1050 (50Hz)",
    "800x600 (50Hz)",
    "LMD 172/232/322 1280x768   ",
    "LMD 322 1280x768   ",
    "1440x900 (60Hz)",
    "1440x900 (50Hz)",
    "800x600 (75Hz)",
    "1280x720 (75Hz)",
    "1280x768 (75Hz)",
    "1400x1050 (75Hz)",
    "1440x900 (75Hz)",
    "1600x1200 (75Hz)",
    "1680x1050 (75Hz)",
    "2048x1080 (60Hz)",
    "2048x1080 (50Hz)",
    "1280x800 (60Hz)",
    "1600x900 (60Hz)",
    "1280x720 (60Hz)",
    "1280x720 (60Hz)",
    "1280x720 (60Hz)",
    "1280x720 (60Hz)",
    "1280x720 (60Hz)",
    "1280x720 (60Hz)",
    "1280x720 (60Hz)",
    "1280x720 (60Hz)",
    "1280x720 (60Hz)",
    "1280x720 (60Hz)",
    "1280x720 (59.94Hz)",
    "640x480 (60Hz)",
    "720x480 (60Hz)",
    "720x576 (50Hz)",
};

// In this and the following lists the array size is larger than the number of names, so a loop
// over the whole array also meets empty strings.
std::string G_OutputSizeListA[23] = {"1400x1050"};
std::string G_OutputSizeListB[34] = {"768x1280", "768x1366",  "800x600",          "852X480",
                                     "1024x768", "1280x720",  "1280x768",         "1280x1024",
                                     "1360X768", "1600x1200", "1920x1080 (1080p)"};
std::string G_OutputSizeListC[34] = {"852X480", "1024x768", "1280x1024", "1360X768"};
std::string G_OutputSizeListD[34] = {"1024x768", "1280x1024"};
// The rate is part of the name here and follows without a space, so "1024x768(60Hz)" does not
// equal "1024x768 (60Hz)" in G_ResolutionName. The last two of the 27 names carry no rate.
std::string G_OutputSizeListE[32] = {
    "1024x768(60Hz)",         "1280x1024(60Hz)",     "1600x1200(60Hz)",     "1280x768(60Hz)",
    "LMD 230 1280x768(60Hz)", "768x1280(60Hz)",      "768x1366(60Hz)",      "1920x1080(1080p)(60Hz)",
    "1280x720(60Hz)",         "1360X768(60Hz)",      "JVC 1400x1050(60Hz)", "1400x1050(60Hz)",
    "1024x768(50Hz)",         "1280x720(50Hz)",      "1280x768(50Hz)",      "1280x1024(50Hz)",
    "1360X768(50Hz)",         "JVC 1400x1050(50Hz)", "1400x1050(50Hz)",     "1600x1200(50Hz)",
    "1920x1080(1080p)(50Hz)", "1920x1200(60Hz)",     "1920x1200(50Hz)",     "1680x1050(50Hz)",
    "1680x1050(60Hz)",        "LMD 172 1280x768",    "LMD 322 1280x768"};
std::string G_OutputSizeListF[23] = {"768x1280",         "768x1366",  "1024x768",  "1280x768",
                                     "LMD 230 1280x768", "1280x1024", "1600x1200", "1920x1080 (1080p)"};
std::string G_OutputSizeListG[26] = {
    "768x1280",          "768x1366",  "800x600",          "1024x768",
    "1280x720",          "1280x768",  "LMD 230 1280x768", "1280x1024",
    "1360X768",          "1400x1050", "JVC 1400x1050",    "1600x1200",
    "1920x1080 (1080p)", "1920x1200", "1680x1050",        "LMD 172/232/322 1280x768",
    "1440x900",          "1280x800",  "1600x900",         "2048x1080"};
std::string G_OutputSizeListH[24] = {
    "800x600",       "1024x768",  "1280x720",          "1280x768",  "1280x1024", "1360X768", "1400x1050",
    "JVC 1400x1050", "1600x1200", "1920x1080 (1080p)", "1920x1200", "1680x1050", "1440x900", "2048x1080"};
// The twelve names of list J in the same order, with 640x480 added at index 12.
std::string G_OutputSizeListI[16] = {"800x600",           "1024x768",  "1280x720", "1280x768",  "1280x1024",
                                     "1360X768",          "1400x1050", "1440x900", "1600x1200", "1680x1050",
                                     "1920x1080 (1080p)", "1920x1200", "640x480"};
// Lists K and L repeat these twelve names in this order and differ only in array size; list M
// stops after the tenth, 1680x1050.
std::string G_OutputSizeListJ[16] = {"800x600",   "1024x768",  "1280x720",          "1280x768",
                                     "1280x1024", "1360X768",  "1400x1050",         "1440x900",
                                     "1600x1200", "1680x1050", "1920x1080 (1080p)", "1920x1200"};
std::string G_OutputSizeListK[24] = {"800x600",   "1024x768",  "1280x720",          "1280x768",
                                     "1280x1024", "1360X768",  "1400x1050",         "1440x900",
                                     "1600x1200", "1680x1050", "1920x1080 (1080p)", "1920x1200"};
std::string G_OutputSizeListL[24] = {"800x600",   "1024x768",  "1280x720",          "1280x768",
                                     "1280x1024", "1360X768",  "1400x1050",         "1440x900",
                                     "1600x1200", "1680x1050", "1920x1080 (1080p)", "1920x1200"};
std::string G_OutputSizeListM[24] = {"800x600",  "1024x768",  "1280x720", "1280x768",  "1280x1024",
                                     "1360X768", "1400x1050", "1440x900", "1600x1200", "1680x1050"};
std::string G_OutputSizeListN[12] = {"1280x720", "", "", "", "", "", "", "", "", "", " (1080p)", ""};

// Same five values as G_ClockPreviewHeightNew, kept as a separate table.
const int G_LabelFontHeight[5] = {24, 36, 55, 72, 86};
// Three runs laid end to end, the first two seven entries long: 0 to 6 equal
// G_WindowTextHeightTable, 7 to 11 equal G_LabelHeightTableOld, and 14 and 15 are the first two
// values of G_LabelFontHeight. Indexes 5, 6, 12 and 13 hold 0, so a caller must not divide by an
// entry unchecked.
const int G_LabelFontHeight2[16] = {20, 32, 43, 48, 59, 0, 0, 24, 35, 50, 56, 74, 0, 0, 24, 36};
// Each value is one less than its neighbour in G_LabelHeightTableOld: 23 against 24, 73 against
// 74.
const int G_ClockLabelHeightOld[5] = {23, 34, 49, 55, 73};
const int G_LabelHeightTableOld[5] = {24, 35, 50, 56, 74};
const int G_ClockPreviewHeightOld[5] = {24, 35, 50, 56, 74};
const int G_ClockPreviewHeightNew[5] = {24, 36, 55, 72, 86};
const int G_AnalogClockSize[5] = {192, 224, 256, 320, 384};
const int G_WindowTextHeightTable[7] = {20, 32, 43, 48, 59, 0, 0};
// Steps of 32 from 160 to 512, with 144 in front and a 0 at the end.
const int G_TEQMeterHeights[14] = {144, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 480, 512, 0};

// The code equals the index of the matching step in G_TEQMeterHeights: 192 gives (192 - 128) / 32
// = 2, and entry 2 is 192. Sizes between steps round down, so 191 gives 1 and 509 gives 11.
// Anything below 160, negative sizes included, gives 0, and 510 already counts as the top step,
// 12.
BYTE MeterWidthCode(int size) {
    if (size < 160) return 0;
    if (size >= 510) return 12;
    return static_cast<BYTE>(std::min(11, (size - 128) / 32));
}
