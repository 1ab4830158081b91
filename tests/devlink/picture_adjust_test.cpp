// Picture adjustment commands on the wire, per board family and firmware form.
#include "command_table.h"

namespace devlink_test::picture_adjust_tests {
namespace {

// Style byte of a board that scales contrast and saturation with the window height; style 15 sends
// both as given.
constexpr uint8_t kTessel = 3;
// Style byte of a board that takes the register and item commands but refuses Tessel_Set_VideoAdj
// with nothing sent.
constexpr uint8_t kPlox = 8;

// Always module 2, firmware form 0. boardState picks the variant inside one style: style 17 takes
// a one-byte HD value at state 0 and a two-byte one at 0x78 or 0xC1.
Board On(uint8_t style, uint8_t boardState = 0, uint8_t boardClass = 1) {
    return {2, style, 0, boardState, boardClass};
}

// Tessel_Set_VideoAdj (2, P 1, source 0x45, standard, brightness 10, contrast 68, saturation 70, hue 5, ...).
std::function<int(CZOL_Net&)> VideoAdj(int standard, char full, int height) {
    // Captured by value because the table keeps the function and calls it long after VideoAdj has
    // returned; a reference to these parameters would dangle.
    return [=](CZOL_Net& n) {
        return n.Tessel_Set_VideoAdj(2, 1, 0x45, standard, 10, 68, 70, 5, full, height, 0);
    };
}
Bytes AdjFrame(uint8_t contrast, uint8_t saturation) {
    // Register and value pairs. Brightness 10 (0xA4) and hue 5 (0x0D) are fixed because VideoAdj
    // passes the same ones in each case, so only the two values that depend on height, contrast
    // and saturation, are parameters.
    return F(2, 1, {0xA4, 10, 0xA5, contrast, 0xA6, saturation, 0x0D, 5, 0x02, 0x05}, 0);
}

// Used with kValues by index, address i with value i. A call with count 3 sends just the first
// three, so the last two entries also show that the count is respected.
unsigned char kAddresses[5] = {0x10, 0x11, 0x12, 0x13, 0x14};
// Each value is wider than a byte, so a frame that carries only the low byte (0x101 as 01) differs
// from one that carries both.
int kValues[5] = {0x101, 0x202, 0x303, 0x404, 0x505};
unsigned char kRgb[3] = {1, 2, 3};
char kGamma[3] = {1, 2, 3};

// Contrast and saturation go out as value * 2 * height / 480, or / 576 for standard 1, fractions
// dropped: 68 and 70 at height 120 give 34 and 35, and at 240 under standard 1 give 56 and 58. The
// doubled height counts as at least 32 (height 10: 68 * 32 / 480 = 4) and scaling never raises a
// value (height 600 still sends 68). The list after the result holds the module's reply statuses
// in order; two failed replies end the call with 0 and no third frame.
const CommandCase kVideoAdjCases[] = {
    {"FullLinesUnscaled",
     On(kTessel),
     VideoAdj(0, 0, 240),
     {AdjFrame(68, 70)},
     1,
     {},
     "IP:%IP% ID 2 Process 1---Tessel_Set_VideoAdj"},
    {"HalfLinesHalved", On(kTessel), VideoAdj(0, 0, 120), {AdjFrame(34, 35)}, 1},
    {"Standard1Divisor", On(kTessel), VideoAdj(1, 0, 240), {AdjFrame(56, 58)}, 1},
    {"SmallWindowCountsAs32Lines", On(kTessel), VideoAdj(0, 0, 10), {AdjFrame(4, 4)}, 1},
    {"TallWindowUnscaled", On(kTessel), VideoAdj(0, 0, 600), {AdjFrame(68, 70)}, 1},
    {"FullHeightUnscaled", On(kTessel), VideoAdj(0, 1, 120), {AdjFrame(68, 70)}, 1},
    {"Ruv8004Unscaled", On(15), VideoAdj(0, 0, 120), {AdjFrame(68, 70)}, 1},
    {"ResentAfterFailure", On(kTessel), VideoAdj(0, 0, 240), {AdjFrame(68, 70), AdjFrame(68, 70)}, 0, {0, 0}},
    // A refusal (status 0xFF, -1) is no acknowledgement: the frame goes once more.
    {"RefusalSentAgain", On(18), VideoAdj(0, 0, 240), {AdjFrame(68, 70), AdjFrame(68, 70)}, 1, {0xFF, 1}},
    {"RefusedTwice", On(18), VideoAdj(0, 0, 240), {AdjFrame(68, 70), AdjFrame(68, 70)}, 0, {0xFF, 0xFF}},
    {"RefusedByPlox", On(kPlox), VideoAdj(0, 0, 240), {}, 0},
    {"RefusedByZol8000", On(17), VideoAdj(0, 0, 240), {}, 0},
    {"RefusedStandard2", On(kTessel), VideoAdj(2, 0, 240), {}, 0},
};

// An HD address above one byte takes two frames on Tessel: 0x123 sends register 0xFF with 0x01,
// then 0x23 with the value. If the first is refused, the second must not follow, or the value
// would go out without its high address byte being accepted. Style 17 sends one frame with the low
// byte alone, and states 0x78 and 0xC1 add a high value byte, 0x1234 as 34 12. Module 255 is
// addressed as 15 in the frame and succeeds although no reply comes. Auto gain, unlike VideoAdj,
// is not sent again after a refusal.
const CommandCase kRegisterCases[] = {
    {"PloxContrastRegister",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_Adjustment(2, 1, 1, 0x30); },
     {F(2, 1, {0xA5, 0x30}, 0)},
     1,
     {},
     "IP:%IP% ID 2 Process 1 REG:1 Val:48---PLOX_Adjustment"},
    {"PloxLastRegister",
     On(0xFF),
     [](CZOL_Net& n) { return n.PLOX_Adjustment(2, 0, 6, 7); },
     {F(2, 0, {0xFD, 0x07}, 0)},
     1},
    {"PloxIndex7Refused", On(kPlox), [](CZOL_Net& n) { return n.PLOX_Adjustment(2, 1, 7, 0); }, {}, 0},
    // The fifteen items of the serial twin on this link: 9-14 the factory Cb/Cr registers.
    {"ItemCbOffset",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_AdjustmentItem(2, 0, 9, 101); },
     {F(2, 0, {0xFE, 101}, 0)},
     1,
     {},
     "IP:%IP% ID 2 Process 0 Item:9 Val:101---PLOX_AdjustmentItem"},
    {"ItemROffsetWindow2",
     On(11),
     [](CZOL_Net& n) { return n.PLOX_AdjustmentItem(2, 2, 14, 7); },
     {F(2, 2, {0xF9, 7}, 0)},
     1},
    {"ItemSaturationRegisterOfTheSerialTable",
     On(9),
     [](CZOL_Net& n) { return n.PLOX_AdjustmentItem(2, 1, 5, 3); },
     {F(2, 1, {0x05, 3}, 0)},
     1},
    {"Item15Refused", On(kPlox), [](CZOL_Net& n) { return n.PLOX_AdjustmentItem(2, 0, 15, 0); }, {}, 0},
    {"ItemWindow4Refused", On(kPlox), [](CZOL_Net& n) { return n.PLOX_AdjustmentItem(2, 4, 9, 0); }, {}, 0},
    {"ItemRefusedByFamily13", On(13), [](CZOL_Net& n) { return n.PLOX_AdjustmentItem(2, 0, 9, 0); }, {}, 0},
    {"AdjustmentToFlash",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_AdjustmentToFlash(2); },
     {F(2, 0xF, {0x1B}, 0)},
     1},
    {"AdjustmentToFlashRefusedByFamily13",
     On(13),
     [](CZOL_Net& n) { return n.PLOX_AdjustmentToFlash(2); },
     {},
     0},
    {"PloxRegisterRefusedByTessel",
     On(kTessel),
     [](CZOL_Net& n) { return n.PLOX_Adjustment(2, 1, 1, 0); },
     {},
     0},
    {"AutoGainMode0",
     On(kTessel),
     [](CZOL_Net& n) { return n.PLOX_AutoGainImageAdjustment(2, 1, 0, nullptr); },
     {F(2, 0xC, {0x01, 0x11}, 0)},
     1},
    {"AutoGainMode1",
     On(kTessel),
     [](CZOL_Net& n) { return n.PLOX_AutoGainImageAdjustment(2, 1, 1, nullptr); },
     {F(2, 0xC, {0x01, 0x12}, 0)},
     1},
    {"AutoGainOstrellModeAsGiven",
     On(18),
     [](CZOL_Net& n) { return n.PLOX_AutoGainImageAdjustment(2, 3, 5, nullptr); },
     {F(2, 0xC, {0x03, 0x05}, 0)},
     1},
    {"AutoGainRefusalIsNoSuccess",
     On(18),
     [](CZOL_Net& n) { return n.PLOX_AutoGainImageAdjustment(2, 3, 5, nullptr); },
     {F(2, 0xC, {0x03, 0x05}, 0)},
     0,
     {0xFF}},
    {"AutoGainRefused",
     On(kTessel),
     [](CZOL_Net& n) { return n.PLOX_AutoGainImageAdjustment(2, 1, 0, nullptr); },
     {F(2, 0xC, {0x01, 0x11}, 0)},
     0,
     {0}},
    {"HdTwoFrames",
     On(kTessel),
     [](CZOL_Net& n) { return n.RUV_HD_Adjustment(2, 1, 0x123, 0x45, 0); },
     {F(2, 0xF, {0x74, 0x01, 0xFF, 0x01}, 0), F(2, 0xF, {0x74, 0x01, 0x23, 0x45}, 0)},
     1,
     {},
     "IP:%IP% ID 2 Sid 0 Address:123 Value:45 69---RUV_HD_Adjustment"},
    {"HdFirstFrameFailureStops",
     On(kTessel),
     [](CZOL_Net& n) { return n.RUV_HD_Adjustment(2, 1, 0x123, 0x45, 0); },
     {F(2, 0xF, {0x74, 0x01, 0xFF, 0x01}, 0)},
     0,
     {0}},
    {"HdZol8000",
     On(17),
     [](CZOL_Net& n) { return n.RUV_HD_Adjustment(2, 1, 0x123, 0x45, 0); },
     {F(2, 0xF, {0x74, 0x01, 0x23, 0x45}, 0)},
     1},
    {"HdBrennicSixteenBitValue",
     On(17, 0x78),
     [](CZOL_Net& n) { return n.RUV_HD_Adjustment(2, 1, 0x23, 0x1234, 0); },
     {F(2, 0xF, {0x74, 0x01, 0x23, 0x34, 0x12}, 0)},
     1},
    {"HdHalvardSixteenBitValue",
     On(17, 0xC1),
     [](CZOL_Net& n) { return n.RUV_HD_Adjustment(2, 1, 0x23, 0x1234, 0); },
     {F(2, 0xF, {0x74, 0x01, 0x23, 0x34, 0x12}, 0)},
     1},
    {"HdOstrell",
     On(18),
     [](CZOL_Net& n) { return n.RUV_HD_Adjustment(2, 1, 0x23, 0x45, 0); },
     {F(2, 0xF, {0x74, 0x01, 0x23, 0x45}, 0)},
     1},
    {"HdRuv8001Sid",
     On(20),
     [](CZOL_Net& n) { return n.RUV_HD_Adjustment(2, 1, 0x23, 0x45, 2); },
     {F(2, 0xF, {0x74, 0x01, 0x23, 0x45, 0x02}, 0)},
     1},
    {"HdEveryModuleNoWait",
     {255, kTessel},
     [](CZOL_Net& n) { return n.RUV_HD_Adjustment(255, 0, 0x123, 0x45, 0); },
     {F(15, 0xF, {0x74, 0x00, 0xFF, 0x01}, 0), F(15, 0xF, {0x74, 0x00, 0x23, 0x45}, 0)},
     1,
     {kSilent, kSilent}},
};

// One call has four layouts. Tessel takes address and low value byte in pairs; style 20 adds the
// last argument as a closing byte; state 0x40 takes address and both value bytes; state 0x79 takes
// five low bytes without addresses, so a count of 3 is refused before anything is sent. In the
// frames spelled out by Hex, 2F is module 2 and group 0xF, D0 its complement, 0B the 11 data bytes
// and F4 the complement of that. VGA gain for process 255 names its target by bit: bit 2 closes
// the frame as 1 << 2 = 4, while bit 8 would not fit a byte and is refused.
const CommandCase kListCases[] = {
    {"ListPairs",
     On(kTessel),
     [](CZOL_Net& n) { return n.ZOL_Adjustment(2, 1, 3, kAddresses, kValues, 1); },
     {F(2, 0xF, {0x74, 0x01, 0x10, 0x01, 0x11, 0x02, 0x12, 0x03}, 0)},
     1},
    {"ListRuv8001Sid",
     On(20),
     [](CZOL_Net& n) { return n.ZOL_Adjustment(2, 1, 3, kAddresses, kValues, 1); },
     {F(2, 0xF, {0x74, 0x01, 0x10, 0x01, 0x11, 0x02, 0x12, 0x03, 0x01}, 0)},
     1},
    {"ListHalvardTriples",
     On(17, 0x40),
     [](CZOL_Net& n) { return n.ZOL_Adjustment(2, 1, 3, kAddresses, kValues, 1); },
     {Hex("55 AA 2F D0 0B F4 74 01 10 01 01 11 02 02 12 03 03 00")},
     1},
    {"ListBrennicFiveValues",
     On(17, 0x79),
     [](CZOL_Net& n) { return n.ZOL_Adjustment(2, 1, 5, kAddresses, kValues, 1); },
     {F(2, 0xF, {0x74, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05}, 0)},
     1},
    {"ListBrennicNeedsFiveValues",
     On(17, 0x79),
     [](CZOL_Net& n) { return n.ZOL_Adjustment(2, 1, 3, kAddresses, kValues, 1); },
     {},
     0},
    {"ListWithoutValuesRefused",
     On(kTessel),
     [](CZOL_Net& n) { return n.ZOL_Adjustment(2, 1, 3, nullptr, nullptr, 1); },
     {},
     0},
    {"VideoBlack",
     On(17),
     [](CZOL_Net& n) { return n.RUV_8000_VideoBlack(2, 0, 1, 1, 2, 3); },
     {F(2, 0xF, {0x85, 0x01, 0x00, 0x01, 0x02, 0x03}, 0)},
     1,
     {},
     "IP:%IP% ID 2 process:001 sw 1 threshold2 area3.00---RUV_8000_VideoBlack"},
    {"PhaseHighFirst",
     On(17),
     [](CZOL_Net& n) { return n.RUV_8000_Phase(2, 0, 1, 5, 6); },
     {F(2, 0xF, {0x85, 0x01, 0x01, 0x06, 0x05}, 0)},
     1},
    {"YDelay",
     On(17),
     [](CZOL_Net& n) { return n.RUV_YDelay(2, 1, 7); },
     {F(2, 0xF, {0x7E, 0x01, 0x07}, 0)},
     1},
    {"Gamma",
     On(17),
     [](CZOL_Net& n) { return n.RUV_Gamma(2, kGamma, 0); },
     {F(2, 0xF, {0x80, 0x01, 0x02, 0x03}, 0)},
     1,
     {},
     "IP:%IP% ID 2 R:1 G:2 B:3 ---RUV_Gamma"},
    {"VgaGainOfProcess",
     On(17),
     [](CZOL_Net& n) { return n.RUV_VGA_Gain(2, 1, kRgb, 0); },
     {F(2, 0xF, {0x82, 0x04, 0x01, 0x01, 0x02, 0x03}, 0)},
     1},
    {"VgaGainByBit",
     On(17),
     [](CZOL_Net& n) { return n.RUV_VGA_Gain(2, 255, kRgb, 2); },
     {F(2, 0xF, {0x82, 0x04, 0x01, 0x02, 0x03, 0x04}, 0)},
     1},
    {"VgaGainBitOutOfByteRefused",
     On(17),
     [](CZOL_Net& n) { return n.RUV_VGA_Gain(2, 255, kRgb, 8); },
     {},
     0},
    {"ManualSourcePosition",
     On(17),
     [](CZOL_Net& n) {
         // Each edge has different low and high bytes, so a swapped order shows: 0x102 goes out as
         // 02 01. Right and bottom are sent as the edges 772 and 1029, although the trace labels
         // them w and h; the width and height would both be 514.
         return n.ZOL_Manual_AdjSourcePos(2, 1, RECT{0x102, 0x203, 0x304, 0x405}, 0);
     },
     {Hex("55 AA 2F D0 0B F4 82 09 01 02 01 03 02 04 03 05 04 00")},
     1,
     {},
     "IP:%IP% ID 2 process:1 type:4 l:258 t:515 w:772 h:1029---ZOL_Manual_AdjSourcePos"},
};

// One fixture serves the three tables, so a new command needs only a row, or a table with its own
// instantiation below.
class PictureAdjustFrames : public CommandTable, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(PictureAdjustFrames, SentAndAcknowledged) {
    // Rows state everything that differs between cases; checks that need state after the call
    // stand in the separate tests below.
    Run(GetParam());
}

// The prefix keeps the three instantiations of one suite apart. CaseName supplies the test name,
// which googletest requires to be unique within an instantiation and made of letters, digits and
// underscores, so row names must keep to that.
INSTANTIATE_TEST_SUITE_P(VideoAdj, PictureAdjustFrames, ::testing::ValuesIn(kVideoAdjCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Registers, PictureAdjustFrames, ::testing::ValuesIn(kRegisterCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Lists, PictureAdjustFrames, ::testing::ValuesIn(kListCases), CaseName);

using PictureAdjust = CommandTable;

// The records are indexed by module, then window, and keep the values as the caller gave them.
TEST_F(PictureAdjust, VideoAdjRecordsWindowValues) {
    Apply({2, kTessel});
    EXPECT_EQ(VideoAdj(0, 0, 120)(net), 1);
    // 68 and not 34: the frame for height 120 carries the halved contrast, but the record holds
    // the unscaled one. Storing the scaled value would shrink it again if it were later used as
    // input.
    EXPECT_EQ(net.m_AdjA[2][1], 68);
    EXPECT_EQ(net.m_AdjB[2][1], 70);
    // The third record holds the window height, not a picture value.
    EXPECT_EQ(net.m_AdjC[2][1], 120);
    EXPECT_EQ(net.Tessel_Set_VideoAdj(2, 8, 0x45, 0, 0, 0, 0, 0, 0, 0, 0), 0); // no window 8
}

// Covers the path where no reply arrives, as opposed to the refusals in the table: the frame is
// repeated once and the second answer decides the result.
TEST_F(PictureAdjust, VideoAdjRetriesASilentModule) {
    Apply({2, kTessel});
    // An empty reply means silence. Only one is queued, so the first attempt times out and the
    // second gets the emulator's ordinary acknowledgement.
    emu.QueueReply(zolemu::ReplyOf({}));
    EXPECT_EQ(VideoAdj(0, 0, 240)(net), 1);
    EXPECT_EQ(Received(2), (std::vector<Bytes>{AdjFrame(68, 70), AdjFrame(68, 70)}));
    // The success of the second attempt does not set the counter back to 0.
    EXPECT_EQ(net.TimeoutCounter, 1);
    // The trace line is written for each attempt, not once for each call, so the repeat makes it
    // two.
    EXPECT_EQ(HookLog::Get().CountTraceLine("IP:" + net.m_IP + " ID 2 Process 1---Tessel_Set_VideoAdj"), 2);
}

} // namespace
} // namespace devlink_test::picture_adjust_tests
