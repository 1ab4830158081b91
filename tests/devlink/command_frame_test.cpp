/*
 * Checks the bytes of built command frames against literal values, and the recognition of the
 * four-byte acknowledgement mark.
 */
#include "ctrl_zol/command_frame.h"

#include <gtest/gtest.h>

namespace command_frame_tests {

using namespace ctrl_zol;

TEST(CommandFrame, ExtendedFrameCarriesComplementsAndTrailingZero) {
    const uint8_t data[] = {0x82, 0x18, 0x01};
    auto frame = BuildCommandFrame(FrameAddress(2, kGroupExtended), data, sizeof data, 0);
    const std::vector<uint8_t> expected = {0x55, 0xAA, 0x2F, 0xD0, 0x03, 0xFC, 0x82, 0x18, 0x01, 0x00};
    EXPECT_EQ(frame, expected);
}

// ID 0x13 keeps only its low four bits, so the address byte is 0x36. The sum F0 + 20 = 110 is cut
// to one byte, 10.
TEST(CommandFrame, ShortFrameTrailsWithDataSum) {
    const uint8_t data[] = {0xF0, 0x20};
    auto frame =
        BuildCommandFrame(FrameAddress(0x13, kGroupShortVideo), data, sizeof data, FrameDataSum(data, 2));
    const std::vector<uint8_t> expected = {0x55, 0xAA, 0x36, 0xC9, 0x02, 0xFD, 0xF0, 0x20, 0x10};
    EXPECT_EQ(frame, expected);
}

// Bytes after the mark are ignored, while three bytes are too few even when they match.
TEST(CommandFrame, AckMarkNeedsAllFourBytes) {
    const uint8_t ack[] = {0x00, 0xFF, 0x5A, 0xA5, 0x01};
    EXPECT_TRUE(IsAckMark(ack, 5));
    EXPECT_FALSE(IsAckMark(ack, 3));
    const uint8_t other[] = {0x00, 0xFF, 0x5A, 0xA4};
    EXPECT_FALSE(IsAckMark(other, 4));
}

} // namespace command_frame_tests
