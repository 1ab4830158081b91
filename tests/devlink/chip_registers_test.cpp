// Chip register writes on the wire, the decoder scaling correction, and the parallel port.
#include "command_table.h"
#include "ctrl_zol/parallel_device.h"

#include <cstdlib>
#include <map>

namespace devlink_test::chip_registers_tests {
namespace {

// The lambdas in the table capture nothing and can still name this array, because it has static
// storage.
char kFpga[3] = {1, 2, 3};

// Module 255 goes on the wire as ID 15, so its group 1 address byte is F1, followed by ~F1 = 0E.
// Those rows get no acknowledgement and still expect 1. The row answered with 0xFF expects -1, so
// the status byte comes back signed. That row and the one answered with 0 run over TCP only, since
// style 3 is not one whose serial wait reports a status. The trailing byte is 00 for decoder and
// FPGA rows, but F4 for both ASIC rows.
const CommandCase kRegisterCases[] = {
    {"DecoderEveryModuleNoWait",
     {255, 3},
     [](CZOL_Net& n) { return int(n.SAA7114WriteByte(255, 1, 0x10, 0x20)); },
     {Hex("55 AA F1 0E 02 FD 10 20 00")},
     1,
     {kSilent}},
    {"DecoderAcknowledged",
     {2, 3},
     [](CZOL_Net& n) { return int(n.SAA7114WriteByte(2, 1, 0x10, 0x20)); },
     {F(2, 1, {0x10, 0x20}, 0)},
     1},
    {"DecoderRefused",
     {2, 3},
     [](CZOL_Net& n) { return int(n.SAA7114WriteByte(2, 3, 0x10, 0x20)); },
     {F(2, 3, {0x10, 0x20}, 0)},
     -1,
     {0xFF}},
    {"Adj7114",
     {2, 3},
     [](CZOL_Net& n) { return n.Adj_7114(2, 2, 0x0A, 0x05, 0); },
     {F(2, 2, {0x0A, 0x05}, 0)},
     1,
     {},
     "IP:%IP% ID 2 add:a val:05---Adj_7114"},
    {"Adj7114EveryModule",
     {255, 3},
     [](CZOL_Net& n) { return n.Adj_7114(255, 0, 0x0A, 0x05, 0); },
     {F(15, 0, {0x0A, 0x05}, 0)},
     1,
     {kSilent}},
    {"AsicFixedTrailingByte",
     {2, 3},
     [](CZOL_Net& n) { return int(n.ASIC_WriteByte(2, 0x74, 0x10, 0)); },
     {Hex("55 AA 24 DB 02 FD 74 10 F4")},
     1,
     {},
     "IP:%IP% ID 2 add:74 val:10---ASIC_WriteByte"},
    {"AsicErrorStatus",
     {2, 3},
     [](CZOL_Net& n) { return int(n.ASIC_WriteByte(2, 0x74, 0x10, 0)); },
     {Hex("55 AA 24 DB 02 FD 74 10 F4")},
     0,
     {0}},
    {"Fpga",
     {2, 3},
     [](CZOL_Net& n) { return int(n.FPGA_WriteData(2, 3, kFpga, 0)); },
     {F(2, 5, {1, 2, 3}, 0)},
     1,
     {},
     "IP:%IP% ID 2 add:1 val:02---FPGA_WriteData"},
    {"FpgaEmpty",
     {2, 3},
     [](CZOL_Net& n) { return int(n.FPGA_WriteData(2, 0, nullptr, 0)); },
     {Hex("55 AA 25 DA 00 FF 00")},
     1},
    {"FpgaNegativeCountRefused",
     {2, 3},
     [](CZOL_Net& n) { return int(n.FPGA_WriteData(2, -1, kFpga, 0)); },
     {},
     0},
    {"Gm5020",
     {1, 3},
     [](CZOL_Net& n) { return n.Chip_Gm5020(1, 0x12, 0x34); },
     {Hex("55 AA 16 E9 03 FC 88 12 34 00")},
     1},
    {"DebugMode",
     {3, 3},
     [](CZOL_Net& n) { return int(n.DebugMode(3, 1)); },
     {Hex("55 AA 38 C7 01 FE 01 00")},
     1},
};

// gtest builds a new fixture object for each row, so a row cannot inherit tables or queued answers
// held in the fixture from the row before it.
class ChipRegisterFrames : public CommandTable, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ChipRegisterFrames, SentAndAcknowledged) {
    Run(GetParam());
}

// CaseName passes row names through unchanged, so they must be unique and keep to characters gtest
// accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Table, ChipRegisterFrames, ::testing::ValuesIn(kRegisterCases), CaseName);

using ChipRegisters = CommandTable;

// Each call sends two frames: the mode to register 0xB4, then the value. In mode 1 the value is
// divided by in / out and truncated: 490 / 240 is about 2.04, and 64 over that is 31.35, written
// as 31. The rows with 490 and 489 lines sit on either side of the 489.6 limit.
TEST_F(ChipRegisters, ScalingModeFollowsTheLineRatio) {
    struct Row {
        bool saturation;
        int standard, value, in, out;
        uint8_t mode, written;
    };
    const Row rows[] = {
        {false, 1, 64, 308, 600, 0, 64}, // interpolation keeps the value
        {false, 1, 64, 288, 240, 1, 53}, // 288 >= 1.04 x 240: accumulation, 64 / 1.2
        {true, 0, 64, 490, 240, 1, 31},  // 490 >= 2.04 x 240
        {true, 0, 64, 489, 240, 0, 64},  // 489 < 489.6
        {false, 0, 64, 0, 0, 1, 0},      // no lines at all: a zero, not a garbage byte
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.in << " / " << row.out);
        // Received returns everything since the last clear, so without this the second row would
        // also see the first row's frames.
        emu.ClearRecords();
        if (row.saturation)
            net.SetVideo_SN(2, 1, row.standard, row.value, row.in, row.out);
        else
            net.SetVideo_CT(2, 1, row.standard, row.value, row.in, row.out);
        const uint8_t reg = row.saturation ? 0xA6 : 0xA5;
        EXPECT_EQ(Received(2),
                  (std::vector<Bytes>{F(2, 1, {0xB4, row.mode}, 0), F(2, 1, {reg, row.written}, 0)}));
    }
}

// A parallel port that records its traffic.
class FakeParallel : public ctrl_zol::ParallelDevice {
  public:
    // A refused read leaves `value` untouched and is not logged in `reads`.
    bool ReadPort(uint16_t port, uint8_t& value) override {
        // The port is looked up with count first, because operator[] on the map would insert a
        // missing port and make it readable from then on.
        if (closed || !registers.count(port)) return false;
        value = registers[port];
        reads.push_back(port);
        return true;
    }
    bool WritePort(uint16_t port, uint8_t value) override {
        // Port 0x379 is read-only here. Other ports are accepted even when not in the map, and the
        // write then adds them as readable registers.
        if (closed || port == 0x379) return false;
        writes.emplace_back(port, value);
        registers[port] = value;
        return true;
    }
    // Reports true for the first close only, which lets a test tell a real close from a repeated
    // one.
    bool Close() override {
        const bool was = !closed;
        closed = true;
        return was;
    }
    std::map<uint16_t, uint8_t> registers{{0x378, 0}, {0x379, 0x78}, {0x37A, 0x0C}};
    std::vector<uint16_t> reads;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    bool closed = false;
};

class ParallelPort : public ::testing::Test {
  protected:
    // The opener and the environment variable belong to the process, not to the fixture, so they
    // would leak into later tests. TearDown also runs after a failed ASSERT.
    void TearDown() override {
        ctrl_zol::SetParallelDeviceOpener({});
        unsetenv("QUILLON_PARPORT");
    }
    CZOL_Net net;
};

TEST_F(ParallelPort, ByteTrafficThroughTheDevice) {
    auto fake = std::make_shared<FakeParallel>();
    // The lambda holds a copy of the shared pointer, and the test keeps its own, so the fake can
    // still be inspected after CloseParallel.
    ctrl_zol::SetParallelDeviceOpener([fake] { return fake; });
    ASSERT_EQ(net.OpenParallel(), 1);
    EXPECT_NE(net.Parallel_Out32(0x378, static_cast<char>(0xA5)), 0);
    // 0xA5 went out as a char, which is negative where char is signed. It must come back as 165,
    // without sign extension.
    EXPECT_EQ(net.Parallel_In32(0x378), 0xA5);
    EXPECT_EQ(net.Parallel_In32(0x379), 0x78);
    EXPECT_EQ(net.Parallel_Out32(0x379, 1), 0); // a refused write
    EXPECT_EQ(net.Parallel_In32(0x3BD), 0xBD);  // a refused read leaves the port's low byte
    EXPECT_EQ(fake->writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x378, 0xA5}}));
    EXPECT_EQ(fake->reads, (std::vector<uint16_t>{0x378, 0x379}));
    EXPECT_EQ(net.CloseParallel(), 1);
    EXPECT_TRUE(fake->closed);
    EXPECT_EQ(net.CloseParallel(), 0);
    EXPECT_EQ(net.Parallel_Out32(0x378, 1), 0);
    // With the port closed a read gives the low byte of the port number: 0x0178 gives 0x78.
    EXPECT_EQ(net.Parallel_In32(0x0178), 0x78);
}

TEST_F(ParallelPort, NoDeviceFailsCleanly) {
    setenv("QUILLON_PARPORT", "/nonexistent/parport0", 1);
    EXPECT_EQ(net.OpenParallel(), 0);
    EXPECT_EQ(net.Parallel_In32(0x378), 0x78);
    EXPECT_EQ(net.Parallel_Out32(0x378, 1), 0);
    EXPECT_EQ(net.CloseParallel(), 0);

    // A file that is not a parallel port opens but cannot be claimed.
    char path[] = "/tmp/parport-fake-XXXXXX";
    // mkstemp fills in the X characters in place, so `path` must be a writable array. Only the
    // name is needed afterwards, hence the close.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("QUILLON_PARPORT", path, 1);
    // An EXPECT rather than an ASSERT, so that a failure still reaches the unlink below.
    EXPECT_EQ(net.OpenParallel(), 0);
    unlink(path);
}

} // namespace
} // namespace devlink_test::chip_registers_tests
