// Tally: the palette, the command each board takes (at the emulator), the apply procedures of a module
// and of a group across two links, the Tally dialog's rules, strip and buttons, and the Tally & Alarm
// dialog.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../controlwnd/control_wnd_fixture.h"
#include "audio/tally.h"
#include "audio/tally_alarm_dialog.h"
#include "audio/tally_dialog.h"
#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "ctrl_zol/outside_window.h"
#include "ctrl_zol/trace.h"
#include "guikit/gui_kit.h"
#include "guikit/mouse.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/module_table.h"
#include "platform/user_dialogs.h"
#include "startup/module_sys_decode.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"
#include "zolemu/serial_module.h"

#include "common/serial_line.h"

namespace tally_tests {
namespace {

using controlwnd_test::ControlWndTest;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kTallySub = 0x7C, kOlderTallySub = 0x6B;

// Frames of the older (group 0x0F, 14 or 15 bytes) and the table-based tally command a module received.
struct TallyFrames {
    int older = 0, table = 0;
    std::vector<size_t> sizes;
    std::vector<uint8_t> olderIndexes;
};

// Colours as the screen keeps them: within a few steps per component.
bool Near(COLORREF a, COLORREF b) {
    const auto close = [](int x, int y) { return x - y <= 8 && y - x <= 8; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) &&
           close(GetBValue(a), GetBValue(b));
}

struct Board {
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore flash{emu, model};
    TallyFrames Of(int id) {
        TallyFrames t;
        for (const auto& f : emu.Frames()) {
            if (!f.valid || f.id != id || f.data.empty()) continue;
            if (f.data[0] == kTallySub) {
                ++t.table;
                t.sizes.push_back(f.raw.size());
            } else if (f.data[0] == kOlderTallySub && f.data.size() >= 7) {
                ++t.older;
                t.sizes.push_back(f.raw.size());
                t.olderIndexes.push_back(f.data[1]);
            }
        }
        return t;
    }
    // The frames of the option command (RUV_ANY type 7) of a module: their data.
    std::vector<Bytes> Options(int id) {
        std::vector<Bytes> out;
        for (const auto& f : emu.Frames())
            if (f.valid && f.id == id && f.group == 0x0F && f.data.size() >= 6 && f.data[0] == 0x82 &&
                f.data[1] == 7)
                out.emplace_back(f.data.begin() + 2, f.data.begin() + 6);
        return out;
    }
    int ModuleSysWrites(int id) {
        int n = 0;
        for (const auto& e : flash.FileEvents())
            n += e.id == id && e.kind == zolemu::FileEvent::Write && e.name == "Module.sys";
        return n;
    }
};

class Tally : public ControlWndTest {
  protected:
    // "Select Color" answered with that colour.
    static void PickColour(CDialog& d, COLORREF colour) {
        guikit::DialogAnswers answers;
        UserDialogAnswer a;
        a.colour = colour;
        answers.Push(a);
        guikit::Click(&d, 1399);
    }
    // The middle of swatch 1391 on the screen is near that colour.
    static bool SwatchShows(CDialog& d, COLORREF colour) {
        guikit::ProcessEvents(20);
        RECT r;
        d.GetDlgItem(1391)->GetWindowRect(&r);
        d.ScreenToClient(&r);
        return Near(guikit::PixelAt(guikit::Grab(&d), (r.left + r.right) / 2, (r.top + r.bottom) / 2),
                    colour);
    }
    void SetUp() override {
        ControlWndTest::SetUp();
        for (int link : {1, 2}) {
            ASSERT_TRUE(boards[link - 1].emu.Start());
            ASSERT_TRUE(ConnectDataLink(G_ZOLNet[link], boards[link - 1].emu, 3000));
        }
        G_CurGroup.current = 0;
    }
    void TearDown() override {
        for (int link : {1, 2}) {
            DisconnectDataLink(G_ZOLNet[link]);
            boards[link - 1].emu.Stop();
            for (int id = 0; id < kModuleIDs; ++id) {
                G_ZOLNet[link].m_BIOSver[id] = 0;
                G_ZOLNet[link].m_BoardClass[id] = 0;
                G_ZOLNet[link].m_Style[id] = 0;
            }
        }
        ControlWndTest::TearDown();
    }
    tmodule& Module(int link, int id, int type, DWORD date, int boardClass = 3) {
        tmodule& m = G_Module[link][id];
        m.I_Style = type;
        m.B_BoardClass = static_cast<BYTE>(boardClass);
        m.B_SubIdCount = 1;
        G_ZOLNet[link].m_Style[id] = static_cast<BYTE>(type);
        G_ZOLNet[link].m_BIOSver[id] = date;
        G_ZOLNet[link].m_BoardClass[id] = static_cast<BYTE>(boardClass);
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        boards[link - 1].model.SetModule(id, s);
        boards[link - 1].flash.SetStyle(id, static_cast<uint8_t>(type));
        return m;
    }
    // The PC copy of a module's Module.sys, which a Module.sys upload starts from.
    static void Mirror(int link, int id) { UploadModuleSys(link, id, 0, kModuleSysFromNothing); }
    void Member(int link, int id, int sid) {
        const int g = 0, k = G_GroupHeader.memberCount[g]++;
        G_GroupMember[g][k].linkIndex = static_cast<BYTE>(link - 1);
        G_GroupMember[g][k].id = static_cast<BYTE>(id);
        G_GroupMember[g][k].sid = static_cast<BYTE>(sid);
        G_GroupMember[g][k].group = 0;
        G_GroupHeader.groupCount = 1;
    }
    void Clear() {
        for (Board& b : boards) {
            b.emu.ClearRecords();
            b.flash.ClearFileEvents();
        }
    }
    Board boards[2];
};

// The palette in the order of the ECMA-48 colours 30-37: bit 0 red, bit 1 green, bit 2 blue.
TEST(TallyPalette, FollowsTheEcma48ColourOrder) {
    const char* const ecma48[8] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
    const BYTE expected[8][3] = {{0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                 {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(kTallyPalette[i][c], expected[i][c]) << ecma48[i] << " (" << 30 + i << ")";
}

// Which command a board takes, by board class and type.
TEST_F(Tally, TheCommandByBoardClassAndType) {
    struct Case {
        int boardClass, type;
        int older, table;
        size_t size;
    };
    const Case cases[] = {
        {2, 13, 1, 0, 14}, {2, 15, 1, 0, 15}, {1, 13, 4, 0, 14}, {3, 15, 0, 1, 45},
        {3, 17, 0, 1, 45}, {3, 18, 0, 1, 45}, {3, 20, 0, 1, 46}, {3, 16, 0, 1, 45},
    };
    for (const Case& c : cases) {
        Module(1, 3, c.type, 0x20120101, c.boardClass);
        Clear();
        TallyEdit e;
        e.show = 1;
        SendTally(1, 3, 0, e);
        const TallyFrames t = boards[0].Of(3);
        const std::string name = std::to_string(c.boardClass) + "/" + std::to_string(c.type);
        EXPECT_EQ(t.older, c.older) << name;
        EXPECT_EQ(t.table, c.table) << name;
        ASSERT_FALSE(t.sizes.empty()) << name;
        EXPECT_EQ(t.sizes[0], c.size) << name;
    }
}

// The older command four times over a serial line too.
TEST(TallySerial, TheOlderCommandFourTimesOverASerialLine) {
    zolemu::SerialModule line{zolemu::SerialModuleOptions{0, zolemu::LineRole::Modules}};
    zolemu::ChainModule chain;
    chain.id = 2;
    chain.style = 13;
    line.AddModule(chain);
    line.SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        if (!f.data.empty() && f.data[0] == kOlderTallySub) return zolemu::ReplyOf(zolemu::AckBytes(1));
        return std::nullopt;
    });
    ASSERT_TRUE(PlugSerialLine(line, 1));
    CZOL_Net& net = G_ZOLNet[1];
    ASSERT_TRUE(OpenSerialLine(net, 1, 115200));
    net.m_IsOnline = 1;
    net.m_Style[2] = 13;
    net.m_BoardClass[2] = 1;
    G_Module[1][2].I_Style = 13;
    TallyEdit e;
    e.show = 1;
    e.colour[0] = 200;
    SendTally(1, 2, 0, e);
    std::vector<int> indexes;
    for (const auto& f : line.Frames())
        if (f.valid && !f.data.empty() && f.data[0] == kOlderTallySub) indexes.push_back(f.data[1]);
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3}));
    net.m_IsOnline = 0;
    net.m_hComm.Close();
    net.m_bComOpen = 0;
    line.Stop();
    G_Module[1][2].I_Style = 255;
    net.m_Style[2] = 0;
    net.m_BoardClass[2] = 0;
}

// Apply to a module: the option byte by firmware date, the stored fields in Module.sys, the clear texts.
TEST_F(Tally, ApplyToTheModule) {
    struct Case {
        DWORD date;
        bool option;
    };
    for (const Case& c : {Case{0x20070319, false}, Case{0x20070320, true}}) {
        tmodule& m = Module(1, 2, 15, c.date);
        m.B_GPI[3] = 0x21;
        Clear();
        TallyEdit e = TallyEdit::FromRecord(m, 0, c.date);
        e.clearTallyStatus = false;
        ApplyTallyToModule(1, 2, 0, e);
        const std::vector<Bytes> options = boards[0].Options(2);
        ASSERT_EQ(options.size(), c.option ? 1u : 0u) << std::hex << c.date;
        if (c.option) {
            EXPECT_EQ(options[0][3], 0x31);
        }
    }

    // Edited: the record holds every field before Module.sys goes, so the file carries the new colours.
    tmodule& m = Module(1, 2, 15, 0x20090101);
    Mirror(1, 2);
    Member(1, 2, 0);
    Member(1, 5, 1);
    Clear();
    TallyEdit e = TallyEdit::FromRecord(m, 0, 0x20090101);
    e.show = 1;
    e.flash = 1;
    e.colour[0] = 3;
    e.table[8] = e.table[11] = e.table[14] = e.table[17] = 3;
    const BYTE yellow[3] = {255, 255, 0};
    std::memcpy(e.serialLabel, yellow, 3);
    e.edited = true;
    e.clearTallyStatus = true;
    ApplyTallyToModule(1, 2, 0, e);
    EXPECT_FALSE(e.edited);
    EXPECT_EQ(boards[0].ModuleSysWrites(2), 1);
    const auto file = boards[0].flash.File(2, "Module.sys");
    ASSERT_TRUE(file.has_value());
    tmodule& scratch = G_Module[3][2];
    scratch.I_Style = 15;
    BYTE groups[4] = {};
    DecodeModuleSys(3, 2, 0, file->data(), static_cast<int>(file->size()), groups, ModuleSysReader::kFolder);
    EXPECT_EQ(scratch.I_IsShow[0], 1);
    EXPECT_EQ(scratch.B_TallyColor[0][0], 3);
    EXPECT_EQ(scratch.B_Tally_Table[0][8], 3);
    EXPECT_EQ(std::vector<BYTE>(scratch.B_SerialLableColor[0], scratch.B_SerialLableColor[0] + 3),
              std::vector<BYTE>(yellow, yellow + 3));
    // The clear texts of the module's own entry (member 1 of group 1), then the table command.
    EXPECT_EQ(boards[0].flash.Texts(),
              (std::vector<std::string>{"zt 010100 1 0", "zt 010100 2 0", "zt 010100 3 0"}));
    EXPECT_EQ(boards[0].Of(2).table, 1);

    // Not in the current group: no texts.
    const size_t textsBefore = boards[0].flash.Texts().size();
    Clear();
    G_Module[1][9] = m;
    Module(1, 9, 15, 0x20090101);
    TallyEdit other = TallyEdit::FromRecord(G_Module[1][9], 0, 0x20090101);
    other.clearTallyStatus = true;
    ApplyTallyToModule(1, 9, 0, other);
    EXPECT_EQ(boards[0].flash.Texts().size(), textsBefore);
}

// The apply's table trace reaches the trace viewer.
TEST_F(Tally, TheAppliedTableIsTraced) {
    TempDir runtime;
    ::chmod(runtime.path().c_str(), 0700);
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = before ? before : "";
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    std::vector<std::string> lines;
    std::mutex mu;
    {
        ctrl_zol::OutsideWindowListener viewer(
            ctrl_zol::kTraceViewerTitle, [&](uint32_t, const std::vector<uint8_t>& block) -> int32_t {
                if (block.size() < 4) return 0;
                int32_t n = 0;
                std::memcpy(&n, block.data(), 4);
                n = std::clamp<int32_t>(n, 0, int32_t(block.size() - 4));
                std::lock_guard lock(mu);
                lines.emplace_back(block.begin() + 4, block.begin() + 4 + n);
                return 1;
            });
        tmodule& m = Module(1, 2, 13, 0x20090101, 1);
        for (int i = 0; i < 20; ++i)
            m.B_Tally_Table[0][i] = static_cast<BYTE>(i % 8);
        TallyEdit e = TallyEdit::FromRecord(m, 0, 0x20090101);
        ApplyTallyToModule(1, 2, 0, e);
    }
    if (before)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    std::string expected = "\nID:3 B_Tally_Table[m_sid]\n 1:0 \n";
    for (int i = 1; i < 20; ++i)
        expected += std::to_string(i + 1) + ":" + std::to_string(i % 8) + "\n";
    std::lock_guard lock(mu);
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
}

// Apply to a group over two links: the scheme filter, the type-17 conversions, the texts of the group.
TEST_F(Tally, ApplyToAGroupAcrossTwoLinks) {
    tmodule& dialog = Module(1, 0, 20, 0x20090101); // above 0x20080401: the scheme filter is on
    Module(1, 1, 18, 0x20090101);
    tmodule& m17 = Module(2, 0, 17, 0x20110101);
    tmodule& m15 = Module(2, 1, 15, 0x20090101);
    tmodule& m16 = Module(2, 2, 16, 0x20090101);
    for (const auto& [link, id] : {std::pair{1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}}) {
        Member(link, id, 0);
        Mirror(link, id);
    }
    const BYTE keep[3] = {9, 9, 9};
    std::memcpy(m16.B_GPILableColor[0], keep, 3);
    m16.B_Tally_Table[0][0] = 5;
    TallyEdit e = TallyEdit::FromRecord(dialog, 0, 0x20090101);
    e.show = 1;
    e.colour[0] = 2;
    e.table[0] = e.table[2] = e.table[4] = e.table[6] = 0x0F & 7;
    e.table[8] = e.table[11] = e.table[14] = e.table[17] = 6;
    const BYTE red[3] = {255, 0, 0};
    std::memcpy(e.gpiLabel, red, 3);
    e.edited = true;
    e.clearTallyStatus = true;
    Clear();
    ApplyTallyToGroup(1, 0, e);
    // Family 16 fails the filter: its table and colours stay; show and the triplet are stored and sent.
    EXPECT_EQ(m16.B_Tally_Table[0][0], 5);
    EXPECT_EQ(m16.B_GPILableColor[0][0], 9);
    EXPECT_EQ(m16.I_IsShow[0], 1);
    EXPECT_EQ(m16.B_TallyColor[0][0], 2);
    EXPECT_EQ(boards[1].Of(2).table, 1);
    EXPECT_EQ(boards[1].ModuleSysWrites(2), 0);
    // Family 15 passes: the dialog's table and colours, and its Module.sys on its own link.
    EXPECT_EQ(m15.B_Tally_Table[0][8], 6);
    EXPECT_EQ(m15.B_GPILableColor[0][0], 255);
    EXPECT_EQ(boards[1].ModuleSysWrites(1), 1);
    EXPECT_EQ(boards[0].ModuleSysWrites(1), 0);
    // Type 17: the converted table (GPI 2 from GPI 1, tallies 2 and 3 from tally 1), palette colour of
    // tally 1, no Module.sys.
    EXPECT_EQ(m17.B_Tally_Table[0][1], 7);
    EXPECT_EQ(m17.B_Tally_Table[0][9], 6);
    EXPECT_EQ(m17.B_Tally_Table[0][10], 6);
    EXPECT_EQ(m17.B_SerialBorderColor[0][1], 255); // green
    EXPECT_EQ(boards[1].ModuleSysWrites(0), 0);
    EXPECT_EQ(boards[0].flash.Texts(),
              (std::vector<std::string>{"zt 010000 1 0", "zt 010000 2 0", "zt 010000 3 0"}));

    // From a type-17 module: the others keep their LED bits, lose GPI 2 and tallies 2-3 label and border.
    tmodule& d17 = Module(1, 4, 17, 0x20110101);
    G_GroupHeader.memberCount[0] = 0;
    Member(1, 4, 0);
    Member(2, 1, 0);
    for (int i = 0; i < 20; ++i)
        m15.B_Tally_Table[0][i] = 7;
    TallyEdit t = TallyEdit::FromRecord(d17, 0, 0x20110101);
    SetTallyEventBits(t.table, kTallyGPI1, kTallyLabel, true);
    t.clearTallyStatus = false;
    ApplyTallyToGroup(1, 4, t);
    EXPECT_EQ(m15.B_Tally_Table[0][0], 3); // LED kept, label from the dialog, border cleared
    EXPECT_EQ(m15.B_Tally_Table[0][1], 1); // GPI 2: LED only
    EXPECT_EQ(m15.B_Tally_Table[0][9], 1); // tally 2: LED only
    EXPECT_EQ(m15.B_Tally_Table[0][8], 1); // tally 1: no label or border in the dialog
}

TEST_F(Tally, AnEmptyGroupStillGetsItsClearTexts) {
    tmodule& m = Module(1, 0, 15, 0x20090101);
    TallyEdit e = TallyEdit::FromRecord(m, 0, 0x20090101);
    e.clearTallyStatus = true;
    Clear();
    ApplyTallyToGroup(1, 0, e);
    EXPECT_EQ(boards[0].flash.Texts(),
              (std::vector<std::string>{"zt 010000 1 0", "zt 010000 2 0", "zt 010000 3 0"}));
    EXPECT_EQ(boards[0].Of(0).table, 0);
}

// The Tally dialog opened on a module; `script` acts on it.
INT_PTR RunTally(D_Tally& d, const std::function<void(D_Tally&)>& script) {
    return guikit::RunModal(d, [&](CDialog&) { script(d); });
}

std::string Enabled(CDialog& d, std::initializer_list<int> ids) {
    std::string out;
    for (int id : ids)
        out += d.GetDlgItem(id)->IsWindowEnabled() ? "1" : "0";
    return out;
}

TEST_F(Tally, OpeningStatesByType) {
    struct Case {
        int type;
        DWORD date;
        // Show, Flash, the three radios, LED 1-3 of the serial row, GPI 2 label, Clear Tally Status
        const char* enabled;
    };
    const Case cases[] = {
        {17, 0x20110101, "1110010100000"}, {18, 0x20090101, "1111011110111"},
        {15, 0x20090101, "1111111111111"}, {15, 0x20070319, "1111111111110"},
        {13, 0x20090101, "1111100000000"},
    };
    for (const Case& c : cases) {
        tmodule& m = Module(1, 0, c.type, c.date);
        m.I_IsShow[0] = 1;
        D_Tally d(nullptr, 1, 0, 0, 0);
        RunTally(d, [&](D_Tally& t) {
            EXPECT_EQ(
                Enabled(t, {1389, 1390, 1523, 1524, 1525, 1602, 1603, 1604, 1605, 1606, 1564, 1566, 1959}),
                c.enabled)
                << c.type << " " << std::hex << c.date;
            if (c.type == 17) guikit::SaveScreenshot(&t, "tally_type17");
            t.EndDialog(IDCANCEL);
        });
    }
    // Show off: the radios, Flash and the boxes are off.
    tmodule& m = Module(1, 0, 15, 0x20090101);
    m.I_IsShow[0] = 0;
    D_Tally d(nullptr, 1, 0, 0, 0);
    RunTally(d, [&](D_Tally& t) {
        EXPECT_EQ(Enabled(t, {1389, 1390, 1523, 1602, 1563}), "10000");
        t.EndDialog(IDCANCEL);
    });
}

// The label and border rules: exclusive (older firmware) and independent; a box turned off recolours
// its field too.
TEST_F(Tally, LabelAndBorderRules) {
    tmodule& m = Module(1, 0, 15, 0x20080428); // not above 0x20080428: exclusive
    m.I_IsShow[0] = 1;
    m.B_TallyColor[0][0] = 1;
    m.B_TallyColor[0][1] = 4;
    D_Tally d(nullptr, 1, 0, 0, 0);
    RunTally(d, [&](D_Tally& t) {
        guikit::Click(&t, 1567); // tally 1 label
        guikit::Click(&t, 1568); // tally 2 label
        EXPECT_FALSE(t.IsDlgButtonChecked(1567));
        EXPECT_TRUE(t.IsDlgButtonChecked(1568));
        for (int e : {8, 11, 14, 17})
            EXPECT_EQ(t.m_Edit.table[e] & kTallyLabel, 0) << e;
        for (int e : {9, 12, 15, 18})
            EXPECT_EQ(t.m_Edit.table[e] & kTallyLabel, kTallyLabel) << e;
        EXPECT_EQ(t.m_Edit.serialLabel[2], 255); // tally 2's blue
        // A border box turned on and off again still recolours the border field.
        guikit::Click(&t, 1570);
        std::memset(t.m_Edit.serialBorder, 0, 3);
        guikit::Click(&t, 1570);
        EXPECT_FALSE(t.IsDlgButtonChecked(1570));
        EXPECT_EQ(t.m_Edit.serialBorder[0], 255); // tally 1's red
        EXPECT_TRUE(t.m_Edit.edited);
        t.EndDialog(IDCANCEL);
    });

    G_ZOLNet[1].m_BIOSver[0] = 0x20080429; // independent
    D_Tally i(nullptr, 1, 0, 0, 0);
    RunTally(i, [&](D_Tally& t) {
        guikit::Click(&t, 1563);
        guikit::Click(&t, 1564);
        EXPECT_TRUE(t.IsDlgButtonChecked(1563));
        EXPECT_TRUE(t.IsDlgButtonChecked(1564));
        EXPECT_EQ(t.m_Edit.table[0] & kTallyLabel, kTallyLabel);
        EXPECT_EQ(t.m_Edit.table[1] & kTallyLabel, kTallyLabel);
        t.EndDialog(IDCANCEL);
    });
}

// The colour strip: a click on its border line or outside changes nothing; inside it picks a swatch.
TEST_F(Tally, StripClicksPickAPaletteColour) {
    tmodule& m = Module(1, 0, 18, 0x20090101);
    m.I_IsShow[0] = 1;
    SetTallyEventBits(m.B_Tally_Table[0], kTallySerial1, kTallyBorder, true);
    D_Tally d(nullptr, 1, 0, 0, 0);
    RunTally(d, [&](D_Tally& t) {
        const RECT r = t.StripRect();
        const auto click = [&](int x, int y) {
            POINT p{x, y};
            t.ClientToScreen(&p);
            guikit::MousePress(&t, QPoint(p.x, p.y));
            guikit::MouseRelease(&t, QPoint(p.x, p.y));
        };
        click(r.left, (r.top + r.bottom) / 2); // the border line
        click(r.left - 5, (r.top + r.bottom) / 2);
        EXPECT_FALSE(t.m_Edit.edited);
        const int width = r.right - r.left;
        const int x = r.left + static_cast<int>(width * 0.125 * 5) + 3; // inside swatch 5
        click(x, (r.top + r.bottom) / 2);
        EXPECT_EQ(t.m_Highlight, 5);
        EXPECT_EQ(t.m_Edit.colour[0], 5);
        EXPECT_EQ(t.m_Edit.serialBorder[0], 255);
        EXPECT_EQ(t.m_Edit.serialBorder[1], 0);
        EXPECT_EQ(t.m_Edit.serialBorder[2], 255);
        guikit::ProcessEvents(20);
        const QImage shot = guikit::Grab(&t);
        const RECT s = t.SwatchRect(2);
        EXPECT_TRUE(
            Near(guikit::PixelAt(shot, (s.left + s.right) / 2, (s.top + s.bottom) / 2), RGB(0, 255, 0)));
        guikit::SaveScreenshot(&t, "tally_strip_magenta");
        t.EndDialog(IDCANCEL);
    });
}

// With Show off the strip still picks the colour the tally will show.
TEST_F(Tally, AStripClickWithShowOffPicksTheColourToo) {
    tmodule& m = Module(1, 0, 18, 0x20090101);
    m.I_IsShow[0] = 0;
    D_Tally d(nullptr, 1, 0, 0, 0);
    RunTally(d, [&](D_Tally& t) {
        EXPECT_FALSE(t.m_Edit.show);
        const RECT r = t.StripRect();
        POINT p{r.left + static_cast<int>((r.right - r.left) * 0.125 * 3) + 3, (r.top + r.bottom) / 2};
        t.ClientToScreen(&p);
        guikit::MousePress(&t, QPoint(p.x, p.y));
        guikit::MouseRelease(&t, QPoint(p.x, p.y));
        EXPECT_EQ(t.m_Highlight, 3);
        EXPECT_EQ(t.m_Edit.colour[0], 3);
        EXPECT_TRUE(t.m_Edit.edited);
        t.EndDialog(IDCANCEL);
    });
}

// Update sends the dialog's values and stores nothing; Cancel then sends the stored ones; in group
// mode Update is off and Cancel sends nothing.
TEST_F(Tally, UpdateSendsAndCancelRestores) {
    tmodule& m = Module(1, 0, 15, 0x20090101);
    m.I_IsShow[0] = 1;
    Make();
    D_Tally d(nullptr, 1, 0, 0, 0);
    Clear();
    RunTally(d, [&](D_Tally& t) {
        guikit::Click(&t, 1390); // Flash
        guikit::Click(&t, 1626);
        EXPECT_EQ(m.B_IsFlash[0], 0);
        t.OnCancel();
    });
    const TallyFrames f = boards[0].Of(0);
    ASSERT_EQ(f.table, 2);
    std::vector<Bytes> flashes;
    for (const auto& fr : boards[0].emu.Frames())
        if (fr.valid && !fr.data.empty() && fr.data[0] == kTallySub)
            flashes.push_back({fr.data[1], fr.data[2]});
    EXPECT_EQ(flashes, (std::vector<Bytes>{{1, 1}, {1, 0}}));

    Clear();
    D_Tally g(nullptr, 1, 0, 1, 0);
    RunTally(g, [&](D_Tally& t) {
        EXPECT_FALSE(t.GetDlgItem(1626)->IsWindowEnabled());
        guikit::SaveScreenshot(&t, "tally_group");
        t.OnCancel();
    });
    EXPECT_EQ(boards[0].Of(0).table, 0);
}

// Tally & Alarm: each click stored and sent; a cancelled colour changes nothing; OK sends; group mode
// aligns the members, each on its own link, and Cancel gives every member its own values back.
TEST_F(Tally, TallyAndAlarmDialog) {
    tmodule& m = Module(1, 0, 13, 0x20090101, 1);
    m.I_IsShow[0] = 0;
    m.I_IsBorderTally[0] = 1;
    Clear();
    D_TallyAlarm d(nullptr, 1, 0, 0);
    guikit::RunModal(d, [&](CDialog&) {
        EXPECT_FALSE(d.GetDlgItem(1390)->IsWindowEnabled());
        EXPECT_FALSE(d.IsDlgButtonChecked(1390));
        guikit::Click(&d, 1389);
        EXPECT_EQ(m.I_IsShow[0], 1);
        EXPECT_TRUE(d.GetDlgItem(1390)->IsWindowEnabled());
        {
            guikit::DialogAnswers answers;
            answers.Push(IDCANCEL);
            guikit::Click(&d, 1399);
        }
        EXPECT_EQ(m.B_TallyColor[0][0], 0);
        PickColour(d, RGB(10, 200, 30));
        EXPECT_EQ(m.B_TallyColor[0][1], 200);
        EXPECT_TRUE(SwatchShows(d, RGB(10, 200, 30)));
        guikit::SaveScreenshot(&d, "tally_alarm_module");
        d.OnCancel();
    });
    EXPECT_EQ(m.I_IsShow[0], 0);
    EXPECT_EQ(m.B_TallyColor[0][1], 0);
    EXPECT_EQ(boards[0].Of(0).older, 8); // the Show click and the Cancel, four each

    // OK without a change still sends.
    Clear();
    D_TallyAlarm ok(nullptr, 1, 0, 0);
    guikit::RunModal(ok, [&](CDialog&) { guikit::Click(&ok, IDOK); });
    EXPECT_EQ(boards[0].Of(0).older, 4);

    // Group: a class-2 member once, a family-8 member left alone, each on its own link.
    Module(2, 3, 13, 0x20090101, 2).I_IsShow[0] = 1;
    tmodule& plox = Module(2, 4, 8, 0x20090101, 1);
    plox.I_IsShow[0] = 1;
    Member(1, 0, 0);
    Member(2, 3, 0);
    Member(2, 4, 0);
    Clear();
    D_TallyAlarm group(nullptr, 1, 0, 1);
    guikit::RunModal(group, [&](CDialog&) {
        guikit::Click(&group, 1389); // every member's show inverted, then aligned to the module
        EXPECT_EQ(G_Module[2][3].I_IsShow[0], m.I_IsShow[0]);
        guikit::SaveScreenshot(&group, "tally_alarm_group");
        group.OnCancel();
    });
    // Cancel: each member's own value of the opening; the family-8 member is never touched.
    EXPECT_EQ(m.I_IsShow[0], 0);
    EXPECT_EQ(G_Module[2][3].I_IsShow[0], 1);
    EXPECT_EQ(plox.I_IsShow[0], 1);
    EXPECT_EQ(boards[1].Of(3).older, 2);
    EXPECT_EQ(boards[1].Of(4).older, 0);
    EXPECT_EQ(boards[0].Of(3).older, 0);
}

// The show, border and colour bytes of the last older tally frame a module received.
Bytes LastOlder(Board& b, int id) {
    Bytes last;
    for (const auto& f : b.emu.Frames())
        if (f.valid && f.id == id && f.data.size() >= 7 && f.data[0] == kOlderTallySub)
            last.assign(f.data.begin() + 2, f.data.begin() + 7);
    return last;
}

// Tally & Alarm group mode on two links, opened on a family-15 module of two outputs: each click
// inverts every module once, a chosen colour reaches every member and the swatch, and Cancel gives
// each member its own values back, in its record and in its last frame.
TEST_F(Tally, TallyAndAlarmGroupCancelGivesEachMemberItsOwn) {
    struct Own {
        int link, id, type, show, border;
        BYTE colour[3];
    };
    const Own own[] = {
        {1, 0, 15, 0, 0, {1, 2, 3}}, {1, 5, 13, 0, 1, {70, 80, 90}}, {2, 3, 13, 1, 1, {40, 50, 60}}};
    for (const Own& o : own) {
        tmodule& m = Module(o.link, o.id, o.type, 0x20090101, 1);
        m.I_IsShow[0] = o.show;
        m.I_IsBorderTally[0] = o.border;
        std::memcpy(m.B_TallyColor[0], o.colour, 3);
    }
    G_Module[1][0].B_SubIdCount = 2;
    G_Module[2][3].B_SubIdCount = 2;
    Member(1, 0, 0);
    Member(1, 0, 1);
    Member(1, 5, 0);
    Member(2, 3, 0);
    Member(2, 3, 1);
    Clear();
    D_TallyAlarm d(nullptr, 1, 0, 1);
    guikit::RunModal(d, [&](CDialog&) {
        guikit::Click(&d, 1389);
        EXPECT_TRUE(d.IsDlgButtonChecked(1389)) << "the value every member is sent";
        EXPECT_TRUE(d.GetDlgItem(1390)->IsWindowEnabled());
        PickColour(d, RGB(10, 200, 30));
        guikit::Click(&d, 1390);
        EXPECT_TRUE(d.IsDlgButtonChecked(1390));
        for (const Own& o : own) {
            SCOPED_TRACE(o.id);
            const tmodule& m = G_Module[o.link][o.id];
            EXPECT_EQ(m.I_IsShow[0], 1);
            EXPECT_EQ(m.I_IsBorderTally[0], 1);
            EXPECT_EQ(Bytes(m.B_TallyColor[0], m.B_TallyColor[0] + 3), (Bytes{10, 200, 30}));
            EXPECT_EQ(LastOlder(boards[o.link - 1], o.id), (Bytes{1, 1, 10, 200, 30}));
        }
        EXPECT_TRUE(SwatchShows(d, RGB(10, 200, 30)));
        guikit::SaveScreenshot(&d, "tally_alarm_group_colour");
        d.OnCancel();
    });
    for (const Own& o : own) {
        SCOPED_TRACE(o.id);
        const tmodule& m = G_Module[o.link][o.id];
        EXPECT_EQ(m.I_IsShow[0], o.show);
        EXPECT_EQ(m.I_IsBorderTally[0], o.border);
        const Bytes colour(o.colour, o.colour + 3);
        EXPECT_EQ(Bytes(m.B_TallyColor[0], m.B_TallyColor[0] + 3), colour);
        EXPECT_EQ(LastOlder(boards[o.link - 1], o.id),
                  (Bytes{static_cast<uint8_t>(o.show), static_cast<uint8_t>(o.border), colour[0], colour[1],
                         colour[2]}));
    }
    // Each module's four sends per step, once: Show, Border and Cancel.
    EXPECT_EQ(boards[0].Of(0).older, 12);
    EXPECT_EQ(boards[1].Of(3).older, 12);
}

// The menu commands open the dialog the board class chooses.
TEST_F(Tally, TheCommandsOpenTheDialogOfTheBoardClass) {
    tmodule& m = Module(1, 0, 15, 0x20090101, 3);
    Add(0, 15);
    m.B_BoardClass = 3;
    G_ZOLNet[1].m_BIOSver[0] = 0x20090101;
    W_ControlWnd& w = Make();
    std::vector<std::string> opened;
    for (int classOf : {3, 1}) {
        for (UINT command : {32954u, 33063u}) {
            m.B_BoardClass = static_cast<BYTE>(classOf);
            CDialog::SetModalObserver([&](CDialog& d) {
                CDialog::SetModalObserver(nullptr);
                // Inside the panel bracket.
                const std::string busy = w.m_pOption && w.m_pOption->m_PanelBusy ? " bracketed" : "";
                if (auto* t = dynamic_cast<D_Tally*>(&d))
                    opened.push_back("D_Tally " + std::to_string(t->m_nMode) + busy);
                else if (auto* a = dynamic_cast<D_TallyAlarm*>(&d))
                    opened.push_back("D_TallyAlarm " + std::to_string(a->m_nMode) + busy);
                d.EndDialog(IDCANCEL);
            });
            w.SendMessage(WM_COMMAND, command, 0);
        }
    }
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"D_Tally 0 bracketed", "D_Tally 1 bracketed",
                                                "D_TallyAlarm 0 bracketed", "D_TallyAlarm 1 bracketed"}));
}

} // namespace
} // namespace tally_tests
