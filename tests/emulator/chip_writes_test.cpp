// The chip register writes among received frames: parameter blocks with their data inline or in the
// record after them, the chip-specific commands, the 2310's high address byte; and the register maps the
// module model keeps of them.
#include <gtest/gtest.h>

#include <vector>

#include "zolemu/chip_writes.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace chip_writes_tests {

namespace {

using Bytes = std::vector<uint8_t>;
using zolemu::ChipWrite;

zolemu::ReceivedFrame Frame(uint8_t id, uint8_t group, Bytes data, uint8_t trailing = 0) {
    zolemu::ReceivedFrame f;
    f.valid = true;
    f.id = id;
    f.group = group;
    f.address = static_cast<uint8_t>((id << 4) | group);
    f.data = std::move(data);
    f.trailing = trailing;
    return f;
}

zolemu::ReceivedFrame Raw(Bytes data) {
    zolemu::ReceivedFrame f;
    f.rawData = true;
    f.data = f.raw = std::move(data);
    return f;
}

TEST(ChipWrites, DecodeEachKindOfWrite) {
    const std::vector<zolemu::ReceivedFrame> frames = {
        Frame(2, 0xF, {0x83, 'W', 5, 0, 0x40, 0x00, 1, 0}), // new form: the data follows
        Raw({0x5A}),
        Frame(2, 0xF, {0x83, 'W', 3, 1, 0x10, 0x00, 2, 0xAA, 0xBB}), // old form: the data inline
        Frame(2, 3, {0x0A, 0x33}),                                   // decoder of process 3
        Frame(2, 4, {0x11, 0x12}, 0xF4),                             // ASIC
        Frame(2, 5, {0x20, 0x02, 0x21, 0x01}),                       // FPGA pairs
        Frame(2, 0xF, {0x77, 0x30, 0x44}),                           // upper-board FPGA
        Frame(2, 0xF, {0x74, 1, 0xFF, 0x01}),                        // 2310: the high address byte
        Frame(2, 0xF, {0x74, 1, 0x23, 0x07}),
        Frame(2, 0xF, {0x71, 0}), // not a chip write
    };
    EXPECT_EQ(zolemu::ChipWrites(frames),
              (std::vector<ChipWrite>{{2, "RUV_8000_Parameter", 5, 0, 0x40, {0x5A}},
                                      {2, "RUV_8000_Parameter", 3, 1, 0x10, {0xAA, 0xBB}},
                                      {2, "Adj_7114", 0, 3, 0x0A, {0x33}},
                                      {2, "ASIC_WriteByte", 1, 0, 0x11, {0x12}},
                                      {2, "FPGA_WriteData", 2, 0, 0x20, {0x20, 0x02, 0x21, 0x01}},
                                      {2, "RUV_OSD_TopBoard_FPGA", 3, 0, 0x30, {0x44}},
                                      {2, "RUV_HD_Adjustment", 4, 1, 0x123, {0x07}}}));
}

// The chip-specific writes land in the chip's register map, where a parameter-block read finds them.
TEST(ChipWrites, TheModelKeepsThemInTheRegisterMaps) {
    zolemu::Emulator emu;
    zolemu::ModuleModel model(emu);
    for (const auto& f : {Frame(2, 3, {0x0A, 0x33}), Frame(2, 5, {0x20, 0x02, 0x21, 0x01}),
                          Frame(2, 0xF, {0x74, 1, 0xFF, 0x01}), Frame(2, 0xF, {0x74, 1, 0x23, 0x07}),
                          Frame(15, 4, {0x11, 0x12}, 0xF4)})
        model.Answer(f);
    EXPECT_EQ(model.Memory(2, 0, 3, 0x0A, 1), (Bytes{0x33}));
    EXPECT_EQ(model.Memory(2, 2, 0, 0x20, 2), (Bytes{0x02, 0x01}));
    EXPECT_EQ(model.Memory(2, 4, 1, 0x123, 1), (Bytes{0x07}));
    EXPECT_EQ(model.Memory(15, 1, 0, 0x11, 1), (Bytes{0x00})) << "a write to every module keeps no map";
}

} // namespace

} // namespace chip_writes_tests
