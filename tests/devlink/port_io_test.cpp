// The "io" stand-in: the 16550 registers of a claimed serial port on a pseudo-terminal, and its
// constants against the kernel's <linux/serial_reg.h>.
#include <gtest/gtest.h>
#include <linux/serial_reg.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ctrl_zol/port/port_io.h"

namespace port_io_tests {
namespace {

using namespace ctrl_zol::port;

// Checked while compiling, so a constant that drifts from the kernel header stops the build before
// any test runs.
static_assert(kLcrDlab == UART_LCR_DLAB);
// Eight data bits, parity on, even parity: 0x03 | 0x08 | 0x10 = 0x1B.
static_assert(kLcr8E1 == (UART_LCR_WLEN8 | UART_LCR_PARITY | UART_LCR_EPAR));
static_assert(kFcrClearBoth14 ==
              (UART_FCR_ENABLE_FIFO | UART_FCR_CLEAR_RCVR | UART_FCR_CLEAR_XMIT | UART_FCR_R_TRIG_11));
static_assert(kMcrDtrRtsOut2 == (UART_MCR_DTR | UART_MCR_RTS | UART_MCR_OUT2));
static_assert(kLsrDataReady == UART_LSR_DR);
static_assert(kLsrTransmitEmpty == UART_LSR_THRE);
// UART_RX has the same offset 0 as UART_TX, so one data constant serves both directions.
static_assert(kUartData == UART_TX && kUartIer == UART_IER && kUartFcr == UART_FCR && kUartLcr == UART_LCR &&
              kUartMcr == UART_MCR && kUartLsr == UART_LSR);

// The hook lambdas capture nothing, so they record into these namespace-scope lists. The lists
// outlive a single test, which is why SetUp empties them.
std::vector<std::pair<Parity, int>> g_framings;
std::vector<bool> g_dtr;

class UartRegisterMap : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[128];
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        ASSERT_TRUE(port.Open(name));
        g_framings.clear();
        g_dtr.clear();
        // Hooks go in after Open, so nothing that opening does to the line can reach the lists.
        SetFramingHook([](int, Parity p, int stop) { g_framings.emplace_back(p, stop); });
        SetDtrHook([](int, bool on) { g_dtr.push_back(on); });
        ClaimPortIo(kBase, std::make_shared<UartRegisters>(port, kBase));
    }
    // Gives the claim back before closing the port its registers were built on, and clears both
    // hooks because they are set process-wide, not per port. GoogleTest runs this even when an
    // ASSERT in SetUp failed.
    void TearDown() override {
        ReleasePortIo(kBase);
        SetFramingHook(nullptr);
        SetDtrHook(nullptr);
        port.Close();
        close(slave);
        close(master);
    }
    static constexpr uint16_t kBase = 0x3F8;
    int master = -1, slave = -1;
    SerialPort port;
};

TEST_F(UartRegisterMap, TheProgrammersSetUpBecomesTheLineSettings) {
    // Starts from another rate, so the 115200 found below can only come from the divisor writes.
    port.SetRate(9600);
    // The order matters: while the DLAB bit is set, offsets 0 and 1 reach the divisor latch
    // instead of the data and interrupt registers. Divisor 0x0001 gives 115200 / 1 = 115200.
    // Writing 0x00 to LCR drops DLAB again before the framing is written.
    for (auto [reg, value] : std::vector<std::pair<int, uint8_t>>{{UART_IER, 0x00},
                                                                  {UART_LCR, kLcrDlab},
                                                                  {UART_DLL, 0x01},
                                                                  {UART_DLM, 0x00},
                                                                  {UART_LCR, 0x00},
                                                                  {UART_LCR, kLcr8E1},
                                                                  {UART_FCR, kFcrClearBoth14},
                                                                  {UART_MCR, kMcrDtrRtsOut2}})
        PortOut(static_cast<uint16_t>(kBase + reg), value);
    EXPECT_EQ(port.GetRate(), 115200) << "the line's own rate";
    // On Linux the master end of a pseudo-terminal reports the settings of the slave, so this sees
    // what the port really applied.
    termios t{};
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    // LCR is written three times, so only the last framing counts; DTR must have been switched
    // exactly once.
    EXPECT_EQ(g_framings.back(), (std::pair<Parity, int>{Parity::Even, 1}));
    EXPECT_EQ(g_dtr, std::vector<bool>{true});
    EXPECT_EQ(PortIn(kBase + UART_LCR), kLcr8E1);
}

TEST_F(UartRegisterMap, DataStatusAndClearedQueues) {
    EXPECT_EQ(PortIn(kBase + UART_LSR) & (UART_LSR_DR | UART_LSR_THRE), UART_LSR_THRE);
    PortOut(kBase + UART_TX, 0xC0);
    uint8_t got = 0;
    ASSERT_EQ(read(master, &got, 1), 1);
    EXPECT_EQ(got, 0xC0);
    const uint8_t reply[] = {0x55, 0xA7};
    ASSERT_EQ(write(master, reply, 2), 2);
    // Gives the reply up to 100 status reads to cross the pseudo-terminal and leaves the loop at
    // the first that shows data.
    for (int i = 0; i < 100 && !(PortIn(kBase + UART_LSR) & UART_LSR_DR); ++i) {
    }
    EXPECT_EQ(PortIn(kBase + UART_RX), 0x55);
    EXPECT_EQ(PortIn(kBase + UART_RX), 0xA7);
    ASSERT_EQ(write(master, reply, 2), 2);
    // Lets both bytes arrive first. Without the pause they could come in after the FIFO clear and
    // set the data bit again.
    usleep(20000);
    PortOut(kBase + UART_FCR, kFcrClearBoth14);
    EXPECT_FALSE(PortIn(kBase + UART_LSR) & UART_LSR_DR);
    EXPECT_EQ(PortIn(0x2F8 + UART_LSR), 0xFF) << "no port claimed there";
}

TEST_F(UartRegisterMap, RepeatedStatusPollsWaitAboutAMillisecondEach) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 201; ++i)
        PortIn(kBase + UART_LSR);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // 201 polls of about 1 ms make some 200 ms. The floor of 180 proves that the polls wait; the
    // ceiling leaves room for a busy machine.
    EXPECT_GE(ms, 180);
    EXPECT_LT(ms, 2000);
}

TEST(PortIo, LoadsUnlessTheLoaderSaysNoAndKnowsTheComBases) {
    EXPECT_EQ(LoadPortIoDll(), 0);
    SetPortIoLoader([] { return false; });
    EXPECT_EQ(LoadPortIoDll(), 1);
    // An empty loader restores the default, so later tests are not left with the refusing one.
    SetPortIoLoader({});
    EXPECT_EQ(LoadPortIoDll(), 0);
    EXPECT_EQ(ComIoBase(1), 0x3F8);
    EXPECT_EQ(ComIoBase(2), 0x2F8);
    EXPECT_EQ(ComIoBase(3), 0x3E8);
    EXPECT_EQ(ComIoBase(4), 0x2E8);
    // A number outside COM1 to COM4, here 7, falls back to the base of COM1.
    EXPECT_EQ(ComIoBase(7), 0x3F8);
}

} // namespace
} // namespace port_io_tests
