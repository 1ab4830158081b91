// The C20 and C21 control boards' ROM loader burn on a pseudo-terminal, against the loader fake: the
// exchange as the fake saw it, the banks it holds afterwards, the retries, the pacing and the boxes.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/trace_viewer.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/port/serial_port.h"
#include "firmware/version_search.h"
#include "hex_lines.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "upload_fixture.h"
#include "zolemu/rom_loader.h"

namespace firmware_test {
namespace rom_loader_tests {

namespace {

std::mutex g_lineMutex;
zolemu::SerialModule* g_line = nullptr;
std::vector<bool> g_dtr;

// The port layer's DTR changes: recorded, and each pulse's end passed to the fake behind the line.
void OnDtr(int, bool on) {
    zolemu::SerialModule* line = nullptr;
    {
        std::lock_guard lock(g_lineMutex);
        g_dtr.push_back(on);
        line = g_line;
    }
    if (!on && line) line->ControlLinePulse();
}

// A HEX file of bank 0 (41 bytes), bank 0x40 (2500 bytes) and bank 0x41 (26 bytes, from 0x10), with
// extra banks where asked.
std::string HexText(const std::vector<int>& extraBanks = {}) {
    std::string text;
    auto bytes = [&](int bank, int from, int count, int seed) {
        text += HexLine(0, 4, {0, bank});
        for (int at = from; at < from + count; at += 16) {
            std::vector<int> data;
            for (int i = at; i < std::min(at + 16, from + count); ++i)
                data.push_back((i * 7 + seed) & 0xFF);
            text += HexLine(at, 0, data);
        }
    };
    bytes(0, 0, 41, 1);
    bytes(0x40, 0, 2500, 2);
    bytes(0x41, 0x10, 10, 3);
    for (int b : extraBanks)
        bytes(b, 0, 20, 4);
    return text + ":00000001FF\n";
}

struct TbinRecord {
    int bank;
    std::vector<uint8_t> data;
    uint16_t crc;
};

std::vector<TbinRecord> Records(const std::vector<uint8_t>& image) {
    std::vector<TbinRecord> out;
    for (size_t at = 0; at + 5 <= image.size();) {
        const size_t n = size_t(image[at + 3] | image[at + 4] << 8) + 1;
        TbinRecord r{image[at + 2],
                     std::vector<uint8_t>(image.begin() + long(at + 5), image.begin() + long(at + 5 + n)),
                     static_cast<uint16_t>(image[at + 5 + n] | image[at + 6 + n] << 8)};
        out.push_back(r);
        at += 5 + n + 2;
    }
    return out;
}

} // namespace

class RomLoaderBurn : public UploadTest {
  protected:
    void SetUp() override {
        UploadTest::SetUp();
        loader = std::make_shared<zolemu::RomLoader>();
        board.SetDevice(loader);
        ASSERT_TRUE(PlugSerialLine(board, kCom));
        {
            std::lock_guard lock(g_lineMutex);
            g_line = &board;
            g_dtr.clear();
        }
        ctrl_zol::port::SetDtrHook(OnDtr);
        SetBeepHook([this](DWORD f, DWORD ms) { beeps.push_back(f * 1000 + ms); });
        road_ = Road::Serial; // the loader answers on its own thread
    }
    void TearDown() override {
        SetBeepHook(nullptr);
        ctrl_zol::port::SetDtrHook(nullptr);
        {
            std::lock_guard lock(g_lineMutex);
            g_line = nullptr;
        }
        board.Stop();
        UploadTest::TearDown();
    }

    // Runs `member` with the CB settings at 115200 baud and Delay index `delay`; the library's polls
    // on the test clock, each letting the loader answer what came however busy the machine, the
    // console's pauses on a fake clock.
    BOOL Run(const std::function<BOOL(D_UpdataBIOS&)>& member, int delay = 0) {
        const ctrl_zol::port::RecordSleepsOnThisThread polls([this](int) { board.DeliverPending(); });
        BOOL result = Member(0, [&](D_UpdataBIOS& d) {
            d.m_BaudRate = 1;
            d.m_CBCom.SetCurSel(kCom - 1);
            d.m_Delays.SetCurSel(delay);
            return member(d);
        });
        pollCount = polls.Count(50);
        return result;
    }
    BOOL RunC21(const FirmwareFile& file, int delay = 0) {
        return Run(
            [&](D_UpdataBIOS& d) {
                d.m_Files[kC21] = file;
                return d.C21();
            },
            delay);
    }
    FirmwareFile Hex(const std::string& name, const std::string& text) {
        return Chosen(name, Bytes(text.begin(), text.end()));
    }
    std::vector<TbinRecord> Tbin(const std::string& name) {
        return Records(ReadWholeFile(ConvertedFilePath(name, ".tbin")));
    }
    static std::vector<std::string> Texts(const guikit::DialogAnswers& boxes) {
        std::vector<std::string> out;
        for (const auto& a : boxes.Asked())
            out.push_back(a.caption + ": " + a.text);
        return out;
    }

    std::shared_ptr<zolemu::RomLoader> loader;
    zolemu::SerialModule board{zolemu::SerialModuleOptions{115200, zolemu::LineRole::Device}};
    std::vector<DWORD> beeps;
    int pollCount = 0;
};

// C21: every bank erased (bank 0 never), selected, loaded and checked; then the firmware started. The
// fake's banks equal the bank image's records.
TEST_F(RomLoaderBurn, C21BurnsEveryBankThenStartsTheFirmware) {
    const FirmwareFile file = Hex("KV-C21-1.HEX", HexText());
    const FakeClock clock;
    guikit::DialogAnswers boxes;
    TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    std::vector<std::string> traced;
    {
        TraceViewer viewer;
        EXPECT_TRUE(RunC21(file));
        for (const std::string& line : viewer.Lines())
            for (const char* head : {"Running", "DallasReset", "Open ", "BurnTbin", "Reboot", "C21()"})
                if (line.rfind(head, 0) == 0) traced.push_back(line);
    }
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(traced, (std::vector<std::string>{"Running C21() ....", "DallasReset OK....",
                                                "Open " + ConvertedFilePath(file.name, ".tbin") + " OK....",
                                                "BurnTbin 0 ...", "BurnTbin 0 OK....", "BurnTbin 40 ...",
                                                "BurnTbin 40 OK....", "BurnTbin 41 ...", "BurnTbin 41 OK....",
                                                "Reboot module...", "C21() OK...."}));
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Warning: Reboot module..."}));
    EXPECT_EQ(beeps, (std::vector<DWORD>{800050}));
    const std::vector<std::string> exchange = loader->Exchange();
    const std::vector<std::string> bank0 = {"reset",   "reset", "reset", "B0",       "T1 0 0",
                                            "data 41", "reset", "B0",    "C 0 0028", "reset"};
    const std::vector<std::string> bank40 = {"reset",  "reset",     "Z40",   "Y",   "reset",    "B40",
                                             "T1 0 0", "data 2500", "reset", "B40", "C 0 09C3", "reset"};
    const std::vector<std::string> bank41 = {"reset",  "reset",   "Z41",   "Y",   "reset",    "B41",
                                             "T1 0 0", "data 26", "reset", "B41", "C 0 0019", "reset"};
    std::vector<std::string> expected = {"reset", "reset"}; // the connect and the second reset
    for (const auto* part : {&bank0, &bank40, &bank41})
        expected.insert(expected.end(), part->begin(), part->end());
    expected.insert(expected.end(), {"reset", "E"});
    EXPECT_EQ(exchange, expected);
    EXPECT_TRUE(loader->Started());
    EXPECT_EQ(loader->ErasedBanks(), (std::vector<std::string>{"40", "41"}));
    const auto records = Tbin(file.name);
    ASSERT_EQ(records.size(), 3u);
    const auto banks = loader->Banks();
    for (const TbinRecord& r : records) {
        SCOPED_TRACE(r.bank);
        ASSERT_TRUE(banks.count(r.bank));
        EXPECT_EQ(banks.at(r.bank), r.data);
    }
    // Every reset is a DTR pulse before its carriage return.
    EXPECT_EQ(g_dtr.size(), 2u * static_cast<size_t>(loader->Resets()));
    EXPECT_EQ(G_ZOLNet[1].m_hComm.IsOpen(), false);
}

// The loader's CRC of each bank, recomputed with crcmod's "crc-16", is the CRC the bank image stores.
TEST_F(RomLoaderBurn, TheLoadersCrcIsTheStoredCrcByAnOutsideReference) {
    const FirmwareFile file = Hex("KV-C21-2.hex", HexText());
    const FakeClock clock;
    guikit::DialogAnswers boxes;
    ASSERT_TRUE(RunC21(file));
    const auto banks = loader->Banks();
    for (const TbinRecord& r : Tbin(file.name)) {
        SCOPED_TRACE(r.bank);
        const std::string path = dir.file("bank.bin");
        FileOf("bank.bin", banks.at(r.bank));
        const std::string command =
            "/usr/bin/python3 -c \"import crcmod.predefined,sys;"
            "print(crcmod.predefined.mkCrcFun('crc-16')(open(sys.argv[1],'rb').read()))\" '" +
            path + "'";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        unsigned crc = 0;
        EXPECT_EQ(std::fscanf(p, "%u", &crc), 1);
        EXPECT_EQ(pclose(p), 0);
        EXPECT_EQ(crc, r.crc);
    }
}

// The 1 ms pauses after the data chunks (2500 bytes of bank 0x40 go as 1024, 1024 and 452), by the
// Delay index: 6 after every chunk, 0 never, the others when the bytes sent so far leave 1.
TEST_F(RomLoaderBurn, DataChunksArePacedByTheDelayIndex) {
    const FirmwareFile file = Hex("KV-C21-3.hex", HexText());
    const struct {
        int delay;
        int pauses;
    } cases[] = {{0, 0}, {1, 1}, {4, 2}, {6, 5}, {8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        const FakeClock clock;
        guikit::DialogAnswers boxes;
        ASSERT_TRUE(RunC21(file, c.delay));
        const auto sleeps = clock.Sleeps();
        EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), DWORD(1)), c.pauses);
    }
}

// Retries: a bank fails past three failed steps or four CRC mismatches; a silent loader, in the connect
// or in a bank, ends within a bounded number of polls.
TEST_F(RomLoaderBurn, FailedBanksAreRetriedAndThenReported) {
    const struct {
        const char* label;
        zolemu::RomLoaderScript script;
        std::vector<int> extraBanks;
        const char* box;
    } cases[] = {
        {"CRC wrong four times", {4, 0, 0, -1}, {}, "Warning: Reboot module..."},
        {"CRC wrong five times", {5, 0, 0, -1}, {}, "Error: Burn CB Firmware Error..."},
        {"select wrong three times", {0, 3, 0, -1}, {}, "Warning: Reboot module..."},
        {"select wrong four times", {0, 4, 0, -1}, {}, "Error: Burn CB Firmware Error..."},
        {"bank 0x46", {}, {0x46}, "Error: Burn CB Firmware Error..."},
        {"silent from the start", {0, 0, 0, 0}, {}, "Error: Connect Error..."},
        {"silent after the connect", {0, 0, 0, 3}, {}, "Error: Burn CB Firmware Error..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        loader = std::make_shared<zolemu::RomLoader>();
        loader->SetScript(c.script);
        board.SetDevice(loader);
        const FirmwareFile file = Hex("KV-C21-4.hex", HexText(c.extraBanks));
        const FakeClock clock;
        guikit::DialogAnswers boxes;
        const BOOL ok = RunC21(file);
        EXPECT_EQ(ok != 0, std::string(c.box).rfind("Warning", 0) == 0);
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{c.box}));
        EXPECT_EQ(loader->Started(), ok != 0);
        EXPECT_LT(pollCount, 2000);
    }
}

// A HEX file that yields no bank stops before the port is touched, and says so.
TEST_F(RomLoaderBurn, AFileWithoutBanksStopsBeforeThePort) {
    for (const char* text : {":00000001FF\n", ""}) {
        SCOPED_TRACE(text);
        const FirmwareFile file = Hex("KV-C21-6.hex", text);
        const FakeClock clock;
        guikit::DialogAnswers boxes;
        EXPECT_FALSE(RunC21(file));
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Error: Burn CB Firmware Error..."}));
    }
    EXPECT_TRUE(loader->Exchange().empty());
    EXPECT_TRUE(g_dtr.empty());
}

// A ".tbin" that cannot be replaced: the box names it, the burn fails before the port, and no bank
// of the older image that stays there is burned.
TEST_F(RomLoaderBurn, ATbinThatCannotBeReplacedBurnsNothing) {
    const FirmwareFile file =
        Hex("KV-C21-6.hex", HexLine(0, 4, {0, 0x40}) + HexLine(0, 0, {1, 2, 3, 4}) + ":00000001FF\n");
    const std::string tbin = ConvertedFilePath(file.name, ".tbin");
    std::filesystem::create_directories(tbin);
    const FakeClock clock;
    guikit::DialogAnswers boxes;
    EXPECT_FALSE(RunC21(file));
    std::filesystem::remove(tbin);
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Error: Can not write " + tbin + " file...",
                                                      "Error: Burn CB Firmware Error..."}));
    EXPECT_TRUE(loader->Exchange().empty());
    EXPECT_TRUE(g_dtr.empty());
}

// The Update button on CB type 2 runs the burn; the dispatcher's box follows only a failed one.
TEST_F(RomLoaderBurn, TheUpdateButtonRunsTheBurnAndReportsItsFailure) {
    const FirmwareFile file = Hex("KV-C21-5.hex", HexText());
    for (int wrongCrcs : {0, 5}) {
        SCOPED_TRACE(wrongCrcs);
        loader = std::make_shared<zolemu::RomLoader>();
        loader->SetScript({wrongCrcs, 0, 0, -1});
        board.SetDevice(loader);
        const FakeClock clock;
        guikit::DialogAnswers boxes;
        Run([&](D_UpdataBIOS& d) {
            d.m_SelType = 0;
            d.m_SelFirmware = 2;
            d.m_Files[kC21] = file;
            d.OnBiosupdate();
            return TRUE;
        });
        const std::vector<std::string> expected =
            wrongCrcs == 0 ? std::vector<std::string>{"Warning: Reboot module..."}
                           : std::vector<std::string>{"Error: Burn CB Firmware Error...",
                                                      "Error: Update C21 firmware Error!!..."};
        EXPECT_EQ(Texts(boxes), expected);
        EXPECT_EQ(loader->Started(), wrongCrcs == 0);
    }
}

// UpdateC20C: the file check, the connect check, the preset and address bank erases the user agrees
// to, each checked by its 26-byte answer, then the burn.
TEST_F(RomLoaderBurn, C20CErasesWhatTheUserAgreesToThenBurns) {
    const struct {
        const char* label;
        const char* name;
        std::vector<int> answers;
        zolemu::RomLoaderScript script;
        size_t erased; // preset and address banks
        std::vector<std::string> boxes;
    } cases[] = {
        {"both erases",
         "KV-C20-1.hex",
         {IDOK, IDOK},
         {},
         16,
         {"WARNING: Erase Preset Files Bank ??", "WARNING: Erase IP Address Bank ??",
          "Warning: Reboot module..."}},
        {"neither",
         "KV-C20-1.hex",
         {IDCANCEL, IDCANCEL},
         {},
         0,
         {"WARNING: Erase Preset Files Bank ??", "WARNING: Erase IP Address Bank ??",
          "Warning: Reboot module..."}},
        {"a bad erase answer",
         "KV-C20-1.hex",
         {IDOK},
         {0, 0, 3, -1},
         0,
         {"WARNING: Erase Preset Files Bank ??", "Error: CheckA Return Data Error..."}},
        {"no loader", "KV-C20-1.hex", {}, {0, 0, 0, 0}, 0, {"Error: Check1 Return Data Error..."}},
        {"upper-case extension", "KV-C20-1.HEX", {}, {}, 0, {"Error: Check firmware file again..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        loader = std::make_shared<zolemu::RomLoader>();
        loader->SetScript(c.script);
        board.SetDevice(loader);
        const FirmwareFile file = Hex(c.name, HexText());
        const FakeClock clock;
        guikit::DialogAnswers boxes;
        for (int a : c.answers)
            boxes.Push(a);
        const BOOL ok = Run([&](D_UpdataBIOS& d) {
            d.m_Files[kC20] = file;
            return d.UpdateC20C();
        });
        EXPECT_EQ(Texts(boxes), c.boxes);
        EXPECT_EQ(ok != 0, c.boxes.back() == "Warning: Reboot module...");
        const auto erased = loader->ErasedBanks();
        size_t presets = 0;
        for (const std::string& e : erased)
            presets += e[0] == 'A' || e[0] == 'B';
        EXPECT_EQ(presets, c.erased);
        if (c.erased == 16) {
            ASSERT_GE(erased.size(), 16u);
            std::vector<std::string> expected;
            for (char ch : std::string("0123456789ABCDE"))
                expected.push_back(std::string("A") + ch);
            expected.push_back("B0");
            EXPECT_EQ(std::vector<std::string>(erased.begin(), erased.begin() + 16), expected);
        }
    }
}

// UpdateC20Java sends the ".tbin" file as a module file over the current link.
TEST_F(RomLoaderBurn, C20JavaSendsTheImageAsAModuleFile) {
    Prepare(Road::Attached);
    Bytes image{0, 0, 0x40, 99, 0}; // one record of bank 0x40: 100 bytes and their CRC
    const Bytes data = Data(100);
    image.insert(image.end(), data.begin(), data.end());
    image.insert(image.end(), {0x12, 0x34});
    const FirmwareFile file = Chosen("KV-C20-JAVA.tbin", image);
    EXPECT_TRUE(Member(0, [&](D_UpdataBIOS& d) {
        d.m_Files[kJAVA] = file;
        return d.UpdateC20Java();
    }));
    EXPECT_EQ(G_UpdateSucceeded, 1);
    const auto records = store.FirmwareRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "KV-C20-JAVA.tbin");
    EXPECT_EQ(records[0].payload, data);
    G_UpdateSucceeded = 0;
    EXPECT_FALSE(Member(0, [&](D_UpdataBIOS& d) {
        d.m_Files[kJAVA] = Chosen("KV-C20-JAVA.bin", Data(30));
        return d.UpdateC20Java();
    }));
    EXPECT_EQ(G_UpdateSucceeded, 0);
}

} // namespace rom_loader_tests
} // namespace firmware_test
