// The serial leg: acknowledgement waits by style, resynchronisation, and the polled reads, over a
// pseudo-terminal.
#include <chrono>
#include <cstdlib>

#include "common/serial_line.h"
#include "link_fixture.h"

namespace devlink_test::serial_wait_tests {
namespace {

using std::chrono::steady_clock;

constexpr int kCom = 7;

// Opens the line at 115200 without a detection and sets by hand the link fields that the waits and
// traces need. Each test then sets the style where the wait depends on it.
class SerialLink : public ::testing::Test {
  protected:
    void SetUp() override {
        HookLog::Get().Install();
        ASSERT_TRUE(PlugSerialLine(emu, kCom));
        ASSERT_TRUE(OpenSerialLine(net, kCom, 115200));
        net.m_ComPort = kCom;
        net.m_IsOnline = 1;
        net.SetTrace_m_hWnd(kTraceWnd);
    }
    void TearDown() override { HookLog::Get().Uninstall(); }

    // Sends one frame and waits for its acknowledgement. The result is the judged status, or 0 on
    // a timeout; the timeout is in milliseconds.
    int Command(int id, int timeout) {
        const Bytes frame = NetLinkFrame(id);
        EXPECT_EQ(net.SendData(frame.data(), static_cast<int>(frame.size())), static_cast<int>(frame.size()));
        return net.Check_Return(kReplyAck, id, timeout);
    }
    // The payload is the same for each ID. The tests queue the device's answer themselves, so only
    // the address matters to them.
    static Bytes NetLinkFrame(int id) {
        const Bytes data = {0x82, 0x07, 0x01};
        return ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(id, ctrl_zol::kGroupExtended), data.data(),
                                           data.size(), 0);
    }

    // Declared before net, so net is destroyed first, while the emulator still exists.
    zolemu::Emulator emu;
    CZOL_Net net;
};

// One answer of the device and the way it must be judged for a module style. Most answers hold the
// mark 00 FF 5A A5 followed by a status byte, some with noise in front.
struct SerialCase {
    const char* name;
    int style;
    Bytes reply;
    // Sizes of the pieces the reply is sent in. {4, 2} splits a six-byte reply right after the
    // mark, so the wait must not judge before the status is there.
    std::vector<size_t> chunks;
    // The status is taken as unsigned, so FF gives 255 here; older styles give 1 even for status
    // 00.
    int result;
    int ackErrors;
    const char* windowLine;  // exact trace-window line, or nullptr
    const char* channelPart; // part of a trace-channel line, or nullptr
};

void PrintTo(const SerialCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const SerialCase kSerialCases[] = {
    {"Style17Done", 17, {0x00, 0xFF, 0x5A, 0xA5, 0x01, 0x00}, {}, 1, 0, nullptr, "Check Return ID2 status1"},
    {"Style17RefusedIsUnsigned", 17, {0x00, 0xFF, 0x5A, 0xA5, 0xFF, 0x00}, {}, 255, 0, nullptr, nullptr},
    {"Style17ErrorCounts", 17, {0x00, 0xFF, 0x5A, 0xA5, 0x00, 0x00}, {}, 0, 1, nullptr,
     "SerialCmd Check Return Error "},
    {"SubIdBoardStatus", 0x85, {0x00, 0xFF, 0x5A, 0xA5, 0x03, 0x00}, {}, 3, 0, nullptr, nullptr},
    {"OlderStyleAlwaysDone", 5, {0x00, 0xFF, 0x5A, 0xA5, 0x00}, {}, 1, 0, nullptr, nullptr},
    {"StatusArrivingLate", 17, {0x00, 0xFF, 0x5A, 0xA5, 0x02, 0x00}, {4, 2}, 2, 0, nullptr, nullptr},
    {"Style18SkipsNoise", 18, {0x12, 0x34, 0x00, 0xFF, 0x5A, 0xA5, 0x01}, {}, 1, 0,
     "IP: ID 2 ---  ***************Get_CekReturn Error \x12**************", "Get_CekReturn Error 4 34"},
    {"Style18NoiseEndingInMark", 18, {0x00, 0x00, 0xFF, 0x5A, 0xA5, 0x01}, {}, 1, 0, nullptr, nullptr},
    {"Style20StatusNotOne", 20, {0x55, 0x00, 0xFF, 0x5A, 0xA5, 0x02}, {1, 3, 2}, 2, 0,
     "IP: ID 2 ---***************Get_CekReturn Error**************", nullptr},
};
// clang-format on

class SerialReplies : public SerialLink, public ::testing::WithParamInterface<SerialCase> {};

// Style 17 reports the status it receives, while styles 18 and 20 first skip bytes until the mark
// fits. In 00 00 FF 5A A5 01 the first 00 is noise and the second starts the mark, so the search
// must not lose the second one when the match breaks.
TEST_P(SerialReplies, JudgedByStyle) {
    const SerialCase& c = GetParam();
    TraceViewer viewer;
    // Must be set before the command, because Check_Return looks up the style by module ID to
    // choose how to judge the reply.
    net.m_Style[2] = static_cast<BYTE>(c.style);
    net.m_CommandName = "SerialCmd";
    emu.QueueReply(Chunked(c.reply, c.chunks, 40));
    EXPECT_EQ(Command(2, 2000), c.result);
    EXPECT_EQ(net.AckErrorCounter, c.ackErrors);
    // A bad status counts in AckErrorCounter only; it is not a timeout.
    EXPECT_EQ(net.TimeoutCounter, 0);
    ASSERT_TRUE(emu.WaitFrames(1, kWaitMs));
    EXPECT_EQ(emu.Frames()[0].channel, zolemu::kChannelSerial);
    EXPECT_EQ(emu.Frames()[0].raw, NetLinkFrame(2));
    EXPECT_EQ(HookLog::Get().TraceLines().front(), "IP: ID 2 ---Check_Return");
    if (c.windowLine) {
        EXPECT_TRUE(HookLog::Get().HasTraceLine(c.windowLine)) << c.windowLine;
    }
    if (c.channelPart) {
        // Lines for the viewer travel over a separate channel and may arrive after the call has
        // returned, so they are waited for, while the hook lines can be checked at once.
        EXPECT_TRUE(viewer.WaitFor(c.channelPart)) << c.channelPart;
    }
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialReplies, ::testing::ValuesIn(kSerialCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SerialLink, TimeOutMeasuresElapsedTime) {
    TraceViewer viewer;
    net.m_Style[2] = 17;
    net.m_CommandName = "SerialCmd";
    emu.SetSilent(true);
    const auto start = steady_clock::now();
    EXPECT_EQ(Command(2, 150), 0);
    // Only a lower bound is checked, since a loaded machine may take longer.
    EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_EQ(net.TimeoutCounter, 1);
    EXPECT_TRUE(HookLog::Get().HasTraceLine("***************Time Out**************"));
    EXPECT_TRUE(viewer.WaitFor("SerialCmd Check Return Time Out "));
    EXPECT_TRUE(
        viewer.Has("============================================================== TimeoutCounter:1"));
}

TEST_F(SerialLink, LongtimeWaitReturnsTheSignedStatus) {
    emu.QueueReply(zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0xFF, 0x00}));
    const Bytes frame = NetLinkFrame(2);
    net.SendData(frame.data(), static_cast<int>(frame.size()));
    // The same status FF that Check_Return gives as 255 comes back as -1 here. The style is passed
    // as an argument instead of being looked up by ID.
    EXPECT_EQ(net.Check_longtime_Return(17), -1);
    EXPECT_EQ(net.AckErrorCounter, 0);
    EXPECT_TRUE(HookLog::Get().HasTraceLine("COM:7 --------------Check_longtime_Return"));

    emu.QueueReply(zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0x01}));
    net.SendData(frame.data(), static_cast<int>(frame.size()));
    EXPECT_EQ(net.Check_longtime_Return(5), 1);
}

TEST_F(SerialLink, StrayInputIsDrainedBeforeASend) {
    TraceViewer viewer;
    emu.SendRaw({0x41, 0x42, 0x43}, zolemu::kChannelSerial);
    // The stray bytes must be in the input queue before the send. If they came later, the drain
    // would miss them and they would land in front of the acknowledgement.
    ASSERT_TRUE(WaitUntil([&] { return net.ComInQueue() == 3; }));
    emu.QueueReply(zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0x01}));
    net.m_Style[2] = 5;
    EXPECT_EQ(Command(2, 2000), 1);
    // The drained bytes are traced as a length, then each one in hex and as a character.
    EXPECT_TRUE(viewer.WaitFor("ClearBuffer len3 41 A 42 B 43 C"));
}

TEST_F(SerialLink, ReadDataExCollectsOrTakesAnAcknowledgement) {
    const Bytes frame = NetLinkFrame(2);
    unsigned char buf[16] = {};
    // Eight bytes in pieces of 3 and 5, so the read has to go on collecting after the first piece.
    emu.QueueReply(Chunked({1, 2, 3, 4, 5, 6, 7, 8}, {3, 5}, 30));
    net.SendData(frame.data(), static_cast<int>(frame.size()));
    EXPECT_EQ(net.ReadDataEx(buf, 8, 2, 20), 8);
    EXPECT_EQ(net.m_ReadFileReturnlen, 8);
    EXPECT_EQ(buf[7], 8);
    // A complete read leaves this text in m_CommandName as well, so the field alone does not tell
    // a timeout.
    EXPECT_EQ(net.m_CommandName, "ReadDataEx Time Out");

    // Ten bytes are asked for but a five-byte acknowledgement comes, and its status becomes the
    // result.
    for (uint8_t status : {0, 2}) {
        emu.QueueReply(zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, status}));
        net.SendData(frame.data(), static_cast<int>(frame.size()));
        const auto start = steady_clock::now();
        EXPECT_EQ(net.ReadDataEx(buf, 10, 2, 200), status);
        // Status 0 gives the same result as a timeout, so only the elapsed time shows that the
        // acknowledgement was recognised.
        EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(1500)) << "at once, not after 2 s";
    }

    emu.SetSilent(true);
    net.SendData(frame.data(), static_cast<int>(frame.size()));
    EXPECT_EQ(net.ReadDataEx(buf, 4, 2, 5), 0);
    EXPECT_TRUE(HookLog::Get().HasTraceLine("***************ReadDataEx Time Out**************"));
}

TEST_F(SerialLink, ReadDataExTTimingOutClearsTheTraceWindow) {
    char buf[8];
    emu.SendRaw({9, 9}, zolemu::kChannelSerial);
    // Two of the eight wanted bytes arrive, and a timeout returns that partial count.
    EXPECT_EQ(net.ReadDataEx_T(buf, 8, 3), 2);
    // SetUp had set kTraceWnd, so the null handle is the work of this call. Later traces need
    // SetTrace_m_hWnd again.
    EXPECT_EQ(net.m_hTraceWnd.load(), nullptr);
    EXPECT_TRUE(HookLog::Get().HasTraceLine("***************ReadDataEx Time Out**************"));
}

TEST_F(SerialLink, ReadSerialReplyPartialAnswers) {
    unsigned char buf[8];
    emu.SendRaw({1, 2, 3}, zolemu::kChannelSerial);
    // Three of seven bytes make -1 when the last argument is 1, but 0 when it is 0, as checked
    // below.
    EXPECT_EQ(net.ReadSerialReply(buf, 7, 0, 1), -1);
    // The read before has consumed the three bytes, so this one finds an empty queue and reports
    // 0, not -1.
    EXPECT_EQ(net.ReadSerialReply(buf, 7, 0, 1), 0) << "nothing came";
    emu.SendRaw({1, 2, 3}, zolemu::kChannelSerial);
    EXPECT_EQ(net.ReadSerialReply(buf, 7, 0, 0), 0);
    emu.SendRaw({1, 2, 3, 4, 5, 6, 7}, zolemu::kChannelSerial);
    EXPECT_EQ(net.ReadSerialReply(buf, 7, 0, 1), 7);
    EXPECT_EQ(buf[6], 7);
}

TEST_F(SerialLink, ClosedPortSendsNothing) {
    net.m_hComm.Close();
    const Bytes frame = NetLinkFrame(2);
    EXPECT_EQ(net.ComWrite(frame.data(), static_cast<int>(frame.size())), 0);
    EXPECT_EQ(net.SendData(frame.data(), static_cast<int>(frame.size())), 0);
    EXPECT_EQ(net.ComInQueue(), 0);
    // Unlike the other writes, the single-byte write returns 1 even with the port closed, so its
    // result does not show whether the byte went out.
    EXPECT_EQ(net.ComWriteByte(1), 1);
    EXPECT_EQ(net.SendData_signed(reinterpret_cast<char*>(const_cast<uint8_t*>(frame.data())), 3), 0);
    EXPECT_FALSE(emu.WaitFrames(1, 100));
}

TEST_F(SerialLink, ByteWiseWritesCountTheBytes) {
    const Bytes frame = NetLinkFrame(4);
    // SendData_signed takes a pointer to non-const char, so it gets a copy and the frame stays
    // intact for the comparison.
    Bytes copy = frame;
    EXPECT_EQ(net.SendData_signed(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size())),
              static_cast<int>(frame.size()));
    EXPECT_EQ(net.SendDataByByte(frame.data(), static_cast<int>(frame.size())),
              static_cast<int>(frame.size()));
    ASSERT_TRUE(emu.WaitFrames(2, kWaitMs));
    EXPECT_EQ(emu.Frames()[1].raw, frame);
    // The write offset adds up over both calls, so two frames give twice the frame size.
    EXPECT_EQ(net.m_osWrite.Offset, 2 * frame.size());
    EXPECT_EQ(net.SendDataByByte(frame.data(), 0), 0);
}

} // namespace
} // namespace devlink_test::serial_wait_tests
