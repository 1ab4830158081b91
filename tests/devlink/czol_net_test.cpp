// CZOL_Net construction, accessors, the simulation set-up and the per-command trace line.
#include "alloc_counter.h"
#include "link_fixture.h"

namespace devlink_test::czol_net_tests {
namespace {

// The defaults matter as later code reads these tables before any module has reported. The source
// map starts as the identity, and only the first four of the eight entries per ID in the two
// 68-filled tables are nonzero.
TEST(CZOL_NetObject, FreshObjectDefaults) {
    CZOL_Net net;
    EXPECT_EQ(net.IsOnline(), 0);
    EXPECT_EQ(net.m_ToPCStyle, 255);
    EXPECT_EQ(net.m_LinkMode, kLinkNoIo);
    EXPECT_EQ(net.m_AckStatus, 1);
    EXPECT_EQ(net.m_UploadFlag, 1);
    EXPECT_EQ(net.m_SendState, 0);
    EXPECT_TRUE(net.m_IP.empty());
    EXPECT_TRUE(net.m_CommandName.empty());
    for (int id = 0; id < 16; ++id) {
        EXPECT_EQ(net.PLOX_GetZOLStyle(id), 0);
        EXPECT_EQ(net.m_SourceMap[id], id);
        EXPECT_EQ(net.m_InsideInts[id], 1);
        for (int p = 0; p < 8; ++p) {
            EXPECT_EQ(net.m_AdjA[id][p], p < 4 ? 68 : 0);
            EXPECT_EQ(net.m_AdjB[id][p], p < 4 ? 68 : 0);
            EXPECT_EQ(net.m_AdjC[id][p], 0);
        }
    }
    EXPECT_EQ(net.m_ReplyReady.load(), 0);
    EXPECT_EQ(net.m_hOptionWnd.load(), nullptr);
    EXPECT_FALSE(net.m_DataSocket.IsOpen());
    // Not connected: a send goes nowhere and a wait sees the link offline.
    const uint8_t frame[] = {0x55, 0xAA, 0x2F, 0xD0, 0x00, 0xFF, 0x00};
    EXPECT_EQ(net.SendData(frame, 7), 1);
    EXPECT_EQ(net.Check_Return(1, 2, 1000), 0);
    net.SendState(1);
    // After SendState(1) the same wait returns 1 instead of 0, although the link is still not
    // connected.
    EXPECT_EQ(net.SendData(frame, 7), 1);
    EXPECT_EQ(net.Check_Return(1, 2, 1000), 1);
}

// Reads with an ID outside 0 to 15 give 255 for the style, the same value as a stored 0xFF, and 0
// for IsIPBoard.
TEST(CZOL_NetObject, AccessorsCopyAndStayInRange) {
    CZOL_Net net;
    net.m_Style[3] = 0xFF;
    EXPECT_EQ(net.PLOX_GetZOLStyle(3), 255);
    EXPECT_EQ(net.PLOX_GetZOLStyle(16), 255);
    EXPECT_EQ(net.PLOX_GetZOLStyle(-1), 255);
    net.m_BIOSver[4] = 0x20081202;
    net.m_UB1601ver[4] = 0x20090101;
    net.m_UB1601style[4] = 0x1601;
    net.m_MBstyle[4] = 0x81;
    net.m_IsIPBoard[15] = 1;
    unsigned long word = 0;
    net.GetBIOSver(4, &word);
    EXPECT_EQ(word, 0x20081202u);
    net.GetUB1601ver(4, &word);
    EXPECT_EQ(word, 0x20090101u);
    // Set to a value the getter would not produce, so that an untouched output can be told from
    // one cleared to zero.
    word = 42;
    net.GetBIOSver(15, &word);
    EXPECT_EQ(word, 42u) << "no firmware word beyond ID 14";
    unsigned short style16 = 0;
    net.GetUB1601style(4, &style16);
    EXPECT_EQ(style16, 0x1601);
    char mb = 0;
    net.GetMBstyle(4, &mb);
    // 0x81 is negative where char is signed, so it is cast before the comparison.
    EXPECT_EQ(static_cast<unsigned char>(mb), 0x81);
    EXPECT_EQ(net.IsIPBoard(15), 1);
    EXPECT_EQ(net.IsIPBoard(16), 0);
    net.SetOption_m_hWnd(kOptionWnd);
    net.SetTrace_m_hWnd(kTraceWnd);
    EXPECT_EQ(net.m_hOptionWnd.load(), kOptionWnd);
    EXPECT_EQ(net.m_hTraceWnd.load(), kTraceWnd);
}

TEST(CZOL_NetObject, ByteSwap16) {
    EXPECT_EQ(ByteSwap16(0x1234), 0x3412);
    EXPECT_EQ(ByteSwap16(0x00FF), 0xFF00);
}

TEST_F(NetLink, TraceLinesOnlyWithATraceWindow) {
    const Bytes frame = Frame(2, {0x82, 0x01});
    // The reply type is set again before each send, and Check_Return then waits for the five-byte
    // acknowledgement.
    auto command = [&] {
        net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
        net.SendData(frame.data(), static_cast<int>(frame.size()));
        return net.Check_Return(kReplyAck, 2, 3000);
    };
    // Reserved before counting starts, so that storing a command name of up to 64 characters does
    // not allocate. The frame is built beforehand for the same reason.
    net.m_CommandName.reserve(64);
    StartCountingAllocations();
    // The result is kept and checked after counting stops, so that the test macros add no
    // allocations of their own.
    const int result = command();
    const int allocations = StopCountingAllocations();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(allocations, 0) << "no trace window: no line is built";
    EXPECT_TRUE(HookLog::Get().TraceLines().empty());

    net.SetTrace_m_hWnd(kTraceWnd);
    EXPECT_EQ(command(), 1);
    // ASSERT, because the next check indexes the first line.
    ASSERT_EQ(HookLog::Get().TraceLines().size(), 1u);
    EXPECT_EQ(HookLog::Get().TraceLines()[0], "IP:" + emu.Address() + " ID 2 ---Check_Return");
    net.SendTraceLine("IP:x ---------", "ZOL_device");
    EXPECT_EQ(HookLog::Get().TraceLines()[1], "IP:x ---------ZOL_device");

    char label[64];
    // For ID 255 the label has dashes where a single module's label has its ID number.
    net.FormatLabel(label, sizeof label, 255);
    EXPECT_EQ(std::string(label), "IP:" + emu.Address() + " ---------");
}

} // namespace
} // namespace devlink_test::czol_net_tests
