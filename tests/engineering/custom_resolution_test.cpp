// The custom resolution list and its timing editor against emulated ZOL-8000 modules of the current
// group: the ten lines of the current module's image, Clear's empty image written and burnt on each
// member that holds manual modes (past one whose write fails), the reset to 1024x768 at 60 Hz from a
// custom mode; the editor's fields and limits, Test's file and mode on each member (undone past a
// refused write), Cancel's restore and OK's list line.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "ctrl_zol/command_frame.h"
#include "engineering/builtin_timings.h"
#include "engineering/custom_resolution.h"
#include "engineering/manual_resolution.h"
#include "engineering/resolution_timing.h"
#include "guikit/gui_kit.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace custom_resolution_tests {

namespace {

using Bytes = std::vector<uint8_t>;
// The name FlashStore files the image under on a module. The tests look a file up by module id and
// this name, so an absent entry means that no write to that module went through.
constexpr const char* kFile = "KV-ZOL8000-MANUAL-VMODE.inf";
// Clear's question while the current module runs an ordinary mode. On a custom mode the text also
// announces the reset to 1024x768@60Hz, and the tests that start from such a mode spell that
// longer form out.
constexpr const char* kClear =
    "This action will clear custom resolutions from flash memory. Press OK to continue...";

// Builds one group of three modules on link 1 and drives the real dialogs against it. The tables,
// the group header and the images are globals, so SetUp clears what an earlier test may have left
// before it fills them. Tests call Run to open the list and Edit, from inside Run's script, to
// open the timing editor on a row.
class CustomResolution : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(emu.Start());
        // The old root is kept before it is replaced, because TearDown puts it back. Until then
        // the data root is the test's own temporary folder.
        savedRoot = G_DataRoot;
        G_DataRoot = root.path();
        ClearModuleTable();
        std::memset(&G_GroupHeader, 0, sizeof G_GroupHeader);
        std::memset(G_ManualVModeImage, 0, sizeof G_ManualVModeImage);
        G_CurGroup.current = 0;
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[1], emu, 3000));
        // Group 0: ID 2 and ID 4 hold manual modes, ID 3's firmware predates them.
        for (auto [id, date] :
             {std::pair{2, 0x20100122u}, std::pair{3, 0x20100121u}, std::pair{4, 0x20120101u}})
            Member(id, date);
        // Link 1, module 4 is the current module. The list therefore shows G_ManualVModeImage[4],
        // and the image that Test sends to the members starts from that copy, not from module 2's.
        G_V = {1, 4, 0};
        // B_OutputMode holds an index into the mode tables, not the code sent on the wire;
        // G_OutputModeCode turns one into the other. Index 0 is the reset mode, and list row 1
        // (manual mode 02) is index 52.
        for (int id : {2, 3, 4}) {
            G_Module[1][id].B_OutputMode[0] = 0; // 1024x768 at 60 Hz
            G_Module[1][id].B_OutputSize[0] = {1024, 768};
        }
    }
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[1]);
        emu.Stop();
        std::memset(&G_GroupHeader, 0, sizeof G_GroupHeader);
        G_V = {1, 0, 0};
        G_DataRoot = savedRoot;
    }
    // Enters one module everywhere the dialogs and the emulator look for it: model, flash store,
    // module table, link and group record. The date's hex digits read as year, month and day, so
    // comparing the numbers compares the dates. Modules 2 and 3 lie one day apart, 0x20100122 and
    // 0x20100121, on either side of the first date with manual modes.
    void Member(int id, DWORD date) {
        zolemu::ModuleSetup s;
        s.style = 17;
        model.SetModule(id, s);
        store.SetStyle(id, 17);
        G_Module[1][id].I_Style = 17;
        G_ZOLNet[1].m_Style[id] = 17;
        G_ZOLNet[1].m_BIOSver[id] = date;
        // The count doubles as the next free slot, so the order of the calls is the order of the
        // members: 2, 3, 4. The tests that refuse a write rely on module 2 coming before module 4.
        const int k = G_GroupHeader.memberCount[0];
        tgroupmember& m = G_GroupMember[0][k];
        // The record counts links from 0 while G_ZOLNet and G_Module count them from 1, so 0 here
        // means link 1.
        m.linkIndex = 0;
        m.id = static_cast<BYTE>(id);
        m.sid = 0;
        m.type = 17;
        G_GroupHeader.memberCount[0] = static_cast<signed char>(k + 1);
        G_GroupHeader.groupCount = 1;
    }
    // Runs the list: `script` inside it; the boxes asked and the list's lines at the end.
    std::vector<std::string> Run(const std::function<void(D_CustomResolution&)>& script,
                                 std::vector<int> answers = {}) {
        // The answers must be queued before the dialog opens, since the message boxes come up
        // while RunModal is still running. The same object records the texts asked, which Run
        // returns in order.
        guikit::DialogAnswers boxes;
        for (int a : answers)
            boxes.Push(a);
        D_CustomResolution d(nullptr);
        guikit::RunModal(d, [&](CDialog& dlg) {
            auto& c = static_cast<D_CustomResolution&>(dlg);
            script(c);
            // The lines are read after the script and before the click on OK, while the list
            // control still exists. They are cleared first because a test may call Run more than
            // once.
            lines.clear();
            auto* list = c.Control<CListBox>(D_CustomResolution::IDC_LIST);
            for (int i = 0; i < list->GetCount(); ++i)
                lines.push_back(list->GetText(i));
            guikit::Click(&dlg, IDOK);
        });
        std::vector<std::string> asked;
        for (const auto& a : boxes.Asked())
            asked.push_back(a.text);
        return asked;
    }
    // The expected file after Clear is not all zero bytes: sealing writes the length and the CRC
    // into the empty image, so a plain zero buffer would not compare equal.
    static Bytes Cleared() {
        Bytes image(kManualVModeSize, 0);
        SealVModeImage(image.data());
        return image;
    }
    // Edit on list row `row`, `editor` acting inside the timing editor.
    static void Edit(D_CustomResolution& list, int row,
                     const std::function<void(D_ManualResolution&)>& editor) {
        // Clicking Edit does not return until the editor closes, so the script has to be hooked in
        // beforehand. The observer removes itself before it runs the script; otherwise a further
        // dialog opened from the editor would reach this code and be cast to D_ManualResolution.
        CDialog::SetModalObserver([&](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            editor(static_cast<D_ManualResolution&>(d));
            // A script that leaves the editor open would block the click on Edit for good, so it
            // is closed here. Scripts that check what Cancel restores click the button themselves.
            if (d.GetSafeHwnd() && d.IsWindowVisible()) d.EndDialog(IDCANCEL);
        });
        guikit::PickRow(&list, D_CustomResolution::IDC_LIST, row);
        guikit::Click(&list, D_CustomResolution::IDC_EDIT);
        // If no editor came up, the observer is still set and holds references to this call's
        // arguments, so it is dropped before they go out of scope.
        CDialog::SetModalObserver(nullptr);
    }
    // The output-mode codes module `id` was sent, in order.
    std::vector<int> ModeFrames(int id) {
        // Waits until the board falls quiet: with n frames recorded it asks for frame n + 1, and
        // the loop ends once 50 ms pass without one. The records are not cleared, so the result
        // covers every mode frame since the test began, not just the latest.
        for (size_t n = emu.Frames().size(); emu.WaitFrames(n + 1, 50); n = emu.Frames().size()) {
        }
        std::vector<int> out;
        // The empty check comes last but must stay ahead of data[0], the byte that carries the
        // mode code.
        for (const auto& f : emu.Frames())
            if (f.valid && f.id == id && f.group == ctrl_zol::kGroupShortVideo && !f.data.empty())
                out.push_back(f.data[0]);
        return out;
    }
    TempDir root;
    std::string savedRoot;
    zolemu::Emulator emu;
    // The model and the flash store are built on the emulator, so they are declared after it:
    // members are constructed in this order and destroyed in reverse.
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    std::vector<std::string> lines;
};

TEST_F(CustomResolution, ListsTheCurrentModulesTenEntries) {
    VModeEntry e = CalcCvtTiming(1920, 1080, 60, true);
    // Refresh is kept in tenths of a hertz. 599 is 59.9 Hz, which the list cuts to 59 where
    // rounding would show 60.
    e.refresh = 599;
    PutVModeEntry(G_ManualVModeImage[4], 0, e);
    PutVModeEntry(G_ManualVModeImage[4], 2, CalcCvtTiming(1024, 768, 75, false));
    // The image has a 4-byte header followed by 32-byte entries, so this is byte 100, the first of
    // entry 3. A stray value there must not make the entry count as defined; its kind, still zero,
    // decides.
    G_ManualVModeImage[4][4 + 32 * 3] = 0x12; // no kind: empty
    Run([](D_CustomResolution& d) { guikit::SaveScreenshot(&d, "custom_resolution"); });
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Manual Mode 01 : 1920x1080@59Hz") << "the refresh cut down to whole Hz";
    EXPECT_EQ(lines[1], "Manual Mode 02 : Null");
    EXPECT_EQ(lines[2], "Manual Mode 03 : 1024x768@75Hz");
    EXPECT_EQ(lines[3], "Manual Mode 04 : Null");
    EXPECT_EQ(lines[9], "Manual Mode 10 : Null");
}

TEST_F(CustomResolution, ClearWritesAndBurnsTheEmptyImagePastAFailingMember) {
    for (int id : {2, 4})
        PutVModeEntry(G_ManualVModeImage[id], 0, CalcCvtTiming(1280, 720, 60, false));
    // Taken before Clear runs, to show later that a member whose write fails keeps its copy in
    // memory in step with what its module still holds.
    const Bytes before2(G_ManualVModeImage[2], G_ManualVModeImage[2] + kManualVModeSize);
    // The refusal counts writes, not modules. Member 2 comes first and uses it up, so member 4's
    // write goes through.
    store.RefuseWriteData(1); // the first member's write
    EXPECT_EQ(Run([](D_CustomResolution& d) { guikit::Click(&d, D_CustomResolution::IDC_CLEAR); }, {IDOK}),
              (std::vector<std::string>{kClear, "Update to flash failure!!"}));
    EXPECT_FALSE(store.File(2, kFile)) << "refused";
    EXPECT_FALSE(store.File(3, kFile)) << "firmware too old";
    EXPECT_EQ(store.File(4, kFile), Cleared());
    bool burnt = false;
    // A burn that was merely started does not count: the event must be for module 4 and marked
    // done.
    for (const auto& f : store.FileEvents())
        burnt = burnt || (f.kind == zolemu::FileEvent::Burn && f.id == 4 && f.done);
    EXPECT_TRUE(burnt);
    EXPECT_EQ(Bytes(G_ManualVModeImage[4], G_ManualVModeImage[4] + kManualVModeSize), Cleared());
    EXPECT_EQ(Bytes(G_ManualVModeImage[2], G_ManualVModeImage[2] + kManualVModeSize), before2);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Manual Mode 01 : Null");
}

// A member behind another board is one of the members by its own record and firmware date there, and
// Clear writes the empty image to it on that board.
TEST_F(CustomResolution, ClearReachesAMemberBehindAnotherBoard) {
    zolemu::Emulator other;
    zolemu::ModuleModel otherModel{other};
    zolemu::FlashStore otherStore{other, otherModel};
    ASSERT_TRUE(other.Start());
    ASSERT_TRUE(ConnectDataLink(G_ZOLNet[2], other, 3000));
    zolemu::ModuleSetup s;
    s.style = 17;
    otherModel.SetModule(5, s);
    otherStore.SetStyle(5, 17);
    G_Module[2][5].I_Style = 17;
    G_ZOLNet[2].m_Style[5] = 17;
    G_ZOLNet[2].m_BIOSver[5] = 0x20120101;
    // Appends a fourth member after the three from SetUp. Its linkIndex 1 stands for G_ZOLNet[2],
    // and id 5 is unused on the first board, so a write sent down the wrong link would be noticed.
    const int k = G_GroupHeader.memberCount[0];
    G_GroupMember[0][k] = {};
    G_GroupMember[0][k].linkIndex = 1;
    G_GroupMember[0][k].id = 5;
    G_GroupMember[0][k].type = 17;
    G_GroupHeader.memberCount[0] = static_cast<signed char>(k + 1);
    Run([](D_CustomResolution& d) { guikit::Click(&d, D_CustomResolution::IDC_CLEAR); }, {IDOK});
    EXPECT_EQ(otherStore.File(5, kFile), Cleared());
    EXPECT_EQ(store.File(4, kFile), Cleared());
    EXPECT_FALSE(store.File(5, kFile)) << "no module 5 on the first board";
    // TearDown looks after link 1 alone, so this link is closed here before its emulator stops.
    // The style and date are zeroed because G_ZOLNet outlives the test.
    DisconnectDataLink(G_ZOLNet[2]);
    other.Stop();
    G_ZOLNet[2].m_Style[5] = 0;
    G_ZOLNet[2].m_BIOSver[5] = 0;
}

TEST_F(CustomResolution, ClearFromACustomModeResetsTheMembersAndCancelWritesNothing) {
    // Index 53 is a custom mode, which brings up the longer question. After IDCANCEL both modules
    // must still be on it, and the second Run below starts from that same state.
    G_Module[1][4].B_OutputMode[0] = 53;
    G_Module[1][2].B_OutputMode[0] = 53;
    EXPECT_EQ(
        Run([](D_CustomResolution& d) { guikit::Click(&d, D_CustomResolution::IDC_CLEAR); }, {IDCANCEL}),
        (std::vector<std::string>{"This action will clear custom resolutions from flash memory. And it will "
                                  "reset default resolution 1024x768@60Hz. Press OK to continue..."}));
    EXPECT_FALSE(store.File(4, kFile));
    EXPECT_EQ(G_Module[1][4].B_OutputMode[0], 53);
    ASSERT_EQ(lines.size(), 10u) << "the list kept";

    Run([](D_CustomResolution& d) { guikit::Click(&d, D_CustomResolution::IDC_CLEAR); }, {IDOK});
    EXPECT_EQ(G_Module[1][4].B_OutputMode[0], 0);
    EXPECT_EQ(G_Module[1][2].B_OutputMode[0], 0);
    EXPECT_EQ(store.File(2, kFile), Cleared());
}

// An entry tested and kept puts the members on a custom mode: Clear then resets them as well, since
// the mode they run is the one it empties.
TEST_F(CustomResolution, ClearAfterAKeptTestResetsTheMembers) {
    const std::vector<std::string> asked = Run(
        [&](D_CustomResolution& list) {
            Edit(list, 1, [&](D_ManualResolution& d) {
                guikit::Click(&d, D_ManualResolution::IDC_TEST);
                guikit::Click(&d, D_ManualResolution::IDC_OK);
            });
            // The kept test has moved the module from index 0 to 52 while the list stayed open.
            // Clear has to go by the mode at the moment of the click, not by the one the list was
            // opened with.
            ASSERT_EQ(G_Module[1][4].B_OutputMode[0], 52);
            guikit::Click(&list, D_CustomResolution::IDC_CLEAR);
        },
        {IDOK});
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "This action will clear custom resolutions from flash memory. And it "
                         "will reset default resolution 1024x768@60Hz. Press OK to continue..."}));
    for (int id : {2, 4}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(store.File(id, kFile), Cleared());
        // The whole history of mode frames: one for the test and one for Clear's reset. OK in the
        // editor adds none.
        EXPECT_EQ(ModeFrames(id), (std::vector<int>{G_OutputModeCode[52], G_OutputModeCode[0]}));
        EXPECT_EQ(G_Module[1][id].B_OutputMode[0], 0);
    }
}

TEST_F(CustomResolution, BuiltInTimingsHoldTheListedModesAndTheTwoGivenRows) {
    struct Mode {
        int w, h, hz;
        bool rb;
    };
    // The rows stand in the table's own order, because the loop compares them index by index. The
    // last column marks reduced blanking.
    const Mode modes[kBuiltInTimings] = {
        {1024, 768, 60, 0},  {1024, 768, 50, 0},  {1280, 720, 60, 0},  {1280, 720, 50, 0},
        {1280, 768, 60, 0},  {1280, 768, 50, 0},  {1280, 1024, 60, 0}, {1280, 1024, 50, 0},
        {1360, 768, 60, 0},  {1360, 768, 50, 0},  {1400, 1050, 60, 0}, {1400, 1050, 50, 0},
        {1600, 1200, 60, 1}, {1600, 1200, 50, 1}, {1920, 1080, 60, 1}, {1920, 1080, 50, 1},
        {1920, 1200, 60, 1}, {1920, 1200, 50, 1}, {1680, 1050, 60, 0}, {1680, 1050, 50, 0},
        {800, 600, 60, 0},   {800, 600, 50, 0},   {1440, 900, 60, 0},  {1440, 900, 50, 0},
        {800, 600, 75, 0},   {1024, 768, 75, 0},  {1280, 720, 75, 0},  {1280, 768, 75, 0},
        {1280, 1024, 75, 0}, {1360, 768, 75, 0},  {1400, 1050, 75, 0}, {1440, 900, 75, 0},
        {1600, 1200, 75, 1}, {1680, 1050, 75, 1}};
    for (int i = 0; i < kBuiltInTimings; ++i) {
        const VModeEntry& e = G_BuiltInTimings[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.width, modes[i].w);
        EXPECT_EQ(e.height, modes[i].h);
        // Adding 0.99 before the cut rounds tenths up to whole hertz: 598 gives 59.8 + 0.99 =
        // 60.79, so 60, and an exact 600 gives 60.99, also 60.
        EXPECT_EQ(static_cast<int>(e.refresh * 0.1 + 0.99), modes[i].hz);
        EXPECT_EQ(e.kind, modes[i].rb ? kVModeReducedBlanking : kVModeCRT);
        // A consistent timing: the active area, sync and back porch fit in the totals, and the
        // clock gives the refresh within 1 Hz.
        EXPECT_LT(e.width + e.hSync + e.hBackPorch, e.hTotal);
        // Strictly less, so at least one line is left for the front porch. Row 0 has 768 + 6 + 29
        // = 803 of 806 lines, which leaves 3.
        EXPECT_LT(e.height + e.vSync + e.vBackPorch, e.vTotal);
        // Clock over total pixels is the frame rate. For row 0, 65,000,000 / (1344 x 806) is about
        // 60.00 Hz.
        EXPECT_NEAR(e.clockKHz * 1000.0 / e.hTotal / e.vTotal, modes[i].hz, 1.0);
        EXPECT_LE(e.clockKHz, D_ManualResolution::kClockLimitKHz);
    }
    // Flattens a timing to plain ints so that a failure prints every field as a number. The
    // horizontal frequency is in tenths of a kHz: 65000 / 1344 = 48.36 kHz is stored as 484.
    const auto row = [](const VModeEntry& e) {
        return std::vector<int>{
            int(e.clockKHz), e.hFrequency, e.refresh,   e.hTotal, e.hSync,  e.hBackPorch, e.vTotal, e.vSync,
            e.vBackPorch,    e.vPolarity,  e.hPolarity, e.pll[0], e.pll[1], e.pll[2],     e.pll[3], e.pll[4]};
    };
    EXPECT_EQ(row(G_BuiltInTimings[0]),
              (std::vector<int>{65000, 484, 600, 1344, 136, 160, 806, 6, 29, 0xFF, 0xFF, 35, 1, 81, 0, 2}));
    EXPECT_EQ(row(G_BuiltInTimings[14]),
              (std::vector<int>{138500, 666, 600, 2080, 32, 80, 1111, 5, 23, 0xFF, 0, 41, 0, 101, 0, 2}));
}

TEST_F(CustomResolution, EditorOfAnEmptyEntryStartsFromTheCurrentModeAndOkKeepsIt) {
    std::string clock, hTotal;
    Run([&](D_CustomResolution& list) {
        Edit(list, 3, [&](D_ManualResolution& d) {
            guikit::SaveScreenshot(&d, "manual_resolution");
            hTotal = d.GetDlgItemText(D_ManualResolution::IDC_HTOTAL);
            clock = d.GetDlgItemText(D_ManualResolution::IDC_CLOCK);
            guikit::Click(&d, D_ManualResolution::IDC_OK);
        });
        EXPECT_EQ(list.m_bChanged, 1);
        EXPECT_EQ(list.m_bTested, 0);
        // Sync and back porch are differences of the modeline positions below: 1176 - 1072 = 104
        // and 1328 - 1176 = 152 across, 775 - 771 = 4 and 798 - 775 = 23 down.
        const VModeEntry e = VModeEntryOf(list.m_Image, 3);
        // cvt 1024 768 60: 63.50 MHz, h 1024 1072 1176 1328, v 768 771 775 798.
        EXPECT_EQ((std::vector<int>{e.kind, int(e.clockKHz), e.hTotal, e.hSync, e.hBackPorch, e.vTotal,
                                    e.vSync, e.vBackPorch}),
                  (std::vector<int>{kVModeCRT, 63500, 1328, 104, 152, 798, 4, 23}));
        BYTE pll[5];
        CalcPixelClockPLL(63.5f, pll);
        EXPECT_EQ(Bytes(e.pll, e.pll + 5), Bytes(pll, pll + 5));
    });
    EXPECT_EQ(hTotal, "1328");
    EXPECT_EQ(clock, "Pixel clock (MHz):63.50");
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[3], "Manual Mode 04 : 1024x768@60Hz");
    EXPECT_FALSE(store.File(4, kFile)) << "OK writes to no module";
    // "Latest" kept aside on each member that holds manual modes.
    for (int id : {2, 3, 4})
        EXPECT_EQ(std::filesystem::exists(PresetMirrorFolder(1, id, 0) + "Latest.BAK"), id != 3) << id;
}

// Width, height and refresh typed, then Update: the limits and the messages asked.
struct BasicCase {
    // The typed texts come first, then what the fields show after Update, the message boxes in
    // order, and whether Test can still be pressed. The name labels a failure.
    const char* name;
    std::string width, height, refresh;
    bool reduced;
    std::string shownWidth, shownHeight, shownRefresh;
    std::vector<std::string> asked;
    bool testEnabled;
};

TEST_F(CustomResolution, EditorKeepsTheLimitsOfTheBasicFields) {
    const std::string area = "Panel display area exceeds the limit (1920x1200).";
    const std::string crt = "Pixel clock exceeds the limit (165MHz).\n(Suggest : Use \"Reduce blanking\")";
    const std::string reset = "The Advanced Setting parameters would be reset. Press OK to continue...";
    // The area limit is on the product, 1920 x 1200 = 2,304,000: 1600 x 1441 = 2,305,600 is
    // refused and the old values return, while 2000 x 1000 passes although it is wider than 1920.
    // Otherwise the width drops to a multiple of 8, and height and refresh rise to 200 and 20. At
    // exactly 165 MHz no limit message appears, yet Test is disabled.
    const BasicCase cases[] = {
        {"area past 1920x1200", "1920", "1201", "60", false, "1024", "768", "60", {area}, true},
        {"area of 1600x1441", "1600", "1441", "60", false, "1024", "768", "60", {area}, true},
        {"2000x1000 within the area", "2000", "1000", "60", true, "2000", "1000", "60", {reset}, true},
        {"width to 8, minimums", "1001", "150", "10", false, "1000", "200", "20", {}, true},
        {"refresh of four digits cut", "800", "600", "7500", false, "800", "600", "750", {crt}, false},
        {"CRT past 165 MHz", "1920", "1200", "60", false, "1920", "1200", "60", {crt}, false},
        {"RB past 165 MHz",
         "1632",
         "1080",
         "83",
         true,
         "1632",
         "1080",
         "83",
         {reset, "Pixel clock exceeds the limit (165MHz)."},
         false},
        {"RB at exactly 165 MHz", "1632", "1080", "82", true, "1632", "1080", "82", {reset}, false},
    };
    for (const BasicCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string w, h, r, shownClock;
        bool test = true;
        const std::vector<std::string> asked = Run(
            [&](D_CustomResolution& list) {
                Edit(list, 0, [&](D_ManualResolution& d) {
                    // Reduced blanking is switched before the sizes are typed, so that Update
                    // computes with it. The reset question is expected in just these cases, and
                    // the IDOK queued for Run answers it.
                    if (c.reduced) guikit::Click(&d, D_ManualResolution::IDC_REDUCED);
                    guikit::TypeText(&d, D_ManualResolution::IDC_WIDTH, c.width);
                    guikit::TypeText(&d, D_ManualResolution::IDC_HEIGHT, c.height);
                    guikit::TypeText(&d, D_ManualResolution::IDC_REFRESH, c.refresh);
                    EXPECT_FALSE(d.GetDlgItem(D_ManualResolution::IDC_UPDATE_ADVANCED)->IsWindowEnabled())
                        << "a basic change waits for Update";
                    guikit::Click(&d, D_ManualResolution::IDC_UPDATE_BASIC);
                    // The fields are read between Update and Cancel, since the controls are gone
                    // once the editor closes.
                    w = d.GetDlgItemText(D_ManualResolution::IDC_WIDTH);
                    h = d.GetDlgItemText(D_ManualResolution::IDC_HEIGHT);
                    r = d.GetDlgItemText(D_ManualResolution::IDC_REFRESH);
                    shownClock = d.GetDlgItemText(D_ManualResolution::IDC_CLOCK);
                    test = d.GetDlgItem(D_ManualResolution::IDC_TEST)->IsWindowEnabled();
                    guikit::Click(&d, IDCANCEL);
                });
            },
            {IDOK});
        EXPECT_EQ(w, c.shownWidth);
        EXPECT_EQ(h, c.shownHeight);
        EXPECT_EQ(r, c.shownRefresh);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(test, c.testEnabled) << shownClock;
        EXPECT_EQ(lines[0], "Manual Mode 01 : Null") << "Cancel empties an entry that was not defined";
    }
}

TEST_F(CustomResolution, TestTriesTheEntryOnEachMemberAndCancelPutsTheOldOneBack) {
    // The frames carry wire codes while the module table carries indexes, so both expected modes
    // are translated here.
    const int tried = G_OutputModeCode[52], first = G_OutputModeCode[0];
    Run([&](D_CustomResolution& list) {
        Edit(list, 1, [&](D_ManualResolution& d) {
            guikit::Click(&d, D_ManualResolution::IDC_TEST);
            EXPECT_EQ(d.m_bTested, 1);
            for (int id : {2, 4}) {
                SCOPED_TRACE(id);
                const auto file = store.File(id, kFile);
                ASSERT_TRUE(file);
                const VModeEntry e = VModeEntryOf(file->data(), 1);
                EXPECT_EQ(e.kind, kVModeCRT);
                EXPECT_EQ(e.clockKHz, 63500u);
                EXPECT_EQ(e.pll[4], 2);
                // Sealing a copy again must change nothing; that proves the stored length and CRC
                // were already right without spelling out their values.
                Bytes sealed = *file;
                SealVModeImage(sealed.data());
                EXPECT_EQ(sealed, *file) << "length and CRC set";
                EXPECT_EQ(G_Module[1][id].B_OutputMode[0], 52) << "manual mode 02";
            }
            EXPECT_FALSE(store.File(3, kFile));
            guikit::Click(&d, IDCANCEL);
        });
        // The list keeps the flag although the edit was cancelled.
        EXPECT_EQ(list.m_bTested, 1);
    });
    for (int id : {2, 4}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ModeFrames(id), (std::vector<int>{tried, first}));
        EXPECT_FALSE(VModeEntryOf(store.File(id, kFile)->data(), 1).Defined()) << "not defined before";
        EXPECT_EQ(G_Module[1][id].B_OutputMode[0], 0);
    }
    EXPECT_TRUE(ModeFrames(3).empty());
    EXPECT_EQ(lines[1], "Manual Mode 02 : Null");
}

// Cancel without a test puts a defined entry back as it was: a later Test's Cancel writes the whole
// list image to the members, and the cancelled edit must not go with it.
TEST_F(CustomResolution, CancelledEditOfADefinedEntryStaysOffTheModules) {
    const VModeEntry kept = CalcCvtTiming(1280, 720, 60, false);
    PutVModeEntry(G_ManualVModeImage[4], 0, kept);
    Run([&](D_CustomResolution& list) {
        Edit(list, 0, [&](D_ManualResolution& d) {
            guikit::TypeText(&d, D_ManualResolution::IDC_WIDTH, "800");
            guikit::TypeText(&d, D_ManualResolution::IDC_HEIGHT, "600");
            guikit::Click(&d, D_ManualResolution::IDC_UPDATE_BASIC);
            guikit::Click(&d, IDCANCEL);
        });
        // Checked before the second edit, whose Test and Cancel send the list's whole image and
        // not just the row being edited.
        EXPECT_EQ(VModeEntryOf(list.m_Image, 0).width, 1280) << "the list's entry as before";
        Edit(list, 1, [&](D_ManualResolution& d) {
            guikit::Click(&d, D_ManualResolution::IDC_TEST);
            guikit::Click(&d, IDCANCEL);
        });
    });
    // Module 2 had no entries of its own. It receives module 4's image, so row 0 must reach it as
    // 1280x720 and not as the cancelled 800x600.
    for (int id : {2, 4}) {
        SCOPED_TRACE(id);
        const auto file = store.File(id, kFile);
        ASSERT_TRUE(file);
        EXPECT_EQ(VModeEntryOf(file->data(), 0).width, 1280);
        EXPECT_EQ(VModeEntryOf(file->data(), 0).height, 720);
        EXPECT_EQ(VModeEntryOf(G_ManualVModeImage[id], 0).width, 1280);
    }
    EXPECT_EQ(lines[0], "Manual Mode 01 : 1280x720@60Hz");
}

TEST_F(CustomResolution, TestRefusedAtAMemberPutsBackTheMembersHandled) {
    VModeEntry old = CalcCvtTiming(1280, 720, 60, false);
    for (int id : {2, 4})
        PutVModeEntry(G_ManualVModeImage[id], 1, old);
    // Refuses one write of module 4. Module 2 has by then taken the new file and mode, so there is
    // something to undo.
    store.RefuseWriteDataOf(4, 1);
    const int tried = G_OutputModeCode[52], first = G_OutputModeCode[0];
    EXPECT_EQ(Run([&](D_CustomResolution& list) {
                  Edit(list, 1, [&](D_ManualResolution& d) {
                      guikit::TypeText(&d, D_ManualResolution::IDC_WIDTH, "800");
                      guikit::TypeText(&d, D_ManualResolution::IDC_HEIGHT, "600");
                      guikit::Click(&d, D_ManualResolution::IDC_UPDATE_BASIC);
                      guikit::Click(&d, D_ManualResolution::IDC_TEST);
                      EXPECT_EQ(d.m_bTested, 0);
                      guikit::Click(&d, IDCANCEL);
                  });
              }),
              (std::vector<std::string>{"Update to flash failure!!"}));
    // The undo sends module 2 back to its first mode. The later Cancel adds no third frame,
    // because the failed test left m_bTested at 0.
    EXPECT_EQ(ModeFrames(2), (std::vector<int>{tried, first}));
    // The mode is set after the file is written, so a member that refuses the file is never
    // switched.
    EXPECT_TRUE(ModeFrames(4).empty());
    const VModeEntry back = VModeEntryOf(store.File(2, kFile)->data(), 1);
    EXPECT_EQ(back.width, 1280) << "the old entry written back";
    for (int id : {2, 4}) {
        EXPECT_EQ(VModeEntryOf(G_ManualVModeImage[id], 1).width, 1280) << id;
        EXPECT_EQ(G_Module[1][id].B_OutputMode[0], 0) << id;
    }
}

// The member whose write is refused keeps its own copy: its module still holds that file, though
// the current module's image was copied over it for the write.
TEST_F(CustomResolution, TestRefusedAtTheFirstMemberKeepsItsCopy) {
    // The two copies differ on purpose. With equal contents, a copy left overwritten by module 4's
    // image would go unnoticed.
    PutVModeEntry(G_ManualVModeImage[2], 0, CalcCvtTiming(1280, 1024, 60, false));
    PutVModeEntry(G_ManualVModeImage[4], 0, CalcCvtTiming(1280, 720, 60, false));
    const Bytes before2(G_ManualVModeImage[2], G_ManualVModeImage[2] + kManualVModeSize);
    store.RefuseWriteDataOf(2, 1);
    EXPECT_EQ(Run([&](D_CustomResolution& list) {
                  Edit(list, 1, [&](D_ManualResolution& d) {
                      guikit::Click(&d, D_ManualResolution::IDC_TEST);
                      guikit::Click(&d, IDCANCEL);
                  });
              }),
              (std::vector<std::string>{"Update to flash failure!!"}));
    EXPECT_EQ(Bytes(G_ManualVModeImage[2], G_ManualVModeImage[2] + kManualVModeSize), before2);
    EXPECT_FALSE(store.File(2, kFile));
    EXPECT_TRUE(ModeFrames(2).empty());
    // Test stops at the first refusal, unlike Clear, which goes on to the next member.
    EXPECT_FALSE(store.File(4, kFile)) << "not reached";
}

} // namespace

} // namespace custom_resolution_tests
