// CB style 7 in the Update BIOS dialog: the boot-loader job started by the Update button, its
// progress window followed by the 500 ms timer, the outcome boxes, the start failures, and a dialog
// that does not close while the worker writes the flash. The emulated flash programmer sits on COM1's
// pseudo-terminal.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ctrl_zol/port/port_io.h"
#include "platform/clock.h"
#include "update_bios_fixture.h"
#include "zolemu/flash_programmer.h"
#include "zolemu/serial_module.h"

namespace firmware_test::ax11015_boot_loader_tests {
namespace {

using Bytes = std::vector<uint8_t>;
using D = D_UpdataBIOS;

// Waits, off the user-interface thread, until `done` holds; the bound only ends a hung test.
void WaitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The dialog with what its progress window showed after each tick of the job's timer, and one
// screenshot of each stage.
class TimerProbe : public D_UpdataBIOS {
  public:
    TimerProbe() : D_UpdataBIOS(nullptr, 1) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const LRESULT r = D_UpdataBIOS::WindowProc(message, wParam, lParam);
        if (message == WM_TIMER && m_pProgress && m_pProgress->m_Status && m_pProgress->m_Progress) {
            const std::string status = m_pProgress->m_Status->GetWindowText();
            int low = 0, high = 0;
            m_pProgress->m_Progress->GetRange(low, high);
            const int pos = m_pProgress->m_Progress->GetPos();
            ticks.push_back({status, pos, high});
            const bool erase = status == "Erase Flash" && pos > 0;
            const bool program = status == "Program Flash" && pos > 0;
            if ((erase && !erased) || (program && !programmed)) {
                guikit::SaveScreenshot(m_pProgress,
                                       erase ? "ax11015_boot_loader_erase" : "ax11015_boot_loader_program");
                (erase ? erased : programmed).store(true);
            }
        }
        return r;
    }
    struct Tick {
        std::string status;
        int pos, high;
    };
    std::vector<Tick> ticks;
    std::atomic<bool> erased{false}, programmed{false}; // read by the job's worker and the line
};

// The flash programmer, holding its answer to the program frame of byte `holdAt` until the progress
// window has shown the programming: the window's timer then ticks while the job still runs, however
// busy the machine.
class HeldProgrammer : public zolemu::LineDevice {
  public:
    HeldProgrammer(std::shared_ptr<zolemu::FlashProgrammer> inner, uint32_t holdAt,
                   std::function<bool()> shown)
        : m_inner(std::move(inner)), m_holdAt(holdAt), m_shown(std::move(shown)) {}
    std::vector<uint8_t> OnBytes(const uint8_t* bytes, size_t count, int baud, int bits) override {
        std::vector<uint8_t> answer = m_inner->OnBytes(bytes, count, baud, bits);
        if (!m_held && m_inner->Frames().size() > m_frames) {
            const auto frames = m_inner->Frames();
            for (size_t i = m_frames; i < frames.size(); ++i)
                m_held = m_held || (frames[i].command == 0xC0 && frames[i].address == m_holdAt);
            m_frames = frames.size();
            if (m_held) WaitUntil(m_shown);
        }
        return answer;
    }

  private:
    std::shared_ptr<zolemu::FlashProgrammer> m_inner;
    uint32_t m_holdAt;
    std::function<bool()> m_shown;
    size_t m_frames = 0;
    bool m_held = false;
};

class BootLoader : public UpdateBIOSTest {
  protected:
    void SetUp() override {
        UpdateBIOSTest::SetUp();
        line.SetDevice(programmer);
        const std::string path = line.OpenSerial();
        ASSERT_FALSE(path.empty());
        setenv("QUILLON_COM1", path.c_str(), 1);
    }
    void TearDown() override {
        line.Stop();
        setenv("QUILLON_COM1", "/nonexistent/quillon-com1", 1);
        ctrl_zol::port::SetPortIoLoader({});
        SetUserDialogAnswerer({});
        UpdateBIOSTest::TearDown();
    }
    std::string File(const Bytes& image) {
        const std::string path = dir.file("KV-AX110xx-BootLoader-1.bin");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        return path;
    }
    static Bytes Image(size_t n) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i)
            b[i] = static_cast<uint8_t>(i * 11 + 3);
        return b;
    }
    // The Update button with CB style 7 and the file; the script waits for the job's end and leaves
    // the dialog open. The boxes are answered at once; `atBox` looks at the dialog when one is asked.
    void Update(const std::string& path, const std::function<void(D&)>& whileRunning = {}) {
        SetUserDialogAnswerer([this](const UserDialogRequest& r) {
            asked.push_back(r);
            if (dialog) {
                progressAtBox.push_back(dialog->m_pProgress != nullptr);
                jobAtBox.push_back(dialog->m_pBootJob != nullptr);
            }
            return UserDialogAnswer{};
        });
        bool leftOpen = false;
        probe = std::make_unique<TimerProbe>();
        guikit::RunModal(
            *probe,
            [&](CDialog&) {
                D& d = *probe;
                dialog = &d;
                d.m_SelType = 0;
                d.m_SelFirmware = 7;
                d.m_CBCom.SetCurSel(0);
                d.m_Files[kAX11015BL] = {path, "KV-AX110xx-BootLoader-1.bin", "bin"};
                d.OnBiosupdate();
                started = d.m_pBootJob != nullptr;
                if (whileRunning && started) whileRunning(d);
                EXPECT_TRUE(guikit::WaitFor([&] { return !d.m_pBootJob && !d.m_pProgress; }, 20000));
                guikit::ProcessEvents(50);
            },
            &leftOpen);
        dialog = nullptr;
        leftOpenAtEnd = leftOpen;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& a : asked)
            out.push_back(a.text);
        return out;
    }

    std::shared_ptr<zolemu::FlashProgrammer> programmer = std::make_shared<zolemu::FlashProgrammer>();
    zolemu::SerialModule line{zolemu::SerialModuleOptions{115200, zolemu::LineRole::Device}};
    std::unique_ptr<TimerProbe> probe;
    D* dialog = nullptr;
    std::vector<UserDialogRequest> asked;
    std::vector<bool> progressAtBox, jobAtBox;
    bool started = false, leftOpenAtEnd = false;
};

TEST_F(BootLoader, EraseThenProgramInTheProgressWindowAndTheDialogStaysWhileItRuns) {
    FakeClock clock;
    // The erase's second second waits for the window to show the first; the programming stops at
    // byte 1000 until the window shows it.
    int erasePauses = 0;
    clock.OnSleep([&](DWORD ms) {
        if (ms == 1000 && ++erasePauses == 2) WaitUntil([&] { return probe->erased.load(); });
    });
    line.SetDevice(
        std::make_shared<HeldProgrammer>(programmer, 1000, [&] { return probe->programmed.load(); }));
    const Bytes image = Image(2500);
    Update(File(image), [](D& d) {
        guikit::Click(&d, IDCANCEL);
        d.SendMessage(WM_CLOSE);
        guikit::ProcessEvents(20);
        EXPECT_TRUE(d.IsWindowVisible()) << "Cancel and the close box are refused while the job runs";
    });
    ASSERT_TRUE(started);
    EXPECT_TRUE(leftOpenAtEnd);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Update AX11015 Bootloader Success. \nReboot Ostrell-4U1v."});
    EXPECT_EQ(asked[0].caption, "Warning");
    EXPECT_EQ(progressAtBox, std::vector<bool>{false}) << "the progress window is gone before the box";
    EXPECT_EQ(jobAtBox, std::vector<bool>{false}) << "the worker joined, the job and its image gone";
    const Bytes flash = programmer->Image();
    EXPECT_EQ(Bytes(flash.begin(), flash.begin() + 2500), image);

    // "Erase Flash" with the bar at the seconds, then "Program Flash" counting bytes of the image.
    bool erase = false, program = false;
    int lastProgram = -1;
    for (const auto& t : probe->ticks) {
        if (t.status == "Erase Flash") {
            erase = erase || t.pos >= 1;
            EXPECT_LE(t.pos, 9);
            EXPECT_EQ(t.high, 9);
        }
        if (t.status == "Program Flash") {
            program = program || t.pos > 0;
            EXPECT_EQ(t.high, 2500);
            EXPECT_GE(t.pos, lastProgram);
            lastProgram = t.pos;
        }
    }
    EXPECT_TRUE(erase);
    EXPECT_TRUE(program);
    EXPECT_TRUE(probe->erased && probe->programmed) << "both screenshots";
}

struct OutcomeCase {
    const char* label;
    size_t size;
    int silentFrom;  // -1 none
    int stuckAt;     // -1 none
    const char* box; // "": the success box
};

class Outcomes : public BootLoader, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcomes, TheBoxAtTheEnd) {
    const OutcomeCase& c = GetParam();
    const FakeClock clock;
    const Bytes image = Image(c.size);
    if (c.silentFrom >= 0) programmer->SetSilentFrom(static_cast<size_t>(c.silentFrom));
    if (c.stuckAt >= 0)
        programmer->SetStuckBit(static_cast<uint32_t>(c.stuckAt), 2, !(image[size_t(c.stuckAt)] & 4));
    Update(File(image));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, *c.box ? c.box : "Update AX11015 Bootloader Success. \nReboot Ostrell-4U1v.");
    EXPECT_EQ(asked[0].flags, *c.box ? UINT(MB_ICONHAND) : UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(progressAtBox, std::vector<bool>{false});
}

INSTANTIATE_TEST_SUITE_P(
    Ends, Outcomes,
    ::testing::Values(OutcomeCase{"EmptyImage", 0, -1, -1, ""},
                      OutcomeCase{
                          "NoAnswer", 50, 0, -1,
                          "The FLASH does not have any response.\r\nPlease check device or serial cable."},
                      OutcomeCase{"OneByteWrong", 30, -1, 0x11, "Program 0x11 with Data 0xbe Failed !!\n"}),
    [](const auto& i) { return std::string(i.param.label); });

TEST_F(BootLoader, APortThatDoesNotOpenSaysWhichAndCleansUp) {
    const FakeClock clock;
    setenv("QUILLON_COM1", "/nonexistent/quillon-com1", 1);
    Update(File(Image(10)));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Could not open COM1."});
    EXPECT_EQ(progressAtBox, std::vector<bool>{false});
}

TEST_F(BootLoader, NothingStartsWithoutTheStandInOrTheFileOrForAFileTooLong) {
    struct Case {
        const char* label;
        std::function<std::string()> setUp;
        std::vector<std::string> boxes;
    };
    const std::string error = "Update AX11015 Bootloader firmware Error!!";
    const Case cases[] = {
        {"NoStandIn",
         [this] {
             ctrl_zol::port::SetPortIoLoader([] { return false; });
             return File(Image(10));
         },
         {error}},
        {"NoFile", [this] { return dir.file("missing.bin"); }, {error}},
        {"TooLong", [this] { return File(Image(40961)); }, {"Check firmware file again...", error}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        asked.clear();
        progressAtBox.clear();
        jobAtBox.clear();
        const std::string path = c.setUp();
        Update(path);
        EXPECT_FALSE(started);
        EXPECT_EQ(Texts(), c.boxes);
        EXPECT_TRUE(programmer->Frames().empty());
        ctrl_zol::port::SetPortIoLoader({});
    }
}

} // namespace
} // namespace firmware_test::ax11015_boot_loader_tests
