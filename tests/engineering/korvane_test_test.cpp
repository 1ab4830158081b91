// The factory test dialog against an emulated module: the register pages' writes by page, type and
// selectors, the reads and their byte orders, the scroll bars and ±256 buttons, the block dumps and the
// 9134 file, and the one-call commands on the wire.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "engineering/check_state.h"
#include "engineering/dclk_shift.h"
#include "engineering/korvane_test.h"
#include "engineering/rw_1601_register.h"
#include "engineering/sdram_clock_delay.h"
#include "guikit/gui_kit.h"
#include "korvane_fixture.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/trace_lines.h"
#include "output/set_cbcr_offset.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "startup/detection_state.h"
#include "zolemu/chip_writes.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace zolemu {
void PrintTo(const ChipWrite& w, std::ostream* os) {
    *os << w.command << " id " << int(w.id) << " chip " << int(w.chip) << " process " << int(w.process)
        << " at " << std::hex << w.address << " [";
    for (uint8_t b : w.bytes)
        *os << " " << int(b);
    *os << " ]" << std::dec;
}
} // namespace zolemu

namespace korvane_test_tests {

namespace {

using namespace korvane_fixture;

ChipWrite Param(uint8_t id, uint8_t chip, uint8_t process, uint32_t address, Bytes bytes) {
    return {id, "RUV_8000_Parameter", chip, process, address, std::move(bytes)};
}
ChipWrite Cmd(const char* command, uint8_t id, uint8_t chip, uint8_t process, uint32_t address, Bytes bytes) {
    return {id, command, chip, process, address, std::move(bytes)};
}

struct WriteCase {
    const char* name;
    int button;
    int type;
    std::vector<int> clicks; // check boxes and radios clicked first
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<ChipWrite> writes;
    std::vector<std::string> boxes;
    bool group = false; // modules 1, 3 (type 17) and 4 (type 19) with the current one in group 0
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class RegisterWrites : public KorvaneTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(RegisterWrites, ReachTheChipsAsThePageAndTypeSay) {
    const WriteCase& c = GetParam();
    Module(kID, c.type);
    if (c.group) {
        Module(1, 17);
        Module(3, 17);
        Module(4, 19);
        ResetGroupTable();
        for (int id : {1, 2, 3, 4})
            AppendGroupMember(0, BYTE(id), 0, kLink);
        G_CurGroup.current = 0;
    }
    for (int id : c.clicks)
        guikit::Click(&D(), id);
    for (size_t row = 0; row < c.rows.size(); ++row)
        Row(int(row), c.rows[row].first, c.rows[row].second);
    emu.ClearRecords();
    guikit::Click(&D(), c.button);
    emu.WaitFrames(c.writes.size(), c.writes.empty() ? 0 : 2000); // writes to every module are not answered
    EXPECT_EQ(Writes(), c.writes);
    EXPECT_EQ(Boxes(), c.boxes);
}

const WriteCase kWriteCases[] = {
    {"AsicWordHighByteFirst",
     1446,
     13,
     {kWord},
     {{"10", "12ab"}},
     {Cmd("ASIC_WriteByte", kID, 1, 0, 0x11, {0x12}), Cmd("ASIC_WriteByte", kID, 1, 0, 0x10, {0xab})},
     {}},
    {"Page4AddressErrorStillTriesRows1And2",
     1488,
     13,
     {kProcess[0]},
     {{"1a", "05"}, {"123", "07"}, {"124", "08"}},
     {Cmd("RUV_HD_Adjustment", kID, 4, 0, 0x123, {0x07}), Cmd("RUV_HD_Adjustment", kID, 4, 0, 0x124, {0x08})},
     {"Error: Address Error!! Input 3 digit."}},
    {"Page5AddressErrorInRow0WritesNothing",
     1489,
     17,
     {},
     {{"1", "05"}, {"12", "07"}},
     {},
     {"Error: Address Error!! Input 2 digit."}},
    {"Page2OnType19WritesOncePerCheckedProcess",
     1485,
     19,
     {kProcess[1], kProcess[3]},
     {{"20", "5a"}},
     {Param(kID, 2, 1, 0x20, {0x5a}), Param(kID, 2, 3, 0x20, {0x5a})},
     {}},
    {"BroadcastOnPage0GoesToEveryModule",
     1441,
     13,
     {kBroadcast, kProcess[0]},
     {{"0a", "33"}},
     {Cmd("Adj_7114", 15, 0, 0, 0x0a, {0x33})},
     {}},
    {"BroadcastOnPage5WritesEachRuvMemberByItsId",
     1489,
     17,
     {kBroadcast},
     {{"40", "01"}},
     {Param(1, 5, 0, 0x40, {0x01}), Param(2, 5, 0, 0x40, {0x01}), Param(3, 5, 0, 0x40, {0x01})},
     {},
     true},
    {"GM1601OnType19DoesNothing", 1813, 19, {kProcess[0]}, {{"12", "34"}}, {}, {}},
    {"GM1601OnType17WritesWords",
     1813,
     17,
     {kProcess[0]},
     {{"3192", "1a2b"}},
     {Param(kID, 7, 0, 0x3192, {0x2b, 0x1a})},
     {}},
    {"Page15For9135SidProcess2",
     1814,
     17,
     {kFor9135, kSID, kProcess[2]},
     {{"1f", "44"}},
     {Param(kID, 12, 0x12, 0x1f, {0x44})},
     {}},
    {"Page15SidWithout9135IsSelector1",
     1814,
     17,
     {kSID},
     {{"1f", "44"}},
     {Param(kID, 9, 1, 0x1f, {0x44})},
     {}},
    {"Page0WordOnType17HighByteFirst",
     1441,
     17,
     {kWord, kProcess[0]},
     {{"30", "beef"}},
     {Param(kID, 0, 0, 0x31, {0xbe}), Param(kID, 0, 0, 0x30, {0xef})},
     {}},
    {"Page1ByteOnFamily17SendsTheValueAndZero",
     1446,
     17,
     {},
     {{"10", "5a"}},
     {Param(kID, 2, 0, 0x10, {0x5a, 0})},
     {}},
    {"UpperCaseHexDigits",
     1446,
     13,
     {},
     {{"AB", "Cd"}},
     {Cmd("ASIC_WriteByte", kID, 1, 0, 0xab, {0xcd})},
     {}},
    {"NonHexAddressIsAnAddressError",
     1446,
     13,
     {},
     {{"1g", "00"}},
     {},
     {"Error: Address Error!! Input 2 digit."}},
    {"ShortWordValueIsRefused",
     1446,
     13,
     {kWord},
     {{"10", "12a"}},
     {},
     {"Error: Value Error!! Input 4 digit."}},
    {"ShortByteValueIsRefusedForItsRowOnly",
     1486,
     13,
     {},
     {{"10", "1"}, {"11", "22"}},
     {Cmd("RUV_OSD_TopBoard_FPGA", kID, 3, 0, 0x11, {0x22})},
     {"Error: Value Error!! Input 2 digit."}},
    {"Page2WordOnOtherTypesIsOneFpgaFrame",
     1485,
     13,
     {kWord},
     {{"20", "0102"}},
     {Cmd("FPGA_WriteData", kID, 2, 0, 0x20, {0x20, 0x02, 0x21, 0x01})},
     {}},
    {"DS80C400TakesRow0Only",
     1712,
     13,
     {},
     {{"00010020", "77"}, {"00010021", "88"}},
     {Param(kID, 8, 1, 0x20, {0x77})},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Pages, RegisterWrites, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& p) {
                             return std::string(p.param.name);
                         });

// Word reads: the controller's registers big-endian, the others little-endian; pages 14 and 18 of the
// newer modules read 16-bit words without moving the bar.
TEST_F(KorvaneTest, ReadsShowTheBytesInThePagesOrder) {
    model.SetMemory(kID, 8, 1, 0x20, {0x12, 0x34});
    model.SetMemory(kID, 0, 0, 0x20, {0x12, 0x34});
    guikit::Click(&D(), kWord);
    guikit::Click(&D(), kProcess[0]);
    guikit::Click(&D(), 1672); // page 12
    Row(0, "00010020", "");
    guikit::Click(&D(), 1661);
    EXPECT_EQ(D().GetDlgItemText(kValue[0]), "1234");
    guikit::Click(&D(), 1666); // page 0
    Row(0, "20", "");
    guikit::Click(&D(), 1661);
    EXPECT_EQ(D().GetDlgItemText(kValue[0]), "3412");
    EXPECT_EQ(D().GetDlgItemText(kDec[0]), "13330");
    EXPECT_EQ(D().Control<CScrollBar>(kBar[0])->GetScrollPos(), 0x3412 - 0x8000);
    guikit::SaveScreenshot(&D(), "korvane_test_word_page");

    for (int type : {17, 18, 20})
        for (int radio : {1678, 1682}) {
            Module(kID, type);
            model.SetMemory(kID, radio == 1678 ? 7 : 14, 0, 0x3010, {0xcd, 0xab});
            guikit::Click(&D(), radio);
            Row(0, "3010", "");
            const int bar = D().Control<CScrollBar>(kBar[0])->GetScrollPos();
            guikit::Click(&D(), 1661);
            EXPECT_EQ(D().GetDlgItemText(kValue[0]), "abcd") << type << " " << radio;
            EXPECT_EQ(D().GetDlgItemText(kDec[0]), "43981") << type << " " << radio;
            EXPECT_EQ(D().Control<CScrollBar>(kBar[0])->GetScrollPos(), bar);
        }
}

// Without a process box the reads that take one read nothing and show 0; "Read16" on a family-17
// module in byte presentation traces sixteen "%x  " lines.
TEST_F(KorvaneTest, ProcessReadsAndRead16) {
    Module(kID, 17);
    model.SetMemory(kID, 3, 0, 0x40, {0x5c});
    guikit::Click(&D(), 1669); // page 3
    Row(0, "40", "");
    emu.ClearRecords();
    guikit::Click(&D(), 1661);
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_EQ(D().GetDlgItemText(kValue[0]), "00");
    optionpanel_test::Traces traces;
    guikit::Click(&D(), kProcess[0]);
    guikit::Click(&D(), 1666); // page 0: Read16 reads page 3 all the same
    guikit::Click(&D(), 2004);
    EXPECT_TRUE(guikit::WaitFor([&] { return traces.Count("5c  ") == 16; }));
    EXPECT_EQ(D().m_nPage, 0);
}

// One line with Increment 8 moves by 8, a page by 16; a scroll on page 1 writes its rows; "+256" is
// for words only; unchecking "WORD" clips the rows to 255; a typed value moves the bar and sends nothing.
TEST_F(KorvaneTest, ScrollBarsAndButtons) {
    guikit::PickRow(&D(), 1924, 7);
    EXPECT_EQ(D().m_nLineStep, 8);
    guikit::Click(&D(), 1667); // page 1
    Row(0, "10", "00");
    emu.ClearRecords();
    Scroll(0, SB_LINERIGHT);
    EXPECT_EQ(D().GetDlgItemText(kValue[0]), "08");
    EXPECT_EQ(D().GetDlgItemText(kDec[0]), "008");
    Scroll(0, SB_PAGERIGHT);
    EXPECT_EQ(D().GetDlgItemText(kValue[0]), "18");
    Scroll(0, SB_ENDSCROLL);
    EXPECT_EQ(Writes(), (std::vector<ChipWrite>{Cmd("ASIC_WriteByte", kID, 1, 0, 0x10, {0x08}),
                                                Cmd("ASIC_WriteByte", kID, 1, 0, 0x10, {0x18})}));
    guikit::Click(&D(), 1662); // +256 in byte presentation
    EXPECT_EQ(D().GetDlgItemText(kValue[0]), "18");

    guikit::Click(&D(), 1672); // page 12: no write from a scroll
    guikit::Click(&D(), kWord);
    EXPECT_EQ(D().Control<CScrollBar>(kBar[1])->GetScrollPos(), -32768);
    emu.ClearRecords();
    guikit::TypeText(&D(), kValue[1], "1234");
    EXPECT_EQ(D().Control<CScrollBar>(kBar[1])->GetScrollPos(), 0x1234 - 0x8000);
    EXPECT_EQ(D().GetDlgItemText(kDec[1]), "04660");
    guikit::Click(&D(), 1665); // +256 of row 1
    EXPECT_EQ(D().GetDlgItemText(kValue[1]), "1334");
    Scroll(1, SB_THUMBTRACK, 0x7FFF);
    EXPECT_EQ(D().GetDlgItemText(kValue[1]), "ffff");
    EXPECT_TRUE(Writes().empty());
    guikit::Click(&D(), kWord);
    EXPECT_EQ(D().GetDlgItemText(kValue[1]), "ff");
    EXPECT_EQ(D().GetDlgItemText(kDec[1]), "255");
    EXPECT_EQ(D().m_nRowValue[1], 255);
    EXPECT_TRUE(emu.Frames().empty());
}

// A scroll on page 16 writes page 16's own rows (CS4341A, chip code 10); "Read 256" on page 17 reads
// nothing and dumps the zeroed block.
TEST_F(KorvaneTest, Page16ScrollAndPage17Dump) {
    Module(kID, 17);
    guikit::Click(&D(), 1680);
    Row(0, "10", "00");
    emu.ClearRecords();
    Scroll(0, SB_LINERIGHT);
    EXPECT_EQ(Writes(), (std::vector<ChipWrite>{Param(kID, 10, 0, 0x10, {0x01})}));
    guikit::Click(&D(), 1681);
    emu.ClearRecords();
    optionpanel_test::Traces traces;
    guikit::Click(&D(), 1664);
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_TRUE(guikit::WaitFor([&] { return traces.Starting("\t").size() == 17; }));
    EXPECT_EQ(traces.Starting("\t")[16],
              "\t0100,  00  00  00  00  00  00  00  00 ---   00  00  00  00  00  00  00  00 ");
}

// "WORD" on page 16: a write keeps the bar at 0 .. 255, and each scroll sends the bar's value to the
// CS4341A. Read on page 14 with an address of five characters says so.
TEST_F(KorvaneTest, Page16WordScrollsSendTheBarsValueAndALongPage14AddressIsSaid) {
    Module(kID, 17);
    guikit::Click(&D(), kWord);
    guikit::Click(&D(), 1680); // page 16
    Row(0, "10", "0005");
    guikit::Click(&D(), 1815); // its rows written
    int lower = 0, upper = 0;
    D().Control<CScrollBar>(kBar[0])->GetScrollRange(&lower, &upper);
    EXPECT_EQ(std::pair(lower, upper), std::pair(0, 255));
    emu.ClearRecords();
    Scroll(0, SB_THUMBTRACK, 40);
    Scroll(0, SB_LINERIGHT);
    EXPECT_EQ(Writes(),
              (std::vector<ChipWrite>{Param(kID, 10, 0, 0x10, {40}), Param(kID, 10, 0, 0x10, {41})}));

    guikit::Click(&D(), 1678); // page 14
    Row(0, "12345", "");
    emu.ClearRecords();
    guikit::Click(&D(), 1661);
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.Asked().back().text, "Address Error!! Input 4 digit.");
    EXPECT_TRUE(emu.Frames().empty());
}

// The empty line, the header and sixteen lines in the viewer's formats; the byte columns are those of
// xxd over the emulator's register image.
TEST_F(KorvaneTest, Read256DumpsTheBlockToTheTraceViewer) {
    Bytes image(256);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 37 + 11);
    model.SetMemory(kID, 2, 0, 0x40, image);
    guikit::Click(&D(), 1668); // page 2
    Row(0, "40", "");
    optionpanel_test::Traces traces;
    guikit::Click(&D(), 1664);
    ASSERT_TRUE(guikit::WaitFor([&] { return traces.Starting("\t").size() == 17; }));
    const auto lines = traces.Starting("\t");
    EXPECT_EQ(traces.Count(""), 1);
    EXPECT_EQ(lines[0], "\tID03,  00  01  02  03  04  05  06  07 ---  08  09  0A  0B  0C  0D  0E  0F ");
    const std::string file = root.path() + "/image.bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 256);
    FILE* xxd = popen(("xxd -s 0 -l 256 -c 16 -g 1 " + file).c_str(), "r");
    ASSERT_NE(xxd, nullptr);
    char buffer[256];
    for (int k = 0; k < 16 && fgets(buffer, sizeof buffer, xxd); ++k) {
        std::istringstream in(buffer);
        std::string offset, b;
        in >> offset;
        char want[200];
        std::snprintf(want, sizeof want, "\t%.4X,  ", 0x40 + 16 * k);
        std::string line = want;
        for (int col = 0; col < 16 && in >> b; ++col) {
            for (auto& ch : b)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
            line += b + (col == 7 ? " ---   " : col == 15 ? " " : "  ");
        }
        line.swap(b);
        const std::string& want_line = b;
        EXPECT_EQ(lines[size_t(k) + 1], want_line) << k;
    }
    pclose(xxd);
}

// The 9134's registers into "Debug_9134.txt", compared with the golden file; a file that cannot be
// created is said and nothing is read.
TEST_F(KorvaneTest, Read256OnPage15WritesThe9134File) {
    Module(kID, 17);
    for (uint8_t s : {0, 1}) {
        Bytes regs(256);
        for (size_t r = 0; r < regs.size(); ++r)
            regs[r] = uint8_t(r * 7 + s * 0x40);
        model.SetMemory(kID, 9, s, 0, regs);
    }
    guikit::Click(&D(), 1679);
    guikit::Click(&D(), kFor9135); // chip 9 all the same
    guikit::Click(&D(), 1664);
    std::ifstream got(root.path() + G_DataFolder + "/Debug_9134.txt", std::ios::binary);
    std::ifstream golden(ENGINEERING_TEST_DATA "/debug_9134.txt", std::ios::binary);
    std::stringstream a, b;
    a << got.rdbuf();
    b << golden.rdbuf();
    EXPECT_EQ(a.str(), b.str());
    EXPECT_TRUE(Boxes().empty());

    std::filesystem::remove_all(root.path() + G_DataFolder);
    emu.ClearRecords();
    guikit::Click(&D(), 1664);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error: Can't create save file!!"}));
    EXPECT_TRUE(emu.Frames().empty());
}

// "Open/Close All OSD" alternates 0, 1, 0; Frame Lock uses line 0xFFFF; "test standard" sends 2;
// "Close All Image" hides windows 0-3 of every module; "24p" sends nothing.
TEST_F(KorvaneTest, OneCallCommandsOnTheWire) {
    Module(kID, 3);
    for (int k = 0; k < 3; ++k)
        guikit::Click(&D(), 1425);
    EXPECT_EQ(Extended(0x71), (std::vector<Bytes>{{0x71, 0}, {0x71, 1}, {0x71, 0}}));
    guikit::Click(&D(), 1457);
    guikit::Click(&D(), 1458);
    EXPECT_EQ(Extended(0x79), (std::vector<Bytes>{{0x79, 0, 1, 0xFF, 0xFF}, {0x79, 0, 0, 0xFF, 0xFF}}));
    emu.ClearRecords();
    guikit::Click(&D(), 1445);
    ASSERT_EQ(emu.Frames().size(), 1u);
    EXPECT_EQ(emu.Frames()[0].data, (Bytes{0x89, 2}));
    emu.ClearRecords();
    guikit::Click(&D(), 1456);
    EXPECT_TRUE(emu.Frames().empty());
    guikit::Click(&D(), 1424);
    int hidden = 0;
    for (const auto& f : emu.Frames())
        hidden += f.valid && f.id == 15;
    EXPECT_EQ(hidden, 4);
}

// "Set ALL Module EEPROM To Default" asks once per found module and a Cancel skips that one;
// "Clear Preset Files" needs bit 0x80 in the type code, then asks and clears areas 0-14.
TEST_F(KorvaneTest, ConfirmedCommands) {
    G_FoundCount[kLink] = 3;
    G_FoundID[kLink][0] = 0;
    G_FoundID[kLink][1] = 2;
    G_FoundID[kLink][2] = 4;
    answers.Push(IDOK);
    answers.Push(IDCANCEL);
    answers.Push(IDOK);
    guikit::Click(&D(), 1437);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"WARNING: Are you sure Set ID:0 To Default  !!",
                                                 "WARNING: Are you sure Set ID:2 To Default  !!",
                                                 "WARNING: Are you sure Set ID:4 To Default  !!"}));
    std::vector<int> reset;
    for (const auto& f : emu.Frames())
        if (f.valid && !f.data.empty() && f.data[0] == 0x75) reset.push_back(f.id);
    EXPECT_EQ(reset, (std::vector<int>{0, 4}));

    emu.ClearRecords();
    guikit::Click(&D(), 1208);
    EXPECT_EQ(Boxes().size(), 3u) << "no question without bit 0x80";
    EXPECT_TRUE(emu.Frames().empty());
    Module(kID, 0x8D);
    answers.Push(IDOK);
    guikit::Click(&D(), 1208);
    EXPECT_EQ(Boxes().back(), "WARNING: Are you sure Clear Flash Data !!");
    std::vector<int> areas;
    for (const auto& f : emu.Frames())
        if (f.valid && f.data.size() >= 2 && f.data[0] == 0x18) areas.push_back(f.data[1]);
    EXPECT_EQ(areas, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

// "Clear Preset" probes the module 100 times, 100 ms apart; "For 9135" renames the 9134 button.
TEST_F(KorvaneTest, ClearPresetProbesAndThe9135Caption) {
    FakeClock clock;
    guikit::Click(&D(), 1701);
    int probes = 0;
    for (const auto& f : emu.Frames())
        probes += f.valid && f.group == 9 && f.id == kID;
    EXPECT_EQ(probes, 100);
    int spacings = 0;
    for (DWORD ms : clock.Sleeps())
        spacings += ms == 100;
    EXPECT_EQ(spacings, 100);
    guikit::Click(&D(), kFor9135);
    EXPECT_EQ(D().GetDlgItemText(1814), "9135");
    guikit::Click(&D(), kFor9135);
    EXPECT_EQ(D().GetDlgItemText(1814), "9134");
}

// The engineering dialogs open modally without a parent.
TEST_F(KorvaneTest, EngineeringDialogsOpenModallyWithoutParent) {
    std::vector<std::string> opened;
    CDialog::SetModalObserver([&](CDialog& d) {
        opened.push_back(std::to_string(d.GetTemplateId()) + (d.GetParent() ? " parent" : ""));
        d.EndDialog(IDCANCEL);
    });
    for (int id : {1385, 1977, 1735, 1032, 1465})
        guikit::Click(&D(), id);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"313", "418", "357", "315", "336"}));
}

} // namespace

} // namespace korvane_test_tests
