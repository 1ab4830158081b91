// Name tables shown by menus, dialogs and reports, and the output-mode tables.
#pragma once

#include <string>

#include "moduledb/tables/module_table.h"

extern const std::string G_BaudRateName[11];
extern const std::string G_VideoStandardName[2];
extern const std::string G_SourceName[4];
extern const std::string G_VideoInputName[3];
extern const std::string G_ComputerInputName[3];
extern const std::string G_VGAInputName[8];
// The entry of G_VideoInputName that video source 0..2 shows.
extern const int G_VideoInputIndex[3];
// Drawing colours, 0x00BBGGRR: of images 0..3, and of input numbers 0..9.
extern const DWORD G_ImageColour[4];
extern const DWORD G_SourceColour[10];
extern const std::string G_ImageName[4];
extern const std::string G_ModuleFamilyName[21]; // by type code & 0x7F
extern const std::string G_SDIFormatName[30];
// The Brennic output modes by name index 0..22, then "Unknown".
extern const std::string G_BrennicModeName[24];
// The Brennic name of mode value v: 0 and 1 name entry 0, v names entry v - 2, 25 "Unknown"; null
// for a value outside 0..25.
const std::string* BrennicModeNameOf(int v);
extern const std::string G_AudioSourceKindName[2];
extern const std::string G_AudioGroupName[5];
extern const std::string G_AudioChannelNumber[4];
extern const std::string G_AudioChannelName[4];
extern const std::string G_AudioMasterName[2];
extern const std::string G_AudioSideName[4];
extern const std::string G_ResolutionName[255];

// Resolution choice lists of the Set Output Mode dialog (longer than their initial lists).
extern std::string G_OutputSizeListA[23];
extern std::string G_OutputSizeListB[34];
extern std::string G_OutputSizeListC[34];
extern std::string G_OutputSizeListD[34];
extern std::string G_OutputSizeListE[32];
extern std::string G_OutputSizeListF[23];
extern std::string G_OutputSizeListG[26];
extern std::string G_OutputSizeListH[24];
extern std::string G_OutputSizeListI[16];
extern std::string G_OutputSizeListJ[16];
extern std::string G_OutputSizeListK[24];
extern std::string G_OutputSizeListL[24];
extern std::string G_OutputSizeListM[24];
extern std::string G_OutputSizeListN[12];

// Label font heights by label size index 0..4.
extern const int G_LabelFontHeight[5];
// Label font heights by label size index 0..15 of the types other than 18 (0: the default height).
extern const int G_LabelFontHeight2[16];
// Label heights by size index of the older OSD firmware (the clock label and the text label).
extern const int G_ClockLabelHeightOld[5];
// Meter-window label strip heights by size index of the older OSD firmware.
extern const int G_LabelHeightTableOld[5];
// Clock label preview font heights by size index, older and newer OSD firmware.
extern const int G_ClockPreviewHeightOld[5];
extern const int G_ClockPreviewHeightNew[5];
// Analog clock sizes (square, output pixels) by analog size index.
extern const int G_AnalogClockSize[5];
// Text heights of the window labels: by size index 0..4, and for the older families by the stored size
// value 2..6, whose 5 and 6 are the font's default height (0).
extern const int G_WindowTextHeightTable[7];
// The height of a size index 0..4; any other index reads entry 0.
inline int WindowTextHeight(int sizeIndex) {
    return G_WindowTextHeightTable[sizeIndex >= 0 && sizeIndex < 5 ? sizeIndex : 0];
}
// TEQ meter box heights by height code 0..12, then 0.
extern const int G_TEQMeterHeights[14];
// The height code of a meter size in pixels, the index into G_TEQMeterHeights that a TEQ label's
// byte 49 carries: the largest code whose height does not exceed the size, 0 below 160 (and for
// negative sizes), 12 from 510 on.
BYTE MeterWidthCode(int size);
// Lines above the meters of a TEQ meter window, and the pitch of its meters in pixels.
constexpr int G_TEQMeterTop = 12;
constexpr int G_TEQMeterPitch = 16;

// Output-mode tables by list index (B_OutputMode). Detection may change widths, so they are
// run-time state; ResetOutputModeTables restores the initial contents.
constexpr int kOutputModeCount = 65;
extern int G_OutputModeCode[kOutputModeCount];
extern tsize G_OutputModeSize[kOutputModeCount];
extern taspect G_OutputModeAspect[kOutputModeCount];
void ResetOutputModeTables();

// List index of an output-mode code (linear search), or -1 when the code is not in the table.
int OutputModeIndexOfCode(int code);
