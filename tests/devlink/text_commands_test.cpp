// Broadcast text commands ("zp", "zm", any text) and the flash commands gated by board style.
#include <gtest/gtest.h>

#include "flash_fixture.h"

namespace devlink_test::text_commands_tests {
namespace {

// Checks the text and flash commands byte for byte on the wire. Tests call the library through the
// fixture's net, then read the outcome from emu, which holds the frames, and store, which holds
// the command texts. Group arguments count from 0 while the numbers in the text count from 1, so
// index 2 becomes "03" and -1 becomes "00". Refused calls return 0 and must leave no frame behind.
class TextCommands : public FlashLink {
  protected:
    // A timeout marks the test failed but lets it go on, so the empty case needs its own result;
    // back() on an empty vector would be undefined.
    Bytes LastFrame() {
        EXPECT_TRUE(emu.WaitFrames(1, kWaitMs));
        const auto frames = emu.Frames();
        return frames.empty() ? Bytes{} : frames.back().raw;
    }
};

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST_P(TextCommands, LoadCommandOnTheWire) {
    std::string name = "Latest";
    ASSERT_EQ(net.RUV_LoadFile(2, name.data(), 1), 1);
    // Bytes 2 and 3 add up to 0xFF, and so do 4 and 5. 0x16 is 22: the 20 text characters plus the
    // two closing zero bytes. With the 7 bytes in front that makes 29.
    Bytes want{0x55, 0xAA, 0xF8, 0x07, 0x16, 0xE9, 0x07};
    const Bytes text = Text("zp 030000 l \"Latest\"");
    want.insert(want.end(), text.begin(), text.end());
    want.push_back(0);
    want.push_back(0);
    EXPECT_EQ(LastFrame(), want);
    EXPECT_EQ(want.size(), 29u);

    emu.ClearRecords();
    ASSERT_EQ(net.RUV_ModuleLoadFile(13, 1, name.data()), 1);
    EXPECT_TRUE(emu.WaitFrames(1, kWaitMs));
    // \x30 is the character 0, so the number reads 140200: 13 + 1, then 1 + 1, then 00.
    EXPECT_EQ(store.Texts().back(), "zp 1402\x30\x30 l \"Latest\"");
}

TEST_P(TextCommands, NamesThatWouldChangeTheTextAreRefused) {
    // A quote would end the quoted name early. The 38 letters are only too long for RUV_LoadFile
    // with last argument 1; RUV_ModuleLoadFile still takes them.
    for (std::string bad :
         {std::string("La\"test"), std::string("La\ntest"), std::string("\x1f"), std::string(38, 'a')}) {
        EXPECT_EQ(net.RUV_LoadFile(2, bad.data(), 1), 0);
        EXPECT_EQ(net.RUV_ModuleLoadFile(2, 0, bad.data()), bad.size() == 38 ? 1 : 0);
    }
    std::string plain(39, 'b');
    EXPECT_EQ(net.RUV_LoadFile(2, plain.data(), 0), 1);
    std::string longer(40, 'b');
    EXPECT_EQ(net.RUV_LoadFile(2, longer.data(), 0), 0);
    emu.WaitFrames(2, 500);
    for (const auto& t : store.Texts())
        EXPECT_EQ(t.find('\n'), std::string::npos);
}

TEST_P(TextCommands, ModeAndFreeText) {
    ASSERT_EQ(net.RUV_SetMode(13, 7, 0), 1);
    ASSERT_EQ(net.RUV_SetMode(0, 42, 0), 1);
    ASSERT_EQ(net.Module_Timing(-1, 0, 13), 1);
    std::string text = "ABCDEFGHIJKLM";
    ASSERT_EQ(net.RUV_ASCIICOMM(text.data(), 13), 1);
    std::string tooLong(92, 'x');
    EXPECT_EQ(net.RUV_ASCIICOMM(tooLong.data(), 92), 0);
    ASSERT_TRUE(emu.WaitFrames(4, kWaitMs));
    EXPECT_EQ(store.Texts(), (std::vector<std::string>{"zm 140000 7 NA", "zm 010000 42 NA",
                                                       "zm 000000 253 NA", "ABCDEFGHIJKLM"}));
    const auto frames = emu.Frames();
    // 14 characters plus 9 bytes give 23, and 15 give 24. The Module_Timing text has 16 characters
    // yet also takes 24, as its frame has one byte less around the text.
    EXPECT_EQ(frames[0].raw.size(), 23u);
    EXPECT_EQ(frames[1].raw.size(), 24u);
    EXPECT_EQ(frames[2].raw.size(), 24u);
    EXPECT_EQ(frames[3].raw.size(), 22u);
}

// Group index 99 would be number 100: two digits cannot name it, and "00" would reach every group.
// Nothing goes out for it; index 98 is the last named.
TEST_P(TextCommands, AGroupNumberOfThreeDigitsIsNotSent) {
    std::string name = "Latest";
    EXPECT_EQ(net.RUV_LoadFile(99, name.data(), 1), 0);
    EXPECT_EQ(net.RUV_ModuleLoadFile(99, 0, name.data()), 0);
    EXPECT_EQ(net.RUV_ModuleLoadFile(0, 99, name.data()), 0);
    EXPECT_EQ(net.RUV_SetMode(99, 7, 0), 0);
    EXPECT_EQ(net.Module_Timing(99, 0, 3), 0);
    EXPECT_EQ(net.RUV_LoadFile(-2, name.data(), 1), 0);
    // The exact list below also proves that the six refused calls sent nothing.
    ASSERT_EQ(net.RUV_LoadFile(98, name.data(), 1), 1);
    ASSERT_EQ(net.RUV_SetMode(98, 7, 0), 1);
    ASSERT_TRUE(emu.WaitFrames(2, kWaitMs));
    EXPECT_EQ(store.Texts(), (std::vector<std::string>{"zp 990000 l \"Latest\"", "zm 990000 7 NA"}));
}

TEST_P(TextCommands, FlashCommandsFollowTheBoardStyle) {
    net.m_Style[6] = 1;
    EXPECT_EQ(net.PLOX_ClearFlash(6, 3), 0);
    EXPECT_EQ(net.PLOX_SetAutoDetect(6, 1), 0);
    EXPECT_TRUE(emu.Frames().empty());
    Module(6, 13, 0x20090101);
    EXPECT_EQ(net.PLOX_ClearFlash(6, 3), 1);
    EXPECT_EQ(net.PLOX_SetAutoDetect(6, 1), 1);
    // The last argument is left out on style 13 but sent on style 20, where it becomes the third
    // data byte.
    EXPECT_EQ(net.PLOX_WriteTempFileToFlash(6, 2, 0), 1);
    Module(7, 20, 0x20090101);
    EXPECT_EQ(net.PLOX_WriteTempFileToFlash(7, 1, 3), 1);
    const auto frames = emu.Frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].data, (Bytes{0x18, 3}));
    EXPECT_EQ(frames[1].data, (Bytes{0x80, 1}));
    EXPECT_EQ(frames[2].data, (Bytes{0x16, 2}));
    EXPECT_EQ(frames[3].data, (Bytes{0x16, 1, 3}));
}

INSTANTIATE_TEST_SUITE_P(Links, TextCommands, ::testing::Bool(), LinkName);

} // namespace
} // namespace devlink_test::text_commands_tests
