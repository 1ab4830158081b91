// Lists of output modes by output-mode list index (B_OutputMode): the modes the DCLK shift tool steps
// through, the resolution choices of the setting pages, and the list index of each entry of the
// 17-name output resolution list.
#pragma once

// 60 Hz and 50 Hz modes from 800x600 to 1920x1200 (the DCLK shift tool uses the first ten of each).
constexpr int kModeListLength = 12;
extern const int G_ModeList60Hz[kModeListLength];
extern const int G_ModeList50Hz[kModeListLength];

// The output resolution choices, 60 Hz then 50 Hz modes.
constexpr int kOutputResolutionChoices = 23;
extern const int G_OutputResolutionChoice[kOutputResolutionChoices];

// The list index of each item of the output resolution list of the first 17 resolution names.
constexpr int kNameToModeIndexLength = 17;
extern const int G_NameToModeIndex[kNameToModeIndexLength];
