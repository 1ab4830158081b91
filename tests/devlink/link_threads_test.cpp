// Reply framing of the receive thread, the watchdog link and link-loss events, over loopback TCP.
#include <chrono>
#include <cstdlib>
#include <string>

#include "common/own_network_namespace.h"
#include "ctrl_zol/link_event_tag.h"
#include "link_fixture.h"

namespace devlink_test::link_threads_tests {
namespace {

using std::chrono::steady_clock;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Filled(size_t n, uint8_t first = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

const Bytes kAck1 = {0x00, 0xFF, 0x5A, 0xA5, 0x01};

struct FramingCase {
    const char* name;
    int type;
    int length;
    Bytes reply;
    std::vector<size_t> chunks;
    Bytes published;
    int gapMs = 20; // between chunks
};

void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const FramingCase kFraming[] = {
    {"FixedWhole", 0, 12, Filled(12, 1), {3, 4, 5}, Filled(12, 1)},
    {"FixedCutByAck", 0, 45, {0x00, 0xFF, 0x5A, 0xA5, 0x00}, {}, {0x00, 0xFF, 0x5A, 0xA5, 0x00}},
    // The acknowledgement ends the reply only when its chunk begins with it: a long gap keeps the chunks apart.
    {"FixedAckAfterData", 0, 45, Concat({Filled(6, 0x40), kAck1}), {6, 5}, Concat({Filled(6, 0x40), kAck1}), 300},
    {"LengthByte", 1, 100, Concat({{0x03, 'a', 'b', 'c'}, kAck1}), {2, 7}, Concat({{'a', 'b', 'c'}, kAck1})},
    // A count of 0 is still followed by its acknowledgement, here in a chunk of its own: both are one reply.
    {"LengthByteZero", 1, 100, Concat({{0x00}, kAck1}), {1, 5}, kAck1},
    {"LengthWord", 2, 5, Concat({{0x03, 0x00, 7, 8, 9}, kAck1}), {1 + 1, 2, 6}, Concat({{7, 8, 9}, kAck1})},
    {"LengthWordOneChunk", 2, 5, Concat({{0x02, 0x00, 7, 8}, kAck1}), {}, Concat({{7, 8}, kAck1})},
    {"LengthWordBareAck", 2, 5, kAck1, {}, kAck1},
    {"SwitchBoxError", 3, 40, {'E', '0', '\r', '\n', 'x'}, {}, {'E', '0', '\r'}},
    {"SwitchBoxText", 3, 6, {'S', 'W', ' ', '0', '1', '\r'}, {2, 4}, {'S', 'W', ' ', '0', '1', '\r'}},
    {"Header15", 7, 15, Filled(220), {10, 5, 100, 105}, Filled(220)},
};
// clang-format on

class Framing : public NetLink, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(Framing, PublishesTheWholeReply) {
    FramingCase c = GetParam();
    if (c.type == 7) { // length 200 = 0xC8 0x00 at header bytes 12-13
        c.reply[12] = c.published[12] = 0xC8;
        c.reply[13] = c.published[13] = 0x00;
    }
    emu.QueueReply(Chunked(c.reply, c.chunks, c.gapMs));
    EXPECT_EQ(Command(kReplyData, 2, c.type, c.length, 3000), 1);
    ASSERT_EQ(net.m_ReadFileReturnlen, static_cast<int>(c.published.size()));
    EXPECT_EQ(Bytes(net.m_ReadData, net.m_ReadData + c.published.size()), c.published);
    EXPECT_EQ(net.m_DataSocket.m_ReplyType.load(), kReceiveIdle) << "a completed reply idles the socket";
    EXPECT_EQ(net.IsOnline(), 1);

    // The link goes on with the next command.
    emu.QueueReply(zolemu::ReplyOf(kAck1));
    EXPECT_EQ(Command(kReplyAck, 2, 0, 5, 3000), 1);
}

INSTANTIATE_TEST_SUITE_P(ReceiveTypes, Framing, ::testing::ValuesIn(kFraming),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(NetLink, StrayBytesPublishAnEmptyReplyThatTheNextSendClears) {
    emu.QueueReply(zolemu::ReplyOf(kAck1));
    ASSERT_EQ(Command(kReplyAck, 2, 0, 5, 3000), 1);
    emu.SendRaw({0x11, 0x22, 0x33}, zolemu::kChannelData);
    ASSERT_TRUE(WaitUntil([&] { return net.m_ReplyReady.load() == 1; }));
    EXPECT_EQ(net.m_ReplyLen.load(), 0);
    emu.QueueReply(zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0x02}));
    EXPECT_EQ(Command(kReplyAck, 2, 0, 5, 3000), 2);
    EXPECT_EQ(net.AckErrorCounter, 0);
}

TEST_F(NetLink, LengthWordAtTheLimitIsAccepted) {
    // The first read takes the 2 length bytes alone (2 announced), so the rest expected is n + 5 = 10000.
    const Bytes reply = Concat({{0x0B, 0x27}, Filled(9995), kAck1}); // n = 9995
    emu.QueueReply(Chunked(reply, {2, 5000, 5000}, 5));
    EXPECT_EQ(Command(kReplyData, 2, 2, 2, 5000), 1);
    EXPECT_EQ(net.m_ReadFileReturnlen, 10000);
    EXPECT_EQ(net.m_ReadData[9999], 0x01);
    EXPECT_TRUE(HookLog::Get().Boxes().empty());
}

TEST_F(NetLink, LengthWordOverTheLimitIsAFramingError) {
    TraceViewer viewer;
    net.SetOption_m_hWnd(kOptionWnd);
    emu.QueueReply(Chunked({0x0C, 0x27}, {})); // n = 9996: 10001 more bytes expected
    EXPECT_EQ(Command(kReplyData, 2, 2, 2, 5000), 0);
    EXPECT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 0));
    EXPECT_EQ(net.IsOnline(), 0);
    ASSERT_EQ(HookLog::Get().Boxes().size(), 1u);
    EXPECT_EQ(HookLog::Get().Boxes()[0].text, "Read Data Error Length>2048");
    EXPECT_EQ(HookLog::Get().Boxes()[0].caption, "Error");
    EXPECT_TRUE(viewer.WaitFor("pRecv->len>10000"));
    // The data link is closed: nothing more can be sent on it.
    const uint8_t byte = 0;
    EXPECT_EQ(net.m_DataSocket.ctrl_zol::port::TcpSocket::Send(&byte, 1), ctrl_zol::port::kSocketError);
}

TEST_F(NetLink, LengthWordShorterThanTheChunkIsAFramingError) {
    TraceViewer viewer;
    net.SetOption_m_hWnd(kOptionWnd);
    emu.QueueReply(zolemu::ReplyOf(Concat({{0x01, 0x00, 0x44}, kAck1, {0x99}})));
    EXPECT_EQ(Command(kReplyData, 2, 2, 100, 3000), 0);
    EXPECT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 0));
    EXPECT_EQ(net.IsOnline(), 0);
    ASSERT_EQ(HookLog::Get().Boxes().size(), 1u);
    EXPECT_EQ(HookLog::Get().Boxes()[0].text, "Read Data Error Length<0");
    EXPECT_TRUE(viewer.WaitFor("pRecv->len<0"));
}

TEST_F(NetLink, LengthWordChunkOfOneByteIsAFramingError) {
    TraceViewer viewer;
    net.SetOption_m_hWnd(kOptionWnd);
    emu.QueueReply(zolemu::ReplyOf({0x07}));
    // An empty reply follows the error: the wait ends with nothing kept, taking it as an empty
    // answer or seeing the link offline first.
    Command(kReplyData, 2, 2, 5, 3000);
    EXPECT_EQ(net.m_ReadFileReturnlen, 0);
    EXPECT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 0));
    EXPECT_EQ(net.IsOnline(), 0);
    EXPECT_TRUE(viewer.WaitFor("pRecv->type==2 recievelen<2"));
}

// The link events posted so far, once our end of the data link is closed (the thread has ended).
std::vector<WPARAM> EventsOnceClosed(CZOL_Net& net) {
    EXPECT_TRUE(WaitUntil([&] { return !net.m_DataSocket.IsOpen(); })) << "closed on our side";
    EXPECT_TRUE(WaitUntil([&] { return net.IsOnline() == 0; }));
    std::vector<WPARAM> events;
    for (const auto& p : HookLog::Get().Posts()) {
        EXPECT_EQ(p.wnd, kOptionWnd);
        if (p.msg == ctrl_zol::kMsgLinkEvent) events.push_back(p.wParam);
    }
    return events;
}

// Every end of the data link that our own close did not make posts one event, and our end of the link
// is closed at once (no socket left half-closed until a reconnect).
TEST_F(NetLink, EachEndOfTheDataLinkPostsOneEvent) {
    TraceViewer viewer;
    net.SetOption_m_hWnd(kOptionWnd);
    emu.DropDataLink(false);
    ASSERT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 4));
    EXPECT_EQ(EventsOnceClosed(net), std::vector<WPARAM>{4}) << "the peer closed";
    EXPECT_TRUE(viewer.WaitFor("res==0 err"));

    HookLog::Get().Clear();
    ASSERT_TRUE(ConnectData());
    emu.DropDataLink(true);
    ASSERT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 2));
    EXPECT_EQ(EventsOnceClosed(net), std::vector<WPARAM>{2}) << "the peer reset";
    EXPECT_TRUE(viewer.WaitFor("SOCKET_ERROR 104 evel 5 "));

    // A send the link no longer takes, while the receive thread holds a reply nobody took and reads
    // nothing: the send reports the end, the thread then ends without a second event.
    HookLog::Get().Clear();
    ASSERT_TRUE(ConnectData());
    net.m_DataSocket.SetReplyType(kReceiveIdle, 1000);
    emu.SendRaw({0x11}, zolemu::kChannelData);
    ASSERT_TRUE(WaitUntil([&] { return net.m_ReplyReady.load() == 1; }));
    emu.DropDataLink(true);
    const Bytes frame = Frame(2, {0x82, 0x01});
    // Bounds for a hang only: a loaded machine may take long to see the reset.
    for (int n = 0; n < 3000 && net.IsOnline() == 1; ++n) {
        net.m_DataSocket.Send(frame.data(), static_cast<int>(frame.size()));
        ctrl_zol::port::SleepMs(20); // until the reset has come in
    }
    ASSERT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 2, 60000));
    EXPECT_EQ(EventsOnceClosed(net), std::vector<WPARAM>{2}) << "a failed send";
    EXPECT_TRUE(HookLog::Get().Boxes().empty());
}

// Our own close ends the link without an event.
TEST_F(NetLink, OurOwnCloseOfTheDataLinkPostsNothing) {
    net.SetOption_m_hWnd(kOptionWnd);
    DisconnectDataLink(net);
    EXPECT_TRUE(EventsOnceClosed(net).empty());
}

// In a network namespace of its own (so that it may destroy sockets): a data link aborted on our side
// ("ss -K", as an administrator or a dying interface does) posts one event 2. 0 when it did.
int LocalAbortInOwnNamespace() {
    if (!EnterOwnNetworkNamespace()) return 10;
    HookLog::Get().Install();
    zolemu::Emulator emu;
    CZOL_Net net;
    if (!emu.Start() || !ConnectDataLink(net, emu, kWaitMs)) return 11;
    net.SetOption_m_hWnd(kOptionWnd);
    const std::string command = "ss -K dst " + emu.Address() + " dport = 20036 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return 12;
    if (!HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 2)) return 13;
    if (!WaitUntil([&] { return !net.m_DataSocket.IsOpen() && net.IsOnline() == 0; })) return 14;
    int events = 0;
    for (const auto& p : HookLog::Get().Posts())
        events += p.msg == ctrl_zol::kMsgLinkEvent;
    if (events != 1) return 15;
    HookLog::Get().Uninstall();
    return 0;
}

TEST(NetLinkAbort, ADataLinkAbortedOnOurSidePostsOneEvent) {
    // A process of its own, started afresh, so that it has one thread when it enters the namespace.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(LocalAbortInOwnNamespace()), ::testing::ExitedWithCode(0), "");
}

TEST_F(NetLink, ATaggedLinkPostsItsTagAndAnUntaggedOneZero) {
    net.SetOption_m_hWnd(kOptionWnd);
    emu.DropDataLink(true);
    ASSERT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 2));
    for (const auto& p : HookLog::Get().Posts())
        EXPECT_EQ(p.lParam, 0) << "a client that sets nothing";

    HookLog::Get().Clear();
    ctrl_zol::SetLinkEventTag(net, 7);
    ASSERT_TRUE(ConnectData());
    emu.DropDataLink(true);
    ASSERT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 2));
    for (const auto& p : HookLog::Get().Posts())
        EXPECT_EQ(p.lParam, 7);
    ctrl_zol::SetLinkEventTag(net, 0);
}

TEST_F(NetLink, ResetWithoutOptionWindowGoesToTheMessageBoxHook) {
    emu.DropDataLink(true);
    ASSERT_TRUE(WaitUntil([&] { return !HookLog::Get().Boxes().empty(); }));
    EXPECT_EQ(HookLog::Get().Boxes()[0].text, "Recvthread Error!! Cannot Connect to " + emu.Address());
    EXPECT_EQ(HookLog::Get().Boxes()[0].flags, ctrl_zol::kMbIconHand);
    EXPECT_TRUE(HookLog::Get().Posts().empty());

    // A board of style 17 shows nothing.
    HookLog::Get().Clear();
    net.m_ToPCStyle = 17;
    ASSERT_TRUE(ConnectData());
    emu.DropDataLink(true);
    EXPECT_TRUE(WaitUntil([&] { return net.IsOnline() == 0; }));
    EXPECT_TRUE(HookLog::Get().Boxes().empty());
}

TEST_F(NetLink, NoHooksNoEvents) {
    HookLog::Get().Uninstall();
    net.SetOption_m_hWnd(kOptionWnd);
    net.SetTrace_m_hWnd(kTraceWnd);
    emu.QueueReply(zolemu::ReplyOf(kAck1));
    EXPECT_EQ(Command(kReplyAck, 2, 0, 5, 3000), 1);
    emu.DropDataLink(true);
    EXPECT_TRUE(WaitUntil([&] { return net.IsOnline() == 0; }));
    EXPECT_TRUE(HookLog::Get().Posts().empty());
}

TEST_F(NetLink, WatchdogAnswersEveryKeepAlive) {
    ASSERT_TRUE(ConnectCheck(2, 17));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(emu.SendKeepAlive(2, 17));
    ASSERT_TRUE(emu.WaitKeepAliveAnswers(3, kWaitMs));
    for (const auto& answer : emu.KeepAliveAnswers())
        EXPECT_EQ(answer, kAck1);
    EXPECT_EQ(net.IsOnline(), 1);
    emu.QueueReply(zolemu::ReplyOf(kAck1));
    EXPECT_EQ(Command(kReplyAck, 2, 0, 5, 3000), 1) << "the data link carries on beside the watchdog";
}

TEST_F(NetLink, WatchdogMismatchShutsTheDataLinkDown) {
    TraceViewer viewer;
    net.SetOption_m_hWnd(kOptionWnd);
    ASSERT_TRUE(ConnectCheck(2, 17));
    const auto start = steady_clock::now();
    ASSERT_TRUE(emu.SendKeepAlive(3, 17));
    EXPECT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 1, 6000));
    EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(1900))
        << "the data link's slow shutdown";
    EXPECT_EQ(net.IsOnline(), 0);
    EXPECT_TRUE(emu.KeepAliveAnswers().empty());
    EXPECT_TRUE(viewer.Has("ShutDown"));
    EXPECT_TRUE(viewer.Has("CloseEx , Shutdown 1"));
    // The receive thread ended through its error path without an event of its own.
    for (const auto& p : HookLog::Get().Posts())
        EXPECT_EQ(p.wParam, 1u);
}

TEST_F(NetLink, WatchdogLinkLossPostsItsEvents) {
    net.SetOption_m_hWnd(kOptionWnd);
    ASSERT_TRUE(ConnectCheck(2, 17));
    emu.DropCheckLink(false);
    EXPECT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 1));
    EXPECT_TRUE(WaitUntil([&] { return net.IsOnline() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return !net.m_CheckSocket.IsOpen(); })) << "closed on our side";

    HookLog::Get().Clear();
    net.m_IsOnline = 1;
    ASSERT_TRUE(ConnectCheck(2, 17));
    emu.DropCheckLink(true);
    EXPECT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 1));
    EXPECT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 0));
}

TEST_F(NetLink, WatchdogLossWithoutOptionWindowGoesToTheMessageBoxHook) {
    ASSERT_TRUE(ConnectCheck(2, 17));
    emu.DropCheckLink(false);
    ASSERT_TRUE(WaitUntil([&] { return !HookLog::Get().Boxes().empty(); }));
    EXPECT_EQ(HookLog::Get().Boxes()[0].text, "Cannot Connect to " + emu.Address());
}

TEST_F(NetLink, ShutDownIsSlowTracedAndQuiet) {
    TraceViewer viewer;
    net.SetOption_m_hWnd(kOptionWnd);
    const auto start = steady_clock::now();
    net.m_DataSocket.ShutDown();
    const auto took = steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::seconds(4));
    EXPECT_TRUE(viewer.WaitFor("CloseEx , Shutdown 1"));
    EXPECT_TRUE(viewer.Has("ShutDown"));
    EXPECT_EQ(net.IsOnline(), 0);
    EXPECT_TRUE(HookLog::Get().Posts().empty());
    EXPECT_FALSE(net.m_DataSocket.IsOpen());
}

TEST_F(NetLink, DestroyingAConnectedLinkIsQuickAndSilent) {
    net.SetOption_m_hWnd(kOptionWnd);
    auto other = std::make_unique<CZOL_Net>();
    ASSERT_TRUE(other->m_DataSocket.Connect(emu.Address().c_str(), ctrl_zol::kDataPort));
    other->m_DataSocket.StartThread(other.get());
    other->m_ConnectToPcID = 2;
    other->m_ToPCStyle = 17;
    ASSERT_TRUE(other->m_CheckSocket.Connect(emu.Address().c_str(), ctrl_zol::kCheckPort));
    other->m_CheckSocket.SetReplyType(0, 2);
    other->m_CheckSocket.StartThread(other.get());
    other->SetOption_m_hWnd(kOptionWnd);
    const auto start = steady_clock::now();
    other.reset();
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_TRUE(HookLog::Get().Posts().empty());
}

TEST_F(NetLink, FailedConnectGivesZero) {
    CZOL_Net other;
    // Nothing listens on this port of the emulator's address.
    EXPECT_EQ(other.m_DataSocket.Connect(emu.Address().c_str(), 1), 0);
    EXPECT_EQ(other.m_DataSocket.m_DataPort, 0);
    EXPECT_FALSE(other.m_DataSocket.IsOpen());
}

} // namespace
} // namespace devlink_test::link_threads_tests
