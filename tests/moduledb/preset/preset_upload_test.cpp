// Preset and system files from the PC mirror to a module: deletions, marked uploads, the system files in
// the module's byte order, the burn, the RUV-8004 tally reset, refused writes and a dropped link.
#include <gtest/gtest.h>

#include <chrono>

#include "../mirror/mirror_fixture.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_upload.h"

namespace mirror_test::preset_upload_tests {
namespace {

// Runs UploadModulePresets against an emulated module and checks the files, burns and messages
// that result. Rows sets up the two lists that the upload compares: the PC's files with their
// states, and the names on the module. In these tests, state 0 means in step, while rows in state
// 2 or 3 are sent and drop to 0 once the module has accepted them. Frames, burns and texts add up
// over several runs in one test unless ClearRecords is called.
class Upload : public MirrorLink {
  protected:
    // The globals set by these tests are cleared before the base class takes its own set-up down.
    void TearDown() override {
        G_LinkInUse[kLink] = 0;
        G_IsSystem_agi = 0;
        G_CurGroup = {};
        ResetGroupTable();
        MirrorLink::TearDown();
    }
    // Rows of the output: the PC's names with their states, and the names on the module.
    void Rows(int id, int sid, const std::vector<std::pair<std::string, int>>& pc,
              const std::vector<std::string>& onModule) {
        // Name and state share the index j. Entries past the new size keep their old content, so
        // the counts set below decide how much is valid.
        for (size_t j = 0; j < pc.size(); ++j) {
            G_PresetFileNames[kLink][id][sid][j] = pc[j].first;
            G_PresetFileState[kLink][id][sid][j] = pc[j].second;
        }
        Imbeded_nFile[kLink][id][sid] = static_cast<int>(pc.size());
        for (size_t j = 0; j < onModule.size(); ++j)
            G_ModuleFileNames[kLink][id][sid][j] = onModule[j];
        G_ModuleFileCount[kLink][id][sid] = static_cast<int>(onModule.size());
    }
    int Run(int id, int sid, int type, int count = -1, int withSystemAgi = 1) {
        // A negative count stands for all rows that Rows has set for this output.
        if (count < 0) count = Imbeded_nFile[kLink][id][sid];
        return UploadModulePresets(kLink, id, sid, count, type, 1, 1, withSystemAgi);
    }
    // The sub-ID byte of the write header of a file (boards that carry one).
    int WriteSid(const std::string& name) {
        // The name starts at byte 5 of the write header and its length is in byte 2. For
        // "Module.sys", with 10 characters, the sub-ID is byte 15. The result is -1 if the frame
        // ends with the name and -2 if no write of that file was seen.
        for (const auto& f : emu->Frames())
            if (f.valid && f.data.size() > 6 && f.data[0] == 0x10 && f.data[1] == 0 &&
                f.data[2] == name.size() &&
                std::string(f.data.begin() + 5, f.data.begin() + 5 + static_cast<long>(name.size())) == name)
                return f.data.size() > 5 + name.size() ? f.data[5 + name.size()] : -1;
        return -2;
    }
    // The bytes 0x01 0x52 read as 338 in big-endian order; a little-endian module sends the same
    // number as 0x52 0x01.
    static int Word(const Bytes& f, size_t at, bool little) {
        return little ? f[at] | (f[at + 1] << 8) : (f[at] << 8) | f[at + 1];
    }
};

TEST_F(Upload, GroupedLinkSendsMarkedFilesDeletesDroppedOnesAndTheSystemFiles) {
    tmodule& m = Module(2, 17, 0x20090101, 3);
    m.B_ImageCount[0] = 5;
    const BYTE speakers[4] = {1, 2, 3, 4};
    std::memcpy(m.B_SpeakerID, speakers, 4);
    G_LinkInUse[kLink] = 1;
    const std::string folder = Folder(17, 2);
    WritePc(folder + "A.GP2", HeaderFile(100, 1));
    WritePc(folder + "N.GP2", HeaderFile(60, 2));
    WritePc(folder + "Same.GP2", HeaderFile(60, 3));
    // Its length and checksum words stay 0 here, so correct ones on the module must come from the
    // upload.
    Bytes sys(164, 0);
    sys[8] = 0x77; // total process count as the module holds it
    sys[100] = 0x42;
    WritePc(folder + "Module.sys", sys);
    // The rows cover a changed file, one in step, a new one and one whose PC file does not exist.
    // Old.GP2 is on the module alone, which makes it the one to delete.
    Rows(2, 0, {{"A.GP2", 2}, {"Same.GP2", 0}, {"N.GP2", 3}, {"Gone.GP2", 2}},
         {"A.GP2", "Same.GP2", "Old.GP2"});

    ASSERT_EQ(Run(2, 0, 17), 1);
    EXPECT_EQ(FileOps(2), (std::vector<std::string>{"Old.GP2"}));
    // Marked presets go out in row order, and the system files follow them.
    EXPECT_EQ(FileOps(0),
              (std::vector<std::string>{"A.GP2", "N.GP2", "Module.sys", "System.agi", "Software.inf"}));
    EXPECT_EQ(store->File(2, "A.GP2"), ReadPc(folder + "A.GP2"));
    EXPECT_EQ(store->File(2, "N.GP2"), ReadPc(folder + "N.GP2"));
    EXPECT_EQ(Burns(), 1);

    const Bytes moduleSys = *store->File(2, "Module.sys");
    ASSERT_EQ(moduleSys.size(), 164u);
    EXPECT_EQ(moduleSys[8], 0x77) << "the total process count is kept";
    EXPECT_EQ(moduleSys[100], 0x42);
    // The checksum leaves out the first four bytes, which hold the length and the checksum itself:
    // 164 - 4 = 160.
    EXPECT_EQ(Word(moduleSys, 2, false), ctrl_zol::CRC16(moduleSys.data() + 4, 160));
    EXPECT_EQ(ReadPc(folder + "Module.sys"), sys) << "the mirror copy is not rewritten";
    EXPECT_EQ(ReadPc(folder + "System.agi"), *store->File(2, "System.agi"));

    const Bytes inf = *store->File(2, "Software.inf");
    ASSERT_EQ(inf.size(), 338u);
    EXPECT_EQ(Word(inf, 0, false), 338);
    EXPECT_EQ(Word(inf, 2, false), ctrl_zol::CRC16(inf.data() + 4, 334));
    EXPECT_EQ(inf[4], 1);
    EXPECT_EQ(Bytes(inf.begin() + 23, inf.begin() + 27), Bytes(speakers, speakers + 4));

    const int* state = G_PresetFileState[kLink][2][0];
    EXPECT_EQ(state[0], 0);
    EXPECT_EQ(state[2], 0);
    EXPECT_EQ(state[3], 2) << "a file missing from the mirror stays marked";
    // The module's list now follows the PC's rows: N.GP2 has taken row 2, where Old.GP2 stood, and
    // the count is that of the four rows.
    EXPECT_EQ(G_ModuleFileNames[kLink][2][0][2], "N.GP2");
    EXPECT_EQ(G_ModuleFileCount[kLink][2][0], 4);
    EXPECT_EQ(progress.errors, (std::vector<std::string>{"E:" + folder + "Gone.GP2\nUnable to read file."}));
    EXPECT_EQ(progress.ranges.front(), std::make_pair(0, 2)) << "rows in state 3 are not counted";
    // IDs are shown to the user from 1, so module 2 appears as ID:3.
    EXPECT_EQ(progress.status.back(), "Writing Preset Files to Module IP: 127.0.0.9 / ID:3  Flash!!");
    EXPECT_EQ(progress.files.back(), "Waiting...");
}

TEST_F(Upload, SystemFilesGoOutInTheModulesByteOrder) {
    struct Case {
        int type, sid;
        size_t moduleSys;
    };
    for (const Case c : {Case{18, 0, 330}, Case{20, 2, 146}}) {
        SCOPED_TRACE(c.type);
        // Burns() is expected to be 1 in both passes, so the records of the first must not carry
        // over.
        emu->ClearRecords();
        tmodule& m = Module(c.type == 18 ? 4 : 6, c.type, 0x20090101, 3);
        const int id = c.type == 18 ? 4 : 6;
        m.B_SubIdCount = 4;
        m.B_SubIdMask = 0x0F;
        m.B_ImageCount[c.sid] = 5;
        const std::string folder = Folder(c.type, id, c.sid);
        Bytes sys(c.moduleSys, 0);
        sys[8] = 0x66;
        WritePc(folder + "Module.sys", sys);
        // The link in use: the table is built, yet not sent. The mirror keeps the module's own, as start-up
        // mirrored it.
        G_LinkInUse[kLink] = 1;
        const Bytes modulesTable = HeaderFile(60, 7, true);
        WritePc(folder + "System.agi", modulesTable);
        Rows(id, c.sid, {{"P.GP4", 2}}, {"P.GP4"});
        WritePc(folder + "P.GP4", HeaderFile(40, 5, true));
        // The last argument, 0, keeps System.agi from going to the module, although the link is in
        // use.
        ASSERT_EQ(Run(id, c.sid, c.type, -1, 0), 1);
        EXPECT_EQ(ReadPc(folder + "System.agi"), modulesTable)
            << "the mirror keeps the module's table when the new one does not go to the module";

        const Bytes inf = *store->File(id, "Software.inf");
        EXPECT_EQ(Word(inf, 0, true), 338);
        EXPECT_EQ(Word(inf, 2, true), ctrl_zol::CRC16(inf.data() + 4, 334));
        const Bytes out = *store->File(id, "Module.sys");
        ASSERT_EQ(out.size(), c.moduleSys);
        EXPECT_EQ(Word(out, 0, true), static_cast<int>(c.moduleSys));
        // Both the length and the checksum are little-endian here, and the checksum covers 330 - 4
        // = 326 or 146 - 4 = 142 bytes.
        EXPECT_EQ(Word(out, 2, true), ctrl_zol::CRC16(out.data() + 4, static_cast<int>(c.moduleSys) - 4));
        EXPECT_EQ(out[8], 0x66);
        EXPECT_FALSE(store->File(id, "System.agi")) << "without System.agi for the module";
        if (c.type == 20) {
            EXPECT_EQ(WriteSid("Module.sys"), c.sid);
        }
        EXPECT_EQ(Burns(), 1);
    }
}

TEST_F(Upload, PlainLinkSendsNoSystemFileButBurnsAfterADeletion) {
    Module(1, 8, 0x20090101, 1);
    Rows(1, 0, {{"A.N08", 0}}, {"A.N08", "B.N08"});
    ASSERT_EQ(Run(1, 0, 8), 1);
    EXPECT_EQ(FileOps(2), (std::vector<std::string>{"B.N08"}));
    EXPECT_TRUE(FileOps(0).empty());
    EXPECT_EQ(Burns(), 1);

    emu->ClearRecords();
    // The first run also brought the module's name list up to date, so B.N08 is not deleted twice
    // and no burn follows.
    ASSERT_EQ(Run(1, 0, 8), 1); // now in step: nothing to do
    EXPECT_TRUE(emu->Frames().empty());
}

TEST_F(Upload, AWriteRefusedTwiceKeepsItsMarkAndTheTallyIsReset) {
    tmodule& m = Module(3, 0x8F, 0x20090101, 1);
    m.B_GroupIndex[0] = 3;
    G_CurGroup.current = 3;
    // The group has two members, and the module under test, ID 3, is the second of them.
    G_GroupHeader.memberCount[3] = 2;
    G_GroupMember[3][0].id = 7;
    G_GroupMember[3][0].group = 3;
    G_GroupMember[3][1].id = 3;
    G_GroupMember[3][1].group = 3;
    const std::string folder = Folder(0x8F, 3);
    WritePc(folder + "X.GP3", HeaderFile(80, 1));
    WritePc(folder + "Y.GP3", HeaderFile(80, 2));
    Rows(3, 0, {{"X.GP3", 2}, {"Y.GP3", 3}}, {"X.GP3"});
    // Two refusals use up both tries for X.GP3, so Y.GP3 goes through and the burn still takes
    // place.
    store->RefuseWriteData(2);

    ASSERT_EQ(Run(3, 0, 0x8F), 1);
    EXPECT_EQ(progress.errors, (std::vector<std::string>{"H:X.GP3 preset file save data failure"}));
    EXPECT_EQ(G_PresetFileState[kLink][3][0][0], 2) << "not marked as uploaded";
    EXPECT_EQ(G_PresetFileState[kLink][3][0][1], 0);
    EXPECT_FALSE(store->File(3, "X.GP3"));
    EXPECT_EQ(store->File(3, "Y.GP3"), ReadPc(folder + "Y.GP3"));
    EXPECT_EQ(Burns(), 1);
    EXPECT_EQ(store->Texts(), (std::vector<std::string>{"zt 040200 1 0", "zt 040200 2 0", "zt 040200 3 0"}));

    // The GPI mode that keeps the tally: no reset.
    m.B_GPI[3] = 0x10;
    G_PresetFileState[kLink][3][0][0] = 0;
    // A name that the PC does not have gives the second run a file to delete, so it has work to do
    // even though no row is marked.
    G_ModuleFileNames[kLink][3][0][1] = "Z.GP3";
    G_ModuleFileCount[kLink][3][0] = 3;
    ASSERT_EQ(Run(3, 0, 0x8F), 1);
    // Texts add up over both runs, so a count still at 3 means that the second run sent none.
    EXPECT_EQ(store->Texts().size(), 3u);
}

TEST_F(Upload, ANewFileWhoseUploadFailedIsNotTakenForAModuleFile) {
    Module(3, 4, 0x20090101, 1);
    const std::string folder = Folder(4, 3);
    WritePc(folder + "New.N04", HeaderFile(80, 1));
    Rows(3, 0, {{"New.N04", 3}}, {"Stale.N04"});
    store->RefuseWriteData(2);
    ASSERT_EQ(Run(3, 0, 4), 1);
    EXPECT_EQ(G_PresetFileState[kLink][3][0][0], 3);
    // Row 0 of the module's list stays blank: it names neither the deleted Stale.N04 nor the file
    // that never arrived.
    EXPECT_EQ(G_ModuleFileNames[kLink][3][0][0], "");
    EXPECT_EQ(FileOps(2), (std::vector<std::string>{"Stale.N04"}));
}

TEST_F(Upload, ADroppedLinkEndsTheUploadWithinItsTimeouts) {
    Module(3, 0x8F, 0x20090101, 3);
    const std::string folder = Folder(0x8F, 3);
    WritePc(folder + "X.GP1", HeaderFile(80, 1));
    WritePc(folder + "Module.sys", Bytes(263, 0));
    Rows(3, 0, {{"X.GP1", 2}}, {"X.GP1"});
    store->DropOnNextWriteData();
    // A steady clock is not moved by changes of the system time, so the limit measures real
    // waiting.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run(3, 0, 0x8F), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The file is still marked, so a later upload can send it again.
    EXPECT_EQ(G_PresetFileState[kLink][3][0][0], 2);
    EXPECT_EQ(ReadPc(folder + "X.GP1"), HeaderFile(80, 1)) << "the PC copy is untouched";
}

TEST_F(Upload, TeqSendsItsSystemFilesAndBurnsOnlyForItsLastOutput) {
    tmodule& m = Module(1, 19, 0x20090101, 3);
    m.B_SubIdCount = 4;
    m.B_SubIdMask = 0x0F;
    // With four sub-IDs the last output is 3. Both outputs get a Module.sys on the PC, so its
    // absence on the module after the first run is due to the sub-ID and not to a missing file.
    for (int sid : {0, 3}) {
        WritePc(Folder(19, 1, sid) + "Module.sys", Bytes(121, 0));
        WritePc(Folder(19, 1, sid) + "S.GP1", HeaderFile(50, static_cast<uint8_t>(sid)));
        Rows(1, sid, {{"S.GP1", 2}}, {"S.GP1"});
    }
    ASSERT_EQ(Run(1, 0, 19), 1);
    EXPECT_EQ(Burns(), 0);
    EXPECT_FALSE(store->File(1, "Module.sys"));
    // A result of 0 from find means that the status starts with this text. Module 1 and sub-ID 0
    // are both shown counted from 1.
    EXPECT_EQ(progress.status.front().find("Upload Module IP: 127.0.0.9 / ID:2 Subid:1"), 0u);
    ASSERT_EQ(Run(1, 3, 19), 1);
    // No records were cleared in between, so this one burn is the total of both runs.
    EXPECT_EQ(Burns(), 1);
    EXPECT_TRUE(store->File(1, "Module.sys"));
    EXPECT_TRUE(store->File(1, "Software.inf"));
}

} // namespace
} // namespace mirror_test::preset_upload_tests
