// The Software Parameter dialog: settings written as they are clicked (read back with configparser),
// the backup path and its key, the NTSC/PAL gate, the data move between two folder trees in both
// directions (checked with find and diff), the refused moves, and the path shortening of its detail line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../controlwnd/control_wnd_fixture.h"
#include "command_output.h"
#include "common/temp_dir.h"
#include "guikit/gui_kit.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/tables/globals.h"
#include "params/software_parameter.h"
#include "platform/data_root.h"
#include "platform/profile_ini.h"
#include "presets/select_directory.h"
#include "startup/progress_window.h"
#include "startup/startup_state.h"

namespace software_parameter_tests {
namespace {

namespace fs = std::filesystem;
using controlwnd_test::ControlWndTest;

// A key as Python's configparser reads it; "<none>" when it is missing.
std::string IniValue(const std::string& file, const std::string& section, const std::string& key) {
    // The fallback covers a missing file and a missing section as well as a missing key. Keys keep
    // their letter case through optionxform. The arguments stand in single quotes because a key
    // such as "Use Software Directory" holds spaces.
    std::string out = Output("/usr/bin/python3 -c \"import configparser,sys; c=configparser.ConfigParser("
                             "interpolation=None); c.optionxform=str; c.read(sys.argv[1]); "
                             "print(c.get(sys.argv[2], sys.argv[3], fallback='<none>'))\" '" +
                             file + "' '" + section + "' '" + key + "'");
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Missing parent folders are created first, so a test can lay out a deep tree file by file; an
// existing file is replaced.
void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a comparison with real content also
// proves that the file exists.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The dialog with its data moves watched: the progress window's range and a screenshot at the first
// file copied.
class WatchedDialog : public D_SoftwareParameter {
  public:
    WatchedDialog() : D_SoftwareParameter(nullptr) {}
    // rangeMax stays -1 until the first progress call, so a move that reports no progress cannot
    // match a file count.
    int rangeMax = -1, lastCount = 0, calls = 0;
    std::string screenshot;
    std::string status, detail;

  protected:
    void OnCopyProgress(D_Progress& progress, int count) override {
        // The base class goes first, so that the texts read below belong to this call and not to
        // the one before it.
        D_SoftwareParameter::OnCopyProgress(progress, count);
        // Range and status are taken from the first call alone. The detail line and the count are
        // overwritten by each call and end up with the values of the last one.
        if (calls++ == 0) {
            int lower = 0;
            progress.m_Progress->GetRange(lower, rangeMax);
            status = progress.m_Status->GetWindowText();
            if (!screenshot.empty()) guikit::SaveScreenshot(&progress, screenshot);
        }
        detail = progress.m_Second->GetWindowText();
        lastCount = count;
    }
};

class SoftwareParameter : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        // Taken before SetDataRoot below replaces it; TearDown hands it back.
        savedRoot = GetDataRoot();
        // TearDown restores by position, so the order here and in savedFlags must match the
        // indexes used there.
        saved = {G_DataRoot, G_SoftwareDir, G_InitialDataIni, G_DefaultBackupPath, G_BackupPath};
        savedFlags = {G_UseBroadcastLoadFile, G_AutoBKInfo, G_NoSignalSizeReferto, G_UseSoftwareDirectory};
        // The drive and the program folder are separate trees, and the backup folder lies outside
        // both, so a move between the trees never starts out with one folder inside another.
        drive = dir.path() + "/drive";
        program = dir.path() + "/program";
        fs::create_directories(drive + "/Korvane_ZOL");
        fs::create_directories(program);
        SetDataRoot(drive);
        G_DataRoot = drive;
        G_SoftwareDir = program;
        G_InitialDataIni = drive + "/Korvane_ZOL/JRPInitialdata.ini";
        G_DefaultBackupPath = drive + "/Korvane_ZOL/Backup/";
        G_BackupPath = dir.path() + "/backups/";
        // The three settings start as 1, 0 and 1, so that the first click on 1952, 1953 and 1954
        // changes each of them.
        G_UseBroadcastLoadFile = 1;
        G_AutoBKInfo = 0;
        G_NoSignalSizeReferto = 1;
        G_UseSoftwareDirectory = 0;
        G_CommMode = 1;
        // The "IP" key expected by the tests comes from entry 1, although G_V selects link 2.
        G_LinkIP[1] = 0xC0A80064; // 192.168.0.100
        // Link 2 gives the key "COM_2" in modes 0 and 3.
        G_V = {2, 0, 0};
    }
    void TearDown() override {
        // The fixture's own globals are put back before the base class takes down what it set up
        // first.
        SetDataRoot(savedRoot);
        G_DataRoot = saved[0];
        G_SoftwareDir = saved[1];
        G_InitialDataIni = saved[2];
        G_DefaultBackupPath = saved[3];
        G_BackupPath = saved[4];
        G_UseBroadcastLoadFile = savedFlags[0];
        G_AutoBKInfo = savedFlags[1];
        G_NoSignalSizeReferto = savedFlags[2];
        G_UseSoftwareDirectory = static_cast<BYTE>(savedFlags[3]);
        G_LinkIP[1] = 0;
        ControlWndTest::TearDown();
    }
    // Built from the fixture's program folder, not from G_SoftwareDir. A test that changes
    // G_SoftwareDir has to build the path itself.
    std::string LocalInfo() const { return program + "/LocalSystemInfo.inf"; }
    // Does not report a dialog left open; tests that expect one call guikit::RunModal with a
    // leftOpen flag instead.
    INT_PTR Run(D_SoftwareParameter& d, const std::function<void(CDialog&)>& script) {
        return guikit::RunModal(d, script);
    }
    TempDir dir;
    std::string drive, program, savedRoot;
    std::vector<std::string> saved;
    std::vector<int> savedFlags;
};

TEST_F(SoftwareParameter, EachClickIsWrittenAtOnceAndCancelKeepsIt) {
    D_SoftwareParameter d(nullptr);
    // Read while the dialog is still open, right after each click, which shows that the writing
    // does not wait for OK.
    std::string iniDuring[3];
    Run(d, [&](CDialog&) {
        guikit::SaveScreenshot(&d, "software_parameter_default");
        EXPECT_TRUE(d.IsDlgButtonChecked(1952));
        EXPECT_FALSE(d.IsDlgButtonChecked(1953));
        EXPECT_TRUE(d.IsDlgButtonChecked(1955));
        EXPECT_EQ(d.m_BackupPath->GetWindowText(), G_BackupPath);
        guikit::Click(&d, 1953);
        iniDuring[0] = IniValue(G_InitialDataIni, "RUV", "AutoBKInfo");
        guikit::Click(&d, 1952);
        iniDuring[1] = IniValue(G_InitialDataIni, "RUV", "UseBroadcastLoadFile");
        // 1954 and 1955 are the two sides of one setting: 1955 was checked for 1, and 1954 writes
        // 0.
        guikit::Click(&d, 1954);
        iniDuring[2] = IniValue(G_InitialDataIni, "RUV", "NoSignalSize_Referto");
        // The folder choice is not written before OK.
        guikit::Click(&d, 2262);
        // The global follows the click at once, while the file waits for OK; Cancel therefore has
        // to set the global back.
        EXPECT_EQ(G_UseSoftwareDirectory, 1);
        // With the software folder chosen, neither the path box 1995 nor its Browse button 1994
        // can be used.
        EXPECT_FALSE(d.GetDlgItem(1995)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(1994)->IsWindowEnabled());
        guikit::SaveScreenshot(&d, "software_parameter_software_folder");
        d.OnCancel();
    });
    EXPECT_EQ(iniDuring[0], "1");
    EXPECT_EQ(iniDuring[1], "0");
    EXPECT_EQ(iniDuring[2], "0");
    EXPECT_EQ(G_AutoBKInfo, 1);
    EXPECT_EQ(G_UseBroadcastLoadFile, 0);
    EXPECT_EQ(G_NoSignalSizeReferto, 0);
    // After Cancel: the clicks stay written, the folder choice is as it was.
    EXPECT_EQ(IniValue(G_InitialDataIni, "RUV", "AutoBKInfo"), "1");
    EXPECT_EQ(G_UseSoftwareDirectory, 0);
    EXPECT_FALSE(fs::exists(LocalInfo()));
}

// The backup path of the box: stored under the link's key after the folder check, with one final
// separator; a drive is taken as it is; a declined folder keeps the old path.
TEST_F(SoftwareParameter, TheBackupPathIsStoredUnderTheLinksKey) {
    struct Case {
        int commMode;
        std::string typed, key, stored;
        int answer; // to the folder question
    };
    // Neither "new" nor "deep" exists yet, so the first case asks the folder question for a path
    // with several missing levels.
    const std::string base = dir.path() + "/new/deep";
    const Case cases[] = {
        {1, base + "/a", "IP192.168.0.100", base + "/a/", IDYES},
        {2, base + "/b/", "IP192.168.0.100", base + "/b/", IDYES},
        {0, base + "/c", "COM_2", base + "/c/", IDYES},
        {3, "D:/", "COM_2", "D:/", IDYES},
        {0, base + "/declined", "COM_2", "<none>", IDNO},
    };
    for (const Case& c : cases) {
        // Modes 1 and 2 store under the address, modes 0 and 3 under the link number.
        G_CommMode = c.commMode;
        const std::string before = G_BackupPath;
        guikit::DialogAnswers answers;
        answers.Push(c.answer);
        D_SoftwareParameter d(nullptr);
        Run(d, [&](CDialog&) {
            guikit::TypeText(&d, 1995, c.typed);
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(IniValue(LocalInfo(), "G_BackupPath", c.key), c.stored) << c.typed;
        // "D:/" is left out, because a drive is stored without a folder being made for it.
        if (c.answer == IDYES && c.typed != "D:/") {
            EXPECT_TRUE(fs::is_directory(c.stored)) << c.typed;
            EXPECT_EQ(G_BackupPath, c.stored);
        }
        if (c.answer == IDNO) {
            EXPECT_EQ(G_BackupPath, before);
        }
        // A null key removes the whole section. Otherwise the declined case would still find the
        // "D:/" that the case before it stored under "COM_2".
        WritePrivateProfileString("G_BackupPath", nullptr, nullptr, LocalInfo().c_str());
    }

    // A control character is refused; the dialog stays open.
    guikit::DialogAnswers answers;
    D_SoftwareParameter d(nullptr);
    bool leftOpen = false;
    guikit::RunModal(
        d,
        [&](CDialog&) {
            // Set directly, so that the tab is part of the box's text when OK reads it.
            d.m_BackupPath->SetWindowText(dir.path() + "/x\ty");
            guikit::Click(&d, IDOK);
        },
        &leftOpen);
    // The script does nothing after OK, so the dialog is still open just because OK refused the
    // text.
    EXPECT_TRUE(leftOpen);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "The backup path holds a control character!!");
}

// Browse opens the folder browser on the backup folder's parent with the folder itself chosen; its
// choice is stored at once.
TEST_F(SoftwareParameter, BrowseOpensOnTheParentAndStoresTheChoice) {
    // Inside the drive folder, so that the browser can show it: the path splits into the parent
    // "C:\Backups\" and the chosen "Wall".
    G_BackupPath = drive + "/Backups/Wall/";
    fs::create_directories(G_BackupPath);
    fs::create_directories(drive + "/Other");
    std::string openedAt, selected;
    D_SoftwareParameter d(nullptr);
    Run(d, [&](CDialog&) {
        CDialog::SetModalObserver([&](CDialog& inner) {
            // Cleared at the first dialog, so the observer handles one browser and is gone before
            // the script goes on.
            CDialog::SetModalObserver(nullptr);
            auto& browser = static_cast<D_SelectDirectory&>(inner);
            openedAt = browser.m_szPath;
            selected = browser.m_szSelectName;
            // The drive path comes back as a host path with forward slashes: "C:\Other\" becomes
            // drive + "/Other/".
            browser.m_szPath = "C:\\Other\\";
            inner.EndDialog(IDOK);
        });
        guikit::Click(&d, 1994);
        EXPECT_EQ(d.m_BackupPath->GetWindowText(), drive + "/Other/");
        // Ended with Cancel, yet the global and the ini below hold the new folder: Browse has
        // stored it already.
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(openedAt, "C:\\Backups\\");
    EXPECT_EQ(selected, "Wall");
    EXPECT_EQ(G_BackupPath, drive + "/Other/");
    EXPECT_EQ(IniValue(LocalInfo(), "G_BackupPath", "IP192.168.0.100"), drive + "/Other/");
}

TEST_F(SoftwareParameter, NoSignalSizeIsFixedForSomeModules) {
    struct Case {
        int type, subType, bit7;
        bool enabled;
    };
    // Types 17 and 19 lock the choice, and type 20 does so with sub-type 2 but not with 3. A set
    // bit 7 locks it for type 13. Type 18 with sub-type 64 stays open.
    const Case cases[] = {{15, 0, 0, true}, {17, 0, 0, false}, {19, 0, 0, false}, {20, 2, 0, false},
                          {20, 3, 0, true}, {13, 0, 1, false}, {18, 64, 0, true}};
    G_V = {1, 3, 0};
    for (const Case& c : cases) {
        // The module that G_V selects: link 1, position 3.
        tmodule& m = G_Module[1][3];
        m.I_Style = c.type;
        m.B_SubType = static_cast<BYTE>(c.subType);
        m.AudioStateBit7 = static_cast<BYTE>(c.bit7);
        D_SoftwareParameter d(nullptr);
        Run(d, [&](CDialog&) {
            EXPECT_EQ(d.GetDlgItem(1954)->IsWindowEnabled(), c.enabled) << c.type << "/" << c.subType;
            EXPECT_EQ(d.GetDlgItem(1955)->IsWindowEnabled(), c.enabled) << c.type << "/" << c.subType;
            EXPECT_TRUE(d.IsDlgButtonChecked(1955)); // the stored choice shows
            d.EndDialog(IDCANCEL);
        });
    }
}

// Default -> Software Folder and back: the data tree without "Backup" and the backups, counted first,
// zero-length files counted and not copied, files at the destination overwritten, nothing deleted.
TEST_F(SoftwareParameter, TheDataMovesBothWays) {
    const std::string oldData = drive + "/Korvane_ZOL", newData = program + "/Korvane_ZOL";
    WriteFile(oldData + "/JRPInitialdata.ini", "[RUV]\r\nAutoBKInfo=0\r\n");
    WriteFile(oldData + "/Temporary/IP127.0.0.2/ZOLH13_1/Latest", "latest");
    // Lies in the data tree's own "Backup", which the move leaves out; it must not turn up at the
    // destination.
    WriteFile(oldData + "/Backup/IP127.0.0.2/Module.sys", "old backup");
    WriteFile(oldData + "/Preset2ASCII/empty.txt", "");
    WriteFile(oldData + "/Simulation/run/a.csv", "new text");
    // An older file at the destination, to show that the move replaces it.
    WriteFile(newData + "/Simulation/run/a.csv", "stale");
    WriteFile(G_BackupPath + "IP127.0.0.2/ZOLH13_1/System.agi", "agi");
    WriteFile(G_BackupPath + "zero.bin", "");
    // The expected count comes from find, which skips "backup" in any letter case. Of the files
    // written above, four count in the data tree, the empty one included, and two in the backup
    // folder: six together.
    const int found =
        std::stoi(Output("find '" + oldData + "' -iname backup -prune -o -type f -print | wc -l")) +
        std::stoi(Output("find '" + G_BackupPath + "' -type f -print | wc -l"));
    Make();

    WatchedDialog d;
    d.screenshot = "software_parameter_move_progress";
    Run(d, [&](CDialog&) {
        guikit::Click(&d, 2262);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(d.rangeMax, found);
    EXPECT_EQ(d.status, "Copy file : ");
    EXPECT_EQ(IniValue(LocalInfo(), "Options_System", "Use Software Directory"), "1");
    EXPECT_EQ(G_DataRoot, program);
    EXPECT_EQ(G_InitialDataIni, newData + "/JRPInitialdata.ini");
    EXPECT_EQ(G_DefaultBackupPath, newData + "/Backup/");
    // The tree is equal but for "Backup" and the empty file; the backups went to the new backup folder.
    EXPECT_EQ(Output("diff -rq -x Backup '" + oldData + "' '" + newData + "'"),
              "Only in " + oldData + "/Preset2ASCII: empty.txt\n");
    EXPECT_EQ(Output("diff -rq -x zero.bin '" + G_BackupPath + "' '" + newData + "/Backup'"), "");
    EXPECT_FALSE(fs::exists(newData + "/Backup/zero.bin"));
    EXPECT_FALSE(fs::exists(newData + "/Backup/IP127.0.0.2/Module.sys"));
    EXPECT_EQ(ReadFile(newData + "/Simulation/run/a.csv"), "new text");
    EXPECT_TRUE(fs::exists(oldData + "/Temporary/IP127.0.0.2/ZOLH13_1/Latest"));
    // The global and the last reported progress must agree once the move is over.
    EXPECT_EQ(G_CopiedFileCount, d.lastCount);
    EXPECT_NE(d.detail.find("\" to \""), std::string::npos);

    // Back: the software folder's data to the configured root, its backups to the backup folder.
    WriteFile(newData + "/Backup/IP127.0.0.3/Module.sys", "second board");
    WatchedDialog back;
    Run(back, [&](CDialog&) {
        guikit::Click(&back, 2261);
        guikit::Click(&back, IDOK);
    });
    EXPECT_EQ(IniValue(LocalInfo(), "Options_System", "Use Software Directory"), "0");
    EXPECT_EQ(G_DataRoot, drive);
    EXPECT_EQ(G_InitialDataIni, oldData + "/JRPInitialdata.ini");
    EXPECT_EQ(ReadFile(G_BackupPath + "IP127.0.0.3/Module.sys"), "second board");
    EXPECT_TRUE(fs::exists(newData + "/Backup/IP127.0.0.3/Module.sys")); // nothing deleted
    // The empty file is again the one difference: it was not copied out, and the move back did not
    // delete it from the old tree.
    EXPECT_EQ(Output("diff -rq -x Backup '" + newData + "' '" + oldData + "'"),
              "Only in " + oldData + "/Preset2ASCII: empty.txt\n");
}

// A move onto the same folder, or into it, is refused and the old choice kept.
TEST_F(SoftwareParameter, AMoveOntoItselfIsRefused) {
    G_SoftwareDir = drive; // the software folder's data folder is the data folder itself
    WriteFile(drive + "/Korvane_ZOL/JRPInitialdata.ini", "[RUV]\r\n");
    guikit::DialogAnswers answers;
    D_SoftwareParameter d(nullptr);
    bool leftOpen = false;
    guikit::RunModal(
        d,
        [&](CDialog&) {
            guikit::Click(&d, 2262);
            guikit::Click(&d, IDOK);
            // The refusal also puts the radio back, so a second OK would not try the same move
            // again.
            EXPECT_TRUE(d.IsDlgButtonChecked(2261));
        },
        &leftOpen);
    EXPECT_TRUE(leftOpen);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(G_UseSoftwareDirectory, 0);
    EXPECT_EQ(G_DataRoot, drive);
    // Reads the ini under G_SoftwareDir, which is the drive folder in this test, so LocalInfo
    // would look in the wrong place.
    EXPECT_EQ(IniValue(G_SoftwareDir + "/LocalSystemInfo.inf", "Options_System", "Use Software Directory"),
              "<none>");
}

// A backup folder inside the backups it would receive, or holding them, is refused before anything is
// written or copied, both ways.
TEST_F(SoftwareParameter, ABackupPairOfWhichOneHoldsTheOtherIsRefused) {
    for (const bool toSoftwareFolder : {true, false}) {
        SCOPED_TRACE(toSoftwareFolder ? "to Software Folder" : "to Default");
        const std::string programData = program + "/Korvane_ZOL";
        // Each direction starts from the opposite choice, with G_DataRoot set to match, so that
        // the click asks for a real change.
        G_UseSoftwareDirectory = toSoftwareFolder ? 0 : 1;
        G_DataRoot = toSoftwareFolder ? drive : program;
        // The backup folder sits inside the software folder's "Backup". On the way to the software
        // folder the source lies within its destination; on the way back the destination lies
        // within its source. Copying either way would reach its own output.
        G_BackupPath = programData + "/Backup/X/";
        WriteFile(programData + "/Backup/X/IP127.0.0.2/Module.sys", "backup");
        WriteFile(programData + "/Backup/IP127.0.0.3/Module.sys", "other");
        WriteFile(drive + "/Korvane_ZOL/JRPInitialdata.ini", "[RUV]\r\n");
        // Lists the names of files and folders in both trees, so a folder created too early shows
        // up as well as a copied file.
        const std::string folders = "find '" + programData + "' '" + drive + "/Korvane_ZOL' | sort";
        const std::string before = Output(folders);
        guikit::DialogAnswers answers;
        D_SoftwareParameter d(nullptr);
        bool leftOpen = false;
        guikit::RunModal(
            d,
            [&](CDialog&) {
                guikit::Click(&d, toSoftwareFolder ? 2262 : 2261);
                guikit::Click(&d, IDOK);
            },
            &leftOpen);
        EXPECT_TRUE(leftOpen);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].caption, "Error");
        EXPECT_EQ(G_UseSoftwareDirectory, toSoftwareFolder ? 0 : 1);
        EXPECT_EQ(IniValue(LocalInfo(), "Options_System", "Use Software Directory"), "<none>");
        EXPECT_EQ(Output(folders), before) << "nothing created or copied";
    }
}

// A folder the browser gives with a control character in it is refused as OK refuses the box's text.
TEST_F(SoftwareParameter, BrowseRefusesAControlCharacter) {
    const std::string was = G_BackupPath;
    guikit::DialogAnswers answers;
    D_SoftwareParameter d(nullptr);
    Run(d, [&](CDialog&) {
        CDialog::SetModalObserver([&](CDialog& inner) {
            CDialog::SetModalObserver(nullptr);
            // The "\t" in the middle is a tab, so the folder reads "Ot", tab, "her".
            static_cast<D_SelectDirectory&>(inner).m_szPath = "C:\\Ot\ther\\";
            inner.EndDialog(IDOK);
        });
        // Browse stores its choice at once, so the check has to come before that and cannot be
        // left to OK.
        guikit::Click(&d, 1994);
        d.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "The backup path holds a control character!!");
    EXPECT_EQ(G_BackupPath, was);
    EXPECT_EQ(IniValue(LocalInfo(), "G_BackupPath", "IP192.168.0.100"), "<none>");
}

TEST_F(SoftwareParameter, FolderFilesCountedByNameNotByOrder) {
    WriteFile(dir.path() + "/count/a", "1");
    WriteFile(dir.path() + "/count/.hidden", "");
    WriteFile(dir.path() + "/count/backup/b", "2");
    WriteFile(dir.path() + "/count/sub/c", "3");
    // With 1 the folder "backup" is skipped, leaving "a", ".hidden" and "sub/c"; with 2 its file
    // counts too, which makes 4. Hidden and empty files count, and a missing folder gives 0.
    EXPECT_EQ(CountFolderFiles(dir.path() + "/count/", 1), 3);
    EXPECT_EQ(CountFolderFiles(dir.path() + "/count/", 2), 4);
    EXPECT_EQ(CountFolderFiles(dir.path() + "/missing/", 2), 0);
}

// The detail line's paths shortened one folder at a time to a budget measured in the dialog's font.
TEST_F(SoftwareParameter, PathsShortenedToTheirBudget) {
    D_SoftwareParameter d(nullptr);
    Run(d, [&](CDialog&) {
        // Widths depend on the dialog's font, so the budgets are measured in the open dialog
        // instead of being written as fixed numbers.
        const auto width = [&](const std::string& t) { return static_cast<int>(d.MeasureText(t).cx); };
        struct Case {
            std::string path;
            int budget;
            std::string shown;
        };
        // Folders give way from the left. At its full width the path stays whole; one unit less
        // turns "/alpha/beta/gamma/" into "/.../beta/gamma/", and a budget just short of
        // "/.../gamma/" leaves "/.../". That is the shortest form, shown even for budget 0. A text
        // without a separator is returned unchanged.
        const Case cases[] = {
            {"/alpha/beta/gamma/", width("/alpha/beta/gamma/"), "/alpha/beta/gamma/"},
            {"/alpha/beta/gamma/", width("/alpha/beta/gamma/") - 1, "/.../beta/gamma/"},
            {"/alpha/beta/gamma/", width("/.../gamma/"), "/.../gamma/"},
            {"/alpha/beta/gamma/", width("/.../gamma/") - 1, "/.../"},
            {"/a/b/c/", 0, "/.../"},
            {"no-separator", 0, "no-separator"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(ShortenPathForDisplay(c.path, c.budget, &d), c.shown) << c.path << " " << c.budget;
        // Without a window there is no font to measure with, so the path comes back whole whatever
        // the budget.
        EXPECT_EQ(ShortenPathForDisplay("/a/b/c/", 0, nullptr), "/a/b/c/");
        d.EndDialog(IDCANCEL);
    });
}

// Settings > System Parameter > Advanced opens the dialog without a parent.
TEST_F(SoftwareParameter, TheAdvancedCommandOpensTheDialog) {
    W_ControlWnd& w = Make();
    bool opened = false;
    // The command runs the dialog modally, so the observer has to end it or SendMessage would not
    // return.
    CDialog::SetModalObserver([&](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        opened = dynamic_cast<D_SoftwareParameter*>(&d) != nullptr && d.GetParent() == nullptr;
        d.EndDialog(IDCANCEL);
    });
    w.SendMessage(WM_COMMAND, 33170, 0);
    // Needed when no dialog opened: the observer would still be set and would refer to locals of
    // this test after it has ended.
    CDialog::SetModalObserver(nullptr);
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace software_parameter_tests
