// The capture's sample reads and table rows.
#include "sdi_capture.h"

#include "ctrl_zol/czol_net.h"
#include "platform/clock.h"

namespace {

// Polls a module's state block until the same valid sample has come three times, then formats it
// as one text row of the table file. ReadStableSample drops blocks that fail SDIBlockValid and
// leaves its result in the caller's reference, which CaptureRow prints through Bit and DataHex.
char HexDigit(int v) {
    return v >= 0 && v <= 15 ? "0123456789ABCDEF"[v] : '0';
}

int Bit(BYTE b, int n) {
    return (b >> n) & 1;
}

} // namespace

bool SDIBlockValid(const BYTE* b) {
    return b[5] == b[4] && b[7] == b[6] && b[8] == static_cast<BYTE>(~b[10]);
}

bool ReadStableSample(CZOL_Net& net, int id, SDISample& reference) {
    const DWORD start = GetTickCount();
    int hits = 0;
    for (int reads = 0; reads < kSampleReads && GetTickCount() - start < kSampleMs; ++reads) {
        BYTE block[40] = {};
        if (!net.RUV_CheckState(id, block, 0) || !SDIBlockValid(block)) continue;
        const SDISample s{block[4], block[6], block[8], block[10]};
        // A default reference can't equal a valid sample, so the first row needs four equal
        // blocks: one to set it, three to match.
        if (s == reference && ++hits == 3) return true;
        reference = s;
    }
    return false;
}

std::string CaptureFileName(int capture) {
    char name[32];
    std::snprintf(name, sizeof name, "File G%d_%d.TBL", 0, capture);
    return name;
}

void WriteCaptureHeader(std::FILE* f) {
    std::fputs("GROUP CREATE DATA = DATA[9] DATA[8] DATA[7] DATA[6] DATA[5] DATA[4] DATA[3] DATA[2] DATA[1] "
               "DATA[0] ;\r\n"
               "INPUTS PAIR ERROR METER_OK GROUP PACKET HANC DATA;\r\n"
               "UNIT ns;\r\n"
               "PATTERN\r\n",
               f);
}

std::string DataHex(const SDISample& s) {
    return {HexDigit(s.data >> 4), HexDigit(s.data & 0x0F)};
}

std::string CaptureRow(int i, const SDISample& s) {
    char row[96];
    const BYTE b = s.bits;
    // Row 3 with bits 0xA6 starts "60.0> 1 0 1 0 0 1 2": bits 7 to 2 singly, then the low two as
    // one number.
    std::snprintf(row, sizeof row, "%4.1f> %d %d %d %d %d %d %d%s\r\n", 20.0 * i, Bit(b, 7), Bit(b, 6),
                  Bit(b, 5), Bit(b, 4), Bit(b, 3), Bit(b, 2), b & 3, DataHex(s).c_str());
    return row;
}
