// HEX layouts that move the streaming window off its usual path (a gap after a full run, a record a
// window away, a far record over pending data, a bank change off the window grid), and the check
// that a block image puts every byte of the file at its own address, as python3-intelhex reads it.
#pragma once

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "hex_lines.h"

namespace firmware_test {

// Data records of 16 bytes from `from` to `to` in the current bank; no byte is 'V', so no version
// text turns up by chance.
inline std::string LayoutData(int from, int to, int seed) {
    std::string text;
    for (int a = from; a < to; a += 16) {
        std::vector<int> d(16);
        for (int i = 0; i < 16; ++i) {
            const int v = (a + i) * 7 % 251 + seed;
            d[size_t(i)] = v % 256 == 'V' ? 1 : v % 256;
        }
        text += HexLine(a, 0, d);
    }
    return text;
}

struct HexLayout {
    const char* label;
    std::string text;
};

inline void PrintTo(const HexLayout& l, std::ostream* os) {
    *os << l.label;
}

inline std::vector<HexLayout> HexLayouts() {
    const std::string bank0 = HexLine(0, 4, {0, 0}), end = ":00000001FF\n";
    return {
        // Sixteen records from 0x0000, then one at 0x0180.
        {"GapAfterARun", bank0 + LayoutData(0, 0x100, 1) + LayoutData(0x180, 0x190, 2) + end},
        // Records at 0x0000 and 0x1010: the second a window further on.
        {"RecordAWindowOn", bank0 + LayoutData(0, 0x10, 3) + LayoutData(0x1010, 0x1020, 4) + end},
        // Data pending to 0x0FEF, then a record at 0x7F80.
        {"FarRecordOverPending", bank0 + LayoutData(0, 0xFF0, 5) + LayoutData(0x7F80, 0x7F90, 6) + end},
        // Bank 0 from 0xF100 and bank 1 from 0x0800: the window goes on into the next bank off the
        // 4096 grid; and bank 0 up to its end, then bank 1 from 0.
        {"NextBankOffTheGrid",
         bank0 + LayoutData(0xF100, 0xF400, 7) + HexLine(0, 4, {0, 1}) + LayoutData(0x800, 0xA00, 8) + end},
        {"AcrossTheBank",
         bank0 + LayoutData(0xF100, 0x10000, 9) + HexLine(0, 4, {0, 1}) + LayoutData(0, 0x200, 10) + end},
    };
}

// Every block's CRC is binascii.crc_hqx; written in order into a flash, the blocks hold each byte of
// the HEX file at its address and `pad` wherever the file has none.
constexpr const char* kFlashCheck = R"(import sys, binascii
from intelhex import IntelHex
ih = IntelHex(sys.argv[1]); b = open(sys.argv[2], 'rb').read(); pad = int(sys.argv[3])
flash = {}
at = 0
while at + 12 <= len(b):
    a = int.from_bytes(b[at:at+4], 'big'); n = int.from_bytes(b[at+4:at+8], 'big')
    data = b[at+8:at+8+n]; crc = int.from_bytes(b[at+8+n:at+12+n], 'big'); at += 12 + n
    assert crc == binascii.crc_hqx(data, 0x1021), hex(a)
    for i, v in enumerate(data):
        flash[a + i] = v
assert at == len(b), (at, len(b))
want = ih.todict(); want.pop('start_addr', None)
wrong = [hex(k) for k in sorted(want) if flash.get(k) != want[k]]
assert not wrong, ('wrong or missing', len(wrong), wrong[:4])
extra = [hex(k) for k in sorted(flash) if k not in want and flash[k] != pad]
assert not extra, ('extra', len(extra), extra[:4])
)";

// Runs the check on `hex` and the block image `blocks`, with its script written into `folder`.
inline bool FlashHoldsTheFile(const std::string& folder, const std::string& hex, const std::string& blocks,
                              int pad) {
    const std::string py = folder + "/flash_check.py";
    std::ofstream(py) << kFlashCheck;
    return std::system(("/usr/bin/python3 '" + py + "' '" + hex + "' '" + blocks + "' " + std::to_string(pad))
                           .c_str()) == 0;
}

} // namespace firmware_test
