// The RUV8001U MCU's boot loader road on a pseudo-terminal, against the boot-loader fake: the
// control-line entry, the records in order, the echo rule, the data records and the messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/port/serial_port.h"
#include "firmware/mcu_isp_records.h"
#include "hex_lines.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "upload_fixture.h"
#include "zolemu/mcu_boot_loader.h"

namespace firmware_test {
namespace mcu_isp_loader_tests {

namespace {

using zolemu::McuBootFault;
using zolemu::McuBootLoader;

std::mutex g_mutex;
std::vector<std::string> g_events; // the modem lines and the console's pauses, in order
zolemu::SerialModule* g_board = nullptr;

// A rate change: the boot loader first takes what came at the old rate.
void OnRate(int, int) {
    zolemu::SerialModule* board = nullptr;
    {
        std::lock_guard lock(g_mutex);
        board = g_board;
    }
    if (board) board->DeliverPending();
}

void OnLine(int, ctrl_zol::port::ModemLine line, bool on) {
    std::lock_guard lock(g_mutex);
    g_events.push_back(std::string(line == ctrl_zol::port::ModemLine::DTR ? "DTR" : "RTS") +
                       (on ? " on" : " off"));
}

// One record line with its checksum, ending in CR LF.
std::string Record(int address, const std::vector<int>& data, int type = 0) {
    std::string line = HexLine(address, type, data);
    line.back() = '\r';
    return line + "\n";
}

// 64 bytes from `address`, in records of 16.
std::string HexBlock(int address, int value) {
    std::string text;
    for (int at = address; at < address + 64; at += 16)
        text += Record(at, std::vector<int>(16, value));
    return text;
}

} // namespace

class McuIspLoad : public UploadTest {
  protected:
    void SetUp() override {
        UploadTest::SetUp();
        boot = std::make_shared<McuBootLoader>();
        board.SetDevice(boot);
        ASSERT_TRUE(PlugSerialLine(board, kCom));
        {
            std::lock_guard lock(g_mutex);
            g_events.clear();
            g_board = &board;
        }
        ctrl_zol::port::SetModemLineHook(OnLine);
        ctrl_zol::port::SetRateHook(OnRate);
        SetBeepHook([this](DWORD f, DWORD ms) { beeps.push_back(f * 1000 + ms); });
        road_ = Road::Serial;
    }
    void TearDown() override {
        SetBeepHook(nullptr);
        ctrl_zol::port::SetModemLineHook(nullptr);
        ctrl_zol::port::SetRateHook(nullptr);
        {
            std::lock_guard lock(g_mutex);
            g_board = nullptr;
        }
        board.Stop();
        UploadTest::TearDown();
    }
    BOOL Run(const std::string& path, int com = kCom) {
        const ctrl_zol::port::RecordSleepsOnThisThread polls([this](int) { board.DeliverPending(); });
        FakeClock clock;
        clock.OnSleep([](DWORD ms) {
            std::lock_guard lock(g_mutex);
            g_events.push_back("sleep " + std::to_string(ms));
        });
        return Member(0, [&](D_UpdataBIOS& d) {
            d.m_CBCom.SetCurSel(com - 1);
            d.m_Files[kMCU] = {path, "KV-RUV8001U-MCU.hex", "hex"};
            return d.UpdateMCU8051();
        });
    }
    std::string HexFile(const std::string& text) {
        return FileOf("KV-RUV8001U-MCU.hex", Bytes(text.begin(), text.end()));
    }
    static std::vector<std::string> Texts(const guikit::DialogAnswers& boxes) {
        std::vector<std::string> out;
        for (const auto& a : boxes.Asked())
            out.push_back(a.caption + ": " + a.text);
        return out;
    }
    // The records the console sends before the data records, and after them.
    static std::vector<std::string> Before() {
        std::vector<std::string> r = G_MCUIspOpen;
        for (const auto* t : {&G_MCUIspErase1, &G_MCUIspErase2, &G_MCUIspEraseUsed})
            r.insert(r.end(), t->begin(), t->end());
        return r;
    }
    static std::vector<std::string> After() {
        std::vector<std::string> r = G_MCUIspHexEnd;
        r.insert(r.end(), G_MCUIspConfig.begin(), G_MCUIspConfig.end());
        return r;
    }

    std::shared_ptr<McuBootLoader> boot;
    zolemu::SerialModule board{zolemu::SerialModuleOptions{0, zolemu::LineRole::Device}};
    std::vector<DWORD> beeps;
};

// The entry by the control lines and the preamble, 'U' at 9600 baud and 8 data bits, then every
// record in table order; the data records run to the last block a record touched, the all-zero block
// 2 included; the flash model equals the image.
TEST_F(McuIspLoad, TheBootLoaderSeesTheEntryTheRecordsAndTheImage) {
    const std::string hex = HexBlock(0x00, 0x11) + HexBlock(0x40, 0x01) + HexBlock(0x80, 0x00) +
                            HexBlock(0xC0, 0x33) + Record(0x1E00, {9, 9}) + Record(0, {0x12, 0x34}, 4) +
                            ":00000001FF\r\n";
    guikit::DialogAnswers boxes;
    EXPECT_TRUE(Run(HexFile(hex)));
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Warning: Update RUV8001U-MCU(8051) Success!!"}));
    EXPECT_EQ(beeps, (std::vector<DWORD>{800050}));
    const std::vector<std::string> entry = {"sleep 280", "RTS off",   "DTR off",   "sleep 80", "DTR on",
                                            "RTS on",    "sleep 280", "RTS off",   "DTR off",  "sleep 1200",
                                            "DTR on",    "sleep 120", "sleep 300", "RTS on",   "sleep 100"};
    ASSERT_GE(g_events.size(), entry.size());
    EXPECT_EQ(std::vector<std::string>(g_events.begin(), g_events.begin() + long(entry.size())), entry);
    EXPECT_TRUE(boot->Entered());
    EXPECT_TRUE(boot->Synchronised());
    EXPECT_EQ(board.LineBaud(), 9600);

    std::string ones;
    for (int i = 0; i < 64; ++i)
        ones += "01";
    const std::string block1 = ":40004000" + ones + "40";
    ASSERT_EQ(block1.size(), 139u);
    const auto records = boot->Records();
    ASSERT_EQ(records.size(), Before().size() + 4 + After().size());
    EXPECT_EQ(std::vector<std::string>(records.begin(), records.begin() + long(Before().size())), Before());
    EXPECT_EQ(records[Before().size() + 1], block1);
    EXPECT_EQ(records[Before().size() + 2], ":40008000" + std::string(128, '0') + "40"); // all zero, sent
    EXPECT_EQ(std::vector<std::string>(records.end() - long(After().size()), records.end()), After());
    const auto flash = boot->Flash();
    for (int a = 0; a < 0x100; ++a)
        ASSERT_EQ(flash[size_t(a)], a < 0x40 ? 0x11 : a < 0x80 ? 0x01 : a < 0xC0 ? 0x00 : 0x33) << a;
    EXPECT_EQ(flash[0x100], 0xFF);
    EXPECT_FALSE(G_ZOLNet[1].m_hComm.IsOpen());
    EXPECT_TRUE(PortFree());
}

// A record at 0x1DF8 with 16 bytes fills only up to 0x1DFF: the last block, 119, is the last sent.
TEST_F(McuIspLoad, ARecordAtTheImageEndIsCut) {
    guikit::DialogAnswers boxes;
    std::vector<int> bytes(16);
    for (int i = 0; i < 16; ++i)
        bytes[size_t(i)] = 0xA0 + i;
    EXPECT_TRUE(Run(HexFile(Record(0x1DF8, bytes) + ":00000001FF\r\n")));
    const auto records = boot->Records();
    ASSERT_EQ(records.size(), Before().size() + 120 + After().size());
    const std::string last = records[Before().size() + 119];
    EXPECT_EQ(last.substr(0, 9), ":401DC000");
    EXPECT_EQ(last.substr(1 + 8 + 2 * 56, 16), "A0A1A2A3A4A5A6A7");
    const auto flash = boot->Flash();
    EXPECT_EQ(flash[0x1DFF], 0xA7);
}

// The fixed records carry checksums that hold, recomputed by Python from their digits.
TEST(McuIspRecords, EveryFixedRecordsChecksumHolds) {
    std::string list;
    size_t n = 0;
    for (const auto* t : {&G_MCUIspOpen, &G_MCUIspErase1, &G_MCUIspErase2, &G_MCUIspEraseUsed,
                          &G_MCUIspHexEnd, &G_MCUIspConfig})
        for (const std::string& r : *t) {
            list += r + " ";
            ++n;
        }
    EXPECT_EQ(n, 45u);
    const std::string command = "/usr/bin/python3 -c \"import sys; print(sum(1 for r in sys.argv[1:] if "
                                "r[0] == ':' and sum(bytes.fromhex(r[1:])) % 256 == 0 and "
                                "len(r) == 11 + 2 * int(r[1:3], 16)))\" " +
                                list;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    unsigned good = 0;
    EXPECT_EQ(std::fscanf(p, "%u", &good), 1);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(good, n);
}

// Each step's failure shows its message and sends nothing after it; an echo that only has the wrong
// characters still passes, since the loader's answer is judged by its dot and line end.
TEST_F(McuIspLoad, EachFailingStepShowsItsMessage) {
    const int data = static_cast<int>(Before().size());
    const struct {
        const char* label;
        McuBootFault fault;
        int from;
        const char* box;
    } cases[] = {
        {"no echo in ERASE1", McuBootFault::NoEcho, 3, "Error: ERASE1 Error..."},
        {"silent in ERASEUSED", McuBootFault::Silent, 29, "Error: ERASEUSED Error..."},
        {"no echo of a data record", McuBootFault::NoEcho, data, "Error: FW Write Error..."},
        {"no echo of the end", McuBootFault::NoEcho, data + 1, "Error: HEXFILE Write Error..."},
        {"no echo of the configuration", McuBootFault::NoEcho, data + 6, "Error: CONFIG Error..."},
        {"a wrong echo", McuBootFault::WrongEcho, 3, "Warning: Update RUV8001U-MCU(8051) Success!!"},
    };
    const std::string path = HexFile(HexBlock(0, 0x5A) + ":00000001FF\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        boot = std::make_shared<McuBootLoader>();
        boot->SetFault(c.fault, c.from);
        board.SetDevice(boot);
        guikit::DialogAnswers boxes;
        const BOOL ok = Run(path);
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{c.box}));
        EXPECT_EQ(ok != 0, c.fault == McuBootFault::WrongEcho);
        EXPECT_TRUE(PortFree());
        if (!ok) {
            EXPECT_EQ(boot->Records().size(), size_t(c.from + 1));
        }
    }
}

// The file and the port before the boot loader: no record is sent, and the line is let go.
TEST_F(McuIspLoad, FileAndPortFailuresComeFirst) {
    guikit::DialogAnswers boxes;
    EXPECT_FALSE(Run(""));
    EXPECT_FALSE(Run(dir.file("missing.hex")));
    EXPECT_FALSE(Run(HexFile(HexBlock(0, 1) + ":0400000011223344AA\r\n"))); // a checksum that does not hold
    setenv("QUILLON_COM9", dir.file("no-such-line").c_str(), 1);
    EXPECT_FALSE(Run(HexFile(HexBlock(0, 1)), 9));
    unsetenv("QUILLON_COM9");
    board.SetDevice(nullptr); // nothing answers 'U'
    EXPECT_FALSE(Run(HexFile(HexBlock(0, 1))));
    EXPECT_TRUE(PortFree());
    EXPECT_EQ(Texts(boxes),
              (std::vector<std::string>{"Error: Get firmware path error...", "Error: Read firmware error...",
                                        "Error: Read firmware error...", "Error: Open RS232 Error...",
                                        "Error: Entry ISP Mode Error..."}));
    EXPECT_TRUE(boot->Records().empty());
}

// A file that places no byte would leave the MCU erased and empty: it is refused before the port
// opens, whether it holds no data record or its lines do not end in CR LF.
TEST_F(McuIspLoad, AFileThatPlacesNoByteSendsNothing) {
    std::string lineFeeds = HexBlock(0, 0x5A) + ":00000001FF\r\n";
    for (size_t at; (at = lineFeeds.find('\r')) != std::string::npos;)
        lineFeeds.erase(at, 1);
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"the end record alone", ":00000001FF\r\n"},
        {"lines ending in LF alone", lineFeeds},
        {"data past the image only", Record(0x1E00, {1, 2, 3, 4}) + ":00000001FF\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        boot = std::make_shared<McuBootLoader>();
        board.SetDevice(boot);
        guikit::DialogAnswers boxes;
        EXPECT_FALSE(Run(HexFile(c.text)));
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Error: Read firmware error..."}));
        EXPECT_FALSE(boot->Entered());
        EXPECT_TRUE(boot->Records().empty());
    }
}

} // namespace mcu_isp_loader_tests
} // namespace firmware_test
