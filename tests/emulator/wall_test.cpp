// Walls of modules: the file, the group table the modules hold (read by the console's own reader), and
// the default wall started by zol-emulator with every board answering the library.
#include "ctrl_zol/crc16.h"
#include "library_link.h"
#include "moduledb/groups/group_table.h"
#include "program.h"
#include "zolemu/wall.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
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
    {"MissingExData", "board 127.0.0.2\nmodule 0 15 exdata r.bin\n", "line 2: no file /nonexistent/r.bin"},
    {"MemberNotOnTheWall", "board 127.0.0.2\nmodule 0 17\ngroup 0 127.0.0.2:3\n",
     "line 3: no module 3 on a board 127.0.0.2"},
    {"MemberBeyondItsOutputs", "board 127.0.0.2\nmodule 0 17\ngroup 0 127.0.0.2:0.1\n",
     "line 3: sub-ID beyond the module's outputs"},
    {"BadMember", "board 127.0.0.2\nmodule 0 17\ngroup 0 127.0.0.2\n",
     "line 3: member ADDRESS:ID.SID expected: 127.0.0.2"},
    {"DateNotADate", "board 127.0.0.2\nmodule 0 17 date 0x20111304\n",
     "line 2: date 0xYYYYMMDD expected: 0x20111304"},
    {"DateInDecimal", "board 127.0.0.2\nmodule 0 17 date 20110704\n",
     "line 2: date 0xYYYYMMDD expected: 20110704"},
    {"SubTypeAndBoardStateOfOneByte", "board 127.0.0.2\nmodule 0 18 subtype 1 board-state 0x80\n",
     "line 2: subtype and board-state are one byte on style 18"},
    {"ZOL8000SubTypeOverSevenBits", "board 127.0.0.2\nmodule 0 17 subtype 0x80\n",
     "line 2: a style-17 subtype is 0-127"},
    {"UnknownOption", "board 127.0.0.2\nmodule 0 15 options audio,hd\n", "line 2: unknown option hd"},
    {"FiveSignals", "board 127.0.0.2\nmodule 0 13 signals 1,2,4,8,16\n",
     "line 2: signals: up to four bytes 0-255 expected"},
    {"SignalOverAByte", "board 127.0.0.2\nmodule 0 13 signals 1,256\n",
     "line 2: signals: up to four bytes 0-255 expected"},
    {"RegisterWithoutItsByte", "board 127.0.0.2\nmodule 0 15 registers 3/0/0x0A\n",
     "line 2: registers: CHIP/SUB-ID/ADDRESS=BYTE expected: 3/0/0x0A"},
    {"RegisterByteOverAByte", "board 127.0.0.2\nmodule 0 15 registers 8/255/0x49=256\n",
     "line 2: registers: CHIP/SUB-ID/ADDRESS=BYTE expected: 8/255/0x49=256"},
    {"TwentyNineStateBytes",
     "board 127.0.0.2\nmodule 0 15 state "
     "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29\n",
     "line 2: state: up to 28 bytes 0-255 expected"},
    {"AudioOptionWithoutAudioBoardState", "board 127.0.0.2\nmodule 0 20 options opt-a\n",
     "line 2: option opt-a is not one of style 20"},
    {"ZOL8000OptionElsewhere", "board 127.0.0.2\nmodule 0 15 options bmp-labels\n",
     "line 2: option bmp-labels is a style-17 option"},
    {"SubIdsBeyondTheBoard",
     "board 127.0.0.2\nmodule 0 0x8D sub-ids 2\nmodule 1 13\nboard 127.0.0.3\nmodule 2 13\n",
     "line 2: sub-ids 2: 1 modules follow on the board"},
    {"SubIdsAndOutputs", "board 127.0.0.2\nmodule 0 20 outputs 2 sub-ids 1\nmodule 1 20\n",
     "line 2: outputs and sub-ids on one module"},
    {"UnknownLine", "board 127.0.0.2\nmodules 0 17\n",
     "line 2: board ADDRESS, module ID STYLE [SETTING VALUE]... or group N MEMBERS expected"},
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
            EXPECT_EQ(g0[0].subType, 1) << "a two-output RUV-8001's sub-type, as its board state answers";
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

// A ZOL-8000 member's Module.sys gives the process count of its sub-type at byte 8 (two, four or eight
// windows); a Brennic keeps four at byte 5.
TEST(WallGroups, AZol8000ModuleSysCountsTheWindowsOfItsSubType) {
    const char* text =
        "board 127.0.0.2\nmodule 0 17 subtype 0\nmodule 1 17 subtype 4\nmodule 2 17 subtype 5\n"
        "module 3 17 subtype 0x78\ngroup 0 127.0.0.2:0 127.0.0.2:1 127.0.0.2:2 127.0.0.2:3\n";
    const zolemu::WallParse wall = zolemu::ParseWall(text, ".");
    ASSERT_EQ(wall.error, "");
    const int count[4] = {2, 4, 8, 0};
    for (size_t k = 0; k < 4; ++k) {
        const Bytes& f = wall.boards[0].modules[k].files.at("Module.sys");
        EXPECT_EQ(f[8], count[k]) << k;
    }
    EXPECT_EQ(wall.boards[0].modules[3].files.at("Module.sys")[5], 4);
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

// An RUV-8016's Module.sys holds its factory process count (byte 48): four images open at start-up.
TEST(WallGroups, AnRUV8016ModuleSysHoldsItsFourProcesses) {
    const auto sys = zolemu::GroupModuleSys(16, 1);
    ASSERT_TRUE(sys.has_value());
    ASSERT_EQ(sys->size(), 263u);
    EXPECT_EQ((*sys)[48], 4);
    EXPECT_EQ((*sys)[60], 1) << "its group";
    EXPECT_EQ(((*sys)[2] << 8) | (*sys)[3], ctrl_zol::CRC16(sys->data() + 4, 263 - 4));
}

// What the library reads of a wall module at detection: firmware dates, board state, the modules a
// board lists, the ZOL-8000's version block and a TEQ-8000's outputs.
TEST(WallModules, AnswerTheLibraryWithTheirSettings) {
    const char* text =
        "board 127.0.0.2\n"
        "module 0 17 date 0x20110704 subtype 0x41 options opt-p,bmp-labels,mb-z,pictures sub-ids 2\n"
        "module 1 17 date 0x20100120 subtype 0x79\n"
        "module 2 19 date 0x20090101 outputs 2 registers 2/0/0xF2=0x33\n"
        "board 127.0.0.3\n"
        "module 0 15 date 0x20061214 options input4,opt-a,opt-d registers 3/0/0x0A=1,8/255/0x49=4\n"
        "module 1 18 board-state 0xC0\n"
        "module 2 13 signals 1,64,4 state 7,0x40,0,0x0F,21,22,23,24,25,26,27,200\n";
    zolemu::WallParse wall = zolemu::ParseWall(text, ".");
    ASSERT_EQ(wall.error, "");
    struct Row {
        size_t board, module;
        uint32_t date;
        int state;
    };
    const Row rows[] = {{0, 0, 0x20110704, 0xC1},
                        {0, 1, 0x20100120, 0x79},
                        {0, 2, 0x20090101, 0},
                        {1, 0, 0x20061214, 0x34},
                        {1, 1, 0x20090115, 0xC0}};
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    for (auto& b : wall.boards) {
        b.address = "auto";
        boards.push_back(std::make_unique<zolemu::Board>(b));
        ASSERT_TRUE(boards.back()->Start());
    }
    std::vector<std::unique_ptr<CZOL_Net>> links;
    for (auto& board : boards) {
        links.push_back(std::make_unique<CZOL_Net>());
        unsigned char out[3] = {};
        ASSERT_EQ(links.back()->NetConnect(0, board->Emu().Address().c_str(), out), 1);
    }
    CZOL_Net& first = *links[0];
    unsigned char pairs[64] = {};
    ASSERT_EQ(first.PLOX_Get_SubIDStyle(0, pairs), 1);
    EXPECT_EQ(Bytes(pairs, pairs + 4), (Bytes{1, 17, 2, 19})) << "the two modules after the board";
    links[1]->m_Style[1] = 18;

    for (const Row& r : rows) {
        CZOL_Net& net = *links[r.board];
        const int id = wall.boards[r.board].modules[r.module].id;
        SCOPED_TRACE("board " + std::to_string(r.board) + " module " + std::to_string(id));
        unsigned char version[128] = {};
        ASSERT_EQ(net.PLOX_Get_BIOSVersion(id, 0, version), 1);
        unsigned long date = 0;
        net.GetBIOSver(id, &date);
        EXPECT_EQ(date, r.date);
        if (net.m_Style[id] != 19) {
            unsigned char state = 0;
            ASSERT_EQ(net.RUV_GetAudioBoardState(id, &state, 0), 1);
            EXPECT_EQ(state, r.state);
        }
    }
    // The ZOL-8000's further version words come from its version block.
    unsigned long word = 0;
    first.GetMBDBIOSver(0, &word);
    EXPECT_EQ(word, 0x20110704u);
    first.GetUB1601ver(0, &word);
    EXPECT_EQ(word, 0x20110704u);
    unsigned short labels = 0;
    first.GetUB1601style(0, &labels);
    EXPECT_EQ(labels, 0x6730) << "bitmap labels";
    char mb = 0;
    first.GetMBstyle(0, &mb);
    EXPECT_EQ(mb, 'z');
    first.GetUB1601style(1, &labels);
    EXPECT_NE(labels, 0x6730);
    // The picture store's directory: its own first entry; the module's other files are no pictures.
    char directory[707] = {};
    ASSERT_EQ(first.RUV_8000_Parameter(0, 255, 1, char(0x81), 0, 707, directory, 0), 1);
    EXPECT_EQ(directory[0], 1);
    EXPECT_STREQ(directory + 1, "KV-Halvard-4H-BACKGROUND.osd");
    // The TEQ-8000's output units register: one bit per output.
    char units = 0;
    ASSERT_EQ(first.RUV_8000_Parameter(2, 255, 1, 8, 0x2C, 1, &units, 0), 1);
    EXPECT_EQ(units, 0x03);
    // Registers a wall line names: the TEQ-8000's bank register, the RUV-8004's upper-board FPGA and
    // controller registers.
    char bank = 0, delay = 0, features = 0;
    ASSERT_EQ(first.RUV_8000_Parameter(2, 0, 1, 2, 0xF2, 1, &bank, 0), 1);
    EXPECT_EQ(bank, 0x33);
    ASSERT_EQ(links[1]->RUV_8000_Parameter(0, 0, 1, 3, 0x0A, 1, &delay, 0), 1);
    EXPECT_EQ(delay, 1);
    ASSERT_EQ(links[1]->RUV_8000_Parameter(0, 255, 1, 8, 0x49, 1, &features, 0), 1);
    EXPECT_EQ(features, 4);
    // The RUV-8004's second main-board version entry.
    links[1]->GetMBABIOSver(0, &word);
    EXPECT_EQ(word, 0x20061214u);
    // The family-13 module reports its windows' signal types (in the reply length of its board class,
    // which its version text gives); an unlisted fourth has none.
    links[1]->m_Style[2] = 13;
    unsigned char version[128] = {};
    ASSERT_EQ(links[1]->PLOX_Get_BIOSVersion(2, 0, version), 1);
    EXPECT_EQ(links[1]->m_BoardClass[2], 2);
    unsigned char types[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_EQ(links[1]->RUV_Check_SignalType(2, types, 0), 1);
    EXPECT_EQ(Bytes(types, types + 4), (Bytes{1, 64, 4, 0}));
    // Its state block: the decoder states and the meter values.
    unsigned char block[40] = {};
    ASSERT_EQ(links[1]->RUV_CheckState(2, block, 0), 1);
    EXPECT_EQ(Bytes(block, block + 13), (Bytes{7, 0x40, 0, 0x0F, 21, 22, 23, 24, 25, 26, 27, 200, 0}));
}

// Every shipped wall reads without an error, and --list-walls names it with each of its boards.
TEST(ShippedWalls, ReadAndAreListedWithTheirBoards) {
    std::string listing;
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen(ZOL_EMULATOR_PROGRAM " --list-walls", "r"), pclose);
    ASSERT_TRUE(out);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out.get()))
        listing += buffer;
    int walls = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(DEFAULT_WALL).parent_path())) {
        if (entry.path().extension() != ".wall") continue;
        ++walls;
        SCOPED_TRACE(entry.path().filename().string());
        const zolemu::WallParse wall = zolemu::ReadWallFile(entry.path().string());
        EXPECT_EQ(wall.error, "");
        const size_t at = listing.find(entry.path().filename().string() + ": ");
        ASSERT_NE(at, std::string::npos) << listing;
        for (const auto& b : wall.boards)
            EXPECT_NE(listing.find("  " + b.address + ": module " + std::to_string(b.modules[0].id), at),
                      std::string::npos)
                << listing;
    }
    EXPECT_GE(walls, 8);
}

// The module information records of the walls: the engineering RUV-8004's in flash bank 30 from
// address 4 (CRC at 8-9 over 10-321), the first Ostrell's file (CRC at 2-3 over 4-421), little-endian.
TEST(ShippedWalls, ModulesHoldTheirInformationRecordsWithSoundCRCs) {
    const std::string path = std::filesystem::path(DEFAULT_WALL).parent_path() / "engineering.wall";
    const zolemu::WallParse wall = zolemu::ReadWallFile(path);
    ASSERT_EQ(wall.error, "");
    ASSERT_EQ(wall.boards.size(), 2u);
    auto word = [](const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); };

    const zolemu::BoardModule& ruv = wall.boards[1].modules[0];
    EXPECT_EQ(ruv.style & 0x7F, 15);
    const auto bank = std::find_if(ruv.memory.begin(), ruv.memory.end(),
                                   [](const zolemu::ChipBytes& c) { return c.chip == 6 && c.page == 30; });
    ASSERT_NE(bank, ruv.memory.end());
    EXPECT_EQ(bank->address, 4u);
    const Bytes& series8000 = bank->bytes;
    ASSERT_EQ(series8000.size(), 322u);
    EXPECT_EQ(word(series8000, 0), 322);
    EXPECT_EQ(std::string(series8000.begin() + 2, series8000.begin() + 8), "ExData");
    EXPECT_EQ(word(series8000, 8), ctrl_zol::CRC16(series8000.data() + 10, 312));

    const zolemu::WallParse ostrells =
        zolemu::ReadWallFile(std::filesystem::path(DEFAULT_WALL).parent_path() / "ostrell.wall");
    ASSERT_EQ(ostrells.error, "");
    const zolemu::BoardModule& ostrell = ostrells.boards[0].modules[0];
    EXPECT_EQ(ostrell.style, 18);
    ASSERT_EQ(ostrell.files.count("KV-Ostrell-EXDATA"), 1u);
    const Bytes& file = ostrell.files.at("KV-Ostrell-EXDATA");
    ASSERT_EQ(file.size(), 422u);
    EXPECT_EQ(word(file, 0), 422);
    EXPECT_EQ(word(file, 2), ctrl_zol::CRC16(file.data() + 4, 418));
    EXPECT_EQ(ostrell.files.count("Module.sys"), 1u) << "its group's, beside the record";
}

TEST(DefaultWall, EveryBoardAnswersTheLibraryAndItsModulesHoldTheGroups) {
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
            if (module.style == 20) {
                unsigned char state = 0xFF;
                ASSERT_EQ(net.RUV_GetAudioBoardState(module.id, &state, 0), 1);
                EXPECT_EQ(state, 1) << "the sub-type of two outputs";
            }
            Bytes image;
            ASSERT_EQ(zolemu_test::ReadFile(net, module.id, "System.agi", image), 1)
                << "module " << +module.id;
            const ReadTable t = ReadSystemAgi(image, module.style);
            EXPECT_EQ(t.groups, 2);
            EXPECT_EQ(t.header.memberCount[0], 2) << "one group across two links";
            EXPECT_NE((*t.members)[0][0].linkIndex, (*t.members)[0][1].linkIndex);
            EXPECT_EQ(t.header.memberCount[1], 2) << "the RUV-8001's two outputs, behind the first board";
            EXPECT_EQ((*t.members)[1][0].linkIndex, (*t.members)[1][1].linkIndex);
        }
    }
}

} // namespace

} // namespace wall_tests
