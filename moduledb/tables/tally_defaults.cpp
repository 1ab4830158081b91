/*
 * Overwrites one row of a module's tally table, label and border colours and flash flag with fixed
 * defaults, either in two separate steps or both together.
 */
#include "moduledb/tables/tally_defaults.h"

#include <cstring>

void SetTallyTableDefaults(tmodule& m, int sid) {
    static const BYTE kTable[20] = {0x00, 0x08, 0x01, 0x0C, 0x10, 0x02, 0x09, 0x03, 0x0D, 0x11,
                                    0x04, 0x0A, 0x05, 0x0E, 0x12, 0x06, 0x0B, 0x07, 0x0F, 0x13};
    // Copies 20 bytes, so a table row must hold at least that many and sid must be a valid row.
    std::memcpy(m.B_Tally_Table[sid], kTable, sizeof kTable);
}

void SetTallyColourDefaults(tmodule& m, int sid) {
    static const BYTE kLabel[3] = {0xFF, 0xFF, 0x00}, kBorder[3] = {0xFF, 0xFF, 0xFF};
    std::memcpy(m.B_GPILableColor[sid], kLabel, 3);
    std::memcpy(m.B_GPIBorderColor[sid], kBorder, 3);
    m.B_IsFlash[sid] = 0;
}

void SetTallyDefaults(tmodule& m, int sid) {
    SetTallyTableDefaults(m, sid);
    SetTallyColourDefaults(m, sid);
}
