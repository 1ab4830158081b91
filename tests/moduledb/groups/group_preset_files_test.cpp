// The group preset files: the PC ".N0G" file against Python's configparser both ways, the member file
// check, and the ".N1G" layout with its 30-byte name fields and the mirror name rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "moduledb/groups/group_preset_files.h"
#include "moduledb/tables/globals.h"
#include "platform/data_root.h"

namespace group_preset_files_tests {

namespace fs = std::filesystem;

namespace {

// Returns what the command prints to standard output, or an empty string if it cannot be started.
// The exit status is dropped, so a failing script shows only through output or a file that does
// not match.
std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        // fgets takes at most 511 characters at a time; a longer line arrives in pieces that are
        // joined here.
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// Debian's Python with a raw parser that keeps the keys' case.
std::string Python(const std::string& script, const std::string& path) {
    // The shell gets script and path in single quotes, so neither may contain one; that is why the
    // scripts use double quotes throughout. The path reaches the script as sys.argv[1].
    return Run("/usr/bin/python3 -c '" + script + "' '" + path + "'");
}

// Ends with a semicolon so that each test can append its own statements on the same line.
constexpr const char* kParser =
    "import configparser,sys; c=configparser.RawConfigParser(); c.optionxform=str; ";

// Points the data root at a temporary folder for each test, both through SetDataRoot and in
// G_DataRoot. The earlier root is saved first and put back afterwards.
class GroupFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = GetDataRoot();
        SetDataRoot(dir_.path());
        G_DataRoot = dir_.path();
    }
    void TearDown() override {
        G_DataRoot.clear();
        SetDataRoot(saved_);
    }
    TempDir dir_;
    std::string saved_;
};

TEST_F(GroupFiles, PcGroupFileOfOurWriterReadsInConfigparser) {
    const std::string path = dir_.file("Wall.N0G");
    WriteGroupResolutionMode(path, 7);
    WriteGroupMemberPath(path, 0, GroupMemberFilePath("Wall", 0, "N04"));
    WriteGroupMemberPath(path, 3, GroupMemberFilePath("Wall", 3, "N2D"));
    const std::string out = Python(
        std::string(kParser) + "c.read(sys.argv[1]); print(c.sections()); "
                               "print(c[\"Group Info\"][\"Resolution mode\"]); "
                               "print(c[\"ID0\"][\"Load File Path\"]); print(c[\"ID3\"][\"Load File Path\"])",
        path);
    // The section list also shows that members 1 and 2, which were never written, get no section
    // of their own.
    EXPECT_EQ(out, "['Group Info', 'ID0', 'ID3']\n7\n" + G_DataRoot + "/Korvane_ZOL/Wall_0.N04\n" +
                       G_DataRoot + "/Korvane_ZOL/Wall_3.N2D\n");
}

// The other direction: configparser puts spaces around the equals sign when it writes, so the
// reader has to leave them out of the value.
TEST_F(GroupFiles, PcGroupFileOfConfigparserReadsBack) {
    const std::string path = dir_.file("Show.N0G");
    const std::string member = G_DataRoot + "/Korvane_ZOL/Show_5.N08";
    Python(std::string(kParser) +
               "c[\"Group Info\"]={\"Resolution mode\":\"12\"}; c[\"ID5\"]={\"Load File Path\":\"" + member +
               "\"}; c.write(open(sys.argv[1],\"w\"))",
           path);
    std::string mode;
    ASSERT_TRUE(ReadGroupResolutionMode(path, &mode));
    EXPECT_EQ(mode, "12");
    EXPECT_EQ(ReadGroupMemberPath(path, 5), member);
    // A member without a section gives an empty path, while a file that does not exist makes the
    // mode reader return false.
    EXPECT_EQ(ReadGroupMemberPath(path, 4), "");
    EXPECT_FALSE(ReadGroupResolutionMode(dir_.file("none.N0G"), &mode));
}

TEST_F(GroupFiles, OnlyTheGroupsOwnMemberFilesPassTheCheck) {
    const std::string data = G_DataRoot + "/Korvane_ZOL/";
    EXPECT_TRUE(IsGroupMemberFile(data + "Wall_3.N04", "Wall", 3, "N04"));
    EXPECT_TRUE(IsGroupMemberFile(data + "WALL_3.n04", "Wall", 3, "N04")) << "one file in either case";
    EXPECT_TRUE(IsGroupMemberFile("C:\\Korvane_ZOL\\Wall_3.N04", "Wall", 3, "N04")) << "a Windows path";
    // Each refused path differs from an accepted one in a single part: the member number, the
    // extension, the group name or the folder. The last case has an empty group name.
    EXPECT_FALSE(IsGroupMemberFile(data + "Wall_4.N04", "Wall", 3, "N04"));
    EXPECT_FALSE(IsGroupMemberFile(data + "Wall_3.N08", "Wall", 3, "N04"));
    EXPECT_FALSE(IsGroupMemberFile(data + "Other_3.N04", "Wall", 3, "N04"));
    EXPECT_FALSE(IsGroupMemberFile(data + "sub/Wall_3.N04", "Wall", 3, "N04"));
    EXPECT_FALSE(IsGroupMemberFile(data + "../Wall_3.N04", "Wall", 3, "N04"));
    EXPECT_FALSE(IsGroupMemberFile("/etc/Wall_3.N04", "Wall", 3, "N04"));
    EXPECT_FALSE(IsGroupMemberFile(data + "Wall_3.N04", "", 3, "N04"));
}

// A zero-filled image just long enough for the name fields of all kModuleIDs modules. The mode is
// stored as one byte, so -3 becomes 0xFD and has to be read back as signed.
std::vector<unsigned char> N1GImage(signed char mode) {
    std::vector<unsigned char> b(kN1GNameOffset + kN1GNameField * kModuleIDs, 0);
    b[kN1GModeOffset] = static_cast<unsigned char>(mode);
    return b;
}

// Writes no terminator: a shorter name ends at the zeros already in the image, and one of 30
// characters fills its field completely. A longer one would run into the next field.
void PutName(std::vector<unsigned char>& b, int id, const std::string& name) {
    std::copy(name.begin(), name.end(), b.begin() + kN1GNameOffset + kN1GNameField * id);
}

// The temporary stream is closed at the end of the statement, so the file is complete when the
// function returns.
void Write(const std::string& path, const std::vector<unsigned char>& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST_F(GroupFiles, N1GModeIsSignedAndNamesEndAtTheirField) {
    auto b = N1GImage(-3);
    PutName(b, 0, "Morning.N04");
    const std::string thirty(30, 'x');
    PutName(b, 1, thirty);
    PutName(b, 2, "Next");
    PutName(b, 14, "Last.N04");
    const std::string path = dir_.file("Wall.N1G");
    Write(path, b);
    tn1ggroupfile g;
    ASSERT_TRUE(ReadN1GGroupFile(path, 500, &g));
    EXPECT_EQ(g.outputMode, -3);
    EXPECT_EQ(g.names[0], "Morning.N04");
    EXPECT_EQ(g.names[1], thirty) << "no NUL: the name ends at its field";
    EXPECT_EQ(g.names[2], "Next");
    EXPECT_EQ(g.names[3], "");
    EXPECT_EQ(g.names[14], "Last.N04");

    // A short file: what lies past its end reads as empty.
    b.resize(kN1GNameOffset + 5);
    Write(path, b);
    ASSERT_TRUE(ReadN1GGroupFile(path, 2048, &g));
    // Five bytes of the first name field are left, which cuts "Morning.N04" to "Morni". g still
    // holds the names of the first read, so the empty second name also shows that old contents are
    // replaced.
    EXPECT_EQ(g.names[0], "Morni");
    EXPECT_EQ(g.names[1], "");
    EXPECT_FALSE(ReadN1GGroupFile(dir_.file("none.N1G"), 500, &g));
}

TEST_F(GroupFiles, N1GMemberNamesFollowTheMirrorRule) {
    const std::string folder = dir_.path() + "/mirror/";
    fs::create_directories(folder);
    std::string path;
    EXPECT_TRUE(N1GMemberPath(folder, "Morning.N04", &path));
    EXPECT_EQ(path, folder + "Morning.N04");
    for (const char* bad : {"", "../System.agi", "a/b.N04", "..", "CON", "x?.N04", ".hidden"}) {
        path = "unchanged";
        EXPECT_FALSE(N1GMemberPath(folder, bad, &path)) << bad;
    }
    // The name itself is as well formed as "Morning.N04", so it is the target of the link that
    // gets it refused.
    fs::create_symlink("/etc/passwd", folder + "link.N04");
    EXPECT_FALSE(N1GMemberPath(folder, "link.N04", &path)) << "a link leading out of the mirror";
}

} // namespace

} // namespace group_preset_files_tests
