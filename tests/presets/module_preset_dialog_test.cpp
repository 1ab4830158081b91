// The module preset dialog: the strip (size, grid, paging), choosing a cell with the mouse, the PC and
// module-file modes with their INI setting, Browse and Refresh, and screenshots.
#include <algorithm>
#include <cstdio>

#include "module_preset_fixture.h"
#include "platform/profile_ini.h"

namespace module_preset_dialog_tests {

namespace {

using namespace module_preset_test;

// White is the grid, gray an empty cell and yellow the frame of the chosen cell.
constexpr COLORREF kWhite = RGB(255, 255, 255), kGray = RGB(128, 128, 128), kYellow = RGB(255, 255, 0);

// Returns what the command prints to standard output. The exit status is dropped, and a pipe that
// cannot be opened gives an empty string, so a failed command shows up as a mismatch in the
// caller's comparison.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        // A line longer than the buffer arrives in pieces of up to 511 characters, and appending
        // them joins it again.
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// Gives these tests a suite name of their own and serves as the base of the two parameterised
// suites below.
class ModulePresetDialog : public ModulePresetFixture {};

// One file count with the strip it should produce. A column holds two files and there are at least
// four columns, so 4 files still give 4 columns while 9 files give 5.
struct StripRow {
    std::string name;
    int files;
    int columns; // of the strip bitmap, in cells
    int gridLines;
    // Whether the right page button is enabled when the dialog opens; it also decides whether the
    // paging half of the test runs.
    bool nextPage;
};

class ModulePresetStrip : public ModulePresetDialog, public ::testing::WithParamInterface<StripRow> {};

TEST_P(ModulePresetStrip, CellsGridAndPagingFollowTheFileCount) {
    const StripRow& row = GetParam();
    Current(8);
    OpenImage(0, {0, 0, 0.5, 0.5});
    PcFiles(row.files);
    Run(0, 8, [&](D& d) {
        const RECT frame = d.FrameRect(D::IDC_STRIP);
        const int W = frame.right - frame.left, H = frame.bottom - frame.top, cw = W / 4;
        ASSERT_NE(d.StripBitmap(), nullptr);
        const SIZE size = d.StripBitmap()->GetSize();
        // Up to eight files the bitmap is exactly as wide as the frame, which can be more than
        // four cells because W / 4 drops the remainder: W = 403 gives cw = 100, yet B stays 403.
        // With nine files it is 5 * 100 = 500.
        const int B = row.files <= 8 ? W : row.columns * cw;
        EXPECT_EQ(size.cx, B);
        EXPECT_EQ(size.cy, H);
        EXPECT_EQ(d.m_nFileCount, row.files);
        // Grid lines are two pixels wide and start at multiples of cw. H / 4 is the middle of the
        // top row, away from the horizontal lines.
        for (int c = 0; c < row.gridLines; ++c) {
            EXPECT_EQ(StripPixel(d, c * cw, H / 4), kWhite) << "line " << c;
            EXPECT_EQ(StripPixel(d, c * cw + 1, H / 4), kWhite) << "line " << c;
        }
        EXPECT_EQ(StripPixel(d, 3, H / 4), kWhite);
        EXPECT_EQ(StripPixel(d, B - 5, H / 4), kWhite);
        EXPECT_EQ(StripPixel(d, B - 3, H / 4), kGray) << "the right border is two pixels";
        EXPECT_EQ(StripPixel(d, cw / 2, 3), kWhite);
        EXPECT_EQ(StripPixel(d, cw / 2, 2), kGray);
        // The line between the two rows runs at half the height.
        EXPECT_EQ(StripPixel(d, cw / 2, H / 2), kWhite);
        EXPECT_EQ(StripPixel(d, cw / 2, H - 4), kWhite);
        EXPECT_EQ(StripPixel(d, cw / 2 + 3, 1), kGray);
        // File i in column i / 2, odd ones in the bottom row; cells past the files stay empty.
        const int ch = H / 2;
        // At least eight cells are probed, so with 4 files the cells 4 to 7 have to be gray.
        for (int i = 0; i < std::max(row.files, 8); ++i) {
            // The probe sits a little right of the cell's centre. With cw = 100 and ch = 80, file
            // 3 is in column 1, bottom row: x = 100 + 50 + 12 = 162 and y = 80 + 40 + 10 - 4 =
            // 126.
            const int x = (i / 2) * cw + cw / 2 + cw / 8, y = (i % 2) * ch + ch / 2 + ch / 8 - 4;
            EXPECT_EQ(StripPixel(d, x, y), i < row.files ? RGB(0, 0, 0) : kGray) << "cell " << i;
        }
        EXPECT_FALSE(Enabled(d, D::IDC_PAGE_LEFT));
        EXPECT_EQ(Enabled(d, D::IDC_PAGE_RIGHT), row.nextPage);
        guikit::SaveScreenshot(&d, "module_preset_" + row.name);
        // Rows that fit on one page are done here.
        if (!row.nextPage) return;

        // Paging never reads a file: the thumbnails stay when the files are gone.
        std::filesystem::remove_all(DataFolder());
        // copy() takes the pixels themselves, so later drawing into the strip cannot change the
        // image it is compared with.
        const QImage before = d.StripBitmap()->Image().copy();
        guikit::Click(&d, D::IDC_PAGE_RIGHT);
        // The offset stops where the strip's right end meets the frame's. For W = 400 and nine
        // files that is 500 - 400 = 100, one cell and not a whole page.
        EXPECT_EQ(d.m_nScrollX, B - W) << "the last full page";
        EXPECT_FALSE(Enabled(d, D::IDC_PAGE_RIGHT));
        EXPECT_TRUE(Enabled(d, D::IDC_PAGE_LEFT));
        // Paging moves the offset only; the bitmap stays the same, pixel for pixel.
        EXPECT_TRUE(d.StripBitmap()->Image() == before);
        guikit::SaveScreenshot(&d, "module_preset_" + row.name + "_page2");
        guikit::Click(&d, D::IDC_PAGE_LEFT);
        EXPECT_EQ(d.m_nScrollX, 0);
        EXPECT_FALSE(Enabled(d, D::IDC_PAGE_LEFT));
        EXPECT_TRUE(Enabled(d, D::IDC_PAGE_RIGHT));
    });
}

// Eight files fill the page exactly and nine are the first count to need a fifth column, so both
// sides of that limit are covered. The names become test names and parts of screenshot names, so
// they keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Counts, ModulePresetStrip,
                         ::testing::Values(StripRow{"empty", 0, 4, 4, false},
                                           StripRow{"4_files", 4, 4, 4, false},
                                           StripRow{"8_files", 8, 4, 4, false},
                                           StripRow{"9_files", 9, 5, 5, true}),
                         [](const ::testing::TestParamInfo<StripRow>& p) { return p.param.name; });

TEST_F(ModulePresetDialog, TwentyFilesPageByAWholeFrame) {
    Current(8);
    PcFiles(20);
    Run(0, 8, [&](D& d) {
        const RECT frame = d.FrameRect(D::IDC_STRIP);
        // Twenty files make ten columns. With W = 400 the strip is 1000 wide and the offsets run
        // 0, 400, 600: the second step is cut from 800 to B - W.
        const int W = frame.right - frame.left, B = 10 * (W / 4);
        guikit::Click(&d, D::IDC_PAGE_RIGHT);
        EXPECT_EQ(d.m_nScrollX, W);
        EXPECT_TRUE(Enabled(d, D::IDC_PAGE_RIGHT));
        guikit::Click(&d, D::IDC_PAGE_RIGHT);
        EXPECT_EQ(d.m_nScrollX, B - W);
        EXPECT_FALSE(Enabled(d, D::IDC_PAGE_RIGHT));
        guikit::Click(&d, D::IDC_PAGE_LEFT);
        // Going back subtracts a whole frame from the cut offset, 600 - 400 = 200, so it does not
        // return to the earlier stop at 400.
        EXPECT_EQ(d.m_nScrollX, B - 2 * W);
        EXPECT_TRUE(Enabled(d, D::IDC_PAGE_LEFT));
    });
}

TEST_F(ModulePresetDialog, OnlyAPlainLeftPressOnAListedCellChoosesIt) {
    Current(8);
    const auto names = PcFiles(9);
    Run(0, 8, [&](D& d) {
        const RECT frame = d.FrameRect(D::IDC_STRIP);
        const int W = frame.right - frame.left, H = frame.bottom - frame.top, cw = W / 4;
        // Checked by hand first, so that the test can see a chosen cell clear it.
        d.CheckDlgButton(D::IDC_LOAD_LATEST, BST_CHECKED);

        // The right button, a left press with Shift and a press on the frame's edge are each
        // ignored; the empty path below covers the three together.
        Press(d, CellCentre(d, 3), Qt::RightButton);
        Press(d, CellCentre(d, 3), Qt::LeftButton, Qt::ShiftModifier);
        Press(d, {frame.left, frame.top + H / 4}); // on the frame's edge: not inside
        EXPECT_EQ(d.m_strSelectedPath, "");

        Press(d, CellCentre(d, 3)); // column 1, bottom row
        // The path keeps the folder and the extension, while the name edit shows the bare title.
        EXPECT_EQ(d.m_strSelectedPath, DataFolder() + names[3]);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "File3");
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_LOAD_LATEST), BST_UNCHECKED);
        // Two nested yellow frames on the cell's grid lines.
        EXPECT_EQ(StripPixel(d, cw, H * 3 / 4), kYellow);
        EXPECT_EQ(StripPixel(d, cw + 1, H * 3 / 4), kYellow);
        EXPECT_EQ(StripPixel(d, 2 * cw + 1, H * 3 / 4), kYellow);
        EXPECT_EQ(StripPixel(d, cw + cw / 2, H / 2), kYellow);
        EXPECT_EQ(StripPixel(d, cw + cw / 2, H - 3), kYellow);
        guikit::SaveScreenshot(&d, "module_preset_selected_cell");

        // Choosing another cell moves the yellow frame, so the line that cell 3 had coloured has
        // to be white again.
        Press(d, CellCentre(d, 0));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "File0");
        EXPECT_EQ(StripPixel(d, cw + 1, H * 3 / 4), kWhite) << "the grid drawn again clears the old frame";

        guikit::Click(&d, D::IDC_PAGE_RIGHT); // one cell further: index 9 is beyond the files
        // After paging, the rightmost visible column is column 4. Its bottom cell is index 4 * 2 +
        // 1 = 9, one past the last of nine files, so the press leaves File0 chosen.
        Press(d, {frame.right - cw / 2, frame.top + H * 3 / 4});
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "File0");
        // The top cell of the same column is index 4 * 2 = 8, which shows that the scroll offset
        // is added to the mouse position.
        Press(d, {frame.right - cw / 2, frame.top + H / 4}); // index 8
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "File8");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(path_, DataFolder() + names[8]);
}

TEST_F(ModulePresetDialog, ATypeWithoutSubIDsNeverShowsTheModuleFiles) {
    Current(8);
    // The setting is on and a module file is listed, so it is the type alone that keeps the dialog
    // in PC mode.
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    AddModuleFile("Module.N08");
    Run(0, 8, [&](D& d) {
        EXPECT_EQ(d.m_isUseFtp, 0);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_USE_MODULE_FILES), BST_UNCHECKED);
        EXPECT_FALSE(Enabled(d, D::IDC_USE_MODULE_FILES));
        EXPECT_TRUE(Enabled(d, D::IDC_CHOOSE_FOLDER));
        EXPECT_EQ(d.GetWindowText(), "Open File");
        // A dialog for opening does not let the user type a name; it comes from the chosen cell.
        EXPECT_FALSE(Enabled(d, D::IDC_FILE_NAME));
    });
}

TEST_F(ModulePresetDialog, ModuleFileModeListsEveryListedFileAndCutsTheTitles) {
    Current(0x88);
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    // One name fits the pattern, one has another extension and one has none. The count of 3 below
    // shows that the pattern does not filter the module's list.
    for (const char* name : {"Alpha.N08", "Beta.N04", "Gamma"})
        AddModuleFile(name);
    Run(1, 0x88, [&](D& d) {
        EXPECT_EQ(d.m_isUseFtp, 1);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_USE_MODULE_FILES), BST_CHECKED);
        EXPECT_FALSE(Enabled(d, D::IDC_CHOOSE_FOLDER));
        EXPECT_FALSE(Enabled(d, D::IDC_FOLDER));
        EXPECT_EQ(d.m_nFileCount, 3);
        EXPECT_EQ(d.m_strPattern, "*.N08");
        EXPECT_EQ(d.GetWindowText(), "Save File");
        EXPECT_FALSE(Enabled(d, D::IDC_LOAD_LATEST));
        Press(d, CellCentre(d, 1));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "Beta");
        EXPECT_EQ(d.m_nSelected, 1);
        // Only the title is cut; the path keeps the listed name with its own extension.
        EXPECT_EQ(d.m_strSelectedPath, Mirror(kMaster) + "Beta.N04");
        Press(d, CellCentre(d, 2));
        // The title drops the last four characters whatever they are: "Beta.N04" becomes "Beta",
        // and "Gamma", which has no extension, is left as "G".
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "G");
        guikit::SaveScreenshot(&d, "module_preset_module_files");
    });
}

TEST_F(ModulePresetDialog, OstrellModuleFilesTakeN0IFirstAndN04AfterRefresh) {
    Current(0x92);
    SetModuleMode("Sorel", "S_Sorel_IsUseFTPFile", "1");
    Run(0, 0x92, [&](D& d) {
        EXPECT_EQ(d.m_strPattern, "*.N0I");
        EXPECT_EQ(d.m_strExt, ".N0I");
        // Refresh alone changes the pattern and the extension, and the two have to change
        // together, so code that uses them must not assume the values from the opening.
        guikit::Click(&d, D::IDC_REFRESH);
        EXPECT_EQ(d.m_strPattern, "*.N04");
        EXPECT_EQ(d.m_strExt, ".N04");
    });
}

// The module-file setting of each family is read at start-up and written back by OK and by Cancel.
struct SettingRow {
    // The type decides which section and key the dialog uses. Types 0x92 and 0x8C share one key.
    int type;
    std::string section, key;
};

class ModulePresetSetting : public ModulePresetDialog, public ::testing::WithParamInterface<SettingRow> {};

TEST_P(ModulePresetSetting, IsReadAtStartAndWrittenByOkAndCancel) {
    const SettingRow& row = GetParam();
    Current(row.type);
    SetModuleMode(row.section, row.key, "1");
    Run(0, row.type, [&](D& d) {
        EXPECT_EQ(d.m_isUseFtp, 1);
        // The setting starts as "1", so this click turns it off. Cancel below then has a changed
        // value to write.
        guikit::Click(&d, D::IDC_USE_MODULE_FILES);
        EXPECT_EQ(d.m_isUseFtp, 0);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(GetProfileText(G_InitialDataIni, row.section, row.key), "0") << "Cancel writes it";
    // This run starts from what Cancel wrote in the first one, so the order of the two matters;
    // the click now turns the setting on again.
    Run(0, row.type, [&](D& d) {
        EXPECT_EQ(d.m_isUseFtp, 0);
        guikit::Click(&d, D::IDC_USE_MODULE_FILES);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(GetProfileText(G_InitialDataIni, row.section, row.key), "1") << "OK writes it";
}

INSTANTIATE_TEST_SUITE_P(Families, ModulePresetSetting,
                         ::testing::Values(SettingRow{0x88, "Duxel", "S_Duxel_IsUseFTPFile"},
                                           SettingRow{0x89, "Pravo", "S_Pravo_IsUseFTPFile"},
                                           SettingRow{0x8B, "Marcato", "S_Marcato_IsUseFTPFile"},
                                           SettingRow{0x8D, "RUV", "S_RUV_IsUseFTPFile"},
                                           SettingRow{0x92, "Sorel", "S_Sorel_IsUseFTPFile"},
                                           SettingRow{0x8C, "Sorel", "S_Sorel_IsUseFTPFile"}),
                         [](const ::testing::TestParamInfo<SettingRow>& p) {
                             // Test names have to be unique, and the section alone is not, since
                             // Sorel appears twice. The low seven bits of the type tell them
                             // apart: 0x92 gives Sorel_18 and 0x8C gives Sorel_12.
                             return p.param.section + "_" + std::to_string(p.param.type & 0x7F);
                         });

TEST_F(ModulePresetDialog, TheSettingsAreKeysOfAnIniFile) {
    const SettingRow rows[] = {{0x88, "Duxel", "S_Duxel_IsUseFTPFile"},
                               {0x89, "Pravo", "S_Pravo_IsUseFTPFile"},
                               {0x8B, "Marcato", "S_Marcato_IsUseFTPFile"},
                               {0x8D, "RUV", "S_RUV_IsUseFTPFile"},
                               {0x92, "Sorel", "S_Sorel_IsUseFTPFile"}};
    // The file is read back by Python's configparser, independently of the program's own INI code.
    // Setting optionxform to str turns off its lower-casing of keys, so the spelling has to match
    // exactly.
    std::string expected, read = "import configparser,sys\nc=configparser.ConfigParser()\nc.optionxform=str\n"
                                 "c.read(sys.argv[1])\n";
    int value = 0;
    for (const SettingRow& row : rows) {
        // Clears the previous family's module, so that the current one is found alone.
        ClearModuleTable();
        G_FoundCount[kLink] = 0;
        Current(row.type);
        // The value alternates, 1, 0, 1, 0, 1 over the five rows, so a value written under a
        // neighbour's key would show up as a wrong line.
        value ^= 1;
        Run(0, row.type, [&](D& d) {
            // One click gives 1 because the setting starts out off; for 0 the box is left alone
            // and Cancel writes the value as it stands.
            if (value) guikit::Click(&d, D::IDC_USE_MODULE_FILES);
            guikit::Click(&d, IDCANCEL);
        });
        expected += std::to_string(value) + "\n";
        read += "print(c['" + row.section + "']['" + row.key + "'])\n";
    }
    const std::string script = dir_.path() + "/read_ini.py";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python opens it.
    std::ofstream(script) << read;
    EXPECT_EQ(Shell("python3 " + script + " '" + G_InitialDataIni + "'"), expected);
}

TEST_F(ModulePresetDialog, BrowseKeepsTheChoiceAndIsRememberedRefreshClearsIt) {
    Current(8);
    const auto names = PcFiles(2);
    const std::string other = dir_.path() + "/Shows";
    std::filesystem::create_directories(other);
    WritePreset(other + "/Night.N08");
    // The folder chooser is answered from the same queue as the message boxes, with a path in
    // place of a button.
    UserDialogAnswer chosen;
    chosen.path = other;
    answers_.Push(chosen);
    Run(0, 8, [&](D& d) {
        Press(d, CellCentre(d, 1));
        ASSERT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "File1");
        guikit::Click(&d, D::IDC_CHOOSE_FOLDER);
        // The folder was given without a final slash and the dialog adds one, since file names are
        // appended to it directly.
        EXPECT_EQ(d.m_strDirectory, other + "/");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FOLDER), other + "/");
        EXPECT_EQ(d.m_nFileCount, 1);
        // The list already shows the new folder, but the choice still points at the file in the
        // old one.
        EXPECT_EQ(d.m_strSelectedPath, DataFolder() + names[1]);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "File1");
        guikit::Click(&d, D::IDC_REFRESH);
        EXPECT_EQ(d.m_strSelectedPath, "");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "");
        // Refresh reads the folder on show again; it does not go back to the data folder.
        EXPECT_EQ(d.m_nFileCount, 1);
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_FALSE(answers_.Asked().empty());
    EXPECT_EQ(answers_.Asked()[0].kind, UserDialogRequest::Folder);
    // The folder was stored although the dialog ended with Cancel, so browsing takes effect
    // regardless of how the dialog is closed.
    EXPECT_EQ(G_PresetFolderByFamily[8], other + "/");
    Run(0, 8, [&](D& d) { EXPECT_EQ(d.m_strDirectory, other + "/"); });
    Run(0, 9, [&](D& d) { EXPECT_EQ(d.m_strDirectory, DataFolder()) << "another family keeps its own"; });
}

TEST_F(ModulePresetDialog, TheLatestBoxIsOfferedOnlyForAFileThatNamesItself) {
    Current(0x88);
    const std::string latest = Mirror(kMaster) + "Latest.N08";
    WritePreset(latest);
    Run(0, 0x88, [&](D& d) { EXPECT_TRUE(Enabled(d, D::IDC_LOAD_LATEST)); });
    Bytes other(64, 0);
    // The name goes in after the length byte, and 9 is the length of "Other.N08". The file is
    // present under the right name on disk, so the box can only be refused because of its content.
    std::memcpy(other.data() + 1, "Other.N08", 9);
    WriteBytes(latest, other);
    Run(0, 0x88, [&](D& d) { EXPECT_FALSE(Enabled(d, D::IDC_LOAD_LATEST)); });
    std::filesystem::remove(latest);
    Run(0, 0x88, [&](D& d) { EXPECT_FALSE(Enabled(d, D::IDC_LOAD_LATEST)); });
}

} // namespace

} // namespace module_preset_dialog_tests
