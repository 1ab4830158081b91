// Shared steps of the serial connect and detection operations of CZOL_Net.
#pragma once

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/private_messages.h"

namespace ctrl_zol {

// Opens COM `port` at `baud` (8 data bits; no parity unless `keepParity`) with fresh transfer positions;
// false when the port cannot be opened or set up (nothing is left open then).
bool OpenSerialLink(CZOL_Net& net, int port, int baud, bool keepParity = false);

// The master identify broadcast, 55 AA FF 00 01 FE 19 00.
extern const unsigned char kMasterIdentifyFrame[8];

// The answer to the per-ID probe: 55 AA A ~A N ~N s s (at least 8 bytes).
inline bool ValidProbeAnswer(const unsigned char* r, unsigned char address) {
    return r[0] == 0x55 && r[1] == 0xAA && r[2] == address && ((r[2] + r[3]) & 0xFF) == 0xFF &&
           ((r[4] + r[5]) & 0xFF) == 0xFF && r[6] == r[7];
}

// Window message texts of the serial operations (through the host's trace-line hook).
void SendWindowText(HWND wnd, UINT msg, const char* text);

} // namespace ctrl_zol
