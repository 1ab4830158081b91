// Module files into the PC mirror: listing, tidying the module, checksum checks with one re-read, the
// TEQ-8000 "Latest" split, group files from the master, refused names, listing bounds and a dropped link.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "mirror_fixture.h"
#include "moduledb/mirror/mirror_download.h"
#include "moduledb/preset/preset_work_areas.h"

namespace mirror_test::mirror_download_tests {
namespace {

// Drives GetModulePresetInfo against an emulated module and compares three records of the run: the
// files in the PC folder, the frames the module received, and what the progress window was shown.
// A test declares a module with Module(), puts files in its store, may place older files on the
// PC, and then calls Run(). The board class given to Module() decides whether the link counts as
// grouped or plain, so it must be set before Run(). FileOps(1) lists the reads and FileOps(2) the
// deletions, both in wire order.
class Download : public MirrorLink {
  protected:
    int Run(int id, int sid, int type, int* count) {
        return GetModulePresetInfo(kLink, id, sid, type, nullptr, count);
    }
    // The existence check matters because ReadPc gives an empty vector for a missing file, which
    // would pass as equal to an empty module file.
    bool Mirrored(const std::string& folder, const std::string& name, int id) {
        const auto onModule = store->File(id, name);
        return onModule && fs::exists(folder + name) && ReadPc(folder + name) == *onModule;
    }
};

TEST_F(Download, GroupedLinkFetchesTheGroupsFilesAndDeletesTheOthers) {
    tmodule& m = Module(2, 17, 0x20090101, 3);
    m.B_GroupIndex[0] = 1; // extension .GP2
    // B.gp2 shows that the extension is compared without regard to case. Module.sys, System.agi,
    // Software.inf and cs_group_set.w belong to no group, and the expectations below want them
    // neither read nor deleted.
    for (const char* name :
         {"A.GP2", "B.gp2", "C.GP1", "Latest", "Module.sys", "System.agi", "Software.inf", "cs_group_set.w"})
        store->SetFile(2, name, HeaderFile(120, static_cast<uint8_t>(name[0])));
    const std::string folder = Folder(17, 2);
    Bytes sys(164, 0);
    sys[18] = 1; // the group of the output, for the listing afterwards
    WritePc(folder + "Module.sys", sys);
    store->CorruptNextRead(); // the first file comes once with a wrong checksum

    int count = -1;
    ASSERT_EQ(Run(2, 0, 17, &count), 1);
    // Latest is fetched but not counted as a preset, so three stored files give a count of 2.
    EXPECT_EQ(count, 2);
    for (const char* name : {"A.GP2", "B.gp2", "Latest"})
        EXPECT_TRUE(Mirrored(folder, name, 2)) << name;
    EXPECT_FALSE(fs::exists(folder + "C.GP1"));
    EXPECT_EQ(FileOps(2), (std::vector<std::string>{"C.GP1"}));
    EXPECT_FALSE(store->File(2, "C.GP1"));
    // A.GP2 is asked for twice because its first read failed the checksum. The second was good, so
    // no error is shown, and the progress position below does not count the repeat.
    EXPECT_EQ(FileOps(1), (std::vector<std::string>{"A.GP2", "A.GP2", "B.gp2", "Latest"}));
    EXPECT_EQ(G_PresetFileNames[kLink][2][0][0], "A.GP2");
    EXPECT_EQ(G_PresetFileNames[kLink][2][0][1], "B.gp2");
    EXPECT_TRUE(progress.errors.empty());
    ASSERT_GE(progress.status.size(), 2u);
    EXPECT_EQ(progress.status[0], "Getting Module IP: 127.0.0.9 / ID:3  Preset Files Information!!");
    EXPECT_EQ(progress.status[1], "Download Module IP: 127.0.0.9 / ID:3  Preset Files!!");
    EXPECT_EQ(progress.files, (std::vector<std::string>{"Waiting...", "A.GP2", "B.gp2", "Latest"}));
    EXPECT_EQ(progress.ranges.back(), std::make_pair(0, 3));
    EXPECT_EQ(progress.positions, (std::vector<int>{0, 1, 2, 3}));
}

// The module's own files (its information record, its pictures and program images) are no presets of
// another group: the tidying of a grouped link deletes the stale preset and leaves them, in every
// family's row of the sorting.
TEST_F(Download, GroupedLinkKeepsTheModulesOwnFiles) {
    struct Case {
        const char* name;
        int type, boardClass;
        uint32_t fw;
        // A preset whose extension does not fit the module's group index 0, so the tidying has to
        // delete it.
        const char* stale;
    } cases[] = {{"Ostrell", 18, 3, 0x20090101, "C.GP2"},
                 {"ZOL8000", 17, 3, 0x20090101, "C.GP2"},
                 {"OlderFamily", 8, 2, 0x20090101, "C.N08"},
                 {"OlderTEQ", 19, 3, 0x20070101, "C.GP2"}};
    const std::vector<std::string> own = {"KV-Ostrell-EXDATA", "KV-RUV-FLASH-30.OSD", "KV-ZOL8000-EEPROM"};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh id per case keeps the stores apart, while the frame log of the link keeps
        // growing. The list of deletions after the loop therefore covers the four cases in order.
        ++id;
        tmodule& m = Module(id, c.type, c.fw, c.boardClass);
        m.B_GroupIndex[0] = 0; // extension .GP1
        store->SetFile(id, "A.GP1", HeaderFile(120, 1));
        store->SetFile(id, c.stale, HeaderFile(120, 2));
        for (const std::string& name : own)
            store->SetFile(id, name, HeaderFile(60, 3));
        int count = -1;
        ASSERT_EQ(Run(id, 0, c.type, &count), 1);
        EXPECT_FALSE(store->File(id, c.stale)) << "the stale preset goes";
        for (const std::string& name : own)
            EXPECT_TRUE(store->File(id, name)) << name;
    }
    std::vector<std::string> deleted = FileOps(2);
    EXPECT_EQ(deleted, (std::vector<std::string>{"C.GP2", "C.GP2", "C.N08", "C.GP2"}));
}

TEST_F(Download, OlderFamilyOnAPlainLinkChecksNamesAndTrailersAndFetchesGroupFiles) {
    G_CommMode = 0;
    Module(0, 8, 0x20090101, 1);
    store->SetFile(0, "A.N08", NamedFile("A.N08", 300, 0x11));
    store->SetFile(0, "Latest.N08", NamedFile("Latest.N08", 300, 0x22));
    store->SetFile(0, "Bad.N08", NamedFile("Zzz.N08", 300, 0x33)); // carries another name
    Bytes corrupt = NamedFile("Corrupt.N08", 300, 0x44);
    // The checksum of a 300-byte NamedFile covers bytes 0 to 294, so changing byte 200 afterwards
    // breaks it. The damage is in the stored file, so a second read cannot help as it does after
    // CorruptNextRead.
    corrupt[200] ^= 0xFF; // fails its checksum on every read
    store->SetFile(0, "Corrupt.N08", corrupt);
    store->SetFile(0, "X.GP1", HeaderFile(50, 1));
    store->SetFile(0, "Wall.N1G", GroupFile(0x55));
    const std::string folder = Folder(8, 0);
    const Bytes older = NamedFile("Corrupt.N08", 300, 0x66);
    WritePc(folder + "Corrupt.N08", older);

    int count = -1;
    ASSERT_EQ(Run(0, 0, 8, &count), 1);
    EXPECT_TRUE(Mirrored(folder, "A.N08", 0));
    EXPECT_TRUE(Mirrored(folder, "Latest.N08", 0));
    EXPECT_TRUE(Mirrored(folder, "Wall.N1G", 0));
    EXPECT_FALSE(fs::exists(folder + "Bad.N08"));
    EXPECT_FALSE(fs::exists(folder + "X.GP1"));
    EXPECT_EQ(ReadPc(folder + "Corrupt.N08"), older) << "a file that failed twice is not stored as good";
    EXPECT_EQ(progress.errors,
              (std::vector<std::string>{
                  "H:Corrupt.N08 preset file data -- CRC 16 failure\n Please Save Corru.N1G again !!"}));
    EXPECT_TRUE(FileOps(2).empty()) << "a plain link deletes nothing";
    EXPECT_EQ(count, 2); // A.N08 and the older Corrupt.N08
    EXPECT_EQ(G_GroupFileCount[kLink], 1);
    EXPECT_EQ(G_GroupFileNameListCount[kLink], 1);
    EXPECT_EQ(G_GroupFileNames[kLink][0], "Wall.N1G");
    EXPECT_EQ(progress.status.front(), "Getting Module COM:3 ID:1 Preset Files Information!!");
    EXPECT_EQ(progress.status.back(), "Download Module COM:3 ID:1 Group Files!!");
}

TEST_F(Download, GroupFilesComeOnlyFromTheMasterOfAPlainLink) {
    for (int linkClass : {1, 2}) {
        SCOPED_TRACE(linkClass);
        // Both passes miss one condition: with class 1 the module is not the master, with class 2
        // it is the master but the link is not a plain one.
        Module(1, 8, 0x20090101, linkClass, linkClass == 1 ? false : true);
        store->SetFile(1, "Wall.N1G", GroupFile(0x55));
        int count = -1;
        ASSERT_EQ(Run(1, 0, 8, &count), 1);
        EXPECT_FALSE(fs::exists(Folder(8, 1) + "Wall.N1G"));
        EXPECT_EQ(G_GroupFileCount[kLink], 0);
    }
}

// The output mask goes to offset 141 of the body, which is byte 145 of the file. HeaderFile has
// already stored a checksum, so it is computed again over the 196 body bytes once the mask is in;
// otherwise the block would be rejected as corrupt.
Bytes TEQBlock(uint8_t mask, uint8_t fill) {
    Bytes b = HeaderFile(200, fill);
    b[4 + 141] = mask;
    const int crc = ctrl_zol::CRC16(b.data() + 4, 196);
    b[2] = static_cast<uint8_t>(crc >> 8);
    b[3] = static_cast<uint8_t>(crc);
    return b;
}

TEST_F(Download, TeqLatestIsSplitPerOutputGroupOnOlderFirmware) {
    tmodule& m = Module(1, 19, 0x20070101, 3);
    m.B_SubIdCount = 3;
    m.B_SubIdMask = 7;
    m.B_GroupIndex[0] = 0;
    m.B_GroupIndex[1] = 1;
    m.B_GroupIndex[2] = 2;
    // Masks 1, 2 and 4 are bits 0, 1 and 2, one per output. With the group indexes 0, 1 and 2
    // above, the blocks must end up as Latest.GP1, Latest.GP2 and Latest.GP3.
    const Bytes blocks[3] = {TEQBlock(1, 0x10), TEQBlock(2, 0x20), TEQBlock(4, 0x30)};
    Bytes latest;
    for (const Bytes& b : blocks)
        latest.insert(latest.end(), b.begin(), b.end());
    store->SetFile(1, "Latest", latest);
    store->SetFile(1, "Show.GP2", HeaderFile(80, 7));
    // No output has group index 8, so .GP9 belongs to none of the module's groups and is deleted.
    store->SetFile(1, "Old.GP9", HeaderFile(80, 8));
    const std::string folder = Folder(19, 1);
    Bytes sys(121, 0);
    sys[75] = 0, sys[76] = 1, sys[77] = 2;
    WritePc(folder + "Module.sys", sys);

    int count = -1;
    ASSERT_EQ(Run(1, 0, 19, &count), 1);
    for (int k = 0; k < 3; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "Latest.GP%d", k + 1);
        EXPECT_EQ(ReadPc(folder + name), blocks[k]) << name;
    }
    EXPECT_FALSE(fs::exists(folder + "Latest"));
    EXPECT_TRUE(Mirrored(folder, "Show.GP2", 1));
    EXPECT_EQ(FileOps(2), (std::vector<std::string>{"Old.GP9"}));
    // Show.GP2 is filed under sub id 1, the output whose group index is 1. The split Latest files
    // are not counted.
    EXPECT_EQ(Imbeded_nFile[kLink][1][1], 1);
    EXPECT_EQ(G_ModuleFileCount[kLink][1][1], 1);
    EXPECT_EQ(G_PresetFileNames[kLink][1][1][0], "Show.GP2");
    EXPECT_EQ(G_PresetTEQ8000.header[141], 4);
}

TEST_F(Download, TeqLatestOnNewerFirmwareKeepsTheLastBlockAndABadBlockIsNotStored) {
    tmodule& m = Module(1, 19, 0x20090101, 3);
    m.B_SubIdCount = 3;
    m.B_SubIdMask = 7;
    Bytes bad = TEQBlock(4, 0x30);
    bad[100] ^= 1;
    const Bytes blocks[3] = {TEQBlock(1, 0x10), TEQBlock(2, 0x20), bad};
    Bytes latest;
    for (const Bytes& b : blocks)
        latest.insert(latest.end(), b.begin(), b.end());
    store->SetFile(1, "Latest", latest);
    const std::string folder = Folder(19, 1, 2);

    int count = -1;
    ASSERT_EQ(Run(1, 2, 19, &count), 1);
    // Newer firmware gets a single Latest file, in which a later block replaces an earlier one.
    // Blocks 0 and 1 are good and block 2 fails its checksum, so block 1 remains.
    EXPECT_EQ(ReadPc(folder + "Latest"), blocks[1]);
    EXPECT_EQ(progress.errors, (std::vector<std::string>{"H:Latest file data -- CRC 16 failure!!"}));
}

TEST_F(Download, ListingBounds) {
    struct Case {
        int type, names, result;
    };
    int id = 4;
    // The pairs sit on both sides of the limit: 30 and 31 names for type 4, 126 and 127 for type
    // 19. One name too many makes the whole call fail.
    for (const Case c : {Case{4, 30, 1}, Case{4, 31, 0}, Case{19, 126, 1}, Case{19, 127, 0}}) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.names);
        Module(id, c.type, 0x20070101, 1);
        for (int i = 0; i < c.names; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "Q%03d.XYZ", i);
            store->SetFile(id, name, HeaderFile(10, 1));
        }
        // The names ending in .XYZ are no presets, so 0 is expected even from an accepted listing.
        // Starting at -1 shows that the count is written on failure too.
        int count = -1;
        EXPECT_EQ(Run(id, 0, c.type, &count), c.result);
        EXPECT_EQ(count, 0);
        ++id;
    }
    EXPECT_TRUE(FileOps(2).empty());
}

TEST_F(Download, UnsafeNamesAreSkippedNotDeleted) {
    Module(5, 4, 0x20090101, 1);
    // The contents carry the matching name and a good checksum, so nothing but the name itself can
    // keep these files off the PC.
    for (const char* name : {"../evil.N04", "CON.N04", ".hid.N04", "a\\b.N04"})
        store->SetFile(5, name, NamedFile(name, 60, 1));
    store->SetFile(5, "ok.N04", NamedFile("ok.N04", 60, 2));
    const std::string folder = Folder(4, 5);
    int count = -1;
    ASSERT_EQ(Run(5, 0, 4, &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(Mirrored(folder, "ok.N04", 5));
    EXPECT_TRUE(FileOps(2).empty());
    EXPECT_EQ(FileOps(1), (std::vector<std::string>{"ok.N04"}));
    EXPECT_EQ(store->FileNames(5).size(), 5u);
    // The folder path ends in a separator: the first parent_path() removes just that, the second
    // goes up one level, to where ../evil.N04 would land.
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path().parent_path() / "evil.N04"));
}

// A progress window that drops the link when the download shows a given file.
class DropAt : public ProgressLog {
  public:
    std::function<void(const std::string&)> onFile;
    void SetFileText(const std::string& text) override {
        ProgressLog::SetFileText(text);
        if (onFile) onFile(text);
    }
};

TEST_F(Download, ADroppedLinkEndsTheDownloadAndKeepsWhatWasComplete) {
    tmodule& m = Module(2, 17, 0x20090101, 3);
    m.B_GroupIndex[0] = 1;
    store->SetFile(2, "A.GP2", HeaderFile(300, 1));
    store->SetFile(2, "B.GP2", HeaderFile(300, 2));
    store->SetFile(2, "C.GP2", HeaderFile(300, 3));
    const std::string folder = Folder(17, 2);
    const Bytes olderB = HeaderFile(90, 9);
    WritePc(folder + "B.GP2", olderB);
    DropAt drop;
    drop.onFile = [this](const std::string& name) {
        // The name is shown before the file is read, so the cut armed here hits the transfer of
        // B.GP2, after A.GP2 is complete.
        if (name == "B.GP2") store->CutNextRead(40);
    };
    G_pStartupProgress = &drop;

    int count = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(2, 0, 17, &count), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(Mirrored(folder, "A.GP2", 2));
    // The older copy survives because new data goes to a .part file first and takes the place of
    // the target when it is complete.
    EXPECT_EQ(ReadPc(folder + "B.GP2"), olderB);
    EXPECT_FALSE(fs::exists(folder + "C.GP2"));
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_NE(e.path().extension(), ".part") << "no half-written file is left";
}

} // namespace
} // namespace mirror_test::mirror_download_tests
