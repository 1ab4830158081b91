// Sending one output's stored state after its mode changed, on the wire of an emulated board: the
// frame sequences by kind and family, the type-17 wait, a refused mode, the clamped geometry and the
// audio module's tables.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/temp_dir.h"
#include "imagewnd/image_canvas.h"
#include "layout/output_geometry.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/teq_records.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "optionpanel/option_panel.h"
#include "output_mode_fixture.h"
#include "params/briefing.h"
#include "zolemu/flash_store.h"

namespace controlwnd_test::init_module_output_wire_tests {
namespace {

// Each test sets up module 0 on an emulated board, calls InitModuleOutput for one output and
// compares the frames the board received with those the expected library calls produce on a twin
// link. Setup must run first, because it makes the window the other helpers use; the test then
// changes module data and panel flags, and Init derives the geometry, clears the records and makes
// the call. Sent demands the whole recorded sequence, SentTogether an unbroken run within it, and
// Count looks for the frames of a single call. Refused modes, meter rescales and stored rates are
// checked beside the frames. The constant is an index into G_OutputModeCode, not the code that
// goes on the wire.
constexpr int k1280x1024 = 1;
// Commands without a reply are recorded after the call returns: a longer quiet on a loaded machine.
constexpr int kQuietMs = 300;

// A meter window that counts its rescales.
class RescaleCounter : public AnalogMeterWindow {
  public:
    void InitWindow() override {}
    void MoveToMeterInfo() override {}
    // Records the request and sends nothing, so the frames a test compares hold no meter traffic
    // from these windows.
    int RescaleMeterInfo(int width, int height, BOOL send) override {
        rescales.push_back({width, height, send});
        return 1;
    }
    void ShowWindow(bool) override {}
    void DestroyWindow() override {}
    void EnableLabel(BOOL) override {}
    void SetLabelStyle(int, const BYTE*, const BYTE*) override {}
    void RedrawFrame() override {}
    void BringToTop() override {}
    struct Rescale {
        int width, height;
        BOOL send;
        // Lets a test compare the whole list of rescales, which checks their number, order and
        // arguments at once.
        bool operator==(const Rescale&) const = default;
    };
    std::vector<Rescale> rescales;
};

// Fixture for one output's initialisation. It fixes the global screen size at 1920 x 1080 for the
// test, and on the way out restores it and empties module 0's meter windows, which are global and
// would otherwise reach the next test. The base class is set up first and torn down last.
class InitModuleOutput : public OutputModeWire {
  protected:
    void SetUp() override {
        OutputModeWire::SetUp();
        savedScreen.cx = G_ScreenWidth;
        savedScreen.cy = G_ScreenHeight;
        G_ScreenWidth = 1920;
        G_ScreenHeight = 1080;
    }
    void TearDown() override {
        G_ScreenWidth = savedScreen.cx;
        G_ScreenHeight = savedScreen.cy;
        for (auto& windows : G_pTEQMeterWnd[kLink][0])
            for (auto& w : windows)
                w.reset();
        OutputModeWire::TearDown();
    }
    // Module 0 of `type` at 1280 x 1024 with its panel's flags cleared, the window made and quiet.
    tmodule& Setup(int type, int images, int outputs = 1) {
        // Every output gets its own colour key, byte k of output s being 0x10 * s + k: byte 3 of
        // output 1 is 0x13. A key taken from the wrong output therefore shows up in the frames.
        // The arrays are filled for all kOutputs outputs, whatever `outputs` says.
        tmodule& m = Module(0, type, images, outputs);
        for (int s = 0; s < kOutputs; ++s) {
            m.B_OutputMode[s] = k1280x1024;
            m.B_VideoStandard[s] = 1;
            for (int k = 0; k < 6; ++k)
                m.B_ColorKey[s][k] = static_cast<BYTE>(0x10 * s + k);
        }
        wnd = &MakeQuiet();
        return m;
    }
    // Valid only after Setup, since wnd is null until then.
    D_Option& Panel() { return *wnd->m_pOption; }
    // Marks every item of every output as unchanged. The per-image arrays are indexed by output x
    // 8 + image, so the loop over kUnchangedSlots covers all outputs, not just the one under test.
    void SetEveryFlag() {
        D_Option& o = Panel();
        o.m_OutputModeUnchanged = o.m_VideoStandardUnchanged = o.m_FadeTimeUnchanged = 1;
        for (int v = 0; v < D_Option::kUnchangedSlots; ++v)
            o.m_SourceUnchanged[v] = o.m_PictureUnchanged[v] = o.m_BorderUnchanged[v] =
                o.m_LabelUnchanged[v] = 1;
    }
    // The output's geometry derived, then the output initialised with instant waits.
    int Init(int kind, int output = 0) {
        // The records are cleared after the geometry is derived, so only frames from the call
        // itself are compared. The new clock starts with an empty list of sleeps, which the tests
        // of the wait rely on.
        DeriveOutputGeometry(kLink, 0, 0, output);
        emu.ClearRecords();
        clock.emplace();
        // The twin replays the calls from the link's window caches as they are now.
        SyncTwinCaches();
        return wnd->InitModuleOutput(kLink, 0, 0, kind, output);
    }
    ::testing::AssertionResult Sent(const std::function<void(CZOL_Net&)>& calls) {
        // Exact comparison: one frame too many, too few or out of order fails. This is also how a
        // test proves that an item was not sent.
        const Frames got = Settled(emu, kQuietMs), expected = FramesOf(calls, kQuietMs);
        if (got == expected) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "received:\n" << Hex(got) << "expected:\n" << Hex(expected);
    }
    // The frames of `calls` came one after another.
    ::testing::AssertionResult SentTogether(const std::function<void(CZOL_Net&)>& calls) {
        // Other frames may come before or after the block, but none inside it. `calls` must send
        // something: an empty block is found in any non-empty recording and would prove nothing.
        const Frames got = Settled(emu, kQuietMs), block = FramesOf(calls, kQuietMs);
        if (std::search(got.begin(), got.end(), block.begin(), block.end()) != got.end())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "received:\n" << Hex(got) << "not together:\n" << Hex(block);
    }
    static std::string Hex(const Frames& frames) {
        std::string out;
        // Room for a space, two hex digits and the terminating zero.
        char byte[4];
        for (const auto& f : frames) {
            for (auto b : f) {
                std::snprintf(byte, sizeof byte, " %02x", b);
                out += byte;
            }
            out += "\n";
        }
        return out;
    }
    static RECT Pixels(const tmodule& m, const timage& im, bool source) {
        // The source crop goes through the 1366 variant of the conversion and the goal through the
        // plain one. Both are scaled to the size of output 0, so this helper serves tests of that
        // output only.
        RECT r{};
        if (source)
            ModuleRateToRect1366(kLink, 0, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                                 im.I_CropSourceRightRate, im.I_CropSourceBottomRate, m.B_OutputSize[0].width,
                                 m.B_OutputSize[0].height, &r);
        else
            ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                             im.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &r);
        return r;
    }
    // Borrowed from the base fixture by Setup; Panel and Init use it without a null check.
    W_ControlWnd* wnd = nullptr;
    SIZE savedScreen{};
};

TEST_F(InitModuleOutput, KindTwoOnType17SendsEveryItemWithoutWaitOrMode) {
    tmodule& m = Setup(17, 2);
    m.B_Image[0][0].I_Flags = 1;
    std::memcpy(m.B_Image[0][0].I_LabelText, "CAM", 4);
    // Four bytes, so that the terminating zero is copied too.
    m.B_Image[0][0].I_Border = 2;
    m.B_Image[0][1].I_IsOpen = 0;
    m.B_Image[0][1].I_Adjust[6] = 44;
    m.B_LabelValues[0][0] = 3;
    m.B_LabelValues[0][1] = 1;
    m.B_BorderSwitch[0] = 5;
    // All flags are set, yet the list below holds every item of both images: kind 2 on this type
    // does not heed them.
    SetEveryFlag();
    EXPECT_EQ(Init(2), 1);
    EXPECT_TRUE(clock->Sleeps().empty());
    EXPECT_TRUE(Sent([&](CZOL_Net& t) {
        t.ZOL_SetVideoStandard(0, 1, 0);
        t.ZOL_SetColorKEY(0, reinterpret_cast<const char*>(m.B_ColorKey[0]), 0);
        for (int i = 0; i < 2; ++i) {
            timage& im = m.B_Image[0][i];
            char fore[3] = {}, back[3] = {};
            // Only image 0 has I_Flags set, so only it has a label to send.
            if (i == 0) {
                char text[33] = "CAM";
                t.RUV_SetLabel_8000(0, 0, text, 3, fore, back, 0, char(10 + 2), 1, 0, 1);
            }
            t.RUV_SetBorder(0, i, char(im.I_Border), im.I_BorderColor[0], 5, 0);
            unsigned char registers[4] = {0, 1, 2, 3};
            // Registers 0 to 3 take I_Adjust entries 0, 2, 1 and 6, in that order. The 44 stored
            // in entry 6 of image 1 thus goes out in register 3.
            int values[4] = {im.I_Adjust[0], im.I_Adjust[2], im.I_Adjust[1], im.I_Adjust[6]};
            t.ZOL_Adjustment(0, i, 4, registers, values, 0);
            // The open image gets its display value, the closed one is hidden instead.
            if (i == 0)
                t.RUV_Insidevari(0, 0, 2, im.I_DisplayValue);
            else
                t.ZOL_HideVideo(0, 1, 1, 0);
        }
    }));
}

TEST_F(InitModuleOutput, KindTwoOnFamily8ActsAsKindZero) {
    tmodule& m = Setup(8, 2);
    m.B_FadeTime = 7;
    m.B_Image[0][1].I_IsOpen = 0;
    D_Option& o = Panel();
    o.m_OutputModeUnchanged = 1;
    o.m_FadeTimeUnchanged = 1;
    // The two images are flagged crosswise: image 0 keeps its source and image 1 its picture. What
    // remains is the adjustments and position of image 0 and the source selection of image 1. The
    // flagged mode and the fade time of 7 must not appear either.
    o.m_SourceUnchanged[0] = 1;
    o.m_PictureUnchanged[1] = 1;
    EXPECT_EQ(Init(2), 1);
    const timage& im = m.B_Image[0][0];
    EXPECT_TRUE(Sent([&](CZOL_Net& t) {
        t.ZOL_SetVideoStandard(0, 1, 0);
        const int values[4] = {im.I_Adjust[0], im.I_Adjust[2], im.I_Adjust[1], im.I_Adjust[6]};
        for (int reg = 0; reg < 4; ++reg)
            t.PLOX_Adjustment(0, 0, reg, values[reg]);
        // Register 4 is skipped; 5 and 6 come from I_AdjustBytes rather than I_Adjust.
        t.PLOX_Adjustment(0, 0, 5, im.I_AdjustBytes[0]);
        t.PLOX_Adjustment(0, 0, 6, im.I_AdjustBytes[1]);
        t.PLOX_Set_PosCrop(0, 0, 1, POINT{1280, 1024}, Pixels(m, im, true), Pixels(m, im, false), RECT{},
                           RECT{}, 1);
        t.PLOX_SelectSource(0, 1, 1);
    }));
}

TEST_F(InitModuleOutput, KindZeroWithEveryFlagSetOnFamily13SendsOnlyTheUnflaggedItems) {
    tmodule& m = Setup(13, 2);
    I_MetersEnabled(m) = 1;
    audiomon::CheckSource(m) = 1;
    meter::AudioSourceType(m)[2] = 1;
    meter::AudioGroup(m)[1] = 3;
    audiomon::CheckChannel(m)[4] = 1;
    m.B_Image[0][0].I_Flags = 1;
    m.B_Image[0][0].I_DisplayValue = 9;
    m.B_Image[0][1].I_IsOpen = 0;
    SetEveryFlag();
    EXPECT_EQ(Init(0), 1);
    EXPECT_TRUE(Sent([&](CZOL_Net& t) {
        // The video standard goes out although its flag is set. The colour key, audio tables,
        // display value and hiding of the closed image follow, while mode, fade time, source,
        // picture, border and label are held back.
        t.ZOL_SetVideoStandard(0, 1, 0);
        t.ZOL_SetColorKEY(0, reinterpret_cast<const char*>(m.B_ColorKey[0]), 0);
        t.RUV_AudioMonitor(0, 1, 0, meter::AudioSourceType(m), meter::AudioGroup(m),
                           audiomon::CheckChannel(m), 0);
        t.RUV_Insidevari(0, 0, 2, 9);
        t.ZOL_HideVideo(0, 1, 1, 0);
    }));
}

TEST_F(InitModuleOutput, Family11SelectsTheVGASourceOfEvenImagesAndRegister4OfOddOnes) {
    tmodule& m = Setup(11, 4);
    for (int i = 0; i < 4; ++i) {
        m.B_Image[0][i].I_VgaInput = 5 + i;
        for (int k = 0; k < 8; ++k)
            m.B_Image[0][i].I_Adjust[k] = 10 * i + k;
        m.B_Image[0][i].I_AdjustBytes[0] = static_cast<BYTE>(60 + i);
        m.B_Image[0][i].I_AdjustBytes[1] = static_cast<BYTE>(70 + i);
    }
    EXPECT_EQ(Init(1), 1);
    // Here the mode comes before the colour key and the video standard; on type 17 the standard
    // goes out first, ahead of the wait.
    EXPECT_TRUE(SentTogether([&](CZOL_Net& t) {
        t.ZOL_Setmode(0, G_OutputModeCode[k1280x1024], 0);
        t.ZOL_SetColorKEY(0, reinterpret_cast<const char*>(m.B_ColorKey[0]), 0);
        t.ZOL_SetVideoStandard(0, 1, 0);
        t.PLOX_Ali_FadeTime(0, m.B_FadeTime);
    }));
    // The library leaves out the steps of a source selection the window already has: the first
    // frame of each selection is compared.
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Mcto_VGASelectSource(0, 2, 7); }), 1);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Mcto_VGASelectSource(0, 3, 8); }), 0);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_SelectSource(0, 3, 3); }), 1);
    EXPECT_TRUE(SentTogether([&](CZOL_Net& t) {
        for (const auto& [reg, value] : {std::pair{0, 20}, {1, 22}, {2, 21}, {3, 26}, {5, 62}, {6, 72}})
            t.PLOX_Adjustment(0, 2, reg, value);
    }));
    EXPECT_TRUE(SentTogether([&](CZOL_Net& t) {
        // An odd image has register 4, filled from entry 7 (37), in place of registers 5 and 6.
        for (const auto& [reg, value] : {std::pair{0, 30}, {1, 32}, {2, 31}, {3, 36}, {4, 37}})
            t.PLOX_Adjustment(0, 3, reg, value);
    }));
    // The values an image would send if it followed the other parity: entry 7 of image 2 is 27,
    // and the first byte of image 3 is 63.
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Adjustment(0, 2, 4, 27); }), 0);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Adjustment(0, 3, 5, 63); }), 0);
}

// Each miss of the wait pauses 500 ms on the platform clock; the mode goes out after the last one.
TEST_F(InitModuleOutput, Type17AnsweringAnotherSubTypeIsProbed20TimesThenTheModeIsSent) {
    tmodule& m = Setup(17, 1);
    // Changed in the module data only, after the board was set up, so each answer differs from
    // what is expected and the wait runs to its end.
    m.B_SubType = 0x23;
    EXPECT_EQ(Init(1), 1);
    // Twenty pauses of 500 ms, 10 s in all, which the fake clock only records. The parentheses
    // matter: braces would make a list of the two numbers 20 and 500.
    EXPECT_EQ(clock->Sleeps(), std::vector<DWORD>(20, 500));
    EXPECT_TRUE(SentTogether([&](CZOL_Net& t) {
        t.ZOL_SetVideoStandard(0, 1, 0);
        for (int k = 0; k < 20; ++k) {
            unsigned char answer = 0;
            t.NewCheckZOL8000Module(0, &answer, 0, 1500);
        }
        t.ZOL_Setmode(0, G_OutputModeCode[k1280x1024], 0);
        t.ZOL_SetColorKEY(0, reinterpret_cast<const char*>(m.B_ColorKey[0]), 0);
    }));
}

TEST_F(InitModuleOutput, Type17AnsweringItsSubTypeEndsTheWaitAtOnce) {
    Setup(17, 1);
    EXPECT_EQ(Init(1), 1);
    // One query and no pause: the answer is compared before the first sleep.
    EXPECT_TRUE(clock->Sleeps().empty());
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  unsigned char answer = 0;
                  t.NewCheckZOL8000Module(0, &answer, 0, 1500);
              }),
              1);
}

// One refused mode. `name` becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct RefusalCase {
    const char* name;
    int type;
    bool briefing;
};

class RefusedMode : public InitModuleOutput, public ::testing::WithParamInterface<RefusalCase> {};

// The error box comes whether or not the Briefing is open (then over the Briefing).
TEST_P(RefusedMode, ReturnsZeroWithTheErrorAndSendsNothingMore) {
    const RefusalCase& c = GetParam();
    Setup(c.type, 2);
    // The module refuses the mode (family 15's library sends it a second time).
    zolemu::FlashStore store{emu, model}, twinStore{twinEmu, twinModel};
    const uint8_t code = static_cast<uint8_t>(G_OutputModeCode[k1280x1024]);
    // Both boards must refuse. Where the library repeats a refused mode, the single expected call
    // then repeats on the twin as well and the frames still match.
    store.RefuseModes({code});
    twinStore.RefuseModes({code});
    DeriveOutputGeometry(kLink, 0, 0, 0);
    emu.ClearRecords();
    SyncTwinCaches();
    guikit::DialogAnswers answers;
    TempDir dir;
    const std::string savedRoot = G_DataRoot, savedIni = G_InitialDataIni;
    G_DataRoot = dir.path();
    G_InitialDataIni = dir.file("JRPInitialdata.ini");
    // Neither of the values 0 and 1, so a dialog body that never ran cannot pass for a refusal.
    int result = -1;
    bool briefingOpen = false;
    if (c.briefing) {
        D_Briefing briefing(wnd);
        guikit::RunModal(briefing, [&](CDialog&) {
            // Read while the dialog is running, because the panel's pointer is compared with a
            // local object that is gone after this block.
            briefingOpen = Panel().m_pBriefing == &briefing;
            result = wnd->InitModuleOutput(kLink, 0, 0, 1, 0);
            guikit::Click(&briefing, IDOK);
        });
    } else {
        result = wnd->InitModuleOutput(kLink, 0, 0, 1, 0);
    }
    // Restored before the checks, since a failing ASSERT leaves the test at once and would keep
    // the temporary folder as the data root.
    G_DataRoot = savedRoot;
    G_InitialDataIni = savedIni;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(briefingOpen, c.briefing);
    EXPECT_TRUE(Sent([&](CZOL_Net& t) { t.ZOL_Setmode(0, code, 0); }));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Initialing Module Error");
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    // The exclamation icon is 0x30, which shares one bit each with the stop icon (0x10) and the
    // question icon (0x20). Comparing with the full value rules those two out.
    EXPECT_EQ(answers.Asked()[0].flags & MB_ICONEXCLAMATION, UINT(MB_ICONEXCLAMATION));
}

INSTANTIATE_TEST_SUITE_P(Families, RefusedMode,
                         ::testing::Values(RefusalCase{"Family8", 8, false},
                                           RefusalCase{"Family8WithTheBriefingOpen", 8, true},
                                           RefusalCase{"Family15WithTheBriefingOpen", 15, true}),
                         [](const ::testing::TestParamInfo<RefusalCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(InitModuleOutput, AnImageTallerOrWiderThanItsLimitsIsShortenedBeforeItsRatesAreStored) {
    tmodule& m = Setup(15, 1);
    timage& im = m.B_Image[0][0];
    // The goal starts as the full canvas, so it exceeds the image's limits in both directions. The
    // assertions below make sure of that; otherwise there would be nothing to shorten.
    im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0.0;
    im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 1.0;
    DeriveOutputGeometry(kLink, 0, 0, 0);
    const SIZE canvas = CanvasSizeOf(kLink, 0, 0);
    const tinputsize lim = im.I_InputSize;
    ASSERT_LT(lim.I_HD2, canvas.cy);
    ASSERT_LT(lim.I_WD2, canvas.cx);
    EXPECT_EQ(Init(0), 1);
    // The stored rates are fractions of the canvas, so their difference times its height gives
    // pixels again. The top stays at 0: the image is shortened from below.
    EXPECT_EQ(std::lround((im.I_CropGoalBottomRate - im.I_CropGoalTopRate) * canvas.cy), lim.I_HD2);
    EXPECT_DOUBLE_EQ(im.I_CropGoalTopRate, 0.0);
    // The x rates come from the hardware rectangle, aligned: the width is at most the limit's.
    EXPECT_LE((im.I_CropGoalRightRate - im.I_CropGoalLeftRate) * canvas.cx, lim.I_WD2 + 1.0);
    // Alignment may take off less than 32 pixels.
    EXPECT_GT((im.I_CropGoalRightRate - im.I_CropGoalLeftRate) * canvas.cx, lim.I_WD2 - 32.0);
}

TEST_F(InitModuleOutput, AudioModuleSendsItsTablesThenRescalesItsMeterWindowsFromThePreviousMode) {
    tmodule& m = Setup(19, 0, 2);
    // Output 1 is mapped to sub-ID 0, whose windows are filled below, so initialising output 1 has
    // to follow this mapping to find them.
    m.B_TEQInNSid[1] = 0;
    wnd->m_nOutputModeIndex = 19;
    auto& windows = G_pTEQMeterWnd[kLink][0][0];
    for (int k = 0; k < 3; ++k)
        windows[k] = std::make_unique<RescaleCounter>();
    // The count is read from the header of window 0. With 2 there, windows 0 and 1 are rescaled
    // once each, while window 2 exists but is left alone.
    TEQHeader(windows[0]->m_PresetHeader.data()).WindowCount = 2;
    EXPECT_EQ(Init(1, 1), 1);
    std::vector<BYTE> labels(64 * 51), meters(64 * 17);
    // The tables hold 64 records of 51 and 17 bytes, and byte 1 of each record is its own index.
    // Record 3 therefore has its index at 3 * 51 + 1 = 154 in the labels and at 52 in the meters.
    for (int k = 0; k < 64; ++k) {
        labels[k * 51] = 1;
        labels[k * 51 + 1] = static_cast<BYTE>(k);
        meters[k * 17 + 1] = static_cast<BYTE>(k);
    }
    EXPECT_TRUE(SentTogether([&](CZOL_Net& t) {
        t.TEQ_SetLabel_8000(0, 0, 64, 51, labels.data(), 1);
        t.TEQ_SetMeter_8000(0, 0, 64, 17, meters.data(), 1);
    }));
    const std::vector<RescaleCounter::Rescale> once{{1920, 1080, TRUE}};
    EXPECT_EQ(static_cast<RescaleCounter*>(windows[0].get())->rescales, once);
    EXPECT_EQ(static_cast<RescaleCounter*>(windows[1].get())->rescales, once);
    EXPECT_TRUE(static_cast<RescaleCounter*>(windows[2].get())->rescales.empty());
}

// Mend: a sub-ID without meter windows has no meters to rescale, and a header counting more windows
// than there are slots reads as 64.
TEST_F(InitModuleOutput, AudioModuleWithoutMeterWindowsOrWithAnOverlongCountStillSendsItsTables) {
    Setup(19, 0);
    for (auto& window : G_pTEQMeterWnd[kLink][0][0])
        window.reset();
    EXPECT_EQ(Init(1), 1);
    std::vector<BYTE> labels(64 * 51), meters(64 * 17);
    for (int k = 0; k < 64; ++k) {
        labels[k * 51 + 1] = static_cast<BYTE>(k);
        meters[k * 17 + 1] = static_cast<BYTE>(k);
    }
    // The complete sequence, so missing windows neither stop the initialisation early nor add a
    // frame.
    EXPECT_TRUE(Sent([&](CZOL_Net& t) {
        t.ZOL_SetVideoStandard(0, 1, 0);
        t.ZOL_Setmode(0, G_OutputModeCode[G_Module[kLink][0].B_OutputMode[0]], 0);
        t.ZOL_SetColorKEY(0, reinterpret_cast<const char*>(G_Module[kLink][0].B_ColorKey[0]), 0);
        t.TEQ_SetLabel_8000(0, 0, 64, 51, labels.data(), 0);
        t.TEQ_SetMeter_8000(0, 0, 64, 17, meters.data(), 0);
    }));
    auto& windows = G_pTEQMeterWnd[kLink][0][0];
    windows[0] = std::make_unique<RescaleCounter>();
    // The last slot. Those between 0 and 63 were emptied above, so the loop has to pass over empty
    // slots to reach it.
    windows[63] = std::make_unique<RescaleCounter>();
    TEQHeader(windows[0]->m_PresetHeader.data()).WindowCount = 300;
    EXPECT_EQ(Init(1), 1);
    EXPECT_EQ(static_cast<RescaleCounter*>(windows[63].get())->rescales.size(), 1u);
}

// Mend: the panel keeps a flag for every slot of output 3 (output x 8 + image reaches 31).
TEST_F(InitModuleOutput, TheFlagsOfOutput3AreTheirOwn) {
    tmodule& m = Setup(18, 2, 4);
    m.B_Image[3][0].I_Source = 6;
    m.B_Image[3][1].I_Source = 7;
    D_Option& o = Panel();
    SetEveryFlag();
    // Slot 25, image 1 of output 3, is the only flag cleared. Image 0 in slot 24 keeps its flag,
    // so source 6 is held back and source 7 is sent once.
    o.m_SourceUnchanged[3 * 8 + 1] = 0;
    EXPECT_EQ(Init(0, 3), 1);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.Tessel_SelectVideoSource(0, 0, 6, 0); }), 0);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.Tessel_SelectVideoSource(0, 1, 7, 0); }), 1);
}

} // namespace
} // namespace controlwnd_test::init_module_output_wire_tests
