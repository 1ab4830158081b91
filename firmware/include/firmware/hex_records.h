// Intel HEX record text: the digit rule of the firmware files and the MCU record form, whose data
// stays as digit pairs.
#pragma once

#include <string>

// '1' to '9' give 1 to 9, 'A' to 'F' and 'a' to 'f' 10 to 15, any other character 0.
int HexDigitValue(char c);
// The byte of the digit pair at `at`; a pair past the end of the text reads as 0.
int HexByteAt(const std::string& text, size_t at);

// One record line of an MCU file, its data not decoded.
struct MCURecordText {
    int count = 0;
    int address = 0;
    int type = 0;
    std::string text; // 2 x count digits
};
// Fills `record` from a line that begins with the colon; false, and nothing filled, when the line is
// shorter than its count says.
bool ParseHexRecordText(MCURecordText& record, const std::string& line);
// `text` holds a record without colon and checksum (count, address, type, data as digit pairs):
// appends the checksum as two upper-case digits, or refuses (false, text kept) a record of more than
// four bytes whose data holds 64 or more zero bytes.
bool AppendRecordChecksum(std::string& text);
