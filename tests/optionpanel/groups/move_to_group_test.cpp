// Moving a module or an output to another group, at the emulated module over loopback TCP: the refusals,
// the custom resolution table, the files on the module and in the mirror, the cascade series,
// Software.inf, the traces, the closing warning and the right-click menu.
#include <filesystem>
#include <functional>

#include "guikit/mouse.h"
#include "move_fixture.h"

namespace optionpanel_test::move_to_group_tests {
namespace {

namespace fs = std::filesystem;
using presets_test::FileOps;
using presets_test::kId;
using presets_test::kLink;
using presets_test::ReadFile;
using presets_test::WriteFile;

// A custom mode record: kind 0xFF, width at 5, height at 7, refresh in tenths of a hertz at 11.
void CustomEntry(int id, int entry, int width, int height, int rate, BYTE extra = 0) {
    BYTE* r = G_ManualVModeImage[id] + 4 + 32 * entry;
    r[0] = 0xFF;
    r[5] = BYTE(width >> 8), r[6] = BYTE(width);
    r[7] = BYTE(height >> 8), r[8] = BYTE(height);
    r[11] = BYTE(rate >> 8), r[12] = BYTE(rate);
    r[20] = extra;
}

struct Snapshot {
    tgroupheader header;
    std::vector<BYTE> members;
    Snapshot() : header(G_GroupHeader), members(sizeof G_GroupMember) {
        std::memcpy(members.data(), G_GroupMember, sizeof G_GroupMember);
    }
    bool Same() const {
        return std::memcmp(&header, &G_GroupHeader, sizeof header) == 0 &&
               std::memcmp(members.data(), G_GroupMember, sizeof G_GroupMember) == 0;
    }
};

struct RefusalCase {
    const char* name;
    std::function<void()> scene; // module kId is the source
    int current;
    int target;
    std::string text;
};

class Refusal : public MoveTest, public ::testing::WithParamInterface<RefusalCase> {};

// Each refusal shows its text with the stop icon and leaves the tables, the module and the source as
// they were.
TEST_P(Refusal, ShowsItsTextAndChangesNothing) {
    Module(16, 0x20120101);
    Other(3, 16);
    Other(4, 16);
    GetParam().scene();
    Groups(GetParam().current);
    const Snapshot before;
    const BYTE group = G_Module[kLink][kId].B_GroupIndex[0];
    link.emu->ClearRecords();
    Move(kId, 255, GetParam().target);
    ASSERT_EQ(Boxes(), std::vector<std::string>{"Error|" + GetParam().text});
    EXPECT_EQ(answers_.Asked()[0].flags & MB_ICONMASK, MB_ICONHAND);
    EXPECT_TRUE(before.Same());
    EXPECT_EQ(G_Module[kLink][kId].B_GroupIndex[0], group);
    EXPECT_EQ(G_CurGroup.current, GetParam().current);
    EXPECT_TRUE(FileOps(*link.emu).empty());
    EXPECT_EQ(Panel().m_MoveID, kId) << "a refused move keeps its source";
    EXPECT_EQ(G_SystemAgiLoaded, 0);
    EXPECT_EQ(Panel().m_PanelBusy, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Refusal,
    ::testing::Values(
        RefusalCase{"OnlyMemberOfAnEarlierGroup",
                    [] {
                        MoveTest::Member(0, kId, 0);
                        MoveTest::Member(1, 3, 0);
                    },
                    0, 1, "Move module Error"},
        RefusalCase{"OnlyMemberOfTheLastGroupIntoANewGroup",
                    [] {
                        MoveTest::Member(0, 3, 0);
                        MoveTest::Member(1, kId, 0);
                    },
                    1, 2, "Move module Error"},
        RefusalCase{"FirmwareTooOld",
                    [] {
                        MoveTest::Member(0, kId, 0);
                        MoveTest::Member(0, 3, 0);
                        MoveTest::Member(1, 4, 0);
                        G_ZOLNet[kLink].m_BIOSver[kId] = 0x20061029;
                    },
                    0, 1, "Move module Error!! Firmware Version is too old"},
        RefusalCase{
            "OutputModes",
            [] {
                MoveTest::Member(0, kId, 0);
                MoveTest::Member(0, 3, 0);
                MoveTest::Member(1, 4, 0);
                G_Module[kLink][4].B_OutputMode[0] = 1;
            },
            0, 1,
            "Move module Error(Output Resolution Error, Group2 mode=1280x1024 , Group1 mode=1024x768 )!!"},
        RefusalCase{"CustomModesOfDifferentRecords",
                    [] {
                        for (int id : {kId, 4})
                            G_Module[kLink][id].I_Style = 17;
                        MoveTest::Member(0, kId, 0);
                        MoveTest::Member(0, 3, 0);
                        MoveTest::Member(1, 4, 0);
                        G_Module[kLink][kId].B_OutputMode[0] = 51;
                        G_Module[kLink][4].B_OutputMode[0] = 52;
                        CustomEntry(kId, 0, 1920, 1080, 599);
                        CustomEntry(4, 1, 1280, 720, 500);
                    },
                    0, 1,
                    "Move module Error(Output Resolution Error, Group2 mode=Custom define2 1280x720 (50Hz), "
                    "Group1 mode=Custom define1 1920x1080 (60Hz))!!"},
        RefusalCase{"EqualCustomRecordsInDifferentSlots",
                    [] {
                        for (int id : {kId, 4})
                            G_Module[kLink][id].I_Style = 17;
                        MoveTest::Member(0, kId, 0);
                        MoveTest::Member(0, 3, 0);
                        MoveTest::Member(1, 4, 0);
                        G_Module[kLink][kId].B_OutputMode[0] = 51;
                        G_Module[kLink][4].B_OutputMode[0] = 53;
                        CustomEntry(kId, 0, 1920, 1080, 600);
                        CustomEntry(4, 2, 1920, 1080, 600);
                    },
                    0, 1,
                    "Move module Error(Output Resolution Error, Group2 mode=Custom define3 1920x1080 (60Hz), "
                    "Group1 mode=Custom define1 1920x1080 (60Hz))!!"},
        RefusalCase{"FiftyGroups",
                    [] {
                        MoveTest::Member(0, kId, 0);
                        MoveTest::Member(0, 3, 0);
                        for (int g = 1; g < 50; ++g)
                            MoveTest::Member(g, 4, 0);
                    },
                    0, 50, "Can't New Group"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// 49 groups: "New Group" makes group 50 and the module its only member.
TEST_F(MoveTest, FortyNineGroupsGiveGroupFifty) {
    Module(16, 0x20120101);
    Other(3, 16);
    Other(4, 16);
    Member(0, kId, 0);
    Member(0, 3, 0);
    for (int g = 1; g < 49; ++g)
        Member(g, 4, 0);
    Groups(0);
    Move(kId, 255, 49);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kWarning});
    EXPECT_EQ(G_GroupHeader.groupCount, 50);
    EXPECT_EQ(G_GroupHeader.memberCount[49], 1);
    EXPECT_EQ(G_Module[kLink][kId].B_GroupIndex[0], 49);
    EXPECT_EQ(Panel().GroupCombo()->GetCount(), 50);
    EXPECT_EQ(Panel().SetToMenu()->GetMenuItemCount(), 51u);
    EXPECT_EQ(G_CurGroup.current, 0) << "group 1 keeps module 3";
    EXPECT_EQ(G_V.G_nID, 3);
}

// The only member of the last group moved into group 0: the last group goes and group 0 is current.
TEST_F(MoveTest, TheOnlyMemberOfTheLastGroupIntoGroupZero) {
    Module(16, 0x20120101);
    Other(3, 16);
    Other(4, 16);
    Member(0, 3, 0);
    Member(1, 4, 0);
    Member(2, kId, 0);
    Groups(2);
    Move(kId, 255, 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kWarning});
    EXPECT_EQ(G_GroupHeader.groupCount, 2);
    EXPECT_EQ(G_GroupHeader.memberCount[0], 2);
    EXPECT_EQ(G_GroupHeader.memberCount[2], 0);
    EXPECT_EQ(G_CurGroup.current, 0);
    EXPECT_EQ(Panel().GroupCombo()->GetCurSel(), 0);
    EXPECT_EQ(G_V.G_nID, kId) << "the first member of group 1 now";
    EXPECT_EQ(Panel().m_MoveID, 255);
    EXPECT_EQ(Panel().m_MoveSubID, 255);
    EXPECT_EQ(G_SystemAgiLoaded, 1);
}

// The same custom mode with equal records: the WARNING asks; OK writes the target's whole table, with
// its length and CRC, to the source module and burns it; Cancel changes nothing.
class CustomTable : public MoveTest {
  protected:
    void Scene() {
        Module(17, 0x20120101);
        Other(3, 17);
        Other(4, 17);
        Member(0, kId, 0);
        Member(0, 3, 0);
        Member(1, 4, 0);
        Groups(0);
        G_Module[kLink][kId].B_OutputMode[0] = 52;
        G_Module[kLink][4].B_OutputMode[0] = 52;
        CustomEntry(kId, 1, 1280, 720, 500);
        CustomEntry(4, 1, 1280, 720, 500);
        CustomEntry(4, 0, 1920, 1080, 599); // the rest of the target's table differs
        CustomEntry(4, 9, 3840, 2160, 300);
        G_ManualVModeImage[4][310] = 0x5A;
        link.emu->ClearRecords();
    }
    static constexpr char kQuestion[] =
        "WARNING|ID 3 will be written custom resolutions(used ID 5 data) to flash. Press OK to continue...";
};

TEST_F(CustomTable, OkWritesTheTargetsTableAndBurnsIt) {
    Scene();
    answers_.Push(IDOK);
    Move(kId, 255, 1);
    ASSERT_EQ(Boxes(), (std::vector<std::string>{kQuestion, kWarning}));
    EXPECT_EQ(answers_.Asked()[0].flags & 0x0F, UINT(MB_OKCANCEL));
    EXPECT_EQ(answers_.Asked()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
    const auto stored = link.store->File(kId, "KV-ZOL8000-MANUAL-VMODE.inf");
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 324u);
    EXPECT_TRUE(std::equal(stored->begin() + 4, stored->end(), G_ManualVModeImage[4] + 4));
    const std::string path = root_.path() + "/vmode.inf";
    WriteFile(path, *stored);
    EXPECT_EQ(Reader(path, "vmode"),
              "size 324\nlength 324\ncrc ok\nentry1 1920x1080 599\nentry2 1280x720 500\n"
              "entry3 0x0 0\nentry4 0x0 0\nentry5 0x0 0\nentry6 0x0 0\nentry7 0x0 0\n"
              "entry8 0x0 0\nentry9 0x0 0\nentry10 3840x2160 300\n");
    const auto events = link.store->FileEvents();
    ASSERT_FALSE(events.empty());
    int burns = 0;
    for (const auto& e : events)
        burns += e.name.empty();
    EXPECT_EQ(burns, 1);
    EXPECT_EQ(G_Module[kLink][kId].B_GroupIndex[0], 1) << "the move goes on";
}

TEST_F(CustomTable, CancelChangesNothing) {
    Scene();
    const Snapshot before;
    answers_.Push(IDCANCEL);
    Move(kId, 255, 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kQuestion});
    EXPECT_TRUE(before.Same());
    EXPECT_TRUE(FileOps(*link.emu).empty());
    EXPECT_FALSE(link.store->File(kId, "KV-ZOL8000-MANUAL-VMODE.inf").has_value());
    EXPECT_EQ(G_ManualVModeImage[kId][310], 0);
    EXPECT_EQ(Panel().m_PanelBusy, 0);
}

// A module that keeps its layouts in files, from the second group to the third: its layout files take
// ".GP3" on the module and in the mirror; every other preset of output 0 goes, and a refused delete is
// told while the move goes on.
TEST_F(MoveTest, LayoutFilesFollowTheModuleAndOtherPresetsGo) {
    tmodule& m = Module(17, 0x20120101);
    m.B_GroupPerOutput = 1;
    Other(3, 17);
    Other(4, 17);
    Other(5, 17);
    Member(0, 5, 0);
    Member(1, kId, 0);
    Member(1, 3, 0);
    Member(2, 4, 0);
    Groups(1);
    const std::string folder = Folder(kId, 0);
    const std::vector<std::string> names{"P.GP2",       "Layout1.GP2", "layout2.GP2",
                                         "LAYOUT3.GP2", "Q.GP2",       "../x.GP2"};
    for (size_t k = 0; k < names.size(); ++k) {
        G_PresetFileNames[kLink][kId][0][k] = names[k];
        G_PresetFilePaths[kLink][kId][0][k] = folder + names[k];
        if (k + 1 == names.size()) break;
        link.store->SetFile(kId, names[k], {BYTE(k), 0x22, 0x33});
        WriteFile(folder + names[k], {BYTE(k), 0x22, 0x33});
    }
    Imbeded_nFile[kLink][kId][0] = static_cast<int>(names.size());
    link.store->RefuseDeletes(1); // P.GP2 stays on the module
    Traces traces;
    Move(kId, 255, 2);

    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error|P.GP2 preset file delete data failure", kWarning}));
    EXPECT_EQ(link.store->FileNames(kId),
              (std::vector<std::string>{"LAYOUT3.GP3", "Layout1.GP3", "P.GP2", "layout2.GP3"}));
    for (const char* name : {"Layout1.GP3", "layout2.GP3", "LAYOUT3.GP3"})
        EXPECT_TRUE(fs::exists(folder + name)) << name;
    for (const char* name : {"P.GP2", "Layout1.GP2", "layout2.GP2", "LAYOUT3.GP2", "Q.GP2"})
        EXPECT_FALSE(fs::exists(folder + name)) << name;
    EXPECT_EQ(ReadFile(folder + "layout2.GP3"), (std::vector<BYTE>{2, 0x22, 0x33}));
    EXPECT_EQ(link.store->File(kId, "Layout1.GP3"), (std::vector<BYTE>{1, 0x22, 0x33}));
    EXPECT_EQ(Imbeded_nFile[kLink][kId][0], 3);
    EXPECT_EQ(G_ModuleFileCount[kLink][kId][0], 3);
    EXPECT_EQ(G_PresetFileNames[kLink][kId][0][0], "Layout1.GP3");
    EXPECT_EQ(G_PresetFilePaths[kLink][kId][0][2], folder + "LAYOUT3.GP3");
    EXPECT_TRUE(guikit::WaitFor([&] { return traces.Count("Preset file name refused: ../x.GP2") == 1; }));
    EXPECT_EQ(G_Module[kLink][kId].B_GroupIndex[0], 2);
}

// A failed read keeps the layout file where it is, under its old name.
TEST_F(MoveTest, AnUnreadableLayoutFileStays) {
    tmodule& m = Module(17, 0x20120101);
    m.B_GroupPerOutput = 1;
    Other(3, 17);
    Other(4, 17);
    Member(0, kId, 0);
    Member(0, 3, 0);
    Member(1, 4, 0);
    Groups(0);
    const std::string folder = Folder(kId, 0);
    G_PresetFileNames[kLink][kId][0][0] = "layout1.GP1";
    G_PresetFilePaths[kLink][kId][0][0] = folder + "layout1.GP1";
    Imbeded_nFile[kLink][kId][0] = 1;
    WriteFile(folder + "layout1.GP1", {0x01});
    Traces traces;
    Move(kId, 255, 1); // the module has no such file
    EXPECT_TRUE(fs::exists(folder + "layout1.GP1"));
    EXPECT_EQ(G_PresetFileNames[kLink][kId][0][0], "layout1.GP1");
    EXPECT_TRUE(guikit::WaitFor([&] { return traces.Count("Layout file not moved: layout1.GP1") == 1; }));
    for (const std::string& op : FileOps(*link.emu))
        EXPECT_NE(op.rfind("0 layout1", 0), 0u) << op;
}

// Both groups' cascade series follow their members (the first 15), the length byte is the count with
// bit 7 cleared, and every member's Software.inf in the mirror checks with an independent reader.
TEST_F(MoveTest, SeriesAndSoftwareInfOfEveryMember) {
    Module(16, 0x20120101).B_SpeakerID[0] = 7;
    for (int id : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
        Other(id, 16);
    G_Module[kLink][4].B_SpeakerID[0] = 9;
    Member(0, kId, 0);
    Member(0, 3, 0);
    Member(1, 4, 0);
    // Group 2 of 17 members, some modules twice, as a table loaded from a module can hold.
    for (int k = 0; k < 17; ++k)
        Member(2, 5 + (k % 10), 0);
    G_GroupNameLen[0] = 0x82;
    G_GroupNameLen[2] = 0x85;
    Groups(0);
    Move(kId, 255, 1);
    EXPECT_EQ(G_GroupNameLen[0], 1);
    EXPECT_EQ(G_GroupName[0][0], char(0x03));
    EXPECT_EQ(G_GroupName[0][1], 0);
    EXPECT_EQ(G_GroupNameLen[1], 2);
    EXPECT_EQ(G_GroupName[1][0], char(kId));
    EXPECT_EQ(G_GroupName[1][1], char(0x04));
    EXPECT_EQ(G_GroupNameLen[2], 0x85) << "other groups keep their series";

    G_CurGroup.current = 2;
    Move(5, 255, 0); // one member of module 5 leaves: 16 remain, the series keeps 15
    EXPECT_EQ(G_GroupHeader.memberCount[2], 16);
    EXPECT_EQ(G_GroupNameLen[2], 15);
    EXPECT_EQ(G_GroupName[2][0], char(0x06));
    EXPECT_EQ(G_GroupName[2][14], char(0x0A));

    for (int id : {kId, 3, 4}) {
        const std::string path = Folder(id, 0) + "Software.inf";
        ASSERT_TRUE(fs::exists(path)) << id;
        EXPECT_EQ(Reader(path, "software"), "size 338\nlength 338\ncrc ok\nkind 1\nspeakers " +
                                                std::to_string(G_Module[kLink][id].B_SpeakerID[0]) +
                                                " 0 0 0\n")
            << id;
    }
}

// The traces of the groups and the closing warning, with the move's state afterwards.
TEST_F(MoveTest, TracesTheGroupsAndWarnsAlways) {
    Module(16, 0x20120101);
    Other(3, 16);
    Other(4, 16);
    Member(0, kId, 0);
    Member(0, 3, 0);
    Member(1, 4, 0);
    Groups(0);
    Traces traces;
    Move(kId, 255, 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kWarning});
    EXPECT_EQ(answers_.Asked().back().flags & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_TRUE(guikit::WaitFor([&] { return traces.Count(std::string(96, '*')) == 1; }));
    EXPECT_EQ(traces.Starting("G "),
              (std::vector<std::string>{"G 1 Tol module 1  (4,1)\t", "G 2 Tol module 2  (3,1)\t  (5,1)\t"}));
    EXPECT_EQ(Panel().m_MoveID, 255);
    EXPECT_EQ(Panel().m_MoveSubID, 255);
    EXPECT_EQ(G_SystemAgiLoaded, 1);
    EXPECT_EQ(G_V.G_nID, 3);
    EXPECT_EQ(Panel().GetCheckedRadioButton(1001, 1015), 1004);
}

// One output of an RUV-8001 board: its presets go with its sub-ID, the rest of the module stays.
TEST_F(MoveTest, OneOutputOfAPerOutputModule) {
    tmodule& m = Module(20, 0x20120101, 2);
    m.B_SubType = 1;
    Other(3, 20);
    Member(0, kId, 0);
    Member(0, kId, 1);
    Member(1, 3, 0);
    Groups(0);
    link.store->KeepFilesPerSubId(kId);
    link.store->SetFile(kId, 1, "A.GP1", {0x01});
    const std::string folder = Folder(kId, 1);
    WriteFile(folder + "A.GP1", {0x01});
    G_PresetFileNames[kLink][kId][1][0] = "A.GP1";
    Imbeded_nFile[kLink][kId][1] = 1;
    G_V = {kLink, kId, 1};
    Move(kId, 1, 1);
    EXPECT_TRUE(link.store->FileNames(kId, 1).empty());
    EXPECT_FALSE(fs::exists(folder + "A.GP1"));
    EXPECT_EQ(Imbeded_nFile[kLink][kId][1], 0);
    EXPECT_EQ(m.B_GroupIndex[0], 0);
    EXPECT_EQ(m.B_GroupIndex[1], 1);
    EXPECT_EQ(IsInGroup(1, kLink, kId, 1), 1);
    EXPECT_EQ(G_CurGroup.current, 0);
    EXPECT_EQ(G_V.G_nID, kId);
    EXPECT_EQ(G_V.G_nSID, 0);
}

// ---- The right click.

class RightClick : public MoveTest {
  protected:
    void Scene() {
        Module(16, 0x20120101);
        Other(3, 16);
        Other(4, 19, 2);
        Member(0, kId, 0);
        Member(0, 3, 0);
        Member(0, 4, 0);
        Member(1, 0, 0);
        Groups(0);
        G_Module[kLink][0].B_GroupIndex[0] = 1;
        Panel().RefreshPanel();
    }
    RECT ItemRect(int id) {
        RECT r{};
        Panel().GetDlgItem(id)->GetWindowRect(&r);
        Panel().ScreenToClient(&r);
        return r;
    }
    // A real right click at a client point of the panel.
    void ClickAt(int x, int y) {
        POINT p{x, y};
        Panel().ClientToScreen(&p);
        guikit::MousePress(&Panel(), QPoint(p.x, p.y), Qt::RightButton);
        guikit::MouseRelease(&Panel(), QPoint(p.x, p.y), Qt::RightButton);
        guikit::ProcessEvents();
    }
    int Popups() const {
        int n = 0;
        for (const UserDialogRequest& r : answers_.Asked())
            n += r.kind == UserDialogRequest::PopupMenu;
        return n;
    }
    std::string HolderText() { return Panel().m_Menu.GetSubMenu(1)->GetMenuString(0, MF_BYPOSITION); }
};

TEST_F(RightClick, OnAMemberOpensTheMoveMenuWithTheCurrentGroupGreyed) {
    Scene();
    const RECT r = ItemRect(D_Option::kFirstIDRadio + kId);
    answers_.Push(0); // the menu closes without a choice
    ClickAt(r.left + 3, r.top + 3);
    EXPECT_EQ(Popups(), 1);
    EXPECT_EQ(Panel().m_MoveID, kId);
    EXPECT_EQ(Panel().m_MoveSubID, 255);
    EXPECT_EQ(HolderText(), "Set ID3 to");
    CMenu* setTo = Panel().SetToMenu();
    ASSERT_EQ(setTo->GetMenuItemCount(), 3u);
    EXPECT_EQ(setTo->GetMenuString(0, MF_BYPOSITION), "Group1");
    EXPECT_EQ(setTo->GetMenuString(2, MF_BYPOSITION), "New Group");
    EXPECT_TRUE(setTo->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(setTo->GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);
    POINT at{r.left + 3, r.top + 3};
    Panel().ClientToScreen(&at);
    EXPECT_FALSE(guikit::SavePopupScreenshot(Panel().m_Menu.GetSubMenu(1), &Panel(), QPoint(at.x, at.y),
                                             "option_panel_set_to_holder")
                     .empty());
    EXPECT_FALSE(
        guikit::SavePopupScreenshot(setTo, &Panel(), QPoint(at.x + 120, at.y), "option_panel_set_to_popup")
            .empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RightClick, ChoosingAGroupMovesTheModule) {
    Scene();
    const RECT r = ItemRect(D_Option::kFirstIDRadio + kId);
    answers_.Push(32973);
    ClickAt(r.left + 3, r.top + 3);
    EXPECT_EQ(G_Module[kLink][kId].B_GroupIndex[0], 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kWarning});
}

// Near the right edge, in the caption strip, or outside the radio grid: only the "option" popup.
TEST_F(RightClick, OutsideTheGridOnlyTheOptionPopup) {
    Scene();
    const RECT box = ItemRect(D_Option::kSelectIDBox);
    const RECT first = ItemRect(D_Option::kFirstIDRadio);
    const std::vector<POINT> points{{box.right - 12, first.top + 3},
                                    {first.left + 3, box.top + 15},
                                    {first.left - 2, first.top + 3},
                                    {box.right - 13, ItemRect(1011).top + 3}}; // ID 15
    for (const POINT& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        Panel().m_MoveID = 255;
        Panel().m_Menu.GetSubMenu(1)->ModifyMenu(0, MF_BYPOSITION | MF_POPUP, 0, "Set to");
        const int before = Popups();
        // Edge pixels of the boxes are not all a radio's: the message as a click anywhere brings it.
        POINT at = p;
        Panel().ClientToScreen(&at);
        Panel().SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(at.x, at.y));
        guikit::ProcessEvents();
        EXPECT_EQ(Popups(), before + 1) << "the option popup";
        EXPECT_EQ(Panel().m_MoveID, 255);
        EXPECT_EQ(HolderText(), "Set to");
    }
}

// No menu at all: not a member, type 17 with sub-type bit 0x10, product mode 2; a circular group tells.
TEST_F(RightClick, NoMenuForWhatCannotMove) {
    Scene();
    const RECT r = ItemRect(D_Option::kFirstIDRadio + 3);
    auto clickOn3 = [&] {
        ClickAt(r.left + 3, r.top + 3);
        return Popups();
    };
    G_GroupHeader.memberCount[0] = 1; // 3 is no member now
    EXPECT_EQ(clickOn3(), 0);
    G_GroupHeader.memberCount[0] = 3;
    G_Module[kLink][3].I_Style = 17;
    G_Module[kLink][3].B_SubType = 0x10;
    EXPECT_EQ(clickOn3(), 0);
    G_Module[kLink][3].I_Style = 16;
    G_ProductMode = 2;
    EXPECT_EQ(clickOn3(), 0);
    G_ProductMode = 0;
    EXPECT_EQ(Panel().m_MoveID, 255);
    G_GroupCircular[0] = 1;
    EXPECT_EQ(clickOn3(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error|Can not move module in the Circular mode!!"});
    G_GroupCircular[0] = 0;
    EXPECT_EQ(clickOn3(), 1);
}

// A TEQ module's sub-ID radios move one output: "Set ID%d Sid%d To".
TEST_F(RightClick, SubIDRadioOfATEQModule) {
    Scene();
    G_V = {kLink, 4, 0};
    Member(0, 4, 1);
    Panel().RefreshPanel();
    const RECT r = ItemRect(D_Option::kFirstSubIDRadio + 1);
    answers_.Push(0);
    ClickAt(r.left + 3, r.top + 3);
    EXPECT_EQ(Popups(), 1);
    EXPECT_EQ(Panel().m_MoveID, 4);
    EXPECT_EQ(Panel().m_MoveSubID, 1);
    EXPECT_EQ(HolderText(), "Set ID5 Sid2 To");
}

} // namespace
} // namespace optionpanel_test::move_to_group_tests
