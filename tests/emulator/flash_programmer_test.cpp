// The emulated flash programmer and its NOR flash: the JEDEC command sequences of the datasheets
// (AMD/Spansion Am29LV-style, byte mode), the frame answers and the faults.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "zolemu/flash_programmer.h"

namespace flash_programmer_tests {
namespace {

using zolemu::FlashProgrammer;
using zolemu::NorFlash;

void Cycles(NorFlash& f, std::initializer_list<std::pair<uint32_t, uint8_t>> cycles) {
    for (auto [a, d] : cycles)
        f.Write(a, d);
}

void Erase(NorFlash& f) {
    Cycles(f, {{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0x80}, {0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0x10}});
}

TEST(NorFlash, ChipEraseSingleAndBypassProgrammingAndTheirExits) {
    NorFlash f;
    EXPECT_EQ(f.Read(0x1234), 0xFF);
    // A single program: three cycles then the data; bits only go from 1 to 0.
    Cycles(f, {{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0xA0}, {0x10, 0x3C}});
    EXPECT_EQ(f.Read(0x10), 0x3C);
    Cycles(f, {{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0xA0}, {0x10, 0xC3}});
    EXPECT_EQ(f.Read(0x10), 0x00);
    // A write in read mode changes nothing.
    f.Write(0x20, 0x00);
    EXPECT_EQ(f.Read(0x20), 0xFF);
    Erase(f);
    EXPECT_EQ(f.Erases(), 1);
    EXPECT_EQ(f.Read(0x10), 0xFF);
    // Unlock bypass: A0 then the data, any address for the command; exit 90 then 00 (or F0).
    for (uint8_t exitData : {uint8_t(0x00), uint8_t(0xF0)}) {
        Erase(f);
        Cycles(f, {{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0x20}});
        EXPECT_FALSE(f.InReadMode());
        Cycles(f, {{0x333, 0xA0}, {0x0, 0x12}, {0x333, 0xA0}, {0x1, 0x34}, {0x2, 0x56}});
        EXPECT_EQ(f.Read(0x0), 0x12);
        EXPECT_EQ(f.Read(0x1), 0x34);
        Cycles(f, {{0x333, 0x90}, {0x333, exitData}});
        EXPECT_TRUE(f.InReadMode()) << int(exitData);
        EXPECT_EQ(f.Cells()[2], 0xFF) << "data without its A0 is no program";
    }
}

TEST(NorFlash, ABrokenSequenceGoesBackToReadModeAndNothingErases) {
    NorFlash f;
    Cycles(f, {{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0xA0}, {0x40, 0x00}});
    Cycles(f, {{0x555, 0xAA}, {0x2AB, 0x55}, {0x555, 0x80}, {0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0x10}});
    EXPECT_EQ(f.Erases(), 0);
    EXPECT_EQ(f.Read(0x40), 0x00);
    Cycles(f, {{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0x80}, {0x0, 0xF0}}); // reset in the middle
    EXPECT_TRUE(f.InReadMode());
    f.SetStuckBit(0x40, 3, true);
    EXPECT_EQ(f.Read(0x40), 0x08);
}

TEST(FlashProgrammer, AnswersFramesInPiecesAndFallsSilent) {
    FlashProgrammer p;
    const std::vector<uint8_t> bytes = {0x80, 0x55, 0x05, 0x00, 0xAA, 0x80, 0xAA, 0x02, 0x00, 0x55,
                                        0x80, 0x55, 0x05, 0x00, 0xA0, 0xC0, 0x34, 0x12, 0x00, 0x5A};
    std::vector<uint8_t> answer;
    for (size_t at = 0; at < bytes.size(); at += 3) {
        const auto a = p.OnBytes(bytes.data() + at, std::min<size_t>(3, bytes.size() - at));
        answer.insert(answer.end(), a.begin(), a.end());
    }
    EXPECT_EQ(answer, (std::vector<uint8_t>{0x80, 0x80, 0x80, 0xC0, 0x5A}));
    ASSERT_EQ(p.Frames().size(), 4u);
    EXPECT_EQ(p.Frames()[3].address, 0x1234u);
    EXPECT_EQ(p.Image()[0x1234], 0x5A);
    p.SetSilentFrom(4);
    const uint8_t more[] = {0x80, 0x55, 0x05, 0x00, 0xAA};
    EXPECT_TRUE(p.OnBytes(more, 5).empty());
    EXPECT_EQ(p.Frames().size(), 5u);
}

} // namespace
} // namespace flash_programmer_tests
