// Checksum vote, folder paths, folder copies, backup folder names and stored checksums.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/temp_dir.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"

namespace pc_folders_tests {

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, since ofstream creates no folders. The content is written by its
// length, so the zero bytes inside the tag images below reach the file.
void WriteFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// fails when the file is missing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(MostFrequentValue, FirstSeenWinsATieAndZerosDoNotCount) {
    // 5 and 7 both occur twice and 5 comes first. The other 56 entries are zeros, which would win
    // if they counted.
    WORD values[60] = {5, 7, 7, 5, 0};
    WORD out = 99;
    EXPECT_EQ(MostFrequentValue(values, &out), 1);
    EXPECT_EQ(out, 5);
    // With nothing but zeros the call still returns 1, and it writes 0 over the 5 left in out.
    WORD zeros[60] = {};
    EXPECT_EQ(MostFrequentValue(zeros, &out), 1);
    EXPECT_EQ(out, 0);
    // Together with the last two entries 3 occurs four times against three for 9. If the scan
    // stopped before entry 58, 9 would win by three to two.
    WORD many[60] = {0, 0, 3, 9, 9, 3, 9};
    many[59] = 3;
    many[58] = 3;
    MostFrequentValue(many, &out);
    EXPECT_EQ(out, 3);
}

TEST(IsValidFolderName, Rules) {
    // Spaces and dots are allowed inside a name but not at either end.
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

TEST(MakeFolderPath, CheckMode) {
    // Here 0 means a usable path, the reverse of IsValidFolderName, where 1 means valid. A path
    // must start with '/', and an empty component is refused, which rules out "/a//b" and the
    // closing slash of "/data/".
    const struct {
        const char* path;
        int result;
    } cases[] = {{"/", 0},     {"/data", 0}, {"/da ta", 0}, {"/data/", 1},  {"/data.", 1},   {"/.data", 1},
                 {"/a//b", 1}, {"data", 1},  {"", 1},       {"/a/../b", 1}, {"C:\\data", 1}, {"/a/b c/d", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MakeFolderPath(c.path, 1), c.result) << c.path;
    EXPECT_EQ(MakeFolderPath(nullptr, 1), 1);
    // The slash and 259 letters make 260 characters, one too many; cut to 259 the same path
    // passes.
    const std::string longPath = "/" + std::string(259, 'a');
    EXPECT_EQ(MakeFolderPath(longPath.c_str(), 1), 1);
    EXPECT_EQ(MakeFolderPath(longPath.substr(0, 259).c_str(), 1), 0);
}

TEST(MakeFolderPath, CreateModeMakesEveryComponent) {
    TempDir dir;
    const std::string path = dir.path() + "/one/two words/three";
    EXPECT_EQ(MakeFolderPath(path.c_str(), 0), 0);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(MakeFolderPath("/", 0), 0);
    // A file where a folder should go cannot be made into one.
    WriteFile(dir.file("file"), "x");
    // 2 reports that a folder could not be made, 1 that a name in the path is not allowed.
    EXPECT_EQ(MakeFolderPath((dir.path() + "/file/sub").c_str(), 0), 2);
    EXPECT_EQ(MakeFolderPath((dir.path() + "/x/bad?/y").c_str(), 0), 1);
    EXPECT_FALSE(fs::exists(dir.path() + "/x/bad?"));
}

// The source tree holds six files: one is empty and two lie in folders named backup in different
// case. That gives the counts below: five files copied in mode 1 and three in mode 2.
class FolderCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        m_savedRoot = G_DataRoot;
        G_DataRoot = m_root.path();
        // The list of approved folders is global, so an approval left by another test would let a
        // copy through that must be refused.
        ClearApprovedFolders();
        G_CopiedFileCount = 0;
        WriteFile(m_source.file("a.txt"), "alpha");
        WriteFile(m_source.file("empty.bin"), "");
        WriteFile(m_source.file("sub/b.txt"), "beta");
        WriteFile(m_source.file("sub/deeper/c.txt"), "gamma");
        WriteFile(m_source.file("BACKUP/old.txt"), "old");
        WriteFile(m_source.file("sub/backup/older.txt"), "older");
    }
    void TearDown() override {
        G_DataRoot = m_savedRoot;
        ClearApprovedFolders();
        // The progress callback holds a reference to a test's local vector, so it must be gone
        // before another copy can call it.
        SetFolderCopyProgress(nullptr);
    }
    // m_root is the data root and so a permitted target, m_source is the tree to copy, and
    // m_elsewhere is a target that needs approval.
    TempDir m_root, m_source, m_elsewhere;
    std::string m_savedRoot;
};

// A data root below a folder whose name starts with '.' (a user's "~/.local/share"): folders below the
// root are checked and made; the root's own components are not names to check. Outside the root, and
// below it, such a name is still refused.
TEST(MakeFolderPath, TheDataRootsOwnComponentsAreNotChecked) {
    TempDir dir;
    const std::string saved = G_DataRoot;
    // Nothing below the temporary directory exists yet, so the create call further down must also
    // make ".local" and the other folders of the root itself.
    G_DataRoot = dir.path() + "/.local/share/quillon-g";
    EXPECT_EQ(MakeFolderPath((G_DataRoot + "/Korvane_ZOL/Backup").c_str(), 1), 0);
    EXPECT_EQ(MakeFolderPath((G_DataRoot + "/Korvane_ZOL/Backup").c_str(), 0), 0);
    EXPECT_TRUE(fs::is_directory(G_DataRoot + "/Korvane_ZOL/Backup"));
    // The name starts with a dot below the root here, and outside it on the next line; ".local"
    // passes only as part of the root.
    EXPECT_EQ(MakeFolderPath((G_DataRoot + "/Korvane_ZOL/.hidden").c_str(), 1), 1);
    EXPECT_EQ(MakeFolderPath((dir.path() + "/.other/x").c_str(), 1), 1);
    // This test has no fixture, so it puts the global root back itself.
    G_DataRoot = saved;
}

TEST_F(FolderCopy, CopiesTheTreeCountsAndSkipsEmptyFiles) {
    const std::string dest = m_root.path() + "/Backup/";
    fs::create_directories(dest);
    std::vector<int> progress;
    // The callback receives the running count after each counted file, so five files give 1 to 5
    // whatever order the walk takes.
    SetFolderCopyProgress([&](int n) { progress.push_back(n); });
    // Leaving out the empty file is not a failure: the result is still 1.
    EXPECT_EQ(CopyFolderTree(m_source.path(), dest, "", 1), 1);
    EXPECT_EQ(ReadFile(dest + "a.txt"), "alpha");
    EXPECT_EQ(ReadFile(dest + "sub/deeper/c.txt"), "gamma");
    EXPECT_EQ(ReadFile(dest + "BACKUP/old.txt"), "old");
    EXPECT_FALSE(fs::exists(dest + "empty.bin"));
    EXPECT_EQ(G_CopiedFileCount, 5);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(FolderCopy, ModeTwoSkipsBackupFoldersAndModeZeroDoesNotCount) {
    const std::string dest = m_root.path() + "/two/";
    fs::create_directories(dest);
    EXPECT_EQ(CopyFolderTree(m_source.path(), dest, "", 2), 1);
    // Both "BACKUP" at the top and "backup" inside sub are left out, so the name is matched
    // without regard to case and at each level.
    EXPECT_FALSE(fs::exists(dest + "BACKUP"));
    EXPECT_FALSE(fs::exists(dest + "sub/backup"));
    EXPECT_TRUE(fs::exists(dest + "sub/b.txt"));
    EXPECT_EQ(G_CopiedFileCount, 3);
    const std::string plain = m_root.path() + "/plain/";
    fs::create_directories(plain);
    // The mode 2 copy left 3 here; from 0 the next check shows that mode 0 adds nothing, though it
    // does copy the backup folders.
    G_CopiedFileCount = 0;
    EXPECT_EQ(CopyFolderTree(m_source.path(), plain, "", 0), 1);
    EXPECT_EQ(G_CopiedFileCount, 0);
    EXPECT_TRUE(fs::exists(plain + "BACKUP/old.txt"));
}

TEST_F(FolderCopy, OnlyIntoTheDataRootOrApprovedFolders) {
    const std::string dest = m_elsewhere.path() + "/";
    EXPECT_EQ(CopyFolderTree(m_source.path(), dest, "", 0), 0);
    EXPECT_FALSE(fs::exists(dest + "a.txt"));
    // A way out of the data root through "..".
    EXPECT_EQ(CopyFolderTree(m_source.path(), m_root.path() + "/../", "", 0), 0);
    // Approved without a closing slash, while the target has one; the two must still match.
    ApproveUserFolder(m_elsewhere.path());
    EXPECT_EQ(CopyFolderTree(m_source.path(), dest, "", 0), 1);
    EXPECT_TRUE(fs::exists(dest + "a.txt"));
    // A missing source is a failure, not an empty copy.
    EXPECT_EQ(CopyFolderTree(m_source.path() + "/missing", dest, "", 0), 0);
}

TEST_F(FolderCopy, FailedFilesTurnTheResultButTheWalkGoesOn) {
    const std::string dest = m_root.path() + "/ro/";
    // The target folder "sub" exists already, and the copy must go into it without failing on
    // that.
    fs::create_directories(dest + "sub");
    // A folder where a file should go.
    fs::create_directories(dest + "a.txt");
    EXPECT_EQ(CopyFolderTree(m_source.path(), dest, "", 1), 0);
    EXPECT_EQ(ReadFile(dest + "sub/b.txt"), "beta");
}

TEST(BackupFolders, LinkFolderByConnectionMode) {
    const int savedMode = G_CommMode;
    const DWORD savedIp = G_LinkIP[1];
    const tselection savedSel = G_V;
    const DWORD savedIp2 = G_LinkIP[2];
    G_CommMode = 2;
    G_V.G_nCom = 1;
    // An address is stored with its first part in the highest byte: 0xC0, 0xA8, 0x01, 0x0A reads
    // 192.168.1.10.
    G_LinkIP[1] = 0xC0A8010A;
    G_LinkIP[2] = 0x7F000002;
    EXPECT_EQ(BackupLinkFolderName(), "IP192.168.1.10");
    G_V.G_nCom = 2; // each link by its own address
    EXPECT_EQ(BackupLinkFolderName(), "IP127.0.0.2");
    G_CommMode = 0;
    // In mode 0 the name uses the link number as it stands, with nothing added: 3 gives COM_3.
    G_V.G_nCom = 3; // the link with index 2
    EXPECT_EQ(BackupLinkFolderName(), "COM_3");
    G_CommMode = savedMode;
    G_LinkIP[1] = savedIp;
    G_LinkIP[2] = savedIp2;
    G_V = savedSel;
}

// Works as link 2, module id 4, in connection mode 0, which makes the backup link folder COM_2.
// Only G_Module[2][4] is saved and put back, so a test that changes other modules must restore
// them itself.
class StoredChecksums : public ::testing::Test {
  protected:
    void SetUp() override {
        m_savedRoot = G_DataRoot;
        m_savedSel = G_V;
        m_savedMode = G_CommMode;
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
    // Reads link 2 from G_V and must come after the type is set, since the reader looks in the
    // folder for that type.
    GetModuleTempFolder(17, 4, 0, &folder);
    // Length 0x0020, CRC bytes 0x34 0x12, header length 3 at byte 5, member bytes at 9..14.
    std::string image = {0x00, 0x20, 0x34, 0x12, 0x00, 0x03, 0, 0, 0, 1, 2, 10, 0, 0, 7, 0x55};
    WriteFile(folder + "System.agi", image);
    WORD crc = 0;
    BYTE member[6] = {};
    ASSERT_TRUE(ReadSystemAgiTag(4, 0, "System.agi", &crc, member));
    EXPECT_EQ(crc, 0x1234);
    const BYTE expected[6] = {1, 2, 10, 0, 0, 7};
    EXPECT_EQ(std::memcmp(member, expected, 6), 0);
    // A marker: a missing file must return false and leave the caller's value alone. The call also
    // shows that the member pointer may be null.
    crc = 0x7777;
    EXPECT_FALSE(ReadSystemAgiTag(4, 0, "Missing.agi", &crc, nullptr));
    EXPECT_EQ(crc, 0x7777);
}

TEST_F(StoredChecksums, BackupFileBelowTheLinkAndModelFolders) {
    G_Module[2][4].I_Style = 13;
    const std::string root = m_root.path() + "/Backup/";
    // The casts are needed where char is signed: 0xCD and 0xAB do not fit, and a braced list
    // refuses constants that would be narrowed. The low byte comes first, giving 0xABCD.
    WriteFile(root + "COM_2/ZOLD2_5/System.agi", std::string{0x00, 0x08, char(0xCD), char(0xAB), 0, 0, 0, 0});
    WORD crc = 0;
    // With true, the reader adds the link folder COM_2 to the root itself. With false, it takes
    // the root as the link folder and looks for ZOLD2_5 directly below it, where there is none.
    ASSERT_TRUE(ReadBackupFileCrc(4, 0, root, "System.agi", &crc, true));
    EXPECT_EQ(crc, 0xABCD);
    EXPECT_FALSE(ReadBackupFileCrc(4, 0, root, "System.agi", &crc, false));
}

// A backup or mirror whose "System.agi" is a folder has no tag; the readers refuse it quietly.
TEST_F(StoredChecksums, AFolderNamedLikeTheFileHasNoTag) {
    G_Module[2][4].I_Style = 13;
    const std::string root = m_root.path() + "/Backup/";
    std::filesystem::create_directories(root + "COM_2/ZOLD2_5/System.agi");
    std::string folder;
    GetModuleTempFolder(13, 4, 0, &folder);
    std::filesystem::create_directories(folder + "System.agi");
    WORD crc = 0x7777;
    EXPECT_FALSE(ReadBackupFileCrc(4, 0, root, "System.agi", &crc, true));
    EXPECT_FALSE(ReadSystemAgiTag(4, 0, "System.agi", &crc, nullptr));
    EXPECT_EQ(crc, 0x7777);
}

// Two network links with modules of the same families and IDs: the backup copies the run's mirror into
// the link folder, and the readers find each module's own copy there.
TEST_F(StoredChecksums, BackupReadersFindEachLinksCopyOfTheMirrorOnTwoLinks) {
    G_CommMode = 1;
    const DWORD savedIp[3] = {G_LinkIP[0], G_LinkIP[1], G_LinkIP[2]};
    G_LinkIP[1] = 0x0A000001;
    G_LinkIP[2] = 0x0A000002;
    const tmodule saved[2][3] = {{G_Module[1][4], G_Module[1][6], G_Module[1][7]},
                                 {G_Module[2][4], G_Module[2][6], G_Module[2][7]}};
    const int types[3] = {8, 16, 19};
    const int ids[3] = {4, 6, 7};
    // Gives each of the six modules its own checksum, so reading the wrong folder shows. For link
    // 2 and k = 1 the low byte is 0x21 and the high byte 0xA1, which makes 0xA121.
    auto image = [](int link, int k) {
        const char lo = static_cast<char>(0x10 * link + k), hi = static_cast<char>(0xA0 + k);
        return std::string{0x00, 0x08, lo, hi, 0, 0, 0, 0};
    };
    for (int link = 1; link <= 2; ++link) {
        G_V.G_nCom = link;
        for (int k = 0; k < 3; ++k) {
            tmodule& m = G_Module[link][ids[k]];
            m.I_Style = types[k];
            m.B_SubIdCount = 4;
            std::string folder;
            GetModuleTempFolder(static_cast<BYTE>(types[k]), static_cast<BYTE>(ids[k]), 2, &folder);
            WriteFile(folder + "System.agi", image(link, k));
        }
    }
    // Each link's backup: the mirror copied into the folder named for that link's own address.
    const std::string backup = m_root.path() + "/Backup/";
    for (const char* name : {"IP10.0.0.1/", "IP10.0.0.2/"}) {
        fs::create_directories(backup + name);
        // The whole mirror goes into both link folders, so each holds the module folders of both
        // links. A reader must therefore find the right one by the link number in the module
        // folder's name.
        ASSERT_EQ(CopyFolderTree(G_DataRoot + G_TempFolder, backup + name, "", 0), 1);
    }
    for (int link = 1; link <= 2; ++link) {
        G_V.G_nCom = link;
        const std::string linkFolder = backup + (link == 1 ? "IP10.0.0.1/" : "IP10.0.0.2/");
        G_V.G_nSID = 1; // not the sub-ID read
        for (int k = 0; k < 3; ++k) {
            const std::string expected = image(link, k);
            WORD crc = 0;
            ASSERT_TRUE(ReadBackupFileCrc(ids[k], 2, backup, "System.agi", &crc, true))
                << "link " << link << " type " << types[k];
            // The casts to BYTE stop a signed char such as 0xA1 from becoming negative and filling
            // the upper bits.
            EXPECT_EQ(crc, static_cast<WORD>(static_cast<BYTE>(expected[2]) |
                                             (static_cast<BYTE>(expected[3]) << 8)))
                << "link " << link << " type " << types[k];
            WORD mirror = 0;
            ASSERT_TRUE(ReadSystemAgiTag(ids[k], 2, "System.agi", &mirror, nullptr));
            EXPECT_EQ(mirror, crc) << "the comparison at start-up finds them equal";
            // With the link folder given by the caller.
            crc = 0;
            ASSERT_TRUE(ReadBackupFileCrc(ids[k], 2, linkFolder, "System.agi", &crc, false));
            EXPECT_EQ(crc, mirror);
        }
    }
    for (int k = 0; k < 3; ++k) {
        G_Module[1][ids[k]] = saved[0][k];
        G_Module[2][ids[k]] = saved[1][k];
    }
    for (int i = 0; i < 3; ++i)
        G_LinkIP[i] = savedIp[i];
}

} // namespace

} // namespace pc_folders_tests
