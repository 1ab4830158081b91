// The zol-emulator program: options, what it prints, answering, and ending on a signal.
#include "emulator_fixture.h"
#include "library_link.h"
#include "program.h"

#include <chrono>
#include <csignal>
#include <string>

namespace program_tests {

using namespace zolemu_test;

TEST(Program, AnswersWithTheChosenStatusAndEndsOnSignals) {
    for (int sig : {SIGTERM, SIGINT}) {
        Program p({"--address", "auto", "--ack-status", "0xFF", "--keep-alive", "2,17", "--serial"});
        const std::string listening = p.LineWith("listening on", kStartMs);
        ASSERT_NE(listening.find("ports 20036 (data) and 20037 (watchdog)"), std::string::npos) << listening;
        const std::string serial = p.LineWith("serial port /dev/", kWaitMs);
        ASSERT_FALSE(serial.empty());
        RawClient data;
        ASSERT_TRUE(data.ConnectTcp(AddressIn(listening), 20036)) << listening;
        ASSERT_TRUE(data.Send(Frame(0x26, {0xF0, 0x20}, 0x10)));
        EXPECT_EQ(data.Read(5, kWaitMs), Ack(0xFF));
        EXPECT_NE(p.LineWith("data frame ID 2 group 6: 55 AA 26 D9 02 FD F0 20 10", kWaitMs), "");
        RawClient check;
        ASSERT_TRUE(check.ConnectTcp(AddressIn(listening), 20037));
        EXPECT_EQ(check.Read(2, kWaitMs), (Bytes{2, 17}));
        RawClient tty;
        ASSERT_TRUE(tty.OpenTty(serial.substr(serial.find("/dev/"))));
        ASSERT_TRUE(tty.Send(Frame(0x16, {0x01}, 0x01)));
        EXPECT_EQ(tty.Read(5, kWaitMs), Ack(0xFF));
        EXPECT_EQ(p.WaitExit(kStartMs, sig), 0) << sig;
        EXPECT_EQ(data.WaitEnd(kWaitMs), 0);
    }
}

TEST(Program, RejectsBadOptions) {
    for (auto args : std::vector<std::vector<std::string>>{{"--ack-status", "256"},
                                                           {"--ack-status", "x"},
                                                           {"--keep-alive", "2"},
                                                           {"--keep-alive", "2,"},
                                                           {"--bogus"},
                                                           {"--silent-after", "x"},
                                                           {"--late", "-1"},
                                                           {"--drop-after", "0"},
                                                           {"--wall", "/nonexistent.wall"},
                                                           {"--wall", DEFAULT_WALL, "--module", "0,17"},
                                                           {"--address"}}) {
        Program p(args);
        EXPECT_EQ(p.WaitExit(kStartMs), 2) << args[0];
    }
}

TEST(Program, ListensOnLoopbackAddressesOnly) {
    for (const char* address : {"10.1.2.3.4", "0.0.0.0", "192.168.1.1"}) {
        Program p({"--address", address});
        EXPECT_EQ(p.WaitExit(kStartMs), 1) << address;
    }
}

TEST(Program, AModuleOfEveryStyleEndsItsListingAtOnce) {
    for (const char* style : {"13", "17", "20", "8", "0x8F"}) {
        SCOPED_TRACE(style);
        Program p({"--address", "auto", "--quiet", "--module", std::string("0,") + style});
        const std::string address = AddressIn(p.LineWith("listening on", kStartMs));
        CZOL_Net net;
        net.m_Style[0] = static_cast<unsigned char>(std::stoi(style, nullptr, 0));
        ASSERT_TRUE(OpenDataLink(net, address, true));
        const auto start = std::chrono::steady_clock::now();
        bool ended = false;
        EXPECT_TRUE(ListFiles(net, 0, ended).empty());
        EXPECT_TRUE(ended);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
}

// A board given keep-alives answers the firmware (N4) to which the PC opens its watchdog link, and the
// help says so.
TEST(Program, AKeepAliveBoardAnswersTheFirmwareThatOpensTheWatchdogLink) {
    Program p({"--address", "auto", "--quiet", "--keep-alive", "0,13", "--module", "0,13"});
    const std::string address = AddressIn(p.LineWith("listening on", kStartMs));
    CZOL_Net net;
    net.m_Style[0] = 13;
    ASSERT_TRUE(OpenDataLink(net, address, true));
    unsigned char text[128] = {};
    ASSERT_TRUE(net.PLOX_Get_BIOSVersion(0, 0, text));
    EXPECT_EQ(std::string(net.m_BIOSText[0]).rfind("N4", 0), 0u) << net.m_BIOSText[0];
    EXPECT_EQ(net.m_BoardClass[0], 1);

    Program help({"--help"});
    EXPECT_NE(help.LineWith("20037) to a board of N4 firmware only", kStartMs), "");
    EXPECT_EQ(help.WaitExit(kStartMs), 0);
}

} // namespace program_tests
