// Saving a group preset from the group preset dialog: the refusals in their order, the module-side
// member presets at the emulated modules (operation 9, writes, states, limits, progress, full-screen
// windows, selection), the PC group file read back by Python's configparser, module files per module,
// and the pick of a file for the play list.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../controlwnd/trace_capture.h"
#include "group_save_fixture.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "platform/clock.h"
#include "platform/profile_ini.h"

namespace presets_test::group_preset_save_tests {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string. Carriage returns are kept, and callers that
// compare text strip them.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only standard output is collected, so a caller who wants error text adds 2>&1 to the command.
// Lines longer than the buffer arrive in pieces and are joined again; if the command cannot be
// started the result is empty.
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

// Sorted because a directory iterator gives no fixed order. Subfolders count as entries too, and a
// folder that does not exist throws.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The folder depends on the type in the module table, so the member has to be added before this is
// called. Nothing is created, so an exists check on the result tests what the dialog itself wrote.
std::string ModuleFolder(int id, int sid) {
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][id].I_Style), static_cast<BYTE>(id),
                        static_cast<BYTE>(sid), &folder);
    return folder;
}

using GroupSave = GroupSaveTest;

TEST_F(GroupSave, RefusalsInOrderLeaveTheDialogOpenWithOnlyTheModeWritten) {
    Member(0, 8, 0, 0, 0x20090101, 0);
    // A directory already holds this name, so a file called Busy cannot be created beside the
    // others in Temporary, and the name is refused although its characters are valid.
    fs::create_directories(DataFolder() + "Temporary/Busy"); // no file can take that name
    const std::string invalid = "Can't Save This File!! File name is invalid.";
    struct Case {
        std::string name, text;
        UINT flags;
    } const cases[] = {
        {"Layout2", "Default file cannot be stored!!", MB_OK},
        {"a*b",
         "Filename cannot contain any of the following characters: \n" + std::string(9, ' ') +
             "\\ / : * ? \" < > |",
         MB_OK},
        {"caf\xc3\xa9", invalid, MB_OKCANCEL},
        {"Busy", invalid, MB_OKCANCEL},
        {"Latest", "Can't Save This File!!", MB_OKCANCEL},
    };
    // Clearing the boxes for each name makes the single box that follows the answer to this run
    // alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupBoxes().clear();
        EXPECT_FALSE(Run(c.name)) << "left open";
        ASSERT_EQ(GroupBoxes().size(), 1u);
        EXPECT_EQ(GroupBoxes()[0].text, c.text);
        EXPECT_EQ(GroupBoxes()[0].caption, "WARNING");
        EXPECT_EQ(GroupBoxes()[0].flags, c.flags | MB_ICONEXCLAMATION);
        // Exact listings show that a refusal leaves no file behind, neither a group file nor
        // anything in Temporary beyond the folder made above.
        EXPECT_EQ(Entries(DataFolder()), (std::vector<std::string>{"JRPInitialdata.ini", "Temporary"}));
        EXPECT_EQ(Entries(DataFolder() + "Temporary"), std::vector<std::string>{"Busy"});
        std::string ini = Slurp(G_InitialDataIni);
        // Carriage returns are dropped so the comparison does not depend on the INI's line ends.
        ini.erase(std::remove(ini.begin(), ini.end(), '\r'), ini.end());
        EXPECT_EQ(ini, "[Group Info]\nIsUseFTPFile=0\n");
    }
    EXPECT_TRUE(Events().empty());

    // A TEQ-8000 member asks before anything is written; "latest" is no "Latest".
    Member(3, 19, 0, 0, 0x20090101, 0);
    GroupBoxes().clear();
    // The reply is set before the run because the question comes up while Run is still inside the
    // dialog.
    replies_ = {IDCANCEL};
    EXPECT_FALSE(Run("Show"));
    ASSERT_EQ(GroupBoxes().size(), 1u);
    EXPECT_EQ(GroupBoxes()[0].text, "TEQ8000 preset file will save to flash!! Are you continuing?");
    EXPECT_EQ(GroupBoxes()[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    // Cancel at the question has to come before the group file is written, not only before the
    // modules are reached.
    EXPECT_FALSE(fs::exists(DataFolder() + "Show.N0G"));
    replies_ = {IDOK};
    // The reserved name is compared with regard to case, so this spelling passes where Latest was
    // refused.
    EXPECT_TRUE(Run("latest"));
    EXPECT_TRUE(fs::exists(DataFolder() + "latest.N0G"));
    EXPECT_TRUE(fs::exists(DataFolder() + "latest_0.N08"));
}

TEST_F(GroupSave, MemberPresetsReachTheModulesByType) {
    G_IsSystem_agi = 1;
    tmodule& zol = Member(0, 17, 0, 0, 0x20080204, 2);
    // Together with the version given to the member, this board code makes the module accept
    // operation 9; the loop at the end takes away one of the two at a time.
    zol.B_BoardCode = 0x6730;
    Member(1, 15, 0, 0, 0x20090101, 2);
    Member(4, 20, 2, 0, 0x20090101, 2);
    Member(5, 8, 0, 0, 0x20090101, 1); // its own board keeps older presets
    Hold(4, 2, {"Other.GP1"});
    // What the setup did at the modules is cleared, so the events below come from the save alone.
    link.emu->ClearRecords();
    link.store->ClearFileEvents();

    EXPECT_TRUE(Run("Show"));
    EXPECT_TRUE(GroupBoxes().empty());
    // S is operation 9 and W a file write, each with module ID and sub-ID. Type 17 gets both, type
    // 15 only the operation, type 20 only the write, and member 5 nothing.
    EXPECT_EQ(Events(), (std::vector<std::string>{"S 0/0 Show.GP1", "W 0/0 Show.GP1", "S 1/0 Show.GP1",
                                                  "W 4/2 Show.GP1"}));
    EXPECT_TRUE(link.store->File(0, 0, "Show.GP1").has_value());
    EXPECT_TRUE(link.store->File(4, 2, "Show.GP1").has_value());
    struct Row {
        int id, sid, row, state, count;
    } const rows[] = {{0, 0, 0, 3, 1}, {1, 0, 0, 3, 1}, {4, 2, 1, 3, 2}, {5, 0, 0, 2, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(G_PresetFileNames[kLink][r.id][r.sid][r.row], "Show.GP1");
        EXPECT_EQ(G_PresetFilePaths[kLink][r.id][r.sid][r.row], ModuleFolder(r.id, r.sid) + "Show.GP1");
        EXPECT_TRUE(fs::exists(ModuleFolder(r.id, r.sid) + "Show.GP1"));
        EXPECT_EQ(G_PresetFileState[kLink][r.id][r.sid][r.row], r.state);
        EXPECT_EQ(Imbeded_nFile[kLink][r.id][r.sid], r.count);
        // The list is marked as changed for every member, also for those whose module already has
        // the file.
        EXPECT_EQ(G_FileListDirty[kLink][r.id][r.sid], 1);
    }
    EXPECT_EQ(G_V.G_nID, 0) << "the group's first member selected again";
    EXPECT_EQ(G_V.G_nSID, 0);
    EXPECT_EQ(Wnd().m_pProgress, nullptr);

    // Operation 9 at a date before the save setting, or without the board code, is not sent.
    for (auto [date, code] : {std::pair<DWORD, WORD>{0x20080203, 0x6730}, {0x20090101, 0x6731}}) {
        G_ZOLNet[kLink].m_BIOSver[0] = date;
        zol.B_BoardCode = code;
        link.store->ClearFileEvents();
        EXPECT_TRUE(Run("Next" + std::to_string(code)));
        const auto events = Events();
        ASSERT_FALSE(events.empty());
        // The write comes first, where the earlier run had operation 9 before it.
        EXPECT_EQ(events[0], "W 0/0 Next" + std::to_string(code) + ".GP1");
    }
}

TEST_F(GroupSave, StatusLinesFailuresAndTheBarByType) {
    G_IsSystem_agi = 1;
    Member(1, 15, 0, 0, 0x20090101, 2);
    Member(2, 19, 0, 0, 0x20090101, 2);
    Member(3, 20, 1, 0, 0x20090101, 2);
    tmodule& skipped = Member(5, 19, 0, 0, 0x20070101, 2);
    // This value and the older version make the save pass over the member; it still takes its step
    // on the progress bar.
    skipped.B_TEQInNSid[0] = 0xFF;
    Member(6, 4, 0, 0, 0x20090101, 2);
    G_MasterID[kLink] = 1;
    G_V.G_nID = 1;
    // Each refusal hits another path: operation 9 at module 1, the store at module 2, and the data
    // of file writes for the members that take one.
    link.store->RefuseStoreSetting(1);
    link.store->RefuseStore(2);
    link.store->RefuseWriteData(100);
    link.store->ClearFileEvents();
    std::string shot;
    // Runs whenever a box comes up. The TEQ-8000 question appears before the progress window
    // exists, so the picture is taken at the first box that has one, and only once.
    onBox_ = [&] {
        if (shot.empty() && Wnd().m_pProgress)
            shot = guikit::SaveScreenshot(Wnd().m_pProgress, "group_save_progress");
    };

    EXPECT_TRUE(Run("Show"));
    EXPECT_FALSE(shot.empty());
    // Caption, text, status line, file and bar position are joined into one string per box, so a
    // mismatch shows the whole sequence. The IDs in the messages count from 1: module 3 with
    // sub-ID 1 reads as ID 4 Sid 2. A position of -1 means there was no bar yet.
    std::vector<std::string> seen;
    for (const AskedBox& b : GroupBoxes())
        seen.push_back(b.caption + "|" + b.text + "|" + b.status + "|" + b.file + "|" +
                       std::to_string(b.pos));
    EXPECT_EQ(
        seen,
        (std::vector<std::string>{
            "WARNING|TEQ8000 preset file will save to flash!! Are you continuing?|||-1",
            "Error|Show.GP1 preset file save data failure|Update BMP Label to Flash, Preset file to CB "
            "RAM/ ID:2 |Show.GP1|0",
            "Error|ID 3 Sid 1 Show.GP1 preset file save failure|Update Preset file to Flash / ID:3 "
            "Sid:1|Show.GP1|1",
            "Error|ID 4 Sid 2 Show.GP1 preset file save failure|Update Preset file to CB RAM/ ID:4 "
            "Sid:2|Show.GP1|2",
            "Error|ID 7 Show.GP1 preset file save failure|Update Preset file to CB RAM/ ID:7 |Show.GP1|4",
        }))
        << "the skipped TEQ-8000 member moved the bar to 4";
    // Failures carry the error icon; the mask removes the button flags before the comparison.
    EXPECT_EQ(GroupBoxes()[1].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND));
    // The mirror file was written but the module refused it, so the state does not advance to 3.
    EXPECT_EQ(G_PresetFileState[kLink][1][0][0], 2) << "a refused operation 9 leaves state 2";
    EXPECT_EQ(Imbeded_nFile[kLink][5][0], 0) << "the skipped member gets no entry";
    EXPECT_FALSE(fs::exists(ModuleFolder(5, 0) + "Show.GP1"));
}

TEST_F(GroupSave, FileLimitsAndTheReplaceFlag) {
    G_IsSystem_agi = 1;
    Member(0, 17, 0, 0, 0x20090101, 2);
    Member(1, 17, 0, 0, 0x20090101, 2);
    // The four system files count towards the 30: 26 + 4 and the new one make 31, which is
    // refused, while the second member's 25 would come to exactly 30. One full member is enough to
    // stop the whole group.
    Hold(0, 0, Names(26, "P", ".GP1"));
    Hold(1, 0, Names(25, "P", ".GP1"));
    link.store->ClearFileEvents();
    EXPECT_FALSE(Run("Show"));
    ASSERT_EQ(GroupBoxes().size(), 1u);
    EXPECT_EQ(GroupBoxes()[0].text,
              "Some Modules will be saved over 30 files!! \nMaximum Save Files are 30 (include "
              "System.agi, Module.sys, Latest, Software.inf)!!");
    EXPECT_EQ(GroupBoxes()[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    // The member that still had room gets nothing either, because the limits are checked for all
    // members before the first write.
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Imbeded_nFile[kLink][0][0], 26);

    // Every member holds the name: the replace question, and no count.
    G_PresetFileNames[kLink][0][0][3] = "show.GP1";
    // The two spellings differ from each other and from the typed name, so the match has to ignore
    // case. The question then quotes the entry of the second member.
    G_PresetFileNames[kLink][1][0][3] = "SHOW.GP1";
    GroupBoxes().clear();
    EXPECT_TRUE(Run("Show"));
    ASSERT_EQ(GroupBoxes().size(), 1u);
    EXPECT_EQ(GroupBoxes()[0].text, "SHOW.GP1 already exists. \nDo you want to replace it?");
    // Replacing adds no file, so the member with 26 files passes the limit that stopped it before.
    EXPECT_EQ(Imbeded_nFile[kLink][0][0], 26);
    EXPECT_EQ(G_PresetFileState[kLink][0][0][3], 3);
    EXPECT_EQ(G_PresetFileNames[kLink][0][0][3], "show.GP1") << "the entry keeps its name";
    // The modules receive the name as typed, although the list entries keep their old spelling.
    EXPECT_EQ(Events(), (std::vector<std::string>{"W 0/0 Show.GP1", "W 1/0 Show.GP1"}));

    // A RUV-8001 member holds every member to 9 files.
    ClearModuleTable();
    MarkAllModulesEmpty();
    ResetGroupTable();
    G_FoundCount[kLink] = 0;
    // The file counts are kept outside the module table and would otherwise carry the 26 and 25
    // files into this part.
    std::memset(Imbeded_nFile, 0, sizeof Imbeded_nFile);
    Member(0, 20, 0, 0, 0x20090101, 2);
    Member(1, 17, 0, 0, 0x20090101, 2);
    // 5 files, the 4 system files and the new one make 10, over the limit of 9. The member that is
    // too full is the type 17 one, which would have had room under its own limit of 30.
    Hold(1, 0, Names(5, "P", ".GP1"));
    GroupBoxes().clear();
    link.store->ClearFileEvents();
    EXPECT_FALSE(Run("Show"));
    ASSERT_EQ(GroupBoxes().size(), 1u);
    EXPECT_EQ(GroupBoxes()[0].text,
              "Some Modules will be saved over 9 files!! \nMaximum Save Files are 9 (include "
              "System.agi, Module.sys, Latest, Software.inf)!!");
    EXPECT_TRUE(Events().empty());
    // One file fewer gives exactly 9, which is still allowed.
    Hold(1, 0, Names(4, "P", ".GP1"));
    GroupBoxes().clear();
    EXPECT_TRUE(Run("Show"));
    EXPECT_TRUE(GroupBoxes().empty());
}

TEST_F(GroupSave, AnExistingFileKeepsItsRowAndPauses) {
    G_IsSystem_agi = 1;
    Member(0, 17, 0, 0, 0x20090101, 2);
    Member(2, 17, 1, 0, 0x20090101, 2);
    Hold(0, 0, {"A.GP1", "Show.GP1"});
    Hold(2, 1, {"Show.GP1"});
    // Stands in for the real clock while it is alive, so it has to exist before Run; the pauses
    // are recorded for the count below.
    FakeClock clock;
    replies_ = {IDOK};
    EXPECT_TRUE(Run("Show"));
    const auto sleeps = clock.Sleeps();
    // Two pauses of 50 ms for two members that already held the file.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 50u), 2);
    EXPECT_EQ(Imbeded_nFile[kLink][0][0], 2);
    // Show.GP1 was the second entry of the first member, so row 1 changes state and no new row is
    // added.
    EXPECT_EQ(G_PresetFileState[kLink][0][0][1], 3);
    EXPECT_EQ(G_PresetFileState[kLink][2][1][0], 3);
}

TEST_F(GroupSave, OlderFamiliesInFullScreenStoreTheirWindowAndTheFullScreenMemberIsSelected) {
    G_IsSystem_agi = 1;
    Member(3, 17, 0, 0, 0x20090101, 2);
    G_MasterID[kLink] = 3;
    G_V.G_nID = 3;
    for (int family : {8, 9, 11}) {
        SCOPED_TRACE(family);
        tmodule& m = Member(5, family, 0, 0, 0x20090101, 1);
        m.B_FullScreen[0] = 1;
        m.B_FullScreenImage[0] = 1;
        timage& image = m.B_Image[0][1];
        // The rates are sums of powers of two and so exact in binary, which lets the checks below
        // compare doubles for equality.
        const double saved[4] = {0.125, 0.25, 0.625, 0.75};
        std::copy(saved, saved + 4, image.I_SavedRate);
        // In full screen the goal rates span the whole output, 0 to 1, while I_SavedRate keeps the
        // window's place outside it.
        image.I_CropGoalLeftRate = image.I_CropGoalTopRate = 0;
        image.I_CropGoalRightRate = image.I_CropGoalBottomRate = 1;
        G_GroupFullScreen[0] = 1;
        const std::string name = "Full" + std::to_string(family);
        EXPECT_TRUE(Run(name));
        EXPECT_EQ(G_V.G_nID, 5) << "the full-screen member";

        // The file holds the window as it is outside full screen.
        image.I_CropGoalLeftRate = 0.125, image.I_CropGoalTopRate = 0.25;
        image.I_CropGoalRightRate = 0.625, image.I_CropGoalBottomRate = 0.75;
        // The expected file is exported with the saved rates put in as goal rates, then compared
        // byte for byte with the one the dialog wrote while the image was in full screen. The
        // full-screen rates are put back afterwards for the second save.
        ExportPresetZOL4(kLink, 5, name + ".GP1", false);
        EXPECT_EQ(ReadFile(ModuleFolder(5, 0) + name + ".GP1"), ReadFile(DataFolder() + name + ".GP1"));
        image.I_CropGoalLeftRate = image.I_CropGoalTopRate = 0;
        image.I_CropGoalRightRate = image.I_CropGoalBottomRate = 1;

        // The member keeps its own full-screen flag and only the group's is cleared, so the
        // selection after the save depends on the group's flag.
        G_GroupFullScreen[0] = 0;
        EXPECT_TRUE(Run(name + "b"));
        EXPECT_EQ(G_V.G_nID, 3) << "the first member";
        // Saving may use the window's rates for the file but must leave the image as it was, still
        // at 0 to 1 with its saved rates unchanged.
        EXPECT_EQ(std::vector<double>(image.I_SavedRate, image.I_SavedRate + 4),
                  std::vector<double>(saved, saved + 4));
        EXPECT_EQ(image.I_CropGoalLeftRate, 0);
        EXPECT_EQ(image.I_CropGoalTopRate, 0);
        EXPECT_EQ(image.I_CropGoalRightRate, 1);
        EXPECT_EQ(image.I_CropGoalBottomRate, 1);
        // The group is rebuilt with member 3 alone, since the next pass adds module 5 again and
        // would otherwise enter it twice.
        ResetGroupTable();
        AppendGroupMember(0, 3, 0, kLink);
    }
}

TEST_F(GroupSave, PcGroupFileNamesOneMemberFilePerModule) {
    Member(0, 8, 0, 0, 0x20090101, 0).B_OutputMode[0] = 7;
    Member(3, 17, 0, 0, 0x20090101, 0);
    tmodule& silent = Member(5, 13, 0, 0, 0x20090101, 0);
    // With no extension for this module, the save leaves out both its file and its section in the
    // group file.
    const BYTE noRow[8] = {1, 0, 0, 0, 0, 0, 0, 0}; // an audio board of kind 0: no extension
    std::copy(noRow, noRow + 8, silent.B_BoardOption);
    // The capture starts before the save, so the line about module 5 is not missed.
    TraceCapture trace;
    EXPECT_TRUE(Run("Wall"));

    const std::string script = root_.path() + "/read_group.py";
    std::ofstream(script) << "import configparser,sys\n"
                             "c=configparser.RawConfigParser()\n"
                             "c.read(sys.argv[1])\n"
                             "print('|'.join(c.sections()))\n"
                             "print(c['Group Info']['Resolution mode'])\n"
                             "print(c['ID0']['Load File Path'])\n"
                             "print(c['ID3']['Load File Path'])\n";
    // Errors from Python are sent into the same output, so a file it cannot parse shows its
    // message in the failed comparison.
    const std::string out =
        Shell(std::string(DEBIAN_PYTHON) + " '" + script + "' '" + DataFolder() + "Wall.N0G' 2>&1");
    fs::remove(script);
    const std::string root = root_.path();
    // There is no ID5 section, and the mode 7 is the one set on module 0. The paths are stored
    // with backslashes, and DataPath turns them back into the real ones.
    EXPECT_EQ(out, "Group Info|ID0|ID3\n7\n" + root + "\\Korvane_ZOL\\Wall_0.N08\n" + root +
                       "\\Korvane_ZOL\\Wall_3.N04\n");
    EXPECT_EQ(DataPath(root + "\\Korvane_ZOL\\Wall_3.N04"), DataFolder() + "Wall_3.N04");
    EXPECT_TRUE(fs::exists(DataFolder() + "Wall_0.N08"));
    EXPECT_TRUE(fs::exists(DataFolder() + "Wall_3.N04"));
    EXPECT_EQ(Entries(DataFolder()).size(), 5u) << "the group file, two member files, the INI, Temporary";
    // The trace line may arrive after Run has returned, so it is waited for instead of checked
    // once.
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("ID5 no preset extension, no group member file"); }));
    EXPECT_EQ(G_V.G_nID, 5) << "the last module stays selected";
}

TEST_F(GroupSave, ModuleFilesPerModuleWithoutAGroupFile) {
    // With this setting stored as 1, the older board classes save one file per module into the
    // mirror folders, and no group file is written in the data folder.
    WritePrivateProfileString("Group Info", "IsUseFTPFile", "1", G_InitialDataIni.c_str());
    Member(0, 0x88, 0, 0, 0x20090101, 0);
    Member(2, 0x8D, 0, 1, 0x20090101, 0);
    Member(4, 0x8F, 0, 0, 0x20090101, 0);
    Member(6, 0x92, 0, 2, 0x20090101, 0);
    Hold(0, 0, {"show_0.N08"});
    // The .N1G group files in the mirror folder use up room as well: 20 + 8 + 1 reaches 29 and is
    // refused, while 19 + 8 + 1 = 28 passes further down.
    for (int k = 0; k < 8; ++k)
        WriteFile(ModuleFolder(0, 0) + "G" + std::to_string(k) + ".N1G", {1});
    Hold(0, 0, Names(20, "P", ".N08"));
    G_PresetFileNames[kLink][0][0][4] = "show_0.N08";
    EXPECT_FALSE(Run("Show")) << "20 files, 8 group files and the new one";
    ASSERT_EQ(GroupBoxes().size(), 1u);
    EXPECT_EQ(GroupBoxes()[0].text, "Maximum Save Files are 29!!");
    EXPECT_EQ(GroupBoxes()[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    // The refusal comes before any entry is touched, even for a name the module already holds.
    EXPECT_EQ(G_PresetFileState[kLink][0][0][4], 0);

    Hold(0, 0, Names(19, "P", ".N08"));
    G_PresetFileNames[kLink][0][0][4] = "show_0.N08";
    GroupBoxes().clear();
    EXPECT_TRUE(Run("Show"));
    EXPECT_TRUE(GroupBoxes().empty());
    EXPECT_EQ(Imbeded_nFile[kLink][0][0], 19) << "the entry found without regard to case";
    // State 2 means the file is in the mirror folder only; it has not been sent to the module.
    EXPECT_EQ(G_PresetFileState[kLink][0][0][4], 2);
    // The existing entry's spelling also names the file on disk, not the Show_0 that the typed
    // name would give.
    EXPECT_TRUE(fs::exists(ModuleFolder(0, 0) + "show_0.N08"));
    struct Row {
        int id;
        std::string name;
    } const rows[] = {{2, "Show.GP2"}, {4, "Show.GP1"}, {6, "Show_6.GP3"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_EQ(Imbeded_nFile[kLink][r.id][0], 1);
        EXPECT_EQ(G_PresetFileNames[kLink][r.id][0][0], r.name);
        EXPECT_EQ(G_PresetFilePaths[kLink][r.id][0][0], ModuleFolder(r.id, 0) + r.name);
        EXPECT_EQ(G_PresetFileState[kLink][r.id][0][0], 2);
        EXPECT_TRUE(fs::exists(ModuleFolder(r.id, 0) + r.name));
    }
    EXPECT_TRUE(Events().empty()) << "nothing goes to the modules yet";
}

TEST_F(GroupSave, PickModeNamesTheFileInTheModesFolder) {
    Member(0, 8, 0, 0, 0x20090101, 0);
    EXPECT_TRUE(Run("Play", 2));
    // Mode 2 only hands back a path. For board class 0 it lies in the data folder with the PC
    // group extension.
    EXPECT_EQ(lastResultPath_, DataFolder() + "Play.N0G");
    EXPECT_TRUE(Run("", 2));
    EXPECT_EQ(lastResultPath_, "") << "no name, no path; closed all the same";

    // A newer board class moves the pick to the module's mirror folder and the extension to .GP1,
    // with the same name typed.
    G_ZOLNet[kLink].m_BoardClass[0] = 2;
    EXPECT_TRUE(Run("Play", 2));
    EXPECT_EQ(lastResultPath_, ModuleFolder(0, 0) + "Play.GP1");
    EXPECT_TRUE(Run("", 1)) << "an empty name closes the save";
    EXPECT_TRUE(Events().empty());
}

} // namespace
} // namespace presets_test::group_preset_save_tests
