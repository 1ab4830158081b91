/*
 * Pins two 16-bit checksums to known values and reference cases, and checks that their global and
 * ctrl_zol names mean the same functions.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ccitt_reference.h"
#include "moduledb/helpers.h"

namespace crc16_tests {

namespace {

const BYTE* Bytes(const char* text) {
    return reinterpret_cast<const BYTE*>(text);
}

TEST(Crc16, ArcMatchesTheCatalogue) {
    EXPECT_EQ(CRC16(Bytes("123456789"), 9), 0xBB3D);
    EXPECT_EQ(CRC16(nullptr, 0), 0);
    // A message with its CRC appended low byte first checks to 0.
    BYTE framed[11];
    std::memcpy(framed, "123456789", 9);
    framed[9] = 0x3D;
    framed[10] = 0xBB;
    EXPECT_EQ(CRC16(framed, 11), 0);
}

TEST(Crc16, CcittMatchesPythonCrcHqx) {
    // Keeps an empty or cut-down table from passing unnoticed.
    ASSERT_GE(kCcittCases.size(), 5u);
    for (const auto& c : kCcittCases)
        EXPECT_EQ(CRC16_CCITT(c.data.data(), static_cast<unsigned>(c.data.size())), c.crc) << c.data.size();
    EXPECT_EQ(CRC16_CCITT(Bytes("123456789"), 9), 0x5E86);
    EXPECT_EQ(CRC16_CCITT(Bytes("abc"), 3), 0xEB62);
    // With no bytes to process, the start value 0x1021 comes back.
    EXPECT_EQ(CRC16_CCITT(nullptr, 0), 0x1021);
}

TEST(Crc16, ProgramAndLibraryShareOneImplementation) {
    // Addresses are compared, so a second copy with equal results would fail.
    EXPECT_EQ(&CRC16, &ctrl_zol::CRC16);
    EXPECT_EQ(&CRC16_CCITT, &ctrl_zol::CRC16_CCITT);
}

} // namespace

} // namespace crc16_tests
