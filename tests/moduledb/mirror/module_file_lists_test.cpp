// Preset and group file lists from a mirror folder: patterns by family, board class and option flags,
// group numbers read from Module.sys, byte-order sorting, the names left out and the table bounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace module_file_lists_tests {

namespace fs = std::filesystem;

namespace {

// Index that SetUp stores in G_MasterID for links 1 and up, so a test picks a link's board class
// by writing that link's m_BoardClass[kMaster].
constexpr int kMaster = 5;

// The listing code reads and fills global tables, so each test starts from cleared module rows,
// product mode 0 and board class 1 on links 1 and up. A test that needs another class or mode
// writes it before the call it checks.
class FileLists : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        G_DataRoot = dir_.path();
        G_ProductMode = 0;
        for (int link = 1; link < kLinkSlots; ++link) {
            G_MasterID[link] = kMaster;
            G_ZOLNet[link].m_BoardClass[kMaster] = 1;
        }
    }
    void TearDown() override {
        for (int link = 1; link < kLinkSlots; ++link) {
            G_MasterID[link] = 0;
            G_ZOLNet[link].m_BoardClass[kMaster] = 0;
            G_ZOLNet[link].m_BIOSver[2] = 0;
        }
        G_DataRoot.clear();
        G_V = {};
        ClearModuleTable();
    }
    // Makes one module's mirror folder and returns its path, to which callers append a file name
    // directly. GetModuleTempFolder has no link argument, so the link goes in through G_V.G_nCom,
    // which returns to 0 afterwards. Set a date or output count before calling, since a TEQ folder
    // name depends on both.
    std::string Folder(int link, int type, int id, int sid = 0) {
        G_V.G_nCom = link;
        G_Module[link][id].I_Style = type;
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), static_cast<BYTE>(sid), &folder);
        G_V.G_nCom = 0;
        fs::create_directories(folder);
        return folder;
    }
    static void Put(const std::string& path, const std::vector<BYTE>& bytes = {1, 2, 3}) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Zeros with one byte set, so a group other than 0 shows that this byte was read. The index
    // must be below size, because operator[] does not check it.
    static std::vector<BYTE> ModuleSysWith(std::size_t size, std::size_t at, BYTE value) {
        std::vector<BYTE> b(size, 0);
        b[at] = value;
        return b;
    }
    // Copies rows 0 to n - 1. The braces hold two std::string pointers, which cannot become list
    // elements, so the vector's range constructor is used.
    static std::vector<std::string> Names(int link, int id, int sid, int n) {
        return {G_PresetFileNames[link][id][sid], G_PresetFileNames[link][id][sid] + n};
    }
    TempDir dir_;
};

TEST_F(FileLists, OlderFamilyListsItsExtensionInByteOrderWithoutTheSystemFiles) {
    const std::string folder = Folder(1, 8, 0);
    for (const char* name : {"Latest", "Latest.N08", "Module.sys", "System.agi", "Software.inf", "B.N08",
                             "A.N08", "a.N08", "Other.N09", "Group.N1G"})
        Put(folder + name);
    ASSERT_EQ(ListModuleFiles(1, 0, 0, 8, folder), 3);
    // Latest.N08 fits the pattern *.N08 but is left out. The other three sort by byte value: 'A'
    // is 0x41, 'B' 0x42 and 'a' 0x61, so the lower-case name comes last.
    EXPECT_EQ(Names(1, 0, 0, 3), (std::vector<std::string>{"A.N08", "B.N08", "a.N08"}));
    EXPECT_EQ(G_ModuleFileNames[1][0][0][1], "B.N08");
    EXPECT_EQ(G_PresetFilePaths[1][0][0][0], folder + "A.N08");
}

TEST_F(FileLists, PatternsByFamilyAndBoardClass) {
    struct Case {
        int type, link, boardClass;
        const char* expected;
    };
    // Types 8, 9 and 11 use their number as two hex digits, so 11 gives *.N0B, but at board class
    // 2 type 8 changes to the group form. The high bit of a type matters: 15 gives *.N04 and 0x8F
    // a group pattern, while for 17 and 0x91 it is the other way round.
    const Case cases[] = {
        {8, 1, 1, "*.N08"},
        {9, 2, 0, "*.N09"},
        {11, 3, 1, "*.N0B"},
        {17, 4, 1, "*.GP4"},
        {18, 2, 0, "*.GP2"},
        {20, 3, 1, "*.GP3"},
        {0x8D, 6, 1, "*.GP6"},
        {0x8F, 7, 1, "*.GP7"},
        {15, 1, 1, "*.N04"},
        {16, 1, 3, "*.N04"},
        {4, 2, 2, "*.N04"},
        {0x91, 1, 1, "*.N04"},
        // No Module.sys in the mirror: the link number stands for the group.
        {17, 4, 3, "*.GP4"},
        {19, 9, 2, "*.GP9"},
        {8, 5, 2, "*.GP5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " link " << c.link);
        // Set for each row, as rows share links: link 2 runs with class 0 and later with class 2.
        G_ZOLNet[c.link].m_BoardClass[kMaster] = static_cast<BYTE>(c.boardClass);
        const std::string folder = Folder(c.link, c.type, 2);
        EXPECT_EQ(PresetFilePattern(c.link, 2, 0, c.type, folder), c.expected);
    }
}

TEST_F(FileLists, GroupNumberComesFromTheOutputsModuleSys) {
    struct Case {
        int type, sid, size, at, value;
        const char* expected;
    };
    // The pattern carries the stored byte plus 1: byte 18 holding 6 gives *.GP7, and byte 60
    // holding 9 gives the two-digit *.GP10. In the 10-byte file byte 18 does not exist, so the
    // group counts as 0 and the pattern is *.GP1, not the link's *.GP3.
    const Case cases[] = {
        {19, 2, 121, 77, 2, "*.GP3"}, // group byte of sub-ID 2 at 75 + 2
        {17, 0, 164, 18, 6, "*.GP7"},
        {18, 0, 330, 10, 0, "*.GP1"},
        {20, 1, 146, 18, 4, "*.GP5"},
        {0x8F, 0, 263, 60, 9, "*.GP10"},
        // Bytes the file does not hold count as 0; beyond the layout's length they are not read.
        {17, 0, 10, 5, 3, "*.GP1"},
        {19, 0, 200, 160, 3, "*.GP1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        G_ZOLNet[3].m_BoardClass[kMaster] = 3;
        // Index 2 is the module id passed to Folder. With a date this late, a TEQ module with
        // several outputs has a folder for each sub-ID.
        G_ZOLNet[3].m_BIOSver[2] = 0x20090101;
        const std::string folder = Folder(3, c.type, 2, c.sid);
        Put(folder + "Module.sys",
            ModuleSysWith(static_cast<std::size_t>(c.size), static_cast<std::size_t>(c.at), BYTE(c.value)));
        EXPECT_EQ(PresetFilePattern(3, 2, c.sid, c.type, folder), c.expected);
        fs::remove(folder + "Module.sys");
    }
}

TEST_F(FileLists, TeqOutputListsItsGroupFilesAndFallsBackToTheLink) {
    G_ZOLNet[4].m_BoardClass[kMaster] = 3;
    G_ZOLNet[4].m_BIOSver[2] = 0x20090101;
    G_Module[4][2].B_SubIdCount = 4;
    const std::string folder = Folder(4, 19, 2, 2);
    for (const char* name : {"Latest.GP3", "Show.GP3", "Alt.GP3", "Else.GP1", "Link.GP4"})
        Put(folder + name);
    Put(folder + "Module.sys", ModuleSysWith(121, 77, 2));
    // Byte 77 is 75 plus sub-ID 2 and holds 2, so the pattern is *.GP3. Three files fit it, and
    // Latest.GP3 is dropped.
    ASSERT_EQ(ListModuleFiles(4, 2, 2, 19, folder), 2);
    EXPECT_EQ(Names(4, 2, 2, 2), (std::vector<std::string>{"Alt.GP3", "Show.GP3"}));
    // Without Module.sys the same folder is listed by link number, so link 4 finds Link.GP4 alone.
    fs::remove(folder + "Module.sys");
    ASSERT_EQ(ListModuleFiles(4, 2, 2, 19, folder), 1);
    EXPECT_EQ(G_PresetFileNames[4][2][2][0], "Link.GP4");
}

TEST_F(FileLists, ZolEightThousandGroupRules) {
    G_ZOLNet[2].m_BoardClass[kMaster] = 2;
    const std::string folder = Folder(2, 17, 1);
    Put(folder + "Module.sys", ModuleSysWith(164, 18, 4));
    EXPECT_EQ(PresetFilePattern(2, 1, 0, 17, folder), "*.GP5");
    // With this flag set, the group of sub-ID 1 comes from B_GroupIndex[1], 7 giving *.GP8,
    // although Module.sys still holds 4.
    G_Module[2][1].B_GroupPerOutput = 1;
    G_Module[2][1].B_GroupIndex[1] = 7;
    EXPECT_EQ(PresetFilePattern(2, 1, 1, 17, folder), "*.GP8");
    // Product mode 3 goes before both sources and gives group 1.
    G_ProductMode = 3;
    EXPECT_EQ(PresetFilePattern(2, 1, 1, 17, folder), "*.GP1");
}

TEST_F(FileLists, OlderFamilyGroupNumberFromItsBlock) {
    G_ZOLNet[1].m_BoardClass[kMaster] = 2;
    const std::string folder = Folder(1, 9, 3);
    std::vector<BYTE> block(298, 0);
    // Byte 90 of the file is body byte 60, so 30 bytes stand before the body.
    block[90] = 5; // body byte 60
    Put(folder + "Module.sys", block);
    EXPECT_EQ(PresetFilePattern(1, 3, 0, 9, folder), "*.GP6");
}

TEST_F(FileLists, RuvModuleSysShorterThanItsGroupByteKeepsTheFactoryDefault) {
    G_ZOLNet[1].m_BoardClass[kMaster] = 3;
    const std::string folder = Folder(1, 0x8F, 3);
    // The group byte is at 60, past the end of these 40 bytes. Had a filler byte been used, 0x77
    // is 119 and the pattern would be *.GP120.
    Put(folder + "Module.sys", std::vector<BYTE>(40, 0x77));
    // The factory RUV block holds group 0.
    EXPECT_EQ(PresetFilePattern(1, 3, 0, 0x8F, folder), "*.GP1");
}

TEST_F(FileLists, OptionFlagRule) {
    struct Case {
        BYTE k[8];
        const char* expected;
    };
    // With bytes 0 and 1 set and byte 7 clear, bytes 4 to 6 choose among N1D, N2D and N3D; with
    // byte 0 alone they choose among N4D to N7D. Byte 7 equal to 1 turns N7D into NHD and N0D into
    // NAD. The value 2 gives no pattern, and 7 gives *.N04.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, "*.N0D"}, {{1, 1, 0, 0, 0, 1, 0, 0}, "*.N2D"},
        {{1, 1, 0, 0, 1, 0, 1, 0}, "*.N3D"}, {{1, 1, 0, 0, 0, 0, 0, 0}, "*.N1D"},
        {{1, 0, 0, 0, 0, 1, 0, 0}, "*.N4D"}, {{1, 0, 0, 0, 1, 0, 0, 0}, "*.N5D"},
        {{1, 0, 0, 0, 0, 0, 1, 0}, "*.N6D"}, {{1, 0, 0, 0, 1, 0, 1, 0}, "*.N7D"},
        {{1, 0, 0, 0, 1, 0, 1, 1}, "*.NHD"}, {{0, 0, 0, 0, 0, 0, 0, 1}, "*.NAD"},
        {{1, 0, 0, 0, 0, 0, 0, 2}, ""},      {{1, 1, 0, 0, 0, 0, 0, 7}, "*.N04"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionFlagPattern(c.k), c.expected);
    const std::string folder = Folder(1, 13, 1);
    Put(folder + "X.NHD");
    Put(folder + "Y.N04");
    // Row 8 is the *.NHD case, so a type 13 listing must take X.NHD and pass over Y.N04. Rows 8
    // and 10 are used by index, so keep their places when adding cases.
    std::memcpy(G_Module[1][1].B_BoardOption, cases[8].k, 8);
    ASSERT_EQ(ListModuleFiles(1, 1, 0, 13, folder), 1);
    EXPECT_EQ(G_PresetFileNames[1][1][0][0], "X.NHD");
    std::memcpy(G_Module[1][1].B_BoardOption, cases[10].k, 8);
    // A marker: an empty pattern must return 0 without writing row 0.
    G_PresetFileNames[1][1][0][0] = "kept";
    EXPECT_EQ(ListModuleFiles(1, 1, 0, 13, folder), 0);
    EXPECT_EQ(G_PresetFileNames[1][1][0][0], "kept");
}

TEST_F(FileLists, ListsStopAtTheTableAndKeepOldRowsBeyondTheCount) {
    const std::string folder = Folder(1, 4, 6);
    // 40 files of each kind are more than the rows hold. The two-digit numbers make byte order
    // equal number order, so row 30 is file 30.
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d.N04", i);
        Put(folder + name);
        std::snprintf(name, sizeof name, "G%02d.N1G", i);
        Put(folder + name);
    }
    EXPECT_EQ(ListModuleFiles(1, 6, 0, 4, folder), kPresetFileRows);
    EXPECT_EQ(G_PresetFileNames[1][6][0][30], "P30.N04");
    EXPECT_EQ(ListGroupFiles(1, 6, folder), kPresetFileRows);
    // The group tables are indexed by link and row, with no module id, so modules on one link
    // share a single group list.
    EXPECT_EQ(G_GroupFileNameList[1][30], "G30.N1G");
    EXPECT_EQ(G_GroupFilePaths[1][0], folder + "G00.N1G");

    // Leaves P00 and P01. The next listing rewrites two rows, so a reader of the table must stop
    // at the returned count.
    for (int i = 2; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d.N04", i);
        fs::remove(folder + name);
    }
    EXPECT_EQ(ListModuleFiles(1, 6, 0, 4, folder), 2);
    EXPECT_EQ(G_PresetFileNames[1][6][0][2], "P02.N04"); // beyond the count: the old row
}

TEST_F(FileLists, GroupListLeavesOutLatestAndOtherExtensions) {
    const std::string folder = Folder(2, 8, 0);
    // Desk.n1g counts as a group file, so the extension is matched without regard to case, yet the
    // listed name keeps its own spelling.
    for (const char* name : {"Latest.N1G", "Wall.N1G", "Desk.n1g", "Wall.N08"})
        Put(folder + name);
    ASSERT_EQ(ListGroupFiles(2, 0, folder), 2);
    EXPECT_EQ(G_GroupFileNames[2][0], "Desk.n1g");
    EXPECT_EQ(G_GroupFileNames[2][1], "Wall.N1G");
    // A missing folder gives an empty list, not an exception.
    EXPECT_EQ(ListGroupFiles(2, 0, dir_.path() + "/missing/"), 0);
}

TEST(MirrorFileNames, OnlySafeWindowsNamesBecomePaths) {
    // Bytes above 0x7F are allowed, as in the UTF-8 "é" here. CONSOLE only begins like the device
    // name CON and passes.
    for (const char* good : {"Latest", "A.N08", "Show 1.GP3", "Wall-2.N1G", "caf\xc3\xa9.GP1", "CONSOLE.GP1"})
        EXPECT_TRUE(IsSafeModuleFileName(good)) << good;
    // Windows drops a dot or space at the end of a name and reserves device names in either case,
    // even with an extension, so "name.", "nul.txt" and "Com3.GP1" are refused.
    for (const char* bad :
         {"",    ".",   "..",  "../x", "a/b",  "a\\b",      ".hidden", "x..y",    "name.",    "name ", "a:b",
          "a*b", "a?b", "a<b", "a|b",  "a\"b", "tab\tname", "CON",     "nul.txt", "Com3.GP1", "lpt9"})
        EXPECT_FALSE(IsSafeModuleFileName(bad)) << bad;
    EXPECT_TRUE(IsSafeModuleFileName(std::string(50, 'a')));
    EXPECT_FALSE(IsSafeModuleFileName(std::string(51, 'a')));

    TempDir dir;
    const std::string folder = dir.path() + "/mirror/";
    fs::create_directories(folder);
    fs::create_directories(dir.path() + "/outside");
    // "Escape" has nothing wrong in its spelling; it is refused because it is a link leading out
    // of the folder. The link's target does not exist, so the check cannot depend on the target
    // being there.
    fs::create_symlink(dir.path() + "/outside/target", folder + "Escape");
    std::string path;
    EXPECT_TRUE(MirrorFilePath(folder, "A.N08", &path));
    EXPECT_EQ(path, folder + "A.N08");
    // A marker: both refusals below must leave the output path as it was.
    path = "unchanged";
    EXPECT_FALSE(MirrorFilePath(folder, "Escape", &path));
    EXPECT_FALSE(MirrorFilePath(folder, "../A.N08", &path));
    EXPECT_EQ(path, "unchanged");
}

} // namespace

} // namespace module_file_lists_tests
