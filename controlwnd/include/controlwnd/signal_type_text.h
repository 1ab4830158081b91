// The texts of Help > Update Signal Type / Format.
#pragma once

#include <string>

// The signal name of a signal-type byte; "Null" for a byte not in the table.
const char* SignalTypeName(int value);
// The Y delay's format group of a signal-type byte: 0 NTSC/SDI, 1 PAL/SDI, 2 HD; -1 for none
// (no signal, 1035i and bytes not in the table).
int SignalTypeGroup(int value);
// Families 13, 15, 18 and type 20: RUV_Check_SignalType and the four lines "Image n: name" (an image
// beyond the output's count is "Null"); false, with nothing asked, for the other kinds, and when
// the module does not answer.
bool ReadSignalTypeText(int link, int id, std::string* text);
// Type 17: a line per window from the chip-128 reads; sub-types 64 and 65 with their label names,
// and, for the windows whose module sizes them itself, the window read back from chip 130.
std::string ReadZOL8000SignalText(int link, int id);
