// The module preset dialog's actions: saves under the naming rules and the 29-file limit (checked on
// disk and in the module's file list), the group resolution check, Delete, and "Load Latest State File".
#include "module_preset_fixture.h"
#include "moduledb/preset/preset_zol4.h"
#include "presets/preset_name_check.h"

namespace module_preset_actions_tests {

namespace {

using namespace module_preset_test;

// The name a preset file carries in its first bytes (a length byte, then the name).
std::string StoredName(const std::string& path) {
    // A missing file, an empty file and a zero length byte all end in the same empty result: get()
    // gives -1 at end of file, and the test for n <= 0 catches that as well as 0.
    std::ifstream in(path, std::ios::binary);
    const int n = in.get();
    if (n <= 0) return {};
    // The string starts as n zero bytes, so a file cut short inside its name leaves zeros at the
    // end and compares unequal to the expected name.
    std::string name(static_cast<std::size_t>(n), '\0');
    in.read(name.data(), n);
    return name;
}

// Adds the typing and checking steps that the action tests share. The list state read here is that
// of kLink, kMaster and sub-entry 0, so a test on another link has to read the global tables
// itself.
class ModulePresetActions : public ModulePresetFixture {
  protected:
    // Types name into the file-name edit and presses OK; returns whether the dialog ended.
    bool SaveAs(D& d, const std::string& name) {
        // Message boxes come up inside the click, so a test queues its answers before it calls
        // this. A refused name leaves the window visible, which is how a refusal is told from a
        // save.
        d.SetDlgItemText(D::IDC_FILE_NAME, name);
        guikit::Click(&d, IDOK);
        return !d.IsWindowVisible();
    }
    // The texts of the message boxes asked since `from`.
    std::vector<std::string> Messages(std::size_t from = 0) const {
        // The record of asked boxes grows over the whole test and is not restarted by a second
        // Run. Pass the number of boxes already checked to see the later ones; a start at or past
        // the end gives an empty list.
        std::vector<std::string> texts;
        for (std::size_t i = from; i < answers_.Asked().size(); ++i)
            texts.push_back(answers_.Asked()[i].text);
        return texts;
    }
    // Reads the global table afresh on each call, so it can be used both inside a running dialog
    // and after it has ended.
    int Count() const { return Imbeded_nFile[kLink][kMaster][0]; }
};

TEST_F(ModulePresetActions, TwentyNineFilesWithTheGroupFilesOfThePcBoardRefuseANewName) {
    Current(0x88);
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    for (int i = 0; i < 27; ++i)
        AddModuleFile("Show" + std::to_string(i) + ".N08");
    G_GroupFileCount[kLink] = 2; // the PC's board keeps two group files too: 27 + 2 + 1 = 30
    answers_.Push(IDOK);
    Run(1, 0x88, [&](D& d) { EXPECT_FALSE(SaveAs(d, "Fresh")); });
    EXPECT_EQ(Messages(), std::vector<std::string>{"Maximum Save Files are 29!!"});
    EXPECT_EQ(answers_.Asked()[0].caption, "WARNING");
    EXPECT_EQ(answers_.Asked()[0].flags, UINT(MB_OKCANCEL | MB_ICONEXCLAMATION));
    // The refusal has to come before any change: neither the list count nor the mirror folder may
    // show the new name.
    EXPECT_EQ(Count(), 27);
    EXPECT_FALSE(std::filesystem::exists(Mirror(kMaster) + "Fresh.N08"));

    G_MasterID[kLink] = 5; // another board reaches the PC: its group files do not count here
    answers_.Push(IDOK);
    // Without the two group files the sum is 27 + 1 = 28, which is within 29, so the same name now
    // goes through.
    Run(1, 0x88, [&](D& d) { EXPECT_TRUE(SaveAs(d, "Fresh")); });
    EXPECT_EQ(Count(), 28);

    G_MasterID[kLink] = kMaster;
    G_GroupFileCount[kLink] = 1; // 28 + 1 + 1 = 30 again
    answers_.Push(IDOK);         // the replace question
    // "show3" matches the listed Show3.N08 without regard to case. A replacement adds no entry, so
    // the full list does not stop it and the count stays at 28.
    Run(1, 0x88, [&](D& d) { EXPECT_TRUE(SaveAs(d, "show3")) << "replacing a listed file still works"; });
    EXPECT_EQ(Messages(1).back(), "Show3.N08 already exists.\nDo you want to replace it?");
    EXPECT_EQ(Count(), 28);
}

TEST_F(ModulePresetActions, LatestIsNoNameToSaveUnder) {
    Current(0x88);
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    answers_.Push(IDOK);
    answers_.Push(IDOK);
    Run(1, 0x88, [&](D& d) {
        // The first refusal depends on the list being empty when OK is pressed, so that is checked
        // before the name is typed.
        EXPECT_TRUE(d.m_nFileCount == 0);
        EXPECT_FALSE(SaveAs(d, "Latest"));
        d.SetDlgItemText(D::IDC_FILE_NAME, "latest"); // only the exact name with an empty list
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Messages(), std::vector<std::string>{"Can't Save This File!!"});
    // "latest" got past the check that refused "Latest", and it is listed in the spelling that was
    // typed.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(G_PresetFileNames[kLink][kMaster][0][0], "latest.N08");

    answers_.Push(IDOK);
    // With latest.N08 now listed, a name that differs from it only in case gets a different
    // refusal text instead of the replace question, and the count stays at 1.
    Run(1, 0x88, [&](D& d) { EXPECT_FALSE(SaveAs(d, "LATEST")); });
    EXPECT_EQ(Messages(1), std::vector<std::string>{"Can't Save To This File!!"});
    EXPECT_EQ(Count(), 1);
}

TEST_F(ModulePresetActions, ANameOfAListedFileReplacesItUnderItsListedName) {
    Current(0x88);
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    // The false argument lists the name without putting a file on disk. That lets the check after
    // Cancel prove that nothing was written.
    AddModuleFile("ABC.N08", false);
    AddModuleFile("Other.N08", false);
    answers_.Push(IDCANCEL);
    Run(1, 0x88, [&](D& d) { EXPECT_FALSE(SaveAs(d, "abc")) << "Cancel keeps the dialog open"; });
    EXPECT_FALSE(std::filesystem::exists(Mirror(kMaster) + "ABC.N08"));
    answers_.Push(IDOK);
    Run(1, 0x88, [&](D& d) { EXPECT_TRUE(SaveAs(d, "abc")); });
    EXPECT_EQ(Messages(), (std::vector<std::string>{"ABC.N08 already exists.\nDo you want to replace it?",
                                                    "ABC.N08 already exists.\nDo you want to replace it?"}));
    EXPECT_EQ(answers_.Asked()[1].flags, UINT(MB_OKCANCEL | MB_ICONEXCLAMATION));
    // The listed spelling wins over the typed one, both in the file's name on disk and in the name
    // stored inside it.
    EXPECT_EQ(StoredName(Mirror(kMaster) + "ABC.N08"), "ABC.N08");
    // This check needs a file system that tells upper from lower case; on another one abc.N08
    // would be found as ABC.N08.
    EXPECT_FALSE(std::filesystem::exists(Mirror(kMaster) + "abc.N08"));
    // A save marks its own entry with state 2. The neighbour stays at 0, so the mark went to the
    // matched index and not to the whole list.
    EXPECT_EQ(G_PresetFileState[kLink][kMaster][0][0], 2);
    EXPECT_EQ(G_PresetFileState[kLink][kMaster][0][1], 0);
    EXPECT_EQ(Count(), 2);
}

TEST_F(ModulePresetActions, ANewNameTakesTheNextEntryAndIsWrittenByTheFamilysWriter) {
    Current(0x88);
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    AddModuleFile("First.N08");
    Run(1, 0x88, [&](D& d) { EXPECT_TRUE(SaveAs(d, "Second")); });
    EXPECT_TRUE(answers_.Asked().empty());
    EXPECT_EQ(Count(), 2);
    // Names, paths and states are parallel tables with one shared index. With one file listed
    // before the save, the new one takes index 1 in all three.
    EXPECT_EQ(G_PresetFileNames[kLink][kMaster][0][1], "Second.N08");
    EXPECT_EQ(G_PresetFilePaths[kLink][kMaster][0][1], Mirror(kMaster) + "Second.N08");
    EXPECT_EQ(G_PresetFileState[kLink][kMaster][0][1], 2);
    EXPECT_EQ(StoredName(Mirror(kMaster) + "Second.N08"), "Second.N08") << "the older-family export";

    // A RUV module's preset is the module database's binary preset file.
    ClearFileList();
    // The module table and the found count are emptied as well as the file list, so that the
    // second half starts with the RUV module alone and its file lands at index 0.
    ClearModuleTable();
    G_FoundCount[kLink] = 0;
    tmodule& ruv = Current(0x8D);
    ruv.B_BoardOption[0] = 0;
    SetModuleMode("RUV", "S_RUV_IsUseFTPFile", "1");
    Run(1, 0x8D, [&](D& d) { EXPECT_TRUE(SaveAs(d, "Wall")); });
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(G_PresetFileNames[kLink][kMaster][0][0], "Wall.NND");
    const std::string written = Mirror(kMaster) + "Wall.NND";
    // This has to be an ASSERT, because file_size throws when the file is missing.
    ASSERT_TRUE(std::filesystem::exists(written));
    std::ifstream in(written, std::ios::binary);
    // The first two bytes hold the length of the whole file, high byte first: 0x01 then 0x2C would
    // mean 1 * 256 + 44 = 300 bytes.
    const int hi = in.get(), lo = in.get();
    EXPECT_EQ((hi << 8) | lo, static_cast<int>(std::filesystem::file_size(written))) << "length first";
}

TEST_F(ModulePresetActions, NamesThatCannotNameAModuleFileAreRefused) {
    Current(0x88);
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    struct Row {
        std::string name, message;
    };
    // Two kinds of refusal are covered. A forbidden character and a leading space share one
    // message; a name with a non-ASCII letter (the two bytes are a UTF-8 e with an acute accent)
    // and the reserved Windows device name CON share the other.
    const Row rows[] = {{"a:b", kInvalidCharactersMessage},
                        {" lead", kInvalidCharactersMessage},
                        {"caf\xC3\xA9", kInvalidFileNameMessage},
                        {"CON", kInvalidFileNameMessage}};
    for (const Row& row : rows) {
        // Taken before the dialog runs, so that the comparison sees this row's box and not those
        // of earlier rows.
        const std::size_t before = answers_.Asked().size();
        answers_.Push(IDOK);
        Run(1, 0x88, [&](D& d) { EXPECT_FALSE(SaveAs(d, row.name)) << row.name; });
        EXPECT_EQ(Messages(before), std::vector<std::string>{row.message}) << row.name;
    }
    EXPECT_EQ(Count(), 0);
    // The rows compare against the constant itself, so the exact wording, line break and spacing
    // are pinned separately here.
    EXPECT_EQ(std::string(kInvalidCharactersMessage),
              "Filename cannot contain any of the following characters: \n         \\ / : * ? \" < > |");
}

TEST_F(ModulePresetActions, APcSaveWritesIntoTheListedFolder) {
    Current(8);
    const std::string shows = dir_.path() + "/Shows/";
    std::filesystem::create_directories(shows);
    // The folder remembered for family 8 decides both what the dialog lists and where it saves, so
    // setting it beforehand stands in for browsing there.
    G_PresetFolderByFamily[8] = shows;
    WritePreset(DataFolder() + "Night.N08"); // the data folder's file of that name is left alone
    // The size is kept to show later that the save did not touch the file of the same name in the
    // data folder.
    const auto before = std::filesystem::file_size(DataFolder() + "Night.N08");
    Run(1, 8, [&](D& d) { EXPECT_TRUE(SaveAs(d, "Night")); });
    EXPECT_TRUE(answers_.Asked().empty()) << "not listed here: no question";
    EXPECT_EQ(StoredName(shows + "Night.N08"), "Night.N08");
    EXPECT_EQ(std::filesystem::file_size(DataFolder() + "Night.N08"), before);
    answers_.Push(IDOK);
    // The first save put Night.N08 into the listed folder, so the second run finds it. The match
    // ignores case and the question shows the spelling on disk.
    Run(1, 8, [&](D& d) { EXPECT_TRUE(SaveAs(d, "NIGHT")); });
    EXPECT_EQ(Messages(), std::vector<std::string>{"Night.N08 already exists.\nDo you want to replace it?"});
    EXPECT_EQ(Count(), 0) << "PC files are not the module's list";
}

TEST_F(ModulePresetActions, OnAGroupLinkAPresetOfAnotherResolutionIsRefused) {
    Current(0x88, 0);
    WritePreset(Mirror(kMaster) + "Wide.N08");
    // A second module on the link, in mode 0 like the master, gives the group check something to
    // compare the preset with.
    Module(3, 0x88).B_OutputMode[0] = 0;
    G_LinkInUse[kLink] = 1;
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    // The master is in mode 9 only while the file is written and goes back to 0 straight after.
    // The modules then agree with each other, and only the file differs.
    G_Module[kLink][kMaster].B_OutputMode[0] = 9; // the file is written in mode 9
    WritePreset(Mirror(kMaster) + "Wide.N08");
    G_Module[kLink][kMaster].B_OutputMode[0] = 0;
    // Listed with false so that the file just written in mode 9 stays as it is.
    AddModuleFile("Wide.N08", false);
    answers_.Push(IDOK);
    const INT_PTR result = Run(0, 0x88, [&](D& d) {
        Press(d, CellCentre(d, 0));
        guikit::Click(&d, IDOK);
        EXPECT_TRUE(d.IsWindowVisible());
        // The refused OK left the dialog open, so Cancel is needed to end the run, and its code is
        // the result checked below.
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Messages(), std::vector<std::string>{"The Resolution is differently for others!!"});
    // The same file is accepted once the link is no longer marked as in use, which shows that the
    // refusal came from the group check and not from the file.
    G_LinkInUse[kLink] = 0;
    EXPECT_EQ(Run(0, 0x88,
                  [&](D& d) {
                      Press(d, CellCentre(d, 0));
                      guikit::Click(&d, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(path_, Mirror(kMaster) + "Wide.N08");
}

TEST_F(ModulePresetActions, OpenWithNothingChosenEndsWithAnEmptyPath) {
    Current(8);
    PcFiles(2);
    // IDOK alone does not mean that a file was chosen; a caller also has to look for an empty
    // path.
    EXPECT_EQ(Run(0, 8, [&](D& d) { guikit::Click(&d, IDOK); }), IDOK);
    EXPECT_EQ(path_, "");
    EXPECT_TRUE(answers_.Asked().empty());
}

TEST_F(ModulePresetActions, DeleteRemovesTheEntryAndTheFile) {
    Current(0x88);
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    for (const char* name : {"One.N08", "Two.N08", "Three.N08"})
        AddModuleFile(name);
    // Gives the last entry a state of its own, so that the test can see the state move together
    // with the name when the gap closes.
    G_PresetFileState[kLink][kMaster][0][2] = 2;
    // Answers are used in the order they are queued: the first Delete is cancelled, the second
    // confirmed.
    answers_.Push(IDCANCEL);
    answers_.Push(IDOK);
    Run(0, 0x88, [&](D& d) {
        Press(d, CellCentre(d, 1));
        guikit::Click(&d, D::IDC_DELETE); // Cancel
        // Cancel changes nothing and keeps the selection, which is why the second click asks about
        // 'Two' again.
        EXPECT_EQ(Count(), 3);
        guikit::Click(&d, D::IDC_DELETE);
        EXPECT_EQ(d.m_nFileCount, 2);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "") << "refreshed";
        guikit::SaveScreenshot(&d, "module_preset_after_delete");
    });
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Are you sure you want to delete 'Two'?",
                                                    "Are you sure you want to delete 'Two'?"}));
    EXPECT_EQ(answers_.Asked()[0].caption, "File Delete");
    EXPECT_EQ(Count(), 2);
    // Entries behind the removed one move up by one: Three.N08 goes from index 2 to 1 with its
    // state 2, and the freed last name is cleared.
    EXPECT_EQ(G_PresetFileNames[kLink][kMaster][0][1], "Three.N08");
    EXPECT_EQ(G_PresetFileState[kLink][kMaster][0][1], 2);
    EXPECT_EQ(G_PresetFileNames[kLink][kMaster][0][2], "");
    EXPECT_EQ(G_FileListDirty[kLink][kMaster][0], 1) << "the module's copy goes with the next sync";
    EXPECT_FALSE(std::filesystem::exists(Mirror(kMaster) + "Two.N08"));
    EXPECT_TRUE(std::filesystem::exists(Mirror(kMaster) + "One.N08"));
}

TEST_F(ModulePresetActions, DeleteGuardsLatestAndAsksAboutAnEmptyPcName) {
    Current(0x88);
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    AddModuleFile("One.N08");
    Run(1, 0x88, [&](D& d) {
        guikit::Click(&d, D::IDC_DELETE); // empty: nothing
        d.SetDlgItemText(D::IDC_FILE_NAME, "Latest");
        guikit::Click(&d, D::IDC_DELETE);
        d.SetDlgItemText(D::IDC_FILE_NAME, "One"); // typed, not chosen: asked, nothing removed
        answers_.Push(IDOK);
        guikit::Click(&d, D::IDC_DELETE);
    });
    // Three clicks give two boxes, since an empty name in module-file mode is passed over without
    // a question.
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Can't Delete Latest!!", "Are you sure you want to delete 'One'?"}));
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(std::filesystem::exists(Mirror(kMaster) + "One.N08"));

    // With the setting at 0 the same module type lists PC files. There an empty name is still
    // asked about, but confirming it removes nothing.
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "0");
    PcFiles(1);
    answers_.Push(IDOK);
    Run(0, 0x88, [&](D& d) {
        guikit::Click(&d, D::IDC_DELETE);
        EXPECT_EQ(d.m_nFileCount, 1);
    });
    EXPECT_EQ(Messages(2), std::vector<std::string>{"Are you sure you want to delete ''?"});
    EXPECT_TRUE(std::filesystem::exists(DataFolder() + "File0.N08"));
}

TEST_F(ModulePresetActions, LoadLatestStateFileChoosesTheMirrorsLatest) {
    Current(0x88);
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    AddModuleFile("One.N08");
    // The file has to be in the mirror before the dialog opens, or the Latest box is not offered.
    WritePreset(Mirror(kMaster) + "Latest.N08");
    const INT_PTR result = Run(0, 0x88, [&](D& d) {
        ASSERT_TRUE(Enabled(d, D::IDC_LOAD_LATEST));
        guikit::Click(&d, D::IDC_LOAD_LATEST);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_LOAD_LATEST), BST_CHECKED);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "Latest");
        EXPECT_EQ(d.m_strSelectedPath, Mirror(kMaster) + "Latest.N08");
        guikit::Click(&d, D::IDC_LOAD_LATEST); // a second click keeps it
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_LOAD_LATEST), BST_CHECKED);
        EXPECT_EQ(d.m_strSelectedPath, Mirror(kMaster) + "Latest.N08");
        // Lets the event loop run before the model text is read.
        guikit::ProcessEvents(30);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_MODEL), "ZOL-Duxel");
        guikit::SaveScreenshot(&d, "module_preset_latest");
        // Choosing a cell and choosing Latest exclude each other: the press clears the box, and
        // the next click on the box takes the choice back before OK.
        Press(d, CellCentre(d, 0));
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_LOAD_LATEST), BST_UNCHECKED);
        guikit::Click(&d, D::IDC_LOAD_LATEST);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(path_, Mirror(kMaster) + "Latest.N08");
}

} // namespace

namespace {

using namespace module_preset_test;

// On link 2 the list, the writer and the dialog name one mirror folder: the one of the module's own link.
TEST_F(ModulePresetActions, OnLinkTwoTheListAndTheWriterShareTheLinksMirrorFolder) {
    constexpr int kLink2 = 2;
    tmodule& m = G_Module[kLink2][kMaster];
    m.I_Style = 0x88;
    m.B_SubIdCount = 1;
    // These two globals name the current link and module. The fixture's usual link is not used
    // here, so both are set by hand.
    G_V.G_nCom = kLink2;
    G_V.G_nID = kMaster;
    std::string folder;
    GetModuleTempFolder(0x88, kMaster, 0, &folder);
    // The later paths are built from this folder, so the test stops here if it is not the expected
    // one.
    ASSERT_NE(folder.find("ZOL82_1"), std::string::npos) << folder;
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    // An empty list makes the save take index 0, the entry checked below.
    Imbeded_nFile[kLink2][kMaster][0] = 0;
    Run(1, 0x88, [&](D& d) { EXPECT_TRUE(SaveAs(d, "Two")); });
    EXPECT_EQ(Imbeded_nFile[kLink2][kMaster][0], 1);
    EXPECT_EQ(G_PresetFilePaths[kLink2][kMaster][0][0], folder + "Two.N08");
    EXPECT_EQ(StoredName(folder + "Two.N08"), "Two.N08");
    Run(0, 0x88, [&](D& d) {
        d.OnLoadLatest(); // the box is offered only when that file exists
        EXPECT_EQ(d.m_strSelectedPath, folder + "Latest.N08");
    });
    // The tables are global and outlive the test, so the entry made on link 2 is emptied for the
    // tests that follow.
    Imbeded_nFile[kLink2][kMaster][0] = 0;
    G_PresetFileNames[kLink2][kMaster][0][0].clear();
    G_PresetFilePaths[kLink2][kMaster][0][0].clear();
    G_PresetFileState[kLink2][kMaster][0][0] = 0;
}

} // namespace

} // namespace module_preset_actions_tests
