// Checksum vote, folder paths, folder copies, backup folder names and stored checksums.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/temp_dir.h"
#include "moduledb/globals.h"
#include "moduledb/pc_folders.h"
#include "moduledb/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Parent folders are made first, so a test can name a nested path that does not exist yet. The
// stream is a temporary, so the file is flushed and closed by the time the function returns.
void WriteFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Reads byte for byte in binary mode. A file that cannot be opened gives an empty string, so
// comparing with non-empty text also proves that the file is there.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(MostFrequentValue, FirstSeenWinsATieAndZerosDoNotCount) {
    // 5 and 7 stand twice each, and 5 comes first. The other 56 entries are zero and would win the
    // vote if zeros took part.
    WORD values[60] = {5, 7, 7, 5, 0};
    WORD out = 99;
    EXPECT_EQ(MostFrequentValue(values, &out), 1);
    EXPECT_EQ(out, 5);
    // With nothing but zeros the call still returns 1, and it writes 0 over the 5 left in out by
    // the call before.
    WORD zeros[60] = {};
    EXPECT_EQ(MostFrequentValue(zeros, &out), 1);
    EXPECT_EQ(out, 0);
    // With the two entries set below, 3 stands four times (at 2, 5, 58 and 59) against three times
    // for 9. A scan that stopped before entry 58 would find 9 ahead, three to two.
    WORD many[60] = {0, 0, 3, 9, 9, 3, 9};
    many[59] = 3;
    many[58] = 3;
    MostFrequentValue(many, &out);
    EXPECT_EQ(out, 3);
}

TEST(IsValidFolderName, Rules) {
    // A blank or a dot is accepted inside a name but refused at either end, while the separators
    // and wildcard characters are refused inside a name too. Each name is printed in quotes on
    // failure, so that a leading or trailing blank can be seen.
    const struct {
        const char* name;
        int valid;
    } cases[] = {{"data", 1}, {"da ta", 1}, {"a.b", 1},   {"", 0},    {" data", 0}, {"data ", 0},
                 {"\tx", 0},  {".data", 0}, {"data.", 0}, {"..", 0},  {"a*b", 0},   {"a?b", 0},
                 {"a:b", 0},  {"a\\b", 0},  {"a/b", 0},   {"a|b", 0}, {"a<b", 0},   {"a\"b", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidFolderName(c.name), c.valid) << '"' << c.name << '"';
    EXPECT_EQ(IsValidFolderName(nullptr), 0);
}

// With 1 as the second argument a path is only judged: 0 means acceptable and 1 refused. The root
// alone passes, but a trailing slash, a doubled slash, a relative path and ".." do not.
TEST(MakeFolderPath, CheckMode) {
    const struct {
        const char* path;
        int result;
    } cases[] = {{"/", 0},     {"/data", 0}, {"/da ta", 0}, {"/data/", 1},  {"/data.", 1},   {"/.data", 1},
                 {"/a//b", 1}, {"data", 1},  {"", 1},       {"/a/../b", 1}, {"C:\\data", 1}, {"/a/b c/d", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MakeFolderPath(c.path, 1), c.result) << c.path;
    EXPECT_EQ(MakeFolderPath(nullptr, 1), 1);
    // The slash and 259 letters make 260 characters, one too many. The first 259 characters of the
    // same string are accepted, which pins the limit from both sides.
    const std::string longPath = "/" + std::string(259, 'a');
    EXPECT_EQ(MakeFolderPath(longPath.c_str(), 1), 1);
    EXPECT_EQ(MakeFolderPath(longPath.substr(0, 259).c_str(), 1), 0);
}

TEST(MakeFolderPath, CreateModeMakesEveryComponent) {
    TempDir dir;
    // Neither "one" nor "two words" exists yet, so a call that made just the last folder would
    // fail here.
    const std::string path = dir.path() + "/one/two words/three";
    EXPECT_EQ(MakeFolderPath(path.c_str(), 0), 0);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(MakeFolderPath("/", 0), 0);
    // A file where a folder should go cannot be made into one.
    WriteFile(dir.file("file"), "x");
    // 2 tells a folder that could not be made from a path refused for its name, which gives 1 as
    // in check mode.
    EXPECT_EQ(MakeFolderPath((dir.path() + "/file/sub").c_str(), 0), 2);
    // The bad component sits in the middle of the path. The test asks only that it is not made and
    // leaves open whether "x" before it is.
    EXPECT_EQ(MakeFolderPath((dir.path() + "/x/bad?/y").c_str(), 0), 1);
    EXPECT_FALSE(fs::exists(dir.path() + "/x/bad?"));
}

// Gives each test a source tree of five files with content and one empty file, a data root to copy
// into, and a folder outside that root. The data root, the approvals, the file count and the
// progress callback are global, so they are set or cleared around each test.
class FolderCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        m_savedRoot = G_DataRoot;
        G_DataRoot = m_root.path();
        // An approval left by another test would let a copy through that should be refused.
        ClearApprovedFolders();
        G_CopiedFileCount = 0;
        WriteFile(m_source.file("a.txt"), "alpha");
        WriteFile(m_source.file("empty.bin"), "");
        WriteFile(m_source.file("sub/b.txt"), "beta");
        WriteFile(m_source.file("sub/deeper/c.txt"), "gamma");
        // The two backup folders differ in case and depth, so that mode 2 has to find the name in
        // either spelling and below the top level.
        WriteFile(m_source.file("BACKUP/old.txt"), "old");
        WriteFile(m_source.file("sub/backup/older.txt"), "older");
    }
    void TearDown() override {
        G_DataRoot = m_savedRoot;
        ClearApprovedFolders();
        // The callback set in a test captures a local vector by reference. It must be gone before
        // a later copy could call it.
        SetFolderCopyProgress(nullptr);
    }
    TempDir m_root, m_source, m_elsewhere;
    std::string m_savedRoot;
};

TEST_F(FolderCopy, CopiesTheTreeCountsAndSkipsEmptyFiles) {
    const std::string dest = m_root.path() + "/Backup/";
    fs::create_directories(dest);
    // The callback gets the running count, once for each counted file, which is why 1 to 5 is
    // expected and not five equal values.
    std::vector<int> progress;
    SetFolderCopyProgress([&](int n) { progress.push_back(n); });
    EXPECT_EQ(CopyFolderTree(m_source.path(), dest, "", 1), 1);
    EXPECT_EQ(ReadFile(dest + "a.txt"), "alpha");
    EXPECT_EQ(ReadFile(dest + "sub/deeper/c.txt"), "gamma");
    EXPECT_EQ(ReadFile(dest + "BACKUP/old.txt"), "old");
    // The empty file is left out without turning the result, which is still 1.
    EXPECT_FALSE(fs::exists(dest + "empty.bin"));
    // a.txt, sub/b.txt, sub/deeper/c.txt, BACKUP/old.txt and sub/backup/older.txt. Mode 1 takes
    // the backup folders along.
    EXPECT_EQ(G_CopiedFileCount, 5);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(FolderCopy, ModeTwoSkipsBackupFoldersAndModeZeroDoesNotCount) {
    const std::string dest = m_root.path() + "/two/";
    fs::create_directories(dest);
    // Without the two backup folders three files are left to count: a.txt, sub/b.txt and
    // sub/deeper/c.txt.
    EXPECT_EQ(CopyFolderTree(m_source.path(), dest, "", 2), 1);
    EXPECT_FALSE(fs::exists(dest + "BACKUP"));
    EXPECT_FALSE(fs::exists(dest + "sub/backup"));
    EXPECT_TRUE(fs::exists(dest + "sub/b.txt"));
    EXPECT_EQ(G_CopiedFileCount, 3);
    const std::string plain = m_root.path() + "/plain/";
    fs::create_directories(plain);
    // Set back from 3, so that the check below shows whether a mode 0 copy touches the count.
    G_CopiedFileCount = 0;
    EXPECT_EQ(CopyFolderTree(m_source.path(), plain, "", 0), 1);
    EXPECT_EQ(G_CopiedFileCount, 0);
    EXPECT_TRUE(fs::exists(plain + "BACKUP/old.txt"));
}

TEST_F(FolderCopy, OnlyIntoTheDataRootOrApprovedFolders) {
    const std::string dest = m_elsewhere.path() + "/";
    EXPECT_EQ(CopyFolderTree(m_source.path(), dest, "", 0), 0);
    // The refusal must come before the first file is written, not just show in the result.
    EXPECT_FALSE(fs::exists(dest + "a.txt"));
    // A way out of the data root through "..".
    EXPECT_EQ(CopyFolderTree(m_source.path(), m_root.path() + "/../", "", 0), 0);
    // The approval is given without the trailing slash that dest carries, and the same copy that
    // was refused above now succeeds.
    ApproveUserFolder(m_elsewhere.path());
    EXPECT_EQ(CopyFolderTree(m_source.path(), dest, "", 0), 1);
    EXPECT_TRUE(fs::exists(dest + "a.txt"));
    // A missing source is a failure, not an empty copy.
    EXPECT_EQ(CopyFolderTree(m_source.path() + "/missing", dest, "", 0), 0);
}

TEST_F(FolderCopy, FailedFilesTurnTheResultButTheWalkGoesOn) {
    const std::string dest = m_root.path() + "/ro/";
    fs::create_directories(dest + "sub");
    // A folder where a file should go.
    fs::create_directories(dest + "a.txt");
    // a.txt cannot be written over the folder of that name, so the result is 0, yet the file in
    // sub is still expected at the destination.
    EXPECT_EQ(CopyFolderTree(m_source.path(), dest, "", 1), 0);
    EXPECT_EQ(ReadFile(dest + "sub/b.txt"), "beta");
}

TEST(BackupFolders, LinkFolderByConnectionMode) {
    // These globals are put back by hand at the end. The checks are EXPECT and not ASSERT because
    // a failed ASSERT would leave the function before the restore.
    const int savedMode = G_CommMode;
    const DWORD savedIp = G_LinkIP[1];
    const tselection savedSel = G_V;
    G_CommMode = 2;
    // The address is held with its first part in the highest byte: C0 is 192, A8 is 168, 01 is 1
    // and 0A is 10.
    G_LinkIP[1] = 0xC0A8010A;
    EXPECT_EQ(BackupLinkFolderName(), "IP192.168.1.10");
    G_CommMode = 0;
    G_V.G_nCom = 3;
    EXPECT_EQ(BackupLinkFolderName(), "COM_3");
    G_CommMode = savedMode;
    G_LinkIP[1] = savedIp;
    G_V = savedSel;
}

TEST(BackupFolders, ModelFolderByFamily) {
    // Folder names count from 1: id 2 gives "_3" and sid 2 gives "Sid3". Type 19 gets its output
    // count and Sid folder from the 2008 date on, and the day before gives the short form. For
    // types 16 and 0x90 the id is a hex digit followed by current plus one, so id 14 with current
    // 3 gives "f4", while the fallback name writes id 9 as "10". Type 0x91 takes that fallback and
    // not the names of type 17.
    const struct {
        int type, subType, outputs;
        DWORD bios;
        int id, sid, current;
        const char* folder;
    } cases[] = {
        {8, 0, 1, 0, 0, 0, 0, "/ZOL81_1/"},           {0x89, 0, 1, 0, 2, 0, 0, "/ZOL91_3/"},
        {11, 0, 1, 0, 4, 0, 0, "/ZOLB1_5/"},          {13, 0, 1, 0, 0, 0, 0, "/ZOLD1_1/"},
        {15, 0, 1, 0, 1, 0, 0, "/RUVF1_2/"},          {17, 120, 1, 0, 0, 0, 0, "/BrennicRX1_1/"},
        {17, 121, 1, 0, 0, 0, 0, "/BrennicTX1_1/"},   {17, 122, 1, 0, 0, 0, 0, "/BrennicCA1_1/"},
        {17, 3, 1, 0, 6, 0, 0, "/ZOLH1_7/"},          {18, 0, 1, 0, 0, 0, 0, "/Ostrell1_1/"},
        {19, 0, 4, 0x20071231, 0, 2, 0, "/TEQJ1_1/"}, {19, 0, 4, 0x20080101, 0, 2, 0, "/TEQJ1_4_1/Sid3/"},
        {20, 0, 2, 0, 3, 1, 0, "/RUV8001_2_4/Sid2/"}, {16, 0, 1, 0, 1, 0, 2, "/ZOLG1_23/"},
        {0x90, 0, 1, 0, 14, 0, 3, "/ZOLG1_f4/"},      {0x91, 0, 1, 0, 0, 0, 0, "/ZOL4x1_1/"},
        {5, 0, 1, 0, 9, 0, 0, "/ZOL4x1_10/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupModelFolderName(c.type, c.subType, c.outputs, c.bios, c.id, c.sid, c.current),
                  c.folder)
            << c.type << "/" << c.subType;
}

// Works on the module at link 2, id 4. The read calls are given the id but no link, so the link
// comes from the selection in G_V, and communication mode 0 makes the link folder a COM name.
class StoredChecksums : public ::testing::Test {
  protected:
    void SetUp() override {
        m_savedRoot = G_DataRoot;
        m_savedSel = G_V;
        m_savedMode = G_CommMode;
        // The whole record is saved, since the tests change its type and sub type in the shared
        // table.
        m_saved = G_Module[2][4];
        G_DataRoot = m_root.path();
        G_V.G_nCom = 2;
        G_V.G_nSID = 0;
        G_CommMode = 0;
    }
    void TearDown() override {
        G_DataRoot = m_savedRoot;
        G_V = m_savedSel;
        G_CommMode = m_savedMode;
        G_Module[2][4] = m_saved;
    }
    TempDir m_root;
    std::string m_savedRoot;
    tselection m_savedSel;
    int m_savedMode = 0;
    tmodule m_saved;
};

TEST_F(StoredChecksums, MirrorTagGivesTheStoredBytesAndTheFirstMember) {
    G_Module[2][4].I_Style = 17;
    G_Module[2][4].B_SubType = 3;
    std::string folder;
    // The folder is asked from the module's own path function, so the file is put where the reader
    // looks for it.
    GetModuleTempFolder(17, 4, 0, &folder);
    // Length 0x0020, CRC bytes 0x34 0x12, header length 3 at byte 5, member bytes at 9..14.
    std::string image = {0x00, 0x20, 0x34, 0x12, 0x00, 0x03, 0, 0, 0, 1, 2, 10, 0, 0, 7, 0x55};
    WriteFile(folder + "System.agi", image);
    WORD crc = 0;
    BYTE member[6] = {};
    ASSERT_TRUE(ReadSystemAgiTag(4, 0, "System.agi", &crc, member));
    // The stored checksum has its low byte first, so 0x34 0x12 reads as 0x1234, while the length
    // in front of it has its high byte first.
    EXPECT_EQ(crc, 0x1234);
    const BYTE expected[6] = {1, 2, 10, 0, 0, 7};
    EXPECT_EQ(std::memcmp(member, expected, 6), 0);
    // A value unlike the stored checksum, so that a failed read that wrote to the output would
    // show.
    crc = 0x7777;
    EXPECT_FALSE(ReadSystemAgiTag(4, 0, "Missing.agi", &crc, nullptr));
    EXPECT_EQ(crc, 0x7777);
}

TEST_F(StoredChecksums, BackupFileBelowTheLinkAndModelFolders) {
    G_Module[2][4].I_Style = 13;
    const std::string root = m_root.path() + "/Backup/";
    // Link 2 gives COM_2, and type 13 with id 4 gives ZOLD1_5. The casts are needed because 0xCD
    // and 0xAB do not fit a signed char, and braces do not allow a narrowing constant.
    WriteFile(root + "COM_2/ZOLD1_5/System.agi", std::string{0x00, 0x08, char(0xCD), char(0xAB), 0, 0, 0, 0});
    WORD crc = 0;
    ASSERT_TRUE(ReadBackupFileCrc(4, 0, root, "System.agi", &crc, true));
    EXPECT_EQ(crc, 0xABCD);
    // Only the last argument differs from the call above. With false the file below the link and
    // model folders is not found.
    EXPECT_FALSE(ReadBackupFileCrc(4, 0, root, "System.agi", &crc, false));
}

} // namespace
