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

// What the group preset save, flash update and delete check at the module: writes, deletes, the
// "store the current setting" command and burns, each with its module and sub-ID, and their refusals.
TEST_P(FlashAnswers, FileOperationsAreRecordedByModuleAndSubId) {
    using zolemu::FileEvent;
    Module(4, 20, 0x20090101); // sends its sub-ID with every file frame and burn
    store.KeepFilesPerSubId(4);
    ASSERT_EQ(zolemu_test::WriteFile(net, 4, "A.GP2", ModuleFile(60), 2), 1);
    ASSERT_EQ(zolemu_test::WriteFile(net, 2, "B.GP1", ModuleFile(60)), 1);
    std::string a = "A.GP2", b = "B.GP1", latest = "Latest";
    store.RefuseDeletes(1);
    EXPECT_EQ(net.PLOX_ReadWriteFile(4, 2, a.data(), nullptr, nullptr, 2), 0) << "refused on request";
    EXPECT_EQ(store.FileNames(4, 2), (std::vector<std::string>{"A.GP2"})) << "and kept";
    EXPECT_EQ(net.PLOX_ReadWriteFile(4, 2, a.data(), nullptr, nullptr, 2), 1);
    EXPECT_NE(net.PLOX_ReadWriteFile(2, 9, latest.data(), nullptr, nullptr, 0), 0);
    store.RefuseStoreSetting(1);
    EXPECT_EQ(net.PLOX_ReadWriteFile(2, 9, b.data(), nullptr, nullptr, 0), 0);
    EXPECT_NE(net.PLOX_WriteTempFileToFlash(4, 1, 2), 0);
    store.RefuseBurn(1);
    EXPECT_EQ(net.PLOX_WriteTempFileToFlash(4, 1, 3), 0);

    std::vector<std::string> seen;
    for (const FileEvent& e : store.FileEvents())
        seen.push_back(std::to_string(e.kind) + " " + std::to_string(e.id) + "/" + std::to_string(e.sid) +
                       " " + e.name + (e.done ? " ok" : " refused"));
    EXPECT_EQ(seen, (std::vector<std::string>{"0 4/2 A.GP2 ok", "0 2/0 B.GP1 ok", "1 4/2 A.GP2 refused",
                                              "1 4/2 A.GP2 ok", "2 2/0 Latest ok", "2 2/0 B.GP1 refused",
                                              "3 4/2  ok", "3 4/3  refused"}));
    store.ClearFileEvents();
    EXPECT_TRUE(store.FileEvents().empty());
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

// The EPF burn's frames are decoded before the chip-memory write: start, packets with the 513 bytes
// that follow each, end; refused and then unanswered from a chosen frame on. A parameter write of the
// same chip that carries a length still reaches chip memory.
TEST(FlashEpfBurn, FramesAndBlocksAreRecordedInOrderAndRefusedOnRequest) {
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    ASSERT_TRUE(emu.Start());
    zolemu_test::RawClient client;
    ASSERT_TRUE(client.ConnectTcp(emu.Address(), ctrl_zol::kDataPort));
    const uint8_t address = ctrl_zol::FrameAddress(3, ctrl_zol::kGroupExtended);
    auto send = [&](const Bytes& d) { return client.Send(zolemu_test::Frame(address, d)); };
    const Bytes ack = {0x00, 0xFF, 0x5A, 0xA5, 0x01}, refused = {0x00, 0xFF, 0x5A, 0xA5, 0x00};

    ASSERT_TRUE(send({0x83, 'W', 0x0E, 1, 0, 0, 0}));
    EXPECT_EQ(client.Read(5, 2000), ack);
    Bytes block(513);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(send({0x83, 'W', 0x0E, 2, 1, 0x82, 0x00, 0, 0}));
    EXPECT_TRUE(client.ReadSome(150).empty()) << "no answer before the block";
    ASSERT_TRUE(client.Send(block));
    EXPECT_EQ(client.Read(5, 2000), ack);
    store.RefuseEpfFrom(3);
    ASSERT_TRUE(send({0x83, 'W', 0x0E, 2, 2, 0x80, 0x00, 0, 0}));
    ASSERT_TRUE(client.Send(block));
    EXPECT_EQ(client.Read(5, 2000), refused);
    ASSERT_TRUE(send({0x83, 'W', 0x0E, 2, 0x00, 0x02, 3, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(client.Read(5, 2000), ack) << "a chip-memory write";
    EXPECT_EQ(model.Memory(3, 0x0E, 2, 0x0200, 3), (Bytes{0xAA, 0xBB, 0xCC}));
    store.SilenceEpfFrom(4);
    ASSERT_TRUE(send({0x83, 'W', 0x0E, 3, 0, 0, 0}));
    EXPECT_TRUE(client.ReadSome(200).empty());

    const auto frames = store.EpfFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].mode, 1);
    EXPECT_EQ(frames[1].mode, 2);
    EXPECT_EQ(frames[1].bank, 1);
    EXPECT_EQ(frames[1].address, 0x8200);
    EXPECT_EQ(frames[1].block, block);
    EXPECT_EQ(frames[2].bank, 2);
    EXPECT_EQ(frames[2].status, 0);
    EXPECT_TRUE(frames[2].answered);
    EXPECT_EQ(frames[3].mode, 3);
    EXPECT_FALSE(frames[3].answered);
    EXPECT_TRUE(frames[0].block.empty());
}

} // namespace

} // namespace flash_answers_tests
