/*
 * Builds the group table image for modules of several types, loads it back and checks it against
 * the live table, a CRC computed here and a separate Python reader. An image is a length word, a
 * CRC word over the bytes from offset 4 on, a header with its own length, the group count and the
 * member counts, and then the member entries. The type of the module the image is built for
 * decides the byte order and the form of the header, so tests set it before they fill the groups.
 * The later tests feed the loader cut, contradictory and random images and check that its counts
 * stay in range.
 */
#include "group_fixture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fuzz_system_agi.h"
#include "moduledb/helpers.h"

namespace system_agi_tests {

namespace {

// Wraps the member table in a struct so that make_unique can place it on the heap instead of the
// stack.
struct ttable {
    tgroupmembers m;
};

// Reads two bytes in the given order: 0E 00 is 14 when little is set and 0x0E00 = 3584 otherwise.
// The index is not checked, so at + 1 must lie inside the image.
int Word(const std::vector<BYTE>& image, size_t at, bool little) {
    return little ? image[at] | (image[at + 1] << 8) : (image[at] << 8) | image[at + 1];
}

// A small wall: two groups on link 1.
void FillTwoGroups() {
    for (int id : {0, 2, 5}) {
        tmodule& m = G_Module[1][id];
        // A type the test has already chosen for module 0 is kept, and the modules without one
        // become 17. Choose the type before this call.
        if (m.I_Style == kEmptyStyle) m.I_Style = 17;
        m.B_SubIdCount = 2;
        m.B_SubType = 1;
        // The image counts differ per output so that a member's kindCode shows which output it was
        // taken from: 4 for output 0, 2 for output 1.
        m.B_ImageCount[0] = 4;
        m.B_ImageCount[1] = 2;
    }
    // Members are added in falling id order on purpose. The tests expect them back in rising
    // order, module 0 first and module 5 last in group 1.
    SetGroupMember(0, 2, 1, 1);
    SetGroupMember(0, 0, 0, 1);
    SetGroupMember(1, 5, 0, 1);
    SetGroupMember(1, 2, 0, 1);
    SetGroupMember(1, 0, 1, 1);
}

// Returns what the Python reader prints for the image. If the pipe cannot be opened the text is
// empty, and the callers' searches for "crc ok" and the rest then fail.
std::string RunReader(const std::vector<BYTE>& image, bool little) {
    auto path = std::filesystem::temp_directory_path() /
                ("system_agi_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 std::to_string(reinterpret_cast<uintptr_t>(&image)) + ".agi");
    {
        // The inner scope closes the stream, so the bytes are on file before the reader opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    std::string command = std::string("/usr/bin/python3 ") + SYSTEM_AGI_READER + " " + path.string() + " " +
                          (little ? "little" : "big");
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer;
        // A line longer than the buffer arrives in pieces, and appending them joins it again.
        while (fgets(buffer.data(), buffer.size(), pipe))
            text += buffer.data();
        pclose(pipe);
    }
    // This must follow pclose, which waits for the reader to end.
    std::filesystem::remove(path);
    return text;
}

// Seven bytes are the length word, the CRC word and a three-byte header: its own length 3 and a
// group count of 0. This type stores no count for groups that do not exist.
TEST_F(GroupTableTest, EmptyTableOfAZol8000IsSevenBytes) {
    Module(1, 0, 17);
    std::vector<BYTE> image;
    ASSERT_EQ(BuildSystemAgiImage(1, 0, image), 7);
    EXPECT_EQ(image[0], 0x00);
    EXPECT_EQ(image[1], 0x07);
    const BYTE body[3] = {0x00, 0x03, 0x00};
    EXPECT_EQ(std::memcmp(image.data() + 4, body, 3), 0);
    EXPECT_EQ(Word(image, 2, false), CRC16(body, 3));
}

// Here the header has a fixed size: 2 bytes of length, 1 of group count and 100 member counts make
// 103, and the two leading words bring the image to 107.
TEST_F(GroupTableTest, OlderFamiliesWriteAllHundredCounts) {
    Module(1, 0, 13);
    std::vector<BYTE> image;
    ASSERT_EQ(BuildSystemAgiImage(1, 0, image), 107);
    EXPECT_EQ(Word(image, 0, false), 107);
    EXPECT_EQ(Word(image, 4, false), 103);
    for (size_t i = 6; i < image.size(); ++i)
        EXPECT_EQ(image[i], 0) << i;
    EXPECT_EQ(Word(image, 2, false), CRC16(image.data() + 4, 103));
}

TEST_F(GroupTableTest, OstrellPadsAnOddHeaderAndWritesLittleEndian) {
    Module(1, 0, 18);
    Module(1, 1, 18);
    SetGroupMember(0, 0, 0, 1);
    SetGroupMember(1, 1, 0, 1);
    std::vector<BYTE> image;
    int length = BuildSystemAgiImage(1, 0, image);
    // Two groups need a header of 2 + 1 + 2 = 5 bytes, which is padded to 6 so that the entries
    // start at an even offset. With two entries of 14 bytes the image has 38 bytes.
    ASSERT_EQ(length, 4 + 6 + 2 * 14);
    EXPECT_EQ(Word(image, 0, true), length);
    EXPECT_EQ(image[4], 6);
    EXPECT_EQ(image[5], 0);
    EXPECT_EQ(image[6], 2);
    EXPECT_EQ(image[9], 0); // pad
    EXPECT_EQ(image[10], 0x0E);
    EXPECT_EQ(image[11], 0x00);
    EXPECT_EQ(Word(image, 2, true), CRC16(image.data() + 4, length - 4));
    EXPECT_EQ(G_GroupMember[0][0].length[0], 0x0E); // the table itself takes the module's order
}

// Runs the round trip once per module type. The parameter is the type of module 0, for which the
// image is built.
class SystemAgiOrders : public GroupTableTest, public ::testing::WithParamInterface<int> {};

TEST_P(SystemAgiOrders, BuiltImagesLoadBackAndCheck) {
    const int type = GetParam();
    const bool little = SystemAgiIsLittleEndian(type);
    G_Module[1][0].I_Style = type;
    FillTwoGroups();
    std::vector<BYTE> image;
    int length = BuildSystemAgiImage(1, 0, image);
    ASSERT_GT(length, 0);
    ASSERT_EQ(Word(image, 0, little), length);
    EXPECT_EQ(Word(image, 2, little), CRC16(image.data() + 4, length - 4));
    // CalcSystemAgiCrc returns the two stored bytes with the first one low, whatever the image's
    // order. A CRC of 0x1234 is stored as 12 34 in a big-endian image and comes back as 0x3412.
    EXPECT_EQ(CalcSystemAgiCrc(1, 0), image[2] | (image[3] << 8));

    tgroupheader header;
    auto members = std::make_unique<ttable>();
    ASSERT_EQ(LoadSystemAgiImage(image.data(), length, &header, &members->m, static_cast<BYTE>(type)), 2);
    EXPECT_EQ(header.memberCount[0], 2);
    EXPECT_EQ(header.memberCount[1], 3);
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < header.memberCount[g]; ++i)
            EXPECT_EQ(std::memcmp(&members->m[g][i], &G_GroupMember[g][i], kGroupMemberSize), 0) << g << i;
    EXPECT_EQ(members->m[1][0].id, 0);
    EXPECT_EQ(members->m[1][0].sid, 1);
    EXPECT_EQ(members->m[1][2].id, 5);
    EXPECT_EQ(members->m[0][1].kindCode, 2); // output 1 of module 2 (a ZOL-8000) has two images

    // An independent reader agrees on the CRC and the members.
    std::string text = RunReader(image, little);
    EXPECT_NE(text.find("crc ok"), std::string::npos) << text;
    EXPECT_NE(text.find("groups 2"), std::string::npos) << text;
    EXPECT_NE(
        text.find("member group=1 link_kind=1 link=0 ip=192.168.1.1 id=5 sid=0 type=17 sub=1 kind=4 len=14"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("end " + std::to_string(length)), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, SystemAgiOrders, ::testing::Values(17, 18, 20, 13, 8, 0x8F, 0x92));

TEST_F(GroupTableTest, LittleAndBigEndianImagesShareOneCrc) {
    G_Module[1][0].I_Style = 20;
    FillTwoGroups();
    std::vector<BYTE> little;
    ASSERT_GT(BuildSystemAgiImage(1, 0, little), 0);
    // Only the type of module 0 changes here. The groups are not filled again, so both CRCs come
    // from the same members.
    G_Module[1][0].I_Style = 17;
    WORD big = CalcSystemAgiCrc(1, 0);
    WORD fromLittle = 0;
    EXPECT_EQ(CalcSystemAgiCrcLE(little.data(), static_cast<int>(little.size()), 20, &fromLittle), big);
    EXPECT_EQ(fromLittle, big);
}

// Each count in the file is a claim that the loader has to cut to its own tables: 200 groups
// become 100, and 127 members at most kMaxGroupMembers.
TEST_F(GroupTableTest, LoaderBoundsWhatTheFileClaims) {
    auto members = std::make_unique<ttable>();
    tgroupheader header;
    // Header length 0xFFFF, 200 groups, every count 127, then a few short and long entries.
    std::vector<BYTE> image(4 + 300, 0);
    image[4] = 0xFF;
    image[5] = 0xFF;
    image[6] = 200;
    for (int i = 0; i < 100; ++i)
        image[7 + i] = 127;
    EXPECT_EQ(LoadSystemAgiImage(image.data(), static_cast<int>(image.size()), &header, &members->m, 17),
              100);
    EXPECT_EQ(header.groupCount, 100);
    for (int g = 0; g < kMaxGroups; ++g)
        EXPECT_LE(header.memberCount[g], kMaxGroupMembers);

    // Negative counts read nothing; entries are read by their own length words.
    std::vector<BYTE> small = {0, 0, 0, 0, 0x00, 0x05, 2,  0xFF, 2,  0x00, 0x11, 1,    2,    3,   4,
                               5, 6, 7, 8, 9,    10,   11, 12,   13, 14,   15,   0x00, 0x03, 0xAA};
    // The fill value marks bytes the loader leaves alone, which the check on linkIndex below
    // relies on.
    std::memset(&members->m, 0x77, sizeof members->m);
    EXPECT_EQ(LoadSystemAgiImage(small.data(), static_cast<int>(small.size()), &header, &members->m, 17), 2);
    // The count byte 0xFF is read as signed, -1, and ends up as 0 members.
    EXPECT_EQ(header.memberCount[0], 0);
    EXPECT_EQ(header.memberCount[1], 2);
    // The entry starts 00 11 01 02 and so on, so its fourteenth byte, where kindCode sits, holds
    // 12.
    EXPECT_EQ(members->m[1][0].kindCode, 12); // 17 stored: 14 copied, 3 skipped
    EXPECT_EQ(members->m[1][1].length[1], 0x03);
    EXPECT_EQ(members->m[1][1].linkKind, 0xAA); // 3 bytes copied short
    EXPECT_EQ(members->m[1][1].linkIndex, 0x77);

    // Truncated images of every length stay inside the buffer.
    G_Module[1][0].I_Style = 13;
    // The groups still give a 103-byte header and five entries, so the full image has 4 + 103 + 5
    // * 14 = 177 bytes.
    FillTwoGroups();
    std::vector<BYTE> full;
    ASSERT_GT(BuildSystemAgiImage(1, 0, full), 0);
    // Both ends count: n = 0 passes an empty vector, whose data() may be null, and the last round
    // passes the whole image.
    for (size_t n = 0; n <= full.size(); ++n) {
        // A copy of exactly n bytes ends where the data ends, so a memory checker can notice a
        // read past the cut.
        std::vector<BYTE> cut(full.begin(), full.begin() + static_cast<long>(n));
        LoadSystemAgiImage(cut.data(), static_cast<int>(n), &header, &members->m, 13);
        EXPECT_LE(header.groupCount, kMaxGroups);
    }
}

// Thirty full groups do not fit, and the builder must then return 0 and leave the vector empty
// instead of giving a partial image. Six groups of 60 members do fit: 107 + 6 * 60 * 14 = 5147
// bytes.
TEST_F(GroupTableTest, ATableTooLargeForTheFileWritesNothing) {
    for (int id = 0; id < kModuleIDs; ++id)
        Module(1, id, 13);
    for (int g = 0; g < 30; ++g)
        for (int id = 0; id < kModuleIDs; ++id)
            for (int sid = 0; sid < kOutputs; ++sid)
                SetGroupMember(static_cast<BYTE>(g), static_cast<BYTE>(id), static_cast<BYTE>(sid), 1);
    std::vector<BYTE> image;
    EXPECT_EQ(BuildSystemAgiImage(1, 0, image), 0);
    EXPECT_TRUE(image.empty());
    for (int g = 6; g < 30; ++g)
        for (int id = 0; id < kModuleIDs; ++id)
            for (int sid = 0; sid < kOutputs; ++sid)
                RemoveGroupMember(static_cast<BYTE>(g), static_cast<BYTE>(id), static_cast<BYTE>(sid), 0);
    // The count is set by hand to match the six groups that still have members.
    G_GroupHeader.groupCount = 6;
    EXPECT_EQ(BuildSystemAgiImage(1, 0, image), 4 + 103 + 6 * 60 * 14);
}

// The loader's header and member table between two guard blocks.
struct GuardedTable {
    // The order of the fields matters: the guards must directly enclose the two tables the loader
    // writes, so that a write past either end changes a 0xA5 byte.
    std::array<BYTE, 64> before;
    tgroupheader header;
    tgroupmembers members;
    std::array<BYTE, 64> after;
};

// The seed is fixed, and the standard defines the output of mt19937, so a failing round number
// leads to the same input on the next run.
TEST(SystemAgiFuzzReplay, RandomAndMutatedImagesAreHandled) {
    std::mt19937 random(20240);
    std::vector<uint8_t> input;
    auto table = std::make_unique<GuardedTable>();
    int loaded = 0;
    for (int round = 0; round < 2000; ++round) {
        size_t size = random() % 600;
        input.assign(size, 0);
        for (auto& b : input)
            b = static_cast<uint8_t>(random());
        // Purely random headers mostly claim absurd sizes, so the odd rounds get small ones.
        if (size > 8 && round % 2) {
            // Plausible headers: small lengths and counts.
            input[5] = 0;
            // Byte 0 of the input is the module type, so input[5] and input[6] are the header
            // length at image offset 4 and input[7] is the group count. Read big-endian, the
            // length is 0 to 109; a little-endian type sees the same byte as the high one.
            input[6] = static_cast<uint8_t>(random() % 110);
            input[7] = static_cast<uint8_t>(random() % 8);
        }
        FuzzLoadSystemAgi(input.data(), input.size());
        // An empty input has no type byte to pass on, so only the fuzz entry point sees it.
        if (input.empty()) continue;
        // The same input straight into a guarded table: a bounded result and nothing written around it.
        std::memset(table.get(), 0xA5, sizeof *table);
        const std::vector<BYTE> image(input.begin() + 1, input.end());
        const int groups = LoadSystemAgiImage(image.data(), static_cast<int>(image.size()), &table->header,
                                              &table->members, input[0]);
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_GE(groups, 0);
        ASSERT_LE(groups, kMaxGroups);
        // The return value and the stored count must agree, since callers may loop over either.
        ASSERT_EQ(groups, table->header.groupCount);
        for (int g = 0; g < kMaxGroups; ++g) {
            // The counts are signed, so the lower bound needs its own check.
            ASSERT_GE(table->header.memberCount[g], 0) << g;
            ASSERT_LE(table->header.memberCount[g], kMaxGroupMembers) << g;
        }
        ASSERT_TRUE(
            std::all_of(table->before.begin(), table->before.end(), [](BYTE b) { return b == 0xA5; }));
        ASSERT_TRUE(std::all_of(table->after.begin(), table->after.end(), [](BYTE b) { return b == 0xA5; }));
        loaded += groups > 0;
    }
    // Without this floor the test would also pass if the loader turned down each input and
    // returned 0.
    EXPECT_GT(loaded, 100) << "the replay reaches the member tables";
}

} // namespace

} // namespace system_agi_tests
