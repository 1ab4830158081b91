// The flash store answers the library as modules do: refused reads, long files, the older RUV-8001 header
// and listings of every style, over TCP and over a pseudo-terminal.
#include "devlink/flash_fixture.h"
#include "library_link.h"
#include "raw_client.h"

#include <chrono>
#include <iterator>

namespace flash_answers_tests {

namespace {

using devlink_test::FlashLink;
using devlink_test::ModuleFile;
using zolemu_test::Bytes;
using Clock = std::chrono::steady_clock;

class FlashAnswers : public FlashLink {};

TEST_P(FlashAnswers, AMissingFileIsRefusedAndTheLinkGoesOn) {
    const auto start = Clock::now();
    Bytes back;
    EXPECT_EQ(zolemu_test::ReadFile(net, 2, "Nothing", back), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(GetParam() ? 40 : 5));
    // Nothing of the refusal is left over for the next command.
    const Bytes file = ModuleFile(300);
    store.SetFile(2, "Latest", file);
    ASSERT_EQ(zolemu_test::ReadFile(net, 2, "Latest", back), 1);
    EXPECT_EQ(back, file);
}

TEST_P(FlashAnswers, ALatestOf12000BytesIsStoredWholeAndReadsBackWholeOnTheSerialLine) {
    const Bytes file = ModuleFile(12000, 5);
    ASSERT_EQ(zolemu_test::WriteFile(net, 2, "Latest", file), 1);
    EXPECT_EQ(store.File(2, "Latest"), file);
    Bytes back;
    if (GetParam()) {
        ASSERT_EQ(zolemu_test::ReadFile(net, 2, "Latest", back), 1);
        EXPECT_EQ(back, file);
        return;
    }
    // Over TCP the PC takes at most 10000 bytes after a length word: the whole reply comes, the PC
    // reports the framing error.
    EXPECT_EQ(zolemu_test::ReadFile(net, 2, "Latest", back), 0);
    ASSERT_EQ(devlink_test::HookLog::Get().Boxes().size(), 1u);
    EXPECT_EQ(devlink_test::HookLog::Get().Boxes()[0].text, "Read Data Error Length>2048");
}

TEST_P(FlashAnswers, OlderRuv8001FirmwareSavesAtOnce) {
    for (uint32_t bios : {0x20080420u, 0x20080421u}) {
        SCOPED_TRACE(bios);
        Module(4, 20, bios);
        emu.ClearRecords();
        const Bytes file = ModuleFile(400, bios);
        const auto start = Clock::now();
        ASSERT_EQ(zolemu_test::WriteFile(net, 4, "A.GP1", file, 1), 1);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(store.File(4, "A.GP1"), file);
        const auto headers = FramesOf(0x10);
        ASSERT_EQ(headers.size(), 1u) << "taken the first time";
        EXPECT_EQ(headers[0].raw.size(), bios <= 0x20080420 ? 17u : 18u);
    }
}

TEST_P(FlashAnswers, AListingEndsForEveryStyle) {
    const uint8_t styles[] = {4, 8, 13, 0x8F, 17, 18, 19, 20};
    for (int id = 0; id < static_cast<int>(std::size(styles)); ++id) {
        SCOPED_TRACE(static_cast<int>(styles[id]));
        Module(id, styles[id], 0x20090101);
        bool ended = false;
        EXPECT_TRUE(zolemu_test::ListFiles(net, id, ended).empty());
        EXPECT_TRUE(ended) << "an empty module ends its listing at once";
        store.SetFile(id, "B.GP1", ModuleFile(40));
        store.SetFile(id, "A.GP1", ModuleFile(40));
        EXPECT_EQ(zolemu_test::ListFiles(net, id, ended), (std::vector<std::string>{"A.GP1", "B.GP1"}));
        EXPECT_TRUE(ended);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, FlashAnswers, ::testing::Bool(), devlink_test::LinkName);

TEST(FlashReadRefusal, OnTheWireTheRefusalIsAnEmptyReadReply) {
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    ASSERT_TRUE(emu.Start());
    zolemu_test::RawClient client;
    ASSERT_TRUE(client.ConnectTcp(emu.Address(), ctrl_zol::kDataPort));
    const Bytes d = {0x10, 0x01, 4, 0, 0, 'N', 'o', 'n', 'e'};
    ASSERT_TRUE(client.Send(ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(2, ctrl_zol::kGroupExtended),
                                                        d.data(), d.size(), 0)));
    EXPECT_EQ(client.Read(7, 2000), (Bytes{0x00, 0x00, 0x00, 0xFF, 0x5A, 0xA5, 0x00}));
}

} // namespace

} // namespace flash_answers_tests
