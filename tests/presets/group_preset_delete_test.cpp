// Deleting group presets: one group preset on boards that keep them per group (every member's file in
// the mirror, the list and the flash), "Delete all" with the kept layout files, the TEQ-8000 question,
// the older boards' group file table, and the PC group file whose member paths are checked first.
#include <QListView>
#include <QTest>

#include <filesystem>

#include "../controlwnd/trace_capture.h"
#include "ctrl_zol/crc16.h"
#include "group_save_fixture.h"
#include "moduledb/mirror/temp_folder.h"
#include "platform/profile_ini.h"

namespace presets_test::group_preset_delete_tests {
namespace {

namespace fs = std::filesystem;

// Reads the first column from the top row down, so tests that compare the result check the order
// of the list as well as its names.
std::vector<std::string> ListedIn(D_OpenSaveGroupFile& d) {
    std::vector<std::string> names;
    for (int i = 0; i < d.m_FileList.GetItemCount(); ++i)
        names.push_back(d.m_FileList.GetItemText(i, 0));
    return names;
}

// The mouse has to hit the Qt view inside the control's widget, because that view lays out the
// icons and its viewport takes the clicks.
QListView* IconView(D_OpenSaveGroupFile& d) {
    return d.GetDlgItem(D_OpenSaveGroupFile::IDC_FILE_LIST)->GetWidget()->findChild<QListView*>();
}

// Finds the row by exact, case-sensitive name and clicks the centre of its icon. It relies on row
// i of the control being row i of the view's model. A name that is not listed ends only this
// helper; the calling script goes on. The events are pumped afterwards so that the dialog has
// reacted before the caller looks at it.
void ClickRow(D_OpenSaveGroupFile& d, const std::string& name, Qt::MouseButton button = Qt::LeftButton) {
    const auto names = ListedIn(d);
    const auto it = std::find(names.begin(), names.end(), name);
    ASSERT_NE(it, names.end()) << name;
    QListView* view = IconView(d);
    const QRect r = view->visualRect(view->model()->index(static_cast<int>(it - names.begin()), 0));
    QTest::mouseClick(view->viewport(), button, {}, r.center());
    guikit::ProcessEvents(20);
}

// The folder depends on the module's type, so Member() must have set up id before this is called.
// The folder is created if needed, which lets tests write into it at once, and callers append a
// file name directly to the result.
std::string MirrorOf(int id, int sid) {
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][id].I_Style), static_cast<BYTE>(id),
                        static_cast<BYTE>(sid), &folder);
    fs::create_directories(folder);
    return folder;
}

// Only the first Imbeded_nFile entries count. Text left in later slots is not seen, so an empty
// result means a count of zero, not cleared strings.
std::vector<std::string> Rows(int id, int sid) {
    return {G_PresetFileNames[kLink][id][sid],
            G_PresetFileNames[kLink][id][sid] + Imbeded_nFile[kLink][id][sid]};
}

// The second table of a member's files, with its own count. "Delete all" has to leave it in step
// with the one Rows reads.
std::vector<std::string> Synced(int id, int sid) {
    return {G_ModuleFileNames[kLink][id][sid],
            G_ModuleFileNames[kLink][id][sid] + G_ModuleFileCount[kLink][id][sid]};
}

// A test sets up members with Member, gives them files with Files, queues the answers in replies_
// and runs the dialog with Open. Afterwards GroupBoxes holds the questions and messages that came
// up, and Events the deletes sent to the flash, as "D id/sid name" with " !" added for a refused
// one.
class GroupDelete : public GroupSaveTest {
  protected:
    void SetUp() override {
        GroupSaveTest::SetUp();
        G_IsSystem_agi = 1;
        G_LinkInUse[kLink] = 1;
    }
    void TearDown() override {
        G_LinkInUse[kLink] = 0;
        GroupSaveTest::TearDown();
    }
    // The files in the member's list, its mirror folder and its flash.
    void Files(int id, int sid, const std::vector<std::string>& names) {
        Hold(id, sid, names);
        const int type = G_Module[kLink][id].I_Style;
        // These two types store the header's length and CRC low byte first, the others high byte
        // first.
        const bool little = type == 18 || type == 20;
        // A minimal file: two bytes of length, two of CRC, then four bytes of content. The length
        // of 8 counts the header too.
        std::vector<BYTE> file{0, 8, 0, 0, 1, 2, 3, 4};
        // The CRC covers only the four content bytes, so the header can be filled in afterwards
        // without changing it.
        const int crc = ctrl_zol::CRC16(file.data() + 4, 4);
        file[little ? 1 : 0] = 0, file[little ? 0 : 1] = 8;
        file[little ? 3 : 2] = static_cast<BYTE>(crc >> 8), file[little ? 2 : 3] = static_cast<BYTE>(crc);
        for (const auto& n : names) {
            WriteFile(MirrorOf(id, sid) + n, file);
            link.store->SetFile(id, sid, n, file);
        }
    }
};

TEST_F(GroupDelete, OneGroupPresetGoesFromEveryMembersMirrorListAndFlash) {
    Member(0, 17, 0, 0, 0x20090101, 2);
    Member(4, 20, 2, 0, 0x20090101, 2);
    Member(5, 8, 0, 0, 0x20090101, 1);
    Files(0, 0, {"A.GP1", "Show.GP1"});
    // The spelling differs from the chosen "Show.GP1" on purpose: members are matched without
    // regard to case, and the flash delete must use the member's own spelling.
    Files(4, 2, {"show.GP1"});
    Files(5, 0, {"Show.GP1", "B.GP1"});
    // One delete is refused, and it falls on member 0/0, the first to be asked. Member 4/2 must
    // still be handled after that failure.
    link.store->RefuseDeletes(1);
    replies_ = {IDOK};
    Open(1, [&](D& d) {
        ClickRow(d, "Show.GP1");
        guikit::Click(&d, D::IDC_DELETE);
        EXPECT_EQ(ListedIn(d), std::vector<std::string>{"A.GP1"}) << "relisted";
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "");
        EXPECT_EQ(G_GroupFileCount[kLink], 1);
    });
    ASSERT_EQ(GroupBoxes().size(), 2u);
    EXPECT_EQ(GroupBoxes()[0].text, "Are you sure delete 'Show'?");
    EXPECT_EQ(GroupBoxes()[0].caption, "File Delete");
    EXPECT_EQ(GroupBoxes()[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    EXPECT_EQ(GroupBoxes()[1].text, "Show.GP1 preset file delete data failure");
    EXPECT_EQ(GroupBoxes()[1].caption, "Error");
    EXPECT_EQ(GroupBoxes()[1].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND));
    EXPECT_EQ(Events(), (std::vector<std::string>{"D 0/0 Show.GP1 !", "D 4/2 show.GP1"}))
        << "a member whose own board keeps older presets is not asked";
    EXPECT_EQ(Rows(0, 0), std::vector<std::string>{"A.GP1"})
        << "the refused delete's entry goes all the same";
    EXPECT_TRUE(Rows(4, 2).empty());
    EXPECT_EQ(Rows(5, 0), std::vector<std::string>{"B.GP1"});
    EXPECT_FALSE(fs::exists(MirrorOf(0, 0) + "Show.GP1"));
    EXPECT_FALSE(fs::exists(MirrorOf(4, 2) + "show.GP1"));
    EXPECT_FALSE(fs::exists(MirrorOf(5, 0) + "Show.GP1"));
    EXPECT_TRUE(fs::exists(MirrorOf(0, 0) + "A.GP1"));
    EXPECT_EQ(link.store->FileNames(4, 2), std::vector<std::string>{}) << "gone from the flash";
    // The list is marked changed for all three members, including the one whose delete was refused
    // and the one whose flash was not asked.
    for (auto [id, sid] : {std::pair{0, 0}, {4, 2}, {5, 0}})
        EXPECT_EQ(G_FileListDirty[kLink][id][sid], 1) << id;
}

// A delete the module refuses (status 0xFF) is a failed one: its message, the entry gone all the same.
TEST_F(GroupDelete, ARefusedDeleteIsReportedAsAFailure) {
    Member(0, 17, 0, 0, 0x20090101, 2);
    Files(0, 0, {"A.GP1", "Show.GP1"});
    link.store->RefuseDeletes(1, 0xFF);
    replies_ = {IDOK};
    Open(1, [&](D& d) {
        ClickRow(d, "Show.GP1");
        guikit::Click(&d, D::IDC_DELETE);
    });
    // The question and one failure message; the status 0xFF gives the same text as the other
    // refusal.
    ASSERT_EQ(GroupBoxes().size(), 2u);
    EXPECT_EQ(GroupBoxes()[1].text, "Show.GP1 preset file delete data failure");
    EXPECT_EQ(Rows(0, 0), std::vector<std::string>{"A.GP1"});
}

TEST_F(GroupDelete, ATEQMemberAsksAgainAndCancelThereDeletesNothing) {
    Member(0, 17, 0, 0, 0x20090101, 2);
    Member(2, 19, 1, 0, 0x20090101, 2);
    Files(0, 0, {"Show.GP1"});
    Files(2, 1, {"Show.GP1"});
    // Both ways of deleting are tried on the same files, which works because the cancelled first
    // pass must leave everything in place.
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        GroupBoxes().clear();
        replies_ = {IDOK, IDCANCEL};
        // The popup comes before the two questions, so its answer goes to the front:
        // ID_DELETE_ALL, IDOK, IDCANCEL.
        if (all) replies_.push_front(D::ID_DELETE_ALL);
        Open(1, [&](D& d) {
            ClickRow(d, "Show.GP1", all ? Qt::RightButton : Qt::LeftButton);
            if (!all) guikit::Click(&d, D::IDC_DELETE);
            EXPECT_EQ(ListedIn(d), std::vector<std::string>{"Show.GP1"});
        });
        std::vector<std::string> texts;
        // Entries without text, such as the popup's, are left out so that both passes compare just
        // the two questions.
        for (const AskedBox& b : GroupBoxes())
            if (!b.text.empty()) texts.push_back(b.text);
        EXPECT_EQ(texts, (std::vector<std::string>{
                             all ? "Are you sure delete all preset file?" : "Are you sure delete 'Show'?",
                             "TEQ8000 preset file will delete from flash!! Are you continuing?"}));
        // Cancel at the second question also spares member 0, which is no TEQ module: nothing may
        // be deleted before the last question is answered.
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(Rows(2, 1), std::vector<std::string>{"Show.GP1"});
        EXPECT_TRUE(fs::exists(MirrorOf(2, 1) + "Show.GP1"));
    }
}

TEST_F(GroupDelete, DeleteAllKeepsLatestAndTheLayoutFilesOfAGroupPerOutput) {
    tmodule& wall = Member(0, 17, 0, 0, 0x20090101, 2);
    // Only this member keeps its layout files. Member 1 lacks the flag and loses its layout1.GP1.
    wall.B_GroupPerOutput = 1;
    Member(1, 17, 0, 0, 0x20090101, 2);
    // The layout files stand out of order and between others, to show that the kept entries are
    // put in order. "Layout2.GP1" differs only by its capital from a kept name and has to go.
    Files(0, 0, {"Latest", "layout3.GP1", "A.GP1", "layout1.GP1", "Layout2.GP1", "layout2.GP1", "B.GP1"});
    // Entry 1 is layout3.GP1, which ends up in slot 2. The state must read 0 in every kept slot
    // afterwards, so an old value may not stay behind or travel with the entry.
    G_PresetFileState[kLink][0][0][1] = 2;
    Files(1, 0, {"Latest", "layout1.GP1", "C.GP1"});
    replies_ = {D::ID_DELETE_ALL, IDOK};
    Open(1, [&](D& d) {
        ClickRow(d, "A.GP1", Qt::RightButton);
        EXPECT_EQ(ListedIn(d), (std::vector<std::string>{"layout1.GP1", "layout2.GP1", "layout3.GP1"}));
    });
    // Deletes follow the order of each member's list, one member after the other. Latest and the
    // kept layouts are never sent.
    EXPECT_EQ(Events(), (std::vector<std::string>{"D 0/0 A.GP1", "D 0/0 Layout2.GP1", "D 0/0 B.GP1",
                                                  "D 1/0 layout1.GP1", "D 1/0 C.GP1"}));
    const std::vector<std::string> layouts{"layout1.GP1", "layout2.GP1", "layout3.GP1"};
    EXPECT_EQ(Rows(0, 0), layouts);
    EXPECT_EQ(Synced(0, 0), layouts);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(G_PresetFileState[kLink][0][0][k], 0);
        // The path has to move together with the name, or a slot would point at another file after
        // the reordering.
        EXPECT_EQ(G_PresetFilePaths[kLink][0][0][k], MirrorOf(0, 0) + layouts[static_cast<size_t>(k)]);
    }
    // Latest keeps its list entry here, while on the member with layout files only the three
    // layouts stay listed; its mirror copy survives on both.
    EXPECT_EQ(Rows(1, 0), std::vector<std::string>{"Latest"});
    EXPECT_EQ(Synced(1, 0), std::vector<std::string>{"Latest"});
    EXPECT_TRUE(fs::exists(MirrorOf(0, 0) + "Latest"));
    EXPECT_TRUE(fs::exists(MirrorOf(1, 0) + "Latest"));
    EXPECT_FALSE(fs::exists(MirrorOf(0, 0) + "A.GP1"));
    EXPECT_FALSE(fs::exists(MirrorOf(1, 0) + "layout1.GP1"));
    EXPECT_EQ(link.store->FileNames(1, 0), std::vector<std::string>{"Latest"});
}

TEST_F(GroupDelete, OlderBoardsDropTheGroupFileEntryWithItsMirrorCopy) {
    G_LinkInUse[kLink] = 0; // relisted as ".N1G" files
    // This key makes the dialog open on the module side for these boards, which the script asserts
    // first.
    WritePrivateProfileString("Group Info", "IsUseFTPFile", "1", G_InitialDataIni.c_str());
    Member(0, 0x88, 0, 0, 0x20090101, 1);
    Member(3, 0x88, 0, 0, 0x20090101, 1);
    Member(5, 0x88, 0, 0, 0x20090101, 1);
    Files(0, 0, {"Wall_0.N08", "Keep.N08"});
    Files(3, 0, {"Wall_3.N08"});
    // The group file holds a table of member file names, 30 bytes for each module ID from offset
    // 37: ID 0 at 37, ID 3 at 127, ID 5 at 187. The zero fill ends each name and leaves the other
    // slots empty.
    std::vector<BYTE> group(500, 0);
    auto name = [&](int id, const std::string& n) {
        std::copy(n.begin(), n.end(), group.begin() + 37 + 30 * id);
    };
    name(0, "Wall_0.N08");
    name(3, "Wall_3.N08");
    name(5, "../victim");
    WriteFile(MirrorOf(0, 0) + "Wall.N1G", group);
    // The same table under another name. Deleting Wall.N1G must leave this group file listed,
    // although it names the same members.
    WriteFile(MirrorOf(0, 0) + "Other.N1G", group);
    // The first parent_path only drops the trailing separator, the second goes up one folder. The
    // result is exactly where "../victim" leads from member 5's mirror.
    const std::string victim = fs::path(MirrorOf(5, 0)).parent_path().parent_path().string() + "/victim";
    WriteFile(victim, {1});
    replies_ = {IDOK};
    Open(1, [&](D& d) {
        ASSERT_EQ(d.m_isUseFtp, 1);
        ClickRow(d, "Wall.N1G");
        guikit::Click(&d, D::IDC_DELETE);
        EXPECT_EQ(ListedIn(d), std::vector<std::string>{"Other.N1G"});
    });
    EXPECT_EQ(G_GroupFileCount[kLink], 1);
    EXPECT_EQ(G_GroupFileNames[kLink][0], "Other.N1G");
    EXPECT_FALSE(fs::exists(MirrorOf(0, 0) + "Wall.N1G"));
    EXPECT_FALSE(fs::exists(MirrorOf(0, 0) + "Wall_0.N08"));
    EXPECT_FALSE(fs::exists(MirrorOf(3, 0) + "Wall_3.N08"));
    EXPECT_EQ(Rows(0, 0), std::vector<std::string>{"Keep.N08"});
    EXPECT_TRUE(Rows(3, 0).empty());
    EXPECT_TRUE(fs::exists(victim)) << "a member name that leaves the mirror folder is no member file";
    EXPECT_TRUE(Events().empty()) << "the older boards get their files at exit";
}

TEST_F(GroupDelete, DeleteAllOnOlderBoardsFollowsTheGroupFilesTheListsName) {
    G_LinkInUse[kLink] = 0;
    WritePrivateProfileString("Group Info", "IsUseFTPFile", "1", G_InitialDataIni.c_str());
    Member(0, 0x88, 0, 0, 0x20090101, 1);
    Member(3, 0x88, 0, 0, 0x20090101, 1);
    // This type's files are deleted by the names in its own list, without a group file, and only
    // Latest stays.
    Member(4, 0x8F, 0, 0, 0x20090101, 1);
    std::vector<BYTE> group(500, 0);
    auto name = [&](int id, const std::string& n) {
        std::copy(n.begin(), n.end(), group.begin() + 37 + 30 * id);
    };
    name(0, "Wall_0.N08");
    name(3, "Wall_3.N08");
    WriteFile(MirrorOf(0, 0) + "Wall.N1G", group);
    Files(0, 0, {"Latest", "Wall.N1G", "Wall_0.N08"});
    // Files has just overwritten Wall.N1G with its eight-byte content, so the real table is
    // written again.
    WriteFile(MirrorOf(0, 0) + "Wall.N1G", group);
    // Member 3's own copy of Wall.N1G has only the eight bytes. The name Wall_3.N08 stands in the
    // table in module 0's mirror, so that is where it has to be found.
    Files(3, 0, {"Wall.N1G", "Wall_3.N08"});
    Files(4, 0, {"Show.GP1", "Latest"});
    replies_ = {D::ID_DELETE_ALL, IDOK};
    Open(1, [&](D& d) {
        ClickRow(d, "Wall.N1G", Qt::RightButton);
        EXPECT_TRUE(ListedIn(d).empty());
    });
    EXPECT_FALSE(fs::exists(MirrorOf(0, 0) + "Wall_0.N08"));
    EXPECT_FALSE(fs::exists(MirrorOf(3, 0) + "Wall_3.N08"));
    EXPECT_FALSE(fs::exists(MirrorOf(0, 0) + "Wall.N1G")) << "the group file table's mirror copy";
    EXPECT_EQ(G_GroupFileCount[kLink], 0);
    // Only the entry of the member file is dropped; the group file's own name stays in the
    // members' lists even though its mirror copy is gone.
    EXPECT_EQ(Rows(0, 0), (std::vector<std::string>{"Latest", "Wall.N1G"}));
    EXPECT_EQ(Rows(3, 0), std::vector<std::string>{"Wall.N1G"});
    EXPECT_EQ(Rows(4, 0), std::vector<std::string>{"Latest"}) << "a family-15 module's own names";
    EXPECT_FALSE(fs::exists(MirrorOf(4, 0) + "Show.GP1"));
    EXPECT_TRUE(fs::exists(MirrorOf(4, 0) + "Latest"));
    EXPECT_TRUE(Events().empty());
}

TEST_F(GroupDelete, APcGroupFileDeletesOnlyItsOwnMemberFiles) {
    Member(0, 8, 0, 0, 0x20090101, 0);
    Member(3, 17, 0, 0, 0x20090101, 0);
    const std::string group = DataFolder() + "Wall.N0G";
    const std::string precious = root_.path() + "/elsewhere/precious.N04";
    // This file lies outside the data folder, so it must survive although the group file names it
    // for member 3.
    WriteFile(precious, {1});
    WriteFile(DataFolder() + "Wall_0.N08", {1});
    WriteFile(DataFolder() + "Wall_3.N04", {1});
    WritePrivateProfileString("Group Info", "Resolution mode", "3", group.c_str());
    // The path is stored with backslashes and a capitalised file name, and must still be
    // recognised as the Wall_0.N08 in the data folder.
    WritePrivateProfileString("ID0", "Load File Path", (root_.path() + "\\Korvane_ZOL\\WALL_0.N08").c_str(),
                              group.c_str());
    WritePrivateProfileString("ID3", "Load File Path", precious.c_str(), group.c_str());
    // Must exist before the dialog runs, so that the message about the kept file is caught.
    TraceCapture trace;
    replies_ = {IDOK};
    Open(1, [&](D& d) {
        ClickRow(d, "Wall.N0G");
        guikit::Click(&d, D::IDC_DELETE);
        EXPECT_TRUE(ListedIn(d).empty());
    });
    EXPECT_FALSE(fs::exists(group));
    EXPECT_FALSE(fs::exists(DataFolder() + "Wall_0.N08")) << "named in another case: the same file";
    EXPECT_TRUE(fs::exists(precious));
    EXPECT_TRUE(fs::exists(DataFolder() + "Wall_3.N04")) << "not named by the group file";
    EXPECT_TRUE(
        guikit::WaitFor([&] { return trace.Has("Not a member file of the group, kept: " + precious); }));
}

} // namespace
} // namespace presets_test::group_preset_delete_tests
