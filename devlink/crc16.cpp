/*
 * Computes two 16-bit checksums that are not interchangeable: CRC16 shifts right bit by bit with
 * 0xA001, while CRC16_CCITT shifts left through a table built at compile time from 0x1021.
 */
#include "ctrl_zol/crc16.h"

#include <array>

namespace ctrl_zol {

int CRC16(const BYTE* data, int length) {
    unsigned crc = 0;
    for (int i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
    }
    return static_cast<int>(crc & 0xFFFF);
}

namespace {

constexpr std::array<WORD, 256> MakeCcittTable() {
    std::array<WORD, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        unsigned crc = n << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021u : crc << 1;
        table[n] = static_cast<WORD>(crc);
    }
    return table;
}

constexpr std::array<WORD, 256> kCcittTable = MakeCcittTable();

} // namespace

WORD CRC16_CCITT(const BYTE* data, unsigned length) {
    // The starting value is 0x1021, not the common 0 or 0xFFFF, so empty input returns 0x1021.
    WORD crc = 0x1021;
    for (unsigned i = 0; i < length; ++i)
        crc = static_cast<WORD>((crc << 8) ^ kCcittTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

} // namespace ctrl_zol
