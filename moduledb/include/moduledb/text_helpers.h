// Texts for menus and captions.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

// The label text with every '&' doubled, in a shared 256-byte buffer that the next call overwrites:
// ANSI (utf16 0) at most 32 characters, UTF-16LE (utf16 1) at most 16; any other flag gives "".
// One thread only.
const BYTE* EscapeMenuText(const BYTE* text, int utf16);

// Output-mode list position to the entry of G_ResolutionName.
extern const int G_ModeNameIndex[65];

// The name of the output mode of the current link, module ID and sub-ID: a custom mode (list
// positions 51 to 60) from the module's manual video mode image, an SDI format on the Brennic
// TX and CA boards, the mode of the module's "Latest" file on a Brennic RX board that takes its
// mode from the module, else the resolution name of the list position.
void GetOutputModeName(std::string* out);

// "Custom define%d %dx%d (%dHz)" of output mode list position v (51 to 60) of module id: the size and
// the refresh, rounded up to whole hertz, of entry v - 51 of the module's manual video mode image.
// Empty for any other position or ID.
std::string CustomModeName(int id, int v);
