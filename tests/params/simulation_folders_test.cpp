// The Simulation dialog in its three modes: the saved folders of "SimulationFolder.ini" (read back
// with Python's configparser and crudini), the csv and backup paths, and what OK and Cancel leave.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>

#include "command_output.h"
#include "common/temp_dir.h"
#include "guikit/gui_kit.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/tables/globals.h"
#include "params/simulation_folders.h"
#include "platform/data_root.h"
#include "presets/select_directory.h"

namespace simulation_folders_tests {

namespace {

namespace fs = std::filesystem;

// Restore's refusal text, compared word for word by both the New Path test and the Browse test.
constexpr const char* kNoBackup =
    "Module information cannot be found, please specify the correct backup path!!";

// Binary mode keeps every byte, so line ends count when two texts are compared. A file that cannot
// be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The ids of the enabled controls among the radios, the list, its buttons, the edit and Browse.
std::string Enabled(CDialog& d) {
    // The ids come out in the fixed order of the loop, 2084 before 2082, joined by single spaces,
    // so an expected string has to follow that order. Path mode with both radios live gives "2083
    // 2084 2085 2092".
    std::string ids;
    for (int id : {2083, 2084, 2082, 1995, 2091, 2085, 2092})
        if (d.GetDlgItem(id)->IsWindowEnabled()) ids += (ids.empty() ? "" : " ") + std::to_string(id);
    return ids;
}

int Rows(CDialog& d) {
    return d.Control<CListBox>(2082)->GetCount();
}

// A test queues its replies first and then hands a script to Run. Message boxes and file dialogs
// take theirs from answers, folder browsers from choices. The queues are separate, so each must be
// filled in the order in which its own dialogs will appear.
class SimulationDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        program = dir.file("program");
        data = dir.file("data");
        fs::create_directories(program);
        SetDataRoot(data);
        G_DataRoot = data;
        G_SoftwareDir = program;
        G_DefaultBackupPath = data + "/Korvane_ZOL/Backup/";
        G_CommMode = 0;
        G_V = tselection{};
        // Link 3 makes "COM_3" the sub-folder a restore candidate needs in modes 0 and 3, and
        // selects entry 3 of G_LinkIP for modes 1 and 2.
        G_V.G_nCom = 3;
        G_LinkIP[1] = G_LinkIP[3] = 0;
        // Approvals live outside the fixture. One left over from an earlier test could upset the
        // checks on which folders are approved.
        ClearApprovedFolders();
    }
    void TearDown() override {
        G_CommMode = 0;
        G_V = tselection{};
        G_LinkIP[1] = G_LinkIP[3] = 0;
        G_DefaultBackupPath.clear();
        ClearApprovedFolders();
    }

    // Binary mode writes the line ends as given, and the tests use both CRLF and bare LF. The file
    // is replaced as a whole, so keys from an earlier call are gone.
    void WriteIni(const std::string& text) const {
        std::ofstream(SimulationFolderIni(), std::ios::binary) << text;
    }
    // The [SimulationFolder] keys as Python's configparser reads the file.
    std::map<std::string, std::string> ReadWithConfigparser() const {
        const std::string script = dir.file("read_ini.py");
        // Without optionxform the parser would lower-case the keys and "Folder0" would come back
        // as "folder0"; without interpolation a percent sign in a path stays plain text. A missing
        // file or section makes the lookup raise before a key is printed, which is how a test can
        // expect an empty map.
        std::ofstream(script) << "import configparser, sys\n"
                                 "c = configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform = str\n"
                                 "c.read(sys.argv[1])\n"
                                 "for k, v in c['SimulationFolder'].items():\n"
                                 "    print(k + '=' + v)\n";
        std::map<std::string, std::string> keys;
        std::istringstream lines(
            Output(std::string(DEBIAN_PYTHON) + " " + script + " '" + SimulationFolderIni() + "'"));
        // The split is at the first "=", so a value may hold further ones. A key with no value
        // gives an empty string, which differs from a key that is absent from the map.
        for (std::string line; std::getline(lines, line);)
            keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        return keys;
    }
    // A folder of the test's own, inside the data root, with the given sub-folders.
    std::string Folder(const std::string& name, std::initializer_list<const char*> subs = {}) const {
        // Folders that exist already are accepted. The result has no final separator, so a test
        // adds "/" where it wants one.
        const std::string path = data + "/" + name;
        fs::create_directories(path);
        for (const char* s : subs)
            fs::create_directories(path + "/" + s);
        return path;
    }
    // The next file dialog answers OK with this path.
    void Answer(const std::string& path) {
        // File dialog paths and message box buttons share one queue: a path that will be refused
        // needs its Answer first and the IDOK for the refusal after it.
        UserDialogAnswer a;
        a.path = path;
        answers.Push(a);
    }
    // The next folder browser goes to this folder (inside the data root) and answers OK; with none
    // queued it is cancelled. Where each one started is kept in browserStarts.
    void Choose(const std::string& path) { choices.push_back(path); }
    // Opens the dialog, runs the script in it and returns the modal result. The script has to end
    // the dialog itself with OK or Cancel, otherwise the leftOpen check fails.
    INT_PTR Run(D_Simulation& d, const std::function<void(CDialog&)>& script) {
        bool leftOpen = false;
        const INT_PTR result = guikit::RunModal(
            d,
            [&](CDialog& dlg) {
                // Set when the dialog under test is already open, so the observer meets what is
                // opened from it. The dialog itself would fail the type check in AnswerBrowser.
                CDialog::SetModalObserver([this](CDialog& opened) { AnswerBrowser(opened); });
                script(dlg);
            },
            &leftOpen);
        EXPECT_FALSE(leftOpen);
        return result;
    }
    void AnswerBrowser(CDialog& opened) {
        auto* browser = dynamic_cast<D_SelectDirectory*>(&opened);
        ASSERT_NE(browser, nullptr) << "only the folder browser opens from here";
        // Recorded before the choice is made, so a browser that is then cancelled leaves an entry
        // too.
        browserStarts.push_back(browser->m_szPath);
        browserSelects.push_back(browser->m_szSelectName);
        if (choices.empty()) {
            guikit::Click(browser, IDCANCEL);
            return;
        }
        // The browser works with drive paths in which the data root is "C:\", so a host path like
        // data + "/good" has to be turned into "C:\good" first. An empty result means that the
        // path lies outside the data root.
        std::string to = DriveDataPath(choices.front());
        choices.pop_front();
        ASSERT_FALSE(to.empty()) << "a choice inside the data root";
        // Tests may queue a folder with or without its final separator; the browser is given one
        // in either case.
        if (to.back() != '\\') to += '\\';
        browser->m_szPath = to;
        browser->RefreshFolderList(); // shown, nothing selected
        guikit::Click(browser, IDOK);
    }

    TempDir dir;
    std::string program, data;
    guikit::DialogAnswers answers;
    std::deque<std::string> choices;
    std::vector<std::string> browserStarts;
    std::vector<std::string> browserSelects; // the sub-folder each one opened with chosen
};

TEST_F(SimulationDialog, EachModeStartsInItsOwnStateAndOkReportsIt) {
    const std::string saved = dir.file("saved"); // outside the data root: approved only by Save's OK
    fs::create_directories(saved);
    // One ini serves all four cases, one after another. The OK of each case must leave both
    // folders in place, or the row count of the next would be wrong.
    WriteIni("[SimulationFolder]\r\nFolder0=" + saved + "/a\r\nFolder1=" + saved +
             "/b\r\nSimulatorcsvPath=" + saved + "/set1/cfg.csv\r\n");
    struct Case {
        // 0 opens the dialog as Save, 1 as Load and 2 as Restore, as the captions in the table
        // show.
        int mode;
        std::string backup; // the opener's backup path (Restore)
        const char* caption;
        // 2084 is the radio for the list and 2083 the one for the path.
        int checked;
        // List mode enables 2082, 1995 and 2091, path mode 2085 and 2092. In Save the path radio
        // 2083 is disabled as well, so that mode stays with the list.
        const char* enabled;
        std::string edit;
        // The first row is selected in path mode too, although the list is disabled there.
        int row;
        const char* screenshot;
        BYTE usePath;
        std::string resultFolder, resultPath, folderName;
    } cases[] = {
        {0, "", "Simulation - Save", 2084, "2084 2082 1995 2091", "", 0, "simulation_save", 0, saved + "/a",
         "", ""},
        {1, "", "Simulation - Load", 2083, "2083 2084 2085 2092", saved + "/set1/cfg.csv", 0,
         "simulation_load", 1, saved + "/set1", saved + "/set1/cfg.csv", "set1"},
        // A saved folder, in another letter case: list mode on its row.
        {2, saved + "/B/", "Restore", 2084, "2083 2084 2082 1995 2091", G_DefaultBackupPath, 1,
         "simulation_restore", 0, saved + "/b", "", ""},
        {2, saved + "/c/", "Restore", 2083, "2083 2084 2085 2092", G_DefaultBackupPath, 0,
         "simulation_restore_path", 1, data + "/Korvane_ZOL/Backup", G_DefaultBackupPath, "Backup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + std::string(" ") + c.backup);
        // The dialog gets a pointer to this copy, so a write through it would show in the
        // comparison with c.backup at the end of the case.
        std::string backup = c.backup;
        D_Simulation d(nullptr, c.mode, &backup);
        EXPECT_EQ(Run(d,
                      [&](CDialog& dlg) {
                          EXPECT_EQ(dlg.GetWindowText(), c.caption);
                          EXPECT_EQ(dlg.GetCheckedRadioButton(2083, 2084), c.checked);
                          EXPECT_EQ(Enabled(dlg), c.enabled);
                          EXPECT_EQ(dlg.GetDlgItemText(2085), c.edit);
                          EXPECT_EQ(dlg.GetDlgItemText(2083),
                                    c.mode == 2 ? "Backup Path :" : "*.csv path : ");
                          EXPECT_EQ(Rows(dlg), 2);
                          EXPECT_EQ(dlg.Control<CListBox>(2082)->GetCurSel(), c.row);
                          if (*c.screenshot) {
                              EXPECT_FALSE(guikit::SaveScreenshot(&dlg, c.screenshot).empty());
                          }
                          guikit::Click(&dlg, IDOK);
                      }),
                  IDOK);
        EXPECT_EQ(d.m_bUsePath, c.usePath);
        EXPECT_EQ(d.m_szResultFolder, c.resultFolder);
        // List mode leaves the path and the folder name empty. In path mode the folder is the path
        // up to its last separator and the name is what stands between the last two:
        // ".../set1/cfg.csv" gives ".../set1" and "set1", and the default path ".../Backup/" gives
        // ".../Backup" and "Backup".
        EXPECT_EQ(d.m_szResultPath, c.resultPath);
        EXPECT_EQ(d.m_szResultFolderName, c.folderName);
        // The saved folders are read in path mode as well, so the count is 2 in each case.
        EXPECT_EQ(d.m_nOpenCount, 2);
        EXPECT_EQ(backup, c.backup) << "only Browse changes the opener's path";
    }
    EXPECT_TRUE(fs::is_directory(data + "/Korvane_ZOL/Simulation"));
    // The folder chosen for a save may take the backups; a folder chosen for a restore is only read.
    EXPECT_TRUE(IsApprovedDestination(saved + "/a"));
    EXPECT_FALSE(IsApprovedDestination(saved + "/b"));
    EXPECT_TRUE(answers.Asked().empty());
}

TEST_F(SimulationDialog, TheListEndsAtTheFirstMissingKeyAndOkRewritesOnlyWhatWasRead) {
    // Folder2 is missing, so reading stops after two rows and Folder3 never reaches the list.
    WriteIni("[SimulationFolder]\r\nFolder0=/s/a\r\nFolder1=/s/b\r\nFolder3=/s/d\r\n");
    D_Simulation d(nullptr, 0);
    Run(d, [](CDialog& dlg) {
        EXPECT_EQ(Rows(dlg), 2);
        guikit::Click(&dlg, 2091); // "/s/a", the first row
        // With "/s/a" gone, "/s/b" has moved up to row 0. It is picked again so that OK has a
        // selected row to report.
        guikit::PickRow(&dlg, 2082, 0);
        guikit::Click(&dlg, IDOK);
    });
    EXPECT_EQ(d.m_szResultFolder, "/s/b");
    // Two keys were read and one row is left: Folder0 takes "/s/b" and Folder1 is emptied rather
    // than removed. Folder3 lies beyond the keys that were read and keeps its value.
    const std::map<std::string, std::string> expected = {
        {"Folder0", "/s/b"}, {"Folder1", ""}, {"Folder3", "/s/d"}};
    EXPECT_EQ(ReadWithConfigparser(), expected);
}

TEST_F(SimulationDialog, DeletingOneOfThreeLeavesTheThirdKeyEmpty) {
    WriteIni("[SimulationFolder]\r\nFolder0=/s/a\r\nFolder1=/s/b\r\nFolder2=/s/c\r\n");
    D_Simulation d(nullptr, 0);
    Run(d, [](CDialog& dlg) {
        // Deleting the middle row moves "/s/c" from row 2 to row 1, and the keys are then written
        // by row: Folder1 gets "/s/c" and Folder2, which has no row any more, is left empty.
        guikit::PickRow(&dlg, 2082, 1);
        guikit::Click(&dlg, 2091);
        EXPECT_EQ(Rows(dlg), 2);
        EXPECT_EQ(dlg.Control<CListBox>(2082)->GetText(1), "/s/c");
        guikit::Click(&dlg, IDOK);
    });
    EXPECT_EQ(d.m_nFolderCount, 2);
    const std::map<std::string, std::string> expected = {
        {"Folder0", "/s/a"}, {"Folder1", "/s/c"}, {"Folder2", ""}};
    EXPECT_EQ(ReadWithConfigparser(), expected);
}

TEST_F(SimulationDialog, NewPathAddsAFolderOnceWhateverItsLetterCase) {
    const std::string root = SimulationRoot();
    WriteIni("[SimulationFolder]\r\nFolder0=" + root + "/Set1\r\n");
    // Differs from the saved "Set1" in letter case alone, so it must be refused as a duplicate.
    // The second choice is new, and the third click finds the queue empty and is cancelled.
    Choose(root + "/SET1/");
    answers.Push(IDOK); // the refusal
    Choose(root + "/set2/");
    D_Simulation d(nullptr, 0);
    Run(d, [](CDialog& dlg) {
        guikit::Click(&dlg, 1995);
        EXPECT_EQ(Rows(dlg), 1);
        guikit::Click(&dlg, 1995);
        guikit::Click(&dlg, 1995); // the chooser cancelled: nothing
        EXPECT_EQ(Rows(dlg), 2);
        // A folder just added becomes the selected row, which is why OK reports "set2" without a
        // pick.
        EXPECT_EQ(dlg.Control<CListBox>(2082)->GetCurSel(), 1);
        guikit::Click(&dlg, IDOK);
    });
    ASSERT_EQ(answers.Asked().size(), 1u);
    // Refused, accepted and cancelled browsers count alike here, while answers saw nothing but the
    // one refusal.
    ASSERT_EQ(browserStarts.size(), 3u);
    EXPECT_EQ(browserStarts[0], DriveDataPath(root) + "\\") << "New Path starts at the simulation root";
    const UserDialogRequest& refused = answers.Asked()[0];
    EXPECT_EQ(refused.text, "Folder alreadly exists!!");
    EXPECT_EQ(refused.caption, "WARNING");
    // The mask separates the icon from the button bits that share the flags word.
    EXPECT_EQ(refused.flags & MB_ICONMASK, MB_ICONEXCLAMATION);
    // The folder was chosen as "/set2/" and is kept without its final separator, both in the
    // result and in the ini.
    EXPECT_EQ(d.m_szResultFolder, root + "/set2");
    const std::map<std::string, std::string> expected = {{"Folder0", root + "/Set1"},
                                                         {"Folder1", root + "/set2"}};
    EXPECT_EQ(ReadWithConfigparser(), expected);
}

// A candidate must hold a sub-folder named after the current link: "COM_" and the link number in
// modes 0 and 3, "IP" and the dotted address in modes 1 and 2. Letter case does not matter, but a
// name of the other kind is refused, as "COM_3" is in mode 2.
TEST_F(SimulationDialog, RestoreNewPathNeedsTheLinkBackupFolder) {
    struct Case {
        int commMode;
        const char* sub; // the candidate's sub-folder
        bool accepted;
    } cases[] = {
        {0, "COM_3", true},         {0, "com_3", true},         {0, "COM_4", false}, {3, "COM_3", true},
        {1, "IP192.168.0.5", true}, {2, "ip192.168.0.5", true}, {2, "COM_3", false}, {0, nullptr, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.commMode) + " " + (c.sub ? c.sub : "no sub-folder"));
        G_CommMode = c.commMode;
        // The highest byte comes first: C0, A8, 00, 05 read as 192.168.0.5.
        G_LinkIP[G_V.G_nCom] = 0xC0A80005; // the current link's own address
        // A fresh folder for each case, so that a sub-folder made for an earlier one cannot get a
        // later one accepted.
        const std::string candidate = Folder("candidate" + std::to_string(n++));
        if (c.sub) fs::create_directories(candidate + "/" + c.sub);
        Choose(candidate);
        // The fixture's answers run on through all cases, so each case compares the growth of the
        // count and not its total.
        const size_t asked = answers.Asked().size();
        D_Simulation d(nullptr, 2);
        Run(d, [&](CDialog& dlg) {
            // With no saved folder to match, Restore opens in path mode, where New Path is
            // disabled; the list has to be switched on first.
            guikit::Click(&dlg, 2084);
            guikit::Click(&dlg, 1995);
            EXPECT_EQ(Rows(dlg), c.accepted ? 1 : 0);
            // Cancel keeps an accepted folder out of the ini, so the next case starts with an
            // empty list again.
            guikit::Click(&dlg, IDCANCEL);
        });
        ASSERT_EQ(answers.Asked().size(), asked + (c.accepted ? 0 : 1));
        if (!c.accepted) {
            EXPECT_EQ(answers.Asked().back().text, kNoBackup);
            EXPECT_EQ(answers.Asked().back().caption, "Error");
            EXPECT_EQ(answers.Asked().back().flags & MB_ICONMASK, MB_ICONSTOP);
        }
    }
    // A file of that name is no backup folder.
    const std::string withFile = Folder("with_file");
    std::ofstream(withFile + "/COM_3") << "x";
    G_CommMode = 0;
    Choose(withFile);
    D_Simulation d(nullptr, 2);
    Run(d, [](CDialog& dlg) {
        guikit::Click(&dlg, 2084);
        guikit::Click(&dlg, 1995);
        EXPECT_EQ(Rows(dlg), 0);
        guikit::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(answers.Asked().back().text, kNoBackup);
}

TEST_F(SimulationDialog, RestoreBrowseReplacesTheOpenersBackupPathAtOnce) {
    // The link is COM 3 in mode 0, so "old" and "good" qualify and "bad", which holds "COM_2",
    // does not.
    const std::string old = Folder("old", {"COM_3"});
    const std::string bad = Folder("bad", {"COM_2"});
    const std::string good = Folder("good", {"COM_3"});
    std::string backup = old + "/";
    Choose(bad);
    answers.Push(IDOK); // the refusal
    Choose(good + "/");
    D_Simulation d(nullptr, 2, &backup);
    EXPECT_EQ(Run(d,
                  [&](CDialog& dlg) {
                      guikit::Click(&dlg, 2092);
                      EXPECT_EQ(backup, old + "/") << "a refused choice changes nothing";
                      // The edit shows the default backup path and not the opener's "old", because
                      // "old" is not among the saved folders. The browser starts from the opener's
                      // path all the same, as the checks below show.
                      EXPECT_EQ(dlg.GetDlgItemText(2085), G_DefaultBackupPath);
                      guikit::Click(&dlg, 2092);
                      EXPECT_EQ(dlg.GetDlgItemText(2085), good + "/");
                      guikit::Click(&dlg, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(backup, good + "/") << "Cancel does not undo Browse";
    ASSERT_EQ(answers.Asked().size(), 1u);
    ASSERT_EQ(browserStarts.size(), 2u);
    EXPECT_EQ(browserStarts[0], "C:\\") // the data root
        << "the browser opens on the folder that holds the current backup folder";
    EXPECT_EQ(browserSelects[0], "old") << "with the current backup folder chosen";
    EXPECT_EQ(answers.Asked()[0].text, kNoBackup);
    EXPECT_FALSE(fs::exists(SimulationFolderIni()));
}

TEST_F(SimulationDialog, LoadBrowseWritesTheCsvPathAtOnce) {
    // The space in the name must survive the way into the ini and back. The file itself is not
    // created; the dialog takes the path as it is given.
    const std::string csv = Folder("sims") + "/first set.csv";
    Answer(csv);
    D_Simulation d(nullptr, 1);
    EXPECT_EQ(Run(d,
                  [&](CDialog& dlg) {
                      guikit::Click(&dlg, 2092);
                      EXPECT_EQ(dlg.GetDlgItemText(2085), csv);
                      guikit::Click(&dlg, IDCANCEL);
                  }),
              IDCANCEL);
    ASSERT_EQ(answers.Asked().size(), 1u);
    const UserDialogRequest& open = answers.Asked()[0];
    EXPECT_EQ(open.kind, UserDialogRequest::FileOpen);
    EXPECT_EQ(open.caption, "Simulatorcsv File");
    EXPECT_EQ(open.filter, "Pos File(*.csv)|*.csv||");
    // crudini prints the value with a newline after it. The key is there although the dialog was
    // cancelled.
    EXPECT_EQ(Output("crudini --get '" + SimulationFolderIni() + "' SimulationFolder SimulatorcsvPath"),
              csv + "\n");

    // The next opening shows it; OK in path mode saves no folder list.
    D_Simulation again(nullptr, 1);
    Run(again, [&](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(2085), csv);
        guikit::Click(&dlg, IDOK);
    });
    EXPECT_EQ(again.m_szResultPath, csv);
    EXPECT_EQ(again.m_szResultFolderName, "sims");
    const std::map<std::string, std::string> expected = {{"SimulatorcsvPath", csv}};
    EXPECT_EQ(ReadWithConfigparser(), expected);
}

TEST_F(SimulationDialog, PathModeResultsFromTheLastSeparators) {
    // Long enough to pass the limit: "/d/" takes 3 of the 255 characters, so 252 of the 300
    // letters remain and ".csv" is cut off.
    const std::string longName(300, 'a');
    struct Case {
        std::string path, resultPath, folder, name;
    } cases[] = {
        {"/sim/set1/cfg.csv", "/sim/set1/cfg.csv", "/sim/set1", "set1"},
        {"cfg.csv", "cfg.csv", "cfg.csv", ""},
        {"set1/cfg.csv", "set1/cfg.csv", "set1", ""},
        {"/cfg.csv", "/cfg.csv", "", ""},
        // At most 255 characters of the path are taken.
        {"/d/" + longName + ".csv", "/d/" + longName.substr(0, 252), "/d", "d"},
    };
    // The folder ends at the last separator and the name lies between the last two. With one
    // separator there is no name; with none, as in "cfg.csv", the folder result is the whole path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40));
        WriteIni("[SimulationFolder]\nSimulatorcsvPath=" + c.path + "\n");
        D_Simulation d(nullptr, 1);
        Run(d, [](CDialog& dlg) { guikit::Click(&dlg, IDOK); });
        EXPECT_EQ(d.m_bUsePath, 1);
        EXPECT_EQ(d.m_szResultPath, c.resultPath);
        EXPECT_EQ(d.m_szResultFolder, c.folder);
        EXPECT_EQ(d.m_szResultFolderName, c.name);
    }
}

TEST_F(SimulationDialog, CancelWritesNothing) {
    // The comment line, the CRLF ends and the blank last line are there so that even a rewrite
    // with equal keys would show in the comparison.
    const std::string text = "; simulation folders\r\n[SimulationFolder]\r\nFolder0=/s/a\r\n\r\n";
    WriteIni(text);
    Choose(SimulationRoot() + "/new");
    D_Simulation save(nullptr, 0);
    Run(save, [](CDialog& dlg) {
        guikit::Click(&dlg, 1995);
        // Adding one folder and deleting "/s/a" leaves one row again, but another one, so an ini
        // written on Cancel would differ from the text.
        guikit::PickRow(&dlg, 2082, 0);
        guikit::Click(&dlg, 2091);
        EXPECT_EQ(Rows(dlg), 1);
        guikit::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(ReadAll(SimulationFolderIni()), text);

    // Switching the load dialog to the list and cancelling writes nothing either.
    D_Simulation load(nullptr, 1);
    Run(load, [](CDialog& dlg) {
        guikit::Click(&dlg, 2084);
        EXPECT_EQ(Enabled(dlg), "2083 2084 2082 1995 2091");
        guikit::Click(&dlg, IDCANCEL);
    });
    EXPECT_EQ(ReadAll(SimulationFolderIni()), text);
    EXPECT_TRUE(load.m_szResultFolder.empty());
}

// 256 saved folders fill the list: New Path adds none, even when its command arrives.
// A folder or csv path with a line break would break "SimulationFolder.ini" into another key: it is
// refused with a message and nothing is written.
TEST_F(SimulationDialog, APathWithALineBreakIsRefused) {
    const std::string root = SimulationRoot();
    // Written out unchecked, the part after the line break would be read back as a key Folder1 of
    // its own.
    const std::string bad = root + "/set\nFolder1=elsewhere";
    fs::create_directories(bad);
    Choose(bad + "/");
    answers.Push(IDOK); // the refusal
    D_Simulation save(nullptr, 0);
    Run(save, [](CDialog& dlg) {
        guikit::Click(&dlg, 1995);
        EXPECT_EQ(Rows(dlg), 0);
        // OK with an empty list still closes the dialog, and no folder key may appear in the ini.
        guikit::Click(&dlg, IDOK);
    });
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(answers.Asked()[0].text,
              "The path holds a line break and cannot be saved, please choose another one!!");
    EXPECT_TRUE(ReadWithConfigparser().empty());

    Answer(Folder("sims") + "/two\nlines.csv");
    answers.Push(IDOK);
    D_Simulation load(nullptr, 1);
    Run(load, [](CDialog& dlg) {
        guikit::Click(&dlg, 2092);
        EXPECT_EQ(dlg.GetDlgItemText(2085), "");
        guikit::Click(&dlg, IDCANCEL);
    });
    // One refusal from the Save part is still counted; the file dialog and its refusal make three.
    EXPECT_EQ(answers.Asked().size(), 3u) << "the file dialog, then the refusal";
    EXPECT_TRUE(ReadWithConfigparser().empty());
}

TEST_F(SimulationDialog, TheListHoldsAtMost256Folders) {
    std::string text = "[SimulationFolder]\n";
    // The loop includes 256 and so writes 257 keys, Folder0 to Folder256, one more than the list
    // takes.
    for (int i = 0; i <= 256; ++i)
        text += "Folder" + std::to_string(i) + "=/s/" + std::to_string(i) + "\n";
    WriteIni(text);
    Choose(SimulationRoot() + "/more");
    D_Simulation d(nullptr, 0);
    Run(d, [](CDialog& dlg) {
        EXPECT_EQ(Rows(dlg), 256);
        EXPECT_FALSE(dlg.GetDlgItem(1995)->IsWindowEnabled());
        // Sent straight to the dialog, past the disabled button, so the handler has to check the
        // limit itself.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1995, BN_CLICKED), 0);
        EXPECT_EQ(Rows(dlg), 256);
        // Deletes the row selected at opening; with 255 rows left, New Path is enabled again.
        guikit::Click(&dlg, 2091);
        EXPECT_TRUE(dlg.GetDlgItem(1995)->IsWindowEnabled());
        guikit::Click(&dlg, IDCANCEL);
    });
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_TRUE(browserStarts.empty()) << "no browser opened";
}

} // namespace

} // namespace simulation_folders_tests
