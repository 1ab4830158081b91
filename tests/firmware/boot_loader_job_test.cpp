// The AX11015 boot-loader job without the dialog: the frames and flash cycles at the emulated flash
// programmer on a pseudo-terminal, the line it set, the outcomes, and a follower thread reading the
// job's report while the worker writes it (one of the ThreadSanitizer stage's suites).
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ctrl_zol/port/serial_port.h"
#include "firmware/ax11015_boot_loader_job.h"
#include "platform/clock.h"
#include "zolemu/flash_programmer.h"
#include "zolemu/serial_module.h"

namespace boot_loader_job_tests {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kCom = 1;

std::string Cycle(const zolemu::FlashFrame& f) {
    char t[32];
    std::snprintf(t, sizeof t, "%02X %X<-%02X", f.command, f.address, f.data);
    return t;
}

// Whether this kernel keeps parity on a pseudo-terminal (some refuse PARENB there).
bool PtyKeepsParity() {
    int m = -1, s = -1;
    if (openpty(&m, &s, nullptr, nullptr, nullptr) != 0) return false;
    termios t{};
    tcgetattr(s, &t);
    t.c_cflag |= PARENB;
    const bool kept = tcsetattr(s, TCSANOW, &t) == 0 && tcgetattr(m, &t) == 0 && (t.c_cflag & PARENB);
    close(s);
    close(m);
    return kept;
}

std::vector<std::pair<ctrl_zol::port::Parity, int>> g_framings;

class BootLoaderJob : public ::testing::Test {
  protected:
    void SetUp() override {
        line.SetDevice(programmer);
        const std::string path = line.OpenSerial();
        ASSERT_FALSE(path.empty());
        setenv("QUILLON_COM1", path.c_str(), 1);
        g_framings.clear();
        ctrl_zol::port::SetFramingHook(
            [](int, ctrl_zol::port::Parity p, int stop) { g_framings.emplace_back(p, stop); });
    }
    void TearDown() override {
        ctrl_zol::port::SetFramingHook(nullptr);
        line.Stop();
        unsetenv("QUILLON_COM1");
    }
    // Runs a whole job; `opened` says whether the port was claimed.
    BootLoaderOutcome RunJob(const Bytes& image, bool* opened = nullptr) {
        AX11015BootLoaderJob job(image, kCom);
        std::atomic<int> portCalls{0};
        std::atomic<bool> ended{false};
        job.Start(
            [&](bool open) {
                if (opened) *opened = open;
                ++portCalls;
            },
            [&] { ended = true; });
        job.Join();
        EXPECT_TRUE(ended);
        EXPECT_EQ(portCalls, 1);
        EXPECT_TRUE(job.Done());
        EXPECT_FALSE(job.PortOwned());
        EXPECT_FALSE(job.ImageHeld());
        return job.Outcome();
    }
    static Bytes Image(size_t n) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i)
            b[i] = static_cast<uint8_t>(i * 29 + 7);
        return b;
    }

    std::shared_ptr<zolemu::FlashProgrammer> programmer = std::make_shared<zolemu::FlashProgrammer>();
    zolemu::SerialModule line{zolemu::SerialModuleOptions{115200, zolemu::LineRole::Device}};
    FakeClock clock;
};

TEST_F(BootLoaderJob, EraseNineSecondsThenBypassProgrammingOfEveryByte) {
    const Bytes image = Image(40);
    bool opened = false;
    const BootLoaderOutcome out = RunJob(image, &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.text, "OKOK");

    std::vector<std::string> want = {"80 555<-AA", "80 2AA<-55", "80 555<-80", "80 555<-AA", "80 2AA<-55",
                                     "80 555<-10", "80 555<-AA", "80 2AA<-55", "80 555<-20"};
    for (size_t i = 0; i < image.size(); ++i) {
        want.push_back("80 333<-A0");
        want.push_back(Cycle({0xC0, static_cast<uint32_t>(i), image[i]}));
    }
    want.push_back("80 333<-90");
    want.push_back("80 333<-F0");
    std::vector<std::string> seen;
    for (const auto& f : programmer->Frames())
        seen.push_back(Cycle(f));
    EXPECT_EQ(seen, want);
    // The erase waits in nine one-second sleeps, and the port is let go 600 ms before the end.
    EXPECT_EQ(clock.Sleeps(),
              (std::vector<DWORD>{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 600}));
    Bytes flash = programmer->Image();
    EXPECT_EQ(Bytes(flash.begin(), flash.begin() + 40), image);
    EXPECT_EQ(flash[40], 0xFF);
    EXPECT_TRUE(programmer->InReadMode());
    EXPECT_EQ(programmer->Erases(), 1);

    // 115200, 8E1 as the UART's divisor and line control set it.
    EXPECT_EQ(line.LineBaud(), 115200);
    ASSERT_FALSE(g_framings.empty());
    EXPECT_EQ(g_framings.back(), (std::pair<ctrl_zol::port::Parity, int>{ctrl_zol::port::Parity::Even, 1}));
    if (PtyKeepsParity()) {
        EXPECT_TRUE(line.LineFlags() & PARENB);
        EXPECT_FALSE(line.LineFlags() & PARODD);
    }
}

TEST_F(BootLoaderJob, EmptyImageErasesEntersAndLeavesTheBypass) {
    const BootLoaderOutcome out = RunJob({});
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.text, "OKOK");
    EXPECT_EQ(programmer->Frames().size(), 11u);
    EXPECT_EQ(programmer->Erases(), 1);
    EXPECT_TRUE(programmer->InReadMode());
}

TEST_F(BootLoaderJob, NoAnswerAtAllStopsAtTheFirstEraseCycle) {
    programmer->SetSilentFrom(0);
    const auto t0 = std::chrono::steady_clock::now();
    const BootLoaderOutcome out = RunJob(Image(10));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(out.result, -2);
    EXPECT_EQ(out.text, "2.The FLASH does not have any response.\nPlease check device or serial line.\n");
    EXPECT_EQ(programmer->Frames().size(), 1u) << "no programming tried";
    // Polls of at least a millisecond each: a busy machine only makes them longer; the upper bound
    // ends a hung wait.
    EXPECT_GE(ms, 700) << "1001 polls of about a millisecond";
    EXPECT_LT(ms, 120000);
}

TEST_F(BootLoaderJob, AByteThatReadsBackWrongLeavesTheLaterOnesProgrammed) {
    const Bytes image = Image(24);
    programmer->SetStuckBit(5, 0, !(image[5] & 1));
    programmer->SetStuckBit(9, 7, !(image[9] & 0x80));
    const BootLoaderOutcome out = RunJob(image);
    EXPECT_EQ(out.result, 0);
    char want[64];
    std::snprintf(want, sizeof want, "Program 0x9 with Data 0x%x Failed !!\n", image[9]);
    EXPECT_EQ(out.text, want);
    const Bytes flash = programmer->Image();
    EXPECT_EQ(Bytes(flash.begin() + 10, flash.begin() + 24), Bytes(image.begin() + 10, image.end()));
}

TEST_F(BootLoaderJob, APortThatDoesNotOpen) {
    setenv("QUILLON_COM1", "/nonexistent/quillon-com1", 1);
    bool opened = true;
    const BootLoaderOutcome out = RunJob(Image(4), &opened);
    EXPECT_FALSE(opened);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.comPort, 1);
    EXPECT_TRUE(programmer->Frames().empty());
}

// What the dialog's timer does, on a thread of its own: reads the stage, the count and the error
// while the worker writes them.
TEST_F(BootLoaderJob, AFollowerReadsTheReportWhileTheWorkerWritesIt) {
    const Bytes image = Image(300);
    AX11015BootLoaderJob job(image, kCom);
    std::atomic<int> most{0};
    // The erase's first second waits until the follower took the erase stage, the pause at the end
    // until it saw the last byte counted.
    const auto until = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    clock.OnSleep([&](DWORD ms) {
        if (ms == 1000) until([&] { return job.Report().stage.load() == 0; });
        if (ms == 600) until([&] { return most.load() == 300; });
    });
    std::atomic<bool> ended{false};
    job.Start([](bool) {}, [&] { ended = true; });
    std::vector<int> stages;
    while (!ended) {
        if (const int stage = job.Report().stage.exchange(0)) stages.push_back(stage);
        most = std::max(most.load(), job.Report().count.load());
        (void)job.Report().Error();
        (void)job.PortOwned();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    job.Join();
    EXPECT_EQ(job.Outcome().result, 0);
    EXPECT_EQ(stages, (std::vector<int>{1, 3}));
    EXPECT_EQ(most, 300);
}

} // namespace
} // namespace boot_loader_job_tests
