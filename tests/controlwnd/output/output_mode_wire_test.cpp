// Set Output Mode on the wire of an emulated board: the single-module sequence by family, the
// group forms, the Brennic wait, the refusals, and the output-mode table itself.
#include "common/temp_dir.h"
#include "controlwnd/output_mode_rules.h"
#include "moduledb/text_helpers.h"
#include "output_mode_fixture.h"
#include "panel_bracket_probe.h"
#include "params/brief_list.h"
#include "params/briefing.h"
#include "zolemu/flash_store.h"

namespace controlwnd_test::output_mode_wire_tests {
namespace {

struct ModeRow {
    int index, code, width, height, ax, ay;
    const char* name;
};

// The output-mode list as the operator's documentation gives it.
const ModeRow kModeRows[] = {
    {0, 2, 1024, 768, 4, 3, "1024x768 (60Hz)"},
    {1, 9, 1280, 1024, 5, 4, "1280x1024 (60Hz)"},
    {2, 10, 1600, 1200, 4, 3, "1600x1200 (60Hz)"},
    {3, 11, 1024, 768, 4, 3, "1024x768 (75Hz)"},
    {4, 12, 1280, 1024, 5, 4, "1280x1024 (75Hz)"},
    {5, 13, 1024, 768, 4, 3, "1024x768 (85Hz)"},
    {6, 14, 1280, 1024, 5, 4, "1280x1024 (85Hz)"},
    {7, 18, 852, 480, 16, 9, "852X480 (60Hz)"},
    {8, 19, 852, 480, 16, 9, "852x480 (75Hz)"},
    {9, 20, 1360, 768, 16, 9, "1360X768 (60Hz)"},
    {10, 21, 1360, 768, 16, 9, "1360x768 (75Hz)"},
    {11, 22, 1280, 768, 5, 3, "1280x768 (60Hz)"},
    {12, 15, 1280, 720, 16, 9, "1280x720 (60Hz)"},
    {13, 16, 1920, 1080, 16, 9, "JVC 1400x1050 (60Hz)"},
    {14, 1, 800, 600, 4, 3, "800x600 (60Hz)"},
    {15, 17, 0, 0, 0, 0, "768x1366 (60Hz)"},
    {16, 23, 1280, 768, 5, 3, "LMD 230 1280x768 (60Hz)"},
    {17, 24, 768, 1280, 3, 5, "768x1280 (60Hz)"},
    {18, 25, 768, 1366, 9, 16, "768x1366 (60Hz)"},
    {19, 26, 1920, 1080, 16, 9, "1920x1080 (1080p)(60Hz)"},
    {20, 27, 1392, 1050, 4, 3, "JVC 1400x1050 (60Hz)"},
    {21, 28, 1920, 1080, 16, 9, "1920x1080 (1080p)(50Hz)"},
    {22, 29, 1280, 1024, 5, 4, "1280x1024 (50Hz)"},
    {23, 30, 1280, 720, 16, 9, "1280x720 (50Hz)"},
    {24, 31, 1024, 768, 4, 3, "1024x768 (50Hz)"},
    {25, 32, 1280, 768, 5, 3, "1280x768 (50Hz)"},
    {26, 33, 1392, 1050, 4, 3, "JVC 1400x1050 (50Hz)"},
    {27, 34, 1392, 1050, 4, 3, "1400x1050 (50Hz)"},
    {28, 35, 1392, 1050, 4, 3, "1400x1050 (60Hz)"},
    {29, 36, 1920, 1200, 16, 10, "1920x1200 (60Hz)"},
    {30, 37, 1920, 1200, 16, 10, "1920x1200 (50Hz)"},
    {31, 38, 1360, 768, 16, 9, "1360X768 (50Hz)"},
    {32, 39, 1600, 1200, 4, 3, "1600x1200 (50Hz)"},
    {33, 40, 1680, 1050, 16, 10, "1680x1050 (60Hz)"},
    {34, 41, 1680, 1050, 16, 10, "1680x1050 (50Hz)"},
    {35, 42, 800, 600, 4, 3, "800x600 (50Hz)"},
    {36, 43, 1280, 768, 5, 3, "LMD 172/232/322 1280x768   "},
    {37, 44, 1280, 768, 5, 3, "LMD 322 1280x768   "},
    {38, 45, 1440, 900, 16, 10, "1440x900 (60Hz)"},
    {39, 46, 1440, 900, 16, 10, "1440x900 (50Hz)"},
    {40, 47, 800, 600, 4, 3, "800x600 (75Hz)"},
    {41, 48, 1280, 720, 16, 9, "1280x720 (75Hz)"},
    {42, 49, 1280, 768, 5, 3, "1280x768 (75Hz)"},
    {43, 50, 1392, 1050, 4, 3, "1400x1050 (75Hz)"},
    {44, 51, 1440, 900, 16, 10, "1440x900 (75Hz)"},
    {45, 52, 1600, 1200, 4, 3, "1600x1200 (75Hz)"},
    {46, 53, 1680, 1050, 16, 10, "1680x1050 (75Hz)"},
    {47, 54, 2048, 1080, 17, 9, "2048x1080 (60Hz)"},
    {48, 55, 2048, 1080, 17, 9, "2048x1080 (50Hz)"},
    {49, 56, 1280, 800, 16, 10, "1280x800 (60Hz)"},
    {50, 57, 1600, 900, 16, 9, "1600x900 (60Hz)"},
    {51, 58, 1280, 720, 16, 9, "1280x720 (60Hz)"},
    {52, 59, 1280, 720, 16, 9, "1280x720 (60Hz)"},
    {53, 60, 1280, 720, 16, 9, "1280x720 (60Hz)"},
    {54, 61, 1280, 720, 16, 9, "1280x720 (60Hz)"},
    {55, 62, 1280, 720, 16, 9, "1280x720 (60Hz)"},
    {56, 63, 1280, 720, 16, 9, "1280x720 (60Hz)"},
    {57, 64, 1280, 720, 16, 9, "1280x720 (60Hz)"},
    {58, 65, 1280, 720, 16, 9, "1280x720 (60Hz)"},
    {59, 66, 1280, 720, 16, 9, "1280x720 (60Hz)"},
    {60, 67, 1280, 720, 16, 9, "1280x720 (60Hz)"},
    {61, 68, 1280, 720, 16, 9, "1280x720 (59.94Hz)"},
    {62, 69, 640, 480, 4, 3, "640x480 (60Hz)"},
    {63, 3, 720, 480, 3, 2, "720x480 (60Hz)"},
    {64, 4, 720, 576, 5, 4, "720x576 (50Hz)"},
};

TEST(OutputModeRows, AgreesRowByRowWithTheModuleTables) {
    ASSERT_EQ(std::size(kModeRows), size_t(kOutputModeCount));
    for (const ModeRow& r : kModeRows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(G_OutputModeCode[r.index], r.code);
        EXPECT_EQ(G_OutputModeSize[r.index].width, r.width);
        EXPECT_EQ(G_OutputModeSize[r.index].height, r.height);
        EXPECT_EQ(G_OutputModeAspect[r.index].x, r.ax);
        EXPECT_EQ(G_OutputModeAspect[r.index].y, r.ay);
        EXPECT_EQ(G_ResolutionName[G_ModeNameIndex[r.index]], r.name);
        EXPECT_EQ(OutputModeIndexOfCode(r.code), r.index);
        EXPECT_EQ(UsableOutputModeIndex(r.index), r.width > 0);
    }
    EXPECT_FALSE(UsableOutputModeIndex(-1));
    EXPECT_FALSE(UsableOutputModeIndex(kOutputModeCount));
}

constexpr UINT kSetOutputMode = 32817;
constexpr int k1920x1080 = 19, k1280x1024 = 1;

class SetOutputMode : public OutputModeWire {
  protected:
    void Choose(int index) { AnswerSetOutputMode(index); }
};

TEST_F(SetOutputMode, SingleFamily17SendsTheModeThenReplacesTheImagesAndLayers) {
    tmodule& m = Module(0, 17, 2);
    m.B_OutputMode[0] = k1920x1080;
    m.B_Image[0][1].I_IsOpen = 0;
    m.B_Image[0][0].I_Flags = 1;
    m.B_Image[0][0].I_AspectMode = 0x81;
    m.B_Image[0][0].I_Border = 3;
    m.B_WndTop_ZOL4x[0] = 0;
    W_ControlWnd& w = MakeQuiet();
    guikit::SaveScreenshot(&w, "output_mode_family17_1920x1080");
    Choose(k1280x1024);
    Aspect169(kLink, 0);
    MarkWindowRects();
    Command(w, kSetOutputMode);
    guikit::SaveScreenshot(&w, "output_mode_family17_1280x1024");

    const int code = G_OutputModeCode[k1280x1024];
    // The library leaves out the layer and open-all commands for this type.
    const Frames expected = FramesOf([&](CZOL_Net& t) {
        t.ZOL_Setmode(0, code, 0);
        t.RUV_SetBorder(0, 0, 3, &m.B_Image[0][0].I_BorderColor[0][0], 0, 0);
        t.ZOL_HideVideo(0, 1, 0, 0);
        t.RUV_SetBorder(0, 1, 0, &m.B_Image[0][1].I_BorderColor[0][0], 0, 0);
        t.ZOL_HideVideo(0, 1, 0, 0);
        t.PLOX_BringToBottom(0, 0, 0);
        t.PLOX_BringToBottom(0, 1, 0);
        t.ZOL_HideVideo(0, 1, 0, 0);
        t.PLOX_OpenCloseAllImage(0, 1);
    });
    EXPECT_EQ(expected.size(), 6u);
    EXPECT_TRUE(ReceivedInOrder(expected));
    // The output's re-initialisation hides the closed image once more.
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.ZOL_HideVideo(0, 1, 0, 0); }), 4);
    EXPECT_EQ(m.B_OutputSize[0].width, 1280);
    EXPECT_EQ(m.B_OutputSize[0].height, 1024);
    EXPECT_EQ(m.B_Image[0][0].I_AspectMode, 0x01);
    // It re-sent the output's colour key, without a second mode.
    EXPECT_EQ(
        Count([&](CZOL_Net& t) { t.ZOL_SetColorKEY(0, reinterpret_cast<const char*>(m.B_ColorKey[0]), 0); }),
        1);
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.ZOL_Setmode(0, code, 0); }), 1);
    EXPECT_TRUE(RelaidOut(kLink, 0, 0));
    EXPECT_EQ(TopImageOf(&w, kLink, 0), 0) << "the top image brought up";
    EXPECT_EQ(w.GetWindowText(), G_TitlePrefix + "1280x1024 (60Hz) ");
    EXPECT_TRUE(PanelRefreshed());
}

// A held window places nothing where the same window of a twin module places its image;
// re-initialising the output releases it, and no window is left marked as being updated.
TEST_F(SetOutputMode, ReinitialisingReleasesHeldWindows) {
    Module(0, 15, 2);
    tmodule& m = Module(1, 15, 2);
    W_ControlWnd& w = MakeQuiet();
    // The payloads the board received since the last look, without their addresses.
    auto payloads = [this] {
        Settled(emu);
        Frames out;
        for (const auto& f : emu.Frames())
            out.push_back(f.data);
        emu.ClearRecords();
        return out;
    };
    W_ImageWnd* held = G_pImageWnd[kLink][1][0][0];
    ASSERT_NE(held, nullptr);
    G_pImageWnd[kLink][0][0][0]->ApplyGeometry(kLink, 0, 0, 0, 0, 0);
    const Frames placed = payloads();
    ASSERT_FALSE(placed.empty());
    held->m_IsHeld = 1;
    EXPECT_EQ(held->ApplyGeometry(kLink, 1, 0, 0, 0, 0), 0);
    EXPECT_TRUE(payloads().empty());

    w.ApplyOutputMode(kLink, 1, 0, 1, 0, 0);
    for (int i = 0; i < m.B_ImageCount[0]; ++i) {
        EXPECT_EQ(G_pImageWnd[kLink][1][0][i]->m_IsHeld, 0) << i;
        EXPECT_EQ(G_pImageWnd[kLink][1][0][i]->m_IsUpdating, 0) << i;
    }
}

TEST_F(SetOutputMode, FullScreenIsLeftAndEnteredAgain) {
    tmodule& m = Module(0, 13, 2);
    W_ControlWnd& w = MakeQuiet();
    m.B_FullScreen[0] = 1;
    m.B_Image[0][1].I_IsFullScreen = 1;
    Choose(k1280x1024);
    Command(w, kSetOutputMode);
    // Image 1 left full screen before the new mode and entered it again after: the records hold it,
    // its window covers the canvas and the board saw the leave (overlay mode 2) and the device
    // full screen, in that order.
    EXPECT_EQ(m.B_FullScreen[0], 1);
    EXPECT_EQ(m.B_FullScreenImage[0], 1);
    EXPECT_EQ(m.B_Image[0][1].I_IsFullScreen, 1);
    RECT canvas{}, r{};
    w.GetClientRect(&canvas);
    G_pImageWnd[kLink][0][0][1]->GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, canvas.right - canvas.left);
    EXPECT_EQ(r.bottom - r.top, canvas.bottom - canvas.top);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][1]->GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_TRUE(ReceivedInOrder(FramesOf([](CZOL_Net& t) {
        t.Overlay(0, 2);
        t.Tessel_Set_FullScreen(0, 1, 0);
        t.PLOX_OpenCloseAllImage(0, 1);
    })));
    EXPECT_TRUE(LastFrameIs([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 1); }));
    EXPECT_EQ(w.m_bModeChanging, 0);
}

// The four-window families: the layer step brings the front image of each pair up in the order of
// the pair-order flags; the stacking restore sends both images of each pair.
struct PairCase {
    const char* name;
    int series0, series1, front01, front23;
    std::vector<int> layerStep;   // front images brought up by the layer step
    std::vector<int> restoreStep; // images brought up by the stacking restore
};

class PairOrder : public SetOutputMode, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairOrder, OfFamily8) {
    const PairCase& c = GetParam();
    tmodule& m = Module(0, 8, 4);
    m.B_SlaveSeries[0] = c.series0;
    m.B_SlaveSeries[1] = c.series1;
    m.B_WndSeries_Slave1[1] = c.front01;
    m.B_WndSeries_Slave2[1] = c.front23;
    W_ControlWnd& w = MakeQuiet();
    Choose(k1280x1024);
    Command(w, kSetOutputMode);
    const int code = G_OutputModeCode[k1280x1024];
    Frames expected = FramesOf([&](CZOL_Net& t) {
        t.PLOX_BringToBottom(0, 3, 0);
        for (int image : c.layerStep)
            t.ZOL_BringToTop(0, code, image, 0);
        for (int image : c.restoreStep)
            t.ZOL_BringToTop(0, code, image, 0);
        t.PLOX_OpenCloseAllImage(0, 1);
    });
    EXPECT_TRUE(ReceivedInOrder(expected));
    int tops = 0;
    for (int image = 0; image < 4; ++image)
        tops += Count([&](CZOL_Net& t) { t.ZOL_BringToTop(0, code, image, 0); });
    // The pair restack at the end sends the top image of the pair on top, unless both flags are set.
    const int restack = c.series0 && c.series1 ? 0 : 1;
    EXPECT_EQ(tops, int(c.layerStep.size() + c.restoreStep.size()) + restack);
}

INSTANTIATE_TEST_SUITE_P(Flags, PairOrder,
                         ::testing::Values(PairCase{"LowPairFirst", 0, 0, 1, 2, {1, 2}, {0, 1, 3, 2}},
                                           PairCase{"HighPairFirst", 1, 0, 0, 3, {3, 0}, {2, 3, 1, 0}},
                                           PairCase{"BothFlagsNothing", 1, 1, 1, 2, {}, {}},
                                           PairCase{"FrontOutsideItsPair", 0, 0, 7, 3, {3}, {2, 3}}),
                         [](const ::testing::TestParamInfo<PairCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(SetOutputMode, RouterLayoutOfFamily11OpensAndClosesEachImageThenRaisesTheRouterImage) {
    tmodule& m = Module(0, 11, 4);
    m.B_Image[0][3].I_IsOpen = 0;
    m.I_IsVgaRouterLayout() = 1;
    m.I_VgaRouterLayoutImage = 1;
    m.I_FadeLevel = 9;
    W_ControlWnd& w = MakeQuiet();
    Choose(k1280x1024);
    Command(w, kSetOutputMode);
    const int code = G_OutputModeCode[k1280x1024];
    const Frames expected = FramesOf([&](CZOL_Net& t) {
        t.ZOL_Setmode(0, code, 0);
        for (int i = 0; i < 3; ++i)
            t.PLOX_Open_Close_Image(0, i, 1);
        t.PLOX_Open_Close_Image(0, 3, 0);
        t.ZOL_BringToTop(0, code, 1, 0);
        t.PLOX_Ali_FadeLevel(0, 9);
        t.PLOX_OpenCloseAllImage(0, 1);
    });
    EXPECT_TRUE(ReceivedInOrder(expected));
    // The router keeps its stacking: no restore of the pair order sends a top image after the last frame.
    EXPECT_TRUE(LastFrameIs([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 1); }));
    // Each image's OSD switched off (its label is off), the layout's pass once more for every image.
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(
            Count([&](CZOL_Net& t) { t.PLOX_Set_OSD1(0, i, 0, 0, 0, 10 + i, 20 + i, "", "", "", "", 1); }), 1)
            << i;
}

// Families 15 and 18: the images placed again, the closed one hidden (also by the layer step and the
// stacking restore), the current image brought up (with 0 for family 18), every image opened last.
class FamilySequence : public SetOutputMode, public ::testing::WithParamInterface<int> {};

TEST_P(FamilySequence, OfTheSingleModule) {
    const int type = GetParam();
    tmodule& m = Module(0, type, 3);
    m.B_Image[0][2].I_IsOpen = 0;
    m.B_WndTop_ZOL4x[0] = 1;
    W_ControlWnd& w = MakeQuiet();
    Choose(k1280x1024);
    Command(w, kSetOutputMode);
    const int code = G_OutputModeCode[k1280x1024];
    // The hide frames carry the picture values the output's initialisation sent.
    SyncTwinCaches();
    EXPECT_TRUE(ReceivedInOrder(FramesOf([&](CZOL_Net& t) {
        t.ZOL_Setmode(0, code, 0);
        t.ZOL_HideVideo(0, 2, 0, 0);
        t.ZOL_HideVideo(0, 2, 0, 0);
        t.ZOL_HideVideo(0, 2, 0, 0);
    })));
    // The output's initialisation hides it first.
    EXPECT_EQ(Count([](CZOL_Net& t) { t.ZOL_HideVideo(0, 2, 0, 0); }), 4);
    if (type == 18) {
        // The Ostrell's panel refresh reads its parameter word after the images are opened.
        EXPECT_TRUE(ReceivedInOrder(FramesOf([](CZOL_Net& t) {
            t.PLOX_OpenCloseAllImage(0, 1);
            char word[2] = {};
            t.RUV_8000_Parameter(0, 4, 1, 7, 0x32C0, 2, word, 0);
        })));
        EXPECT_TRUE(LastFrameIs([](CZOL_Net& t) {
            char word[2] = {};
            t.RUV_8000_Parameter(0, 4, 1, 7, 0x32C0, 2, word, 0);
        }));
    } else {
        EXPECT_TRUE(LastFrameIs([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 1); }));
    }
    EXPECT_EQ(TopImageOf(&w, kLink, 0), 1) << "the top image brought up";
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 1);
    // Family 15 draws its own labels; family 18 gets the label settings of its open images.
    for (int i = 0; i < 3; ++i) {
        char none[33] = {}, c[3] = {};
        const int settings =
            Count([&](CZOL_Net& t) { t.RUV_SetLabel_8000(0, i, none, 0, c, c, 0, char(10 + i), 0, 0, 0); });
        EXPECT_EQ(settings, type == 18 && i < 2 ? 1 : 0) << i;
    }
    EXPECT_EQ(w.m_bModeChanging, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, FamilySequence, ::testing::Values(15, 18),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "Type" + std::to_string(p.param);
                         });

TEST_F(SetOutputMode, RefusedModeIsReportedAndTheOutputReinitialisedAllTheSame) {
    tmodule& m = Module(0, 17, 1);
    W_ControlWnd& w = MakeQuiet();
    Choose(k1280x1024);
    emu.QueueReply(zolemu::ReplyOf(zolemu::AckBytes(0)));
    guikit::DialogAnswers answers;
    Command(w, kSetOutputMode);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Initialing Module Error");
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(answers.Asked()[0].flags & MB_ICONEXCLAMATION, UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(
        Count([&](CZOL_Net& t) { t.ZOL_SetColorKEY(0, reinterpret_cast<const char*>(m.B_ColorKey[0]), 0); }),
        1);
    EXPECT_EQ(m.B_OutputMode[0], k1280x1024);
}

// A family-8 module refusing the new mode: the output's re-initialisation sends the mode again,
// fails, and the old mode is put back.
TEST_F(SetOutputMode, FailedInitialisationPutsTheOldModeBackAndStopsThePlayList) {
    tmodule& m = Module(0, 8, 1);
    m.B_OutputMode[0] = k1920x1080;
    zolemu::FlashStore store{emu, model};
    store.RefuseModes({static_cast<uint8_t>(G_OutputModeCode[k1280x1024])});
    W_ControlWnd& w = MakeQuiet();
    // The Briefing open and playing a list by hand. The entry names no file: on a board whose presets
    // the PC imports the loader reads nothing.
    const BYTE boardClass = G_ZOLNet[kLink].m_BoardClass[0];
    G_ZOLNet[kLink].m_BoardClass[0] = 0;
    TempDir dir;
    const std::string savedRoot = G_DataRoot, savedIni = G_InitialDataIni;
    G_DataRoot = dir.path();
    G_InitialDataIni = dir.file("JRPInitialdata.ini");
    G_BriefProcess[0] = {"entry", "", 0, 0, 5};
    const std::string list = dir.file("day.ZOLB8");
    WriteBriefListFile(list, 1);
    RememberBriefList(CurrentBriefListKind(BriefCodeForm::OpenClose), list);
    Aspect169(kLink, 0);
    MarkWindowRects();
    guikit::DialogAnswers answers;
    D_Briefing briefing(&w);
    int playing = 0, stopped = 0;
    bool playEnabled = false, stopEnabled = true;
    guikit::RunModal(briefing, [&](CDialog&) {
        guikit::Click(&briefing, 1260);
        playing = briefing.m_isstop == 0;
        Choose(k1280x1024);
        Command(w, kSetOutputMode);
        stopped = briefing.m_isstop;
        playEnabled = briefing.GetDlgItem(1260)->IsWindowEnabled();
        stopEnabled = briefing.GetDlgItem(1263)->IsWindowEnabled();
        guikit::Click(&briefing, IDOK);
    });
    G_DataRoot = savedRoot;
    G_InitialDataIni = savedIni;
    G_ZOLNet[kLink].m_BoardClass[0] = boardClass;
    EXPECT_EQ(Count([](CZOL_Net& t) { t.ZOL_Setmode(0, G_OutputModeCode[k1280x1024], 0); }), 2);
    EXPECT_EQ(
        Count([&](CZOL_Net& t) { t.ZOL_SetColorKEY(0, reinterpret_cast<const char*>(m.B_ColorKey[0]), 0); }),
        0);
    // Both refusals of the mode tell, over the Briefing.
    ASSERT_EQ(answers.Asked().size(), 2u);
    for (const UserDialogRequest& r : answers.Asked()) {
        EXPECT_EQ(r.text, "Initialing Module Error");
        EXPECT_EQ(r.caption, "Error");
    }
    EXPECT_EQ(m.B_OutputMode[0], k1920x1080);
    EXPECT_EQ(m.B_OutputSize[0].width, 1920);
    EXPECT_TRUE(playing);
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(playEnabled);
    EXPECT_FALSE(stopEnabled);
    EXPECT_FALSE(RelaidOut(kLink, 0, 0));
}

// Mend: an index outside the tables, or the one of size 0 x 0, is refused before anything is sent.
class UnusableMode : public SetOutputMode, public ::testing::WithParamInterface<int> {};

TEST_P(UnusableMode, IsRefusedAndTheOldIndexKept) {
    tmodule& m = Module(0, 17, 1);
    m.B_OutputMode[0] = k1920x1080;
    W_ControlWnd& w = MakeQuiet();
    // No list offers these: the dialog is made to end with one.
    AnswerSetOutputMode(-1, IDOK, [index = GetParam()](D_SetOutputMode& d) { d.m_Mode = index; });
    Command(w, kSetOutputMode);
    EXPECT_EQ(dialogOpenings, 1);
    EXPECT_EQ(m.B_OutputMode[0], k1920x1080);
    EXPECT_TRUE(Settled(emu).empty());
    EXPECT_TRUE(PanelRefreshed());
}

INSTANTIATE_TEST_SUITE_P(Indexes, UnusableMode, ::testing::Values(-1, 15, 65, 1000),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param < 0 ? std::string("Negative") : "Index" + std::to_string(p.param);
                         });

// Mend: the panel's mode-unchanged flag is set by a written mode only, never by a refused OK.
TEST_F(SetOutputMode, TheModeUnchangedFlagFollowsAWrittenModeOnly) {
    tmodule& m = Module(0, 17, 1);
    m.B_OutputMode[0] = k1920x1080;
    Module(1, 18, 1).B_OutputModeOption = 1; // detects its display resolution
    W_ControlWnd& w = MakeQuiet();
    G_LinkInUse[kLink] = 1;
    G_GroupHeader.memberCount[0] = 2;
    for (int k = 0; k < 2; ++k) {
        G_GroupMember[0][k].linkKind = 1;
        G_GroupMember[0][k].linkIndex = kLink - 1;
        G_GroupMember[0][k].id = static_cast<BYTE>(k);
        G_GroupMember[0][k].sid = 0;
    }
    G_CurGroup.singleGroup = 1;
    w.m_pOption->m_OutputModeUnchanged = 7;
    guikit::DialogAnswers answers;
    CDialog::SetModalObserver([&](CDialog& d) {
        if (d.GetTemplateId() != D_SetOutputMode::IDD) return;
        PickMode(static_cast<D_SetOutputMode&>(d), k1280x1024);
        guikit::Click(&d, IDOK);
        EXPECT_TRUE(d.IsWindowVisible());
        guikit::Click(&d, IDCANCEL);
    });
    Command(w, kSetOutputMode);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Some modules don't support change resolution.");
    EXPECT_EQ(w.m_pOption->m_OutputModeUnchanged, 7);
    EXPECT_EQ(m.B_OutputMode[0], k1920x1080);
    G_CurGroup.singleGroup = 0;
    G_LinkInUse[kLink] = 0;
    AnswerSetOutputMode(k1920x1080);
    Command(w, kSetOutputMode);
    EXPECT_EQ(w.m_pOption->m_OutputModeUnchanged, 1);
    AnswerSetOutputMode(k1280x1024);
    Command(w, kSetOutputMode);
    EXPECT_EQ(w.m_pOption->m_OutputModeUnchanged, 0);
    EXPECT_EQ(m.B_OutputMode[0], k1280x1024);
}

TEST_F(SetOutputMode, CancelChangesNothingAndRefreshesThePanel) {
    tmodule& m = Module(0, 17, 1);
    m.B_OutputMode[0] = k1920x1080;
    W_ControlWnd& w = MakeQuiet();
    AnswerSetOutputMode(k1280x1024, IDCANCEL);
    Command(w, kSetOutputMode);
    EXPECT_EQ(dialogOpenings, 1);
    EXPECT_TRUE(Settled(emu).empty());
    EXPECT_EQ(m.B_OutputMode[0], k1920x1080);
    EXPECT_EQ(panelBusyInDialog, 1);
    EXPECT_TRUE(PanelRefreshed());
}

} // namespace
} // namespace controlwnd_test::output_mode_wire_tests
