// The zol-emulator program: options, what it prints, answering, and ending on a signal.
#include "emulator_fixture.h"
#include "program.h"

#include <csignal>
#include <string>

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
