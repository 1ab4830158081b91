// What one slider step sends, by module kind, at the emulator: each row's frames equal the same
// library call on a twin link. Thumb drags, unchanged positions and the colour key's double send.
#include <cstdio>
#include <string>

#include "adjustment_fixture.h"
#include "loopback_capture.h"

namespace adjust_test::picture_wire_tests {
namespace {

// Moves one slider by one step and checks that the module's family gets its own command with the
// new value. The table supplies the kind, the slider and a function that replays the expected call
// on the twin; it runs after the step, so it can take the new value and the dialog's other values
// as they then are. The later tests send scroll messages in less regular ways: a repeated
// position, a drag with a repeated point, and an arrow click that ends in two messages. The last
// one also compares the emulator's view with a capture of the network traffic.
unsigned char kBlock[13] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// One row of the step table. The parameter code picks the slider through D::kSlider and the value
// through m_Value, so both arrays must keep the same order.
struct WireCase {
    const char* name;
    ModuleKind kind;
    int productMode;
    int image;
    int code; // the slider's parameter code
    // The frames of one step to the right from the position the dialog shows (v the new value).
    std::function<void(CZOL_Net&, const D&, int v)> expected;
    std::vector<uint8_t> kinds = {}; // family-15 signal kinds, when asked
    // Makes the emulator refuse the query for the signal kinds, so the dialog has to cope with a
    // failed read.
    bool refuseKinds = false;
};

class SliderStep : public AdjustmentTest, public ::testing::WithParamInterface<WireCase> {};

// Takes one step to the right on the row's slider. Everything that shapes the dialog, such as
// product mode, signal kinds and the refusal, is set before it opens.
TEST_P(SliderStep, SendsTheFamilysCommand) {
    const WireCase& c = GetParam();
    G_ProductMode = c.productMode;
    Module(c.kind);
    if (!c.kinds.empty()) Kinds(c.kinds);
    if (c.refuseKinds) model->RefuseRead(kID, 8, 41);
    Run([&](D& d) {
        if (c.image != 0) {
            guikit::Click(&d, D::IDC_FIRST_IMAGE_RADIO + c.image);
            ClearFrames();
        }
        // A disabled slider would swallow the click, and the later checks would then fail without
        // saying why.
        ASSERT_TRUE(Enabled(d, D::kSlider[c.code])) << "slider of code " << c.code;
        // Taken before the click. The expected value is the shown position plus 1, so the row does
        // not depend on the opening value.
        const int v = Pos(d, D::kSlider[c.code]) + 1;
        ClickArrow(d, D::kSlider[c.code]);
        EXPECT_EQ(d.m_Value[c.code], v);
        ExpectFrames([&](CZOL_Net& t) { c.expected(t, d, v); });
        guikit::Click(&d, IDOK);
    });
}

// Reads the global when the expected call is replayed. The table is built before any module
// exists, so the value could not be stored in a row.
int Sid() {
    return G_V.G_nSID;
}

// On family 15 HD slider k writes register 0x305 + k up to k = 5 (0x30A), and k = 8 writes 0x323.
// Type 18 uses plain small numbers: HD slider 2 writes register 7, with 0 as its last argument,
// while its hue sends the sub-ID there. On family 8 the image index is the second argument, so Cb
// on index 2 is the call (2, 5, v).
INSTANTIATE_TEST_SUITE_P(
    Kinds, SliderStep,
    ::testing::
        Values(WireCase{"Family8Hue",
                        {8},
                        0,
                        0,
                        D::kHue,
                        [](CZOL_Net& n, const D&, int v) { n.PLOX_Adjustment(kID, 0, 3, v); }},
               WireCase{"Family8CbOnImage3",
                        {8},
                        0,
                        2,
                        D::kCb,
                        [](CZOL_Net& n, const D&, int v) { n.PLOX_Adjustment(kID, 2, 5, v); }},
               WireCase{"Type18HueOnSubID1",
                        {18, 0, 0, 0x20120101, 4, 1},
                        0,
                        0,
                        D::kHue,
                        [](CZOL_Net& n, const D&, int v) { n.RUV_HD_Adjustment(kID, 0, 3, v, BYTE(Sid())); }},
               WireCase{"Type18HDBoardHLEGainSubIDZero",
                        {18, 0, 1, 0x20120101, 4, 1},
                        0,
                        0,
                        D::kFirstHD + 2,
                        [](CZOL_Net& n, const D&, int v) { n.RUV_HD_Adjustment(kID, 0, 7, v, 0); }},
               WireCase{"Family15HDBoardHEnhGain",
                        {15, 0, 1, 0x20061201},
                        0,
                        0,
                        D::kFirstHD,
                        [](CZOL_Net& n, const D&, int v) { n.RUV_HD_Adjustment(kID, 0, 0x305, v, 0); }},
               WireCase{"Family15HDBoardHDEThreshold",
                        {15, 0, 1, 0x20061201},
                        0,
                        1,
                        D::kFirstHD + 5,
                        [](CZOL_Net& n, const D&, int v) { n.RUV_HD_Adjustment(kID, 1, 0x30A, v, 0); }},
               WireCase{"Family15HDBoardVEnhLVL2",
                        {15, 0, 1, 0x20061201},
                        0,
                        0,
                        D::kFirstHD + 8,
                        [](CZOL_Net& n, const D&, int v) { n.RUV_HD_Adjustment(kID, 0, 0x323, v, 0); }},
               WireCase{"Family15HDBoardOlderDateBrightness",
                        {15, 0, 1, 0x20061201},
                        0,
                        0,
                        D::kBrightness,
                        [](CZOL_Net& n, const D&, int v) { n.RUV_HD_Adjustment(kID, 0, 0x303, v, 0); }},
               WireCase{"Type17ProductMode3Brightness",
                        {17},
                        3,
                        0,
                        D::kBrightness,
                        [](CZOL_Net& n, const D& d, int) {
                            // This kind sends the five picture values together. The moved slider's
                            // new value is already in m_Value, which is why v is not used.
                            int values[13] = {d.m_Value[0], d.m_Value[1], d.m_Value[2], d.m_Value[3],
                                              d.m_Value[4]};
                            n.ZOL_Adjustment(kID, 0, 5, kBlock, values, 0);
                        }},
               WireCase{"Family15NewerDateHDKind",
                        {15, 0, 1, 0x20070101},
                        0,
                        0,
                        D::kBrightness,
                        [](CZOL_Net& n, const D&, int v) {
                            // The kind is asked again at the step, ahead of the write. Kind 8 for
                            // image 0 leads to the single register 0x303.
                            BYTE kinds[8] = {};
                            n.RUV_Check_SignalType(kID, kinds, 0);
                            n.RUV_HD_Adjustment(kID, 0, 0x303, v, 0);
                        },
                        {8, 1, 1, 1}},
               WireCase{"Family15NewerDateOtherKind",
                        {15, 0, 1, 0x20070101},
                        0,
                        0,
                        D::kContrast,
                        [](CZOL_Net& n, const D& d, int) {
                            // Image 0 has kind 3 and image 1 kind 8. The call for other kinds must
                            // be chosen, which shows that the kind of the selected image counts
                            // and not that of a neighbour.
                            BYTE kinds[8] = {};
                            n.RUV_Check_SignalType(kID, kinds, 0);
                            const timage& im = G_Module[kLink][kID].B_Image[0][0];
                            n.Tessel_Set_VideoAdj(kID, 0, im.I_DisplayValue, 0, d.m_Value[0], d.m_Value[1],
                                                  d.m_Value[2], d.m_Value[3], 0, d.m_WndHeight[0], 0);
                        },
                        {3, 8, 1, 1}},
               WireCase{"Family15NewerDateFailedKinds",
                        {15, 0, 1, 0x20070101},
                        0,
                        0,
                        D::kSaturation,
                        [](CZOL_Net& n, const D&, int) {
                            // The emulator holds kind 8 for each image, but the read is refused.
                            // The query is therefore the one frame expected: the dialog takes the
                            // new value, and no picture write follows on a guess.
                            BYTE kinds[8] = {};
                            n.RUV_Check_SignalType(kID, kinds, 0);
                        },
                        {8, 8, 8, 8},
                        true},
               WireCase{"Family13WithoutHDBoard",
                        {13},
                        0,
                        0,
                        D::kSaturation,
                        [](CZOL_Net& n, const D& d, int) {
                            // Without the HD board all four picture values travel in one call,
                            // whichever slider moved.
                            const timage& im = G_Module[kLink][kID].B_Image[0][0];
                            n.Tessel_Set_VideoAdj(kID, 0, im.I_DisplayValue, 0, d.m_Value[0], d.m_Value[1],
                                                  d.m_Value[2], d.m_Value[3], 0, d.m_WndHeight[0], 0);
                        }}),
    [](const auto& tc) { return std::string(tc.param.name); });

class Steps : public AdjustmentTest {};

// The equality test keeps a repeated position from being sent again; a drag sends each new value once.
TEST_F(Steps, AnUnchangedPositionSendsNothingAndADragOneFramePerValue) {
    Module({8});
    Run([&](D& d) {
        Bar(d, D::kSlider[D::kHue])->setValue(Pos(d, D::kSlider[D::kHue])); // no notification
        // Hands the dialog a scroll message directly, with the position it already has. The
        // control would filter this out itself, so here the dialog's own comparison is what is
        // tested.
        d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Pos(d, D::kSlider[D::kHue])),
                      LPARAM(d.GetDlgItem(D::kSlider[D::kHue])->GetSafeHwnd()));
        ExpectFrames([](CZOL_Net&) {});
        const int from = Pos(d, D::kSlider[D::kHue]);
        // The third point repeats the second, so the four moves give at most three new values.
        DragThumb(d, D::kSlider[D::kHue], {6, 12, 12, 18});
        const int to = Pos(d, D::kSlider[D::kHue]);
        // The drag must really have moved the slider, or the counts below would say nothing.
        ASSERT_GT(to, from);
        // The value 0 in this sample call serves to name the kind of frame; hue frames with other
        // values are found as well.
        auto hue = FramesOfKind([](CZOL_Net& t) { t.PLOX_Adjustment(kID, 0, 3, 0); });
        EXPECT_GE(hue.size(), 2u);
        EXPECT_LE(hue.size(), 3u) << "four moves, one of them to the same place";
        // The last frame carries the final value.
        twin.PLOX_Adjustment(kID, 0, 3, to);
        EXPECT_EQ(hue.back(), Settled(twinEmu, 50).back());
        ClearFrames();
        guikit::Click(&d, IDOK);
    });
}

// The higher colour key sends on every message, the end of scroll included: one arrow step, two
// frames, also as tshark sees them on the loopback interface.
TEST_F(Steps, OneArrowStepOnTheHigherKeySendsItTwice) {
    Module({15, 0, 1, 0x20061201});
    // Started before the dialog opens so that both key frames fall inside the capture. If it
    // cannot start, the test stops here with the reason.
    LoopbackCapture capture;
    ASSERT_TRUE(capture.Start(emu.Address())) << capture.Error();
    std::vector<uint8_t> keyFrame;
    Run([&](D& d) {
        const BYTE before = G_Module[kLink][kID].B_ColorKey[0][0];
        ClickArrow(d, D::IDC_KEY_HIGH);
        BYTE key[6] = {};
        // The expected frame needs all six bytes. They are copied from the record after the click,
        // so the lower key has whatever value the module holds.
        std::memcpy(key, G_Module[kLink][kID].B_ColorKey[0], 6);
        EXPECT_EQ(key[0], before + 1);
        // Two identical calls: one for the arrow step and one for the end of scroll that follows
        // it.
        ExpectFrames([&](CZOL_Net& t) {
            t.ZOL_SetColorKEY(kID, reinterpret_cast<const char*>(key), 0);
            t.ZOL_SetColorKEY(kID, reinterpret_cast<const char*>(key), 0);
        });
        // Replayed once more on its own to get the bytes of a single frame, which are searched for
        // in the capture below.
        twin.ZOL_SetColorKEY(kID, reinterpret_cast<const char*>(key), 0);
        keyFrame = Settled(twinEmu, 50).back();
        guikit::Click(&d, IDOK);
    });
    char hex[4];
    std::string want;
    // Builds the frame as lower-case hex without separators, two digits a byte, so 10 becomes
    // "0a". This must match the form in which the capture gives its payloads.
    for (uint8_t b : keyFrame)
        std::snprintf(hex, sizeof hex, "%02x", b), want += hex;
    // A payload counts when it equals the whole frame; one that merely contains it does not.
    const auto count = [&](const std::vector<std::string>& p) {
        return std::count(p.begin(), p.end(), want);
    };
    const std::vector<std::string> payloads = capture.Stop([&](const auto& p) { return count(p) >= 2; });
    // Exactly two: the predicate above is content with two or more, so a third send would be
    // caught here.
    EXPECT_EQ(count(payloads), 2) << capture.Error() << want;
}

} // namespace
} // namespace adjust_test::picture_wire_tests
