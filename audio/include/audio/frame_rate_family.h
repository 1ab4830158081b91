// The frame-rate families of the HD-SDI signal-type codes: which integer and 1000/1001 rates a
// signal offers the audio monitor. Shared by the Check Audio Source radios, "Select" and the meter
// channel commands.
#pragma once

#include "ctrl_zol/win_types.h"

namespace frame_rate {

// 0: no choice (a failed signal read, or codes 0, 1, 2, 0x40, 0x80); 1: a signal without a second
// rate; 2 to 5: the families of the captions below.
int Family(bool read, BYTE type);

// The captions of the integer and the fractional rate of family 2 to 5; null for the others.
const char* FirstCaption(int family);
const char* SecondCaption(int family);

// Codes whose family fixes the integer rate.
bool IntegerOnly(BYTE type);

} // namespace frame_rate
