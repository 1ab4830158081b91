// The OS layer: TCP and UDP on loopback, serial ports on pseudo-terminals, the tick count.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ctrl_zol/ccom.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/port/serial_port.h"
#include "ctrl_zol/port/tcp_socket.h"
#include "ctrl_zol/port/udp_socket.h"

namespace port_tests {

namespace {

using namespace ctrl_zol::port;
using std::chrono::steady_clock;

// One thread can play both ends: the kernel completes the handshake from the listen queue, so
// Connect returns before Accept is called. Port 0 lets the system pick a free port, which
// LocalPort then reports.
TEST(PortTcp, ConnectSendReceiveAndPeerClose) {
    TcpSocket listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    const int port = listener.LocalPort();
    ASSERT_GT(port, 0);

    TcpSocket client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", port, 1000));
    TcpSocket server(listener.Accept(1000));
    ASSERT_TRUE(server.IsOpen());

    const char hello[] = "hello";
    EXPECT_EQ(client.Send(hello, 5), 5);
    char buf[16] = {};
    EXPECT_EQ(server.Receive(buf, sizeof buf, 1000), 5);
    EXPECT_STREQ(buf, "hello");
    // An idle but open connection gives kSocketTimeout, while a closed peer gives 0 below. Callers
    // need the two apart to know whether to keep reading.
    EXPECT_EQ(server.Receive(buf, sizeof buf, 30), kSocketTimeout);

    client.Close();
    EXPECT_EQ(server.Receive(buf, sizeof buf, 1000), 0);
}

// Listening and closing at once yields a port number that nobody serves, so loopback refuses the
// connection immediately.
TEST(PortTcp, ConnectFailsFastOnARefusedPort) {
    TcpSocket listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    const int port = listener.LocalPort();
    listener.Close();
    TcpSocket client;
    ASSERT_TRUE(client.Create());
    const auto start = steady_clock::now();
    EXPECT_FALSE(client.Connect("127.0.0.1", port, 2000));
    // Half the 2000 ms time-out: staying below it shows that the refusal itself ended the call,
    // not the clock.
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_NE(client.LastError(), 0);
    EXPECT_FALSE(client.Connect("no address", port, 100));
}

TEST(PortTcp, ShutdownWakesABlockedReceive) {
    TcpSocket listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    TcpSocket client;
    ASSERT_TRUE(client.Create());
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.LocalPort(), 1000));
    TcpSocket server(listener.Accept(1000));
    // 99 cannot result from a one-byte read, so the 0 at the end proves that the reader stored its
    // result.
    int got = 99;
    std::thread reader([&] {
        char b;
        got = client.Receive(&b, 1);
    });
    // Gives the reader time to block in Receive. If the shutdown came first, there would be no
    // blocked call to wake.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    client.ShutdownBoth();
    reader.join();
    EXPECT_EQ(got, 0);
}

TEST(PortUdp, DatagramOnLoopback) {
    UdpSocket a, b;
    ASSERT_TRUE(a.Open());
    ASSERT_TRUE(b.Open());
    ASSERT_TRUE(b.Bind("127.0.0.1", 0));
    const char rip[] = {'R', 'I', 'P', 127, 0, 0, 1};
    // Three letters plus four address bytes make the 7 expected here and at the receiver.
    ASSERT_EQ(a.SendTo("127.0.0.1", b.LocalPort(), rip, sizeof rip), 7);
    char buf[16];
    std::string from;
    int fromPort = 0;
    ASSERT_EQ(b.ReceiveFrom(buf, sizeof buf, 1000, &from, &fromPort), 7);
    EXPECT_EQ(std::string(buf, 3), "RIP");
    EXPECT_EQ(from, "127.0.0.1");
    // The sender was never bound by hand; the system gives it a port on its first send, so only a
    // positive number can be expected.
    EXPECT_GT(fromPort, 0);
    EXPECT_EQ(b.ReceiveFrom(buf, sizeof buf, 20), -2);
}

// Tests open the slave end by its path and play the remote device through master. The fixture
// keeps its own slave descriptor open, so closing a SerialPort does not leave the line without a
// slave, which on Linux makes reads of the master fail.
class Pty : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[128];
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        path = name;
    }
    void TearDown() override {
        close(slave);
        close(master);
    }
    int master = -1, slave = -1;
    std::string path;
};

// COM numbers count from 1 and ttyS devices from 0, so COM4 maps to ttyS3 unless the variable
// names another path. The variable is cleared first in case the environment already has it, and
// last so that it does not leak into other tests of the process.
TEST_F(Pty, ComPathFromEnvironmentOrTtyS) {
    unsetenv("QUILLON_COM4");
    EXPECT_EQ(ComDevicePath(4), "/dev/ttyS3");
    setenv("QUILLON_COM4", path.c_str(), 1);
    EXPECT_EQ(ComDevicePath(4), path);
    SerialPort port;
    EXPECT_TRUE(port.OpenCom(4));
    unsetenv("QUILLON_COM4");
}

// One hook sees both modem lines in the order they change (a pseudo-terminal has neither); the DTR
// hook still sees DTR alone.
TEST_F(Pty, TheModemLineHookSeesDtrAndRtsInOrder) {
    // Static because the hook lambdas capture nothing; cleared on entry because statics keep their
    // content if the test is repeated in one process.
    static std::vector<std::string> lines;
    static std::vector<bool> dtr;
    lines.clear();
    dtr.clear();
    SetModemLineHook([](int, ModemLine line, bool on) {
        lines.push_back(std::string(line == ModemLine::DTR ? "DTR" : "RTS") + (on ? " on" : " off"));
    });
    SetDtrHook([](int, bool on) { dtr.push_back(on); });
    SerialPort port;
    port.SetRTS(true); // not open: no change to see
    ASSERT_TRUE(port.Open(path));
    port.SetRTS(false);
    port.SetDTR(false);
    port.SetDTR(true);
    port.SetRTS(true);
    SetModemLineHook(nullptr);
    SetDtrHook(nullptr);
    // Runs with both hooks removed, so it must leave no fifth entry in lines.
    port.SetRTS(false);
    EXPECT_EQ(lines, (std::vector<std::string>{"RTS off", "DTR off", "DTR on", "RTS on"}));
    EXPECT_EQ(dtr, (std::vector<bool>{false, true}));
}

// The rate hook sees each new rate before it applies.
TEST_F(Pty, TheRateHookSeesTheNewRateFirst) {
    static std::vector<int> seen;
    static SerialPort* observed = nullptr;
    seen.clear();
    SerialPort port;
    ASSERT_TRUE(port.Open(path));
    ASSERT_TRUE(port.SetRate(57600));
    // The hook reads the port through this pointer, so it has to be set before the hook is
    // installed.
    observed = &port;
    SetRateHook([](int, int baud) {
        seen.push_back(baud);
        seen.push_back(observed->GetRate()); // still the old rate
    });
    EXPECT_TRUE(port.SetRate(9600));
    SetRateHook(nullptr);
    EXPECT_TRUE(port.SetRate(115200));
    // One call leaves a pair: the new rate 9600, then 57600, which the port still reports inside
    // the hook. The later change to 115200 adds nothing because the hook is gone.
    EXPECT_EQ(seen, (std::vector<int>{9600, 57600}));
}

// The fixture's own slave descriptor does not stop the first Open; what shuts out the second port
// is the first one holding the line, until its Close.
TEST_F(Pty, OpenIsExclusive) {
    SerialPort first, second;
    ASSERT_TRUE(first.Open(path));
    EXPECT_FALSE(second.Open(path));
    first.Close();
    EXPECT_TRUE(second.Open(path));
    EXPECT_FALSE(SerialPort().Open("/nonexistent/tty"));
}

TEST_F(Pty, EveryRateOfTheBaudTable) {
    SerialPort port;
    ASSERT_TRUE(port.Open(path));
    for (int rate : kBaudTable) {
        // Names the rate in the failure message, as the loop runs the same checks for each table
        // entry.
        SCOPED_TRACE(rate);
        ASSERT_TRUE(port.SetRate(rate));
        EXPECT_EQ(port.GetRate(), rate);
    }
}

TEST_F(Pty, StopBitsStayAsThePortHasThem) {
    // (A pseudo-terminal keeps no parity, so only the stop bits and the character size show here.)
    termios t{};
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    // Set through the fixture's descriptor before the port opens. Terminal settings belong to the
    // device and not to a descriptor, so both Open and SetRate meet two stop bits and must leave
    // them.
    t.c_cflag |= CSTOPB;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
    SerialPort port;
    ASSERT_TRUE(port.Open(path));
    ASSERT_TRUE(port.SetRate(14400));
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
}

// Parity is asked of the line and read back: true only when the line took it (some kernels keep no
// parity on a pseudo-terminal); the hook sees every request.
std::vector<std::pair<Parity, int>> g_framings;
void RecordFraming(int, Parity parity, int stopBits) {
    g_framings.emplace_back(parity, stopBits);
}

TEST_F(Pty, FramingIsReadBackFromTheFarEnd) {
    SerialPort port;
    ASSERT_TRUE(port.Open(path));
    ASSERT_TRUE(port.SetRate(115200));
    g_framings.clear();
    SetFramingHook(RecordFraming);
    termios t{};
    ASSERT_TRUE(port.SetFraming(Parity::None, 2));
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & PARENB);
    const bool even = port.SetFraming(Parity::Even, 1);
    ASSERT_EQ(tcgetattr(master, &t), 0);
    // Compares the return value with what the line holds instead of expecting true: even parity
    // means PARENB set and PARODD clear. Where the kernel drops parity both sides are false and
    // the test still passes.
    EXPECT_EQ(even, (t.c_cflag & PARENB) && !(t.c_cflag & PARODD));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(port.GetRate(), 115200);
    // Three stop bits are refused, yet the request is in the hook's list below: the hook is called
    // whether or not the framing can be applied.
    EXPECT_FALSE(port.SetFraming(Parity::None, 3));
    SetFramingHook(nullptr);
    // Made after the hook is removed, so Odd is missing from the expected list.
    port.SetFraming(Parity::Odd, 1);
    EXPECT_EQ(g_framings,
              (std::vector<std::pair<Parity, int>>{{Parity::None, 2}, {Parity::Even, 1}, {Parity::None, 3}}));
    EXPECT_EQ(port.BytesUnsent(), 0);
}

TEST_F(Pty, RawBytesWaitingReadWriteAndPurge) {
    SerialPort port;
    ASSERT_TRUE(port.Open(path));
    ASSERT_TRUE(port.SetRate(9600));
    // Raw: 0x0D, 0x11, 0x13 and 0x03 pass unchanged.
    const unsigned char bytes[] = {0x0D, 0x11, 0x13, 0x03, 0x00, 0xFF};
    // In a terminal's cooked mode a carriage return could become a line feed, 0x11 and 0x13 could
    // act as flow control and 0x03 could raise an interrupt. Any of these would change the count
    // or the content checked below.
    ASSERT_EQ(write(master, bytes, sizeof bytes), 6);
    ASSERT_TRUE(port.WaitInput(1000));
    // WaitInput only tells that input has begun; the pause lets the rest arrive before the bytes
    // are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(port.BytesWaiting(), 6);
    unsigned char in[6] = {};
    EXPECT_EQ(port.Read(in, 6, 500), 6);
    EXPECT_EQ(std::memcmp(in, bytes, 6), 0);
    EXPECT_EQ(port.Read(in, 1, 30), 0) << "read time-out";

    EXPECT_EQ(port.Write(bytes, 6, 1000), 6);
    unsigned char out[6] = {};
    ASSERT_EQ(read(master, out, 6), 6);
    EXPECT_EQ(std::memcmp(out, bytes, 6), 0);

    ASSERT_EQ(write(master, bytes, 3), 3);
    ASSERT_TRUE(port.WaitInput(1000));
    // As above, all three bytes should be queued before the purge, or a late one would still be
    // waiting after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(port.Purge());
    EXPECT_EQ(port.BytesWaiting(), 0);
}

TEST(PortClock, TickCountIsSteadyAndSleepSleeps) {
    const uint32_t a = TickCount();
    SleepMs(20);
    const uint32_t b = TickCount();
    // One tick less than the sleep asked for, as slack between the sleep and the tick count.
    EXPECT_GE(TickDistance(b, a), 19u);
    // The distance is the same in either order, so callers need not know which tick is the later
    // one.
    EXPECT_EQ(TickDistance(a, b), TickDistance(b, a));
}

TEST(PortClock, SkippedSleepsReturnAtOnceOnTheirThreadOnly) {
    const auto start = steady_clock::now();
    // Written by the other thread and read only after join, which makes the plain variable
    // sufficient.
    std::chrono::steady_clock::duration other{};
    {
        const SkipSleepsOnThisThread skip;
        { const SkipSleepsOnThisThread nested; }
        SleepMs(5000); // still skipped after the nested one ended
        std::thread([&] {
            const auto t0 = steady_clock::now();
            SleepMs(30);
            other = steady_clock::now() - t0;
        }).join();
    }
    // The real 30 ms sleep of the other thread fits easily, but a single unskipped 5000 ms pause
    // would break this limit.
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_GE(other, std::chrono::milliseconds(29));
    const uint32_t a = TickCount();
    SleepMs(20); // sleeps again once the skip ended
    EXPECT_GE(TickDistance(TickCount(), a), 19u);
}

// Two tallies overlap on one thread, and each counts from its own construction, so the final 2 ms
// pause goes to both.
TEST(PortClock, TallyAddsThePausesAskedForOnItsThreadOnly) {
    const TallySleepsOnThisThread tally;
    SleepMs(3);
    {
        const SkipSleepsOnThisThread skip;
        SleepMs(5000); // skipped, still asked for
    }
    SleepMs(0);
    std::thread([] { SleepMs(7); }).join();
    const TallySleepsOnThisThread later;
    SleepMs(2);
    // 3 + 5000 + 0 + 2 = 5005. The 7 ms belong to another thread, and the skipped 5000 count in
    // full.
    EXPECT_EQ(tally.Milliseconds(), 5005);
    EXPECT_EQ(later.Milliseconds(), 2);
}

// The test clock records the pauses of its own thread, returns at once, and leaves an outer clock
// and other threads alone.
TEST(PortClock, RecordedSleepsReturnAtOnceAndAreCountedOnTheirThreadOnly) {
    const auto start = steady_clock::now();
    const RecordSleepsOnThisThread clock;
    SleepMs(50);
    SleepMs(50);
    {
        const RecordSleepsOnThisThread inner(1);
        SleepMs(5000);
        EXPECT_EQ(inner.Sleeps(), (std::vector<int>{5000}));
    }
    SleepMs(7);
    std::chrono::steady_clock::duration other{};
    std::thread([&] {
        const auto t0 = steady_clock::now();
        SleepMs(30);
        other = steady_clock::now() - t0;
    }).join();
    // The 5000 went to the inner clock alone and the 30 to a thread without a clock, so neither
    // shows up here.
    EXPECT_EQ(clock.Sleeps(), (std::vector<int>{50, 50, 7}));
    EXPECT_EQ(clock.Count(50), 2);
    EXPECT_GE(other, std::chrono::milliseconds(29));
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(2000));
}

// A clock with a pause hook calls it for each pause, in order, in place of the time; the pauses are
// still recorded, and an outer clock is back after it.
TEST(PortClock, APauseHookRunsForEachPauseInPlaceOfTheTime) {
    const auto start = steady_clock::now();
    const RecordSleepsOnThisThread outer;
    // Declared outside the block because the hook holds a reference to it and the list is read
    // after the clock has gone.
    std::vector<int> seen;
    {
        const RecordSleepsOnThisThread clock([&](int ms) { seen.push_back(ms); });
        SleepMs(80);
        SleepMs(5000);
        EXPECT_EQ(clock.Sleeps(), (std::vector<int>{80, 5000}));
    }
    SleepMs(3);
    EXPECT_EQ(seen, (std::vector<int>{80, 5000}));
    // The outer clock missed 80 and 5000 while the inner one was active and records again from the
    // pause of 3.
    EXPECT_EQ(outer.Sleeps(), (std::vector<int>{3}));
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(2000));
}

// A serial read through the test clock: its 50 ms polls are counted, the idle limit plus one when
// nothing comes.
TEST(PortClock, TheTestClockCountsThePollsOfAnUnansweredRead) {
    const RecordSleepsOnThisThread clock;
    CCOM link;
    char buffer[3];
    // The link was never opened, so no byte can arrive. In real time the 1001 polls of 50 ms would
    // take about 50 seconds; with the clock they return at once.
    EXPECT_EQ(link.ReadDataEx_T(buffer, 3, 1000), 0);
    EXPECT_EQ(clock.Count(50), 1001);
}

} // namespace

namespace {

// A caller that polls in a loop relies on WaitInput to pace it; if a closed port returned at once,
// that loop would spin. Twenty waits of 1 ms must therefore take at least 20 ms.
TEST(PortSerial, WaitingOnAClosedPortStillTakesTheTime) {
    ctrl_zol::port::SerialPort port;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(port.WaitInput(1));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_EQ(port.BytesWaiting(), 0);
    unsigned char b;
    // The calls report a closed port differently: ReadQueued gives -1, while BytesWaiting and
    // Write give 0, which alone does not reveal that the port is closed.
    EXPECT_EQ(port.ReadQueued(&b, 1), -1);
    EXPECT_EQ(port.Write(&b, 1, 10), 0);
}

} // namespace

} // namespace port_tests
