// Reply kinds of Check_Return judged over loopback TCP against the emulator.
#include <atomic>
#include <chrono>
#include <thread>

#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/port/clock.h"
#include "link_fixture.h"

namespace devlink_test::reply_wait_tests {
namespace {

// One row holds the arguments handed to Command, the reply the emulator gives, and the state
// expected once the wait is over. In DataAckStatus, for example, eleven bytes arrive for kind 5:
// the last five are the acknowledgement with status 1, so the result is 1 and the read length is
// 11 - 5 = 6.
struct ReplyCase {
    // Becomes the name of the test through the lambda at the instantiation, so it must be unique
    // in the table and hold nothing but letters, digits and underscores.
    const char* name;
    int kind;
    int id;
    int type; // ReceiveType announced
    int length;
    Bytes reply;
    // Acknowledgement kinds hand back the status byte as a signed number: 0x02 gives 2 and 0xFF
    // gives -1. The probe kind reports a wrong reply as 255.
    int result;
    int ackErrors;
    int readLen;             // m_ReadFileReturnlen after the wait, -1: not looked at
    // Compared only as far as it reaches, so {} checks nothing. A trailing 0 is a check of its
    // own: BiosCapped gets ten bytes, expects eight of them, and its ninth entry shows that the
    // copying stopped there.
    Bytes readData;          // expected start of m_ReadData
    const char* windowLine;  // a trace-window line that must be there, or nullptr
    const char* channelPart; // a part of a trace-channel line that must be there, or nullptr
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as a dump of the struct's bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

// Four fixed bytes mark an acknowledgement and the fifth is its status, here 1 for success.
const Bytes kAck1 = {0x00, 0xFF, 0x5A, 0xA5, 0x01};

// clang-format off
const ReplyCase kCases[] = {
    {"AckDone", 1, 2, 0, 5, kAck1, 1, 0, 0, {}, nullptr, nullptr},
    {"AckError", 1, 2, 0, 5, {0x00, 0xFF, 0x5A, 0xA5, 0x00}, 0, 1, 0, {},
     "************CheckReturn Data Error Byte[4]=0******", "AckErrorCounter:1 val:0"},
    {"AckRefused", 1, 2, 0, 5, {0x00, 0xFF, 0x5A, 0xA5, 0xFF}, -1, 1, 0, {}, nullptr, "AckErrorCounter:1 val:-1"},
    {"AckOtherStatus", 1, 2, 0, 5, {0x00, 0xFF, 0x5A, 0xA5, 0x02}, 2, 0, 0, {}, nullptr, nullptr},
    {"AckExpectedDataGiven", 1, 2, 0, 5, {0x12, 0x34, 0x56, 0x78, 0x9A}, 0, 1, 0, {},
     "*******CheckReturn Data Error********  12 34 56 78", "AckErrorCounter:1 val=empty"},
    {"ProbeStyle", 2, 0x20, 0, 8, {0x55, 0xAA, 0x29, 0xD6, 0x01, 0xFE, 0x11, 0x11}, 0x11, 0, -1, {}, nullptr,
     nullptr},
    {"ProbeSecondPairWrong", 2, 0x20, 0, 8, {0x55, 0xAA, 0x29, 0xD6, 0x01, 0xFD, 0x11, 0x11}, 255, 0, -1, {},
     nullptr, nullptr},
    {"ProbeWrongId", 2, 0x30, 0, 8, {0x55, 0xAA, 0x29, 0xD6, 0x01, 0xFE, 0x11, 0x11}, 255, 0, -1, {}, nullptr,
     nullptr},
    {"DataKept", 3, 2, 0, 7, {1, 2, 3, 4, 5, 6, 7}, 1, 0, 7, {1, 2, 3, 4, 5, 6, 7}, nullptr, nullptr},
    {"AnyCounted", 4, 2, 0, 6, {9, 8, 7, 6, 5, 4}, 1, 0, 6, {0, 0}, nullptr, nullptr},
    {"DataAckBare", 5, 2, 0, 5, kAck1, 0, 0, 5, kAck1, nullptr, nullptr},
    {"DataAckStatus", 5, 2, 0, 11, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0x00, 0xFF, 0x5A, 0xA5, 0x01}, 1, 0, 6,
     {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}, "************CheckReturn Data OK******", nullptr},
    {"DataAckMissing", 5, 2, 0, 8, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}, 0, 0, 0, {},
     "*******CheckReturn Data Error********  10 20 30 40", nullptr},
    {"DataAckShort", 5, 2, 0, 3, {0x10, 0x20, 0x30}, 0, 0, 77, {}, nullptr, nullptr},
    {"IdentifyKept", 6, 2, 0, 9, {2, 17, 0, 0, 0, 0, 0, 0, 0x33}, 1, 0, 9, {2, 17}, "--Check_Return OK", nullptr},
    {"DviSwitcherGood", 7, 2, 0, 6, {0, 0, 0x12, 0xED, 0x00, 0xFF}, 1, 0, -1, {}, nullptr, nullptr},
    {"DviSwitcherBad", 7, 2, 0, 6, {0, 0, 0x12, 0xED, 0x01, 0xFF}, 0, 0, -1, {}, nullptr, nullptr},
    {"Rs485Ok", 8, 2, 0, 2, {'O', 'K'}, 1, 0, -1, {}, nullptr, nullptr},
    {"Rs485NotOk", 8, 2, 0, 2, {'O', 'N'}, 0, 0, -1, {}, nullptr, nullptr},
    {"PloxDeviceGood", 9, 2, 0, 7, {3, 9, 0x00, 0xFF, 0x5A, 0xA5, 0x01}, 1, 0, -1, {3, 9, 0x00, 0xFF, 0x5A, 0xA5, 1},
     nullptr, nullptr},
    {"PloxDeviceBad", 9, 2, 0, 7, {3, 9, 0x00, 0xFF, 0x5A, 0xA4, 0x01}, 0, 0, -1, {}, nullptr, nullptr},
    {"RgbhvError", 10, 2, 3, 20, {'E', '1', '\r'}, 0, 0, -1, {'E', '1', '\r'}, nullptr, nullptr},
    {"RgbhvText", 10, 2, 3, 6, {'V', '1', 'A', '2', '\r', '\n'}, 1, 0, -1, {'V', '1', 'A', '2'}, nullptr, nullptr},
    {"BiosCapped", 11, 2, 0, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8, 0}, "BIOS OK",
     nullptr},
    {"SubIdStyleZero", 12, 2, 0, 7, {0x41, 0x42, 0x00, 0xFF, 0x5A, 0xA5, 0x00}, 0, 0, 2, {0x41, 0x42},
     "************CheckReturn Data Byte 5 ==0******", nullptr},
    {"SubIdStyleStatus", 12, 2, 0, 7, {0x41, 0x42, 0x00, 0xFF, 0x5A, 0xA5, 0x03}, 3, 0, 2, {0x41, 0x42},
     "************CheckReturn Data OK******", nullptr},
    {"Kind13AsPlox", 13, 2, 0, 7, {3, 9, 0x00, 0xFF, 0x5A, 0xA5, 0x01}, 1, 0, -1, {}, nullptr, nullptr},
    {"Rs485DeviceGood", 71, 2, 0, 6, {0, 0, 0x21, 0xDE, 0x01, 0xFE}, 1, 0, -1, {}, nullptr, nullptr},
    {"Rs485DeviceBad", 71, 2, 0, 6, {0, 0, 0x21, 0xDE, 0x00, 0xFF}, 0, 0, -1, {}, nullptr, nullptr},
};
// clang-format on

class ReplyKinds : public NetLink, public ::testing::WithParamInterface<ReplyCase> {};

// Runs one row from queued reply to released reply. The reply is queued before the command goes
// out, because the emulator may answer as soon as the frame reaches it.
TEST_P(ReplyKinds, JudgedAsTabled) {
    const ReplyCase& c = GetParam();
    TraceViewer viewer;
    net.SetTrace_m_hWnd(kTraceWnd);
    net.m_CommandName = "TestCommand";
    emu.QueueReply(zolemu::ReplyOf(c.reply));
    // A mark that no row's reply length can produce. DataAckShort expects to find 77 again, which
    // shows that a reply too short to judge leaves the length alone, while other rows expect it to
    // be overwritten, be it with 0.
    net.m_ReadFileReturnlen = 77;

    // Kept in a variable because the same bytes are compared below with what the emulator
    // received.
    const Bytes frame = Frame(2, {0x82, 0x07, 0x01});
    EXPECT_EQ(Command(c.kind, c.id, c.type, c.length, 3000, frame), c.result);

    EXPECT_EQ(net.AckErrorCounter, c.ackErrors);
    EXPECT_EQ(net.TimeoutCounter, 0);
    if (c.readLen >= 0) {
        EXPECT_EQ(net.m_ReadFileReturnlen, c.readLen);
    }
    for (size_t i = 0; i < c.readData.size(); ++i)
        EXPECT_EQ(net.m_ReadData[i], c.readData[i]) << "m_ReadData[" << i << "]";
    // The first trace-window line of a wait names it.
    char label[64];
    // The ID is padded to two places, so 2 gives "ID 2" while the probe row's 0x20 gives "ID32" in
    // decimal.
    std::snprintf(label, sizeof label, "IP:%s ID%2d ---Check_Return", emu.Address().c_str(), c.id);
    // Must end the test on failure, since front() of an empty list is undefined.
    ASSERT_FALSE(HookLog::Get().TraceLines().empty());
    EXPECT_EQ(HookLog::Get().TraceLines().front(), label);
    if (c.windowLine) {
        EXPECT_TRUE(HookLog::Get().HasTraceLine(c.windowLine)) << c.windowLine;
    }
    if (c.channelPart) {
        // The wait comes first so that the plain lookup after it finds lines that have already
        // arrived.
        EXPECT_TRUE(viewer.WaitFor(c.channelPart)) << c.channelPart;
        EXPECT_TRUE(viewer.Has("TestCommand Check Return "));
    }
    // The module got exactly the frame sent; the reply was released unless the wait left it.
    ASSERT_TRUE(emu.WaitFrames(1, kWaitMs));
    EXPECT_EQ(emu.Frames().front().raw, frame);
    // Kinds 5 and 12 look for a five-byte acknowledgement at the end of the reply. With fewer than
    // five bytes there is nothing to judge, so the wait runs out and m_ReplyReady stays 1.
    // DataAckShort, with three bytes, is the row that takes this path; Rs485Ok has two bytes but
    // is kind 8, so its reply is released.
    const bool leftForNextSend = c.reply.size() < 5 && (c.kind == 5 || c.kind == 12);
    EXPECT_EQ(net.m_ReplyReady.load(), leftForNextSend ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Network, ReplyKinds, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The status byte is stored whether or not the four bytes before it form an acknowledgement, so
// m_AckStatus by itself does not tell that a command succeeded; the return value does.
TEST_F(NetLink, AckStatusKeptAsSignedByte) {
    emu.QueueReply(zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0xFF}));
    EXPECT_EQ(Command(1, 2, 0, 5, 2000), -1);
    EXPECT_EQ(net.m_AckStatus, -1);
    // The first four bytes do not match the acknowledgement, so the result is 0 although the fifth
    // byte, 7, is kept. The refusal before and this mismatch add one error each, which makes the 2
    // checked below.
    emu.QueueReply(zolemu::ReplyOf({0x01, 0x02, 0x03, 0x04, 0x07}));
    EXPECT_EQ(Command(1, 2, 0, 5, 2000), 0);
    EXPECT_EQ(net.m_AckStatus, 7) << "status byte of a reply that is no acknowledgement";
    EXPECT_EQ(net.AckErrorCounter, 2);
}

// With a silent emulator the 0 can come only from the time-out. It is counted in TimeoutCounter
// and not in AckErrorCounter, which keeps a missing reply apart from a bad one.
TEST_F(NetLink, TimeOutCountsPollsAndTraces) {
    TraceViewer viewer;
    net.SetTrace_m_hWnd(kTraceWnd);
    net.m_CommandName = "SilentCommand";
    emu.SetSilent(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Command(1, 2, 0, 5, 200), 0);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_GE(ms, 200);
    // A wide upper bound, so that a loaded machine does not fail the test; the lower bound is the
    // exact one.
    EXPECT_LT(ms, 4000);
    EXPECT_EQ(net.TimeoutCounter, 1);
    EXPECT_EQ(net.AckErrorCounter, 0);
    EXPECT_TRUE(HookLog::Get().HasTraceLine("***************Time Out**************"));
    EXPECT_TRUE(viewer.WaitFor("SilentCommand Check Return Time Out "));
    EXPECT_TRUE(viewer.Has("=================== TimeoutCounter:1"));

    // The counter runs on from one wait to the next and across kinds: a kind 3 wait raises it from
    // 1 to 2.
    EXPECT_EQ(Command(3, 2, 0, 5, 20), 0);
    EXPECT_EQ(net.TimeoutCounter, 2);
}

// A host's blocking step runs on the waiting thread at every poll of a wait and between the slices
// of a long sleep; a short sleep runs none.
std::atomic<int> g_steps{0};
// Atomic because the hook would write it from a foreign thread in the very case the test looks
// for.
std::atomic<bool> g_elsewhere{false};
// Needs no atomic: it is written before the hook is installed and only read afterwards.
std::thread::id g_waiter;

TEST_F(NetLink, WaitsAndLongSleepsRunTheBlockingStepOnTheirThread) {
    g_waiter = std::this_thread::get_id();
    // The lambda captures nothing and reports through the globals above, so the waiting thread's
    // id has to be stored before this call.
    ctrl_zol::SetBlockingStepHook([] {
        ++g_steps;
        if (std::this_thread::get_id() != g_waiter) g_elsewhere = true;
    });
    emu.SetSilent(true);
    EXPECT_EQ(Command(1, 2, 0, 5, 200), 0);
    // The bound lies a quarter below the 200 ms time-out, which leaves room for polls that take
    // longer than a millisecond.
    EXPECT_GE(g_steps.load(), 150) << "one a poll";
    // Cleared so that the steps of the wait are not counted as steps of the sleep.
    g_steps = 0;
    // One step a slice: on a busy machine a slice may oversleep, so fewer, never more.
    ctrl_zol::port::SleepMs(100);
    EXPECT_GE(g_steps.load(), 1);
    EXPECT_LE(g_steps.load(), 11);
    g_steps = 0;
    ctrl_zol::port::SleepMs(5);
    EXPECT_EQ(g_steps.load(), 0);
    // The hook is set by a free function and not on net, so it would outlive this fixture. The
    // checks above are EXPECT and not ASSERT, so a failure there still reaches this line.
    ctrl_zol::SetBlockingStepHook(nullptr);
    EXPECT_FALSE(g_elsewhere.load()) << "never on the link's threads";
}

// For these kinds no answer is an ordinary outcome: the wait returns 0 but leaves the counter and
// both traces alone. For kind 2 this also differs from a wrong reply, which gives 255.
TEST_F(NetLink, ProbeAndSwitcherKindsTimeOutSilently) {
    TraceViewer viewer;
    net.SetTrace_m_hWnd(kTraceWnd);
    emu.SetSilent(true);
    for (int kind : {2, 7, 71}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Command(kind, 2, 0, 5, 30), 0);
    }
    EXPECT_EQ(net.TimeoutCounter, 0);
    EXPECT_FALSE(HookLog::Get().HasTraceLine("***************Time Out**************"));
    EXPECT_TRUE(viewer.Lines().empty());
}

// The steps of Command are done by hand here because the link has to drop between the send and the
// wait.
TEST_F(NetLink, LinkDropDuringWaitGivesOfflineAtOnce) {
    net.SetTrace_m_hWnd(kTraceWnd);
    emu.SetSilent(true);
    // Announced before the send, so that the socket knows how to gather the reply by the time one
    // could arrive.
    net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
    const Bytes frame = Frame(2, {0x82, 0x01});
    net.SendData(frame.data(), static_cast<int>(frame.size()));
    // Makes sure the frame has crossed the link before it is cut.
    ASSERT_TRUE(emu.WaitFrames(1, kWaitMs));
    emu.DropDataLink(false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net.Check_Return(1, 2, 20000), 0);
    // The limit of 5 s lies far below the 20 s time-out, so a wait that ignored the drop would
    // fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(net.IsOnline(), 0);
    EXPECT_EQ(HookLog::Get().CountTraceLine("Offline"), 2);
    EXPECT_EQ(net.TimeoutCounter, 0);
}

// SendData returns 1 even though nothing goes out, so a caller learns of the lost link from the 0
// of Check_Return.
TEST_F(NetLink, NothingSentWhileOffline) {
    net.m_IsOnline = 0;
    const Bytes frame = Frame(2, {0x82, 0x01});
    EXPECT_EQ(net.SendData(frame.data(), static_cast<int>(frame.size())), 1);
    EXPECT_EQ(net.Check_Return(1, 2, 1000), 0);
    EXPECT_FALSE(emu.WaitFrames(1, 100));
}

// In this state every call below reports 1 while no byte leaves, and buf is not looked at because
// success here does not mean that data was read.
TEST_F(NetLink, NoIoStateAnswersEverythingWithoutSending) {
    net.SetTrace_m_hWnd(kTraceWnd);
    net.SendState(1);
    const Bytes frame = Frame(2, {0x82, 0x01});
    EXPECT_EQ(net.SendData(frame.data(), static_cast<int>(frame.size())), 1);
    for (int kind : {1, 2, 3, 5, 6, 12, 71})
        EXPECT_EQ(net.Check_Return(kind, 2, 10), 1);
    unsigned char buf[8];
    EXPECT_EQ(net.ReadDataEx(buf, 5, 2, 10), 1);
    EXPECT_EQ(net.SendTwoBytes(2, 6, 2, 3), 1);
    EXPECT_FALSE(emu.WaitFrames(1, 100));
    EXPECT_TRUE(HookLog::Get().TraceLines().empty()) << "the no-I/O state sends no trace lines";
}

// A failed first wait leads to a second send of the same frame, and the caller sees the outcome of
// the second wait alone.
TEST_F(NetLink, SendTwoBytesSendsOnceMoreAfterFailure) {
    emu.QueueReply(zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0x00}));
    emu.QueueReply(zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0x01}));
    EXPECT_EQ(net.SendTwoBytes(3, 1, 2, 0xC1), 1);
    ASSERT_TRUE(emu.WaitFrames(2, kWaitMs));
    // 0x31 holds 3 in its high half and 1 in its low half, 0xCE is its complement and 0xFD that of
    // 0x02. The last byte is the sum of the two sent: 0x02 + 0xC1 = 0xC3.
    const Bytes expected = {0x55, 0xAA, 0x31, 0xCE, 0x02, 0xFD, 0x02, 0xC1, 0xC3};
    EXPECT_EQ(emu.Frames()[0].raw, expected);
    EXPECT_EQ(emu.Frames()[1].raw, expected);

    // Drops the two earlier frames; otherwise the check for a second frame would find them.
    emu.ClearRecords();
    emu.QueueReply(zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0x01}));
    EXPECT_EQ(net.SendTwoBytes(3, 1, 2, 1), 1);
    EXPECT_FALSE(emu.WaitFrames(2, 100)) << "no second send after an acknowledgement";

    emu.QueueReply(zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0x00}));
    emu.QueueReply(zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0xFF}));
    EXPECT_EQ(net.SendTwoBytes(3, 1, 2, 1), -1) << "low byte of the second wait";
}

// On the network link the five bytes are looked for in m_ReadData and their count in
// m_ReadFileReturnlen, as after a kind 3 wait. The return value is 1 for success and not the
// number of bytes.
TEST_F(NetLink, ReadDataExOnNetworkIsADataWait) {
    emu.QueueReply(zolemu::ReplyOf({5, 6, 7, 8, 9}));
    unsigned char buf[5] = {};
    net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
    const Bytes frame = Frame(2, {0x0B});
    net.SendData(frame.data(), static_cast<int>(frame.size()));
    EXPECT_EQ(net.ReadDataEx(buf, 5, 2, 100), 1);
    EXPECT_EQ(net.m_ReadFileReturnlen, 5);
    EXPECT_EQ(net.m_ReadData[0], 5);
    EXPECT_EQ(net.m_ReadData[4], 9);
}

} // namespace
} // namespace devlink_test::reply_wait_tests

namespace devlink_test::reply_wait_tests {
namespace {

// Nothing is queued, so the emulator gives its usual acknowledgement. Only a lower bound is
// checked, since the time also covers the send and the answer.
TEST_F(NetLink, AcknowledgementIsReleasedAfterTheFiveMillisecondPause) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Command(kReplyAck, 2, 0, 5, 3000), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
}

// After an identify reply the socket is set for five fixed bytes again, the length of an
// acknowledgement, so that a following command finds it ready.
TEST_F(NetLink, IdentifyTurnsTheSocketBackToAcknowledgements) {
    emu.QueueReply(zolemu::ReplyOf({2, 17, 1, 2, 3}));
    EXPECT_EQ(Command(kReplyIdentify, 2, 0, 5, 3000), 1);
    EXPECT_EQ(net.m_DataSocket.m_ReplyType.load(), kReceiveFixed);
    EXPECT_EQ(net.m_DataSocket.m_Remaining.load(), 5);
}

TEST_F(NetLink, UnknownKindWaitsOutItsTimeOut) {
    // A kind no table row judges never takes the reply, so the wait ends by its time-out.
    EXPECT_EQ(Command(42, 2, 0, 5, 50), 0);
    EXPECT_EQ(net.TimeoutCounter, 1);
    EXPECT_EQ(net.m_ReplyReady.load(), 1) << "left for the next send";
    // The reply left over from the unknown kind does not keep the next command from succeeding.
    EXPECT_EQ(Command(kReplyAck, 2, 0, 5, 3000), 1);
}

} // namespace
} // namespace devlink_test::reply_wait_tests
