// Texts for menus and captions.
#pragma once

#include "ctrl_zol/win_types.h"

// The label text with every '&' doubled, in a shared 256-byte buffer that the next call overwrites:
// ANSI (utf16 0) at most 32 characters, UTF-16LE (utf16 1) at most 16; any other flag gives "".
// One thread only.
const BYTE* EscapeMenuText(const BYTE* text, int utf16);

// Output-mode list position to the entry of G_ResolutionName.
extern const int G_ModeNameIndex[65];
