/*
 * Plays the PC end of the emulator's watchdog connection with a raw TCP client on port 20037,
 * checking the records sent to it and the answers it returns. The fixture starts the emulator,
 * connects, then waits until the emulator reports the connection, so a test can send at once. A
 * last test skips the fixture to cover an emulator that has no client.
 */
#include "emulator_fixture.h"

#include <cerrno>
#include <chrono>

namespace watchdog_link_tests {

using namespace zolemu;
using namespace zolemu_test;

namespace {

class WatchdogLink : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(emu.Start());
        ASSERT_TRUE(check.ConnectTcp(emu.Address(), 20037));
        ASSERT_TRUE(emu.WaitCheckConnection(kWaitMs));
    }

    Emulator emu;
    RawClient check;
};

} // namespace

TEST_F(WatchdogLink, KeepAliveAndTheAnswersOfThePc) {
    ASSERT_TRUE(emu.SendKeepAlive(3, 17));
    EXPECT_EQ(check.Read(2, kWaitMs), (Bytes{3, 17}));
    // The answer in two pieces is one record.
    ASSERT_TRUE(check.Send({0x00, 0xFF}));
    ASSERT_TRUE(check.Send({0x5A, 0xA5, 0x01}));
    ASSERT_TRUE(emu.WaitKeepAliveAnswers(1, kWaitMs));
    ASSERT_TRUE(emu.SendKeepAlive(3, 17));
    EXPECT_EQ(check.Read(2, kWaitMs), (Bytes{3, 17}));
    ASSERT_TRUE(check.Send(Ack(1)));
    // Answers accumulate over the test, so the second wait asks for 2, not 1.
    ASSERT_TRUE(emu.WaitKeepAliveAnswers(2, kWaitMs));
    const auto answers = emu.KeepAliveAnswers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], Ack(1));
    EXPECT_EQ(answers[1], Ack(1));
    // Nothing on the watchdog link counts as a command frame.
    EXPECT_TRUE(emu.Frames().empty());
}

TEST_F(WatchdogLink, AutomaticKeepAlivesFollowThePeriod) {
    const auto start = std::chrono::steady_clock::now();
    emu.SetAutoKeepAlive(2, 18, 30);
    EXPECT_EQ(check.Read(6, kWaitMs), (Bytes{2, 18, 2, 18, 2, 18}));
    // Three records span two 30 ms periods, 60 ms in all; the bound leaves 5 ms of slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55)); // at 0, 30 and 60 ms
    emu.SetAutoKeepAlive(2, 18, 0);
    check.Read(2, 100); // one may have been on its way
    EXPECT_TRUE(check.ReadSome(kQuietMs).empty());
}

TEST_F(WatchdogLink, DropWithResetOrClose) {
    emu.DropCheckLink(true);
    // The flag picks how the link ends: true surfaces as ECONNRESET, false as 0.
    EXPECT_EQ(check.WaitEnd(kWaitMs), ECONNRESET);
    EXPECT_FALSE(emu.SendKeepAlive(1, 1));
    ASSERT_TRUE(check.ConnectTcp(emu.Address(), 20037));
    ASSERT_TRUE(emu.WaitCheckConnection(kWaitMs));
    emu.DropCheckLink(false);
    EXPECT_EQ(check.WaitEnd(kWaitMs), 0);
}

TEST(WatchdogLinkAbsent, KeepAliveNeedsAConnection) {
    Emulator emu;
    ASSERT_TRUE(emu.Start());
    EXPECT_FALSE(emu.SendKeepAlive(0, 17));
    EXPECT_FALSE(emu.WaitCheckConnection(50));
}

} // namespace watchdog_link_tests
