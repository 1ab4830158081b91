// Module file transfer: round trips, resends, listing, the audio modules' controller path, faults.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "flash_fixture.h"

namespace devlink_test::file_transfer_tests {
namespace {

using Clock = std::chrono::steady_clock;

// Each test drives PLOX_ReadWriteFile and then checks both ends: the result and bytes the caller
// gets, and the files and frames held on the emulated side. The fixture builds the store and the
// link anew for each test, so no file or recorded frame carries over from one test to the next.
class FileRoundTrip : public FlashLink {};

TEST_P(FileRoundTrip, FilesOfEverySizeComeBackAsWritten) {
    // Over TCP the two-byte-length framing takes at most 9998 file bytes; the serial line takes 30725.
    const size_t largest = GetParam() ? kReplyBufSize : 9998;
    for (size_t size : {size_t{1}, size_t{64}, size_t{1024}, size_t{4096}, largest}) {
        SCOPED_TRACE(size);
        // The size doubles as the seed, so the files differ in content as well as length. They all
        // go to the same name, which makes each write after the first a replacement.
        const Bytes file = ModuleFile(size, static_cast<unsigned>(size));
        ASSERT_EQ(Write(2, "Latest", file), 1);
        EXPECT_EQ(store.File(2, "Latest"), file);
        Bytes back;
        ASSERT_EQ(Read(2, "Latest", back), 1);
        EXPECT_EQ(back, file);
        EXPECT_EQ(net.m_ReadFileCrcError, 0);
    }
}

TEST_P(FileRoundTrip, EmptyFileIsWrittenAndReadsAsNoFile) {
    ASSERT_EQ(Write(2, "Empty", {}), 1);
    // The store must hold an entry without bytes, which is not the same as having no entry. The 0
    // from the read below therefore does not mean that the write was lost.
    EXPECT_EQ(store.File(2, "Empty"), Bytes{});
    Bytes back;
    EXPECT_EQ(Read(2, "Empty", back), 0); // a length of 0 is no file to the reader
}

TEST_P(FileRoundTrip, WriteHeaderAndDataOnTheWire) {
    Module(3, 13, 0x20090101);
    const Bytes file = ModuleFile(100);
    ASSERT_EQ(Write(3, "A.N08", file), 1);
    const auto headers = FramesOf(0x10);
    ASSERT_EQ(headers.size(), 1u);
    // After 55 AA come the address 3F and its complement C0, then the data count 0A (10 bytes) and
    // its complement F5. The data is 10, wire code 00, name length 05, the file length 100 as 64
    // 00 (low byte first) and the name; the trailing 0 is not counted.
    EXPECT_EQ(headers[0].raw, (Bytes{0x55, 0xAA, 0x3F, 0xC0, 0x0A, 0xF5, 0x10, 0x00, 0x05, 0x64, 0x00, 0x41,
                                     0x2E, 0x4E, 0x30, 0x38, 0x00}));
    const auto data = RawData();
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].raw, file);
}

TEST_P(FileRoundTrip, CorruptCrcKeepsTheResultAndIsVisible) {
    const Bytes file = ModuleFile(300);
    store.SetFile(2, "Module.sys", file);
    store.CorruptNextRead();
    Bytes back;
    // A CRC mismatch does not turn the result into a failure. A caller that needs intact data has
    // to look at m_ReadFileCrcError as well.
    ASSERT_EQ(Read(2, "Module.sys", back), 1);
    EXPECT_EQ(net.m_ReadFileCrcError, 1);
    ASSERT_EQ(back.size(), file.size());
    // Byte 2 is the high byte of the stored CRC, so the damaged data is handed to the caller as it
    // arrived.
    EXPECT_NE(back[2], file[2]);
    // The flag describes the latest read: a good read sets it back to 0.
    ASSERT_EQ(Read(2, "Module.sys", back), 1);
    EXPECT_EQ(net.m_ReadFileCrcError, 0);
    EXPECT_EQ(back, file);
}

TEST_P(FileRoundTrip, ListingInEachForm) {
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        store.SetFile(2, name, ModuleFile(10));
    char name[64];
    int len = 0;
    // Operation 4 starts the listing at the first name, 6 fetches the current name and 5 moves on.
    // The name is fetched before the first step, or Alpha would be skipped.
    ASSERT_EQ(net.PLOX_ReadWriteFile(2, 4, nullptr, nullptr, nullptr, 0), 1);
    std::vector<std::string> seen;
    std::vector<int> steps;
    for (int i = 0; i < 3; ++i) {
        // The filler has no zero byte, so the terminator must come from the call; leftovers would
        // show up in the name.
        std::memset(name, 0x7E, sizeof name);
        ASSERT_EQ(net.PLOX_ReadWriteFile(2, 6, nullptr, name, &len, 0), 1);
        seen.emplace_back(name);
        // The serial form reports the bytes read, the network form the name's length.
        EXPECT_EQ(len, GetParam() ? 45 : static_cast<int>(seen.back().size()));
        steps.push_back(net.PLOX_ReadWriteFile(2, 5, nullptr, nullptr, nullptr, 0));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    // With three files, the step onto Beta gives 1, the step onto the last name, Gamma, gives 2,
    // and the step past it gives 0.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 0}));
    for (const auto& f : FramesOf(0x10))
        EXPECT_EQ(f.raw.size(), 12u); // no name, plain form
}

TEST_P(FileRoundTrip, ListingStartIsAskedAgainAfterAStrayAnswer) {
    store.SetFile(2, "Alpha", ModuleFile(10));
    // This answer is used up by the first header, and the store answers the repeated one.
    emu.QueueReply(zolemu::ReplyOf({1, 2, 3, 4, 5}));
    const auto start = Clock::now();
    EXPECT_EQ(net.PLOX_ReadWriteFile(2, 4, nullptr, nullptr, nullptr, 0), 1);
    // The lower bound shows that the call waits before it asks again instead of repeating at once.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1400));
    EXPECT_EQ(FramesOf(0x10).size(), 2u);
}

TEST_P(FileRoundTrip, DeleteLoadAndCloseReturnTheStatus) {
    store.SetFile(2, "Old", ModuleFile(10));
    std::string old = "Old";
    EXPECT_EQ(net.PLOX_ReadWriteFile(2, 2, old.data(), nullptr, nullptr, 0), 1);
    EXPECT_FALSE(store.File(2, "Old"));
    // The file is already gone, so the module's refusal comes back as 0. This second delete still
    // sends a header, which counts in the six frames below.
    EXPECT_EQ(net.PLOX_ReadWriteFile(2, 2, old.data(), nullptr, nullptr, 0), 0);
    store.SetFile(2, "Pic", ModuleFile(10));
    std::string pic = "Pic";
    int len = 0;
    EXPECT_EQ(net.PLOX_ReadWriteFile(2, 7, pic.data(), nullptr, &len, 0), 1);
    EXPECT_EQ(net.PLOX_ReadWriteFile(2, 8, pic.data(), nullptr, &len, 0), 1);
    EXPECT_EQ(net.PLOX_ReadWriteFile(2, 11, pic.data(), nullptr, nullptr, 0), 1);
    EXPECT_EQ(net.PLOX_ReadWriteFile(2, 9, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(store.Loaded(), (std::vector<std::string>{"GL Pic", "CA Pic", "load Pic"}));
    const auto frames = FramesOf(0x10);
    ASSERT_EQ(frames.size(), 6u);
    // Frames 0 and 1 are the two deletes, so frame 2 is operation 7. It goes out with wire code 1,
    // the code of a read, and the letters G and L stand where a write header has the file length.
    EXPECT_EQ(frames[2].data[1], 1);
    EXPECT_EQ(frames[2].data[3], 'G');
    EXPECT_EQ(frames[3].data[4], 'A');
    EXPECT_EQ(frames[5].data[1], 7); // the closing command's wire code
}

TEST_P(FileRoundTrip, Style20WriteIsRepeatedAfterARefusedData) {
    Module(4, 20, 0x20090101);
    // Only the first data block is refused. The repeat must start from the header again, hence two
    // headers and two data blocks below.
    store.RefuseWriteData(1);
    const Bytes file = ModuleFile(200);
    ASSERT_EQ(Write(4, "A.N08", file, 1), 1);
    const auto headers = FramesOf(0x10);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].raw.size(), 18u); // sub-ID form with its trailing byte
    // Six framing bytes, five bytes up to the file length and the five of A.N08 put the sub-ID at
    // index 16, with the trailing byte at 17.
    EXPECT_EQ(headers[0].raw[16], 1);
    EXPECT_EQ(RawData().size(), 2u);
    EXPECT_EQ(store.File(4, "A.N08"), file);
}

TEST_P(FileRoundTrip, AudioModuleFilesGoThroughControllerMemoryIn1024BytePieces) {
    Module(5, 19, 0x20090101);
    const Bytes file = ModuleFile(2048);
    ASSERT_EQ(Write(5, "Preset1", file, 1), 1);
    std::vector<size_t> pieces;
    for (const auto& f : FramesOf(0x83))
        if (f.data[1] == 'W') pieces.push_back(f.data[6] | (f.data[7] << 8));
    // A two-byte length goes ahead of the file, so 2048 bytes become 2050: two full pieces and a
    // rest of 2.
    EXPECT_EQ(pieces, (std::vector<size_t>{1024, 1024, 2}));
    const auto headers = FramesOf(0x10);
    ASSERT_EQ(headers.size(), 1u);
    // The one header is sent with wire code 8 instead of 0, and its length counts the two extra
    // bytes.
    EXPECT_EQ(headers[0].data[1], 8);
    EXPECT_EQ(headers[0].data[3] | (headers[0].data[4] << 8), 2050);
    EXPECT_EQ(headers[0].raw[headers[0].raw.size() - 2], 1); // the sub-ID
    EXPECT_EQ(store.File(5, "Preset1"), file);

    // Without this the frames of the write above would be counted with those of the read.
    emu.ClearRecords();
    const Bytes big = ModuleFile(5000, 7);
    store.SetFile(5, "Big", big);
    Bytes back;
    ASSERT_EQ(Read(5, "Big", back, 1), 1);
    EXPECT_EQ(back, big);
    pieces.clear();
    for (const auto& f : FramesOf(0x83))
        if (f.data[1] == 'R') pieces.push_back(f.data[6] | (f.data[7] << 8));
    // Two short reads of 4 and 2 bytes come before the file, which follows as four pieces of 1024
    // and a rest of 904, 5000 in all.
    EXPECT_EQ(pieces, (std::vector<size_t>{4, 2, 1024, 1024, 1024, 1024, 904}));
}

TEST_P(FileRoundTrip, AudioModuleLengthWordBeyondTheBufferIsRefused) {
    Module(5, 19, 0x20090101);
    // 40000 still fits a 16-bit length word but exceeds the 30725 bytes a reader takes, so the
    // refusal comes from the buffer limit and not from a wrapped length.
    store.SetFile(5, "Huge", Bytes(40000, 0x11));
    Bytes back;
    EXPECT_EQ(Read(5, "Huge", back, 1), 0);
}

TEST_P(FileRoundTrip, SystemFilesOfNewerAudioModulesUseSubId255) {
    Module(5, 19, 0x20090102);
    ASSERT_EQ(Write(5, "System.agi", ModuleFile(100), 2), 1);
    const auto headers = FramesOf(0x10);
    ASSERT_EQ(headers.size(), 1u);
    // The caller asked for sub-ID 2, but the header must carry 255.
    EXPECT_EQ(headers[0].raw[headers[0].raw.size() - 2], 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Links, FileRoundTrip, ::testing::Bool(), LinkName);

// Dropped connections are tested on the network link alone; the suite is instantiated with false.
class FileFaults : public FlashLink {};

TEST_P(FileFaults, LinkDroppedDuringAReadFailsAtOnce) {
    store.SetFile(2, "Latest", ModuleFile(5000));
    // The link goes after 2000 of the 5000 bytes, in the middle of the file data.
    store.CutNextRead(2000);
    const auto start = Clock::now();
    Bytes back;
    EXPECT_EQ(Read(2, "Latest", back), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(net.IsOnline(), 0);
}

TEST_P(FileFaults, LinkDroppedDuringAWriteFailsAtOnce) {
    store.DropOnNextWriteData();
    const auto start = Clock::now();
    EXPECT_EQ(Write(2, "Latest", ModuleFile(5000)), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    // A write that was cut off must not leave a partial file behind.
    EXPECT_FALSE(store.File(2, "Latest"));
}

INSTANTIATE_TEST_SUITE_P(Links, FileFaults, ::testing::Values(false), LinkName);

class SerialFileRead : public FlashLink {};

TEST_P(SerialFileRead, LengthOutOfRangeIsAskedAgainThenRefused) {
    const Bytes file = ModuleFile(500);
    store.SetFile(2, "Latest", file);
    // Low byte first, 06 78 is 0x7806 = 30726, one more than the largest length accepted.
    emu.QueueReply(zolemu::ReplyOf({0x06, 0x78})); // 30726
    Bytes back;
    ASSERT_EQ(Read(2, "Latest", back), 1);
    EXPECT_EQ(back, file);
    EXPECT_EQ(FramesOf(0x10).size(), 2u);

    // Two bad answers in a row use up the first request and its repeat, so the call gives up.
    emu.QueueReply(zolemu::ReplyOf({0x06, 0x78}));
    emu.QueueReply(zolemu::ReplyOf({0x06, 0x78}));
    Bytes untouched(kReplyBufSize + 1, 0xEE);
    int len = 0;
    std::string name = "Latest";
    // Called directly because Read empties its buffer on failure, which would hide whether any
    // byte had been written to it.
    EXPECT_EQ(net.PLOX_ReadWriteFile(2, 1, name.data(), reinterpret_cast<char*>(untouched.data()), &len, 0),
              0);
    EXPECT_EQ(untouched, Bytes(kReplyBufSize + 1, 0xEE));
}

// The header of module 2 in the sub-ID form: 10 01 (name length) 00 00 name sid, N and the trailing 0.
Bytes SubIdReadHeader(const std::string& name, uint8_t sid) {
    Bytes d{0x10, 0x01, static_cast<uint8_t>(name.size()), 0, 0};
    d.insert(d.end(), name.begin(), name.end());
    d.push_back(sid);
    return ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(2, ctrl_zol::kGroupExtended), d.data(),
                                       d.size(), 0);
}

TEST_P(SerialFileRead, LengthAskedAgainWithTheHeaderAsBuilt) {
    const struct {
        const char* name;
        uint8_t style;
        uint32_t bios;
        const char* file;
    } rows[] = {
        {"RUV-8001", 20, 0x20080421, "Latest"},
        {"RUV-8001 old firmware", 20, 0x20080420, "Latest"},
        {"ZOL-8000 EEPROM", 17, 0x20090101, "KV-ZOL8000-EEPROM"},
    };
    const Bytes primer = ctrl_zol::BuildCommandFrame(0x2F, Bytes{0x82, 0x01}.data(), 2, 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Module(2, row.style, row.bios);
        const Bytes file = ModuleFile(300);
        store.SetFile(2, row.file, file);
        const Bytes header = SubIdReadHeader(row.file, 6);
        // The limit is inclusive: firmware 0x20080420 gets the first header without its trailing
        // byte, 0x20080421 gets it complete. The repeat is complete on both.
        const bool withoutTrailing = row.style == 20 && row.bios <= 0x20080420;
        emu.ClearRecords();
        std::vector<Bytes> expected;
        if (withoutTrailing) { // the emulator takes the first header whole, as such a module reads it
            zolemu::Reply take;
            // For Latest the header has 19 bytes, so 18 are taken. This reply must be queued
            // before the bad length, because it answers the primer and the bad length answers the
            // header.
            take.rawFollows = header.size() - 1;
            emu.QueueReply(take);
            net.SendData(primer.data(), static_cast<int>(primer.size()));
            expected = {primer, Bytes(header.begin(), header.end() - 1), header};
        } else {
            expected = {header, header};
        }
        emu.QueueReply(zolemu::ReplyOf({0x06, 0x78})); // 30726: asked again
        Bytes back;
        ASSERT_EQ(Read(2, row.file, back, 6), 1);
        EXPECT_EQ(back, file);
        std::vector<Bytes> sent;
        // All recorded frames are compared, not just the headers, so any extra transmission fails
        // the row.
        for (const auto& f : emu.Frames())
            sent.push_back(f.raw);
        EXPECT_EQ(sent, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, SerialFileRead, ::testing::Values(true), LinkName);

} // namespace
} // namespace devlink_test::file_transfer_tests
