// CCOM queries against an emulated chain on a pseudo-terminal: signal presence and types, the state
// block, board state, the module information block, the BIOS text, the busy check, the network address,
// and reads that return what arrived.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "ccom_fixture.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/trace.h"

namespace serial_test::ccom_queries_tests {
namespace {

using Clock = std::chrono::steady_clock;

// Checks what the CCOM makes of module replies: the returned code, the filled buffer, the fields
// kept per module and, in some tests, the trace lines held by HostRecord. A typical test opens the
// line with the styles it needs, sets a canned reply, makes the call and then looks at what the
// device received. Style and board class decide how long a reply is and how it is read, so they
// are set before the call. Other cases cover bad sums, wrong senders, short buffers and calls that
// must send nothing.
std::vector<std::string> ComTraces() {
    return HostRecord::Get().Texts(ctrl_zol::kMsgComTraceLine);
}
// Matches a whole line exactly. Tests that use it set the trace window before making the call.
bool Traced(const std::string& line) {
    const auto lines = ComTraces();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(CcomLine, SignalPresenceByFamilyAndWindow) {
    OpenWith({{3, 3}, {4, 4}});
    struct Row {
        int id, window;
        Bytes reply;
        int expected;
    };
    // For family 3, bit 6 of the byte numbered by the window gives 0 when set and 1 when clear;
    // the 0xFF in byte 4 has no say. For family 4, byte 4 decides: bit 4 + window gives -1,
    // otherwise bit window gives 0, otherwise the result is 1. At window 2, 0x40 is bit 6 and so
    // -1.
    const Row rows[] = {
        {3, 1, GroupB(3, {0, 0x40, 0, 0, 0xFF}), 0}, // family 3: the window's status bit 6
        {3, 2, GroupB(3, {0, 0x40, 0, 0, 0xFF}), 1},
        {4, 0, GroupB(4, {0x40, 0, 0, 0, 0x11}), -1}, // other families: the mask byte
        {4, 0, GroupB(4, {0, 0, 0, 0, 0x01}), 0},
        {4, 0, GroupB(4, {0, 0, 0, 0, 0x00}), 1},
        {4, 2, GroupB(4, {0, 0, 0, 0, 0x40}), -1},
        {4, 3, GroupB(4, {0, 0, 0, 0, 0x08}), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << " " << row.window << " " << row.expected);
        // The first matching entry wins, so the old reply must go before the new one is added. The
        // handler holds a copy of the table and sees the change only once Answer() runs.
        answers.clear();
        Answer(ctrl_zol::kGroupQuery, -1, row.reply);
        EXPECT_EQ(com.Tessel_Check_Signal(row.id, row.window), row.expected);
    }
    Bytes badSum = GroupB(4, {0, 0, 0, 0, 0x01});
    // The same data with a correct sum gave 0 above, so the 1 below comes from the broken sum
    // alone.
    badSum.back() ^= 1;
    answers.clear();
    Answer(ctrl_zol::kGroupQuery, -1, badSum);
    EXPECT_EQ(com.Tessel_Check_Signal(4, 0), 1); // a reply that does not add up tells nothing
    // The query is four bytes of 0x1F, and 0x7C is their sum. Records were not cleared, so entry 0
    // is the query of the first row, to module 3.
    EXPECT_EQ(Raw().at(0), (Bytes{0x55, 0xAA, 0x3B, 0xC4, 0x04, 0xFB, 0x1F, 0x1F, 0x1F, 0x1F, 0x7C}));
}

TEST_F(CcomLine, SignalCheckWithoutAnswerOrForPloxBoards) {
    OpenWith({{8, 8}});
    com.m_Style[6] = 3;                          // known to the PC, absent on the line
    EXPECT_EQ(com.Tessel_Check_Signal(6, 0), 0); // no answer is no signal, as on the network link
    ASSERT_TRUE(dev.WaitFrames(1, kWaitMs));     // the line's device may record it after the wait
    EXPECT_EQ(Raw().at(0), (Bytes{0x55, 0xAA, 0x6B, 0x94, 0x04, 0xFB, 0x1F, 0x1F, 0x1F, 0x1F, 0x7C}));
    dev.ClearRecords();
    // Three cases give 0 with nothing sent: a style 8 board, window 4, which is past the last
    // window 3, and any window after SendState(1).
    EXPECT_EQ(com.Tessel_Check_Signal(8, 0), 0);
    EXPECT_EQ(com.Tessel_Check_Signal(6, 4), 0);
    com.SendState(1);
    EXPECT_EQ(com.Tessel_Check_Signal(6, 0), 0);
    EXPECT_TRUE(dev.Frames().empty());
}

TEST_F(CcomLine, SignalTypesReplyLengthFollowsTheBoardClass) {
    OpenWith({{2, 13}});
    com.SetTrace_m_hWnd(kWnd);
    unsigned char types[4] = {};
    Answer(ctrl_zol::kGroupQuery, -1, GroupB(2, {1, 14, 2, 15}));
    EXPECT_EQ(com.RUV_Check_SignalType(2, types), 1);
    EXPECT_EQ(Bytes(types, types + 4), (Bytes{1, 14, 2, 15}));
    EXPECT_TRUE(Traced("COM:7 ID: 2 ---Image1:1 Image2:14 Image3:2 Image4:15---RUV_Check_SignalType"));

    // Six bytes of head, nine of data and the sum make the 16. With class 0 the four types came in
    // a frame of 11 bytes.
    com.m_BoardClass[2] = 2; // 16 bytes: a frame with nine data bytes
    answers.clear();
    Answer(ctrl_zol::kGroupQuery, -1, GroupB(2, {9, 10, 11, 12, 0, 0, 0, 0, 0}));
    EXPECT_EQ(com.RUV_Check_SignalType(2, types), 1);
    EXPECT_EQ(types[0], 9);

    answers.clear();
    Answer(ctrl_zol::kGroupQuery, -1, GroupB(5, {3, 4, 5, 6, 0, 0, 0, 0, 0})); // another module's frame
    EXPECT_EQ(com.RUV_Check_SignalType(2, types), 0);
    EXPECT_EQ(types[0], 3); // the bytes are copied all the same
}

TEST_F(CcomLine, StateBlockGivesSignalStates) {
    OpenWith({{1, 13}});
    com.SetTrace_m_hWnd(kWnd);
    struct Row {
        int window, mode;
        uint8_t byte1, mask;
        int expected;
    };
    // Mode 1 reads byte 3: bit window and bit 4 + window together give -1, the upper bit alone 1
    // and the lower bit alone 0, so 0x44 at window 2 is -1. Mode 0 reads bit 6 of the window's own
    // byte instead, where set means 0. An upper bit alone thus means something else here than in
    // Tessel_Check_Signal.
    const Row rows[] = {{0, 1, 0, 0x11, -1}, {0, 1, 0, 0x10, 1}, {0, 1, 0, 0x01, 0},
                        {1, 0, 0x40, 0, 0},  {1, 0, 0x00, 0, 1}, {2, 1, 0, 0x44, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.window << " " << row.mode << " " << int(row.mask));
        Bytes block(12, 0);
        block[1] = row.byte1;
        block[3] = row.mask;
        answers.clear();
        Answer(ctrl_zol::kGroupExtended, 0x69, GroupB(1, block));
        EXPECT_EQ(com.RUV_Check_Signal(1, row.window, row.mode), row.expected);
    }
    unsigned char state[12];
    answers.clear();
    Answer(ctrl_zol::kGroupExtended, 0x69, GroupB(1, {5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(com.RUV_CheckState(1, state), 1);
    EXPECT_EQ(state[0], 5);
    EXPECT_TRUE(Traced("5 6 7 8 9 tal3RUV_CheckState OK"));
    answers.clear();
    // A 12-byte block needs a frame of 19 bytes; this reply has 18 and no frame head. 0x21 is 33,
    // and the trace shows the bytes although the call fails.
    Answer(ctrl_zol::kGroupExtended, 0x69, Bytes(18, 0x21));
    EXPECT_EQ(com.RUV_CheckState(1, state), 0);
    EXPECT_TRUE(Traced("33 33 33 33 33RUV_CheckState ERROR"));
}

TEST_F(CcomLine, AudioBoardStateSetsBit7AndClearsTheLine) {
    OpenWith({{3, 13}});
    unsigned char state = 0;
    Answer(ctrl_zol::kGroupExtended, 0x6D, GroupB(3, {0x94}));
    EXPECT_EQ(com.RUV_GetAudioBoardState(3, &state), 1);
    EXPECT_EQ(state, 0x94);
    EXPECT_EQ(com.m_AudioBit7A[3], 1);
    // Waits for the 8-byte command frame as well as the five bytes after it, so that the tail
    // compared below is complete.
    ASSERT_TRUE(dev.WaitBytes(8 + 5, kWaitMs));
    const Bytes sent = dev.Received();
    EXPECT_EQ(Bytes(sent.end() - 5, sent.end()), Bytes(5, 0)); // board class 0: five bytes 0 follow

    com.m_BoardClass[3] = 2; // 13 bytes and nothing after them
    answers.clear();
    // Six head bytes, six data bytes and the sum make the 13. Bit 7 is clear in 0x14, so the flag
    // set by the first reply has to fall back to 0.
    Answer(ctrl_zol::kGroupExtended, 0x6D, GroupB(3, {0x14, 0, 0, 0, 0, 0}));
    dev.ClearRecords();
    EXPECT_EQ(com.RUV_GetAudioBoardState(3, &state), 1);
    EXPECT_EQ(state, 0x14);
    EXPECT_EQ(com.m_AudioBit7A[3], 0);
    EXPECT_EQ(dev.Received().size(), 8u);
}

// The port is not opened here. After SendState(1), sub-style 4 alone yields 0xCC, and since bit 7
// is set in it, m_AudioBit7A is updated just as it is after a real reply.
TEST_F(CcomLine, AudioBoardStateInNoIoModeComesFromTheSubStyle) {
    com.m_Style[4] = 13;
    com.m_SubStyle[4] = 4;
    com.SendState(1);
    unsigned char state = 0;
    EXPECT_EQ(com.RUV_GetAudioBoardState(4, &state), 1);
    EXPECT_EQ(state, 0xCC);
    EXPECT_EQ(com.m_AudioBit7A[4], 1);
    com.m_SubStyle[4] = 9; // unknown: the byte stays
    state = 0x5A;
    EXPECT_EQ(com.RUV_GetAudioBoardState(4, &state), 1);
    EXPECT_EQ(state, 0x5A);
    EXPECT_TRUE(dev.Received().empty());
}

TEST_F(CcomLine, ModuleInformationMustFitTheCallersBuffer) {
    OpenWith({{1, 13}});
    com.SetTrace_m_hWnd(kWnd);
    // The frame is 6 head bytes, the data 06 00 and the sum. Without the sum 8 bytes are left, the
    // last two announcing the six bytes of the block.
    Bytes reply = GroupB(1, {6, 0});
    reply.pop_back(); // the 8-byte head, then the block
    for (uint8_t b : {1, 2, 3, 4, 5, 6})
        reply.push_back(b);
    Answer(ctrl_zol::kGroupExtended, 0x6E, reply);
    unsigned char buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    // Carries the room in the buffer into the call and the size of the block out of it; a refused
    // block leaves it as it was.
    int length = sizeof buffer;
    EXPECT_EQ(com.RUV_GetRUVInfo(1, buffer, &length), 1);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(Bytes(buffer, buffer + 7), (Bytes{1, 2, 3, 4, 5, 6, 0xEE}));
    EXPECT_TRUE(Traced("COM:7 ID:1------Read Data OK"));

    std::memset(buffer, 0xEE, sizeof buffer);
    length = 4; // six announced, four fit
    EXPECT_EQ(com.RUV_GetRUVInfo(1, buffer, &length), 0);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_TRUE(Traced("COM:7 ID:1------Read Data error"));
}

TEST_F(CcomLine, BiosTextByFamily) {
    OpenWith({{1, 8}, {2, 8}, {3, 13}, {4, 10}});
    const std::string plox4 = "N4.01.02 02/03/2009 ";
    Bytes reply1(plox4.begin(), plox4.end());
    for (uint8_t b : Ack(1))
        reply1.push_back(b);
    const std::string plox3 = "N3.00.07 05/06/2007 ";
    std::string long5 = "N5.10.00 01/02/2010 ";
    long5 += std::string(20, '.');
    Bytes reply3(long5.begin(), long5.end());
    for (uint8_t b : Ack(1))
        reply3.push_back(b);
    dev.SetHandler([&](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (f.group != ctrl_zol::kGroupExtended || f.data.empty() || f.data[0] != 0xFF) return std::nullopt;
        if (f.id == 1) return zolemu::ReplyOf(reply1);
        if (f.id == 2) return zolemu::ReplyOf(Bytes(plox3.begin(), plox3.end()));
        return zolemu::ReplyOf(reply3);
    });
    unsigned char text[64];
    EXPECT_EQ(com.PLOX_Get_BIOSVersion(1, text), 1);
    // Of the 20 characters sent, 19 are kept, so the terminating zero stands where the closing
    // space was. The 40-character text of module 3 is cut to 39 in the same way.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), plox4.substr(0, 19));
    EXPECT_EQ(com.m_BoardClass[1], 1);
    EXPECT_EQ(com.PLOX_Get_BIOSVersion(2, text), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), plox3.substr(0, 19));
    EXPECT_EQ(com.m_BoardClass[2], 0);
    EXPECT_EQ(com.PLOX_Get_BIOSVersion(3, text), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), long5.substr(0, 39));
    EXPECT_EQ(com.m_BoardClass[3], 2);

    dev.ClearRecords();
    text[0] = 'x';
    EXPECT_EQ(com.PLOX_Get_BIOSVersion(4, text), 1); // family 10: no text and nothing sent
    EXPECT_EQ(text[0], 0);
    text[0] = 'x';
    // ID 15 was given no style, so the call fails, but it still empties the text and leaves no old
    // version behind.
    EXPECT_EQ(com.PLOX_Get_BIOSVersion(15, text), 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_TRUE(dev.Frames().empty());
}

TEST_F(CcomLine, BusyUnlessAcknowledgedWithStatusZero) {
    OpenWith({{2, 3}});
    dev.SetAckStatus(2);
    EXPECT_EQ(com.RUV_CekBusy(2), 1);
    dev.SetAckStatus(0);
    EXPECT_EQ(com.RUV_CekBusy(2), 0);
    EXPECT_EQ(Raw().back(), (Bytes{0x55, 0xAA, 0x25, 0xDA, 0x01, 0xFE, 0x01, 0x00}));
}

TEST_F(CcomLine, NetworkAddressIsReadBack) {
    OpenWith({{1, 11}});
    Bytes reply = {10, 1, 2, 3, 255, 255, 0, 0};
    for (uint8_t b : Ack(1))
        reply.push_back(b);
    Answer(ctrl_zol::kGroupExtended, 0x1C, reply);
    char ip[4] = {0, 0, 0, 0}, mask[4] = {0, 0, 0, 0};
    EXPECT_EQ(com.PLOX_RWC2IP(1, 1, ip, mask), 1);
    EXPECT_EQ(Bytes(ip, ip + 4), (Bytes{10, 1, 2, 3}));
    EXPECT_EQ(Bytes(mask, mask + 4), (Bytes{255, 255, 0, 0}));
    // N is 0x0A: 0x1C, 0x01 and eight zero bytes. The last 0 is the trailing byte, not data.
    EXPECT_EQ(Raw().back(),
              (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x0A, 0xF5, 0x1C, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CcomLine, ReadDataReturnsWhatArrivedAtOnce) {
    OpenWith({{1, 13}});
    Answer(ctrl_zol::kGroupExtended, 0x6E, {1, 2, 3});
    // The temporary Bytes lives to the end of this statement, so its pointer is valid while the
    // frame is built. Address 0x1F is module 1 in the group answered above.
    const auto frame = ctrl_zol::BuildCommandFrame(0x1F, Bytes{0x6E}.data(), 1, 0);
    com.SendData(frame.data(), static_cast<int>(frame.size()));
    unsigned char buffer[100] = {};
    int got = 0;
    const auto t0 = Clock::now();
    // Reads that come before the reply return 0 and are repeated. Three bytes for a request of 100
    // must then come back without waiting for the rest, which the 1000 ms limit below checks.
    while (got == 0 && MsSince(t0) < kWaitMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        got = com.ReadData(buffer, sizeof buffer);
    }
    EXPECT_EQ(got, 3);
    EXPECT_LT(MsSince(t0), 1000);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{1, 2, 3}));
}

} // namespace
} // namespace serial_test::ccom_queries_tests
