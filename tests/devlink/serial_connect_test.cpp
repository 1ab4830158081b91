// Opening and closing serial links: master and module probes of OpenCOM, the release on close, the echo
// test, DTR pulses and the Dallas loader prompt.
#include <gtest/gtest.h>

#include "serial_fixture.h"

namespace serial_test::serial_connect_tests {
namespace {

using zolemu::ChainModule;
using zolemu::LineRole;

class SerialConnect : public SerialLine {
  protected:
    // Picks the raw frames sent to one address whose first data byte is the given one. The test
    // for empty data has to come before the index.
    std::vector<Bytes> FramesWith(uint8_t address, uint8_t sub) {
        std::vector<Bytes> out;
        for (const auto& f : dev.Frames())
            if (f.address == address && !f.data.empty() && f.data[0] == sub) out.push_back(f.raw);
        return out;
    }
};

TEST_F(SerialConnect, OpenCOMTakesTheMasterAndItsSubModules) {
    dev.SetBaud(38400);
    ChainModule master = Mod(2, 0x8D);
    // Pairs of ID and style: IDs 4 and 5, both of style 0x0E.
    master.subModules = {0x04, 0x0E, 0x05, 0x0E};
    dev.AddModule(master);
    // Stands outside the master's list, so OpenCOM can find it only by probing ID 7.
    dev.AddModule(Mod(7, 6));
    dev.SetMaster(2);
    unsigned char out[2] = {0, 0};
    ASSERT_EQ(net.OpenCOM(kCom, 38400, out), 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 0x8D);
    EXPECT_EQ(net.m_ConnectToPcID, 2);
    EXPECT_EQ(net.m_ToPCStyle, 0x8D);
    EXPECT_EQ(net.m_ComPort, kCom);
    EXPECT_EQ(net.m_LinkMode, kLinkSerial);
    EXPECT_EQ(net.m_Style[2], 0x8D);
    EXPECT_EQ(net.m_Style[4], 0x0E);
    EXPECT_EQ(net.m_IsSubModule[4], 1);
    EXPECT_EQ(net.m_IsSubModule[5], 1);
    EXPECT_EQ(net.m_Style[7], 6);
    // 0xFF marks an ID where no module was found.
    EXPECT_EQ(net.m_Style[9], 0xFF);
    // The IDs named by the master and its list are not probed again.
    EXPECT_EQ(ProbeRates(2).size(), 0u);
    EXPECT_EQ(ProbeRates(4).size(), 0u);
    EXPECT_EQ(ProbeRates(7).size(), 1u);
}

// The IDs are tried from the low end, so 3 becomes the connected module and not 9. The search goes
// on to the higher IDs, and 14 is probed once although nothing answers there.
TEST_F(SerialConnect, OpenCOMWithoutMasterTakesTheFirstOlderModuleAndProbesTheRest) {
    dev.SetBaud(9600);
    dev.AddModule(Mod(3, 5));
    dev.AddModule(Mod(9, 2));
    unsigned char out[2] = {0, 0};
    ASSERT_EQ(net.OpenCOM(kCom, 9600, out), 1);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(net.m_ConnectToPcID, 3);
    EXPECT_EQ(net.m_Style[9], 2);
    EXPECT_EQ(ProbeRates(14).size(), 1u);
}

// The board at ID 1 names its own sub-modules, which ends the search: the module at ID 9 exists
// but is neither probed nor entered.
TEST_F(SerialConnect, OpenCOMStopsAtTheFirstBoardWithSubIds) {
    dev.SetBaud(9600);
    ChainModule board = Mod(1, 0x8D);
    board.subModules = {0x06, 0x0D};
    dev.AddModule(board);
    dev.AddModule(Mod(9, 2));
    unsigned char out[2] = {0, 0};
    ASSERT_EQ(net.OpenCOM(kCom, 9600, out), 1);
    EXPECT_EQ(net.m_ConnectToPcID, 1);
    EXPECT_EQ(net.m_Style[6], 0x0D);
    EXPECT_EQ(net.m_Style[9], 0xFF);
    EXPECT_TRUE(ProbeRates(9).empty());
}

TEST_F(SerialConnect, OpenCOMOfAMissingPortFails) {
    unsetenv("QUILLON_COM8");
    unsigned char out[2] = {0, 0};
    // The variable gives the path for port 8. A path that does not exist makes the open fail on
    // any machine, whatever ports it has.
    setenv("QUILLON_COM8", "/nonexistent/tty", 1);
    EXPECT_EQ(net.OpenCOM(8, 9600, out), 0);
    EXPECT_EQ(net.m_bComOpen, 0);
}

// m_bComOpen and IsOnline() both say 1 although no port is open, so in this state they say nothing
// about m_hComm.
TEST_F(SerialConnect, NoIoStateOpensNothing) {
    net.SendState(1);
    unsigned char out[2] = {0, 0};
    EXPECT_EQ(net.OpenCOM(kCom, 9600, out), 1);
    EXPECT_EQ(net.m_bComOpen, 1);
    EXPECT_EQ(net.IsOnline(), 1);
    EXPECT_FALSE(net.m_hComm.IsOpen());
    EXPECT_TRUE(dev.Received().empty());
}

TEST_F(SerialConnect, CloseCOMReleasesKnownModules) {
    dev.SetBaud(9600);
    dev.AddModule(Mod(3, 5));
    unsigned char out[2] = {0, 0};
    ASSERT_EQ(net.OpenCOM(kCom, 9600, out), 1);
    // Set by hand so that the 0 after closing can only come from CloseCOM.
    net.m_TSLMode = 1;
    EXPECT_EQ(net.CloseCOM(), 1);
    EXPECT_FALSE(net.m_hComm.IsOpen());
    EXPECT_EQ(net.m_bComOpen, 0);
    EXPECT_EQ(net.m_LinkMode, kLinkNoIo);
    EXPECT_EQ(net.m_TSLMode, 0);
    const auto release = FramesWith(0xFF, 0x17);
    ASSERT_EQ(release.size(), 1u);
    // The release goes to address 0xFF, which is followed by its complement 0x00, as the count
    // 0x01 is by 0xFE.
    EXPECT_EQ(release[0], (Bytes{0x55, 0xAA, 0xFF, 0x00, 0x01, 0xFE, 0x17, 0x00}));
}

TEST_F(SerialConnect, CloseCOMWithNoKnownModuleSendsNoRelease) {
    dev.SetBaud(9600);
    unsigned char out[2] = {0, 0};
    ASSERT_EQ(net.OpenCOM(kCom, 9600, out), 1);
    // OpenCOM succeeds even though no module answered, but its probes are on record. They are
    // dropped here so that anything received afterwards comes from CloseCOM.
    dev.ClearRecords();
    EXPECT_EQ(net.CloseCOM(), 1);
    EXPECT_TRUE(dev.Received().empty());
    EXPECT_EQ(net.m_LinkMode, kLinkNoIo);
}

TEST_F(SerialConnect, OpenCOMIPConverter1NeedsTheAcknowledgedMaster) {
    dev.SetBaud(115200);
    dev.AddModule(Mod(4, 18));
    dev.SetMaster(4);
    unsigned char out[2] = {0, 0};
    ASSERT_EQ(net.OpenCOM_IPConverter1(kCom, 115200, out), 1);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(net.m_Style[4], 18);
    // 0x12 is 18, so this reply names the same ID and style as before, but without an
    // acknowledgement behind them. That is enough for a refusal, and the port is closed again.
    dev.SetMasterReply({0x04, 0x12});
    EXPECT_EQ(net.OpenCOM_IPConverter1(kCom, 115200, out), 0);
    EXPECT_FALSE(net.m_hComm.IsOpen());
}

// The check sends three bytes at 14400 and returns 0 when they come back, as they do from a
// loop-back plug. Modules do not echo them, which gives 1.
TEST_F(SerialConnect, EchoCheckTellsALoopBackPlugFromAModule) {
    dev.SetRole(LineRole::Loopback);
    ASSERT_TRUE(OpenRaw(14400));
    EXPECT_EQ(net.EchoCheck(), 0);
    EXPECT_EQ(dev.Received(14400), (Bytes{0x13, 0x23, 0x00}));
    dev.SetRole(LineRole::Modules);
    EXPECT_EQ(net.EchoCheck(), 1);
}

// The first two calls give one level each and DallasReset adds a pulse of its own, hence true,
// false twice. A single carriage return is the only byte on the line.
TEST_F(SerialConnect, DtrPulsesGoThroughTheHook) {
    ASSERT_TRUE(OpenRaw(9600));
    net.Net_SETDTR();
    net.Net_CLRDTR();
    net.DallasReset();
    EXPECT_EQ(HostRecord::Get().Dtr(), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(dev.Received(), (Bytes{0x0D}));
}

TEST_F(SerialConnect, DallasPromptAfterTheReset) {
    dev.SetRole(LineRole::RgbhvSwitcher); // answers a burst with the next queued text
    dev.SetBaud(0);
    ASSERT_TRUE(OpenRaw(9600));
    // Queued before the call, because the device sends it in answer to what the reset writes.
    dev.QueueText({'D', 'S', '8', '0', '\r', '\n', '\r', '\n', '>'});
    EXPECT_EQ(net.DallasReset_ReturnRead(), 1);
    EXPECT_EQ(HostRecord::Get().Dtr(), (std::vector<bool>{true, false}));
    // Also ends in '>', so the last character alone does not make a prompt; the nine bytes above
    // do.
    dev.QueueText({'\r', '\n', '\r', '>'});
    EXPECT_EQ(net.DallasReset_ReturnRead(), 0) << "4 bytes are no prompt";
}

} // namespace
} // namespace serial_test::serial_connect_tests
