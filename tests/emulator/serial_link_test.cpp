#include "emulator_fixture.h"

#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace serial_link_tests {

using namespace zolemu;
using namespace zolemu_test;

namespace {

double CpuMs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

} // namespace

TEST(EmulatorSerialLink, FrameAndAcknowledgementOverAPseudoTerminal) {
    Emulator emu; // no TCP listener needed
    const std::string path = emu.OpenSerial();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(emu.OpenSerial(), path);
    RawClient tty;
    ASSERT_TRUE(tty.OpenTty(path));
    emu.SetExtraAckByte(true);
    const Bytes frame = Frame(0x1F, {0x82, 0x05}, 0x00);
    ASSERT_TRUE(tty.Send(Bytes(frame.begin(), frame.begin() + 3)));
    ASSERT_TRUE(tty.Send(Bytes(frame.begin() + 3, frame.end())));
    EXPECT_EQ(tty.Read(6, kWaitMs), (Bytes{0x00, 0xFF, 0x5A, 0xA5, 0x01, 0x00}));
    ASSERT_TRUE(emu.WaitFrames(1, kWaitMs));
    const auto f = emu.Frames()[0];
    EXPECT_EQ(f.channel, kChannelSerial);
    EXPECT_EQ(f.raw, frame);
    EXPECT_TRUE(f.valid);

    emu.SendRaw({0xCC, 0x00, 0xFF, 0x5A, 0xA5, 0x01}, kChannelSerial);
    EXPECT_EQ(tty.Read(6, kWaitMs), (Bytes{0xCC, 0x00, 0xFF, 0x5A, 0xA5, 0x01}));
}

TEST(EmulatorSerialLink, SurvivesTheSlaveBeingClosedAndReopenedWithoutSpinning) {
    Emulator emu;
    const std::string path = emu.OpenSerial();
    ASSERT_FALSE(path.empty());
    RawClient tty;
    ASSERT_TRUE(tty.OpenTty(path));
    ASSERT_TRUE(tty.Send(Frame(0x06, {0x01}, 0x01)));
    EXPECT_EQ(tty.Read(5, kWaitMs), Ack(1));
    tty.Close();

    const double before = CpuMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(CpuMs() - before, 60.0) << "the emulator busy-loops on a closed pseudo-terminal";

    ASSERT_TRUE(tty.OpenTty(path));
    ASSERT_TRUE(tty.Send(Frame(0x06, {0x02}, 0x02)));
    EXPECT_EQ(tty.Read(5, kWaitMs), Ack(1));
    ASSERT_TRUE(emu.WaitFrames(2, kWaitMs));
}

TEST(EmulatorSerialLink, SendRawPrefersTheDataLinkWhenConnected) {
    Emulator emu;
    ASSERT_TRUE(emu.Start());
    RawClient tty, tcp;
    ASSERT_TRUE(tty.OpenTty(emu.OpenSerial()));
    emu.SendRaw({0x01}); // no data connection yet: the serial port
    EXPECT_EQ(tty.Read(1, kWaitMs), Bytes{0x01});
    ASSERT_TRUE(tcp.ConnectTcp(emu.Address(), 20036));
    ASSERT_TRUE(emu.WaitDataConnection(kWaitMs));
    emu.SendRaw({0x02});
    EXPECT_EQ(tcp.Read(1, kWaitMs), Bytes{0x02});
    EXPECT_TRUE(tty.ReadSome(kQuietMs / 2).empty());
}

} // namespace serial_link_tests
