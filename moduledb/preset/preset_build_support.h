// What the preset builders share: the output resolution, the clock rectangle of the headers, words in
// the family's byte order and the closing length and CRC.
#pragma once

#include "ctrl_zol/win_types.h"
#include "moduledb/tables/module_table.h"

namespace preset_build {

bool ValidTarget(int link, int id, int sid);
// Width and height of the output's mode; type 17 takes custom modes 58..67 from the module's mode file.
tsize OutputResolution(int link, int id, int sid);
// Clock label height of the output's clock (0 without a label).
int ClockLabelHeight(int link, int id, int sid);
// Clock left, top, right, bottom of the family-15 and family-17 headers, 16-bit big-endian from at.
void PutClockRect(int link, int id, int sid, int width, int height, BYTE* at);
void PutWord(BYTE* at, int value, bool little);
// Writes L and the CRC of bytes 4 to L - 1.
void Finish(BYTE* image, int length, bool little);
inline BYTE Low(int v) {
    return static_cast<BYTE>(v & 0xFF);
}
// Window count of the output, 0..8.
int WindowCount(const tmodule& m, int sid);
// trunc(size x rate + 0.5), and the same through RoundWndSize.
int Rounded(int size, double rate);
int RoundedWnd(int size, double rate);
// Group of output sid, or -1.
int GroupOf(const tmodule& m, int sid);

} // namespace preset_build
