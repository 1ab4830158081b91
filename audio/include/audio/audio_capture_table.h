// The audio capture table file of the SDI audio capture test: four header lines, one row per sample
// (20 ns apart) and a closing ";", CR LF line ends.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

namespace capture_table {

constexpr int kRows = 290;

// "File G0_<n>.TBL".
std::string FileName(int counter);
// The four header lines, each ending with CR LF.
std::string Header();
// Row i of a sample: time, PAIR, ERROR, METER_OK, GROUP, PACKET, HANC and DATA[9:0] as three hex
// digits, with CR LF.
std::string Row(int i, BYTE byte6, BYTE byte4);
// DATA[9:0] as the status line shows it: bits 1-0 of byte 6, then byte 4 as two upper-case digits.
std::string Data(BYTE byte6, BYTE byte4);

// A state block of the capture: valid when bytes 5 = 4, 7 = 6 and 8 = NOT 10.
bool Valid(const BYTE* block);

} // namespace capture_table
