// The display options read at start-up and the preset dialog's starting folders.
#pragma once

#include <string>

// Program INI [AllDVI] "S_AllDVI_IsUseOSD" and "S_AllDVI_IsFlashWnd".
extern int G_IsUseOSD;
extern int G_IsFlashWnd;
// The starting folder of the preset file dialog per family.
extern std::string G_PresetFolderByFamily[30];

// Cuts the four texts of an OSD entry to at most 25 characters each and to 42 characters together
// with their three separators, taking from the last text first.
void FitOSDEntryTexts(std::string (&texts)[4]);
