// The group preset dialog: its controls by board class and mode, the listings (cap, byte order, the
// names left out), the file choice with its display resolution, the list's popup, and screenshots.
#include <QListView>
#include <QTest>

#include <cstdio>
#include <functional>

#include "group_preset_fixture.h"
#include "guikit/gui_kit.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/text_helpers.h"
#include "platform/profile_ini.h"
#include "presets/group/open_save_group_file.h"

namespace group_preset_dialog_tests {

namespace {

using namespace group_preset_test;
using D = D_OpenSaveGroupFile;

// Gives the names in display order, so comparing against a list also checks the sorting.
std::vector<std::string> Listed(D& d) {
    std::vector<std::string> names;
    for (int i = 0; i < d.m_FileList.GetItemCount(); ++i)
        names.push_back(d.m_FileList.GetItemText(i, 0));
    return names;
}

// The clicks go to the Qt view inside the control, not to the control's outer widget.
QListView* IconView(D& d) {
    return d.GetDlgItem(D::IDC_FILE_LIST)->GetWidget()->findChild<QListView*>();
}

// A click on the row's icon, as the user picks a file.
void ClickRow(D& d, int row) {
    // The row must exist: a -1 from RowOf gives an invalid index with no icon to click, and
    // nothing is reported here.
    QListView* view = IconView(d);
    ASSERT_NE(view, nullptr);
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    guikit::ProcessEvents(20);
}

// The match is case-sensitive, which keeps names such as layout2 and Layout2 apart. Returns -1 if
// the name is not listed.
int RowOf(D& d, const std::string& name) {
    const auto names = Listed(d);
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

bool Enabled(D& d, int id) {
    return d.GetDlgItem(id)->IsWindowEnabled();
}

// Returns what the command prints. Lines longer than the buffer arrive in pieces and are joined
// again; a shell that cannot be started gives an empty string.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// Each Run builds a new dialog, so a test can change the board class, the modules or the INI file
// between runs and see them taken up afresh.
class GroupPresetDialog : public GroupPresetFixture {
  protected:
    // Runs the dialog in mode with script, then cancels it.
    void Run(int mode, const std::function<void(D&)>& script) {
        D d(nullptr, mode);
        guikit::RunModal(d, [&](CDialog& dlg) {
            guikit::ProcessEvents(30);
            // A failed ASSERT leaves only the script, so Cancel is still clicked and the modal
            // loop ends.
            script(static_cast<D&>(dlg));
            guikit::Click(&dlg, IDCANCEL);
        });
    }
    // Answers the popups and folder choices that would otherwise wait for a user, and records each
    // request. The record grows over several runs.
    guikit::DialogAnswers answers_;
};

// Board class and mode: which side the dialog lists, its controls and its caption.
struct ModeRow {
    std::string name;
    int boardClass;
    int type;        // of every module
    // Empty means that the key is not written.
    std::string ftp; // program INI [Group Info] "IsUseFTPFile"
    int mode;
    std::string listed; // the file the listing shows
    // moduleSide is checked against both m_isUseFtp and the check box; the other three say which
    // controls can be used.
    bool moduleSide, checkEnabled, folderEnabled, flashEnabled;
};

class GroupPresetModes : public GroupPresetDialog, public ::testing::WithParamInterface<ModeRow> {};

// The mirror and the data folder together hold four files, of which each row may list just one.
// This shows that the side, the extension and the group number all take part in the choice.
TEST_P(GroupPresetModes, ControlsCaptionAndListingFollowTheBoardClass) {
    const ModeRow& row = GetParam();
    SetBoardClass(row.boardClass);
    // The index counts from 0, so index 1 is group 2, whose files end in ".GP2". Other.GP1 belongs
    // to group 1 and must stay out.
    Module(0, row.type).B_GroupIndex[0] = 1; // group 2
    Module(3, row.type).B_GroupIndex[0] = 1;
    if (!row.ftp.empty())
        WritePrivateProfileString("Group Info", "IsUseFTPFile", row.ftp.c_str(), G_InitialDataIni.c_str());
    G_V.G_nID = 0;
    const std::string mirror = Mirror(0);
    for (const char* name : {"Morning.GP2", "Other.GP1", "Wall.N1G"})
        Touch(mirror + name);
    Touch(DataFolder() + "Evening.N0G");

    Run(row.mode, [&](D& d) {
        EXPECT_EQ(d.m_isUseFtp, row.moduleSide ? 1 : 0);
        EXPECT_EQ(Listed(d), std::vector<std::string>{row.listed});
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_USE_MODULE_FILES) == BST_CHECKED, row.moduleSide);
        EXPECT_EQ(Enabled(d, D::IDC_USE_MODULE_FILES), row.checkEnabled);
        EXPECT_EQ(Enabled(d, D::IDC_CHOOSE_FOLDER), row.folderEnabled);
        EXPECT_EQ(Enabled(d, D::IDC_UPDATE_FLASH), row.flashEnabled);
        // Every mode but load has the save caption, pick mode included.
        EXPECT_EQ(d.GetWindowText(), row.mode == 0 ? "Load File" : "Save File");
        // A file to load can only be picked from the list, so its name cannot be typed.
        EXPECT_EQ(Enabled(d, D::IDC_FILE_NAME), row.mode != 0);
        // The folder field shows the PC folder even while the module side is listed.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FOLDER), DataFolder());
        guikit::SaveScreenshot(&d, "group_preset_" + row.name);
        // From class 2 on the check box is enabled but cannot be cleared: a click leaves it
        // checked and the dialog on the module side.
        if (row.boardClass >= 2) {
            guikit::Click(&d, D::IDC_USE_MODULE_FILES); // locked on
            EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_USE_MODULE_FILES), BST_CHECKED);
            EXPECT_EQ(d.m_isUseFtp, 1);
        }
    });
}

// The stored key decides the side only in the two class 0 rows with type 0x8D; their check box is
// free. In these rows the folder button is enabled exactly where the check box is not, and the
// flash button only from class 2 on. The row's name also names its screenshot.
INSTANTIATE_TEST_SUITE_P(
    Classes, GroupPresetModes,
    ::testing::Values(ModeRow{"class2_load", 2, 17, "", 0, "Morning.GP2", true, true, false, true},
                      ModeRow{"class3_save", 3, 19, "", 1, "Morning.GP2", true, true, false, true},
                      ModeRow{"class1_save", 1, 8, "", 1, "Evening.N0G", false, false, true, false},
                      ModeRow{"class0_pick", 0, 15, "", 2, "Evening.N0G", false, false, true, false},
                      ModeRow{"class0_subids_pc", 0, 0x8D, "0", 0, "Evening.N0G", false, true, false, false},
                      ModeRow{"class0_subids_module", 0, 0x8D, "1", 1, "Wall.N1G", true, true, false, false}),
    [](const ::testing::TestParamInfo<ModeRow>& p) { return p.param.name; });

TEST_F(GroupPresetDialog, ThirtyFilesAreListedInByteOrderAndTheTableCountsThem) {
    SetBoardClass(2);
    Module(0, 17);
    const std::string mirror = Mirror(0);
    std::vector<std::string> names;
    // Seventeen pairs and the two names below make 36 files, six more than the list takes. In byte
    // order capitals come first and '.' comes before the digits: Show.GP1 and Show00 to Show16
    // fill 18 places, show.gp1 and show00 to show10 the other 12. So show11 to show16 are cut off.
    for (int i = 0; i < 17; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "show%02d.gp1", i);
        names.push_back(name);
        std::snprintf(name, sizeof name, "Show%02d.GP1", i);
        names.push_back(name);
    }
    names.push_back("Show.GP1");
    names.push_back("show.gp1");
    for (const auto& n : names)
        Touch(mirror + n);
    Touch(mirror + "Latest"); // no extension: not a hit
    // The expected order comes from the system's sort, independent of the dialog's own code.
    // LC_ALL=C makes it compare bytes, where another locale could mix upper and lower case.
    const std::string sorted =
        Shell("cd '" + mirror + "' && ls | grep -i '\\.gp1$' | LC_ALL=C sort | head -30");
    std::vector<std::string> expected;
    for (std::size_t a = 0, b; (b = sorted.find('\n', a)) != std::string::npos; a = b + 1)
        expected.push_back(sorted.substr(a, b - a));
    // Stops here if the count is wrong, because entry 29 is read below.
    ASSERT_EQ(expected.size(), 30u);
    Run(0, [&](D& d) {
        EXPECT_EQ(Listed(d), expected);
        EXPECT_EQ(G_GroupFileCount[kLink], 30) << "the entries filled, not the 36 hits";
        EXPECT_EQ(G_GroupFileNames[kLink][0], expected[0]);
        // The last slot shows that paths are filled in right up to the cap.
        EXPECT_EQ(G_GroupFilePaths[kLink][29], mirror + expected[29]);
        EXPECT_EQ(G_GroupFileState[kLink][29], 2);
    });
}

TEST_F(GroupPresetDialog, LatestIsHiddenOnATEQModuleAndByEveryRefresh) {
    SetBoardClass(2);
    Module(0, 19);
    Touch(Mirror(0) + "Latest.GP1");
    Touch(Mirror(0) + "LatestShow.GP1");
    Touch(Mirror(0) + "Show.GP1");
    // On this type the first listing already hides every name here that starts with "Latest", not
    // just the exact one.
    Run(0, [&](D& d) { EXPECT_EQ(Listed(d), (std::vector<std::string>{"Show.GP1"})); });

    // The module and group tables are emptied so that the second half starts without the first
    // module or its files.
    ClearModuleTable();
    ResetGroupTable();
    G_FoundCount[kLink] = 0;
    Module(0, 0x8D); // a family-13 master: the refresh button is offered
    for (const char* n : {"Latest.GP1", "LatestShow.GP1", "Show.GP1"})
        Touch(Mirror(0) + n);
    Run(0, [&](D& d) {
        // On this type the first listing still shows the Latest names; only the refresh removes
        // them, from the group table too.
        EXPECT_EQ(Listed(d), (std::vector<std::string>{"Latest.GP1", "LatestShow.GP1", "Show.GP1"}));
        ASSERT_TRUE(Enabled(d, D::IDC_REFRESH));
        guikit::Click(&d, D::IDC_REFRESH);
        EXPECT_EQ(Listed(d), (std::vector<std::string>{"Show.GP1"}));
        EXPECT_EQ(G_GroupFileCount[kLink], 1);
    });
}

TEST_F(GroupPresetDialog, PickModeOnAMixedGroupLeavesOutTheLayoutFiles) {
    SetBoardClass(2);
    Module(0, 17);
    Module(1, 19);
    // The first three are left out whatever their case. Layout4 shows that only the numbers 1 to 3
    // count.
    for (const char* n : {"Layout1.GP1", "LAYOUT2.gp1", "layout3.GP1", "Layout4.GP1"})
        Touch(Mirror(0) + n);
    Run(2, [&](D& d) { EXPECT_EQ(Listed(d), (std::vector<std::string>{"Layout4.GP1"})); });
    Run(0, [&](D& d) { EXPECT_EQ(Listed(d).size(), 4u) << "only the pick mode leaves them out"; });
    // With the second module changed to the first one's type the group is no longer mixed, and the
    // same files are all listed.
    G_Module[kLink][1].I_Style = 17;
    Run(2, [&](D& d) { EXPECT_EQ(Listed(d).size(), 4u) << "a group of ZOL-8000 modules only"; });
}

TEST_F(GroupPresetDialog, ChoosingAFileNamesItAndGuardsTheLayoutFiles) {
    Module(0, 8);
    // Both names can only exist side by side on a case-sensitive file system.
    Touch(DataFolder() + "layout2.N0G");
    Touch(DataFolder() + "Layout2.N0G");
    Run(1, [&](D& d) {
        ClickRow(d, RowOf(d, "layout2.N0G"));
        EXPECT_EQ(d.m_strSelectedName, "layout2");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "layout2");
        // Only the exact lower-case name is protected from deletion. Choosing the capitalised one
        // next must enable the button again.
        EXPECT_FALSE(Enabled(d, D::IDC_DELETE));
        ClickRow(d, RowOf(d, "Layout2.N0G"));
        EXPECT_EQ(d.m_strSelectedName, "Layout2");
        EXPECT_TRUE(Enabled(d, D::IDC_DELETE));
    });
}

TEST_F(GroupPresetDialog, TheListsPopupIsOfferedOnModuleSideFilesOnly) {
    for (int boardClass : {2, 0}) {
        SetBoardClass(boardClass);
        ClearModuleTable();
        ResetGroupTable();
        G_FoundCount[kLink] = 0;
        Module(0, 17);
        // Requests from the earlier pass stay in the record, so only those after this position are
        // counted.
        const std::size_t before = answers_.Asked().size();
        Run(0, [&](D& d) {
            QListView* view = IconView(d);
            // A point near the bottom edge of the list, where no file was put: the popup belongs
            // to the list, not to a chosen row.
            const QPoint at(view->viewport()->width() / 2, view->viewport()->height() - 4);
            QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
            guikit::ProcessEvents(20);
            // Outside the list: never.
            d.SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(0, 0));
            // The menu is built on both sides; only whether it is shown differs.
            ASSERT_NE(d.m_pPopup, nullptr);
            EXPECT_EQ(d.m_pPopup->GetMenuItemCount(), 1u);
            EXPECT_EQ(d.m_pPopup->GetMenuString(D::ID_DELETE_ALL, MF_BYCOMMAND), "Delete all");
        });
        const auto& asked = answers_.Asked();
        const long popups =
            std::count_if(asked.begin() + static_cast<long>(before), asked.end(),
                          [](const UserDialogRequest& r) { return r.kind == UserDialogRequest::PopupMenu; });
        // One popup for class 2 means that the click gave it and the message from outside the list
        // added none.
        EXPECT_EQ(popups, boardClass == 2 ? 1 : 0) << "class " << boardClass;
    }
}

// The display resolution of the chosen file.
TEST_F(GroupPresetDialog, PcFileResolutionComesFromTheResolutionModeKey) {
    Module(0, 8);
    // The file stores an index into the mode tables, and the shown text is found through
    // G_ModeNameIndex.
    const int index = ModeIndexOf(1280, 1024);
    WritePrivateProfileString("Group Info", "Resolution mode", std::to_string(index).c_str(),
                              (DataFolder() + "Wall.N0G").c_str());
    WritePrivateProfileString("Group Info", "Resolution mode", "999", (DataFolder() + "Bad.N0G").c_str());
    WritePrivateProfileString("ID0", "Load File Path", "x", (DataFolder() + "NoMode.N0G").c_str());
    Run(0, [&](D& d) {
        // The valid file has to be chosen first: the two others are judged by the text it leaves
        // behind.
        ClickRow(d, RowOf(d, "Wall.N0G"));
        const std::string wall = G_ResolutionName[G_ModeNameIndex[index]];
        EXPECT_EQ(d.GetDlgItemText(D::IDC_RESOLUTION), wall);
        ClickRow(d, RowOf(d, "Bad.N0G"));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_RESOLUTION), wall) << "out of range: unchanged";
        ClickRow(d, RowOf(d, "NoMode.N0G"));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_RESOLUTION), wall) << "no key: unchanged";
    });
}

// A ZOL-8000 member preset of one window whose header carries the output mode code.
Bytes ZolPreset(int modeCode) {
    Bytes header(kZOL8000HeaderSize, 0), window(kWindowRecordSize, 0);
    // The rest of the header stays zero, so the mode can only come from this byte.
    header[3] = static_cast<BYTE>(modeCode);
    return NewerPreset(header, {window});
}

// One file row is clicked again and again while the module's settings change, because the text
// depends on the module's type, output mode and subtype as well as on the file.
TEST_F(GroupPresetDialog, ModuleFileResolutionByFamilyAndProductMode) {
    SetBoardClass(2);
    tmodule& m = Module(0, 17, 1);
    const int index = ModeIndexOf(1920, 1080);
    // The file holds the mode's code, not its index, so the dialog has to translate it back.
    WriteBytes(Mirror(0) + "Hd.GP1", ZolPreset(G_OutputModeCode[index]));
    // Custom entry 2: 1000 x 500 at 59.9 Hz.
    BYTE* entry = G_ManualVModeImage[0] + 4 + 32 * 2;
    entry[0] = 0xFF;
    // High byte first: 1000 is stored as 3 and 232, 500 as 1 and 244.
    entry[5] = 1000 >> 8, entry[6] = 1000 & 0xFF, entry[7] = 500 >> 8, entry[8] = 500 & 0xFF;
    // The rate is in tenths of a hertz: 599 is 59.9 Hz, which the dialog shows rounded as 60Hz.
    entry[11] = 599 >> 8, entry[12] = 599 & 0xFF;
    Run(0, [&](D& d) {
        ClickRow(d, 0);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_RESOLUTION), G_ResolutionName[G_ModeNameIndex[index]]);
        // Output mode 53 selects custom entry 2, shown counting from one as "Custom define3". The
        // module's setting wins here over the mode code in the unchanged file.
        m.B_OutputMode[0] = 53;
        ClickRow(d, 0);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_RESOLUTION), "Custom define3 1000x500 (60Hz)");
        m.B_OutputMode[0] = index;
        G_ProductMode = 3;
        m.B_SubType = 121;
        Bytes brennic(40, 0);
        brennic[0] = 0, brennic[1] = 40, brennic[28] = 14; // mode value 14 names entry 12
        // The CRC covers the 36 bytes after the header, so the mode value in byte 28 must be set
        // before it is computed. Length and CRC are stored high byte first.
        const int crc = ctrl_zol::CRC16(brennic.data() + 4, 36);
        brennic[2] = static_cast<BYTE>(crc >> 8), brennic[3] = static_cast<BYTE>(crc);
        // Replaces the file under the same name, so row 0 still points at it.
        WriteBytes(d.m_strModuleFolder + "Hd.GP1", brennic);
        ClickRow(d, 0);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_RESOLUTION), "1080i 50Hz");
        // With this subtype and its options at 0 the text no longer comes from the file, which
        // still holds mode value 14.
        m.B_SubType = 120;
        m.BrennicOptions() = 0;
        ClickRow(d, 0);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_RESOLUTION), "Auto Detect");
        G_ProductMode = 0;
    });
    // The table is global and outlives the test, so the custom entry is cleared for the tests that
    // follow. This waits until the dialog has closed, since the dialog reads it.
    memset(G_ManualVModeImage, 0, sizeof G_ManualVModeImage);
}

TEST_F(GroupPresetDialog, OlderModuleFileResolutionIsTheSignedModeByte) {
    for (int boardClass : {2, 1}) {
        SetBoardClass(boardClass);
        ClearModuleTable();
        ResetGroupTable();
        G_FoundCount[kLink] = 0;
        Module(0, 0x88); // a Duxel board with sub-IDs
        // Class 1 needs this key to open on the module side, where the test's files are.
        WritePrivateProfileString("Group Info", "IsUseFTPFile", "1", G_InitialDataIni.c_str());
        // The mode byte lies one place further on in the ".GP1" files of class 2 than in the
        // ".N1G" files of class 1.
        const int at = boardClass == 2 ? 37 : 36;
        Bytes file(100, 0);
        file[at] = 5;
        file[at == 37 ? 36 : 37] = 9; // the other byte is not read
        const std::string ext = boardClass == 2 ? ".GP1" : ".N1G";
        WriteBytes(Mirror(0) + "Old" + ext, file);
        // Read as a signed byte this is below zero and must not be used as a table index. The text
        // of the file chosen before stays.
        file[at] = 0xFE; // -2: no name
        WriteBytes(Mirror(0) + "Wrong" + ext, file);
        Run(0, [&](D& d) {
            ClickRow(d, RowOf(d, "Old" + ext));
            EXPECT_EQ(d.GetDlgItemText(D::IDC_RESOLUTION), G_ResolutionName[G_ModeNameIndex[5]])
                << boardClass;
            ClickRow(d, RowOf(d, "Wrong" + ext));
            EXPECT_EQ(d.GetDlgItemText(D::IDC_RESOLUTION), G_ResolutionName[G_ModeNameIndex[5]])
                << boardClass;
        });
    }
}

TEST_F(GroupPresetDialog, TheFolderButtonListsTheChosenFolder) {
    Module(0, 8);
    const std::string other = dir_.path() + "/elsewhere";
    Touch(other + "/Far.N0G");
    Touch(DataFolder() + "Near.N0G");
    UserDialogAnswer answer;
    answer.result = IDOK;
    // Given without a trailing separator; the dialog has to add it, as the checks on the folder
    // show.
    answer.path = other;
    // The answer must be queued before the button is clicked, because the folder choice is
    // answered from this queue.
    answers_.Push(answer);
    Run(0, [&](D& d) {
        EXPECT_EQ(Listed(d), (std::vector<std::string>{"Near.N0G"}));
        guikit::Click(&d, D::IDC_CHOOSE_FOLDER);
        // The new folder replaces the old listing, so Near.N0G is gone.
        EXPECT_EQ(Listed(d), (std::vector<std::string>{"Far.N0G"}));
        EXPECT_EQ(d.m_strDirectory, other + "/");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FOLDER), other + "/");
    });
}

} // namespace

} // namespace group_preset_dialog_tests
