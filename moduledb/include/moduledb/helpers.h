// Small shared helpers: checksums, byte swap, bit search, window size rounding, rates to pixels.
#pragma once

#include "ctrl_zol/crc16.h"
#include "ctrl_zol/win_types.h"

// One implementation of the checksums for the library and the program.
using ctrl_zol::CRC16;
using ctrl_zol::CRC16_CCITT;

// The four bytes of value in reverse order.
DWORD ByteSwap32(DWORD value);

// Index of the lowest set bit among bits 0..count-1, or count when none is set.
int LowestSetBit(BYTE count, DWORD bits);

// Rounds a window size in place to what the hardware takes and returns it: even in product
// modes 2 and 3, else the nearest multiple of 16 (remainders 0..8 down, 9..15 up).
WORD RoundWndSize(WORD* size);

// Rates (fractions of the output size) to pixels: rate x size + 0.5, truncated.
void ModuleRateToRect(int link, int id, double left, double top, double right, double bottom, int width,
                      int height, RECT* out);

// As ModuleRateToRect, but a module whose firmware date is before 0x20050908 (or unknown) maps
// x rates onto a fixed width of 1366.
void ModuleRateToRect1366(int link, int id, double left, double top, double right, double bottom, int width,
                          int height, RECT* out);

// One trace line (and an optional dump of count bytes: kind 0 "[ %d ]", 1 "%c", 2 "%x ") to the outside
// trace viewer, cut to 5000 characters; nothing happens when the viewer is not running.
void TraceDataEx(int code, const char* text, char kind, const BYTE* bytes, int count);
