// The Module Parameter settings sent with one library call: command, record change and the frame at
// the emulated board, each compared with the same library call on the twin link.
#include <cstring>

#include "adjust/module_input_options.h"
#include "module_params_fixture.h"

namespace controlwnd_test::module_params_wire_tests {
namespace {

// One row is one test: a module of the given type and firmware date, a start value, a menu
// command, the record the command must leave and the library call whose frame must match. The
// three steps are plain function pointers, so a row's lambdas cannot capture anything and every
// value stands in the row itself.
struct OneCall {
    const char* name;
    UINT command;
    int type;
    // The hex digits read as year, month and day, so comparing two values as numbers orders them
    // by date. Rows that differ by one day, such as 0x20080318 and 0x20080319, sit on the two
    // sides of a firmware rule.
    DWORD bios;
    // Has to write every field the result depends on. The start value often picks the branch:
    // command 33113 on type 17 turns 1 into 2, but 0, 2 and 3 into 1.
    void (*before)(tmodule&);
    void (*after)(const tmodule&); // checks the record
    // An empty body means that the command must send nothing, as for Force DVI outside product
    // mode 3.
    void (*expected)(CZOL_Net&);
    // Last, so that a row can leave it out and run in mode 0.
    int productMode = 0;
};

unsigned char Byte(int v) {
    return static_cast<unsigned char>(v);
}

// The output timing travels as a single byte under type 1, so a row passes the complete byte after
// the change and not only the bits that moved.
void Timing(CZOL_Net& t, int v) {
    unsigned char b = Byte(v);
    t.RUV_ANY(0, 1, &b, 0);
}

// Takes the payload by value, so the padding changes only this copy and a row can list just its
// leading bytes.
void Any(CZOL_Net& t, int type, std::vector<unsigned char> payload, int sid = 0) {
    // The library gets only a pointer and no length from here. With 24 bytes behind it, a type
    // that takes more bytes than the row lists reads zeros: {1, 5} becomes 1, 5 and 22 zeros. A
    // longer list would be cut to 24.
    payload.resize(24, 0);
    t.RUV_ANY(0, static_cast<char>(type), payload.data(), Byte(sid));
}

// The rows on B_DetectLockBits share one byte: auto detect owns the 0x55 bits and auto gain the
// 0xAA bits. After 0x20080318, detect on makes 0x02 | 0x55 = 0x57 and detect off makes 0xFF & 0xAA
// = 0xAA, so the gain bits survive. At 0x20080318 detect writes the whole byte, 0xFF or 0. Start
// values are chosen so that a lost neighbouring bit shows up.
const OneCall kOneCalls[] = {
    {"FrameLockHD60", 33088, 17, 0x20120101, [](tmodule& m) { m.B_OutputTiming[0] = 0xFB; },
     [](const tmodule& m) { EXPECT_EQ(m.B_OutputTiming[0], 0xE4); }, [](CZOL_Net& t) { Timing(t, 0xE4); }},
    {"FrameLockHD5994", 33089, 17, 0x20120101, [](tmodule& m) { m.B_OutputTiming[0] = 0xFB; },
     [](const tmodule& m) { EXPECT_EQ(m.B_OutputTiming[0], 0xF4); }, [](CZOL_Net& t) { Timing(t, 0xF4); }},
    {"CascadeInVGAOnly", 33090, 15, 0x20120101, [](tmodule& m) { m.B_OutputTiming[0] = 0x88; },
     [](const tmodule& m) { EXPECT_EQ(m.B_OutputTiming[0], 0xA8); }, [](CZOL_Net& t) { Timing(t, 0xA8); }},
    {"VgaToBackgroundType17From1", 33113, 17, 0x20120101, [](tmodule& m) { m.B_OutputState[0] = 1; },
     [](const tmodule& m) { EXPECT_EQ(m.B_OutputState[0], 2); }, [](CZOL_Net& t) { t.Overlay(0, 2); }},
    {"VgaToBackgroundType17From0", 33113, 17, 0x20120101, [](tmodule& m) { m.B_OutputState[0] = 0; },
     [](const tmodule& m) { EXPECT_EQ(m.B_OutputState[0], 1); }, [](CZOL_Net& t) { t.Overlay(0, 1); }},
    {"VgaToBackgroundType17From2", 33113, 17, 0x20120101, [](tmodule& m) { m.B_OutputState[0] = 2; },
     [](const tmodule& m) { EXPECT_EQ(m.B_OutputState[0], 1); }, [](CZOL_Net& t) { t.Overlay(0, 1); }},
    {"VgaToBackgroundType17From3", 33113, 17, 0x20120101, [](tmodule& m) { m.B_OutputState[0] = 3; },
     [](const tmodule& m) { EXPECT_EQ(m.B_OutputState[0], 1); }, [](CZOL_Net& t) { t.Overlay(0, 1); }},
    {"VgaToBackgroundFamily15Bit7", 33113, 15, 0x20120101, [](tmodule& m) { m.B_OutputState[0] = 0x82; },
     [](const tmodule& m) { EXPECT_EQ(m.B_OutputState[0], 0x02); }, [](CZOL_Net& t) { t.Overlay(0, 2); }},
    {"VgaAutoDetectOnAt20080318", 33208, 17, 0x20080318, [](tmodule& m) { m.B_DetectLockBits = 0x02; },
     [](const tmodule& m) { EXPECT_EQ(m.B_DetectLockBits, 0xFF); }, [](CZOL_Net& t) { Any(t, 19, {0xFF}); }},
    {"VgaAutoDetectOnAfter20080318", 33208, 17, 0x20080319, [](tmodule& m) { m.B_DetectLockBits = 0x02; },
     [](const tmodule& m) { EXPECT_EQ(m.B_DetectLockBits, 0x57); }, [](CZOL_Net& t) { Any(t, 19, {0x57}); }},
    {"VgaAutoDetectOffAt20080318", 33209, 17, 0x20080318, [](tmodule& m) { m.B_DetectLockBits = 0xFF; },
     [](const tmodule& m) { EXPECT_EQ(m.B_DetectLockBits, 0); }, [](CZOL_Net& t) { Any(t, 19, {0}); }},
    {"VgaAutoDetectOffAfter20080318", 33209, 17, 0x20080319, [](tmodule& m) { m.B_DetectLockBits = 0xFF; },
     [](const tmodule& m) { EXPECT_EQ(m.B_DetectLockBits, 0xAA); }, [](CZOL_Net& t) { Any(t, 19, {0xAA}); }},
    {"VgaAutoGainOn", 33220, 17, 0x20050101, [](tmodule& m) { m.B_DetectLockBits = 0x01; },
     [](const tmodule& m) { EXPECT_EQ(m.B_DetectLockBits, 0xAB); }, [](CZOL_Net& t) { Any(t, 19, {0xAB}); }},
    {"VgaAutoGainOff", 33221, 17, 0x20050101, [](tmodule& m) { m.B_DetectLockBits = 0xFF; },
     [](const tmodule& m) { EXPECT_EQ(m.B_DetectLockBits, 0x55); }, [](CZOL_Net& t) { Any(t, 19, {0x55}); }},
    {"CompositeBlack75From20080623", 33230, 17, 0x20080623, [](tmodule& m) { m.I_CompositeBlack = 1; },
     [](const tmodule& m) { EXPECT_EQ(m.I_CompositeBlack, 0); }, [](CZOL_Net& t) { Any(t, 23, {0}); }},
    {"CompositeBlack0From20080623", 33231, 17, 0x20080623, [](tmodule&) {},
     [](const tmodule& m) { EXPECT_EQ(m.I_CompositeBlack, 1); }, [](CZOL_Net& t) { Any(t, 23, {1}); }},
    {"CompositeBlack75Before20080623", 33230, 15, 0x20080622, [](tmodule& m) { m.B_ImageCount[0] = 2; },
     [](const tmodule& m) { EXPECT_EQ(m.I_CompositeBlack, 0); },
     [](CZOL_Net& t) {
         // Firmware before 0x20080623 is set image by image, so the image count of 2 gives two
         // calls. The record stays 0 for both commands there; only the value sent, 128 or 144,
         // tells them apart.
         t.Adj_7114(0, 0, 10, 128, 0);
         t.Adj_7114(0, 1, 10, 128, 0);
     }},
    {"CompositeBlack0Before20080623", 33231, 15, 0x20080622, [](tmodule& m) { m.B_ImageCount[0] = 2; },
     [](const tmodule& m) { EXPECT_EQ(m.I_CompositeBlack, 0); },
     [](CZOL_Net& t) {
         t.Adj_7114(0, 0, 10, 144, 0);
         t.Adj_7114(0, 1, 10, 144, 0);
     }},
    {"HDCPDetectionByte3Bit3", 33342, 17, 0x20120101, [](tmodule& m) { m.B_ExtOutput[3] = 0x01; },
     [](const tmodule& m) { EXPECT_EQ(m.B_ExtOutput[3], 0x09); },
     [](CZOL_Net& t) {
         // Bit 3 joins the 0x01 already there, giving 0x09. The block is sent from byte 0, so the
         // changed byte keeps its index.
         Any(t, 24, {0, 0, 0, 0x09});
     }},
    {"ClosedCaptionByte4Bit4", 33350, 17, 0x20120101, [](tmodule& m) { m.B_ExtOutput[4] = 0x11; },
     [](const tmodule& m) { EXPECT_EQ(m.B_ExtOutput[4], 0x01); },
     [](CZOL_Net& t) {
         Any(t, 24, {0, 0, 0, 0, 0x01});
     }},
    {"Metadata", 33347, 17, 0x20120101, [](tmodule& m) { std::memcpy(m.B_SwitchBytes, "\1\0\1\7\0", 5); },
     [](const tmodule& m) { EXPECT_EQ(m.B_SwitchBytes[1], 1); },
     [](CZOL_Net& t) {
         // The payload is switch bytes 0 to 2 after the change: 1, 0, 1 becomes 1, 1, 1. The 7 in
         // byte 3 must not appear.
         Any(t, 35, {1, 1, 1});
     }},
    {"AFDDetect", 33349, 17, 0x20120101, [](tmodule& m) { std::memcpy(m.B_SwitchBytes, "\1\0\1\7\0", 5); },
     [](const tmodule& m) { EXPECT_EQ(m.B_SwitchBytes[2], 0); },
     [](CZOL_Net& t) {
         Any(t, 35, {1, 0, 0});
     }},
    {"ColorBar", 33348, 17, 0x20120101, [](tmodule& m) { std::memcpy(m.B_SwitchBytes, "\0\1\0\7\0", 5); },
     [](const tmodule& m) { EXPECT_EQ(m.B_SwitchBytes[0], 1); },
     [](CZOL_Net& t) {
         Any(t, 35, {1, 1, 0});
     }},
    {"DVILoopOutSendsThePatternKind", 33373, 17, 0x20120101,
     [](tmodule& m) { std::memcpy(m.B_SwitchBytes, "\1\0\0\7\0", 5); },
     [](const tmodule& m) { EXPECT_EQ(m.B_SwitchBytes[4], 1); },
     [](CZOL_Net& t) {
         // Unlike the three rows above, this payload takes bytes 0, 3 and 4 of the switches, which
         // is why the 7 appears in the middle.
         Any(t, 35, {1, 7, 1});
     }},
    {"ColorCorrect", 33361, 17, 0x20120101, [](tmodule& m) { m.B_AutoRemoveBlackBar = 5; },
     [](const tmodule& m) { EXPECT_EQ(m.I_ColorCorrect, 1); },
     [](CZOL_Net& t) {
         // The black bar setting shares the frame with color correction, so its 5 has to be
         // carried along unchanged.
         Any(t, 42, {1, 5});
     }},
    {"ForceDVIInProductMode3", 33362, 17, 0x20120101, [](tmodule& m) { m.B_ForceDVI[0] = 1; },
     [](const tmodule& m) { EXPECT_EQ(m.B_ForceDVI[0], 0); }, [](CZOL_Net& t) { Any(t, 43, {0}); }, 3},
    {"ForceDVIOutsideProductMode3", 33362, 17, 0x20120101, [](tmodule& m) { m.B_ForceDVI[0] = 1; },
     [](const tmodule& m) { EXPECT_EQ(m.B_ForceDVI[0], 1); }, [](CZOL_Net&) {}},
    {"FrameLockFullScreenTwoBecomesOne", 33214, 17, 0x20120101,
     [](tmodule& m) { m.B_FullScreenFrameLock[0] = 2; },
     [](const tmodule& m) { EXPECT_EQ(m.B_FullScreenFrameLock[0], 1); },
     [](CZOL_Net& t) { Any(t, 21, {1}); }},
    {"FrameLockFullScreenOneBecomesZero", 33214, 17, 0x20120101,
     [](tmodule& m) { m.B_FullScreenFrameLock[0] = 1; },
     [](const tmodule& m) { EXPECT_EQ(m.B_FullScreenFrameLock[0], 0); },
     [](CZOL_Net& t) { Any(t, 21, {0}); }},
    {"DetectSignalOn", 33046, 17, 0x20120101, [](tmodule&) {},
     [](const tmodule& m) { EXPECT_EQ(m.I_DetectSignal, 1); },
     [](CZOL_Net& t) { t.PLOX_SetAutoDetect(0, 1); }},
    {"DetectSignalOff", 33047, 17, 0x20120101, [](tmodule& m) { m.I_DetectSignal = 1; },
     [](const tmodule& m) { EXPECT_EQ(m.I_DetectSignal, 0); },
     [](CZOL_Net& t) { t.PLOX_SetAutoDetect(0, 0); }},
    {"ClockLogoTop", 33117, 15, 0x20120101, [](tmodule&) {},
     [](const tmodule& m) { EXPECT_EQ(m.B_ClockLayer[0], 1); }, [](CZOL_Net& t) { Any(t, 5, {1}); }},
    {"ClockLogoBackground", 33118, 15, 0x20120101, [](tmodule& m) { m.B_ClockLayer[0] = 1; },
     [](const tmodule& m) { EXPECT_EQ(m.B_ClockLayer[0], 0); }, [](CZOL_Net& t) { Any(t, 5, {0}); }},
    {"AutoImageAdjustment", 33171, 15, 0x20120101, [](tmodule&) {}, [](const tmodule&) {},
     [](CZOL_Net& t) { t.PLOX_AutoGainImageAdjustment(0, 4, 0, nullptr); }},
    {"AutoGainResetsImage4", 33172, 15, 0x20120101,
     [](tmodule& m) { m.B_Image[0][4].I_Adjust[0] = m.B_Image[0][4].I_Adjust[2] = 9; },
     [](const tmodule& m) {
         // The start value 9 makes sure that 128 comes from the command.
         EXPECT_EQ(m.B_Image[0][4].I_Adjust[0], 128);
         EXPECT_EQ(m.B_Image[0][4].I_Adjust[2], 128);
     },
     [](CZOL_Net& t) { t.PLOX_AutoGainImageAdjustment(0, 4, 1, nullptr); }},
};

class OneCallSettings : public ModuleParams, public ::testing::WithParamInterface<OneCall> {};

TEST_P(OneCallSettings, ChangeTheRecordAndSendIt) {
    const OneCall& c = GetParam();
    tmodule& m = Module(c.type, c.bios);
    Window();
    G_ProductMode = c.productMode;
    // Runs after the window exists and right before the command, so nothing done while opening the
    // window can replace the start values.
    c.before(m);
    Command(c.command);
    c.after(m);
    ExpectSameFrames(c.expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, OneCallSettings, ::testing::ValuesIn(kOneCalls),
                         [](const ::testing::TestParamInfo<OneCall>& p) {
                             // The row name becomes the last part of the test name. GoogleTest
                             // accepts only letters, digits and underscores there, and no name
                             // twice.
                             return std::string(p.param.name);
                         });

TEST_F(ModuleParams, ClockLayerRaisesTheTopImage) {
    tmodule& m = Module(15, 0x20120101);
    Window();
    // Any image other than 0 would do; 2 shows that the command raises the image the record names
    // and leaves the record's order alone.
    m.B_WndTop_ZOL4x[0] = 2;
    Command(33117);
    EXPECT_EQ(TopImageOf(G_pControlWnd, kLink, 0), 2);
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 2);
}

TEST_F(ModuleParams, AutoGainRunsInThePanelBracket) {
    Module(15, 0x20120101);
    Window();
    Command(33172);
    EXPECT_TRUE(PanelRefreshed());
}

// On Brennic kinds y and z "Color Bar" runs the Pattern dialog: ticking "Enable" and OK sends the
// switches {on, pattern, DVI loop out}; Cancel sends nothing.
TEST_F(ModuleParams, ColorBarOfBrennicKindsYAndZRunsThePatternDialog) {
    tmodule& m = Module(17, 0x20120101);
    Window();
    // Set once for both kinds; it supplies the last payload byte.
    m.B_SwitchBytes[4] = 1;
    // The character codes of y and z.
    for (const int sub : {121, 122}) {
        m.B_SubType = static_cast<BYTE>(sub);
        // The first round leaves this at 1, so without the reset the second round would start with
        // the pattern already on and its check would prove nothing.
        m.B_SwitchBytes[0] = 0;
        // Both sides are cleared, since the comparison needs the twin to hold only this round's
        // frames.
        emu.ClearRecords();
        twinEmu.ClearRecords();
        // The command does not return while the modal dialog runs, so the answer must be installed
        // beforehand and given from inside.
        CDialog::SetModalObserver([](CDialog& d) {
            // Removed first, so that another dialog opened by these clicks is not answered with
            // the same steps.
            CDialog::SetModalObserver(nullptr);
            EXPECT_EQ(d.GetTemplateId(), UINT(D_Pattern::IDD));
            guikit::Click(&d, D_Pattern::IDC_ENABLE);
            guikit::Click(&d, IDOK);
        });
        Command(33348);
        // Covers the case where no dialog opened, which would leave the observer waiting for a
        // later one.
        CDialog::SetModalObserver(nullptr);
        EXPECT_EQ(m.B_SwitchBytes[0], 1) << sub;
        ExpectSameFrames([](CZOL_Net& t) {
            unsigned char payload[3] = {1, 0, 1};
            t.RUV_ANY(0, 35, payload, 0);
        });
    }
    // The twin is left alone because the Cancel check looks at the board's frames directly. The
    // module is still of kind z here.
    emu.ClearRecords();
    CDialog::SetModalObserver([](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        guikit::Click(&d, IDCANCEL);
    });
    Command(33348);
    CDialog::SetModalObserver(nullptr);
    EXPECT_TRUE(emu.Frames().empty());
}

} // namespace
} // namespace controlwnd_test::module_params_wire_tests
