// Module settings and status queries on the wire: frames, results, state blocks and signal checks.
#include "command_table.h"
#include "common/serial_line.h"
#include "zolemu/module_model.h"

#include <memory>

namespace devlink_test::module_settings_tests {
namespace {

// Checks module commands in both directions: the exact bytes a CZOL_Net call sends and what it
// makes of the emulated module's answer. Simple settings are rows of a table run by one
// parameterized test. Status queries use fixtures that first give client and emulator the same
// board, because style, firmware date and board class decide which frame is sent, or whether one
// is sent at all. Tests with bad answers install a handler of their own after that setup. The last
// fixture repeats some of the queries over a serial line.
Board Style(uint8_t style, uint32_t bios = 0, uint8_t boardClass = 1) {
    return {2, style, bios, 0, boardClass};
}

const CommandCase kSettingCases[] = {
    {"EepromStyle17CarriesSid",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_SetEEPROM_SetDefault(2, 1, 0); },
     {F(2, 0xF, {0x75, 0x01}, 0)},
     1,
     {},
     "COM:0 ID: 2 ---RUV_SetEEPROM_SetDefault"},
    {"EepromStyle20CarriesSid",
     Style(20),
     [](CZOL_Net& n) { return n.RUV_SetEEPROM_SetDefault(2, 3, 0); },
     {F(2, 0xF, {0x75, 0x03}, 0)},
     1},
    {"EepromOtherStyleShortForm",
     Style(13),
     [](CZOL_Net& n) { return n.RUV_SetEEPROM_SetDefault(2, 3, 0); },
     {Hex("55 AA 2F D0 01 FE 75 00")},
     1},
    {"EepromFlagForcesSidForm",
     Style(13),
     [](CZOL_Net& n) { return n.RUV_SetEEPROM_SetDefault(2, 3, 1); },
     {F(2, 0xF, {0x75, 0x03}, 0)},
     1},
    {"EepromRefusedGivesMinusOne",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_SetEEPROM_SetDefault(2, 0, 0); },
     {F(2, 0xF, {0x75, 0x00}, 0)},
     -1,
     {0xFF}},
    {"TopBoardWrite",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_OSD_TopBoard_FPGA(2, 0x12, 0x34, 0); },
     {F(2, 0xF, {0x77, 0x12, 0x34}, 0)},
     1,
     {},
     "IP:%IP% ID 2  add:12 val:34---RUV_OSD_TopBoard"},
    {"TopBoardEveryModuleNoWait",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_OSD_TopBoard_FPGA(255, 1, 2, 0); },
     {Hex("55 AA FF 00 03 FC 77 01 02 00")},
     1,
     {kSilent}},
    {"FrameStore",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_FrameMemByPass(2, 0); },
     {F(2, 0xF, {0x67, 0x00, 0x00}, 0)},
     1,
     {},
     "COM:0 ID: 2 ---frame store-----RUV_FrameMemByPass"},
    {"BypassIn",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_FrameMemByPass(2, 1); },
     {F(2, 0xF, {0x67, 0x01, 0x00}, 0)},
     1,
     {},
     "COM:0 ID: 2 ---bypass In----RUV_FrameMemByPass"},
    {"BypassOut",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_FrameMemByPass(2, 2); },
     {F(2, 0xF, {0x67, 0x01, 0x01}, 0)},
     1,
     {},
     "COM:0 ID: 2 ---bypass Out----RUV_FrameMemByPass"},
    {"FrameMemUnknownModeSendsNothing",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_FrameMemByPass(2, 3); },
     {},
     0},
    {"DclkShift",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_DCLKShift(2, 5, 0); },
     {F(2, 0xF, {0x68, 0x05}, 0)},
     1},
    {"FrameLockLineLowByteFirst",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_FrameLock(2, 1, 291); },
     {Hex("55 AA 2F D0 05 FA 79 00 01 23 01 00")},
     1},
    {"Underscan",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_Adj_Underscan(2, 1, 2, 3, 4, 5, 6, 0); },
     {F(2, 0xF, {0x7A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 0)},
     1,
     {},
     "IP:%IP% ID 2 --- l:2,  t:3,  w:4,  h:5,  sw:6RUV_Adj_Underscan"},
    {"MonitorAutoScan",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_Monitor_AutoScan(2, 1); },
     {F(2, 0xF, {0x73, 0x01}, 0)},
     1},
    {"DviAnalog",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_Set_DVIAnalog(2, 2); },
     {F(2, 0xF, {0x70, 0x02}, 0)},
     1,
     {},
     "IP:%IP% ID 2 ---RUV_Set_DVIAnalog"},
    {"DviAnalogErrorStatusGivesZero",
     Style(17),
     [](CZOL_Net& n) { return n.RUV_Set_DVIAnalog(2, 2); },
     {F(2, 0xF, {0x70, 0x02}, 0)},
     0,
     {0x00}},
};

class ModuleSettingFrames : public CommandTable, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ModuleSettingFrames, SentAndAcknowledged) {
    Run(GetParam());
}

// GoogleTest needs the names that CaseName returns to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ModuleSettingFrames, ::testing::ValuesIn(kSettingCases), CaseName);

class StatusQueries : public CommandTable {
  protected:
    // Gives the same style and class to Apply and to the emulated module; if the two differed, the
    // client would ask in a form the module does not expect. boardStyle goes to the emulated
    // module only, so a test that needs it on the client side sets net.m_Style itself.
    void Module(uint8_t style, std::vector<uint8_t> state, std::vector<uint8_t> signal,
                uint8_t boardClass = 1, uint32_t bios = 0, uint8_t boardStyle = 0) {
        Apply({2, style, bios, 0, boardClass});
        zolemu::StatusModule m;
        m.style = style;
        m.boardClass = boardClass;
        m.state = std::move(state);
        m.signal = std::move(signal);
        m.boardStyle = boardStyle;
        status.SetModule(2, m);
    }
};

// The request is the same for each row; the style alone decides how much of the answer reaches the
// caller: 12 bytes for style 3, 28 for style 15. A caller's buffer must have room for that. 0x8F
// is 15 with the top bit set and behaves like 15.
TEST_F(StatusQueries, StateBlockCopiedBySize) {
    struct Row {
        uint8_t style, boardClass;
        size_t copied;
    };
    for (const Row& row : {Row{3, 1, 12}, Row{3, 2, 12}, Row{15, 1, 28}, Row{0x8F, 1, 28}}) {
        SCOPED_TRACE(testing::Message() << "style " << int(row.style) << " class " << int(row.boardClass));
        // The source holds more than the longest copy, and its values run from 0x40 to 0x61, so
        // none equals the 0xEE filler that marks untouched bytes of the block.
        std::vector<uint8_t> state(34);
        for (size_t i = 0; i < state.size(); ++i)
            state[i] = static_cast<uint8_t>(0x40 + i);
        Module(row.style, state, {}, row.boardClass);
        emu.ClearRecords();
        uint8_t block[40];
        std::memset(block, 0xEE, sizeof block);
        EXPECT_EQ(net.RUV_CheckState(2, block, 0), 1);
        EXPECT_EQ(Received(1), std::vector<Bytes>{Hex("55 AA 2F D0 01 FE 69 00")});
        for (size_t i = 0; i < sizeof block; ++i)
            EXPECT_EQ(block[i], i < row.copied ? state[i] : 0xEE) << "byte " << i;
    }
    EXPECT_TRUE(HookLog::Get().HasTraceLine("IP:" + net.m_IP + " ID 2 ---RUV_CheckState"));
}

// The answer comes from module 3 although module 2 was asked. The trace line lists its first bytes
// in decimal: 85 170 59 196 12 is 55 AA 3B C4 0C, where 3B stands for module 3, group B. The
// caller's buffer must keep its old content.
TEST_F(StatusQueries, StateBlockWithBadHeaderIsRefused) {
    Apply({2, 3});
    emu.SetHandler([](const zolemu::ReceivedFrame& f) {
        Bytes r = zolemu::StatusAnswers::QueryHead(f.id + 1, 12); // another module's head
        r.resize(18, 0);
        return std::optional<zolemu::Reply>(zolemu::ReplyOf(r));
    });
    uint8_t block[12] = {9, 9, 9};
    EXPECT_EQ(net.RUV_CheckState(2, block, 0), 0);
    EXPECT_EQ(block[0], 9);
    EXPECT_TRUE(HookLog::Get().HasTraceLine("85 170 59 196 12 RUV_CheckState ERROR"));
}

// In mode 1 the result comes from byte 3 of the state block: bit 4 + window says the window is
// checked, bit window says its signal is lost. For window 2 these are 0x40 and 0x04, so 0x44 gives
// 0xFF, 0x40 gives 1, and 0x04 alone gives 0. In mode 0 it comes from the byte whose index is the
// window.
TEST_F(StatusQueries, SignalBitsOfTheStateBlock) {
    struct Row {
        int process;
        char mode;
        uint8_t byte3;
        uint8_t byteP;
        char result;
    };
    // The cast to char makes 0xFF compare equal to the returned char whether char is signed or not
    // on the platform.
    const Row rows[] = {
        {2, 1, 0x44, 0, static_cast<char>(0xFF)}, // checked and lost
        {2, 1, 0x40, 0, 1},                       // checked, present
        {2, 1, 0x04, 0, 0},                       // not checked
        {0, 1, 0x11, 0, static_cast<char>(0xFF)},
        {0, 1, 0x10, 0, 1},
        {1, 0, 0x00, 0x00, 1}, // mode 0: bit 6 of the window's byte clear
        {1, 0, 0x00, 0x40, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "process " << row.process << " mode " << int(row.mode) << " byte3 "
                                        << int(row.byte3));
        std::vector<uint8_t> state(12, 0);
        state[3] = row.byte3;
        // Window 3 would have its own byte at index 3 too, so byteP must not overwrite byte3
        // there.
        if (row.process != 3) state[static_cast<size_t>(row.process)] = row.byteP;
        Module(3, state, {});
        EXPECT_EQ(net.RUV_Check_Signal(2, row.process, row.mode, 0), row.result);
    }
}

TEST_F(StatusQueries, SignalCheckWithoutStateBlockIsNoSignal) {
    Apply({2, 3});
    emu.SetHandler([](const zolemu::ReceivedFrame&) {
        return std::optional<zolemu::Reply>(zolemu::ReplyOf(zolemu::AckBytes(1))); // an ack, not the block
    });
    EXPECT_EQ(net.RUV_Check_Signal(2, 0, 1, 0), 0);
    EXPECT_EQ(net.RUV_Check_Signal(2, 4, 1, 0), 0); // no such window
    // The handler still answers with a bare acknowledgement, so the 1 that follows cannot have
    // come from the module.
    net.SendState(1);
    EXPECT_EQ(net.RUV_Check_Signal(2, 0, 1, 0), 1); // simulation: present
}

// Covers the boards that are asked with the group B query. Its closing 7C is the sum of the four
// 1F bytes, 4 * 31 = 124. The two style 20 rows also carry the call's last argument, 7, as a fifth
// data byte, while the closing byte stays 7C. Style 15 uses this form up to firmware 0x20060206;
// one day later it reads controller memory, as SignalTypesOfRuv8004FromControllerMemory shows.
TEST_F(StatusQueries, SignalTypesOfTheQueryForm) {
    struct Row {
        const char* name;
        uint8_t style;
        uint32_t bios;
        uint8_t boardClass;
        uint8_t boardStyle;
        Bytes frame;
    };
    const Bytes q = {0x1F, 0x1F, 0x1F, 0x1F};
    const Row rows[] = {
        {"Tessel", 3, 0, 1, 0, Hex("55 AA 2B D4 04 FB 1F 1F 1F 1F 7C")},
        {"TesselClass2", 3, 0, 2, 0, F(2, 0xB, q, 0x7C)},
        {"Ostrell", 18, 0, 1, 0, F(2, 0xB, q, 0x7C)},
        {"Ruv8004OldFirmware", 15, 0x20060206, 1, 0, F(2, 0xB, q, 0x7C)},
        {"Ruv8001FromGate", 20, 0x20080101, 1, 0, F(2, 0xB, {0x1F, 0x1F, 0x1F, 0x1F, 0x07}, 0x7C)},
        {"Ruv8001BehindZol8000", 20, 0x20080101, 1, 17, F(2, 0xB, {0x1F, 0x1F, 0x1F, 0x1F, 0x07}, 0x7C)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Module(row.style, {}, {0x03, 0x0E, 0x02, 0x00}, row.boardClass, row.bios, row.boardStyle);
        // Makes module 5 the board the client is connected to, with the row's style, so the last
        // row puts a style 20 module behind a style 17 board.
        net.m_ConnectToPcID = 5;
        net.m_Style[5] = row.boardStyle;
        emu.ClearRecords();
        uint8_t types[4] = {};
        // The call fills both the caller's array and this table. Clearing it keeps the result of
        // the row before from passing for a new one.
        std::memset(net.m_SignalTypes[2], 0, 10);
        EXPECT_EQ(net.RUV_Check_SignalType(2, types, 7), 1);
        EXPECT_EQ(Received(1), std::vector<Bytes>{row.frame});
        EXPECT_EQ(Bytes(types, types + 4), (Bytes{0x03, 0x0E, 0x02, 0x00}));
        EXPECT_EQ(Bytes(net.m_SignalTypes[2], net.m_SignalTypes[2] + 4), (Bytes{0x03, 0x0E, 0x02, 0x00}));
    }
}

// These boards get no query at all, and the caller's array keeps its 5s. That differs from a query
// that was sent and failed, which fills the array with 0x10. Firmware 0x20080100 on style 20 is
// one day short of the date that SignalTypesOfTheQueryForm accepts.
TEST_F(StatusQueries, SignalTypesRefusedWithoutTraffic) {
    struct Row {
        uint8_t style;
        uint32_t bios;
    };
    for (const Row& row : {Row{8, 0}, Row{9, 0}, Row{0x8B, 0}, Row{19, 0}, Row{17, 0}, Row{20, 0x20080100}}) {
        SCOPED_TRACE(testing::Message() << "style " << int(row.style));
        Module(row.style, {}, {1, 2, 3, 4}, 1, row.bios);
        emu.ClearRecords();
        uint8_t types[4] = {5, 5, 5, 5};
        EXPECT_EQ(net.RUV_Check_SignalType(2, types, 0), 0);
        EXPECT_TRUE(Received(0).empty());
        EXPECT_EQ(types[0], 5);
    }
}

// A head from module 9 in answer to a query for module 2 gives 0 and sets all four types to 0x10.
// In simulation the call succeeds with fixed types and sends nothing.
TEST_F(StatusQueries, SignalTypesOfABadReplyOrSimulation) {
    Apply({2, 3});
    emu.SetHandler([](const zolemu::ReceivedFrame&) {
        Bytes r = zolemu::StatusAnswers::QueryHead(9, 6);
        r.resize(12, 0x33);
        return std::optional<zolemu::Reply>(zolemu::ReplyOf(r));
    });
    uint8_t types[4] = {};
    EXPECT_EQ(net.RUV_Check_SignalType(2, types, 0), 0);
    EXPECT_EQ(Bytes(types, types + 4), (Bytes{0x10, 0x10, 0x10, 0x10}));

    net.SendState(1);
    emu.ClearRecords();
    EXPECT_EQ(net.RUV_Check_SignalType(2, types, 0), 1);
    EXPECT_EQ(Bytes(types, types + 4), (Bytes{64, 64, 1, 1}));
    EXPECT_TRUE(Received(0).empty());
}

// Goes through three causes in turn: a style that is refused before anything is sent, a link that
// is down, and a link that works again. The first two give 0, so 0 does not tell a lost signal
// from a missing answer.
TEST_F(StatusQueries, TesselSignalCheckNeedsAnAnswer) {
    Module(8, {}, {});
    EXPECT_EQ(net.Tessel_Check_Signal(2, 1, 0), 0); // PLOX board
    EXPECT_TRUE(Received(0).empty());

    Module(3, {}, {0x00, 0x40, 0x00, 0x00, 0x0F});
    emu.DropDataLink(false);
    ASSERT_TRUE(WaitUntil([&] { return net.IsOnline() == 0; }));
    EXPECT_EQ(net.Tessel_Check_Signal(2, 1, 0), 0); // nothing came back

    ASSERT_TRUE(ConnectData());
    EXPECT_EQ(net.Tessel_Check_Signal(2, 1, 0), 1);
    // A single frame is expected, so the call made while the link was down left none.
    EXPECT_EQ(Received(1), std::vector<Bytes>{Hex("55 AA 2B D4 04 FB 1F 1F 1F 1F 7C")});
}

// A whole group-B answer is read by its status bytes (families 0 and 3) or its signal mask (others), as
// the serial class reads it; an answer whose sum is wrong tells nothing and counts as a signal.
TEST_F(StatusQueries, TesselSignalCheckReadsTheAnswersStatus) {
    struct Row {
        uint8_t style;
        std::vector<uint8_t> answer; // five status bytes and their sum
        int window, expected;
    };
    // Style 3 looks at bit 6 of the window's own status byte: 0x40 in byte 1 gives 0 for window 1
    // and leaves window 0 at 1. The third row has the same status but a sum of 0 instead of 0x40,
    // so it counts as a signal. Style 5 looks at the fifth byte: bit window (0x04 for window 2)
    // gives 0, and bit 4 + window (0x20 for window 1) gives -1.
    const Row rows[] = {
        {3, {0x00, 0x40, 0x00, 0x00, 0x00, 0x40}, 1, 0}, {3, {0x00, 0x40, 0x00, 0x00, 0x00, 0x40}, 0, 1},
        {3, {0x00, 0x40, 0x00, 0x00, 0x00, 0x00}, 1, 1}, {5, {0x00, 0x00, 0x00, 0x00, 0x04, 0x04}, 2, 0},
        {5, {0x00, 0x00, 0x00, 0x00, 0x04, 0x04}, 1, 1}, {5, {0x00, 0x00, 0x00, 0x00, 0x20, 0x20}, 1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "style " << int(r.style) << " window " << r.window);
        Module(r.style, {}, r.answer);
        EXPECT_EQ(net.Tessel_Check_Signal(2, r.window, 0), r.expected);
    }
}

// The third argument picks the table. Type 0 takes both indexes, up to 15 and 7, and keeps the low
// byte, so 0x1AB is stored as 0xAB. Type 1 is indexed by the first argument and type 2 by the
// second, which is why 99 passes as the first argument of type 2. An index outside its table,
// negative ones included, gives 0.
TEST_F(StatusQueries, InsideTablesAreBounded) {
    EXPECT_EQ(net.RUV_Insidevari(3, 7, 0, 0x1AB), 1);
    EXPECT_EQ(net.m_InsideBytes[3][7], 0xAB);
    EXPECT_EQ(net.RUV_Insidevari(15, 0, 1, 12345), 1);
    EXPECT_EQ(net.m_InsideInts[15], 12345);
    EXPECT_EQ(net.RUV_Insidevari(99, 15, 2, 0x0C), 1);
    EXPECT_EQ(net.m_SourceMap[15], 0x0C);
    EXPECT_EQ(net.RUV_Insidevari(0, 0, 3, 1), 1); // other types store nothing

    EXPECT_EQ(net.RUV_Insidevari(16, 0, 0, 1), 0);
    EXPECT_EQ(net.RUV_Insidevari(0, 8, 0, 1), 0);
    EXPECT_EQ(net.RUV_Insidevari(-1, 0, 1, 1), 0);
    EXPECT_EQ(net.RUV_Insidevari(0, 16, 2, 1), 0);
    EXPECT_EQ(net.RUV_Insidevari(0, -1, 2, 1), 0);
}

// Setting the flag does more than choose the longer frame: the client then holds the module as
// style 20, which changes how later calls treat it.
TEST_F(StatusQueries, EepromFlagLeavesStyle20) {
    Apply({2, 13});
    EXPECT_EQ(net.RUV_SetEEPROM_SetDefault(2, 1, 1), 1);
    EXPECT_EQ(net.m_Style[2], 20);
}

// Queries answered from chip memory through the parameter block.
class ChipMemoryQueries : public CommandTable {
  protected:
    // The base class sets up first. The model must exist before the handler is installed, because
    // the handler calls it for each frame that arrives.
    void SetUp() override {
        CommandTable::SetUp();
        model = std::make_unique<zolemu::ModuleModel>(emu);
        model->SetIdentification({});
        emu.SetHandler([this](const zolemu::ReceivedFrame& f) { return model->Answer(f); });
    }
    // A status of 0 makes the module refuse its memory reads; the tests use it for their failure
    // half.
    void Module(uint8_t style, uint32_t bios, uint8_t status = 1) {
        Apply({2, style, bios});
        zolemu::ModuleSetup m;
        m.style = style;
        m.status = status;
        model->SetModule(2, m);
    }
    std::unique_ptr<zolemu::ModuleModel> model;
};

// Each supported style has a first firmware date: 0x20060207 for style 15 and 0x20080502 for style
// 20. The day before, the call gives 0, sends nothing and leaves the flag alone. Both read forms
// name memory 8, bank FF, then offset and length, low byte first. Style 15 reads one byte at 0x48
// = 72; style 20 reads all 0xF3 = 243 bytes from 0 and takes the flag from byte 72 of them.
TEST_F(ChipMemoryQueries, GpioFlagByFirmwareDate) {
    struct Row {
        uint8_t style;
        uint32_t bios;
        int result;
        Bytes frame; // empty: nothing sent
    };
    const Row rows[] = {
        {15, 0x20060207, 1, Hex("55 AA 2F D0 08 F7 83 52 08 FF 48 00 01 00 00")},
        {15, 0x20060206, 0, {}},
        {20, 0x20080502, 1, Hex("55 AA 2F D0 09 F6 83 52 08 FF 00 00 F3 00 00 00")},
        {20, 0x20080501, 0, {}},
        {3, 0x20090101, 0, {}},
    };
    // The four marked bytes are the ones the style 20 trace prints: 41 as ISignal[0], 57 as
    // GPIOOutput, 69 as GPIOInput and 72 as the flag.
    Bytes block(243, 0);
    block[72] = 0x5C;
    block[41] = 0x11;
    block[57] = 0x22;
    block[69] = 0x33;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "style " << int(row.style) << std::hex << " fw " << row.bios);
        Module(row.style, row.bios);
        model->SetMemory(2, 8, 0xFF, 0, block);
        emu.ClearRecords();
        TraceViewer viewer;
        unsigned char flag = 0xEE;
        EXPECT_EQ(net.RUV_GetGPIOStatus(2, &flag, 0), row.result);
        EXPECT_EQ(flag, row.result ? 0x5C : 0xEE);
        const auto sent = Received(row.frame.empty() ? 0 : 1);
        EXPECT_EQ(sent, row.frame.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{row.frame});
        if (row.style == 20 && row.result == 1) {
            EXPECT_TRUE(viewer.WaitFor("struct ISignal[0] 11 ISignal[1] 0 ISignal[2] 0 ISignal[3] 0 "));
            EXPECT_TRUE(viewer.WaitFor("struct GPIOInput 33  "));
            EXPECT_TRUE(viewer.WaitFor("struct GPIOOutput 22 "));
            EXPECT_TRUE(viewer.WaitFor("struct flag 5c "));
        }
    }
}

// The firmware is new enough here, so the read is sent and the module itself refuses it; the flag
// still keeps its old value.
TEST_F(ChipMemoryQueries, GpioReadRefused) {
    Module(15, 0x20070101, 0);
    unsigned char flag = 0xEE;
    EXPECT_EQ(net.RUV_GetGPIOStatus(2, &flag, 0), 0);
    EXPECT_EQ(flag, 0xEE);
}

// Takes two reads, the second depending on the first. The byte at offset 4 gives k = 2, and the
// size then stands at 4 * 2 + 5 = 13 = 0x0D as two 32-bit numbers, low byte first: 40 01 00 00 is
// 320 and F0 00 00 00 is 240.
TEST_F(ChipMemoryQueries, AnalogClockSizeFromTheFlashTable) {
    Module(17, 0x20090101);
    model->SetMemory(2, 6, 0x38, 4, {2});                                      // k = 2
    model->SetMemory(2, 6, 0x38, 13, {0x40, 0x01, 0x00, 0x00, 0xF0, 0, 0, 0}); // at 4k + 5
    int width = 0;
    int height = 0;
    EXPECT_EQ(net.RUV_GetAnalogClockSize(2, &width, &height, 0), 1);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    const auto sent = Received(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], Hex("55 AA 2F D0 08 F7 83 52 06 38 04 00 01 00 00"));
    EXPECT_EQ(sent[1], Hex("55 AA 2F D0 08 F7 83 52 06 38 0D 00 08 00 00"));

    // With the reads refused, both outputs must stay as they were, so a caller may preset them.
    Module(17, 0x20090101, 0);
    width = height = -5;
    EXPECT_EQ(net.RUV_GetAnalogClockSize(2, &width, &height, 0), 0);
    EXPECT_EQ(width, -5);
    EXPECT_EQ(height, -5);
}

// From firmware 0x20060207 on, style 15 is asked by a memory read: offset 0x29 = 41, length 0x1E =
// 30, of which the first four bytes are the signal types. A refused read gives 0 and fills the
// types with 0x10, just as a bad answer to the query form does.
TEST_F(ChipMemoryQueries, SignalTypesOfRuv8004FromControllerMemory) {
    Module(15, 0x20060207);
    model->SetMemory(2, 8, 0xFF, 41, {0x01, 0x40, 0x0E, 0x00});
    uint8_t types[4] = {};
    EXPECT_EQ(net.RUV_Check_SignalType(2, types, 0), 1);
    EXPECT_EQ(Bytes(types, types + 4), (Bytes{0x01, 0x40, 0x0E, 0x00}));
    EXPECT_EQ(Received(1), std::vector<Bytes>{Hex("55 AA 2F D0 08 F7 83 52 08 FF 29 00 1E 00 00")});

    Module(15, 0x20060207, 0);
    EXPECT_EQ(net.RUV_Check_SignalType(2, types, 0), 0);
    EXPECT_EQ(Bytes(types, types + 4), (Bytes{0x10, 0x10, 0x10, 0x10}));
}

// A board that refuses the signal-type read alone still answers its other reads.
TEST_F(ChipMemoryQueries, ARefusedSignalTypeReadFailsOnlyThatQuery) {
    Module(15, 0x20070101);
    model->SetMemory(2, 8, 0xFF, 41, {0x04, 0x08, 0x01, 0x00});
    model->SetMemory(2, 8, 0xFF, 80, {0x5A});
    model->RefuseRead(2, 8, 41);
    uint8_t types[4] = {};
    EXPECT_EQ(net.RUV_Check_SignalType(2, types, 0), 0);
    char other[1] = {};
    // Reads one byte at offset 80 of the same memory and bank; it must work right after the
    // refusal, so the failed query may not leave the link offline or an old reply waiting.
    EXPECT_EQ(net.RUV_8000_Parameter(2, 255, 1, 8, 80, 1, other, 0), 1);
    EXPECT_EQ(other[0], 0x5A);
}

// The same queries on a serial link (a pseudo-terminal to the emulator).
class SerialStatusQueries : public ::testing::Test {
  protected:
    static constexpr int kCom = 9;
    // No TCP data link is opened here, so the test itself sets the port number and the online flag
    // that the client's calls rely on.
    void SetUp() override {
        HookLog::Get().Install();
        ASSERT_TRUE(PlugSerialLine(emu, kCom));
        ASSERT_TRUE(OpenSerialLine(net, kCom, 115200));
        net.m_ComPort = kCom;
        net.m_IsOnline = 1;
        emu.SetHandler([this](const zolemu::ReceivedFrame& f) { return status.Answer(f); });
    }
    void TearDown() override { HookLog::Get().Uninstall(); }

    // Members are destroyed in reverse order, so net goes before the emulator at the other end of
    // its line.
    zolemu::Emulator emu;
    zolemu::StatusAnswers status;
    CZOL_Net net;
};

TEST_F(SerialStatusQueries, StateBlockSignalTypesAndSettings) {
    net.m_Style[2] = 3;
    zolemu::StatusModule m;
    m.style = 3;
    m.state = {0x00, 0x40, 0x00, 0x11};
    m.signal = {0x01, 0x02, 0x0E, 0x0F};
    status.SetModule(2, m);

    uint8_t block[12] = {};
    EXPECT_EQ(net.RUV_CheckState(2, block, 0), 1);
    EXPECT_EQ(Bytes(block, block + 4), (Bytes{0x00, 0x40, 0x00, 0x11}));
    // Byte 3 is 0x11, so window 0 is checked and lost and gives 0xFF. The next call uses mode 0 on
    // window 1, whose byte 0x40 has bit 6 set and gives 0. Both agree with the rows of
    // SignalBitsOfTheStateBlock.
    EXPECT_EQ(net.RUV_Check_Signal(2, 0, 1, 0), static_cast<char>(0xFF));
    EXPECT_EQ(net.RUV_Check_Signal(2, 1, 0, 0), 0);

    uint8_t types[4] = {};
    EXPECT_EQ(net.RUV_Check_SignalType(2, types, 0), 1);
    EXPECT_EQ(Bytes(types, types + 4), (Bytes{0x01, 0x02, 0x0E, 0x0F}));

    // Changes the style on the client side only; the emulated module stays at style 3. The frame
    // expected below is the same as in the FrameLockLineLowByteFirst row, so the link type does
    // not alter the bytes.
    net.m_Style[2] = 17;
    emu.SetExtraAckByte(true);
    EXPECT_EQ(net.RUV_FrameLock(2, 1, 291), 1);
    EXPECT_TRUE(emu.WaitFrames(4, kWaitMs));
    EXPECT_EQ(emu.Frames().back().raw, Hex("55 AA 2F D0 05 FA 79 00 01 23 01 00"));
    // Every recorded frame must have come over the serial line, which shows that no call fell back
    // to the network.
    for (const auto& f : emu.Frames())
        EXPECT_EQ(f.channel, zolemu::kChannelSerial);
}

} // namespace
} // namespace devlink_test::module_settings_tests
