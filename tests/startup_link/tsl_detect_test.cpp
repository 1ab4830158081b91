// TSL-mode detection of one module and raw text on a serial port (a pseudo-terminal as COM 7).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ctrl_zol/czol_net.h"
#include "zolemu/serial_module.h"

namespace tsl_detect_tests {

namespace {

constexpr int kCom = 7;

class SerialPort : public ::testing::Test {
  protected:
    // The object finds COM 7 through the variable QUILLON_COM7, so the pseudo-terminal's path must
    // be set there before a test opens the port. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        const std::string path = dev.OpenSerial();
        ASSERT_FALSE(path.empty());
        setenv(("QUILLON_COM" + std::to_string(kCom)).c_str(), path.c_str(), 1);
    }
    // The object's end is closed before the device stops. This also runs when a test ends early on
    // an ASSERT.
    void TearDown() override {
        net.m_hComm.Close();
        dev.Stop();
    }
    void Add(int id, int style) {
        zolemu::ChainModule m;
        m.id = static_cast<uint8_t>(id);
        m.style = static_cast<uint8_t>(style);
        dev.AddModule(m);
    }
    zolemu::SerialModule dev;
    CZOL_Net net;
};

} // namespace

TEST_F(SerialPort, ModulesAreFoundAtTheirRateWithTheTableIndex) {
    struct Case {
        int baud;
        char index;
        bool wakeBytes; // the 38400 attempt begins with 18 bytes of 0xFF
    } cases[] = {{9600, 6, false}, {38400, 8, true}, {57600, 9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        // Cleared each round, so the wake-byte check below sees only this round's traffic.
        dev.ClearRecords();
        dev.SetBaud(c.baud);
        Add(3, 17);
        char index = 0;
        unsigned char out[2] = {0xAA, 0xAA};
        ASSERT_TRUE(net.PLOX_AutoDetectZOL_TSL(kCom, &index, out, 3));
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(out[0], 0xAA); // not written
        EXPECT_EQ(out[1], 17);
        EXPECT_EQ(net.m_TSLMode, 1);
        EXPECT_EQ(net.m_ConnectToPcID, 3);
        EXPECT_EQ(net.m_Style[3], 17);
        EXPECT_EQ(net.IsOnline(), 1);
        EXPECT_EQ(net.m_LinkMode, kLinkSerial);
        EXPECT_TRUE(net.m_hComm.IsOpen());
        // The 57600 case expects wake bytes at 38400 too, since that rate is tried and fails
        // first. At 9600 the module answers before 38400 is reached, so none are seen. The size
        // test comes first to keep begin() + 18 within the data.
        const auto at38400 = dev.Received(38400);
        const bool sawWake = at38400.size() >= 18 && std::all_of(at38400.begin(), at38400.begin() + 18,
                                                                 [](uint8_t b) { return b == 0xFF; });
        EXPECT_EQ(sawWake, c.wakeBytes);
        // Frees the port so that the next round's detection starts from a closed one.
        net.CloseCOM();
    }
}

TEST_F(SerialPort, NoModuleAtAnyRateClosesThePort) {
    // Module 2 is on the line, but ID 3 is asked for, so its presence must not count as a find.
    // The connected ID is then 9999, not 2 or 3.
    Add(2, 17); // another ID
    char index = 0;
    unsigned char out[2] = {0, 0};
    EXPECT_FALSE(net.PLOX_AutoDetectZOL_TSL(kCom, &index, out, 3));
    EXPECT_FALSE(net.m_hComm.IsOpen());
    EXPECT_EQ(net.m_ConnectToPcID, 9999);
    EXPECT_EQ(net.IsOnline(), 0);
}

TEST_F(SerialPort, WithoutIOTheDetectionSucceedsAtOnce) {
    // This state turns real traffic off: the call reports success and marks the port open, yet the
    // device receives nothing.
    net.SendState(1);
    EXPECT_TRUE(net.PLOX_AutoDetectZOL_TSL(kCom, nullptr, nullptr, 3));
    EXPECT_EQ(net.m_bComOpen, 1);
    EXPECT_TRUE(dev.Received().empty());
}

TEST_F(SerialPort, TextGoesOutByteByByte) {
    net.m_LinkMode = kLinkSerial;
    EXPECT_EQ(net.ASCIISendData("AT\r", 3), 0); // serial, port not open
    dev.SetBaud(9600);
    Add(3, 17);
    // Both output pointers may be null in a real detection as well; the results are then simply
    // not handed back.
    ASSERT_TRUE(net.PLOX_AutoDetectZOL_TSL(kCom, nullptr, nullptr, 3));
    // Drops the detection traffic, so that what is received next is the text alone.
    dev.ClearRecords();
    // On a serial link the result is the number of bytes sent, here 5, and a length of 0 gives 0
    // whatever the text holds.
    EXPECT_EQ(net.ASCIISendData("VER?\r", 5), 5);
    ASSERT_TRUE(dev.WaitBytes(5, 3000));
    const auto sent = dev.Received();
    EXPECT_EQ(std::string(sent.begin(), sent.end()), "VER?\r");
    EXPECT_EQ(net.ASCIISendData("x", 0), 0);
}

} // namespace tsl_detect_tests
