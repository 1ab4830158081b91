// Window state commands on the wire: stacking, sources, full screen, open/close, fade, colour key,
// video standard and the serial pass-through port, per board family.
#include "command_table.h"

namespace devlink_test::window_state_tests {
namespace {

constexpr uint8_t kTessel = 3;
constexpr uint8_t kPlox = 8;
constexpr uint8_t kMcto = 11;

// Builds the cases for module 2. The parameters take class before state, the initialiser state
// before class, so On(17, 0, 1, 0x79) means class 1 and state 0x79. Both are uint8_t, so a swap
// would still compile.
Board On(uint8_t style, uint32_t bios = 0, uint8_t boardClass = 1, uint8_t boardState = 0) {
    return {2, style, bios, boardState, boardClass};
}

// The third argument lands in the low nibble of the byte after 0x45: 2 gives 0x42, and the frame
// closes with the sum 0x45 + 0x42 = 0x87. Plox adds a fade frame, level 0 for argument 2 but 0x20
// for argument 1, and a refusal of it turns the result into 0. Tessel repeats a failed frame once;
// styles 0x83 and 17 stop after one. Bottom sends its fade frame first, so a refusal there keeps
// the stacking frame back.
const CommandCase kStackingCases[] = {
    {"TopTesselNoFadeLevel",
     {1, kTessel},
     [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 0, 2, 0); },
     {Hex("55 AA 14 EB 02 FD 45 42 87")},
     1,
     {},
     "IP:%IP% ID 1 Process 2---ZOL_BringToTop"},
    {"TopSecondLayer",
     {1, kTessel},
     [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 3, 2, 0); },
     {Hex("55 AA 14 EB 02 FD 45 22 67")},
     1},
    {"TopPloxSetsFadeLevelZero",
     {1, kPlox},
     [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 0, 2, 0); },
     {Hex("55 AA 14 EB 02 FD 45 42 87"), F(1, 0xF, {0x13, 0x00}, 0)},
     1},
    {"TopPloxFrontWindowsFadeLevel32",
     {1, kPlox},
     [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 0, 1, 0); },
     {FSum(1, 4, {0x45, 0x41}), F(1, 0xF, {0x13, 0x20}, 0)},
     1},
    {"TopPloxFadeLevelRefused",
     {1, kPlox},
     [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 0, 1, 0); },
     {FSum(1, 4, {0x45, 0x41}), F(1, 0xF, {0x13, 0x20}, 0)},
     0,
     {1, 0}},
    {"TopRetriedOnceAfterFailure",
     {1, kTessel},
     [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 0, 0, 0); },
     {FSum(1, 4, {0x45, 0x40}), FSum(1, 4, {0x45, 0x40})},
     1,
     {0, 1}},
    {"TopTwoFailuresGiveZero",
     {1, kTessel},
     [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 0, 0, 0); },
     {FSum(1, 4, {0x45, 0x40}), FSum(1, 4, {0x45, 0x40})},
     0,
     {0, 0}},
    {"TopBoardWithSubIdsOnce",
     {1, 0x83},
     [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 0, 0, 0); },
     {FSum(1, 4, {0x45, 0x40})},
     0,
     {0}},
    {"TopZol8000Once",
     {1, 17},
     [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 0, 0, 0); },
     {FSum(1, 4, {0x45, 0x40})},
     0,
     {0}},
    {"TopStyle15AcknowledgedOnce",
     {1, 15},
     [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 0, 0, 0); },
     {FSum(1, 4, {0x45, 0x40})},
     1},
    {"TopTeqDoesNothing", {1, 19}, [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 0, 0, 0); }, {}, 1},
    {"TopOstrellWithoutAudioBitDoesNothing",
     {1, 18},
     [](CZOL_Net& n) { return n.ZOL_BringToTop(1, 0, 2, 0); },
     {},
     1},
    {"TopOstrellWithAudioBitSendsLowNibble",
     {1, 18},
     [](CZOL_Net& n) {
         // Without this mark style 18 sends nothing and still returns 1, as the row above shows.
         // It is cleared after the call so that it does not stay set on the object.
         n.m_AudioBit7A[1] = 1;
         const int r = n.ZOL_BringToTop(1, 0, 2, 0);
         n.m_AudioBit7A[1] = 0;
         return r;
     },
     {Hex("55 AA 14 EB 02 FD 45 02 87")},
     1},
    {"TopIdOutOfRange", {1, kTessel}, [](CZOL_Net& n) { return n.ZOL_BringToTop(15, 0, 0, 0); }, {}, 0},
    {"BottomPlox",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_BringToBottom(2, 2, 1); },
     {F(2, 0xF, {0x13, 0x20}, 0), F(2, 0xD, {0x02, 0x01}, 0)},
     1,
     {},
     "IP:%IP% ID 2 Process 2---PLOX_BringToBottom"},
    {"BottomFadeFailureStops",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_BringToBottom(2, 1, 0); },
     {F(2, 0xF, {0x13, 0x00}, 0)},
     0,
     {0}},
    {"BottomTesselRefused", On(kTessel), [](CZOL_Net& n) { return n.PLOX_BringToBottom(2, 1, 0); }, {}, 0},
};

// Tessel turns source 5 into 0xC5, while style 17 in state 0x79 sends it unchanged. On an even
// Plox window, source 1 needs only the decoder frame; 2 and 3 add a frame with source - 1 and
// window / 2, so source 3 on window 2 gives 0x02, 0x01. Source 7 sends 0 there, but source 4 is
// refused. Window 3 is odd and passes source 2 straight to the decoder. Style 18 puts the window
// before the source. Mcto with class 0 follows its VGA frame with decoder values 1 and 0 and a
// zero source frame.
const CommandCase kSourceCases[] = {
    {"TesselSourceThroughDecoder",
     On(kTessel),
     [](CZOL_Net& n) { return n.Tessel_SelectVideoSource(2, 1, 5, 0); },
     {FSum(2, 1, {0x02, 0xC5})},
     1,
     {},
     "IP:%IP% ID 2 Process 1---Tessel_SelectVideoSource"},
    {"BrennicTxSourceAsGiven",
     On(17, 0, 1, 0x79),
     [](CZOL_Net& n) { return n.Tessel_SelectVideoSource(2, 3, 5, 0); },
     {FSum(2, 3, {0x02, 0x05})},
     1},
    {"TesselSourceRefusedByPlox",
     On(kPlox),
     [](CZOL_Net& n) { return n.Tessel_SelectVideoSource(2, 1, 5, 0); },
     {},
     0},
    {"TesselSourceRefusedByEmptyStyle",
     On(0xFF),
     [](CZOL_Net& n) { return n.Tessel_SelectVideoSource(2, 1, 5, 0); },
     {},
     0},
    {"PloxSource3EvenWindow",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_SelectSource(2, 2, 3); },
     {FSum(2, 2, {0x02, 0x00}), F(2, 0xF, {0x0E, 0x02, 0x01}, 0)},
     1},
    {"PloxSource2",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_SelectSource(2, 0, 2); },
     {FSum(2, 0, {0x02, 0x00}), F(2, 0xF, {0x0E, 0x01, 0x00}, 0)},
     1},
    {"PloxSourceOutOfRangeIsZero",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_SelectSource(2, 2, 7); },
     {FSum(2, 2, {0x02, 0x00}), F(2, 0xF, {0x0E, 0x00, 0x01}, 0)},
     1},
    {"PloxSourceDecoderFailureStops",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_SelectSource(2, 2, 0); },
     {FSum(2, 2, {0x02, 0x00}), FSum(2, 2, {0x02, 0x00})},
     0,
     {0, 0}},
    {"PloxSourceOddWindow",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_SelectSource(2, 3, 2); },
     {FSum(2, 3, {0x02, 0x02})},
     1,
     {},
     "IP:%IP% ID 2 Process 3---PLOX_SelectSource"},
    {"PloxSource1",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_SelectSource(2, 2, 1); },
     {FSum(2, 2, {0x02, 0x01})},
     1},
    {"PloxSource4Refused", On(kPlox), [](CZOL_Net& n) { return n.PLOX_SelectSource(2, 2, 4); }, {}, 0},
    {"OstrellSource",
     On(18),
     [](CZOL_Net& n) { return n.PLOX_SelectSource(2, 1, 3); },
     {F(2, 0xF, {0x0E, 0x01, 0x03}, 0)},
     1},
    {"TesselRefusesPloxSource", On(kTessel), [](CZOL_Net& n) { return n.PLOX_SelectSource(2, 1, 3); }, {}, 0},
    {"MctoVgaWithBoardClass",
     On(kMcto),
     [](CZOL_Net& n) { return n.PLOX_Mcto_VGASelectSource(2, 2, 5); },
     {F(2, 0xF, {0x0D, 0x01, 0x05}, 0)},
     1},
    {"MctoVgaWithoutBoardClassResetsSource",
     On(kMcto, 0, 0),
     [](CZOL_Net& n) { return n.PLOX_Mcto_VGASelectSource(2, 2, 5); },
     {F(2, 0xF, {0x0D, 0x01, 0x05}, 0), FSum(2, 2, {0x02, 0x01}), FSum(2, 2, {0x02, 0x00}),
      F(2, 0xF, {0x0E, 0x00, 0x01}, 0)},
     1},
    {"MctoVgaRefusedByPlox8",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_Mcto_VGASelectSource(2, 2, 5); },
     {},
     0},
};

// A style that lacks one of these commands gets 0 and no frame, unlike the rows elsewhere that
// send nothing and return 1. The serial row's trace text ends in PLOX_Set_SerialCOMM, not in the
// name of the method called, and has to stay so for the comparison to hold.
const CommandCase kWindowCases[] = {
    {"FullScreen",
     On(kTessel),
     [](CZOL_Net& n) { return n.Tessel_Set_FullScreen(2, 3, 0); },
     {Hex("55 AA 26 D9 02 FD 84 03 87")},
     1,
     {},
     "IP:%IP% ID 2 ---Tessel_Set_FullScreen"},
    {"FullScreenResentAfterFailure",
     On(kTessel),
     [](CZOL_Net& n) { return n.Tessel_Set_FullScreen(2, 3, 0); },
     {FSum(2, 6, {0x84, 0x03}), FSum(2, 6, {0x84, 0x03})},
     1,
     {0, 1}},
    {"FullScreenOldZol8000BoardNoResend",
     On(kTessel),
     [](CZOL_Net& n) {
         // The linked board becomes module 0 with style 17, while the addressed module 2 stays
         // Tessel. The linked board's version decides about the resend: 0x20080331 lies below the
         // gate, so one refused frame ends the call.
         n.m_ConnectToPcID = 0;
         n.m_Style[0] = 17;
         n.m_BIOSver[0] = 0x20080331;
         return n.Tessel_Set_FullScreen(2, 3, 0);
     },
     {FSum(2, 6, {0x84, 0x03})},
     0,
     {0}},
    {"FullScreenZol8000BoardFromGateResends",
     On(kTessel),
     [](CZOL_Net& n) {
         n.m_ConnectToPcID = 0;
         n.m_Style[0] = 17;
         // Versions hold year, month and day as hexadecimal digits, so a larger number is a later
         // one. 0x20080401 already counts as past the gate and allows the second frame.
         n.m_BIOSver[0] = 0x20080401;
         return n.Tessel_Set_FullScreen(2, 3, 0);
     },
     {FSum(2, 6, {0x84, 0x03}), FSum(2, 6, {0x84, 0x03})},
     0,
     {0, 0}},
    {"OpenImage",
     On(kPlox),
     [](CZOL_Net& n) { return n.PLOX_Open_Close_Image(2, 1, 1); },
     {F(2, 0xF, {0x0F, 0x01, 0x01}, 0)},
     1},
    {"OpenImageRefusedByTessel",
     On(kTessel),
     [](CZOL_Net& n) { return n.PLOX_Open_Close_Image(2, 1, 1); },
     {},
     0},
    {"OpenAllStyle13",
     On(13),
     [](CZOL_Net& n) { return n.PLOX_OpenCloseAllImage(2, 1); },
     {F(2, 0xF, {0x06, 0x01}, 0)},
     1},
    {"OpenAllRefusedByTessel",
     On(kTessel),
     [](CZOL_Net& n) { return n.PLOX_OpenCloseAllImage(2, 0); },
     {},
     0},
    {"FadeLevel",
     On(9),
     [](CZOL_Net& n) { return n.PLOX_Ali_FadeLevel(2, 5); },
     {F(2, 0xF, {0x13, 0x05}, 0)},
     1},
    {"FadeTimeZol8000",
     On(17),
     [](CZOL_Net& n) { return n.PLOX_Ali_FadeTime(2, 1); },
     {F(2, 0xF, {0x05, 44}, 0)},
     1},
    {"FadeTimeRefusedByTessel", On(kTessel), [](CZOL_Net& n) { return n.PLOX_Ali_FadeTime(2, 1); }, {}, 0},
    {"SerialPortOstrell",
     On(18),
     [](CZOL_Net& n) { return n.PLOX_Set_SerialComA(2, 1); },
     {F(2, 0xF, {0x14, 0x01}, 0)},
     1,
     {},
     "IP:%IP% ID 2 ---PLOX_Set_SerialCOMM"},
    {"SerialPortRefusedByStyle15", On(15), [](CZOL_Net& n) { return n.PLOX_Set_SerialComA(2, 1); }, {}, 0},
};

// Six different ascending bytes, so a key cut short or put out of order shows in the frame and in
// the trace text.
const char kKey[6] = {1, 2, 3, 4, 5, 6};

// Style 15 sends six key bytes from version 0x20061005 on and three at 0x20061004; style 20 sends
// three and then the last argument, 9. A failed key frame is repeated, and a second reply of 0xFF
// comes back as -1, the byte read as signed. For the video standard Plox sends the argument plus
// one, style 10 turns 1 into 0x0B and Tessel leaves it alone. The trace prints the number sent,
// hence VideoStandard2 for an argument of 1.
const CommandCase kVideoCases[] = {
    {"ColorKeySixBytesFromGate",
     On(15, 0x20061005),
     [](CZOL_Net& n) { return n.ZOL_SetColorKEY(2, kKey, 9); },
     {F(2, 6, {0x85, 1, 2, 3, 4, 5, 6}, 0)},
     1,
     {},
     "IP:%IP% ID 2 ---R1 G2 B3 R4 G5 B6ZOL_SetColorKEY"},
    {"ColorKeyThreeBytesBeforeGate",
     On(15, 0x20061004),
     [](CZOL_Net& n) { return n.ZOL_SetColorKEY(2, kKey, 9); },
     {F(2, 6, {0x85, 1, 2, 3}, 0)},
     1},
    {"ColorKeyRuv8001CarriesSid",
     On(20, 0x20090101),
     [](CZOL_Net& n) { return n.ZOL_SetColorKEY(2, kKey, 9); },
     {F(2, 6, {0x85, 1, 2, 3, 9}, 0)},
     1},
    {"ColorKeyResentAfterFailure",
     On(kTessel),
     [](CZOL_Net& n) { return n.ZOL_SetColorKEY(2, kKey, 0); },
     {F(2, 6, {0x85, 1, 2, 3}, 0), F(2, 6, {0x85, 1, 2, 3}, 0)},
     -1,
     {0, 0xFF}},
    {"ColorKeyTeqDoesNothing", On(19), [](CZOL_Net& n) { return n.ZOL_SetColorKEY(2, kKey, 0); }, {}, 1},
    {"StandardPlox",
     On(kPlox),
     [](CZOL_Net& n) { return n.ZOL_SetVideoStandard(2, 1, 0); },
     {F(2, 6, {0x89, 0x02}, 0)},
     1,
     {},
     "IP:%IP% ID 2 VideoStandard2---ZOL_SetVideoStandard"},
    {"StandardPloxZero",
     On(kPlox),
     [](CZOL_Net& n) { return n.ZOL_SetVideoStandard(2, 0, 0); },
     {F(2, 6, {0x89, 0x01}, 0)},
     1},
    {"StandardStyle10",
     On(10),
     [](CZOL_Net& n) { return n.ZOL_SetVideoStandard(2, 1, 0); },
     {F(2, 6, {0x89, 0x0B}, 0)},
     1},
    {"StandardTesselAsGiven",
     On(kTessel),
     [](CZOL_Net& n) { return n.ZOL_SetVideoStandard(2, 1, 0); },
     {F(2, 6, {0x89, 0x01}, 0)},
     1},
    {"StandardStyle13DoesNothing",
     On(13),
     [](CZOL_Net& n) { return n.ZOL_SetVideoStandard(2, 1, 0); },
     {},
     1},
};

class WindowStateFrames : public CommandTable, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(WindowStateFrames, SentAndAcknowledged) {
    Run(GetParam());
}

// The four tables share one test body and are kept apart by the prefix. gtest wants the names from
// CaseName to be unique within an instantiation and built from letters, digits and underscores,
// which limits how a new row may be called.
INSTANTIATE_TEST_SUITE_P(Stacking, WindowStateFrames, ::testing::ValuesIn(kStackingCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Sources, WindowStateFrames, ::testing::ValuesIn(kSourceCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Windows, WindowStateFrames, ::testing::ValuesIn(kWindowCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Video, WindowStateFrames, ::testing::ValuesIn(kVideoCases), CaseName);

using WindowState = CommandTable;

// The values rise from 44 at 1 second to 255 at 10. Both 0 and 11 lie outside that range and get
// 121, the value for 3 seconds; the call returns 1 for them too, so its result does not reveal the
// replacement.
TEST_F(WindowState, FadeTimeTable) {
    const int expected[12] = {121, 44, 76, 121, 153, 178, 198, 215, 230, 243, 255, 121}; // 0 .. 11 seconds
    Apply({2, kPlox});
    for (int s = 0; s <= 11; ++s) {
        SCOPED_TRACE(s);
        emu.ClearRecords();
        EXPECT_EQ(net.PLOX_Ali_FadeTime(2, s), 1);
        EXPECT_EQ(Received(1), std::vector<Bytes>{F(2, 0xF, {0x05, static_cast<uint8_t>(expected[s])}, 0)});
    }
}

TEST_F(WindowState, SourceAndStandardAreRecorded) {
    Apply({4, kTessel});
    EXPECT_EQ(net.Tessel_SelectVideoSource(4, 6, 9, 0), 1);
    // The map is indexed by window and keeps the source as the caller gave it, without the 0xC0
    // bits seen in the Tessel frame of the table.
    EXPECT_EQ(net.m_SourceMap[6], 9);
    // Plox sends 2 for an argument of 1, so finding 1 in m_VideoStandard proves that the argument
    // is recorded and not the byte sent. On Tessel the two would be equal.
    Apply({4, kPlox});
    EXPECT_EQ(net.ZOL_SetVideoStandard(4, 1, 0), 1);
    EXPECT_EQ(net.m_VideoStandard[4], 1);
}

TEST_F(WindowState, ColorKeyRetriesASilentModule) {
    Apply({2, kTessel});
    emu.QueueReply(zolemu::ReplyOf({})); // the first frame goes unanswered
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net.ZOL_SetColorKEY(2, kKey, 0), 1);
    // The lower bound shows that the wait for the first answer ran out before the frame was
    // repeated, so this test takes at least five seconds.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
    EXPECT_EQ(Received(2), (std::vector<Bytes>{F(2, 6, {0x85, 1, 2, 3}, 0), F(2, 6, {0x85, 1, 2, 3}, 0)}));
    EXPECT_EQ(net.TimeoutCounter, 1);
}

} // namespace
} // namespace devlink_test::window_state_tests
