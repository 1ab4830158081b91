/*
 * Builds a preset in memory: 4 bytes for length and CRC, a 16-byte header and four 112-byte window
 * records, 468 bytes in all. The fields go in first and the CRC last, since it covers everything
 * after the first 4 bytes.
 */
#include "factory_latest.h"

#include <cstddef>

#include "ctrl_zol/crc16.h"

namespace zolemu {

namespace {

void PutWord(std::vector<uint8_t>& f, std::size_t at, int value) {
    f[at] = static_cast<uint8_t>(value & 0xFF);
    f[at + 1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

std::vector<uint8_t> FactoryLatestRUV8001() {
    constexpr std::size_t kHeader = 16, kRecord = 112, kWindows = 4;
    constexpr int kWidth = 1024, kHeight = 768;
    std::vector<uint8_t> f(4 + kHeader + kWindows * kRecord, 0);
    PutWord(f, 4, kHeader);
    f[4 + 2] = 3;
    f[4 + 3] = 2; // the output mode code
    for (std::size_t i = 0; i < kWindows; ++i) {
        const std::size_t r = 4 + kHeader + i * kRecord;
        PutWord(f, r, kRecord);
        // Column and row come from the index: window 3 lies at 512, 384.
        PutWord(f, r + 2, static_cast<int>(i % 2) * kWidth / 2);
        PutWord(f, r + 4, static_cast<int>(i / 2) * kHeight / 2);
        PutWord(f, r + 6, kWidth / 2);
        PutWord(f, r + 8, kHeight / 2);
    }
    // The length counts its own 4-byte prefix: 468 is stored as 0xD4, 0x01.
    PutWord(f, 0, static_cast<int>(f.size()));
    const int crc = ctrl_zol::CRC16(f.data() + 4, static_cast<int>(f.size()) - 4);
    f[2] = static_cast<uint8_t>(crc & 0xFF); // little-endian: the CRC's bytes swapped
    f[3] = static_cast<uint8_t>(crc >> 8);
    return f;
}

} // namespace zolemu
