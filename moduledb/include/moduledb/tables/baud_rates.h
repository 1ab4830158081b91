// Baud rates: the serial detection's rate codes and the name table are ordered differently
// (code 0 is 14400, while "14400 bps" is name 6), so every conversion goes through the rate.
#pragma once

#include <string>

// Rate of a serial baud code 0..11 (14400, 300, 600 ... 115200, then 9600 again), or 0 for an unknown code.
int BaudRateOfCode(int code);

// Index into G_BaudRateName of a rate, or -1 when the rate has no name.
int BaudRateNameIndex(int rate);

// Name of a baud code 0..11 ("9600 bps" for code 6), or an empty text for an unknown code.
const std::string& BaudRateNameOfCode(int code);
// The same for the codes of the module setting files, where 12 to 16 are "14400 bps" to "115200 bps".
const std::string& BaudRateNameOfSettingCode(int code);
