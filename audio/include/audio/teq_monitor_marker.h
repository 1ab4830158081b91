// The monitored source of a TEQ output, kept in the header of its first meter window: bits 0-4 the
// channel, bit 7 set = off. Firmware from 2008-01-02 keeps it per sub-ID in byte 8; older firmware
// keeps all of them in the window of the sub-ID that answers for the output (B_TEQInNSid): byte 8 for
// sub-ID 0, byte 141 + sub-ID for the others.
#pragma once

#include "ctrl_zol/win_types.h"

namespace teq_monitor {

constexpr DWORD kPerSubIdDate = 0x20080102;
constexpr BYTE kOff = 0x80;
constexpr int kSoundByte = 146; // bits 0-1 the sound mode, in the sub-ID's own first window

// The header byte of output sid by the firmware date; null when that meter window does not exist.
BYTE* MonitorByte(int link, int id, int sid, DWORD firmware);
// The header of the output's own first meter window; null when it does not exist.
BYTE* OwnHeader(int link, int id, int sid);

// The off marker written into the output's byte.
void MarkOff(int link, int id, int sid, DWORD firmware);

} // namespace teq_monitor
