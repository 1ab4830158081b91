// The console's own link operations against the module emulator.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/port/tcp_socket.h"
#include "devlink_connect/board_fixture.h"
#include "startup/net_wrappers.h"

namespace link_ops_tests {

using netconn_test::Board;
using netconn_test::Bytes;
using netconn_test::LinkedBoard;

namespace {

// Truncates to whole milliseconds, which is one reason the lower bounds below sit a little under
// the nominal waits. The steady clock keeps a change of the system time out of the measurement.
long MsSince(std::chrono::steady_clock::time_point t0) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
}

using CheckIPTest = Board;
using ProgramCommands = LinkedBoard;

} // namespace

TEST_F(CheckIPTest, AStyle17BoardIsAskedToIdentifyAndTheLinkIsLeftOffline) {
    // The greeting names ID 3 and style 0x11, which is 17. The queued reply answers the identify
    // frame that follows, and the trace prints its bytes in hex, hence "3 11 0 0 0".
    model->SetIdentification({3, 0x11, 0x00, 0xFF, 0x5A, 0xA5, 0x01});
    zolemu::Reply identify;
    identify.bytes = {3, 0x11, 0, 0, 0};
    emu.QueueReply(identify);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(net->CheckIP(emu.Address().c_str(), 0), 1);
    EXPECT_GE(MsSince(t0), 1400); // the 1.5 s pause before the identify answer is read
    ASSERT_TRUE(emu.WaitFrames(1, netconn_test::kWaitMs));
    // After 55 AA, the address byte and the length byte are each followed by their complement:
    // 3F/C0, then 01/FE for one data byte. That byte is 0x17, and the closing 00 is the trailing
    // byte, which the length does not count.
    const Bytes expected{0x55, 0xAA, 0x3F, 0xC0, 0x01, 0xFE, 0x17, 0x00};
    EXPECT_EQ(emu.Frames()[0].raw, expected);
    // The check records the network mode but keeps no connection: the object stays offline and the
    // ping socket is -1.
    EXPECT_EQ(net->m_LinkMode, kLinkNetwork);
    EXPECT_EQ(net->IsOnline(), 0);
    EXPECT_EQ(G_PingSocket, -1);
    EXPECT_TRUE(trace.Saw("Check IP Buffer 3 11 0 0 0"));
    EXPECT_TRUE(trace.Saw("Check IP OK"));
}

TEST_F(CheckIPTest, ASilentBoardIsReadOnceUntilTheTimeOut) {
    // With no greeting, the result is still 1, so completing the connection is enough. No identify
    // frame goes out either, because nothing was read that names a style.
    model->SetIdentification({});
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(net->CheckIP(emu.Address().c_str(), 0), 1);
    const long ms = MsSince(t0);
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 4000);
    EXPECT_TRUE(emu.Frames().empty());
}

TEST(CheckIPPeers, APeerThatClosesAtOnceIsRead201Times) {
    ctrl_zol::port::TcpSocket listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    // The check always goes to the data port; a loopback address of the test's own listens there.
    ctrl_zol::port::TcpSocket board;
    const std::string address = "127.77." + std::to_string(getpid() % 250) + ".9";
    if (!board.Listen(address, ctrl_zol::kDataPort)) GTEST_SKIP() << "data port busy on " << address;
    // The thread uses the local listener by reference and has to be joined before this scope ends.
    // Only EXPECT checks stand in between, since an ASSERT would return early and destroy a
    // joinable thread, which terminates the program.
    std::thread peer([&] {
        const int fd = board.Accept(5000);
        if (fd >= 0) ::close(fd);
    });
    CZOL_Net net;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(net.CheckIP(address.c_str(), 0), 1);
    const long ms = MsSince(t0);
    peer.join();
    // A read on a closed connection returns at once, so the time comes from the pauses: 201 reads
    // have 200 gaps, about 2000 ms.
    EXPECT_GE(ms, 1800); // 200 pauses of 10 ms
    EXPECT_LT(ms, 8000);
}

TEST(CheckIPPeers, NothingListeningOrNoAnswerWithinFiveSecondsGivesZero) {
    CZOL_Net net;
    const std::string refused = "127.78." + std::to_string(getpid() % 250) + ".9";
    EXPECT_EQ(net.CheckIP(refused.c_str(), 0), 0);

    // A listener whose queue is full never completes another connection.
    const std::string full = "127.79." + std::to_string(getpid() % 250) + ".9";
    ctrl_zol::port::TcpSocket board;
    if (!board.Listen(full, ctrl_zol::kDataPort, 0)) GTEST_SKIP() << "data port busy on " << full;
    std::vector<int> fillers;
    // Nobody accepts here, so these connections stay in the queue and fill it. Results are ignored
    // because the later attempts are expected to time out. The sockets stay open until the
    // measured call is over, so that no place comes free.
    for (int i = 0; i < 4; ++i) {
        const int s = NET_CreateSocket();
        NET_ConnectWithin(s, full.c_str(), ctrl_zol::kDataPort, 300);
        fillers.push_back(s);
    }
    // Started after the fillers, whose own waits may add up to 4 x 300 ms and must not count
    // towards the five seconds.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(net.CheckIP(full.c_str(), 0), 0);
    const long ms = MsSince(t0);
    for (int s : fillers)
        NET_CloseSocket(s);
    EXPECT_GE(ms, 4900);
    EXPECT_LT(ms, 9000);
    EXPECT_EQ(net.IsOnline(), 0);
    EXPECT_EQ(G_PingSocket, -1);
}

TEST_F(ProgramCommands, OverlayFramesByModuleKind) {
    Module(17);
    EXPECT_EQ(net->Overlay(kId, 5), 1);
    ASSERT_TRUE(emu.WaitFrames(1, netconn_test::kWaitMs));
    auto f = emu.Frames().back();
    EXPECT_EQ(f.group, 0x0A);
    // 5 is binary 101, and its low two bits give 1. The trailing byte still carries the full 5.
    EXPECT_EQ(f.data, Bytes{1}); // masked to the low two bits for style 17
    EXPECT_EQ(f.trailing, 5);

    Module(13);
    // Dropping the earlier frame makes WaitFrames wait for the new one, so back() cannot return
    // the style 17 frame.
    emu.ClearRecords();
    EXPECT_EQ(net->Overlay(kId, 5), 1);
    ASSERT_TRUE(emu.WaitFrames(1, netconn_test::kWaitMs));
    EXPECT_EQ(emu.Frames().back().data, Bytes{5});

    Module(19); // TEQ-8000: nothing to send
    emu.ClearRecords();
    EXPECT_EQ(net->Overlay(kId, 1), 1);
    // Absence can't be waited for, so this pause gives a frame sent by mistake time to arrive
    // before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(emu.Frames().empty());
}

TEST_F(ProgramCommands, OverlayToEveryModuleWaitsWithoutAnAcknowledgement) {
    // A silent emulator shows that ID 15 needs no answer to succeed. The call takes its fixed wait
    // instead, and the frame carries address 0xFA.
    emu.SetSilent(true);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(net->Overlay(15, 2), 1);
    const long ms = MsSince(t0);
    EXPECT_GE(ms, 790);
    EXPECT_LT(ms, 4000);
    ASSERT_TRUE(emu.WaitFrames(1, netconn_test::kWaitMs));
    EXPECT_EQ(emu.Frames()[0].address, 0xFA);
}

TEST_F(ProgramCommands, AnUnansweredOverlayIsSentOnceMore) {
    Module(13);
    // An empty reply uses up the answer to the first frame only. The second frame gets the
    // emulator's normal answer, so the call returns 1 after exactly two frames.
    zolemu::Reply nothing; // the first frame goes unanswered
    emu.QueueReply(nothing);
    EXPECT_EQ(net->Overlay(kId, 1), 1);
    EXPECT_EQ(emu.Frames().size(), 2u);
}

TEST_F(ProgramCommands, ActiveStartSendsSignedOffsets) {
    EXPECT_EQ(net->PLOX_Ali_ActiveStart(kId, -2, 7), 1);
    ASSERT_TRUE(emu.WaitFrames(1, netconn_test::kWaitMs));
    // Length 03 covers 0C, FE and 07. The offsets are single signed bytes, so -2 becomes FE in
    // two's complement and 7 stays 07.
    const Bytes expected{0x55, 0xAA, 0x1F, 0xE0, 0x03, 0xFC, 0x0C, 0xFE, 0x07, 0x00};
    EXPECT_EQ(emu.Frames()[0].raw, expected);
    EXPECT_TRUE(trace.Saw("PLOX_Ali_ActiveStart ID 1 X -2 Y 7"));
}

TEST_F(ProgramCommands, ChipRegistersFollowTheFirmwareGate) {
    unsigned short values[4] = {0x1234, 0, 0, 0};
    // The date equals the gate, and equal is not enough: the call returns 0 before any frame is
    // sent.
    Module(17, 0, 0x20051230); // not above the gate
    EXPECT_EQ(net->ZOL_1601_Version(kId, 0, 1, 3, 0x40, 8, values, 0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(emu.Frames().empty());

    // A date of 0 passes for the 1601 chip only; the reply's data lands in the buffer.
    Module(17, 0, 0);
    // 15 leading bytes, 8 data bytes and the 5 closing marks make a reply of 28. The data
    // therefore starts at offset 15.
    Bytes reply(15, 0xEE);
    for (int i = 0; i < 8; ++i)
        reply.push_back(static_cast<uint8_t>(0xA0 + i));
    for (uint8_t b : {0x00, 0xFF, 0x5A, 0xA5, 0x01})
        reply.push_back(b);
    emu.QueueReply(zolemu::ReplyOf(reply));
    EXPECT_EQ(net->ZOL_1601_Version(kId, 0, 1, 7, 0x0123, 8, values, 0), 1);
    ASSERT_TRUE(emu.WaitFrames(1, netconn_test::kWaitMs));
    // Length 08 covers 83 up to the 00 before the trailing byte. The address 0x0123 goes low byte
    // first as 23 01, and the 00 before it is the page byte.
    const Bytes frame{0x55, 0xAA, 0x1F, 0xE0, 0x08, 0xF7, 0x83, 0x52,
                      0x07, 0x00, 0x23, 0x01, 0x08, 0x00, 0x00};
    EXPECT_EQ(emu.Frames()[0].raw, frame);
    // The reply fills the buffer in byte order, so A0 A1 reads as 0xA1A0 on a little-endian
    // machine, and the last pair, A6 A7, as 0xA7A6.
    EXPECT_EQ(values[0], 0xA1A0);
    EXPECT_EQ(values[3], 0xA7A6);
    EXPECT_EQ(net->ZOL_1601_Version(kId, 0, 1, 3, 0x40, 8, values, 0), 0);

    // The DS80C400's page byte is the address's third byte; a reply without the marks fails.
    Module(17, 0, 0x20090101);
    emu.ClearRecords();
    // As long as the good reply above, so it is the missing marks that make it fail, not its size.
    Bytes bad(28, 0);
    emu.QueueReply(zolemu::ReplyOf(bad));
    EXPECT_EQ(net->ZOL_1601_Version(kId, 0, 1, 8, 0x0A0102, 8, values, 0), 0);
    ASSERT_TRUE(emu.WaitFrames(1, netconn_test::kWaitMs));
    // 0x0A0102 shifted right by 16 bits is 0x0A, which lands in the page byte at data[3].
    EXPECT_EQ(emu.Frames()[0].data[3], 0x0A);
    EXPECT_EQ(net->ZOL_1601_Version(255, 0, 1, 7, 0, 8, values, 0), 1);
}

TEST_F(ProgramCommands, TextIsNotSentOnANetworkLink) {
    // The result is a plain 1, not the length 6: on a network link the call reports success
    // without sending.
    EXPECT_EQ(net->ASCIISendData("RESET\r", 6), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(emu.Frames().empty());
}

} // namespace link_ops_tests
