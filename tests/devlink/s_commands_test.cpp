// The s-commands of CZOL_Net against a module on a pseudo-terminal: frames on the wire (every byte of
// the payload goes out, N counts them), the three reply checks with their refusals and time-outs, the
// no-I/O state and the network link.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "serial_fixture.h"
#include "zolemu/s_command_device.h"

namespace serial_test::s_commands_tests {
namespace {

using zolemu::ReceivedFrame;
using zolemu::Reply;
using zolemu::SReplyBytes;

// The device side and the host side must name the same port number, so both take it from here.
constexpr int kSCom = 6;

// 55 AA ID<<4 ~ N-low N-high code params...
Bytes SFrameOf(int id, uint8_t code, const Bytes& params) {
    // The ID sits in the high half of the byte, so it must lie within 0 to 15: ID 1 gives 0x10
    // with the complement 0xEF, ID 15 gives 0xF0.
    const auto a = static_cast<uint8_t>(id << 4);
    // The count covers the code byte as well as the parameters, so two parameters give 3 and a
    // bare code gives 1. It goes out low byte first.
    const size_t n = params.size() + 1;
    Bytes f = {0x55, 0xAA, a, static_cast<uint8_t>(~a), static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
               code};
    f.insert(f.end(), params.begin(), params.end());
    return f;
}

// Builds a run of consecutive values, so that a dropped, doubled or swapped byte shows in a
// comparison. Seq(0x40, 3) gives 40 41 42 in hex.
Bytes Seq(uint8_t first, size_t count) {
    Bytes b(count);
    for (size_t i = 0; i < count; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// Joins pieces of a payload. It also appends bytes behind a finished frame, where the count no
// longer covers them: Cat({SFrameOf(1, 24, {}), Bytes{0}}) has a count of 1 and one more byte
// after it.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Gives each test a device on a pseudo-terminal and a CZOL_Net opened on it at 115200. Without a
// handler of its own a test gets the device's default answer, which the commands below see as
// status 1.
class SCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // The line has to be plugged before the host opens it. A failed ASSERT in SetUp keeps the
        // test body from running on a closed port, though TearDown still runs.
        ASSERT_TRUE(PlugSerialLine(dev, kSCom));
        ASSERT_TRUE(OpenSerialLine(net, kSCom, 115200));
    }
    void TearDown() override {
        // The host end is closed before the device stops.
        net.m_hComm.Close();
        dev.Stop();
    }
    // Answers every command with these bytes.
    void AnswerWith(Reply reply) {
        // The reply is captured by value, because the handler is called long after this function
        // has returned and its parameter is gone.
        dev.SetHandler([reply](const ReceivedFrame&) { return std::optional<Reply>(reply); });
    }

    zolemu::SCommandDevice dev;
    CZOL_Net net;
};

// Each row calls one command and compares the whole byte stream with a frame written out by hand.
// Word values go low byte first, so 300 becomes 2C 01, and negative offsets go as two's complement
// bytes, so -3 becomes FD.
TEST_F(SCommands, EveryCommandSendsItsWholeFrame) {
    // The style stored for an ID chooses the layout that sMeter, sTally, sAlarm and sAudioMonitor
    // send to it. IDs 2 and 3 stand for style 18, ID 4 for 17, and ID 1 keeps the value it starts
    // with.
    net.m_Style[2] = 18;
    net.m_Style[3] = 0x92; // low 7 bits 18
    net.m_Style[4] = 17;
    const Bytes key = {1, 2, 3};
    const Bytes block18 = Seq(0x40, 18);
    // The first byte is the length of the record, 20. Twelve attribute bytes and then the text
    // follow, which leaves 20 - 13 = 7 bytes of text. The expected frame has no 0xA3, so the third
    // attribute byte does not go out, and a 0 stands before the text.
    Bytes label(64, 0);
    label[0] = 20;
    for (int i = 1; i < 13; ++i)
        label[i] = static_cast<uint8_t>(0xA0 + i);
    std::memcpy(label.data() + 13, "ABCDEFG", 7); // only 7 of its bytes lie within the record's 20
    const Bytes image = Seq(0x10, 24);
    const Bytes map = Seq(0x60, 30);
    const Bytes meter = Seq(0x70, 9);
    // All 37 bytes are needed, since the long form reads up to index 36. On the wire it carries
    // indexes 0 to 4, then 25 to 36, 28 to 30 a second time, and 5 to 23; index 24 is left out.
    // The style 18 form stops after index 4.
    const Bytes tally = Seq(0x80, 37);
    // The long sAlarm form sends all four blocks. The style 18 form takes only r[0] = 9 and s[0],
    // s[1] = 0x20, 0x21 from them, followed by two zero bytes that the count does not cover.
    const Bytes p = {1, 2, 3, 4}, q = {5, 6, 7, 8}, r = {9, 10, 11, 12}, s = Seq(0x20, 16);
    // For a write the address 0x1234 goes out as 34 12 and the data follows a zero byte. For
    // device 8 the bank argument 5 is replaced by 0 on the wire.
    Bytes icData = Seq(0x30, 20);
    std::string longName(40, 'x');
    // Replaces five characters by five, so the name stays 40 long and must be cut. The frame then
    // holds the length byte 30, "Alpha" and 25 of the x characters.
    longName.replace(0, 5, "Alpha");
    Bytes fileData = Seq(0x90, 12);
    unsigned short fileLength = 12;

    struct Row {
        const char* name;
        // Held as a function so that the command runs inside the loop, after the records are
        // cleared, and not while the table is being built.
        std::function<int()> call;
        Bytes wire;
    };
    const Row rows[] = {
        {"sSetResolution",
         [&] { return net.sSetResolution(1, 2, 7); },
         {0x55, 0xAA, 0x10, 0xEF, 3, 0, 0, 2, 7}},
        {"sSetColorKey", [&] { return net.sSetColorKey(1, 0, key.data()); }, SFrameOf(1, 1, {0, 1, 2, 3})},
        {"sSwitchFullScr", [&] { return net.sSwitchFullScr(5, 1, 3); }, SFrameOf(5, 2, {1, 3})},
        {"sSetPositionSize", [&] { return net.sSetPositionSize(1, 0, 9, 8, 16, 300, 640, 480); },
         SFrameOf(1, 3, {0, 9, 8, 0x10, 0, 0x2C, 0x01, 0x80, 0x02, 0xE0, 0x01})},
        {"sBringToTop", [&] { return net.sBringToTop(1, 1, 2); }, SFrameOf(1, 5, {1, 2})},
        {"sLabel", [&] { return net.sLabel(1, 1, 6, label.data()); },
         SFrameOf(1, 7,
                  Cat({{1, 6, 0xA1, 0xA2, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0},
                       {'A', 'B', 'C', 'D', 'E', 'F', 'G'}}))},
        {"sBorder", [&] { return net.sBorder(1, 0, 1, 2, 3, 4, block18.data()); },
         SFrameOf(1, 8, Cat({{0, 1, 2, 3, 4}, block18}))},
        {"sImage", [&] { return net.sImage(1, 0, 2, 24, image.data()); },
         SFrameOf(1, 10, Cat({{0, 2}, image}))},
        {"sUnderScan", [&] { return net.sUnderScan(1, 0, 1, 2, -1, 2, -3, 4); },
         SFrameOf(1, 11, {0, 1, 2, 0xFF, 2, 0xFD, 4})},
        {"sGamma", [&] { return net.sGamma(1, 0, key.data()); }, SFrameOf(1, 12, {0, 1, 2, 3})},
        {"sAccessIC write", [&] { return net.sAccessIC(1, 0, 5, 0, 3, 0x1234, 20, icData.data()); },
         SFrameOf(1, 13, Cat({{0, 5, 0, 3, 0x34, 0x12, 20, 0, 0}, icData}))},
        {"sAccessIC bank of device 8", [&] { return net.sAccessIC(1, 0, 5, 0, 8, 2, 1, icData.data()); },
         SFrameOf(1, 13, {0, 0, 0, 8, 2, 0, 1, 0, 0, 0x30})},
        {"sSetOverlayMode", [&] { return net.sSetOverlayMode(1, 0, 1); }, SFrameOf(1, 14, {0, 1})},
        {"sToBottom", [&] { return net.sToBottom(1, 0, 1); }, SFrameOf(1, 17, {0, 1})},
        {"sSelectSource", [&] { return net.sSelectSource(1, 0, 1, 2); }, SFrameOf(1, 19, {0, 1, 2})},
        {"sAccessFile write, name cut to 30",
         [&] { return net.sAccessFile(1, 0, 0, longName.c_str(), &fileLength, fileData.data()); },
         SFrameOf(1, 20, Cat({{0, 0, 30}, Bytes(longName.begin(), longName.begin() + 30), fileData}))},
        {"sAccessFile delete", [&] { return net.sAccessFile(1, 0, 2, "Alpha", nullptr, nullptr); },
         SFrameOf(1, 20, {0, 2})},
        {"sWriteFileToFlash", [&] { return net.sWriteFileToFlash(1); }, SFrameOf(1, 23, {})},
        {"sDisconnectSerial", [&] { return net.sDisconnectSerial(1); }, Cat({SFrameOf(1, 24, {}), Bytes{0}})},
        {"sSetBaudRate", [&] { return net.sSetBaudRate(1, 10); }, SFrameOf(1, 26, {10})},
        {"sAudioMonitor", [&] { return net.sAudioMonitor(1, 1, 2, 3, 4, 5); },
         SFrameOf(1, 27, {1, 2, 3, 4, 5})},
        {"sAudioMonitor style 18", [&] { return net.sAudioMonitor(2, 1, 2, 3, 4, 5); },
         Cat({SFrameOf(2, 27, {1, 2, 3}), Bytes{0, 0}})},
        {"sTallyAddressMapping", [&] { return net.sTallyAddressMapping(1, 9, map.data()); },
         SFrameOf(1, 28, Cat({map, {0}}))},
        {"sMeter", [&] { return net.sMeter(1, 1, 2, meter.data()); },
         SFrameOf(1, 29, Cat({{1, 2}, meter, {0}}))},
        {"sMeter style 18", [&] { return net.sMeter(3, 1, 2, meter.data()); },
         SFrameOf(3, 29, Cat({{1, 2}, meter}))},
        {"sTally", [&] { return net.sTally(4, 1, 2, tally.data()); },
         SFrameOf(4, 30,
                  Cat({{1, 0x80, 0x81, 0, 0x82, 0x83, 0x84},
                       Seq(0x80 + 25, 12),
                       Seq(0x80 + 28, 3),
                       Seq(0x85, 19)}))},
        {"sTally style 18", [&] { return net.sTally(2, 1, 2, tally.data()); },
         SFrameOf(2, 30, {1, 2, 0x80, 0x81, 0x82, 0x83, 0x84})},
        {"sAlarm", [&] { return net.sAlarm(1, 1, 2, 3, 4, 5, 6, p.data(), q.data(), r.data(), s.data()); },
         SFrameOf(1, 31, Cat({{1, 2, 3, 4, 5, 6}, p, q, r, s}))},
        {"sAlarm style 18",
         [&] { return net.sAlarm(2, 1, 2, 3, 4, 5, 6, p.data(), q.data(), r.data(), s.data()); },
         Cat({SFrameOf(2, 31, {1, 2, 3, 4, 9, 0x20, 0x21}), Bytes{0, 0}})},
        {"sAutoAspectRatio", [&] { return net.sAutoAspectRatio(1, 0, 1, 2); }, SFrameOf(1, 32, {0, 1, 2})},
        {"sOutputTiming", [&] { return net.sOutputTiming(1, 0, 4); }, SFrameOf(1, 33, {0, 4})},
        {"sSetSafeArea", [&] { return net.sSetSafeArea(1, 0, 1, 2); }, SFrameOf(1, 34, {0, 1, 2})},
        {"sDCLKShift", [&] { return net.sDCLKShift(15, 0, 3); }, SFrameOf(15, 35, {0, 3})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Received() collects everything since the last clear, so without this a row would also
        // see the bytes of the rows before it.
        dev.ClearRecords();
        EXPECT_EQ(row.call(), 1);
        // The raw stream is compared instead of the parsed frames, because some commands send
        // bytes behind the counted part that a parsed frame might not show.
        EXPECT_EQ(dev.Received(), row.wire);
    }
}

// The type is the first byte of the body, so {0x42, 7} gives 0x42. Both an empty body and a status
// of 0 give 0, the second even though a type byte is there.
TEST_F(SCommands, TypeQueriesNeedATypeByteAndAGoodStatus) {
    struct Row {
        Bytes reply;
        int type;
    };
    const Row rows[] = {{SReplyBytes(1, {0x42, 7}), 0x42}, {SReplyBytes(1), 0}, {SReplyBytes(0, {0x42}), 0}};
    for (const Row& row : rows) {
        AnswerWith(zolemu::ReplyOf(row.reply));
        EXPECT_EQ(net.sGetModuleType(2, 1), row.type);
        EXPECT_EQ(net.sGetUBType(2, 1), row.type);
    }
    const auto cmds = dev.Frames();
    // The indexes below need two frames. They belong to the first row, since the records are not
    // cleared between rows.
    ASSERT_GE(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].raw, SFrameOf(2, 4, {1}));
    EXPECT_EQ(cmds[1].raw, SFrameOf(2, 9, {1}));
}

// The status is the return value, and the buffer receives the body together with the
// acknowledgement behind it. A reply that is a bare acknowledgement still returns its status but
// writes neither length nor data.
TEST_F(SCommands, DataRepliesCopyTheWholeBodyOrLeaveTheBufferAlone) {
    AnswerWith(zolemu::ReplyOf(SReplyBytes(3, {9, 8, 7})));
    unsigned char data[kSReplyMax];
    std::memset(data, 0xEE, sizeof data);
    unsigned short length = 0;
    EXPECT_EQ(net.sGetBIOSVer(1, 0, &length, data), 3);
    // The length counts the three body bytes and the five of the acknowledgement, so a caller that
    // wants the body has to subtract 5.
    EXPECT_EQ(length, 8);
    // The ninth byte still holds the fill value, which shows that the copy ended at the eighth.
    EXPECT_EQ(Bytes(data, data + 9), (Bytes{9, 8, 7, 0x00, 0xFF, 0x5A, 0xA5, 3, 0xEE}));

    AnswerWith(zolemu::ReplyOf(SReplyBytes(1)));
    std::memset(data, 0xEE, sizeof data);
    // A mark to show that the length stays as it was, which a start value of 0 could not tell from
    // a length of 0 being written.
    length = 77;
    EXPECT_EQ(net.sGetModuleIDNType(1, &length, data), 1);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(data[0], 0xEE);
    EXPECT_EQ(net.sGetVideoAudioState(1, 2, data), 1);
    EXPECT_EQ(data[0], 0xEE);
    EXPECT_EQ(net.sGetMasterType(1, data), 1);
    EXPECT_EQ(data[0], 0xEE);
    const auto cmds = dev.Frames();
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[1].raw, SFrameOf(1, 22, {}));
    EXPECT_EQ(cmds[2].raw, SFrameOf(1, 6, {2}));
    EXPECT_EQ(cmds[3].raw, SFrameOf(1, 25, {0}));
}

// Every one of these replies gives 0, with length and buffer untouched, so a caller never sees
// part of a damaged reply.
TEST_F(SCommands, MalformedRepliesAreRefusedWithoutOverrun) {
    struct Row {
        const char* name;
        Bytes reply;
    };
    Bytes tooLong = SReplyBytes(1, Bytes(kSReplyMax, 0x11)); // L = 105: more than the buffer holds
    Bytes shortL = {4, 0, 0xFF, 0x5A, 0xA5, 1};              // no room for the acknowledgement
    // A two-byte body and the acknowledgement make L = 7. This reply then carries eight bytes
    // after the length and the next one six, so both sides of an exact match are tried.
    Bytes extra = SReplyBytes(1, {1, 2});
    extra.push_back(0x33); // one byte beyond L
    Bytes missing = SReplyBytes(1, {1, 2});
    missing.pop_back(); // one byte short
    // The length is right, with seven bytes announced and seven sent, but the last five are not an
    // acknowledgement.
    Bytes noAck = {7, 0, 1, 2, 3, 4, 5, 6, 7};
    const Row rows[] = {{"announced beyond the buffer", tooLong},
                        {"announced below the acknowledgement", shortL},
                        {"longer than announced", extra},
                        {"shorter than announced", missing},
                        {"no acknowledgement", noAck}};
    unsigned char data[kSReplyMax + 8];
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnswerWith(zolemu::ReplyOf(row.reply));
        std::memset(data, 0xEE, sizeof data);
        unsigned short length = 0;
        EXPECT_EQ(net.sGetBIOSVer(1, 0, &length, data), 0);
        EXPECT_EQ(length, 0);
        EXPECT_EQ(data[0], 0xEE);
    }
}

TEST_F(SCommands, LengthBytesMayArriveApartButNotAfterTwoSeconds) {
    AnswerWith({SReplyBytes(5), {1}, 0, 40}); // one length byte, 40 ms, the rest
    EXPECT_EQ(net.sSetResolution(1, 0, 1), 5);

    // The length wait is 200 polls 10 ms apart on the library's clock, whatever the time-out: a reply
    // that comes after them is not waited for (it comes after 10 minutes of real time, so that no
    // poll, however slow the machine, meets it).
    AnswerWith({SReplyBytes(1), {}, 600000, 0});
    // Made after the first exchange, so that the sleeps of that one are not among those counted.
    const ctrl_zol::port::RecordSleepsOnThisThread clock;
    EXPECT_EQ(net.sWriteFileToFlash(1), 0);
    // Between 200 polls lie 199 pauses, 1990 ms in all. The total checked next is the same number,
    // so the wait used no pause of another length.
    EXPECT_EQ(clock.Count(10), 199);
    EXPECT_EQ(clock.Sleeps().size(), 199u);
}

// The announced length is complete, yet the call does not fail at once: it keeps looking for an
// acknowledgement until the time-out. A reply of this sort therefore costs the caller the full two
// seconds.
TEST_F(SCommands, ABodyWithoutAcknowledgementWaitsOutTheTimeOut) {
    AnswerWith(zolemu::ReplyOf({7, 0, 1, 2, 3, 4, 5, 6, 7}));
    unsigned char data[kSReplyMax];
    unsigned short length = 0;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(net.sGetBIOSVer(1, 0, &length, data), 0);
    const auto ms = MsSince(t0);
    EXPECT_GE(ms, 1900);  // fDataAck's 2000 ms on the tick count
    EXPECT_LT(ms, 60000); // a bound for a hang only: a busy machine lengthens the wait
}

// The port is already open from SetUp, so a byte sent by mistake would reach the device and be
// seen at the end.
TEST_F(SCommands, NoIoStateSucceedsAtOnceWithoutSending) {
    net.SendState(1);
    unsigned char data[kSReplyMax];
    std::memset(data, 0xEE, sizeof data);
    unsigned short length = 0;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(net.sSetResolution(1, 0, 1), 1);
    // The 1 is the plain success value of this state, not a type read from a module.
    EXPECT_EQ(net.sGetModuleType(1, 0), 1);
    EXPECT_EQ(net.sGetBIOSVer(1, 0, &length, data), 1);
    EXPECT_LT(MsSince(t0), 200);
    EXPECT_EQ(data[0], 0xEE);
    EXPECT_FALSE(dev.WaitBytes(1, 100));
}

// Each call breaks one limit and must be stopped before it writes. One look at the line at the end
// covers them all, since a byte from any of them would show there.
TEST_F(SCommands, RefusedRequestsSendNothing) {
    unsigned char buffer[1024] = {};
    unsigned short length = 10;
    const std::string tooLong(2039, 'n');
    Bytes label(66, 0);
    label[0] = 65;
    // The fourth argument is 0 for a write and 1 for a read in the other tests; 2 is neither.
    EXPECT_EQ(net.sAccessIC(1, 0, 0, 2, 3, 0, 4, buffer), 0);
    EXPECT_EQ(net.sAccessIC(1, 0, 0, 0, 3, 0, 1009, buffer), 0);
    EXPECT_EQ(net.sAccessFile(1, 0, 6, "Alpha", &length, buffer), 0);
    EXPECT_EQ(net.sLabel(1, 0, 0, label.data()), 0);
    // ID 16 does not fit into the four bits that the frame has for it: shifted by four it is
    // 0x100, which would leave 0 in the byte.
    EXPECT_EQ(net.sSetResolution(16, 0, 1), 0);
    EXPECT_EQ(net.sSetBMPLabel(1, 0, 0, 80, 100, buffer), 0); // 1000 bitmap bytes do not fit
    EXPECT_FALSE(dev.WaitBytes(1, 100));
}

TEST_F(SCommands, FileReadAndChipReadReturnTheBody) {
    dev.SetHandler([](const ReceivedFrame& c) -> std::optional<Reply> {
        // The first data byte is the command code, 20 for files; any other command here is the
        // chip read.
        if (c.data[0] == 20) return zolemu::ReplyOf(SReplyBytes(1, {'h', 'i'}));
        return zolemu::ReplyOf(SReplyBytes(1, Seq(0x50, 14)));
    });
    unsigned char buffer[1024];
    std::memset(buffer, 0xEE, sizeof buffer);
    unsigned short length = 0;
    EXPECT_EQ(net.sAccessFile(1, 2, 1, "Latest", &length, buffer), 1);
    // Two body bytes and the five of the acknowledgement.
    EXPECT_EQ(length, 7);
    EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{'h', 'i'}));
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(net.sAccessIC(1, 0, 0xFF, 1, 8, 0x10, 14, buffer), 1);
    EXPECT_EQ(Bytes(buffer, buffer + 14), Seq(0x50, 14));
    EXPECT_EQ(buffer[500], 0); // a read clears the buffer first
    const auto cmds = dev.Frames();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].raw, SFrameOf(1, 20, Cat({{2, 1, 6}, {'L', 'a', 't', 'e', 's', 't'}})));
    // A read request ends with its count, 14 as a word; the extra zero byte and the data of a
    // write are missing. The bank 0xFF is sent as given, although a write to device 8 puts 0
    // there.
    EXPECT_EQ(cmds[1].raw, SFrameOf(1, 13, {0, 0xFF, 1, 8, 0x10, 0, 14, 0}));
}

// The command works in two exchanges. It first reads 14 bytes from device 8, takes a base address
// from the last two, high byte first, and then writes header and bitmap to a place reckoned from
// that base.
TEST_F(SCommands, BitmapLabelGoesToTheAddressTheModuleGives) {
    Bytes head(14, 0);
    head[12] = 0x12;
    head[13] = 0x34;
    dev.SetHandler([head](const ReceivedFrame& c) -> std::optional<Reply> {
        // Answers the read, whose fourth data byte is 1, with the address block, and the write
        // with status 2. The size is tested first so that a short command is not indexed past its
        // end. The result 2 below thus comes from the second exchange.
        if (c.data[0] == 13 && c.data.size() > 3 && c.data[3] == 1)
            return zolemu::ReplyOf(SReplyBytes(1, head));
        return zolemu::ReplyOf(SReplyBytes(2));
    });
    // One bit a pixel: 16 pixels fill two bytes, and three rows make six.
    const Bytes bitmap = Seq(1, 2 * 3); // 16 x 3 pixels
    EXPECT_EQ(net.sSetBMPLabel(1, 4, 2, 16, 3, bitmap.data()), 2);
    const auto cmds = dev.Frames();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].raw, SFrameOf(1, 13, {4, 0xFF, 1, 8, 0, 0, 14, 0}));
    // 0x1234 + 2 x 2184; the bank byte of device 8 goes out as 0.
    EXPECT_EQ(cmds[1].raw, SFrameOf(1, 13,
                                    Cat({{4, 0, 0, 8, 0x44, 0x23, 16, 0, 0},
                                         {0x56, 0x78, 0x08, 0xF7, 0, 16, 0, 3, 0, 0},
                                         bitmap})));
}

// On the network link the frame does go out, but the call returns 0 without waiting for a reply,
// so here a 0 does not mean that nothing was sent.
TEST_F(NetLine, SCommandsGoOutOnTheDataLinkAndFailAtOnce) {
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(net.sSetResolution(1, 2, 7), 0);
    EXPECT_LT(MsSince(t0), 200);
    // Waits for the nine bytes of the frame, because the call may return before they have reached
    // the other end.
    ASSERT_TRUE(dev.WaitBytes(9, kWaitMs));
    EXPECT_EQ(Sent(), (Bytes{0x55, 0xAA, 0x10, 0xEF, 3, 0, 0, 2, 7}));
}

} // namespace
} // namespace serial_test::s_commands_tests
