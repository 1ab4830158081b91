// Directory entries, sorted inserts, folder scans and menu texts.
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "moduledb/mirror/file_list.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"

namespace file_list_tests {

namespace fs = std::filesystem;

namespace {

// Checks the file list against real temporary folders: sorted inserts, the fields taken from a
// found file, and scans with a mask, recursion, a stop flag and a counter. Item builds entries in
// memory where only the order or the name parts matter, while WriteFile and the FolderScan fixture
// put files on disk for Set and Scan. The last tests stand apart and cover the doubling of
// ampersands in menu texts and the table that leads from a mode number to its name.
CFileItem Item(const std::string& path, std::uint64_t size, int user = 0) {
    CFileItem item;
    item.m_szPath = path;
    item.m_nSize = size;
    item.m_nUser = user;
    return item;
}

// The folders are made first, since a stream does not create them. The unnamed stream closes at
// the end of its statement, so the full size is on disk when the caller goes on.
void WriteFile(const std::string& path, size_t size) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

TEST(FileItemArray, SortedInsertsGoBeforeEqualEntries) {
    CFileItemArray list;
    list.InsertSorted(Item("/b", 10, 1), kSortSizeUp);
    list.InsertSorted(Item("/a", 10, 2), kSortSizeUp);
    list.InsertSorted(Item("/c", 5, 3), kSortSizeUp);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[0].m_nUser, 3);
    EXPECT_EQ(list[1].m_nUser, 2); // equal sizes: reverse of insertion order
    EXPECT_EQ(list[2].m_nUser, 1);

    CFileItemArray down;
    // 1 << 40 has only zeros in its low 32 bits, so a comparison cut to 32 bits would put it last
    // instead of first.
    for (auto s : {std::uint64_t{1}, std::uint64_t{1} << 40, std::uint64_t{7}})
        down.InsertSorted(Item("/x", s), kSortSizeDown);
    EXPECT_EQ(down[0].m_nSize, std::uint64_t{1} << 40);
    EXPECT_EQ(down[2].m_nSize, 1u);

    CFileItemArray names;
    // 'B' is 0x42 and 'a' is 0x61, so the order is /B, /a, /b, /c.
    for (const char* n : {"/b", "/B", "/a", "/c"})
        names.InsertSorted(Item(n, 0), kSortNameUp);
    EXPECT_EQ(names[0].m_szPath, "/B"); // case-sensitive, byte order
    EXPECT_EQ(names[3].m_szPath, "/c");
    CFileItemArray namesDown;
    for (const char* n : {"/b", "/a", "/c"})
        namesDown.InsertSorted(Item(n, 0), kSortNameDown);
    EXPECT_EQ(namesDown[0].m_szPath, "/c");

    CFileItemArray plain;
    // Sort key 0 appends: the returned index is the last one, and /a stays second, where it was
    // added.
    for (const char* n : {"/b", "/a", "/c"}) {
        const int at = plain.InsertSorted(Item(n, 0), 0);
        EXPECT_EQ(at, plain.GetSize() - 1);
    }
    EXPECT_EQ(plain[1].m_szPath, "/a");
    // Past the first 50 the array grows on.
    for (int i = 0; i < 120; ++i)
        plain.InsertSorted(Item("/z", i), kSortSizeUp);
    EXPECT_EQ(plain.GetSize(), 123);
}

TEST(FileItem, TitleExtensionAndFields) {
    TempDir dir;
    WriteFile(dir.file("logo.screen.bmp"), 17);
    tfinddata d;
    ASSERT_TRUE(FindFileData(dir.path() + "/", "logo.screen.bmp", &d));
    CFileItem item;
    item.Set(d, dir.path() + "/", 9);
    EXPECT_EQ(item.m_szPath, dir.file("logo.screen.bmp"));
    EXPECT_EQ(item.m_nSize, 17u);
    EXPECT_EQ(item.m_nUser, 9);
    EXPECT_EQ(item.GetTitle(), "logo.screen");
    EXPECT_EQ(item.GetExtension(), ".bmp");
    EXPECT_FALSE(item.m_dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CFileItem copy;
    copy = item;
    EXPECT_EQ(copy.m_szPath, item.m_szPath);
    EXPECT_EQ(copy.m_tLastWrite, item.m_tLastWrite);
    // The dot belongs to the folder, so it must not start an extension.
    EXPECT_EQ(Item("/dir.d/noext", 0).GetExtension(), "");
    EXPECT_EQ(Item("/dir.d/noext", 0).GetTitle(), "noext");
}

class FolderScan : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(m_dir.file("a.bmp"), 3);
        WriteFile(m_dir.file("B.BMP"), 1);
        WriteFile(m_dir.file("notes.txt"), 2);
        WriteFile(m_dir.file("sub/c.bmp"), 5);
        WriteFile(m_dir.file("sub/deeper/d.bmp"), 4);
        // The link leads back to the top folder. A scan that followed it would meet the same files
        // again, and the count of 4 in the recursive test would not hold.
        fs::create_directory_symlink(m_dir.path(), m_dir.file("sub/loop"));
    }
    TempDir m_dir;
};

TEST_F(FolderScan, RecurseWithoutFolderEntriesListsEveryMatchingFile) {
    CFileItemArray list;
    std::atomic<long> counter{0};
    // The mask ignores case, so B.BMP counts beside a.bmp, while the sort by name does not and
    // puts B.BMP first.
    EXPECT_EQ(list.Scan(m_dir.path() + "/", "*.bmp", true, kSortNameUp, false, nullptr, &counter), 4);
    EXPECT_EQ(counter.load(), 4);
    ASSERT_EQ(list.GetSize(), 4);
    EXPECT_EQ(list[0].m_szPath, m_dir.file("B.BMP"));
    EXPECT_EQ(list[1].m_szPath, m_dir.file("a.bmp"));
    EXPECT_EQ(list[2].m_szPath, m_dir.file("sub/c.bmp"));
    EXPECT_EQ(list[3].m_szPath, m_dir.file("sub/deeper/d.bmp"));
}

TEST_F(FolderScan, FolderEntriesAndAllFiles) {
    CFileItemArray list;
    // The mask *.* also takes names without a dot, such as the folder sub. Without recursion, sub
    // is listed but its contents are not.
    const int added = list.Scan(m_dir.path() + "/", "*.*", false, kSortSizeUp, true, nullptr, nullptr);
    EXPECT_EQ(added, 4); // sub and the three files here
    int folders = 0;
    for (int i = 0; i < list.GetSize(); ++i)
        folders += (list[i].m_dwAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
    EXPECT_EQ(folders, 1);
    CFileItemArray missing;
    EXPECT_EQ(missing.Scan(m_dir.path() + "/nothing/", "*", true, 0, true, nullptr, nullptr), 0);
}

TEST_F(FolderScan, StopFlagEndsTheScan) {
    CFileItemArray list;
    std::atomic<int> stop{1};
    // The flag is set before the scan starts. The bound of 1 leaves room for one entry taken
    // before the flag is read.
    EXPECT_LE(list.Scan(m_dir.path() + "/", "*", true, 0, true, &stop, nullptr), 1);
}

TEST(EscapeMenuText, DoublesAmpersandsWithinTheLimits) {
    EXPECT_STREQ(reinterpret_cast<const char*>(EscapeMenuText(reinterpret_cast<const BYTE*>("A&B"), 0)),
                 "A&&B");
    const std::string forty(40, 'q');
    // At most 32 characters of the text are taken. Doubling comes on top of that, so 40 ampersands
    // give 64 bytes.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(
                  EscapeMenuText(reinterpret_cast<const BYTE*>(forty.c_str()), 0))),
              32u);
    const std::string amps(40, '&');
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(
                  EscapeMenuText(reinterpret_cast<const BYTE*>(amps.c_str()), 0))),
              64u);
    // Two-byte characters, low byte first. The third is 0x0126, whose low byte equals '&'; it must
    // stay single, so both bytes have to be compared.
    const BYTE wide[] = {'A', 0, '&', 0, 0x26, 0x01, 'B', 0, 0, 0};
    const BYTE* out = EscapeMenuText(wide, 1);
    const BYTE expected[] = {'A', 0, '&', 0, '&', 0, 0x26, 0x01, 'B', 0, 0, 0};
    EXPECT_EQ(std::memcmp(out, expected, sizeof expected), 0);
    // Forty ampersands fill all 80 bytes with no terminator, so only the length limit can end the
    // read. The result is 32 two-byte units, with the last '&' at byte 62 and the terminator at
    // 64.
    BYTE longWide[80] = {};
    for (int i = 0; i < 40; ++i)
        longWide[2 * i] = '&';
    out = EscapeMenuText(longWide, 1);
    EXPECT_EQ(out[64], 0);
    EXPECT_EQ(out[63 - 1], '&');
    // A text kind other than 0 or 1 gives an empty text here.
    EXPECT_EQ(EscapeMenuText(reinterpret_cast<const BYTE*>("A&B"), 2)[0], 0);
}

TEST(ModeNames, IndexTableReachesTheNamedEntries) {
    EXPECT_EQ(G_ModeNameIndex[0], 1);
    EXPECT_EQ(G_ModeNameIndex[13], 17);
    EXPECT_EQ(G_ModeNameIndex[14], 0);
    EXPECT_EQ(G_ModeNameIndex[30], 27);
    EXPECT_EQ(G_ModeNameIndex[31], 29);
    EXPECT_EQ(G_ModeNameIndex[64], 62);
    // Each entry is used as an index into the names, so one that led to an empty name would leave
    // a mode without a text.
    for (int v : G_ModeNameIndex)
        EXPECT_FALSE(G_ResolutionName[v].empty()) << v;
    EXPECT_EQ(G_ResolutionName[G_ModeNameIndex[14]], "800x600 (60Hz)");
}

} // namespace

} // namespace file_list_tests
