// A watchdog link that cannot be opened, or that fails in its first exchange, fails the connect and
// is shut down; the data link stays as it was.
#include <thread>

#include "board_fixture.h"
#include "ctrl_zol/host_hooks.h"

namespace netconn_test::watchdog_failure_tests {
namespace {

// The data socket still carries frames to the board (the link object, offline, sends nothing itself).
bool DataLinkCarries(CZOL_Net& net, zolemu::Emulator& emu) {
    emu.ClearRecords();
    const std::vector<uint8_t> frame{0x55, 0xAA, 0x2F, 0xD0, 0x02, 0xFD, 0x82, 0x01, 0x00};
    net.m_DataSocket.Send(frame.data(), static_cast<int>(frame.size()));
    return emu.WaitFrames(1, kWaitMs);
}

TEST(WatchdogFailure, UnopenedWatchdogLeavesTheDataLink) {
    InstallHostHooks();
    TraceViewer trace;
    zolemu::EmulatorOptions options;
    options.checkPort = 20038; // nothing listens on the watchdog port
    zolemu::Emulator emu(options);
    ASSERT_TRUE(emu.Start());
    zolemu::ModuleModel model(emu);
    zolemu::ModuleSetup m;
    m.style = 8;
    m.versionText = Entry("N4.00", "01/01/2008");
    model.SetModule(2, m);
    model.SetBoard(2, 8);
    CZOL_Net net;
    unsigned char out[3];
    EXPECT_EQ(net.NetConnect(0, emu.Address().c_str(), out), 0);
    EXPECT_TRUE(trace.Saw("CloseEx 7"));
    EXPECT_EQ(Recorded().boxes,
              std::vector<std::string>{"Error: ReConnect to " + emu.Address() + " / port: 20037 Error!!"});
    EXPECT_EQ(net.IsOnline(), 0);
    EXPECT_EQ(net.m_LinkMode, kLinkNoIo);
    EXPECT_FALSE(net.m_CheckSocket.IsOpen());
    EXPECT_TRUE(net.m_DataSocket.IsOpen());
    EXPECT_TRUE(DataLinkCarries(net, emu));
    ctrl_zol::SetHostHooks({});
}

TEST_F(Board, WatchdogLostInItsFirstExchangeLeavesTheDataLink) {
    // Style 0x88 reads its sub-modules for a second after the watchdog opens: the board closes the
    // watchdog link before the connect ends.
    SetBoard(2, 0x88, Entry("N4.00", "01/01/2008"));
    std::thread board([this] {
        if (emu.WaitCheckConnection(kWaitMs)) emu.DropCheckLink(false);
    });
    EXPECT_EQ(Connect(), 0);
    board.join();
    EXPECT_TRUE(trace.Saw("CloseEx 5"));
    EXPECT_EQ(net->IsOnline(), 0);
    EXPECT_EQ(net->m_LinkMode, kLinkNoIo);
    EXPECT_FALSE(net->m_CheckSocket.IsOpen());
    EXPECT_TRUE(net->m_DataSocket.IsOpen());
    EXPECT_TRUE(DataLinkCarries(*net, emu));
}

} // namespace
} // namespace netconn_test::watchdog_failure_tests
