// Walls of modules: the file, the group table the modules hold (read by the console's own reader), and
// the default wall started by zol-emulator with every board answering the library.
#include "ctrl_zol/crc16.h"
#include "library_link.h"
#include "moduledb/groups/group_table.h"
#include "program.h"
#include "zolemu/wall.h"

#include <memory>
#include <set>

namespace wall_tests {

namespace {

using zolemu_test::Bytes;

struct BadWall {
    const char* name;
    const char* text;
    const char* error;
};

void PrintTo(const BadWall& c, std::ostream* os) {
    *os << c.name;
}

const BadWall kBadWalls[] = {
    {"Empty", "# nothing\n", "line 1: no board"},
    {"NotLoopback", "board 10.0.0.2\n", "line 1: not a loopback address: 10.0.0.2"},
    {"SameAddressTwice", "board 127.0.0.2\nboard 127.0.0.2\n", "line 2: a second board on 127.0.0.2"},
    {"ModuleWithoutBoard", "module 0 17\n", "line 1: a module before its board"},
    {"ModuleIdTooLarge", "board 127.0.0.2\nmodule 15 17\n",
     "line 2: module ID (0-14) and style (0-255) expected"},
    {"ModuleIdTwice", "board 127.0.0.2\nmodule 1 17\nmodule 1 13\n",
     "line 3: module ID 1 twice on one board"},
    {"TooManyOutputs", "board 127.0.0.2\nmodule 0 20 outputs 5\n", "line 2: outputs 1-4 expected"},
    {"UnknownSetting", "board 127.0.0.2\nmodule 0 20 colour 5\n", "line 2: unknown module setting colour"},
    {"MissingFolder", "board 127.0.0.2\nmodule 0 20 files nowhere\n",
     "line 2: no folder /nonexistent/nowhere"},
    {"MemberNotOnTheWall", "board 127.0.0.2\nmodule 0 17\ngroup 0 127.0.0.2:3\n",
     "line 3: no module 3 on a board 127.0.0.2"},
    {"MemberBeyondItsOutputs", "board 127.0.0.2\nmodule 0 17\ngroup 0 127.0.0.2:0.1\n",
     "line 3: sub-ID beyond the module's outputs"},
    {"BadMember", "board 127.0.0.2\nmodule 0 17\ngroup 0 127.0.0.2\n",
     "line 3: member ADDRESS:ID.SID expected: 127.0.0.2"},
    {"UnknownLine", "board 127.0.0.2\nmodules 0 17\n",
     "line 2: board ADDRESS, module ID STYLE [outputs N] [files DIR] or group N MEMBERS expected"},
};

class WallFile : public ::testing::TestWithParam<BadWall> {};

TEST_P(WallFile, IsRefusedWithTheLineAndTheReason) {
    const zolemu::WallParse wall = zolemu::ParseWall(GetParam().text, "/nonexistent");
    EXPECT_EQ(wall.error, GetParam().error);
    EXPECT_TRUE(wall.boards.empty());
}

INSTANTIATE_TEST_SUITE_P(Bad, WallFile, ::testing::ValuesIn(kBadWalls),
                         [](const auto& param) { return std::string(param.param.name); });

// The group table of the wall as the console reads it from a module of `style`.
struct ReadTable {
    tgroupheader header{};
    std::vector<tgroupmembers> table = std::vector<tgroupmembers>(1);
    tgroupmembers* members = table.data();
    int groups = 0;
};

ReadTable ReadSystemAgi(const Bytes& image, uint8_t style) {
    ReadTable t;
    t.groups = LoadSystemAgiImage(image.data(), static_cast<int>(image.size()), &t.header, t.members, style);
    return t;
}

TEST(WallGroups, EveryModuleHoldsTheTableInItsOwnByteOrder) {
    const char* text = "board 127.0.0.2\n"
                       "module 0 13\n"
                       "module 1 17\n"
                       "board 127.0.0.3\n"
                       "module 0 20 outputs 2\n"
                       "module 4 8\n"
                       "group 0 127.0.0.3:0.1 127.0.0.2:1 127.0.0.3:0.0\n"
                       "group 2 127.0.0.3:4\n";
    const zolemu::WallParse wall = zolemu::ParseWall(text, ".");
    ASSERT_EQ(wall.error, "");
    ASSERT_EQ(wall.boards.size(), 2u);
    ASSERT_EQ(wall.boards[1].modules.size(), 2u);
    EXPECT_EQ(wall.boards[1].modules[0].outputs, 2);
    for (const auto& board : wall.boards)
        for (const auto& module : board.modules) {
            SCOPED_TRACE(board.address + " module " + std::to_string(module.id));
            ASSERT_EQ(module.files.count("System.agi"), 1u);
            const Bytes& image = module.files.at("System.agi");
            const bool little = module.style == 20;
            EXPECT_EQ(little ? image[0] | (image[1] << 8) : (image[0] << 8) | image[1],
                      static_cast<int>(image.size()));
            const ReadTable t = ReadSystemAgi(image, module.style);
            ASSERT_EQ(t.groups, 3);
            EXPECT_EQ(t.header.memberCount[0], 3);
            EXPECT_EQ(t.header.memberCount[1], 0);
            EXPECT_EQ(t.header.memberCount[2], 1);
            // Sorted by module ID and sub-ID, each with its link, address and type.
            const tgroupmember* g0 = (*t.members)[0];
            EXPECT_EQ(std::vector<int>({g0[0].id, g0[0].sid, g0[1].id, g0[1].sid, g0[2].id, g0[2].sid}),
                      std::vector<int>({0, 0, 0, 1, 1, 0}));
            EXPECT_EQ(g0[0].linkIndex, 1);
            EXPECT_EQ(g0[0].type, 20);
            EXPECT_EQ(g0[2].linkIndex, 0);
            EXPECT_EQ(g0[2].type, 17);
            EXPECT_EQ(Bytes(g0[2].ip, g0[2].ip + 4), (Bytes{127, 0, 0, 2}));
            EXPECT_EQ(g0[2].linkKind, 1);
            const tgroupmember& g2 = (*t.members)[2][0];
            EXPECT_EQ(g2.id, 4);
            EXPECT_EQ(g2.group, 2);
            EXPECT_EQ(g2.kindCode, 2) << "family 8";
        }
}

TEST(WallGroups, EveryMemberHasAModuleSysNamingItsGroupThatPassesItsCheck) {
    const char* text = "board 127.0.0.2\nmodule 0 13\nmodule 1 17\nmodule 2 7\n"
                       "board 127.0.0.3\nmodule 0 20 outputs 2\nmodule 4 8\n"
                       "group 0 127.0.0.2:1 127.0.0.3:0.1\ngroup 1 127.0.0.2:0\ngroup 2 127.0.0.3:4\n";
    const zolemu::WallParse wall = zolemu::ParseWall(text, ".");
    ASSERT_EQ(wall.error, "");
    struct Row {
        size_t board, module;
        size_t size, groupAt;
        int group;
        bool little, trailer;
    };
    const Row rows[] = {{0, 0, 263, 60, 1, false, false},
                        {0, 1, 164, 18, 0, false, false},
                        {1, 0, 147, 18, 0, true, false},
                        {1, 1, 298, 90, 2, false, true}};
    for (const Row& r : rows) {
        const zolemu::BoardModule& m = wall.boards[r.board].modules[r.module];
        SCOPED_TRACE(static_cast<int>(m.style));
        ASSERT_EQ(m.files.count("Module.sys"), 1u);
        const Bytes& f = m.files.at("Module.sys");
        ASSERT_EQ(f.size(), r.size);
        EXPECT_EQ(f[r.groupAt], r.group);
        if (r.trailer) { // the older families' trailer: 5A A5 01 and the CRC of what comes before
            EXPECT_EQ(Bytes(f.end() - 5, f.end() - 2), (Bytes{0x5A, 0xA5, 0x01}));
            EXPECT_EQ((f[r.size - 2] << 8) | f[r.size - 1],
                      ctrl_zol::CRC16(f.data(), static_cast<int>(r.size) - 5));
            continue;
        }
        auto word = [&](size_t at) { return r.little ? f[at] | (f[at + 1] << 8) : (f[at] << 8) | f[at + 1]; };
        EXPECT_EQ(word(0), static_cast<int>(r.size));
        EXPECT_EQ(word(2), ctrl_zol::CRC16(f.data() + 4, static_cast<int>(r.size) - 4));
    }
    EXPECT_EQ(wall.boards[0].modules[2].files.count("Module.sys"), 0u) << "not a member, no family layout";
}

TEST(DefaultWall, EveryBoardAnswersTheLibraryAndItsModulesHoldTheGroup) {
    const zolemu::WallParse wall = zolemu::ReadWallFile(DEFAULT_WALL);
    ASSERT_EQ(wall.error, "");
    ASSERT_GE(wall.boards.size(), 2u) << "at least two links";
    std::set<int> families;
    for (const auto& b : wall.boards)
        for (const auto& m : b.modules)
            families.insert(m.style & 0x7F);
    EXPECT_GE(families.size(), 3u);

    zolemu_test::Program program({"--wall", DEFAULT_WALL, "--quiet"});
    for (const auto& board : wall.boards) {
        SCOPED_TRACE(board.address);
        const std::string line = program.LineWith("listening on " + board.address, zolemu_test::kStartMs);
        ASSERT_NE(line, "");
        CZOL_Net net;
        unsigned char out[3] = {};
        ASSERT_EQ(net.NetConnect(0, board.address.c_str(), out), 1);
        EXPECT_EQ(out[0], board.modules[0].id);
        EXPECT_EQ(out[1], board.modules[0].style);
        for (const auto& module : board.modules) {
            net.m_Style[module.id] = module.style;
            Bytes image;
            ASSERT_EQ(zolemu_test::ReadFile(net, module.id, "System.agi", image), 1)
                << "module " << +module.id;
            const ReadTable t = ReadSystemAgi(image, module.style);
            EXPECT_EQ(t.groups, 1);
            EXPECT_EQ(t.header.memberCount[0], 2) << "one group across two links";
            EXPECT_NE((*t.members)[0][0].linkIndex, (*t.members)[0][1].linkIndex);
        }
    }
}

} // namespace

} // namespace wall_tests
