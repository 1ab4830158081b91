// Bringing the module's preset files in line with the PC's list, and deleting presets, at the emulated
// module over loopback TCP and over a pseudo-terminal.
#include <cstdlib>
#include <filesystem>

#include "common/serial_line.h"
#include "presets_fixture.h"

namespace presets_test::module_file_sync_tests {
namespace {

namespace fs = std::filesystem;

// The file operations that change the module: writes (0) and deletes (2).
std::vector<std::string> Changes(zolemu::Emulator& emu) {
    std::vector<std::string> out;
    // Each operation is a text that starts with its code and a blank, so a prefix test is enough,
    // and "0 P" is kept while reads fall out. The order of the traffic is preserved, which lets
    // the tests check that deletes come before writes.
    for (const std::string& op : FileOps(emu))
        if (op.rfind("0 ", 0) == 0 || op.rfind("2 ", 0) == 0) out.push_back(op);
    return out;
}

class ModuleFileSync : public PresetsTest {
  protected:
    // A class-3 ZOL-8000 holding "Latest", "System.agi", P and R; the PC lists P and Q, marked changed.
    void SetUp() override {
        PresetsTest::SetUp();
        Module(17, 0x20120101);
        // The module's bytes differ from those the PC gets below, so the content of P shows
        // afterwards whether it was really rewritten. R is on the module alone and Q on the PC
        // alone.
        for (const char* name : {"Latest", "System.agi", "P", "R"})
            link.store->SetFile(kId, name, {0x01, 0x02});
        WriteFile(Mirror(0) + "P", {0x0A, 0x0B, 0x0C});
        WriteFile(Mirror(0) + "Q", {0x0D});
        List(0, {{"P", 2}, {"Q", 3}});
        // The mark is what makes a sync do anything; without it SyncModuleFileList returns without
        // module traffic.
        G_FileListDirty[kLink][kId][0] = 1;
        // Comes last, so that traffic from the setup can't appear among the changes a test counts.
        link.emu->ClearRecords();
    }
};

// R goes because the list doesn't name it. "Latest" and "System.agi" aren't listed either but are
// spared. P is written although the module already has one, since a sync doesn't rely on the copy
// there.
TEST_F(ModuleFileSync, StraysGoThenEveryListedFileIsWritten) {
    Wnd().SyncModuleFileList(kId, 0);
    EXPECT_EQ(Changes(*link.emu), (std::vector<std::string>{"2 R", "0 P", "0 Q"}));
    EXPECT_EQ(link.store->FileNames(kId), (std::vector<std::string>{"Latest", "P", "Q", "System.agi"}));
    EXPECT_EQ(link.store->File(kId, "P"), (std::vector<BYTE>{0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(G_FileListDirty[kLink][kId][0], 0) << "the module agrees with the list now";
    EXPECT_TRUE(answers_.Asked().empty());

    // Not marked: no module traffic.
    link.emu->ClearRecords();
    Wnd().SyncModuleFileList(kId, 0);
    EXPECT_TRUE(FileOps(*link.emu).empty());
}

// The list has "Q" and the module "q". The search for strays ignores case, so "q" isn't deleted,
// but "Q" is still written and the module ends up with both names.
TEST_F(ModuleFileSync, AModuleNameDifferingOnlyInCaseIsKept) {
    link.store->SetFile(kId, "q", {0x07});
    Wnd().SyncModuleFileList(kId, 0);
    EXPECT_EQ(Changes(*link.emu), (std::vector<std::string>{"2 R", "0 P", "0 Q"}));
    EXPECT_TRUE(link.store->File(kId, "q").has_value());
}

// Without a complete listing the strays can't be known, so the sync must stop before any write.
// The mark stays at 1 and the next sync starts over.
TEST_F(ModuleFileSync, AFailedListingWritesNothing) {
    link.store->FailListingStep(2);
    Wnd().SyncModuleFileList(kId, 0);
    for (const std::string& op : FileOps(*link.emu))
        EXPECT_NE(op.rfind("0 ", 0), 0u) << op;
    EXPECT_EQ(G_FileListDirty[kLink][kId][0], 1);
}

// P is still in the list, so the module's copy isn't taken for a stray. One box reports the file,
// the loop goes on to Q, and the mark stays because the two sides don't agree yet.
TEST_F(ModuleFileSync, AnUnreadablePCFileIsReportedAndTheNextWritten) {
    fs::remove(Mirror(0) + "P");
    Wnd().SyncModuleFileList(kId, 0);
    EXPECT_EQ(Changes(*link.emu), (std::vector<std::string>{"2 R", "0 Q"}));
    ASSERT_EQ(answers_.Asked().size(), 1u);
    EXPECT_EQ(answers_.Asked()[0].text, Mirror(0) + "P\nUnable to read file.");
    EXPECT_EQ(answers_.Asked()[0].caption, "Error");
    EXPECT_EQ(answers_.Asked()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(G_FileListDirty[kLink][kId][0], 1) << "kept for the next sync";
}

// One refusal is made good by the repeat: P appears twice and the mark is cleared. With two
// refusals the repeat fails as well, so the mark remains, though Q is still written.
TEST_F(ModuleFileSync, ARefusedWriteIsRepeatedOnceAndKeepsTheMark) {
    link.store->RefuseWriteData(1);
    Wnd().SyncModuleFileList(kId, 0);
    EXPECT_EQ(Changes(*link.emu), (std::vector<std::string>{"2 R", "0 P", "0 P", "0 Q"}));
    EXPECT_EQ(G_FileListDirty[kLink][kId][0], 0);

    // The first sync cleared the mark, so it has to be set again. R is gone by then, which is why
    // the second list of changes has no "2 R".
    G_FileListDirty[kLink][kId][0] = 1;
    link.emu->ClearRecords();
    link.store->RefuseWriteData(2);
    Wnd().SyncModuleFileList(kId, 0);
    EXPECT_EQ(Changes(*link.emu), (std::vector<std::string>{"0 P", "0 P", "0 Q"}));
    EXPECT_EQ(G_FileListDirty[kLink][kId][0], 1);
}

// The same sync over a pseudo-terminal as COM 3.
TEST_F(ModuleFileSync, OverASerialLine) {
    constexpr int kCom = 3;
    // The model needs the emulator and the store needs both, so they are declared in this order
    // and destroyed in reverse. They are separate from the fixture's link, which plays no part
    // here.
    zolemu::Emulator emu;
    zolemu::ModuleModel model(emu);
    zolemu::FlashStore store(emu, model);
    ASSERT_TRUE(PlugSerialLine(emu, kCom));
    CZOL_Net& net = G_ZOLNet[kCom];
    ASSERT_TRUE(OpenSerialLine(net, kCom, 115200));
    net.m_ComPort = kCom;
    net.m_IsOnline = 1;
    net.m_Style[kId] = 13;
    store.SetStyle(kId, 13);
    // This style has "Module.sys" in place of "System.agi", and it must be spared in the same way.
    for (const char* name : {"Latest", "Module.sys", "P", "R"})
        store.SetFile(kId, name, {0x01});

    // SyncModuleFileList takes no link argument and works on the current one, so the selection has
    // to move to the COM port first.
    G_V.G_nCom = kCom;
    G_Module[kCom][kId].I_Style = 13;
    G_Module[kCom][kId].B_SubIdCount = 1;
    const std::string folder = PresetMirrorFolder(kCom, kId, 0);
    WriteFile(folder + "P", {0x0A});
    WriteFile(folder + "Q", {0x0B, 0x0C});
    // The list is entered straight into the tables of this link: the names from row 0 on, then
    // their number, then the mark.
    G_PresetFileNames[kCom][kId][0][0] = "P";
    G_PresetFileNames[kCom][kId][0][1] = "Q";
    Imbeded_nFile[kCom][kId][0] = 2;
    G_FileListDirty[kCom][kId][0] = 1;
    Wnd().SyncModuleFileList(kId, 0);
    EXPECT_EQ(Changes(emu), (std::vector<std::string>{"2 R", "0 P", "0 Q"}));
    EXPECT_EQ(store.File(kId, "Q"), (std::vector<BYTE>{0x0B, 0x0C}));
    EXPECT_EQ(G_FileListDirty[kCom][kId][0], 0);
    EXPECT_TRUE(answers_.Asked().empty());

    // These are globals that outlive the test. The port is closed while the emulator at its other
    // end still exists, and the selection returns to the fixture's link.
    net.CloseCOM();
    net.m_Style[kId] = 0;
    Imbeded_nFile[kCom][kId][0] = 0;
    G_V.G_nCom = kLink;
}

using DeletePresets = PresetsTest;

// The group index counts from 0 and the extension from 1, so group 1 means ".GP2". "E.GP12" stays,
// which shows that the whole extension is compared. A and B lie next to each other, so a walk that
// skipped a row after removing one would leave B behind.
TEST_F(DeletePresets, GroupFilesOfOneGroupGoOnBothSides) {
    Module(19, 0x20090101, 1);
    const std::vector<std::pair<std::string, int>> rows{
        {"A.GP2", 0}, {"B.GP2", 0}, {"C.GP1", 0}, {"D.GP2", 0}, {"E.GP12", 0}};
    List(0, rows);
    for (const auto& [name, state] : rows)
        WriteFile(Mirror(0) + name, {0x01});
    // A deliberately wrong count: the 2 at the end, five rows less three, can only come from the
    // deletion setting it anew.
    G_ModuleFileCount[kLink][kId][0] = 9;
    Wnd().DeleteGroupPresetFiles(1, kId, 0);
    EXPECT_EQ(Listed(0), (std::vector<std::string>{"C.GP1", "E.GP12"}));
    EXPECT_EQ(Changes(*link.emu), (std::vector<std::string>{"2 A.GP2", "2 B.GP2", "2 D.GP2"}));
    EXPECT_FALSE(fs::exists(Mirror(0) + "A.GP2"));
    EXPECT_FALSE(fs::exists(Mirror(0) + "B.GP2"));
    EXPECT_TRUE(fs::exists(Mirror(0) + "C.GP1"));
    EXPECT_EQ(G_ModuleFileCount[kLink][kId][0], 2);
    EXPECT_EQ(G_PresetFileNames[kLink][kId][0][2], "") << "the freed rows are cleared";

    // Other types return at once.
    link.emu->ClearRecords();
    // The same rows and the same call on type 17 must change neither the list nor the module.
    Module(17, 0x20120101, 1);
    List(0, rows);
    Wnd().DeleteGroupPresetFiles(1, kId, 0);
    EXPECT_EQ(Listed(0).size(), rows.size());
    EXPECT_TRUE(FileOps(*link.emu).empty());
}

TEST_F(DeletePresets, UnusedPresetsGoButLatestAndTheSystemFiles) {
    const std::vector<std::pair<std::string, int>> rows{
        {"Latest.GP1", 0}, {"P", 0}, {"Module.sys", 0}, {"Q", 2}, {"Software.inf", 0}};
    // The board class decides how far the deletion reaches. The PC's files go in both passes, but
    // only class 3 has them deleted from the module and taken off the list. The rows and files are
    // set up anew each time because the first pass removes them.
    for (int boardClass : {3, 1}) {
        SCOPED_TRACE(boardClass);
        link.emu->ClearRecords();
        Module(17, 0x20120101, 1, boardClass);
        List(0, rows);
        for (const auto& [name, state] : rows)
            WriteFile(Mirror(0) + name, {0x01});
        link.store->SetFile(kId, "P", {0x01});
        link.store->SetFile(kId, "Q", {0x01});
        Wnd().DeleteUnusedPresetFiles(kId, 0);
        EXPECT_FALSE(fs::exists(Mirror(0) + "P"));
        EXPECT_FALSE(fs::exists(Mirror(0) + "Q"));
        EXPECT_TRUE(fs::exists(Mirror(0) + "Latest.GP1"));
        EXPECT_TRUE(fs::exists(Mirror(0) + "Module.sys"));
        if (boardClass == 3) {
            EXPECT_EQ(Changes(*link.emu), (std::vector<std::string>{"2 P", "2 Q"}));
            EXPECT_EQ(Listed(0), (std::vector<std::string>{"Latest.GP1", "Module.sys", "Software.inf"}));
        } else {
            EXPECT_TRUE(FileOps(*link.emu).empty());
            EXPECT_EQ(Listed(0).size(), rows.size()) << "the list stays as it was";
        }
    }
    EXPECT_TRUE(answers_.Asked().empty());
}

// A failed delete doesn't stop the walk: P is reported once and Q is still removed. Both entries
// leave the list, so the mark is the only trace of the failure.
TEST_F(DeletePresets, AFailedModuleDeleteIsReportedAndMarksTheList) {
    Module(17, 0x20120101, 1, 2);
    List(0, {{"P", 0}, {"Q", 0}});
    link.store->SetFile(kId, "Q", {0x01}); // P is not on the module: its delete fails
    Wnd().DeleteUnusedPresetFiles(kId, 0);
    ASSERT_EQ(answers_.Asked().size(), 1u);
    EXPECT_EQ(answers_.Asked()[0].text, "P preset file delete data failure");
    EXPECT_EQ(answers_.Asked()[0].caption, "Error");
    EXPECT_EQ(answers_.Asked()[0].flags & MB_ICONMASK, MB_ICONHAND);
    EXPECT_TRUE(Listed(0).empty()) << "the entry goes all the same";
    EXPECT_EQ(G_FileListDirty[kLink][kId][0], 1) << "the next sync removes what is left";
}

// Here the file does exist and stays on the module after the refusal. With the mark set and the
// name off the list, a later sync finds Q as a stray and deletes it.
TEST_F(DeletePresets, ADeleteTheModuleRefusesIsReportedAndMarksTheList) {
    Module(17, 0x20120101, 1, 2);
    List(0, {{"Q", 0}});
    link.store->SetFile(kId, "Q", {0x01});
    link.store->RefuseDeletes(1, 0xFF);
    Wnd().DeleteUnusedPresetFiles(kId, 0);
    ASSERT_EQ(answers_.Asked().size(), 1u);
    EXPECT_EQ(answers_.Asked()[0].text, "Q preset file delete data failure");
    EXPECT_EQ(G_FileListDirty[kLink][kId][0], 1);
}

TEST_F(DeletePresets, OlderTEQWalksTheOutputsThatAnswerForThemselves) {
    tmodule& m = Module(19, 0x20070101, 3);
    // Output 1 now belongs to sub-ID 0. The call below passes sub-ID 1, yet outputs 0 and 2 are
    // cleaned and output 1 is left alone.
    m.B_TEQInNSid[1] = 0;
    List(0, {{"A.GP1", 0}});
    List(1, {{"B.GP2", 0}});
    List(2, {{"C.GP3", 0}, {"Latest.GP3", 0}});
    for (const char* name : {"A.GP1", "B.GP2", "C.GP3", "Latest.GP3"})
        WriteFile(Mirror(0) + name, {0x01});
    link.store->SetFile(kId, "A.GP1", {0x01});
    link.store->SetFile(kId, "C.GP3", {0x01});
    Wnd().DeleteUnusedPresetFiles(kId, 1);
    EXPECT_EQ(Changes(*link.emu), (std::vector<std::string>{"2 A.GP1", "2 C.GP3"}));
    EXPECT_TRUE(Listed(0).empty());
    EXPECT_EQ(Listed(1), (std::vector<std::string>{"B.GP2"})) << "sub-ID 1 answers on sub-ID 0";
    EXPECT_EQ(Listed(2), (std::vector<std::string>{"Latest.GP3"}));
    EXPECT_TRUE(fs::exists(Mirror(0) + "B.GP2"));
    // Picks the delete commands, code 2, out of the valid frames that aren't raw data. Byte 2
    // shifts the position of the sub-ID: a value of 5 puts it at byte 10, so the frame must hold
    // at least 11 bytes.
    for (const auto& f : link.emu->Frames())
        if (f.valid && !f.rawData && f.group == 0x0F && f.data.size() > 5u + f.data[2] && f.data[1] == 2) {
            EXPECT_EQ(f.data[5 + f.data[2]], 0) << "sub-ID 0 in the module commands";
        }
}

} // namespace
} // namespace presets_test::module_file_sync_tests
