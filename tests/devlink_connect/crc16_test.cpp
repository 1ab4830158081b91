// The library's CRC-16/ARC, used by the module file transfer.
#include <gtest/gtest.h>

#include <string>

#include "ctrl_zol/crc16.h"

namespace crc16_tests {

namespace {

TEST(LibraryCrc16, CatalogueAndKnownValues) {
    const std::pair<std::string, int> rows[] = {
        {"123456789", 0xBB3D}, // catalogue check value of CRC-16/ARC
        {"abc", 0x9738},       {"", 0x0000}, {std::string("\x00", 1), 0x0000}, {"\xFF", 0x4040},
    };
    for (const auto& [text, crc] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ctrl_zol::CRC16(reinterpret_cast<const BYTE*>(text.data()), static_cast<int>(text.size())),
                  crc);
    }
}

} // namespace

} // namespace crc16_tests
