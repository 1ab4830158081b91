// ANSI (the program's code page) to UTF-16LE for label names that modules show in UTF-16.
#pragma once

#include "ctrl_zol/win_types.h"

// The ANSI code page of label texts (a Windows code page number); 1252 unless set otherwise.
extern int G_AnsiCodePage;

// Converts the zero-terminated ANSI text of at most textSize bytes into field (fieldSize bytes) as
// UTF-16LE followed by a 16-bit zero; characters that do not fit are cut (never half a surrogate pair)
// and the rest of the field is cleared. Returns false, with the field cleared, when the text holds a
// byte the code page does not define or the code page is unknown.
bool AnsiToUtf16Field(const BYTE* text, int textSize, BYTE* field, int fieldSize);
