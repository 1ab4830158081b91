// Source commands of the image menu on the wire: the input by family and image parity, the settle
// waits, the dual-monitor pair, the Marcato VGA inputs, the Brennic C-HSS routing and the auto gain.
#include <algorithm>
#include <functional>
#include <string>

#include "imagewnd/paint/frame_rings.h"
#include "imagewnd/paint/image_colours.h"
#include "input_fixture.h"
#include "moduledb/groups/group_layout_state.h"

namespace imagewnd_test::source_wire_tests {
namespace {

// Sends source and picture commands to image windows and judges them twice: by the frames that
// reach the emulated board and by what is left in the module records. A test registers modules
// with Member, builds their windows with View and then sends the command. The expected frames come
// from making the library calls directly on a CZOL_Net. Module records, product mode and the
// full-screen flags are globals, and recorded frames pile up until cleared, so a comparison that
// should cover one command alone needs ClearRecords after any earlier send.
constexpr UINT kSource1 = 32789, kSource2 = 32790, kSource3 = 32791, kAnalogVGA = 32793, kDVI = 32794;
constexpr UINT kCV = 32814, kYCbCr = 32816, kYUV = 32845, kVga3 = 32851;
constexpr UINT kAutoImage = 32795, kAutoGain = 32796;
constexpr UINT kAutoscan = 33351, kHDMI = 33352, kVGA = 33354;
// A marker outside the source codes 0 to 3 that the cases expect, so a record still holding 7 was
// not written.
constexpr int kUnchanged = 7;

using Call = std::function<void(CZOL_Net&)>;

// The frame and the stored source are separate outcomes: a row can expect no call and still a new
// stored value.
struct SourceCase {
    const char* name;
    int type, image;
    UINT command;
    Call expected; // empty: nothing reaches the board
    int stored;    // I_DisplayValue afterwards
};

class SourceTable : public InputCommands, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceTable, SendsAndStoresOnlyWhereTheFamilyTakesTheImage) {
    const SourceCase& c = GetParam();
    tmodule& m = Member(0, c.type);
    m.B_HDBoard() = 1; // no settle re-apply here
    View();
    m.B_Image[0][c.image].I_DisplayValue = kUnchanged;
    Send(Wnd(0, c.image), c.command);
    // One matching call is required and other frames may go with it; a row without a call demands
    // that nothing at all was sent.
    if (c.expected)
        EXPECT_EQ(Count(c.expected), 1);
    else
        EXPECT_TRUE(Quiet());
    EXPECT_EQ(m.B_Image[0][c.image].I_DisplayValue, c.stored);
}

// Type 9 shows the parity rule: DVI on image 0 is sent and stored as 1 but ignored on image 1,
// while YCbCr on image 3 is sent and stored as 3 and CV on image 0 is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, SourceTable,
    ::testing::Values(
        SourceCase{"Family8Image0Source2", 8, 0, kSource2, nullptr, kUnchanged},
        // The library takes no source select for the PLOX boards: only the record changes.
        SourceCase{"Family8Image1Source2StoresTheSource", 8, 1, kSource2, nullptr, 1},
        SourceCase{"Family13Image2Source3", 13, 2, kSource3,
                   [](CZOL_Net& n) { n.Tessel_SelectVideoSource(0, 2, 2, 0); }, 2},
        SourceCase{"Type18Source3", 18, 2, kSource3, [](CZOL_Net& n) { n.PLOX_SelectSource(0, 2, 2); }, 2},
        SourceCase{"Family9Image1DVI", 9, 1, kDVI, nullptr, kUnchanged},
        SourceCase{"Family17DVI", 17, 0, kDVI, nullptr, kUnchanged},
        SourceCase{"Family9Image0DVI", 9, 0, kDVI, [](CZOL_Net& n) { n.PLOX_SelectSource(0, 0, 1); }, 1},
        SourceCase{"Family11Image2AnalogVGA", 11, 2, kAnalogVGA,
                   [](CZOL_Net& n) { n.PLOX_SelectSource(0, 2, 0); }, 0},
        SourceCase{"Family9Image0CV", 9, 0, kCV, nullptr, kUnchanged},
        SourceCase{"Family9Image3YCbCr", 9, 3, kYCbCr, [](CZOL_Net& n) { n.PLOX_SelectSource(0, 3, 3); }, 3},
        SourceCase{"Type18CV", 18, 0, kCV, [](CZOL_Net& n) { n.PLOX_SelectSource(0, 0, 1); }, 1},
        SourceCase{"Family8Image0YUV", 8, 0, kYUV, [](CZOL_Net& n) { n.PLOX_SelectSource(0, 0, 2); }, 2},
        SourceCase{"Family17YUVStoresOnly", 17, 1, kYUV, nullptr, 2}),
    [](const auto& p) { return std::string(p.param.name); });

// Separates the frames of the source select from what follows them, and reads the waits from the
// test clock instead of measuring time.
class SourceSettle : public InputCommands {
  protected:
    // In the Dual Monitor layout, CV on image 1 of module `own` goes to it and then to `other`; the
    // picture values of its own image follow; both store the source; no geometry.
    void ExpectCVToThePair(int own, int other) {
        // The layout flag is set on module 0 whichever module of the pair owns the window.
        tmodule& first = G_Module[kLink][0];
        // A copy from before the command, so the expected picture values are those the record held
        // when the command arrived.
        const timage im = G_Module[kLink][own].B_Image[0][1];
        first.I_IsDualMonitor() = 1;
        for (int id : {own, other})
            G_Module[kLink][id].B_Image[0][1].I_DisplayValue = kUnchanged;
        // The helper runs after other sends in the same test, whose frames would otherwise be
        // compared along with this command's.
        emu.ClearRecords();
        twinEmu.ClearRecords();
        Send(Wnd(own, 1), kCV);
        ExpectSameFrames([&](CZOL_Net& n) {
            n.PLOX_SelectSource(own, 1, 1);
            n.PLOX_SelectSource(other, 1, 1);
            // The items do not follow the record's order: item 1 takes I_Adjust[2], item 2 takes
            // I_Adjust[1], and items 3 and 4 take I_Adjust[6] and I_Adjust[7].
            const int values[5] = {im.I_Adjust[0], im.I_Adjust[2], im.I_Adjust[1], im.I_Adjust[6],
                                   im.I_Adjust[7]};
            for (int item = 0; item < 5; ++item)
                n.PLOX_Adjustment(own, 1, item, values[item]);
        });
        for (int id : {own, other})
            EXPECT_EQ(G_Module[kLink][id].B_Image[0][1].I_DisplayValue, 1) << id;
        first.I_IsDualMonitor() = 0;
    }
    // The 1000 ms and 1200 ms waits, one after the other.
    bool Settled() const {
        const auto s = clock->Sleeps();
        // The two waits must be neighbours: 1000, 1200 passes, but 1000, 50, 1200 does not. The
        // bound i + 1 < size also keeps an empty list from wrapping the unsigned size.
        for (size_t i = 0; i + 1 < s.size(); ++i)
            if (s[i] == 1000 && s[i + 1] == 1200) return true;
        return false;
    }
    // Select Source 1 on image 1; whether the geometry followed the select frames.
    bool Reapplied() {
        // The command is sent from here, so this helper has to run before Settled() looks at the
        // recorded sleeps.
        Send(Wnd(0, 1), kSource1);
        // The qualifier is needed because the Settled() of this class hides the one that takes an
        // emulator.
        const Frames got = CropSwap::Settled(emu);
        const Frames select = FramesOf([](CZOL_Net& t) { t.Tessel_SelectVideoSource(0, 1, 0, 0); });
        // The select frames must open what arrived, and the size test comes first so that
        // std::equal cannot read past the end of got. Whatever follows counts as geometry: one
        // select frame out of three received gives true.
        EXPECT_TRUE(got.size() >= select.size() && std::equal(select.begin(), select.end(), got.begin()));
        return got.size() > select.size();
    }
};

TEST_F(SourceSettle, Family15WithoutHDBoardWaitsAndReappliesTheGeometry) {
    tmodule& m = Member(0, 15);
    m.B_HDBoard() = 0;
    View();
    EXPECT_TRUE(Reapplied());
    EXPECT_TRUE(Settled());
}

// Each condition is tried alone: first the HD board without a full screen, then the full screen
// with the HD board off again.
TEST_F(SourceSettle, NoWaitOnAnHDBoardNorInAGroupFullScreen) {
    tmodule& m = Member(0, 15);
    m.B_HDBoard() = 1;
    View();
    EXPECT_FALSE(Reapplied());
    EXPECT_FALSE(Settled());
    m.B_HDBoard() = 0;
    G_GroupFullScreen[kGroup] = 1;
    // Frames left from the first call would make the second look longer than its select frames and
    // so report a re-apply.
    emu.ClearRecords();
    EXPECT_FALSE(Reapplied());
    EXPECT_FALSE(Settled());
    G_GroupFullScreen[kGroup] = 0;
}

TEST_F(SourceSettle, DualMonitorSendsCVToBothModulesWithoutGeometry) {
    Member(0, 9);
    Member(1, 9);
    View();
    // Without the layout the geometry follows the source.
    Send(Wnd(0, 1), kCV);
    // The five allows for the picture adjustments that follow the source, so that they alone
    // cannot pass for geometry.
    EXPECT_GT(CropSwap::Settled(emu).size(),
              FramesOf([](CZOL_Net& t) { t.PLOX_SelectSource(0, 1, 1); }).size() + 5);
    ExpectCVToThePair(0, 1);
    // A window of the second module of the pair mirrors to the first.
    ExpectCVToThePair(1, 0);
}

TEST_F(SourceSettle, ThePartnerNeedsTwoFoundModules) {
    tmodule& m = Member(0, 9);
    m.I_IsDualMonitor() = 1;
    // The layout flag alone is not enough: with a single module the answer is -1, for no partner.
    EXPECT_EQ(DualMonitorPartner(kLink, 0), -1);
    Member(1, 9);
    EXPECT_EQ(DualMonitorPartner(kLink, 0), 1);
    EXPECT_EQ(DualMonitorPartner(kLink, 1), 0) << "the second module's partner is the first";
    m.I_IsDualMonitor() = 0;
    EXPECT_EQ(DualMonitorPartner(kLink, 0), -1);
}

TEST_F(InputCommands, MarcatoVgaStoresTheInputSendsItAndTheRingFollows) {
    tmodule& m = Member(0, 11);
    View();
    // The screenshot at the end needs visible windows; a slot without a window is null and
    // skipped.
    for (W_ImageWnd* w : G_pImageWnd[kLink][0][0])
        if (w) w->ShowWindow(SW_SHOW);
    const timage im = m.B_Image[0][0];
    Send(Wnd(0, 0), kVga3);
    // The third VGA item is stored and sent as 2, since the inputs count from zero, and the ring
    // takes its colour from the same number.
    EXPECT_EQ(m.B_Image[0][0].I_VgaInput, 2);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Mcto_VGASelectSource(0, 0, 2); }), 1);
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.PLOX_Adjustment(0, 0, 5, im.I_AdjustBytes[0]); }), 1);
    EXPECT_EQ(ImageFrameRings(kLink, 0, 0, 0, false).colour[0], VgaInputColour(2));
    guikit::ProcessEvents(50);
    EXPECT_FALSE(guikit::SaveScreenshot(G_pControlWnd, "image_wnd_marcato_vga3").empty());
}

// With the label on, the label settings go out before the input and the dirty flag keeps its value
// through them, so that a dirty label is placed again after the input.
TEST_F(InputCommands, MarcatoVgaResendsTheLabelAndKeepsItsDirtyFlag) {
    tmodule& m = Member(0, 11);
    View();
    timage& im = m.B_Image[0][1];
    im.I_Flags |= 1;
    im.I_LabelSize = 2;
    im.I_LabelPos[0] = 3;
    im.I_LabelPos[1] = 5;
    const Frames settings =
        FramesOf([](CZOL_Net& t) { t.PLOX_Set_OSD1(0, 1, 0, 0, 2, 3, 5, "", "", "", "", 1); });
    const Frames select = FramesOf([](CZOL_Net& t) { t.PLOX_Mcto_VGASelectSource(0, 1, 2); });
    ASSERT_FALSE(settings.empty());
    ASSERT_FALSE(select.empty());
    size_t sent[2] = {};
    for (const BYTE dirty : {0, 1}) {
        SCOPED_TRACE(dirty);
        // Cleared on each pass so that got[0] and got[1] are the first two frames of this command.
        emu.ClearRecords();
        im.I_LabelDirty = dirty;
        Send(Wnd(0, 1), kVga3);
        const Frames got = Settled(emu);
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0], settings.front()) << "the label settings come first";
        EXPECT_EQ(got[1], select.front());
        // The flag value is the index: sent[0] counts the frames for a clean label, sent[1] those
        // for a dirty one.
        sent[dirty] = got.size();
    }
    // The settings clear the flag; put back, a dirty label is placed and sent once more after the input.
    EXPECT_GT(sent[1], sent[0]);
    // Without the label nothing of it is sent.
    im.I_Flags &= ~1;
    // The passes above sent the label settings, which would spoil the count of zero below.
    emu.ClearRecords();
    Send(Wnd(0, 1), kVga3);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Set_OSD1(0, 1, 0, 0, 2, 3, 5, "", "", "", "", 1); }), 0);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Mcto_VGASelectSource(0, 1, 2); }), 1);
}

class BrennicRouting : public InputCommands {
  protected:
    static void Route(UINT id) {
        // SendMessage runs the handler before it returns; the event pump after it deals with what
        // the command left queued.
        Wnd(0, 0)->SendMessage(WM_COMMAND, id, 0);
        guikit::ProcessEvents();
    }
};

TEST_F(BrennicRouting, AutoscanTwiceEndsOffAndSendsTheBlockTwice) {
    tmodule& m = Member(0, 17);
    // Only the low byte of the mode goes into the block: 0x1A5 is sent as 0xA5.
    m.B_OutputMode[0] = 0x1A5;
    m.B_AudioChannel[0][0] = 3;
    View();
    m.B_Image[0][0].I_DisplayValue = 4;
    TraceCapture trace;
    Route(kAutoscan);
    EXPECT_EQ(m.B_CascadeAutoScan, 1);
    Route(kAutoscan);
    EXPECT_EQ(m.B_CascadeAutoScan, 0);
    ExpectSameFrames([](CZOL_Net& t) {
        // The bytes are the auto-scan state, the stored source, the output mode's low byte and the
        // audio channel. The state is toggled before the block goes out, so the first block
        // carries 1 and the second 0.
        unsigned char on[4] = {1, 4, 0xA5, 3}, off[4] = {0, 4, 0xA5, 3};
        t.RUV_ANY(0, 37, on, 0);
        t.RUV_ANY(0, 37, off, 0);
    });
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("CWnd 33351"); }));
}

TEST_F(BrennicRouting, AnInputItemSetsImageZeroOfOutputZeroFromAnyWindow) {
    tmodule& m = Member(0, 17);
    View();
    // Sent from window 2, yet image 0 takes the source: VGA is stored as 4 and fills the block's
    // second byte.
    Wnd(0, 2)->SendMessage(WM_COMMAND, kVGA, 0);
    guikit::ProcessEvents();
    EXPECT_EQ(m.B_Image[0][0].I_DisplayValue, 4);
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char block[4] = {0, 4, 0, 0};
        t.RUV_ANY(0, 37, block, 0);
    });
}

TEST_F(BrennicRouting, TheEnablePassChangesNothingButIsTraced) {
    tmodule& m = Member(0, 17);
    View();
    m.B_Image[0][0].I_DisplayValue = 0;
    TraceCapture trace;
    CCmdUI ui;
    ui.m_nID = kHDMI;
    // The update request takes the same OnCmdMsg route as a chosen item, so a handler that ignored
    // the notification code would store a source or toggle the auto-scan here.
    Wnd(0, 0)->OnCmdMsg(kHDMI, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    Wnd(0, 0)->OnCmdMsg(kAutoscan, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_EQ(m.B_Image[0][0].I_DisplayValue, 0);
    EXPECT_EQ(m.B_CascadeAutoScan, 0);
    EXPECT_TRUE(Quiet());
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("CWnd 33352"); }));
}

struct GainCase {
    const char* name;
    int type, productMode, value; // value -1: brightness and contrast kept
};

class AutoGain : public InputCommands, public ::testing::WithParamInterface<GainCase> {};

TEST_P(AutoGain, SetsThePictureDefaultsAndStartsModeOne) {
    const GainCase& c = GetParam();
    tmodule& m = Member(0, c.type);
    BoardClass1(0);
    View();
    G_ProductMode = c.productMode;
    timage& im = m.B_Image[0][1];
    // The start values differ from each other and from 64 and 128, so a kept value, a default and
    // a swapped pair can be told apart.
    im.I_Adjust[0] = 11;
    im.I_Adjust[2] = 22;
    Send(Wnd(0, 1), kAutoGain);
    EXPECT_EQ(im.I_Adjust[0], c.value < 0 ? 11 : c.value);
    EXPECT_EQ(im.I_Adjust[2], c.value < 0 ? 22 : c.value);
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  unsigned char result[12] = {};
                  t.PLOX_AutoGainImageAdjustment(0, 1, 1, result);
              }),
              1);
}

// The product mode outranks the type: type 17 gets 128 in mode 0 but keeps 11 and 22 in mode 2,
// and type 13 gets 64 in mode 0 but keeps them in mode 3.
INSTANTIATE_TEST_SUITE_P(Table, AutoGain,
                         ::testing::Values(GainCase{"Type17", 17, 0, 128}, GainCase{"Type18", 18, 1, 128},
                                           GainCase{"Family13", 13, 0, 64},
                                           GainCase{"ProductMode2", 17, 2, -1},
                                           GainCase{"ProductMode3", 13, 3, -1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(InputCommands, AutoImageAdjustmentIsModeZeroAndReachesTheDualMonitorPartner) {
    tmodule& first = Member(0, 9);
    Member(1, 9);
    BoardClass1(0);
    BoardClass1(1);
    View();
    first.I_IsDualMonitor() = 1;
    // This value must survive the image adjustment, whereas the auto gain can overwrite the same
    // field.
    first.B_Image[0][2].I_Adjust[0] = 11;
    Send(Wnd(0, 2), kAutoImage);
    EXPECT_EQ(first.B_Image[0][2].I_Adjust[0], 11);
    ExpectSameFrames([](CZOL_Net& t) {
        t.PLOX_AutoGainImageAdjustment(0, 2, 0, nullptr);
        t.PLOX_AutoGainImageAdjustment(1, 2, 0, nullptr);
    });
    emu.ClearRecords();
    twinEmu.ClearRecords();
    Send(Wnd(0, 2), kAutoGain);
    // Only the window's own module is given the 12-byte result buffer; the partner gets the same
    // mode with a null pointer.
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char result[12] = {};
        t.PLOX_AutoGainImageAdjustment(0, 2, 1, result);
        t.PLOX_AutoGainImageAdjustment(1, 2, 1, nullptr);
    });
    first.I_IsDualMonitor() = 0;
}

} // namespace
} // namespace imagewnd_test::source_wire_tests
