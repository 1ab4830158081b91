// The ANSI code page (Windows-1252) of the module's 8-bit texts, and the UTF-8 text of the layer's
// controls and device contexts. Every byte has a character and back, so an 8-bit text shown in a
// control and read again keeps its bytes: 0x80-0x9F are the code page's characters (U+20AC for 0x80),
// and the five bytes it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of
// the same value, as Windows converts them.
#pragma once

#include <string>
#include <string_view>

// The character of one byte.
char32_t AnsiToUnicode(unsigned char byte);
// The byte of one character, or -1 when the code page has none.
int UnicodeToAnsi(char32_t ch);

// An 8-bit text as UTF-16, one unit per byte (the wide-text drawing and measuring of the DC).
std::u16string AnsiToUtf16(std::string_view ansi);
// An 8-bit text as the layer's UTF-8 text.
std::string AnsiToText(std::string_view ansi);
// The layer's UTF-8 text as 8-bit: '?' for a character the code page lacks or a malformed sequence.
std::string TextToAnsi(std::string_view text);
