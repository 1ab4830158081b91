// The scaler chip loaders at the emulator: the gm1601 file into the CB and the chip commands, the
// ST8028 packets (each one block of the converted image, checked with binascii.crc_hqx), the name and
// board checks, the HYD2x2v upper board's chips switched and loaded through their ISP monitors, and
// the progress window and scratch link gone on every way out.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "../controlwnd/trace_capture.h"
#include "ctrl_zol/port/clock.h"
#include "firmware/version_search.h"
#include "hex_layouts.h"
#include "hex_lines.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "upload_fixture.h"
#include "zolemu/chip_switch.h"
#include "zolemu/isp_monitor.h"

namespace firmware_test::scaler_loaders_tests {
namespace {

using D = D_UpdataBIOS;

// Data records of 16 bytes from `from` to `to` in the current bank.
std::string DataLines(int from, int to, int seed = 1) {
    std::string text;
    for (int a = from; a < to; a += 16) {
        std::vector<int> d(16);
        for (int i = 0; i < 16; ++i)
            d[size_t(i)] = (a * 7 + i + seed) % 251;
        text += HexLine(a, 0, d);
    }
    return text;
}

class ScalerTest : public UploadTest {
  protected:
    // A HEX file in the test folder under `name`.
    FirmwareFile HexFile(const std::string& name, const std::string& text) {
        const auto dot = name.rfind('.');
        return {FileOf(name, Bytes(text.begin(), text.end())), name, name.substr(dot + 1)};
    }
    std::string Gm1601Hex() { return HexLine(0, 4, {0, 0}) + DataLines(0, 0x200) + ":00000001FF\n"; }
    // The module with its board state (or a query that fails) and the gm1601 version byte.
    void Module(uint8_t style, uint8_t boardState, bool stateFails = false, const char* version = kVersion) {
        Board(style, boardState, version);
        zolemu::ModuleSetup s;
        s.style = style;
        s.boardState = boardState;
        s.garbledBoardState = stateFails;
        s.versionText = version;
        model.SetModule(kId, s);
    }
    // The boxes asked, with their captions in front when `captions`.
    static std::vector<std::string> Texts(const guikit::DialogAnswers& boxes, bool captions = false) {
        std::vector<std::string> out;
        for (const auto& a : boxes.Asked())
            out.push_back(captions ? a.caption + ": " + a.text : a.text);
        return out;
    }
    // One box of `message`, or none for "".
    static std::vector<std::string> Only(const char* message) {
        return *message ? std::vector<std::string>{message} : std::vector<std::string>{};
    }
    void Tick(D& d, UINT id, bool on) {
        d.CheckDlgButton(static_cast<int>(id), on ? BST_CHECKED : BST_UNCHECKED);
    }
    void Chips(D& d, int mask, bool forces, bool toCB) {
        for (int i = 0; i < 4; ++i)
            Tick(d, D::IDC_GM_CHIP1 + static_cast<UINT>(i), (mask >> i) & 1);
        Tick(d, D::IDC_FORCES, forces);
        Tick(d, D::kRow[D::kRowD].check, toCB);
    }
};

struct GmCase {
    const char* label;
    Road road;
    int style;
    bool toCB;
    int chips; // bit 0: chip 1
    bool forces;
    int boardState; // -1: the query fails
    int version;    // the byte at 0x3002 of chip 7
    const char* file;
    bool ok;
    const char* message;          // "" none
    Bytes sent;                   // the chip bytes at the emulator
    const char* stored = nullptr; // the CB's name of the file, by the flash name table (null: <base>.bin)
};

void PrintTo(const GmCase& c, std::ostream* os) {
    *os << c.label;
}

class Gm1601 : public ScalerTest, public ::testing::WithParamInterface<GmCase> {};

// Each case: what reaches the module (the CB file, the chip bytes), the result and the box.
TEST_P(Gm1601, FramesResultAndMessage) {
    const GmCase& c = GetParam();
    Module(static_cast<uint8_t>(c.style == 5 ? 17 : 15),
           static_cast<uint8_t>(c.boardState < 0 ? 0 : c.boardState), c.boardState < 0);
    model.SetMemory(kId, 7, 0, 0x3002, {static_cast<uint8_t>(c.version), 0});
    Prepare(c.road);
    const FirmwareFile file = HexFile(c.file, Gm1601Hex());
    guikit::DialogAnswers boxes;
    const BOOL ok = Member(c.style, [&](D& d) {
        d.m_Files[c.style == 5 ? kHYD2x2vgm1601 : kgm1601] = file;
        Chips(d, c.chips, c.forces, c.toCB);
        const BOOL r = d.gm1601();
        if (c.ok && c.boardState >= 0 && ((c.boardState & 0x7F) == 3 || (c.boardState & 0x7F) == 0x41)) {
            EXPECT_NE(d.IsDlgButtonChecked(int(D::IDC_GM_CHIP1) + 2), BST_CHECKED) << "chip 3 unticked";
            EXPECT_NE(d.IsDlgButtonChecked(int(D::IDC_GM_CHIP1) + 3), BST_CHECKED);
        }
        return r;
    });
    EXPECT_EQ(ok, c.ok ? TRUE : FALSE);
    EXPECT_EQ(Texts(boxes), Only(c.message));
    EXPECT_EQ(model.ChipProgramBytes(), c.sent);
    const std::string stem = std::string(c.file).substr(0, std::strlen(c.file) - 4);
    const auto cb = store.File(kId, c.stored ? std::string(c.stored) : stem + ".bin");
    if (c.ok && c.toCB) {
        ASSERT_TRUE(cb);
        EXPECT_EQ(*cb, Block(ReadWholeFile(ConvertedFilePath(c.file, ".bin"))));
        EXPECT_EQ(G_UpdateSucceeded, 1);
    } else {
        EXPECT_TRUE(store.FileNames(kId).empty()) << "no CB write";
    }
    if (c.road == Road::Attached)
        EXPECT_TRUE(G_ZOLNet[1].IsOnline()) << "the current link stays open";
    else
        EXPECT_FALSE(G_ZOLNet[1].IsOnline()) << "the scratch link is closed";
}

const char* const kBDName = "KV-ZOL8000-1601-V2.hex";
const char* const kCFName = "KV-ZOL8000-CF1601-V2.hex";
const char* const kCheckAgain = "Check firmware file again...";
const char* const kBD = "Check firmware file (1601 \"BD\" Version) again...";
const char* const kCF = "Check firmware file (1601 \"CF\" Version) again...";
const char* const kAny = "Check firmware file (1601 \"BD or CF\" Version) again...";

// clang-format off
const GmCase kGmCases[] = {
    {"FourChips", Road::Network, 1, true, 0xF, false, 1, 3, kBDName, true, "", {0, 1, 2, 3}},
    {"Forces", Road::Network, 1, true, 0xF, true, 1, 3, kBDName, true, "", {0x80, 0x81, 0x82, 0x83}},
    {"TwoChipBoard", Road::Network, 1, true, 0xF, false, 0x03, 3, kBDName, true, "", {0, 1}},
    {"TwoChipBoardTopBit", Road::Network, 1, true, 0xF, true, 0xC1, 3, kBDName, true, "", {0x80, 0x81}},
    {"StateQueryFails", Road::Network, 1, true, 0xF, false, -1, 3, kBDName, true, "", {0, 1, 2, 3}},
    {"ChipsTwoAndFour", Road::Network, 1, true, 0xA, false, 1, 3, kBDName, true, "", {1, 3}},
    {"NoCBWrite", Road::Network, 1, false, 0x1, false, 1, 3, kBDName, true, "", {0}},
    {"BDInSmallLetters", Road::Network, 1, true, 0xF, false, 1, 3, "kv-zol8000-1601.hex", false, kBD, {}},
    {"CFChipBDFile", Road::Network, 1, true, 0xF, false, 1, 4, kBDName, false, kCF, {}},
    {"CFChip", Road::Network, 1, true, 0x1, false, 1, 4, "KV-HYD2x2V-UB-CF1601.hex", true, "", {0},
     "KV-ZOL8000-CF1601.bin"},
    {"VersionFiveAnyName", Road::Network, 1, true, 0x1, false, 1, 5, "anything.hex", true, "", {0}},
    {"VersionFiveCapitalHEX", Road::Network, 1, true, 0x1, false, 1, 5, "anything.HEX", false, kCheckAgain, {}},
    {"ReadFailedAnySix", Road::Network, 1, true, 0x1, false, 1, 0, kCFName, true, "", {0}, "KV-ZOL8000-CF1601.bin"},
    {"ReadFailedOther", Road::Network, 1, true, 0x1, false, 1, 0, "KV-Other-1601.hex", false, kAny, {}},
    {"HalvardSmallLetters", Road::Network, 5, true, 0x3, false, 1, 0, "kv-halvard-2x2v-ub-1601.hex", true, "",
     {0, 1}, "KV-HYD2x2V-UB-1601.bin"},
    {"HalvardWrongName", Road::Network, 5, true, 0x3, false, 1, 0, kBDName, false, kCheckAgain, {}},
    {"HalvardSerialSendsNothing", Road::Serial, 5, true, 0x3, false, 1, 0, "KV-HYD2x2v-UB-1601.hex", false, "", {}},
    {"SerialStyle1", Road::Serial, 1, true, 0x1, false, 1, 0, kBDName, true, "", {0}},
    {"Attached", Road::Attached, 1, true, 0x3, false, 1, 0, "any-name.hex", true, "", {0, 1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(StyleRoadBoxes, Gm1601, ::testing::ValuesIn(kGmCases),
                         [](const ::testing::TestParamInfo<GmCase>& p) {
                             return std::string(p.param.label);
                         });

// A chip not acknowledged (the module drops the link after the command, in place of the 250 s wait)
// names itself; later chips are not tried.
TEST_F(ScalerTest, AChipNotAcknowledgedNamesItself) {
    Module(15, 1);
    model.SetMemory(kId, 7, 0, 0x3002, {3, 0});
    model.SetChipProgramAnswer(1);
    Prepare(Road::Network);
    const FirmwareFile file = HexFile(kBDName, Gm1601Hex());
    guikit::DialogAnswers boxes;
    const BOOL ok = Member(1, [&](D& d) {
        d.m_Files[kgm1601] = file;
        Chips(d, 0xF, false, false);
        return d.gm1601();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Update gm1601 chip 2 Error..."});
    EXPECT_EQ(model.ChipProgramBytes(), (Bytes{0, 1}));
    EXPECT_FALSE(G_ZOLNet[1].IsOnline());
}

// The serial road shows the CB step as the network road does while the file goes to the CB.
TEST_F(ScalerTest, TheSerialRoadShowsTheCBStep) {
    Module(15, 1);
    model.SetMemory(kId, 7, 0, 0x3002, {0, 0});
    Prepare(Road::Serial);
    const FirmwareFile file = HexFile(kBDName, Gm1601Hex());
    std::vector<std::string> lines;
    const BOOL ok = Member(
        1,
        [&](D& d) {
            d.m_Files[kgm1601] = file;
            Chips(d, 0x1, false, true);
            return d.gm1601();
        },
        &lines);
    EXPECT_TRUE(ok);
    ASSERT_FALSE(lines.empty());
    for (const std::string& l : lines)
        EXPECT_EQ(l.rfind("Update gm1601 firmware to CB...", 0), 0u) << l;
}

// A ".bin" that cannot be replaced: the box names it and nothing goes to the module, also not the
// older image that stays there.
TEST_F(ScalerTest, ABinThatCannotBeReplacedSendsNothing) {
    Prepare(Road::Network);
    const FirmwareFile file = HexFile(kBDName, Gm1601Hex());
    const std::string bin = ConvertedFilePath(file.name, ".bin");
    std::filesystem::create_directories(bin);
    guikit::DialogAnswers boxes;
    const BOOL ok = Member(1, [&](D& d) {
        d.m_Files[kgm1601] = file;
        Chips(d, 0xF, false, true);
        return d.gm1601();
    });
    std::filesystem::remove(bin);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(Texts(boxes).empty());
    EXPECT_EQ(Texts(boxes)[0], "Can not write " + bin + " file...");
    EXPECT_EQ(emu.DataConnectionCount(), 0);
    EXPECT_FALSE(store.File(kId, file.name.substr(0, file.name.size() - 4) + ".bin"));
}

// A file that does not convert: its path in the box, nothing sent.
TEST_F(ScalerTest, AFileThatDoesNotConvertSendsNothing) {
    Prepare(Road::Network);
    guikit::DialogAnswers boxes;
    const std::string missing = dir.file("KV-ZOL8000-1601.hex");
    const BOOL ok = Member(1, [&](D& d) {
        d.m_Files[kgm1601] = {missing, "KV-ZOL8000-1601.hex", "hex"};
        Chips(d, 0xF, false, true);
        return d.gm1601();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Open " + missing + " error!!"});
    EXPECT_EQ(emu.DataConnectionCount(), 0);
}

// The ST8028 image: `blocks` banks of 0x300 bytes.
std::string St8028Hex(int blocks) {
    std::string text;
    for (int b = 0; b < blocks; ++b)
        text += HexLine(0, 4, {0, b * 3}) + DataLines(0, 0x300, b);
    return text + ":00000001FF\n";
}

// Each packet is one block of the image: its fields as Python reads them, its CRC binascii.crc_hqx.
void CheckBlocks(const std::string& folder, const std::vector<zolemu::ModuleModel::Packet8028>& packets) {
    const std::string path = folder + "/packets.bin";
    {
        std::ofstream out(path, std::ios::binary);
        for (const auto& p : packets) {
            const uint32_t n = p.block.size();
            const uint8_t len[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
            out.write(reinterpret_cast<const char*>(len), 4);
            out.write(reinterpret_cast<const char*>(p.block.data()), static_cast<std::streamsize>(n));
        }
    }
    const std::string script =
        "import sys, binascii\n"
        "b = open(sys.argv[1], 'rb').read(); at = 0\n"
        "while at < len(b):\n"
        "    size = int.from_bytes(b[at:at+4], 'big'); p = b[at+4:at+4+size]; at += 4 + size\n"
        "    n = int.from_bytes(p[4:8], 'big')\n"
        "    assert size == n + 12, (size, n)\n"
        "    assert int.from_bytes(p[8+n:12+n], 'big') == binascii.crc_hqx(p[8:8+n], 0x1021)\n";
    const std::string py = folder + "/blocks.py";
    std::ofstream(py) << script;
    EXPECT_EQ(std::system(("python3 " + py + " " + path).c_str()), 0);
}

struct St8028Case {
    const char* label;
    int style;
    int boardState;
    const char* version; // the module's firmware date
    int blocks;
    int refused; // packet index refused once, -1 none
    const char* file;
    bool ok;
    const char* message;
    std::vector<int> types; // packet types at the emulator (chip 1, then chip 2)
    bool throughCB;
};

void PrintTo(const St8028Case& c, std::ostream* os) {
    *os << c.label;
}

class St8028 : public ScalerTest, public ::testing::WithParamInterface<St8028Case> {};

const char* const kNew = "N5.00.01 07/08/2011 ";
const char* const kBrennicNew = "N5.00.01 07/04/2011 ";
const char* const kOld = "N5.00.01 07/07/2011 ";

TEST_P(St8028, PacketsOrTheCB) {
    const St8028Case& c = GetParam();
    Module(17, static_cast<uint8_t>(c.boardState), false, c.version);
    if (c.refused >= 0) model.RefusePacket8028(static_cast<size_t>(c.refused));
    Prepare(Road::Network);
    const FirmwareFile file = HexFile(c.file, St8028Hex(c.blocks));
    guikit::DialogAnswers boxes;
    FakeClock clock;
    std::vector<uint8_t> image;
    const BOOL ok = Member(c.style, [&](D& d) {
        d.m_Files[c.style == 6 ? kHYD4Hgm8028 : c.style == 8 ? kHalvard2H2Ugm8028 : kMirrowgm8028] = file;
        Chips(d, 0x3, false, true);
        d.HexToBankedBuffer(file.path, file.name, 1, image);
        return d.ST8028();
    });
    EXPECT_EQ(ok, c.ok ? TRUE : FALSE);
    EXPECT_EQ(Texts(boxes), Only(c.message));
    const auto packets = model.Packets8028();
    std::vector<int> types;
    for (const auto& p : packets)
        types.push_back(p.type + 10 * p.chip);
    EXPECT_EQ(types, c.types);
    // Firmware that reached the module, in packets or through the CB, is reported as sent.
    EXPECT_EQ(G_UpdateSucceeded, c.ok && (!c.types.empty() || c.throughCB) ? 1 : 0);
    CheckBlocks(dir.path(), packets);
    // The accepted packets of each chip are the image, block by block.
    for (uint8_t chip = 0; chip < 2 && c.ok && !c.throughCB; ++chip) {
        Bytes joined;
        for (const auto& p : packets)
            if (p.chip == chip && !p.refused) joined.insert(joined.end(), p.block.begin(), p.block.end());
        EXPECT_EQ(joined, image) << "chip " << int(chip);
    }
    const std::vector<DWORD> sleeps = clock.Sleeps();
    const int pauses = static_cast<int>(std::count(sleeps.begin(), sleeps.end(), 1000u));
    EXPECT_EQ(pauses, c.throughCB || !c.ok ? 0 : c.blocks > 1 ? 2 : 0) << "1 s before each last packet";
    const auto cb = store.File(kId, std::string(c.file).substr(0, 21) + ".bin");
    EXPECT_EQ(bool(cb), c.throughCB);
    if (c.throughCB) {
        EXPECT_EQ(*cb, Block(image));
        EXPECT_EQ(model.ChipProgramBytes(), (Bytes{0, 1}));
    }
    EXPECT_FALSE(G_ZOLNet[1].IsOnline());
}

const char* const kHalvard4H = "KV-Halvard-4H-8028-V1.hex";

// clang-format off
const St8028Case kStCases[] = {
    {"OneBlock", 6, 0x40, kNew, 1, -1, kHalvard4H, true, "", {0, 10}, false},
    {"ThreeBlocks", 6, 0x40, kNew, 3, -1, kHalvard4H, true, "", {0, 1, 2, 10, 11, 12}, false},
    {"RefusedType1Repeated", 8, 0x41, kNew, 3, 1, "KV-Halvard-2H2U-8028.hex", true, "", {0, 1, 1, 2, 10, 11, 12},
     false},
    {"RefusedType2Repeated", 6, 0x40, kNew, 3, 2, kHalvard4H, true, "", {0, 1, 2, 2, 10, 11, 12}, false},
    {"RefusedType0NotRepeated", 6, 0x40, kNew, 3, 0, kHalvard4H, false, "", {0}, false},
    {"BrennicPacketDate", 7, 0x78, kBrennicNew, 1, -1, "KV-Brennic-C-SHS-8028.hex", true, "", {0, 10}, false},
    {"BeforeThePacketDate", 6, 0x40, kOld, 2, -1, "KV-Halvard-4H-8028-Version-2.hex", true, "", {}, true},
    {"BrennicWrongFile", 7, 0x79, kBrennicNew, 1, -1, "KV-Brennic-C-SHS-8028.hex", false,
     "Check ST8028 firmware file again...", {}, false},
    {"NotTheStylesBoard", 6, 0x41, kNew, 1, -1, kHalvard4H, false, "Check module style error...", {}, false},
    {"CapitalHEX", 6, 0x40, kNew, 1, -1, "KV-Halvard-4H-8028.HEX", false, "Check firmware file again...", {}, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(StyleBoardDate, St8028, ::testing::ValuesIn(kStCases),
                         [](const ::testing::TestParamInfo<St8028Case>& p) {
                             return std::string(p.param.label);
                         });

// Box 1647 unticked: connected and checked, nothing sent, TRUE; on the COM road nothing is sent and the
// result is FALSE, so the dispatcher's box says so.
// Whatever the layout, chip 1's packets hold each byte of the file at its own address.
class St8028Layouts : public ScalerTest, public ::testing::WithParamInterface<HexLayout> {};

TEST_P(St8028Layouts, ThePacketsHoldEveryByteAtItsAddress) {
    Module(17, 0x40, false, kNew);
    Prepare(Road::Network);
    const FirmwareFile file = HexFile(kHalvard4H, GetParam().text);
    guikit::DialogAnswers boxes;
    FakeClock clock;
    const BOOL ok = Member(6, [&](D& d) {
        d.m_Files[kHYD4Hgm8028] = file;
        Chips(d, 0x3, false, true);
        return d.ST8028();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Texts(boxes), Only(""));
    Bytes flash;
    for (const auto& p : model.Packets8028())
        if (p.chip == 0 && !p.refused) flash.insert(flash.end(), p.block.begin(), p.block.end());
    ASSERT_FALSE(flash.empty());
    EXPECT_TRUE(FlashHoldsTheFile(dir.path(), file.path, FileOf("chip_flash.bin", flash), 0x00));
}

INSTANTIATE_TEST_SUITE_P(Layouts, St8028Layouts, ::testing::ValuesIn(HexLayouts()),
                         [](const ::testing::TestParamInfo<HexLayout>& p) {
                             return std::string(p.param.label);
                         });

TEST_F(ScalerTest, St8028WithoutTheCBBoxOrOnTheCOMRoadSendsNothing) {
    Module(17, 0x40, false, kNew);
    for (Road road : {Road::Network, Road::Serial}) {
        SCOPED_TRACE(RoadName(road));
        road_ = road;
        const FirmwareFile file = HexFile(kHalvard4H, St8028Hex(1));
        guikit::DialogAnswers boxes;
        const BOOL ok = Member(6, [&](D& d) {
            d.m_Files[kHYD4Hgm8028] = file;
            Chips(d, 0x3, false, false);
            return d.ST8028();
        });
        EXPECT_EQ(ok, road == Road::Network ? TRUE : FALSE);
        EXPECT_TRUE(boxes.Asked().empty());
        EXPECT_TRUE(model.Packets8028().empty());
        EXPECT_FALSE(G_ZOLNet[1].IsOnline());
    }
    EXPECT_EQ(emu.DataConnectionCount(), 1);
}

// The packet walk traces each block; the bar counts kilobytes of the image (a screenshot of the
// progress window at the pause before the last packet).
TEST_F(ScalerTest, St8028TracesEachBlockAndMovesTheBar) {
    Module(17, 0x40, false, kNew);
    Prepare(Road::Network);
    const FirmwareFile file = HexFile(kHalvard4H, St8028Hex(3));
    FakeClock clock;
    TraceCapture trace;
    std::vector<std::pair<int, int>> bar; // (range top, position) at each pause
    EXPECT_TRUE(Member(6, [&](D& d) {
        d.m_Files[kHYD4Hgm8028] = file;
        Chips(d, 0x1, false, true);
        clock.OnSleep([&](DWORD) {
            if (!d.m_pProgress || !d.m_pProgress->m_Progress) return;
            int low = 0, high = 0;
            d.m_pProgress->m_Progress->GetRange(low, high);
            bar.emplace_back(high, d.m_pProgress->m_Progress->GetPos());
            guikit::SaveScreenshot(d.m_pProgress, "scaler_st8028_packets");
        });
        return d.ST8028();
    }));
    const auto packets = model.Packets8028();
    ASSERT_EQ(packets.size(), 3u);
    size_t offset = 0, total = 0;
    for (const auto& p : packets)
        total += p.block.size();
    for (size_t i = 0; i < packets.size(); ++i) {
        const auto& b = packets[i].block;
        char line[64];
        std::snprintf(line, sizeof line, "8028 Data Index %d bank %x len %d", int(i), Be32(b, 0),
                      int(Be32(b, 4)));
        EXPECT_TRUE(trace.Has(line)) << line;
        if (i + 1 < packets.size()) offset += b.size();
    }
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0], std::make_pair(int(total / 1024), int(offset / 1024)));
}

// CB type 11: the module's serial path switched chip by chip to the upper board's gm1601 chips, each
// with an ISP monitor of its own behind the CB COM port.
class UpperBoard : public ScalerTest {
  protected:
    void SetUp() override {
        ScalerTest::SetUp();
        savedSoftwareDir = G_SoftwareDir;
        G_SoftwareDir = dir.path();
        FileOf("ISP4U.IFO", Data(300, 4));
        chips = {std::make_shared<zolemu::IspMonitor>(), std::make_shared<zolemu::IspMonitor>()};
        path = std::make_shared<zolemu::ChipSwitch>(
            std::vector<std::shared_ptr<zolemu::LineDevice>>{chips[0], chips[1]});
        // What the PC wrote to the chip before it switched is the chip's, however late the line's
        // thread reads it.
        model.OnChipProgram([this](uint8_t chip) {
            board.DeliverPending();
            path->Select(chip);
        });
        board.SetDevice(path);
        ASSERT_TRUE(PlugSerialLine(board, kCom));
        SetBeepHook([this](DWORD f, DWORD ms) { beeps.push_back(f * 1000 + ms); });
        road_ = Road::Serial; // the polls of the ISP road count on the test clock
    }
    void TearDown() override {
        SetBeepHook(nullptr);
        model.OnChipProgram(nullptr);
        board.Stop();
        G_SoftwareDir = savedSoftwareDir;
        ScalerTest::TearDown();
    }
    BOOL Run(const FirmwareFile& file, const std::string& address, int ticked = 0x3) {
        // Each of the library's polls lets the chip answer what came, however busy the machine.
        const ctrl_zol::port::RecordSleepsOnThisThread polls([this](int) { board.DeliverPending(); });
        const FakeClock clock;
        return Member(0, [&](D& d) {
            d.m_SelFirmware = 11;
            d.m_BaudRate = 1;
            d.m_CBCom.SetCurSel(kCom - 1);
            d.m_CBIP.SetAddress(ntohl(inet_addr(address.c_str())));
            d.m_Files[kHYD2x2vUB1601] = file;
            Tick(d, D::IDC_CHIP1, ticked & 1);
            Tick(d, D::IDC_CHIP1 + 1, ticked & 2);
            return d.UpdateHYD2x2vUB1601();
        });
    }
    FirmwareFile Firmware() {
        return HexFile("KV-HYD2x2V-UB-1601.hex",
                       HexLine(0, 4, {0, 0}) + DataLines(0, 0x190) + ":00000001FF\n");
    }

    std::string savedSoftwareDir;
    std::vector<std::shared_ptr<zolemu::IspMonitor>> chips;
    std::shared_ptr<zolemu::ChipSwitch> path;
    zolemu::SerialModule board{zolemu::SerialModuleOptions{115200, zolemu::LineRole::Device}};
    std::vector<DWORD> beeps;
};

// Chip 1 then chip 2, each selected over the network and then loaded; afterwards each chip's flash is
// the block image, and the end asks for the reboot with a beep.
TEST_F(UpperBoard, EachChipIsSwitchedAndLoaded) {
    Module(17, 0);
    const FirmwareFile file = Firmware();
    guikit::DialogAnswers boxes;
    TraceCapture trace;
    EXPECT_TRUE(Run(file, emu.Address()));
    EXPECT_EQ(model.ChipProgramBytes(), (Bytes{0, 1}));
    EXPECT_EQ(path->Selections(), (std::vector<int>{0, 1}));
    const Bytes image = ReadWholeFile(ConvertedFilePath(file.name, ".bin"));
    for (const auto& chip : chips) {
        EXPECT_TRUE(chip->WaitReset1(2000));
        EXPECT_EQ(chip->Flash(), image);
    }
    EXPECT_EQ(Texts(boxes, true),
              (std::vector<std::string>{"Warning: Reboot module...", "Warning: Reboot module...",
                                        "Warning: Reboot HYD2x2v!!"}));
    EXPECT_EQ(beeps, (std::vector<DWORD>{800050, 800050, 800050}));
    EXPECT_TRUE(trace.Has("Set chip 1 CMD OK"));
    EXPECT_TRUE(trace.Has("Set chip 2 CMD OK"));
    EXPECT_FALSE(G_ZOLNet[1].IsOnline());
}

// Only the ticked chip is switched; a chip whose load fails names itself and the link is closed; a
// chip command not acknowledged (the module drops the link) does too; address 0.0.0.0 does nothing.
TEST_F(UpperBoard, FailuresNameTheChipAndCloseTheLink) {
    Module(17, 0);
    const FirmwareFile file = Firmware();
    {
        SCOPED_TRACE("load fails");
        chips[1]->Answer(zolemu::IspMonitor::kDebugon, {0x03, 0x0C, 0xF0});
        guikit::DialogAnswers boxes;
        EXPECT_FALSE(Run(file, emu.Address(), 0x2));
        EXPECT_EQ(path->Selections(), (std::vector<int>{1}));
        EXPECT_EQ(Texts(boxes, true), (std::vector<std::string>{"Error: Debugon Error...",
                                                                "Error: Update gm1601 chip 2 Error..."}));
        EXPECT_FALSE(G_ZOLNet[1].IsOnline());
        EXPECT_TRUE(chips[0]->Events().empty());
    }
    {
        SCOPED_TRACE("not acknowledged");
        model.SetChipProgramAnswer(0);
        guikit::DialogAnswers boxes;
        EXPECT_FALSE(Run(file, emu.Address()));
        EXPECT_EQ(Texts(boxes, true), (std::vector<std::string>{"Error: Update gm1601 chip 1 Error..."}));
        EXPECT_TRUE(chips[0]->Events().empty());
        EXPECT_FALSE(G_ZOLNet[1].IsOnline());
    }
    {
        SCOPED_TRACE("no address");
        const int connections = emu.DataConnectionCount();
        guikit::DialogAnswers boxes;
        EXPECT_FALSE(Run(file, "0.0.0.0"));
        EXPECT_TRUE(boxes.Asked().empty());
        EXPECT_EQ(emu.DataConnectionCount(), connections);
    }
}

} // namespace
} // namespace firmware_test::scaler_loaders_tests
