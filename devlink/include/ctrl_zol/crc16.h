// The two 16-bit checksums of module files and firmware images.
#pragma once

#include "ctrl_zol/win_types.h"

namespace ctrl_zol {

// CRC-16/ARC: reflected polynomial 0xA001, initial value 0, no final XOR (0..0xFFFF).
int CRC16(const BYTE* data, int length);

// MSB-first CRC with polynomial 0x1021, initial value 0x1021, no final XOR.
WORD CRC16_CCITT(const BYTE* data, unsigned length);

} // namespace ctrl_zol
