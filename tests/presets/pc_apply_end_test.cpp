// The PC-driven apply around full screen and at its end: images held in full screen by the four-window
// families, the fade wait a raised pair spares, the relayout after an accepted mode, the layout kind,
// and the family-15 clock window.
#include <cmath>

#include "common/clock_frames.h"
#include "controlwnd/clock_wnd.h"
#include "pc_apply_fixture.h"

namespace presets_test::pc_apply_end_tests {
namespace {

class PCApplyEnd : public PCPresetApply {
  protected:
    // Image k open and in full screen before the load.
    static void HeldBefore(tmodule& m, int k) {
        m.B_Image[0][k].I_IsOpen = 1;
        m.B_Image[0][k].I_IsFullScreen = 1;
    }
};

// After the labels the raised image is the last one held, searched from the last image down: image 2
// of the second pair, which fades first when the first pair is the one raised.
TEST_F(PCApplyEnd, TheLastHeldImageIsRaisedAfterTheLabelsWithItsFade) {
    tmodule& m = Older(8, 4);
    for (int k = 0; k < 4; ++k)
        OlderPreset::Open(k, 0.5 * (k % 2), 0.5 * (k / 2), 0.5 * (k % 2) + 0.5, 0.5 * (k / 2) + 0.5);
    OlderPreset::Series(0, 1, 2, 3, 0, 1);
    for (int k = 0; k < 4; ++k)
        OlderPreset::Image(k, 1) = 3 + k; // sources
    OlderPreset::At(42) = 5;              // fade time
    m.B_WndSeries_Slave1[0] = 0, m.B_WndSeries_Slave1[1] = 1;
    m.B_WndSeries_Slave2[0] = 2, m.B_WndSeries_Slave2[1] = 3;
    m.B_SlaveSeries[0] = m.B_SlaveSeries[1] = 0;
    HeldBefore(m, 0);
    HeldBefore(m, 2);
    Panel().m_bHadBottom = 0;
    Apply();
    const int code = Code(k1920x1080);
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        t.PLOX_Ali_FadeTime(kId, 10);
        t.ZOL_BringToTop(kId, code, 2, 0);
        t.PLOX_Ali_FadeTime(kId, 5);
    }));
    // The branch's own full-screen image is still the first pair's (the saved series is 0): its source
    // goes after the overlay, once, and it is raised last.
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        t.ZOL_BringToTop(kId, code, 2, 0);
        t.PLOX_SelectSource(kId, 1, 4);
        t.Overlay(kId, 0);
        t.PLOX_SelectSource(kId, 0, 3);
        t.ZOL_BringToTop(kId, code, 0, 0);
    }));
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_SelectSource(kId, 0, 3); }), 1);
}

// A held image that the preset keeps in full screen stays there; one it does not keep leaves full
// screen and is placed at its rates.
TEST_F(PCApplyEnd, AHeldImageLeavesFullScreenUnlessThePresetKeepsIt) {
    const struct {
        const char* name;
        int presetFullScreen;
        int keep;
        int fullScreen, image, windowFullScreen;
    } cases[] = {
        {"kept", 1, 1, 1, 0, 1},
        {"not kept", 0, 0, 0, 99, 0},
    };
    for (const auto& c : cases) {
        tmodule& m = Older(8, 2);
        OlderPreset::Open(0, 0, 0, 0.5, 0.5);
        OlderPreset::Open(1, 0.5, 0, 1, 0.5);
        OlderPreset::Image(0, 2) = c.presetFullScreen;
        HeldBefore(m, 0);
        m.B_FullScreen[0] = 1;
        m.B_FullScreenImage[0] = 0;
        ImageWindow w(0);
        w->m_IsFullScreen = 1;
        Panel().DetectPresetChanges(0);
        ASSERT_EQ(Panel().m_bKeepFullScreen[0], c.keep) << c.name;
        Apply();
        EXPECT_EQ(m.B_FullScreen[0], c.fullScreen) << c.name;
        EXPECT_EQ(m.B_FullScreenImage[0], c.image) << c.name;
        EXPECT_EQ(w->m_IsFullScreen, c.windowFullScreen) << c.name;
        EXPECT_EQ(m.B_Image[0][0].I_IsFullScreen, c.presetFullScreen) << c.name;
        if (!c.keep) {
            RECT r;
            w->GetWindowRect(&r);
            const RECT canvas = m.B_CanvasRect[0];
            EXPECT_NEAR(r.right - r.left, (canvas.right - canvas.left) / 2, 12) << "placed at its rates";
        }
    }
}

// A closed image behind its pair's raised, open partner is hidden without the fade wait; one whose
// pair does not cover it waits.
TEST_F(PCApplyEnd, AClosedImageBehindItsRaisedPartnerIsHiddenWithoutTheFadeWait) {
    const struct {
        const char* name;
        int slave1b; // the raised image of pair 0/1
        int outputFullScreen;
        bool waits;
    } cases[] = {
        {"partner raised", 0, 0, false},
        {"itself raised", 1, 0, true},
        {"pairs not raised in full screen", 0, 1, true},
    };
    for (const auto& c : cases) {
        tmodule& m = Older(8, 2);
        OlderPreset::Open(0, 0, 0, 0.5, 0.5);
        OlderPreset::At(42) = 1; // fade time: a wait of 4080 ms
        OlderPreset::Series(1 - c.slave1b, c.slave1b, 2, 3, 0, 1);
        m.B_WndSeries_Slave1[1] = c.slave1b;
        m.B_WndSeries_Slave2[1] = 3;
        m.B_SlaveSeries[1] = 1;
        Panel().m_bBottomSame = 1;
        OlderPreset::At(11) = c.outputFullScreen;
        clock_.emplace();
        Apply();
        ASSERT_EQ(m.B_WndSeries_Slave1[1], c.slave1b) << c.name;
        const std::vector<DWORD> sleeps = Sleeps();
        EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 4080u), c.waits ? 1 : 0) << c.name;
        EXPECT_TRUE(ReceivedInOrder([](CZOL_Net& t) { t.ZOL_HideVideo(kId, 1, 0, 0); })) << c.name;
    }
}

// An accepted mode: the output takes the mode's size and the control window is laid out again around
// it, at the new aspect.
TEST_F(PCApplyEnd, AnAcceptedModeLaysTheControlWindowOutAgain) {
    tmodule& m = Older(8, 1);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::Mode(k1280x1024);
    OlderPreset::OutputSize(1280, 1024);
    Panel().m_bModeSame = 0;
    RECT before;
    Wnd().GetClientRect(&before);
    Apply();
    EXPECT_EQ(Wnd().m_nLastModeIndex, k1280x1024);
    EXPECT_EQ(m.B_OutputSize[0].width, 1280);
    EXPECT_EQ(m.B_OutputSize[0].height, 1024);
    const RECT canvas = m.B_CanvasRect[0];
    ASSERT_GT(canvas.bottom - canvas.top, 0) << "the output's window rectangle stored";
    const double aspect = double(canvas.right - canvas.left) / (canvas.bottom - canvas.top);
    EXPECT_LT(std::abs(aspect - 1280.0 / 1024), std::abs(aspect - 1920.0 / 1080));
    RECT after;
    Wnd().GetClientRect(&after);
    const auto ratio = [](const RECT& r) { return double(r.right - r.left) / (r.bottom - r.top); };
    EXPECT_LT(ratio(after), ratio(before)) << "squarer for the 5:4 output";
}

// The layout kind after the load: 8 for a member of the displayed group, else the value from before
// the reload, whatever the preset says; the branches leave it so.
TEST_F(PCApplyEnd, TheLayoutKindIsTheGroupMarkOrItsValueBeforeTheLoad) {
    for (const int inUse : {1, 0}) {
        tmodule& m = Older(8, 1);
        OlderPreset::Open(0, 0, 0, 0.5, 0.5);
        OlderPreset::At(12) = 3;
        m.B_LayoutNumber = 5;
        G_LinkInUse[kLink] = inUse;
        Apply();
        EXPECT_EQ(m.B_LayoutNumber, inUse ? 8 : 5) << inUse;
    }
}

// The family-15 end: the clock window shown or hidden by the output's clock flags, then sent again.
TEST_F(PCApplyEnd, TheFamily15ClockWindowFollowsItsFlagsAndIsSent) {
    for (const BYTE flags : {1, 0}) {
        Older(15, 1);
        auto* clock = new W_ClockWnd(G_pControlWnd, kLink, kId, 0);
        G_pClockWnd[kLink][kId][0] = clock;
        guikit::ProcessEvents();
        G_PresetRUV8004.header[38] = flags;
        Apply();
        EXPECT_EQ(clock->IsWindowVisible() != 0, flags == 1) << int(flags);
        const auto frames = clock_frames::ClockFrames(*link.emu);
        ASSERT_EQ(frames.size(), 2u) << "the label bit cleared, then as stored: " << int(flags);
        G_pClockWnd[kLink][kId][0] = nullptr;
        delete clock;
        guikit::ProcessEvents();
    }
}

} // namespace
} // namespace presets_test::pc_apply_end_tests
