// The Ostrell control boards' ISP monitor road on a pseudo-terminal, against the monitor fake: the
// frames it took, its RAM and flash afterwards, each refusal's message and the acknowledgement waits.
#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "firmware/version_search.h"
#include "hex_lines.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "upload_fixture.h"
#include "zolemu/isp_monitor.h"

namespace firmware_test {
namespace isp_monitor_tests {

namespace {

using zolemu::IspMonitor;

const Bytes kAck = {0x03, 0x0C, 0xF1};
const Bytes kAltAck = {0x03, 0x0B, 0xF2};
const Bytes kRefusal = {0x03, 0x0C, 0xF0};

// 400 bytes of firmware from address 0.
std::string FirmwareHex() {
    std::string text = HexLine(0, 4, {0, 0});
    for (int at = 0; at < 400; at += 16) {
        std::vector<int> data;
        for (int i = at; i < std::min(at + 16, 400); ++i)
            data.push_back((i * 11 + 5) & 0xFF);
        text += HexLine(at, 0, data);
    }
    return text + ":00000001FF\n";
}

} // namespace

class IspMonitorLoad : public UploadTest {
  protected:
    void SetUp() override {
        UploadTest::SetUp();
        savedSoftwareDir = G_SoftwareDir;
        G_SoftwareDir = dir.path();
        loader = Data(600, 9);
        FileOf("RAMHEX.IFO", loader);
        FileOf("ISP4U.IFO", Data(300, 4));
        monitor = std::make_shared<IspMonitor>();
        board.SetDevice(monitor);
        ASSERT_TRUE(PlugSerialLine(board, kCom));
        SetBeepHook([this](DWORD f, DWORD ms) { beeps.push_back(f * 1000 + ms); });
        road_ = Road::Serial;
    }
    void TearDown() override {
        SetBeepHook(nullptr);
        board.Stop();
        G_SoftwareDir = savedSoftwareDir;
        UploadTest::TearDown();
    }

    // UpdateOstrellISP for CB type `cbType` at 115200 baud, the polls on the library's test clock, each
    // letting the monitor answer what came.
    BOOL Run(int cbType, const FirmwareFile& file, int moduleStyle = 0) {
        const ctrl_zol::port::RecordSleepsOnThisThread polls([this](int) { board.DeliverPending(); });
        const FakeClock clock;
        return Member(moduleStyle, [&](D_UpdataBIOS& d) {
            d.m_SelFirmware = cbType;
            d.m_BaudRate = 1;
            d.m_CBCom.SetCurSel(kCom - 1);
            d.m_Files[cbType == 9 ? kOstrell4UCB : kOstrellCB] = file;
            return d.UpdateOstrellISP();
        });
    }
    FirmwareFile Firmware(const std::string& name = "KV-Ostrell-CB-1.hex") {
        const std::string text = FirmwareHex();
        return Chosen(name, Bytes(text.begin(), text.end()));
    }
    static std::vector<std::string> Texts(const guikit::DialogAnswers& boxes) {
        std::vector<std::string> out;
        for (const auto& a : boxes.Asked())
            out.push_back(a.caption + ": " + a.text);
        return out;
    }

    std::string savedSoftwareDir;
    Bytes loader;
    std::shared_ptr<IspMonitor> monitor;
    zolemu::SerialModule board{zolemu::SerialModuleOptions{115200, zolemu::LineRole::Device}};
    std::vector<DWORD> beeps;
};

TEST(RamHexFrame, FourBytesAt0x0580) {
    const unsigned char bytes[] = {1, 2, 3, 4};
    EXPECT_EQ(RamHexFrame(0x0580, bytes, 4),
              (std::vector<unsigned char>{0x09, 0x13, 0x05, 0x80, 1, 2, 3, 4, 0x55}));
}

// CB type 4: the 600-byte RAM loader as frames of 250, 250 and 100 bytes from 0x0580, Run_0x580, the
// erase, every block of the converted image, Reset_1; the fake's RAM holds the loader and its flash
// the block image.
TEST_F(IspMonitorLoad, Type4LoadsTheRamLoaderAndTheBlockImage) {
    const FirmwareFile file = Firmware();
    guikit::DialogAnswers boxes;
    EXPECT_TRUE(Run(4, file));
    EXPECT_TRUE(monitor->WaitReset1(2000));
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Warning: Reboot module..."}));
    EXPECT_EQ(beeps, (std::vector<DWORD>{800050}));
    const Bytes image = ReadWholeFile(ConvertedFilePath(file.name, ".bin"));
    size_t blocks = 0;
    for (size_t at = 0; at + 12 <= image.size(); at += 12 + Be32(image, at + 4))
        ++blocks;
    std::vector<std::string> events = {"Debugon", "Reset_0",  "RAMHEX",    "RAMHEX",
                                       "RAMHEX",  "Run 0580", "FlashErase"};
    events.insert(events.end(), blocks, "Upload FW");
    events.push_back("Reset_1");
    EXPECT_EQ(monitor->Events(), events);
    EXPECT_EQ(monitor->BadFrames(), 0);
    const auto frames = monitor->Frames();
    ASSERT_GE(frames.size(), 5u);
    const struct {
        size_t length;
        uint16_t address;
    } ramhex[] = {{0xFF, 0x0580}, {0xFF, 0x067A}, {105, 0x0774}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[2 + i].size(), ramhex[i].length);
        EXPECT_EQ(frames[2 + i][0], ramhex[i].length);
        EXPECT_EQ(frames[2 + i][2] << 8 | frames[2 + i][3], ramhex[i].address);
    }
    const auto ram = monitor->Ram();
    ASSERT_EQ(ram.size(), loader.size());
    for (size_t i = 0; i < loader.size(); ++i)
        ASSERT_EQ(ram.at(static_cast<uint16_t>(0x0580 + i)), loader[i]) << i;
    EXPECT_EQ(monitor->Flash(), image);
    EXPECT_FALSE(G_ZOLNet[1].m_hComm.IsOpen());
}

// Each refusal or silence ends the job with its messages and the port closed.
TEST_F(IspMonitorLoad, EachFailingStepShowsItsMessages) {
    const struct {
        const char* label;
        uint8_t command;
        Bytes answer;
        std::vector<std::string> boxes;
    } cases[] = {
        {"Debugon silent", IspMonitor::kDebugon, {}, {"Error: Read Upload ACK Error..."}},
        {"Debugon 03 0B F2", IspMonitor::kDebugon, kAltAck, {"Error: Debugon Error..."}},
        {"Reset_0 03 0B F2", IspMonitor::kReset, kAltAck, {"Warning: Reboot module..."}},
        {"Reset_0 refused",
         IspMonitor::kReset,
         kRefusal,
         {"Error: Reset_0 Error...", "Error: Reset Error..."}},
        {"RAMHEX refused",
         IspMonitor::kRamHex,
         kRefusal,
         {"Error: RAMHEX Error...", "Error: Upload RAMHEX.IFO file..."}},
        {"Run refused", IspMonitor::kRun, kRefusal, {"Error: Run_0x580 Error...", "Error: Run ISP Error..."}},
        {"FlashErase refused",
         IspMonitor::kFlashErase,
         kRefusal,
         {"Error: FlashErase Error...", "Error: Flash Erase Error..."}},
        {"a block refused", IspMonitor::kUploadFw, kRefusal, {"Error: Upload FW Error..."}},
    };
    const FirmwareFile file = Firmware();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        monitor = std::make_shared<IspMonitor>();
        monitor->Answer(c.command, c.answer);
        board.SetDevice(monitor);
        guikit::DialogAnswers boxes;
        const BOOL ok = Run(4, file);
        EXPECT_EQ(Texts(boxes), c.boxes);
        EXPECT_EQ(ok != 0, c.boxes.back() == "Warning: Reboot module...");
        EXPECT_EQ(monitor->WaitReset1(ok ? 2000 : 0), ok != 0);
        const auto events = monitor->Events();
        EXPECT_EQ(!events.empty() && events.back() == "Reset_1", ok != 0);
    }
}

// The Update button on CB type 4 runs the monitor road; the dispatcher's box follows a failure.
TEST_F(IspMonitorLoad, TheUpdateButtonRunsTheLoadAndReportsItsFailure) {
    const FirmwareFile file = Firmware();
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        monitor = std::make_shared<IspMonitor>();
        if (refused) monitor->Answer(IspMonitor::kFlashErase, kRefusal);
        board.SetDevice(monitor);
        const ctrl_zol::port::RecordSleepsOnThisThread polls([this](int) { board.DeliverPending(); });
        const FakeClock clock;
        guikit::DialogAnswers boxes;
        Member(0, [&](D_UpdataBIOS& d) {
            d.m_SelType = 0;
            d.m_SelFirmware = 4;
            d.m_BaudRate = 1;
            d.m_CBCom.SetCurSel(kCom - 1);
            d.m_Files[kOstrellCB] = file;
            d.OnBiosupdate();
            return TRUE;
        });
        const std::vector<std::string> expected =
            refused ? std::vector<std::string>{"Error: FlashErase Error...", "Error: Flash Erase Error...",
                                               "Error: Update Ostrell firmware Error!!..."}
                    : std::vector<std::string>{"Warning: Reboot module..."};
        EXPECT_EQ(Texts(boxes), expected);
    }
}

// The file and the RAM loader are checked before anything is opened.
TEST_F(IspMonitorLoad, AWrongFileOrAMissingRamLoaderStopsBeforeThePort) {
    guikit::DialogAnswers boxes;
    EXPECT_FALSE(Run(4, Chosen("KV-Ostrell-CB-1.bin", Data(10))));
    std::remove(dir.file("RAMHEX.IFO").c_str());
    EXPECT_FALSE(Run(4, Firmware()));
    FileOf("RAMHEX.IFO", Data(0xFA81)); // 0x0580 + 0xFA81 passes 0x10000
    EXPECT_FALSE(Run(4, Firmware()));
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Error: Check firmware file again...",
                                                      "Error: Can not open RAMHEX.IFO file...",
                                                      "Error: Can not open RAMHEX.IFO file..."}));
    EXPECT_TRUE(monitor->Frames().empty());
}

// A ".bin" that cannot be replaced: the box names it and the port is not touched, so the older image
// that stays there is not sent.
TEST_F(IspMonitorLoad, ABinThatCannotBeReplacedStopsBeforeThePort) {
    for (int type : {4, 9}) {
        SCOPED_TRACE(type);
        const FirmwareFile file = Firmware(type == 9 ? "KV-Ostrell4U1v-MB-1.hex" : "KV-Ostrell-CB-1.hex");
        const std::string bin = ConvertedFilePath(file.name, ".bin");
        std::filesystem::create_directories(bin);
        guikit::DialogAnswers boxes;
        EXPECT_FALSE(Run(type, file));
        std::filesystem::remove(bin);
        ASSERT_FALSE(Texts(boxes).empty());
        EXPECT_EQ(Texts(boxes)[0], "Error: Can not write " + bin + " file...");
        EXPECT_TRUE(monitor->Frames().empty());
        EXPECT_TRUE(board.Chunks().empty());
    }
}

// CB type 9 loads "ISP4U.IFO" at 0x0500 and runs it with Run_0x500; on a module of style 6 an answer
// of five bytes that begins with the acknowledgement passes.
TEST_F(IspMonitorLoad, Type9RunsFrom0x0500AndStyle6TakesALongerRunAnswer) {
    monitor->Answer(IspMonitor::kRun, {0x03, 0x0C, 0xF1, 0x00, 0x00});
    guikit::DialogAnswers boxes;
    EXPECT_TRUE(Run(9, Firmware("KV-Ostrell4U-CB-1.HEX"), 6));
    const auto events = monitor->Events();
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events[4], "Run 0500");
    EXPECT_EQ(monitor->Frames()[2][2] << 8 | monitor->Frames()[2][3], 0x0500);
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Warning: Reboot module..."}));
}

// ReadIspAck waits 1000 polls for FlashErase and 5000 for the others; too few bytes say so (the
// monitor has been sent nothing, so it stays silent).
TEST_F(IspMonitorLoad, TheAcknowledgementWaitsCountTheirPolls) {
    const struct {
        const char* name;
        int polls;
    } cases[] = {{"FlashErase", 1001}, {"Reset_0", 5001}, {"RAMHEX", 5001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        guikit::DialogAnswers boxes;
        int polls = 0;
        Member(0, [&](D_UpdataBIOS& d) {
            CZOL_Net link;
            EXPECT_TRUE(link.OpenCOM_IPConverter(kCom, 115200));
            const ctrl_zol::port::RecordSleepsOnThisThread clock;
            EXPECT_FALSE(d.ReadIspAck(link, c.name));
            polls = clock.Count(50);
            link.CloseCOM();
            return TRUE;
        });
        EXPECT_EQ(polls, c.polls);
        EXPECT_EQ(Texts(boxes),
                  (std::vector<std::string>{std::string("Error: Read ") + c.name + " ACK Error..."}));
    }
}

} // namespace isp_monitor_tests
} // namespace firmware_test
