// The RUV8001U module's 8668 chips on a pseudo-terminal, against the module fake: the newer module's
// selection, greeting and monitor load of each ticked chip, the restart waits, the old module's rate
// scan, every way out's boxes, the traces and the rates the line saw.
#include <gtest/gtest.h>

#include <chrono>

#include <poll.h>
#include <thread>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controlwnd/trace_capture.h"
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/port/serial_port.h"
#include "firmware/version_search.h"
#include "hex_layouts.h"
#include "hex_lines.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "upload_fixture.h"
#include "zolemu/ruv8668_module.h"

namespace firmware_test {
namespace ruv8668_loader_tests {

namespace {

using zolemu::IspMonitor;
using zolemu::Ruv8668Fault;
using zolemu::Ruv8668Module;
using zolemu::Ruv8668Options;

const Bytes kRefusal = {0x03, 0x0C, 0xF0};
const Bytes kAltAck = {0x03, 0x0B, 0xF2};
const char* const kNewQuestion = "WARNING: It's RUV8001U-x Ver:R3 or later. Press OK to continue...";
const char* const kOldQuestion = "WARNING: It's Old Module RUV8001U-1 Ver:R1. Press OK to continue...";
const char* const kReboot = "Warning: Reboot RUV8001!!";

std::mutex g_mutex;
zolemu::SerialModule* g_board = nullptr;
std::function<void(int)> g_onRate; // on the console's thread
int g_lineFd = -1;                 // the console's end of the line, on the console's thread

// The module takes every byte written so far, and answers it.
void DeliverToBoard() {
    zolemu::SerialModule* board = nullptr;
    {
        std::lock_guard lock(g_mutex);
        board = g_board;
    }
    if (board) board->DeliverPending();
}

// Waits until the console's end of the line has bytes to read, at most `ms`.
void WaitForInput(int ms) {
    if (g_lineFd < 0) return;
    pollfd p{g_lineFd, POLLIN, 0};
    poll(&p, 1, ms);
}

// A pause of the console: the module answers what came, and its answer is given time to cross the
// pseudo-terminal (at once when it does, at most 50 ms when nothing comes).
void LetTheBoardAnswer() {
    DeliverToBoard();
    WaitForInput(50);
}

// A rate change: the module first takes what came at the old rate (the module's end waits for what is
// still crossing the pseudo-terminal).
void OnRate(int fd, int baud) {
    g_lineFd = fd;
    DeliverToBoard();
    if (g_onRate) g_onRate(baud);
}

// 3000 bytes of firmware in bank 0 with the version text of `date` ("mmxddxyyyy"; empty: none).
std::string FirmwareHex(const std::string& date) {
    std::string text = HexLine(0, 4, {0, 0});
    const std::string version = "V1.02.20a" + date;
    if (!date.empty()) text += HexLine(0x40, 0, std::vector<int>(version.begin(), version.end()));
    for (int at = 0x100; at < 0x100 + 3000; at += 16) {
        std::vector<int> data;
        for (int i = at; i < at + 16; ++i)
            data.push_back((i * 7 + 3) % 251 == 'V' ? 1 : (i * 7 + 3) % 251);
        text += HexLine(at, 0, data);
    }
    return text + ":00000001FF\n";
}

std::vector<std::string> MonitorEvents(size_t blocks) {
    std::vector<std::string> e = {"Debugon", "Reset_0",  "RAMHEX",    "RAMHEX",
                                  "RAMHEX",  "Run 0500", "FlashErase"};
    e.insert(e.end(), blocks, "Upload FW");
    e.push_back("Reset_1");
    return e;
}

Bytes Selection(int c) {
    return {0x55, 0xAA, 0x2F, 0xD0, 0x03, 0xFC, 0x82, 0x10, static_cast<uint8_t>(c), 0x00};
}

bool Contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

} // namespace

class Ruv8668Load : public UploadTest {
  protected:
    void SetUp() override {
        UploadTest::SetUp();
        savedSoftwareDir = G_SoftwareDir;
        G_SoftwareDir = dir.path();
        FileOf("RAM16HEX.IFO", Data(600, 9));
        ASSERT_TRUE(PlugSerialLine(board, kCom));
        {
            std::lock_guard lock(g_mutex);
            g_board = &board;
        }
        ctrl_zol::port::SetRateHook(OnRate);
        SetBeepHook([this](DWORD f, DWORD ms) { beeps.push_back(f * 1000 + ms); });
        road_ = Road::Serial;
        Use({});
    }
    void TearDown() override {
        SetBeepHook(nullptr);
        ctrl_zol::port::SetRateHook(nullptr);
        g_onRate = nullptr;
        g_lineFd = -1;
        {
            std::lock_guard lock(g_mutex);
            g_board = nullptr;
        }
        board.Stop();
        G_SoftwareDir = savedSoftwareDir;
        UploadTest::TearDown();
    }
    void Use(Ruv8668Options o, Ruv8668Fault fault = Ruv8668Fault::None) {
        module = std::make_shared<Ruv8668Module>(o);
        module->SetFault(fault);
        board.SetDevice(module);
        board.ClearRecords();
        old = !o.newModule;
    }
    FirmwareFile Firmware(const std::string& date = "10x12x2009") {
        const std::string text = FirmwareHex(date);
        return Chosen("KV-RUV8001-8668.hex", Bytes(text.begin(), text.end()));
    }

    // Upload_8668 with `chips` ticked; the boxes answered by `answers`. On the old module the version
    // query goes unanswered at once, and the module takes what was sent at each pause from the scan on.
    // `update`: by the Update button (CB type 5) instead.
    BOOL Run(const std::vector<int>& chips, const FirmwareFile& file, std::vector<int> answers = {IDOK},
             bool update = false) {
        std::optional<ctrl_zol::port::RecordSleepsOnThisThread> slow;
        // The newer module answers at each of the library's pauses, however busy the machine.
        ctrl_zol::port::RecordSleepsOnThisThread polls([this](int) {
            if (!old) DeliverToBoard();
        });
        int opens = 0;
        if (old)
            g_onRate = [&](int) {
                // From the scan on, each pause (the probe's 80 ms among them) lets the module answer
                // first, however busy the machine.
                if (++opens == 2) slow.emplace([](int) { LetTheBoardAnswer(); });
            };
        FakeClock clock;
        sleeps.clear();
        clock.OnSleep([this](DWORD ms) {
            sleeps.push_back(ms);
            if (ms == 450 && shot) {
                guikit::SaveScreenshot(dialog->m_pProgress, "ruv8668_upload");
                shot = false;
            }
            // A held restart text goes out: the check after the pause finds it on the line.
            if (ms == 5000 && restarts && module->Restart()) WaitForInput(10000);
        });
        guikit::DialogAnswers boxes;
        for (int a : answers)
            boxes.Push(a);
        const TraceCapture trace;
        const BOOL ok = Member(0, [&](D_UpdataBIOS& d) {
            dialog = &d;
            d.m_CBCom.SetCurSel(kCom - 1);
            d.m_CBID.SetCurSel(kId);
            for (int c = 0; c < 4; ++c)
                d.CheckDlgButton(int(D_UpdataBIOS::IDC_CHIP1) + c,
                                 std::count(chips.begin(), chips.end(), c + 1) ? BST_CHECKED : BST_UNCHECKED);
            if (before) before(d);
            d.m_Files[kRUV8668CB] = file;
            if (!update) return d.Upload_8668();
            d.m_SelType = 0;
            d.m_SelFirmware = 5;
            d.OnBiosupdate();
            return TRUE;
        });
        slow.reset();
        g_onRate = nullptr;
        shown.clear();
        for (const auto& a : boxes.Asked())
            shown.push_back(a.caption + ": " + a.text);
        traces = const_cast<TraceCapture&>(trace).Lines();
        // Every way out leaves the port closed.
        EXPECT_TRUE(PortFree()) << "the port was left open";
        return ok;
    }
    std::vector<std::string> Traced(const std::string& begins) const {
        std::vector<std::string> out;
        for (const std::string& l : traces)
            if (l.rfind(begins, 0) == 0) out.push_back(l);
        return out;
    }
    Bytes Image(const FirmwareFile& file) const {
        return ReadWholeFile(ConvertedFilePath(file.name, ".bin"));
    }
    static size_t Blocks(const Bytes& image) {
        size_t n = 0;
        for (size_t at = 0; at + 12 <= image.size(); at += 12 + Be32(image, at + 4))
            ++n;
        return n;
    }
    std::vector<int> Rates() {
        std::vector<int> rates;
        for (const auto& c : board.Chunks())
            if (rates.empty() || rates.back() != c.baud) rates.push_back(c.baud);
        return rates;
    }

    std::string savedSoftwareDir;
    zolemu::SerialModule board{zolemu::SerialModuleOptions{0, zolemu::LineRole::Device}};
    std::shared_ptr<Ruv8668Module> module;
    bool old = false;
    bool restarts = true; // the old firmware's chip speaks after the first 5 s check
    bool shot = false;
    D_UpdataBIOS* dialog = nullptr;
    std::function<void(D_UpdataBIOS&)> before; // in the dialog, before the job
    std::vector<DWORD> beeps, sleeps;
    std::vector<std::string> shown, traces;
};

// Chips 1 and 3 of a newer module: each selected by its frame (module ID 2), greeted, loaded through
// its monitor and restarted before the next is selected; both flashes hold the block image.
TEST_F(Ruv8668Load, ANewerModuleLoadsEachTickedChipInTurn) {
    const FirmwareFile file = Firmware();
    shot = true;
    EXPECT_TRUE(Run({1, 3}, file));
    EXPECT_EQ(shown, (std::vector<std::string>{kNewQuestion, kReboot}));
    EXPECT_EQ(module->Events(), (std::vector<std::string>{
                                    "version at 57600", "select 0 at 57600", "greeting 0 at 115200",
                                    "restart 0", "select 2 at 57600", "greeting 2 at 115200", "restart 2"}));
    const Bytes image = Image(file);
    ASSERT_GT(Blocks(image), 0u);
    for (int c : {0, 2}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(module->Chip(c)->Events(), MonitorEvents(Blocks(image)));
        EXPECT_EQ(module->Chip(c)->Flash(), image);
        EXPECT_EQ(module->Chip(c)->BadFrames(), 0);
        EXPECT_TRUE(Contains(board.Received(57600), Selection(c)));
        const auto ram = module->Chip(c)->Ram();
        ASSERT_EQ(ram.size(), 600u);
        EXPECT_EQ(ram.begin()->first, 0x0500);
    }
    EXPECT_TRUE(module->Chip(1)->Frames().empty());
    EXPECT_TRUE(module->Chip(3)->Frames().empty());
    EXPECT_EQ(beeps, (std::vector<DWORD>{800050, 800050}));
    EXPECT_EQ(Rates(), (std::vector<int>{57600, 115200, 57600, 115200}));

    // The traces, exactly.
    std::string greeting = "lentol 30 -- ";
    const std::string text = "\r\nIROM 8668 ISP monitor V1.0\r\n";
    for (char ch : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, " %x", static_cast<unsigned char>(ch));
        greeting += hex;
    }
    for (char ch : text)
        greeting += std::string(" ") + ch;
    EXPECT_EQ(Traced("lentol"), (std::vector<std::string>{greeting, greeting}));
    const std::string size = "Code_Size =" + std::to_string(image.size());
    EXPECT_EQ(Traced("Code_Size"), (std::vector<std::string>{size, size}));
    const auto uploads = Traced("COM 3 -- Upload_8668");
    ASSERT_EQ(uploads.size(), 2 * Blocks(image));
    size_t at = 12 + Be32(image, 4);
    EXPECT_EQ(uploads[0], "COM 3 -- Upload_8668 len=" + std::to_string(at) + " cun 1");
    EXPECT_EQ(uploads[Blocks(image) - 1], "COM 3 -- Upload_8668 len=" + std::to_string(image.size()) +
                                              " cun " + std::to_string(Blocks(image)));
    // The totals count on the steady clock, here the fake one: Reset_1's 450 ms and the 3 s wait.
    ASSERT_EQ(Traced("Start Time ").size(), 2u);
    ASSERT_EQ(Traced("Stop Time ").size(), 2u);
    for (const std::string& stop : Traced("Stop Time ")) {
        const std::string total = " ---- Total : 3";
        ASSERT_GT(stop.size(), total.size());
        EXPECT_EQ(stop.substr(stop.size() - total.size()), total) << stop;
    }
    EXPECT_EQ(Traced("New RUV8001U-x Module").size(), 1u);
}

// No chip ticked: the image is converted and opened, no chip is touched, and no reboot is asked for.
TEST_F(Ruv8668Load, NoChipTickedTouchesNoChip) {
    const FirmwareFile file = Firmware();
    EXPECT_TRUE(Run({}, file));
    EXPECT_EQ(shown, (std::vector<std::string>{kNewQuestion}));
    EXPECT_FALSE(Image(file).empty());
    EXPECT_EQ(module->Events(), (std::vector<std::string>{"version at 57600"}));
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(module->Chip(c)->Frames().empty());
}

// An acknowledgement without "IROM" gets a second selection 2 s later; the greeting then continues.
TEST_F(Ruv8668Load, AMissingGreetingGetsASecondSelection) {
    Use({}, Ruv8668Fault::NoIromOnce);
    const FirmwareFile file = Firmware();
    EXPECT_TRUE(Run({2}, file));
    EXPECT_EQ(shown, (std::vector<std::string>{kNewQuestion, kReboot}));
    EXPECT_EQ(module->Events(),
              (std::vector<std::string>{"version at 57600", "select 1 at 57600", "no greeting 1 at 115200",
                                        "select 1 at 57600", "greeting 1 at 115200", "restart 1"}));
    ASSERT_FALSE(sleeps.empty());
    EXPECT_EQ(sleeps[0], 2000u) << "the pause before the second selection";
    EXPECT_EQ(module->Chip(1)->Flash(), Image(file));
}

// The restart wait by the file's date: from 2009-10-12 one short read and 3 s; before it the buffer is
// checked every 5 s until the chip speaks, at most 24 times.
TEST_F(Ruv8668Load, TheRestartWaitFollowsTheFileDate) {
    auto fives = [&] { return std::count(sleeps.begin(), sleeps.end(), DWORD(5000)); };
    Use({});
    EXPECT_TRUE(Run({1}, Firmware("10x12x2009")));
    EXPECT_EQ(fives(), 0);
    EXPECT_TRUE(Traced("Clear Receive Buffer").empty());

    Ruv8668Options held;
    held.restartAfterMs = -1;
    Use(held);
    EXPECT_TRUE(Run({1}, Firmware("10x11x2009")));
    EXPECT_EQ(shown, (std::vector<std::string>{kNewQuestion, kReboot}));
    EXPECT_GE(fives(), 1);
    EXPECT_EQ(size_t(fives()), Traced("Clear Receive Buffer").size());

    Use(held);
    restarts = false;
    EXPECT_FALSE(Run({1, 2}, Firmware("10x11x2009")));
    EXPECT_EQ(fives(), 24);
    EXPECT_EQ(shown,
              (std::vector<std::string>{kNewQuestion, "Error: Update RUV8001 firmware Error (Chip 1)..."}));
    EXPECT_TRUE(module->Chip(1)->Frames().empty()) << "chip 2 is not tried";

    // The file was converted with its date, then written again without a version text: its date is
    // not known, and the chip gets the older firmware's wait.
    Use(held);
    restarts = true;
    const FirmwareFile file = Firmware("10x12x2009");
    const std::string undated = FirmwareHex("");
    before = [&](D_UpdataBIOS& d) {
        ASSERT_TRUE(d.HexToBankedBin(file.path, file.name, 1));
        ASSERT_EQ(d.m_FileDate, 0x20091012u);
        std::ofstream(file.path, std::ios::trunc) << undated;
    };
    EXPECT_TRUE(Run({1}, file));
    before = nullptr;
    EXPECT_EQ(shown, (std::vector<std::string>{kNewQuestion, kReboot}));
    EXPECT_GE(fives(), 1);
    EXPECT_EQ(module->Chip(0)->Flash(), Image(file));
}

// Each failure of a newer module's chip shows its boxes, then the chip's; the chips after it are not
// tried and the port is closed.
TEST_F(Ruv8668Load, EachFailureShowsItsMessages) {
    const std::string chip = "Error: Update RUV8001 firmware Error (Chip 1)...";
    const struct {
        const char* label;
        uint8_t command;
        Bytes answer;
        std::vector<std::string> boxes;
    } cases[] = {
        {"Debugon silent", IspMonitor::kDebugon, {}, {"Error: Read Upload ACK Error...", chip}},
        {"Debugon 03 0B F2", IspMonitor::kDebugon, kAltAck, {"Error: Debugon Error...", chip}},
        {"Reset_0 refused",
         IspMonitor::kReset,
         kRefusal,
         {"Error: Reset_0 Error...", "Error: Reset Error...", chip}},
        {"RAMHEX refused",
         IspMonitor::kRamHex,
         kRefusal,
         {"Error: RAMHEX Error...", "Error: Upload RAMHEX.IFO file...", chip}},
        {"Run refused",
         IspMonitor::kRun,
         kRefusal,
         {"Error: Run_0x500 Error...", "Error: Run ISP Error...", chip}},
        {"FlashErase refused",
         IspMonitor::kFlashErase,
         kRefusal,
         {"Error: FlashErase Error...", "Error: FlashErase Error...", chip}},
        {"a block refused", IspMonitor::kUploadFw, kRefusal, {"Error: Upload FW Error...", chip}},
    };
    const FirmwareFile file = Firmware();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Use({});
        module->Chip(0)->Answer(c.command, c.answer);
        EXPECT_FALSE(Run({1, 2}, file));
        std::vector<std::string> boxes = {kNewQuestion};
        boxes.insert(boxes.end(), c.boxes.begin(), c.boxes.end());
        EXPECT_EQ(shown, boxes);
        EXPECT_TRUE(module->Chip(1)->Frames().empty());
    }
}

// The Update button on CB type 5 runs the load; a failure shows the loader's boxes only.
TEST_F(Ruv8668Load, TheUpdateButtonRunsTheLoad) {
    const FirmwareFile file = Firmware();
    Run({1}, file, {IDOK}, true);
    EXPECT_EQ(shown, (std::vector<std::string>{kNewQuestion, kReboot}));
    EXPECT_EQ(module->Chip(0)->Flash(), Image(file));
    Use({});
    module->Chip(0)->Answer(IspMonitor::kUploadFw, kRefusal);
    Run({1}, file, {IDOK}, true);
    EXPECT_EQ(shown, (std::vector<std::string>{kNewQuestion, "Error: Upload FW Error...",
                                               "Error: Update RUV8001 firmware Error (Chip 1)..."}));
}

// The ways out before a chip is loaded: the RAM loader, the path, the conversion, a silent selection,
// and Cancel at either module question (TRUE, nothing sent after the question).
TEST_F(Ruv8668Load, TheWaysOutBeforeAChip) {
    std::remove(dir.file("RAM16HEX.IFO").c_str());
    EXPECT_FALSE(Run({1}, Firmware()));
    EXPECT_EQ(shown, (std::vector<std::string>{"Error: Can not open RAM16HEX.IFO file..."}));
    EXPECT_TRUE(board.Chunks().empty());
    FileOf("RAM16HEX.IFO", Data(600, 9));

    EXPECT_FALSE(Run({1}, FirmwareFile{}));
    EXPECT_EQ(shown, (std::vector<std::string>{kNewQuestion, "Error: Firmwarename error..."}));
    const std::string missing = dir.file("missing.hex");
    EXPECT_FALSE(Run({1}, FirmwareFile{missing, "missing.hex", "hex"}));
    EXPECT_EQ(shown, (std::vector<std::string>{kNewQuestion, "Error: Open " + missing + " error!!"}));

    // The selection: no answer at all; acknowledged without "IROM", then no answer; "IROM" twice
    // missing (its bytes traced).
    const std::string chip = "Error: Update RUV8001 firmware Error (Chip 1)...";
    const struct {
        Ruv8668Fault fault;
        std::vector<std::string> boxes;
    } selections[] = {
        {Ruv8668Fault::Silent, {kNewQuestion, "Error: Select Chip Error..."}},
        {Ruv8668Fault::NoIromThenSilent, {kNewQuestion, "Error: Select Chip 1 Error (Chip 1)...", chip}},
        {Ruv8668Fault::NoIrom, {kNewQuestion, "Error: Enter IROM Mode Error (Chip 1)...", chip}},
    };
    for (const auto& c : selections) {
        SCOPED_TRACE(int(c.fault));
        Use({}, c.fault);
        EXPECT_FALSE(Run({1}, Firmware()));
        EXPECT_EQ(shown, c.boxes);
        EXPECT_TRUE(module->Chip(0)->Frames().empty());
    }
    ASSERT_EQ(Traced("lentol").size(), 1u);
    EXPECT_EQ(Traced("lentol")[0].rfind("lentol 13 --  d a 42 4f 4f 54", 0), 0u) << Traced("lentol")[0];
}

TEST_F(Ruv8668Load, CancelAtEitherQuestionSendsNothingMore) {
    for (bool newModule : {true, false}) {
        SCOPED_TRACE(newModule);
        Ruv8668Options o;
        o.newModule = newModule;
        Use(o);
        EXPECT_TRUE(Run({1}, Firmware(), {IDCANCEL}));
        EXPECT_EQ(shown, (std::vector<std::string>{newModule ? kNewQuestion : kOldQuestion}));
        const Bytes query = {0x55, 0xAA, 0x2F, 0xD0, 0x02, 0xFD, 0xFF, 0xFF, 0x00};
        EXPECT_EQ(board.Received(), query) << "the version query alone";
    }
}

// An old module that answers only at 9600 baud is found on the fourth rate, after the 18 bytes of
// 0xFF at 38400; chip 1 is loaded at 115200.
TEST_F(Ruv8668Load, AnOldModuleIsFoundOnTheFourthRate) {
    Ruv8668Options o;
    o.newModule = false;
    o.rate = 9600;
    o.wakeRun = true;
    Use(o);
    const FirmwareFile file = Firmware();
    EXPECT_TRUE(Run({1, 2}, file));
    EXPECT_EQ(shown, (std::vector<std::string>{kOldQuestion, kReboot}));
    // The module's line thread records the restart once it has read it: waited for, not timed.
    for (int n = 0; n < 1000 && module->Events().size() < 3; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(module->Events(), (std::vector<std::string>{"probe at 9600", "route 0 at 9600", "restart 0"}));
    EXPECT_EQ(Rates(), (std::vector<int>{57600, 115200, 57600, 38400, 9600, 115200}));
    const Bytes at38400 = board.Received(38400);
    ASSERT_GE(at38400.size(), 18u);
    EXPECT_EQ(Bytes(at38400.begin(), at38400.begin() + 18), Bytes(18, 0xFF));
    const Bytes image = Image(file);
    EXPECT_EQ(module->Chip(0)->Events(), MonitorEvents(Blocks(image)));
    EXPECT_EQ(module->Chip(0)->Flash(), image);
    EXPECT_EQ(Traced("Upload_8668 len=").size(), Blocks(image));
    EXPECT_EQ(Traced("Old RUV8001U-x Module").size(), 1u);
    EXPECT_EQ(beeps, (std::vector<DWORD>{800050}));
}

// The wake run counts when the probe comes in the same read as its last bytes: the old module then
// answers the probe at its own rate.
TEST(Ruv8668Fake, TheWakeRunCountsWithTheBytesAfterItInOneRead) {
    Ruv8668Options o;
    o.newModule = false;
    o.rate = 9600;
    o.wakeRun = true;
    Ruv8668Module module(o);
    const uint8_t address = ctrl_zol::FrameAddress(o.id, ctrl_zol::kGroupProbe);
    const Bytes probe = {0x55, 0xAA, address, uint8_t(~address), 0x00, 0xFF, 0x00};
    Bytes woken(18, 0xFF);
    woken.insert(woken.end(), probe.begin(), probe.end());
    EXPECT_TRUE(module.OnBytes(woken.data(), woken.size(), 38400, 8).empty());
    EXPECT_FALSE(module.OnBytes(probe.data(), probe.size(), 9600, 8).empty());
    EXPECT_EQ(module.Events(), (std::vector<std::string>{"probe at 9600"}));
}

// One that answers at no rate still gets Debugon at 115200 after all six (14400 too), and the job
// ends with the acknowledgement's box; a file that does not convert sends nothing after Debugon.
TEST_F(Ruv8668Load, AnOldModuleAtNoRateAndAFileThatDoesNotConvert) {
    Ruv8668Options o;
    o.newModule = false;
    o.rate = 4800;
    Use(o);
    EXPECT_FALSE(Run({1}, Firmware()));
    EXPECT_EQ(shown, (std::vector<std::string>{kOldQuestion, "Error: Read Upload ACK Error..."}));
    EXPECT_EQ(Rates(), (std::vector<int>{57600, 115200, 57600, 38400, 9600, 14400, 19200, 115200}));
    const Bytes last = board.Received(115200);
    ASSERT_GE(last.size(), 3u);
    EXPECT_EQ(Bytes(last.end() - 3, last.end()), (Bytes{0x03, 0x09, 0xF4}));

    o.rate = 9600;
    Use(o);
    const std::string missing = dir.file("missing.hex");
    EXPECT_FALSE(Run({1}, FirmwareFile{missing, "missing.hex", "hex"}));
    EXPECT_EQ(shown, (std::vector<std::string>{kOldQuestion, "Error: Open " + missing + " error!!"}));
    EXPECT_EQ(module->Chip(0)->Events(), (std::vector<std::string>{"Debugon"}));
}

// Whatever the layout, the chip's flash holds each byte of the file at its own address. The
// version text, in bank 2, gives the file its date.
class Ruv8668Layouts : public Ruv8668Load, public ::testing::WithParamInterface<HexLayout> {};

TEST_P(Ruv8668Layouts, TheChipHoldsEveryByteAtItsAddress) {
    const std::string version = "V1.02.20a10x12x2009", end = ":00000001FF\n";
    std::string text = GetParam().text;
    text.replace(text.rfind(end), end.size(),
                 HexLine(0, 4, {0, 2}) + HexLine(0, 0, std::vector<int>(version.begin(), version.end())) +
                     end);
    const FirmwareFile file = Chosen("KV-RUV8001-8668.hex", Bytes(text.begin(), text.end()));
    EXPECT_TRUE(Run({1}, file));
    EXPECT_EQ(shown, (std::vector<std::string>{kNewQuestion, kReboot}));
    const Bytes flash = module->Chip(0)->Flash();
    ASSERT_FALSE(flash.empty());
    EXPECT_TRUE(FlashHoldsTheFile(dir.path(), file.path, FileOf("chip_flash.bin", flash), 0xFF));
}

INSTANTIATE_TEST_SUITE_P(Layouts, Ruv8668Layouts, ::testing::ValuesIn(HexLayouts()),
                         [](const ::testing::TestParamInfo<HexLayout>& p) {
                             return std::string(p.param.label);
                         });

} // namespace ruv8668_loader_tests
} // namespace firmware_test
