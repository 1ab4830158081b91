// ANSI (the program's code page) to UTF-16LE and back for label names that modules show in UTF-16.
#pragma once

#include "ctrl_zol/win_types.h"

// The ANSI code page of label texts (a Windows code page number); 1252 unless set otherwise.
extern int G_AnsiCodePage;

// Converts the zero-terminated ANSI text of at most textSize bytes into field (fieldSize bytes) as
// UTF-16LE followed by a 16-bit zero; characters that do not fit are cut (never half a surrogate pair)
// and the rest of the field is cleared. Returns false, with the field cleared, when the text holds a
// byte the code page does not define or the code page is unknown.
bool AnsiToUtf16Field(const BYTE* text, int textSize, BYTE* field, int fieldSize);

// The other way: the UTF-16LE text of field (up to its 16-bit zero, at most fieldSize bytes) into
// text (textSize bytes) as ANSI with a terminating zero; characters that do not fit are cut and the
// rest of text is cleared. Returns false, with text cleared, when a character has no byte in the
// code page or the code page is unknown.
bool Utf16FieldToAnsi(const BYTE* field, int fieldSize, BYTE* text, int textSize);
