// RUV_8000_Parameter in its old and new forms, the record list, and the commands built on it.
#include <cstring>

#include "board_fixture.h"

namespace netconn_test::parameter_block_tests {
namespace {

using Parameter = LinkedBoard;

// Version texts for the emulated module, one on each side of the date that changes the frame form:
// 06/30/2005 lies before 0x20051231 and 01/10/2008 after it. They name the same days as the dates
// 0x20050630 and 0x20080110 that the write tests pass to Module.
const std::string kOldText = Entry("N4.00", "06/30/2005");
const std::string kNewText = Entry("N4.00", "01/10/2008");

// Five bytes: the fixed mark 00 FF 5A A5, then the status, so Ack(1) ends in 01. The read tests
// also use it as a failing answer, because it holds no data.
Bytes Ack(uint8_t status) {
    return {0x00, 0xFF, 0x5A, 0xA5, status};
}

zolemu::Reply Answer(Bytes bytes, int delayMs = 0) {
    zolemu::Reply r;
    r.bytes = std::move(bytes);
    r.delayMs = delayMs;
    return r;
}

// A date of 0x20051230 still gives the old frame with a one-byte count; 0x20051231 already gives
// the new one, whose count takes two bytes, low byte first. Style 20 adds the call's last
// argument, 3, as one more data byte, while style 17 leaves it out. The length byte therefore
// grows 7, 8, 9 and its complement falls F8, F7, F6.
TEST_F(Parameter, OldAndNewReadFormsFollowTheFirmwareDate) {
    struct Row {
        uint32_t bios;
        uint8_t style;
        Bytes frame;
    };
    const Row rows[] = {
        {0x20051230,
         17,
         {0x55, 0xAA, 0x1F, 0xE0, 0x07, 0xF8, 0x83, 0x52, 0x01, 0x02, 0x04, 0x03, 0x04, 0x00}},
        {0x20051231,
         17,
         {0x55, 0xAA, 0x1F, 0xE0, 0x08, 0xF7, 0x83, 0x52, 0x01, 0x02, 0x04, 0x03, 0x04, 0x00, 0x00}},
        {0x20051231,
         20,
         {0x55, 0xAA, 0x1F, 0xE0, 0x09, 0xF6, 0x83, 0x52, 0x01, 0x02, 0x04, 0x03, 0x04, 0x00, 0x03, 0x00}},
    };
    model->SetMemory(kId, 1, 2, 0x0304, {9, 8, 7, 6});
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.bios << " style " << std::dec << int(row.style));
        Module(row.style, 0, row.bios);
        // Without this the second row would find two recorded frames and fail the size check.
        emu.ClearRecords();
        char buf[4] = {};
        EXPECT_EQ(net->RUV_8000_Parameter(kId, 2, 1, 1, 0x0304, 4, buf, 3), 1);
        EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{9, 8, 7, 6}));
        ASSERT_EQ(emu.Frames().size(), 1u);
        EXPECT_EQ(emu.Frames()[0].raw, row.frame);
    }
}

// With page 0 the page byte carries bits 16 to 23 of the address, so 0x123456 goes out as 12 56
// 34. Page 255 is sent as FF and those upper bits are dropped; page 5 on chip 7 is sent as given.
// Only the frames are checked here, not the results of the calls.
TEST_F(Parameter, PageByteAndScalerChipRule) {
    Module(17, 0, 0x20080101);
    char buf[2] = {};
    net->RUV_8000_Parameter(kId, 0, 1, 8, 0x123456, 2, buf, 0);
    net->RUV_8000_Parameter(kId, 255, 1, 8, 0x123456, 2, buf, 0);
    Module(17, 0, 0);
    net->RUV_8000_Parameter(kId, 5, 1, 7, 0x10, 2, buf, 0); // no firmware date yet: the new form
    const auto frames = emu.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].data, (Bytes{0x83, 0x52, 0x08, 0x12, 0x56, 0x34, 0x02, 0x00}));
    EXPECT_EQ(frames[1].data, (Bytes{0x83, 0x52, 0x08, 0xFF, 0x56, 0x34, 0x02, 0x00}));
    EXPECT_EQ(frames[2].data, (Bytes{0x83, 0x52, 0x07, 0x05, 0x10, 0x00, 0x02, 0x00}));
}

TEST_F(Parameter, OldWriteCarriesTheDataInTheFrame) {
    Emulated(17, kOldText);
    Module(17, 0, 0x20050630);
    char data[3] = {0x0A, 0x0B, 0x0C};
    // The third argument 0 makes this a write, so the command letter is 0x57 instead of 0x52.
    // Seven header bytes and three data bytes give the length 0x0A.
    EXPECT_EQ(net->RUV_8000_Parameter(kId, 1, 0, 6, 0x0200, 3, data, 0), 1);
    EXPECT_EQ(model->Memory(kId, 6, 1, 0x0200, 3), (Bytes{0x0A, 0x0B, 0x0C}));
    ASSERT_EQ(emu.Frames().size(), 1u);
    EXPECT_EQ(emu.Frames()[0].raw, (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x0A, 0xF5, 0x83, 0x57, 0x06, 0x01, 0x00,
                                          0x02, 0x03, 0x0A, 0x0B, 0x0C, 0x00}));

    // One byte over the limit: the call must refuse it before anything is sent, hence the empty
    // frame list.
    char big[87] = {};
    emu.ClearRecords();
    EXPECT_EQ(net->RUV_8000_Parameter(kId, 1, 0, 6, 0, 87, big, 0), 0) << "the old frame holds 86 data bytes";
    EXPECT_TRUE(emu.Frames().empty());
}

TEST_F(Parameter, NewWriteSendsTheDataAfterTheHeader) {
    Emulated(17, kNewText);
    Module(17, 0, 0x20080110);
    // A data block that is itself frame-shaped, so the emulator records it as it came.
    char block[8] = {0x55, static_cast<char>(0xAA), 0x0F, static_cast<char>(0xF0),
                     0x01, static_cast<char>(0xFE), 0x42, 0x00};
    emu.QueueReply(zolemu::Reply{}); // the header alone is not answered
    // Replies are used up one per frame, so this one goes to the block. That needs the block to
    // parse as a frame: 0F with F0, 01 with FE, one data byte 42 and a closing 00.
    emu.QueueReply(Answer(Ack(1)));
    EXPECT_EQ(net->RUV_8000_Parameter(kId, 3, 0, 6, 0x0100, 8, block, 0), 1);
    ASSERT_TRUE(emu.WaitFrames(2, kWaitMs));
    const auto frames = emu.Frames();
    EXPECT_EQ(frames[0].raw, (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x08, 0xF7, 0x83, 0x57, 0x06, 0x03, 0x00, 0x01,
                                    0x08, 0x00, 0x00}));
    EXPECT_EQ(frames[1].raw, Bytes(block, block + 8));

    // RUV-8001: the header carries the sub-ID.
    Module(20, 0, 0x20080110);
    emu.ClearRecords();
    char plain[4] = {1, 2, 3, 4};
    EXPECT_EQ(net->RUV_8000_Parameter(kId, 3, 0, 6, 0x0100, 4, plain, 2), 1);
    // Only the header is compared, so further records do not matter; the four plain bytes are not
    // frame-shaped.
    ASSERT_GE(emu.Frames().size(), 1u);
    EXPECT_EQ(emu.Frames()[0].data, (Bytes{0x83, 0x57, 0x06, 0x03, 0x00, 0x01, 0x04, 0x00, 0x02}));
}

TEST_F(Parameter, MisplacedOrMissingAcknowledgementLeavesTheBufferAlone) {
    Module(17, 0, 0x20080101);
    // A good reply to a 4-byte read is 15 leading bytes, 4 data bytes and the 5-byte
    // acknowledgement, 24 in all, with the mark at offset 19. Here 0x77 takes offset 19 and pushes
    // the status out, so only the position of the mark tells this reply from a good one.
    Bytes shifted(15, 0);
    shifted.insert(shifted.end(), {1, 2, 3, 4, 0x77});
    shifted.insert(shifted.end(),
                   {0x00, 0xFF, 0x5A, 0xA5}); // one byte late; the reply is 24 bytes all the same
    emu.QueueReply(Answer(shifted));
    char buf[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(net->RUV_8000_Parameter(kId, 0, 1, 1, 0, 4, buf, 0), 0);
    EXPECT_EQ(std::string(buf, 4), "abcd");

    emu.QueueReply(Answer(Ack(1))); // an acknowledgement instead of the data
    EXPECT_EQ(net->RUV_8000_Parameter(kId, 0, 1, 1, 0, 4, buf, 0), 0);
    EXPECT_EQ(std::string(buf, 4), "abcd");
}

// The queued Ack(0) is spent on the first request. The second finds the queue empty and is
// answered from the model's memory, so the call succeeds after two frames.
TEST_F(Parameter, OldReadIsAskedOnceMoreWhenTheFirstAnswerFails) {
    Module(17, 0, 0x20050101);
    model->SetMemory(kId, 1, 0, 0, {5, 6});
    emu.QueueReply(Answer(Ack(0)));
    char buf[2] = {};
    EXPECT_EQ(net->RUV_8000_Parameter(kId, 0, 1, 1, 0, 2, buf, 0), 1);
    EXPECT_EQ(Bytes(buf, buf + 2), (Bytes{5, 6}));
    EXPECT_EQ(emu.Frames().size(), 2u);
}

TEST_F(Parameter, RecordListIsBoundedByTheCallersBuffer) {
    Module(17, 0, 0x20100101);
    // Two records of 21 bytes each.
    Bytes records(42);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = static_cast<uint8_t>(i);
    model->SetRecordList(kId, records);
    char list[512];
    // The fill marks untouched bytes; the records hold 0 to 41, so 0x7E cannot come from them.
    std::memset(list, 0x7E, sizeof list);
    EXPECT_EQ(net->RUV_8000_Parameter(kId, 0, 1, static_cast<char>(0xFB), 0, 15, list, 0), 1);
    // The record count comes first, 42 / 21 = 2, and the records fill list[1] to list[42].
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(Bytes(list + 1, list + 43), records);
    EXPECT_EQ(list[43], 0x7E);

    // A module announcing more records than the list holds is refused.
    model->SetRecordList(kId, Bytes(21 * 25, 0x33));
    std::memset(list, 0x7E, sizeof list);
    // 25 records need 1 + 525 = 526 bytes, more than the 512 of the list. The answer is refused
    // whole, not cut short, so both ends keep the fill.
    EXPECT_EQ(net->RUV_8000_Parameter(kId, 0, 1, static_cast<char>(0xFB), 0, 15, list, 0), 0);
    EXPECT_EQ(list[0], 0x7E);
    EXPECT_EQ(list[511], 0x7E);
}

TEST_F(Parameter, EveryModuleAddressReadIsNotSent) {
    char buf[4] = {};
    // The call reports success although no frame goes out.
    EXPECT_EQ(net->RUV_8000_Parameter(255, 0, 1, 1, 0, 4, buf, 0), 1);
    EXPECT_FALSE(emu.WaitFrames(1, 100));
}

TEST_F(Parameter, ExtendedDataIsReadInChunks) {
    Module(17, 0, 0x20080101);
    Bytes block(300);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7);
    block[0] = 0x2C; // 300, low byte first
    block[1] = 0x01;
    std::memcpy(block.data() + 2, "ExData", 6);
    // The block starts at address 4, which puts its length at 4 and 5 and the tag at 6 to 11.
    model->SetMemory(kId, 6, 30, 4, block);

    // Ten bytes more than the capacity passed below, to show a write past it.
    std::vector<char> out(310, 0x55);
    EXPECT_EQ(net->RUV_8000_GetExDATA(kId, out.data(), 300), 1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 300), block);
    EXPECT_EQ(out[300], 0x55);
    std::vector<std::pair<unsigned, unsigned>> reads;
    // Turns each request into an address and a count, both sent low byte first.
    for (auto& f : FramesWith(0x83))
        reads.emplace_back(f.data[4] | (f.data[5] << 8), f.data[6] | (f.data[7] << 8));
    // The first request fetches just the 2-byte length and the 6-byte tag. Reading then starts
    // again at address 4 in pieces of at most 128 bytes: 128 + 128 + 44 = 300.
    EXPECT_EQ(reads, (std::vector<std::pair<unsigned, unsigned>>{{4, 8}, {4, 128}, {132, 128}, {260, 44}}));

    std::vector<char> small(200, 0x55);
    small.resize(210, 0x66);
    EXPECT_EQ(net->RUV_8000_GetExDATA(kId, small.data(), 200), 1);
    EXPECT_EQ(Bytes(small.begin(), small.begin() + 200), Bytes(block.begin(), block.begin() + 200));
    EXPECT_EQ(small[200], 0x66) << "at most the capacity is written";
    reads.clear();
    for (auto& f : FramesWith(0x83))
        reads.emplace_back(f.data[4] | (f.data[5] << 8), f.data[6] | (f.data[7] << 8));
    // The records were not cleared, so the first four entries belong to the 300-byte read. The new
    // ones stop at the capacity: 128 + 72 = 200.
    EXPECT_EQ(std::vector(reads.begin() + 4, reads.end()),
              (std::vector<std::pair<unsigned, unsigned>>{{4, 8}, {4, 128}, {132, 72}}))
        << "nothing is read past the capacity";

    // Address 132 is where the second piece starts, so the call must fail even after a first piece
    // that was read.
    model->RefuseRead(kId, 6, 132);
    EXPECT_EQ(net->RUV_8000_GetExDATA(kId, out.data(), 300), 0) << "a piece not read fails the read";

    // Address 6 is where the tag stood, so this replaces "ExData".
    model->SetMemory(kId, 6, 30, 6, {'N', 'o', 'D', 'a', 't', 'a'});
    EXPECT_EQ(net->RUV_8000_GetExDATA(kId, out.data(), 300), 0);
}

TEST_F(Parameter, OlderVideoAudioStateQuery) {
    Module(9);
    unsigned char state[12] = {};
    // The style is checked before sending, so no frame may be recorded.
    EXPECT_EQ(net->RUV_VideoAudio_State(kId, state), 0) << "styles below 15 have no such state";
    EXPECT_TRUE(emu.Frames().empty());

    zolemu::ModuleSetup m;
    m.style = 15;
    for (int i = 0; i < 12; ++i)
        m.videoAudioState[i] = static_cast<uint8_t>(0xA0 + i);
    model->SetModule(kId, m);
    Module(15, 0, 0x20060206);
    EXPECT_EQ(net->RUV_VideoAudio_State(kId, state), 1);
    EXPECT_EQ(Bytes(state, state + 12), Bytes(m.videoAudioState.begin(), m.videoAudioState.end()));
    ASSERT_EQ(emu.Frames().size(), 1u);
    EXPECT_EQ(emu.Frames()[0].raw, (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x01, 0xFE, 0x84, 0x00}));
}

TEST_F(Parameter, LabelBitmapOnBrennicAndOlderBoards) {
    Emulated(17, kNewText);
    Module(17, 0x79, 0x20100101);
    // One bit per pixel: 2 bytes a row, 3 rows, which gives the count 6 in the header below.
    Bytes bitmap(2 * 3, 0x11); // 16 x 3 pixels
    EXPECT_EQ(net->RUV_BMPLabel(kId, 0, 2, 0, 16, 3, bitmap.data()), 1);
    ASSERT_GE(emu.Frames().size(), 1u);
    EXPECT_EQ(emu.Frames()[0].data, (Bytes{0x83, 0x57, 0xFD, 0x02, 0x00, 0x00, 0x06, 0x00}));

    // Older boards: the window's label memory lies at a base read from the controller.
    Module(9, 0, 0x20080101);
    // Bytes 10 to 13, taken high byte first, make 0x10000, the base used in the expected address
    // below. The library asks for exactly these 14 bytes.
    model->SetMemory(kId, 8, 0xFF, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x00});
    emu.ClearRecords();
    EXPECT_EQ(net->RUV_BMPLabel(kId, 0, 1, 0, 16, 3, bitmap.data()), 1);
    const auto frames = FramesWith(0x83);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].data, (Bytes{0x83, 0x52, 0x08, 0xFF, 0x00, 0x00, 14, 0x00}));
    // The sum is 0x10888. Its top byte 01 travels in the page byte, followed by 88 and 08, low
    // byte first.
    const uint32_t address = 0x10000 + 2184;
    EXPECT_EQ(frames[1].data,
              (Bytes{0x83, 0x57, 0x08, static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address),
                     static_cast<uint8_t>(address >> 8), 16, 0x00}));
}

} // namespace
} // namespace netconn_test::parameter_block_tests
