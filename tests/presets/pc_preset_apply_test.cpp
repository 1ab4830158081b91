// The PC sends a loaded preset itself: command logs at the emulated module for small decoded presets of
// the four-window families and the others, the refused output mode, the fade wait, the audio module's
// clearing, and the label texts fitted to the label strip.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "imagewnd/image_wnd.h"
#include "imagewnd/labels/label_tables.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/name_tables.h"
#include "pc_apply_fixture.h"
#include "presets/label_text_fit.h"

namespace presets_test::pc_preset_apply_tests {
namespace {

// With the mode flag as the fixture leaves it, no mode command goes out and m_nLastModeIndex stays
// 0, because only a mode that was sent is remembered.
TEST_F(PCPresetApply, AnUnchangedModeIsNotSent) {
    Older(8, 1);
    Apply();
    EXPECT_EQ(Count([](CZOL_Net& t) { t.ZOL_Setmode(kId, Code(k1920x1080), 0); }), 0);
    EXPECT_EQ(Wnd().m_nLastModeIndex, 0);
}

TEST_F(PCPresetApply, AnAcceptedModeIsSentAndRemembered) {
    Older(8, 1);
    // A flag of 0 means "differs, send it". It is set by hand here, so the test depends on how
    // Apply uses the flag and not on the comparison that normally sets it.
    Panel().m_bModeSame = 0;
    Apply();
    EXPECT_EQ(Count([](CZOL_Net& t) { t.ZOL_Setmode(kId, Code(k1920x1080), 0); }), 1);
    EXPECT_EQ(Wnd().m_nLastModeIndex, k1920x1080);
}

// Apply sends the new mode, has it refused, sends the remembered mode again, shows the message and
// then leaves without running the rest of the branch. The checks below take those steps one at a
// time.
TEST_F(PCPresetApply, ARefusedModeIsUndoneBeforeTheMessageAndEndsTheApply) {
    tmodule& m = Older(8, 1);
    Panel().m_bModeSame = 0;
    Panel().m_bFadeSame = 0;
    // The undo goes back to this remembered index, so it has to differ from the preset's mode for
    // the two commands to be told apart in the log.
    Wnd().m_nLastModeIndex = k1280x1024;
    link.store->RefuseModes({static_cast<uint8_t>(Code(k1920x1080))});
    std::vector<std::string> boxes;
    int framesAtBox = -1;
    // The answerer runs inside Apply, so the number of frames it records is the state of the log
    // at the moment the message appears. It must be set before Apply is called.
    SetUserDialogAnswerer([&](const UserDialogRequest& r) {
        // The mask keeps just the icon bits of the flags, so the expected text does not depend on
        // the button bits.
        boxes.push_back(r.caption + "|" + r.text + "|" + std::to_string(r.flags & MB_ICONMASK));
        framesAtBox = static_cast<int>(Settled(*link.emu).size());
        return UserDialogAnswer{};
    });
    Apply();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Error|Initialing Module Error. Not support this mode !!|" +
                                               std::to_string(MB_ICONEXCLAMATION)}));
    const Frames got = Settled(*link.emu);
    const Frames back = FramesOf([](CZOL_Net& t) { t.ZOL_Setmode(kId, Code(k1280x1024), 0); });
    // Without this check, stepping back from the end by more frames than were received would form
    // an iterator before the start of the log.
    ASSERT_GE(got.size(), back.size());
    EXPECT_TRUE(std::equal(back.begin(), back.end(), got.end() - static_cast<long>(back.size())))
        << "the previous mode is the last thing sent";
    // Equal counts prove two things: the undo was already out when the message appeared, and
    // nothing was sent after it.
    EXPECT_EQ(framesAtBox, static_cast<int>(got.size())) << "sent before the message";
    EXPECT_EQ(m.B_OutputMode[0], k1280x1024);
    // The fade flag was set to 0 above, which would ask for a fade command if the apply went on.
    // Its absence shows that the refusal ended the work early.
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Ali_FadeTime(kId, 0); }), 0) << "nothing of the branch";
    // The early exit must release the busy flag too, or the panel would stay marked as busy after
    // a refusal.
    EXPECT_EQ(Panel().m_PanelBusy, 0);
}

// Record index 13 blocks the comparison itself. The preset asks for a different mode, yet
// detection reports "same", and so Apply has nothing to send.
TEST_F(PCPresetApply, ARecordInMode13NeverGetsAModeFromAPreset) {
    tmodule& m = Older(8, 1);
    m.B_OutputMode[0] = 13;
    OlderPreset::Mode(k1920x1080);
    Panel().DetectPresetChanges(0);
    EXPECT_EQ(Panel().m_bModeSame, 1);
    Apply();
    EXPECT_EQ(Count([](CZOL_Net& t) { t.ZOL_Setmode(kId, Code(k1920x1080), 0); }), 0);
}

// The fade time is the raw value put in the preset, and wait is a sleep that must then appear in
// the log.
struct FadeCase {
    const char* name;
    int fadeTime;
    DWORD wait;
};

class FadeWait : public PCPresetApply, public ::testing::WithParamInterface<FadeCase> {};

// The module has two images and the preset opens just image 0, so image 1 is the one to be hidden,
// and the fade wait comes before that.
TEST_P(FadeWait, BeforeAClosedImageIsHidden) {
    Older(8, 2);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::At(42) = GetParam().fadeTime;
    Apply();
    const std::vector<DWORD> sleeps = Sleeps();
    // A wait of 0 is also looked up in the log, so the sleep call is expected even when there is
    // nothing to wait for.
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), GetParam().wait), sleeps.end());
    // DWORD is unsigned, so a negative result in the wait calculation would show up as a huge
    // sleep. The upper limit catches that for fade times such as 200 or -3.
    for (DWORD s : sleeps)
        EXPECT_LE(s, 4080u);
    EXPECT_TRUE(ReceivedInOrder([](CZOL_Net& t) { t.ZOL_HideVideo(kId, 1, 0, 0); }));
}

// Fade time 2 gives 4080 - 1216 = 2864. Times of 1 and below share the longest wait of 4080, and
// 10 and 200 both give 0, so the value is limited at both ends.
INSTANTIATE_TEST_SUITE_P(Times, FadeWait,
                         ::testing::Values(FadeCase{"Ten", 10, 0}, FadeCase{"One", 1, 4080},
                                           FadeCase{"Two", 2, 4080 - 16 * 76}, FadeCase{"AboveTen", 200, 0},
                                           FadeCase{"Zero", 0, 4080}, FadeCase{"Negative", -3, 4080}),
                         [](const auto& p) { return std::string(p.param.name); });

// Both flags for sources and adjustments are left at "send" here, so the whole sequence of the
// four-window branch can be checked in one pass, from the colour key to the overlay.
TEST_F(PCPresetApply, FourWindowImagesGetTheirAdjustmentItemsPairsAndOverlay) {
    tmodule& m = Older(8, 2);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::Open(1, 0.5, 0, 1, 0.5);
    OlderPreset::Adjust(0, 10, 20, 30, 40, 50);
    OlderPreset::Adjust(1, 11, 21, 31, 41, 51);
    OlderPreset::Image(0, 1) = 3; // source
    OlderPreset::Image(1, 1) = 4;
    OlderPreset::At(511) = 7; // image 0's two extra bytes
    OlderPreset::At(512) = 8;
    OlderPreset::At(228) = 1; // overlay
    // The last two arguments choose which image of a pair is raised first. With 0, 1 image 0 goes
    // before image 3; the next test passes 1, 0 and gets 3 before 0.
    OlderPreset::Series(1, 0, 2, 3, 0, 1);
    for (int i = 0; i < 3; ++i)
        OlderPreset::At(229 + i) = 0x20 + i;
    Apply();
    EXPECT_EQ(m.B_OutputState[0], 1);
    // The first three bytes come from preset entries 229 to 231, filled above with 0x20 to 0x22.
    // The other three stay 0.
    const char key[6] = {0x20, 0x21, 0x22, 0, 0, 0};
    // The order matters as well as the content: colour key, then image 0 with source before
    // adjustments, then image 1, then the raises, and the overlay last.
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        t.ZOL_SetColorKEY(kId, key, 0);
        t.PLOX_SelectSource(kId, 0, 3);
        for (int item = 0; item < 4; ++item)
            t.PLOX_Adjustment(kId, 0, item, std::vector<int>{10, 20, 30, 40}[static_cast<size_t>(item)]);
        // Image 0 jumps from item 3 to items 5 and 6, which carry entries 511 and 512. Image 1
        // sends items 0 to 4 and stops there.
        t.PLOX_Adjustment(kId, 0, 5, 7);
        t.PLOX_Adjustment(kId, 0, 6, 8);
        t.PLOX_SelectSource(kId, 1, 4);
        for (int item = 0; item < 5; ++item)
            t.PLOX_Adjustment(kId, 1, item, std::vector<int>{11, 21, 31, 41, 51}[static_cast<size_t>(item)]);
        // B_SlaveSeries[1] is not 0: Slave1[1] first, then Slave2[1].
        t.ZOL_BringToTop(kId, Code(k1920x1080), 0, 0);
        t.ZOL_BringToTop(kId, Code(k1920x1080), 3, 0);
        t.Overlay(kId, 1);
    }));
    // Image 0 was given 50 as its fifth value, so a command for item 4 would be seen here if even
    // images sent it.
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Adjustment(kId, 0, 4, 50); }), 0)
        << "even images stop at item 3";
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Adjustment(kId, 1, 5, 0); }), 0) << "odd images get no item 5";
}

TEST_F(PCPresetApply, TheOtherSeriesRaisesSlave2First) {
    Older(9, 2);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::Series(1, 0, 2, 3, 1, 0);
    Apply();
    EXPECT_TRUE(ReceivedInOrder([](CZOL_Net& t) {
        t.ZOL_BringToTop(kId, Code(k1920x1080), 3, 0);
        t.ZOL_BringToTop(kId, Code(k1920x1080), 0, 0);
    }));
}

TEST_F(PCPresetApply, UnchangedSourcesAndAdjustmentsAreSkippedButTheExtraBytesAlwaysGo) {
    Older(8, 1);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::Adjust(0, 10, 20, 30, 40, 50);
    OlderPreset::At(511) = 7;
    // The flags are set after the module is prepared and just before Apply. Entry 511 has no flag
    // of its own, which is why its command is still counted once below.
    Panel().m_bAdjustSame[0] = Panel().m_bSourceSame[0] = 1;
    Apply();
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Adjustment(kId, 0, 0, 10); }), 0);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_SelectSource(kId, 0, 0); }), 0);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Adjustment(kId, 0, 5, 7); }), 1);
}

// The audioOptP value is written to the kBoardVariant board option. Together with type and subType
// it picks one of the four command forms that the test expects.
struct AdjustCase {
    const char* name;
    int type;
    int subType;
    int audioOptP;
};

class AdjustmentCommand : public PCPresetApply, public ::testing::WithParamInterface<AdjustCase> {};

// The adjustment command by module kind, from the record's values after the decode.
TEST_P(AdjustmentCommand, ByModuleKind) {
    const AdjustCase& c = GetParam();
    tmodule& m = Older(c.type, 1);
    m.B_SubType = static_cast<BYTE>(c.subType);
    m.B_BoardOption[kBoardVariant] = static_cast<BYTE>(c.audioOptP);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::Adjust(0, 10, 20, 30, 40, 50);
    // The label matters for family 13 alone, where its height is taken off the window height. The
    // other kinds get the same label and must ignore it.
    OlderPreset::Image(0, 8) = 1;  // label on
    OlderPreset::Image(0, 12) = 1; // label size 1
    Apply();
    // The image is copied after Apply, so the expected commands are built from what the record
    // holds now. The test therefore checks how values are mapped to commands, not the numbers
    // passed to Adjust.
    const timage im = m.B_Image[0][0];
    const int* a = im.I_Adjust;
    // The low seven bits give the family, so a type with the high bit set falls in the same
    // family. The type 17 and 20 branches compare the full type instead.
    const int family = c.type & 0x7F;
    const int type = c.type;
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        if ((family == 13 || family == 15 || family == 18) && c.audioOptP == 0) {
            // Size index 1 matches the label size set above. For families 15 and 18 nothing is
            // taken off.
            const int lh = family == 13 ? G_LabelFontHeight[1] : 0;
            RECT rect{};
            // The crop goal is stored as fractions of the output, so it is turned into pixels
            // first. A window from 0 to 0.5 on 1080 lines is 540 high, which the check below pins
            // for family 13.
            ModuleRateToRect(kLink, kId, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                             im.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height,
                             &rect);
            if (family == 13) {
                EXPECT_EQ(rect.bottom - rect.top, 540);
            }
            // Values 1 and 2 change places on the way out: the command takes a[0], a[2], a[1],
            // a[6]. The same swap appears in the branches below and in the change comparison.
            t.Tessel_Set_VideoAdj(kId, 0, im.I_Source, m.B_VideoStandard[0], a[0], a[2], a[1], a[6], 0,
                                  (rect.bottom - rect.top) - lh, 0);
        } else if (type == 17 && c.subType >= 120) {
            // The item numbers skip 4, so a[7] travels as item 5. Sub-types below 120 send the
            // first four items without it.
            unsigned char r[5] = {0, 1, 2, 3, 5};
            int v[5] = {a[0], a[2], a[1], a[6], a[7]};
            t.ZOL_Adjustment(kId, 0, 5, r, v, 0);
        } else if (type == 17 || type == 20) {
            unsigned char r[4] = {0, 1, 2, 3};
            int v[4] = {a[0], a[2], a[1], a[6]};
            t.ZOL_Adjustment(kId, 0, 4, r, v, 0);
        } else {
            // The nine extra bytes start at index 2 of the array, so h[0] is I_AdjustBytes[2] and
            // h[8] is I_AdjustBytes[10].
            const BYTE* h = im.I_AdjustBytes + 2;
            // Each pair is an item number and its value, in sending order: 771 goes before 770,
            // and the list jumps from 778 to 801. The order is part of the check.
            const int pairs[12][2] = {{771, a[0]}, {770, a[2]}, {772, a[1]}, {773, h[0]},
                                      {774, h[1]}, {775, h[2]}, {776, h[3]}, {777, h[4]},
                                      {778, h[5]}, {801, h[6]}, {802, h[7]}, {803, h[8]}};
            for (const auto& p : pairs)
                t.RUV_HD_Adjustment(kId, 0, p[0], p[1], 0);
        }
    }));
}

// Sub-type 121 reaches the five-item form and sub-type 0 the four-item one. Family 13 with the
// board option at 1 leaves the short form and sends the twelve pairs, as family 14 does.
INSTANTIATE_TEST_SUITE_P(Kinds, AdjustmentCommand,
                         ::testing::Values(AdjustCase{"Family13LessTheLabel", 13, 0, 0},
                                           AdjustCase{"Family15", 15, 0, 0},
                                           AdjustCase{"Brennic", 17, 121, 0}, AdjustCase{"Type17", 17, 0, 0},
                                           AdjustCase{"Type20", 20, 0, 0}, AdjustCase{"Family14", 14, 0, 0},
                                           AdjustCase{"Family13AudioOptP", 13, 0, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PCPresetApply, SourcesBordersSafeAreasAndTallyFollowTheirFlags) {
    tmodule& m = Older(13, 2);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::Open(1, 0.5, 0, 1, 0.5);
    OlderPreset::Image(0, 1) = 5;
    OlderPreset::Image(1, 1) = 6;
    // Each flag is set for one image and left at 0 for the other, so every command has one image
    // that must get it and one that must not.
    D_Option& o = Panel();
    o.m_bSourceSame[1] = 1;
    o.m_bBorderSame[1] = 1;
    o.m_bSafeAreaSame[0] = 1;
    o.m_bTallySame[0] = 1;
    Apply();
    timage& i0 = m.B_Image[0][0];
    EXPECT_EQ(Count([](CZOL_Net& t) { t.Tessel_SelectVideoSource(kId, 0, 5, 0); }), 1);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.Tessel_SelectVideoSource(kId, 1, 6, 0); }), 0);
    // The border command carries just the low six bits of I_Border, and the first border colour.
    // Image 1 has its flag set and so gets no such command.
    EXPECT_EQ(Count([&](CZOL_Net& t) {
                  t.RUV_SetBorder(kId, 0, static_cast<char>(i0.I_Border & 0x3F), i0.I_BorderColor[0], 0, 0);
              }),
              1);
    EXPECT_EQ(Count([&](CZOL_Net& t) {
                  t.RUV_SetBorder(kId, 1, static_cast<char>(m.B_Image[0][1].I_Border & 0x3F),
                                  m.B_Image[0][1].I_BorderColor[0], 0, 0);
              }),
              0);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.RUV_SetSafeArea(kId, 1, 0, 0, 0, 0, nullptr); }), 1);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.RUV_SetSafeArea(kId, 0, 0, 0, 0, 0, nullptr); }), 0);
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_Tally(kId, 1, 0, 0, m.B_TallyColor[0], 0); }), 1);
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_Tally(kId, 0, 0, 0, m.B_TallyColor[0], 0); }), 0);
}

// The three results depend on the overlay value alone: whether the OSDs are closed, with which
// argument, and whether the full-screen image is raised.
struct OverlayCase {
    const char* name;
    int overlay;
    int closeOn; // RUV_CloseAllOSD(id, closeOn, 0), -1 none
    bool raise;  // ZOL_BringToTop of the full-screen image
};

class OverlayState : public PCPresetApply, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(OverlayState, OutsideFullScreen) {
    const OverlayCase& c = GetParam();
    tmodule& m = Older(13, 1);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::At(228) = c.overlay;
    Apply();
    // The expectations hold only while no image is full screen, so that state is confirmed before
    // the log is counted.
    EXPECT_EQ(m.B_FullScreen[0], 0);
    const int fs = m.B_FullScreenImage[0];
    // A closeOn of -1 matches neither count, so both must then be 0. Otherwise exactly one of the
    // two forms is sent, once.
    EXPECT_EQ(Count([](CZOL_Net& t) { t.RUV_CloseAllOSD(kId, 0, 0); }), c.closeOn == 0 ? 1 : 0);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.RUV_CloseAllOSD(kId, 1, 0); }), c.closeOn == 1 ? 1 : 0);
    // The test asks whether the raise happened at all, not how often, since other steps of the
    // apply may raise the same image.
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.ZOL_BringToTop(kId, Code(k1920x1080), fs, 0); }) > 0, c.raise);
}

// Overlay 0 raises the image and closes nothing, 1 does neither, 2 closes with argument 1 and 3
// closes with argument 0.
INSTANTIATE_TEST_SUITE_P(Modes, OverlayState,
                         ::testing::Values(OverlayCase{"VideoOnly", 0, -1, true},
                                           OverlayCase{"VideoFront", 1, -1, false},
                                           OverlayCase{"VGAFront", 2, 1, false},
                                           OverlayCase{"VGAOnly", 3, 0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Meter windows that log their rescales, made by the decoder through the main window's services.
class CountingMeterWnd : public CountingMeter {
  public:
    // The window keeps a pointer to a log it does not own, so the log has to be alive whenever a
    // rescale is made.
    explicit CountingMeterWnd(std::vector<std::string>* log) : log_(log) {}
    int RescaleMeterInfo(int w, int h, BOOL redraw) override {
        log_->push_back(std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(redraw));
        return 1;
    }

  private:
    std::vector<std::string>* log_;
};

class CountingMeterServices : public ControlWndServices {
  public:
    bool IsReapplyingResolution() const override { return false; }
    void SetAspectGuess(int) override {}
    // The position arguments are ignored and every window gets the same log, so the log shows the
    // total number of rescales in the order they were made.
    std::unique_ptr<AnalogMeterWindow> CreateAnalogMeterWnd(int, int, int, int) override {
        return std::make_unique<CountingMeterWnd>(&rescales);
    }
    std::vector<std::string> rescales;
};

TEST_F(PCPresetApply, TheAudioModuleClearsItsLabelsAndMetersAndRescalesItsMeterWindows) {
    tmodule& m = Target(19, 0x20090101, 0, 0, false);
    m.B_OutputMode[0] = k1920x1080;
    G_V = {kLink, kId, 1};
    // Mask 3 has bits 0 and 1 set, which agrees with the count of two sub-IDs. The apply is made
    // for sub-ID 1, the one in G_V.
    m.B_SubIdCount = 2;
    m.B_SubIdMask = 3;
    CountingMeterServices services;
    // The global services pointer is replaced around the apply and put back right after it,
    // because the local object ends with this test.
    ControlWndServices* saved = G_pControlWndServices;
    G_pTEQMeterWnd[kLink][kId][1][0] = services.CreateAnalogMeterWnd(kLink, kId, 1, 0);
    // The file is 200 bytes long and holds zeros apart from its lengths, the count of one meter
    // window and the checksum, so the labels and meters it describes are empty.
    std::vector<BYTE> file(200, 0);
    file[1] = 200;
    file[5] = 156; // header length
    file[14] = 1;  // one meter window
    // The checksum covers the 196 bytes from offset 4 to the end, so it must be computed after
    // bytes 5 and 14 are set. It is stored high byte first.
    const int crc = CRC16(file.data() + 4, 196);
    file[2] = static_cast<BYTE>(crc >> 8);
    file[3] = static_cast<BYTE>(crc & 0xFF);
    WriteFile(Mirror(1) + "Latest", file);
    Panel().m_PanelBusy = 1;
    G_pControlWndServices = &services;
    Panel().ApplyPresetFromPC(Mirror(1) + "Latest");
    G_pControlWndServices = saved;
    const auto blocks = link.store->TEQBlocks();
    // The size and kind checks are assertions because the loop below indexes both blocks up to
    // record 63.
    ASSERT_GE(blocks.size(), 2u);
    ASSERT_TRUE(blocks[0].label);
    ASSERT_EQ(blocks[0].records.size(), 64u);
    ASSERT_FALSE(blocks[1].label);
    ASSERT_EQ(blocks[1].records.size(), 64u);
    for (int j = 0; j < 64; ++j) {
        // A label record is 51 bytes with 1 in front and the index after it; a meter record is 17
        // bytes with 0 in front and the index raised by 64. For j = 5 the second bytes are 5 and
        // 69.
        std::vector<uint8_t> label(51, 0), meterRecord(17, 0);
        label[0] = 1;
        label[1] = static_cast<uint8_t>(j);
        meterRecord[1] = static_cast<uint8_t>(64 + j);
        EXPECT_EQ(blocks[0].records[static_cast<size_t>(j)], label) << j;
        EXPECT_EQ(blocks[1].records[static_cast<size_t>(j)], meterRecord) << j;
    }
    // The size comes from mode entry 1, not from entry 0 set above. A single entry in the log
    // means that one window was rescaled once, with redraw on.
    const tsize size = G_OutputModeSize[m.B_OutputMode[1]];
    EXPECT_EQ(services.rescales, (std::vector<std::string>{std::to_string(size.width) + "x" +
                                                           std::to_string(size.height) + " 1"}));
    EXPECT_EQ(Panel().m_PanelBusy, 1) << "no title step, no panel refresh";
}

// The label face measure against FreeType's (Pillow) on the same face file.
std::string Shell(const std::string& command) {
    std::string out;
    // If the command cannot be started, the result is an empty string, which the caller turns into
    // a width of -1.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr)
            out += buffer;
        pclose(p);
    }
    return out;
}

// Asks the Python helper for the width of a text. Single quotes keep spaces inside one argument,
// so the text itself must not contain one. FONT_EXTENTS has to be a string literal, since it is
// joined to its neighbours at compile time.
int PillowWidth(const std::string& text, int height) {
    std::istringstream in(Shell("/usr/bin/python3 " FONT_EXTENTS
                                " /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf " +
                                std::to_string(height) + " '" + text + "'"));
    // With no output the read leaves -1, and with output that is not a number it stores 0. Callers
    // assert a width above 0, which catches both.
    int width = -1;
    in >> width;
    return width;
}

// The samples mix very wide, very narrow and ordinary letters at several heights. A difference of
// up to 2 is accepted.
TEST(LabelTextFit, WidthsAgreeWithFreeType) {
    for (const auto& [text, height] : std::vector<std::pair<std::string, int>>{
             {"Studio Camera 1", 20}, {"WWWWWWWW", 32}, {"iiiiiiiiiiii", 43}, {"Main Program Out", 24}}) {
        const int pillow = PillowWidth(text, height);
        ASSERT_GT(pillow, 0) << "python3-pil";
        EXPECT_NEAR(LabelTextWidth(text, height), pillow, 2) << text << " at " << height;
    }
}

// An 8-bit text is measured in its code-page characters.
TEST(LabelTextFit, CodePageTextsAreMeasuredInTheirCharacters) {
    // These are nine single bytes in the Windows code page, while the same nine characters take 15
    // bytes as UTF-8 below. Equal widths show that each byte is measured as the character it
    // stands for.
    const std::string ansi = "Caf\xE9 \x80\x99 \x8A";
    const int pillow = PillowWidth("Caf\xC3\xA9 \xE2\x82\xAC\xE2\x84\xA2 \xC5\xA0", 32); // Café €™ Š
    ASSERT_GT(pillow, 0) << "python3-pil";
    EXPECT_NEAR(LabelTextWidth(ansi, 32), pillow, 2);
}

TEST(LabelTextFit, CutTo25ThenShortenedWhileTooWide) {
    // Forty narrow letters at height 20 still fit the strip after the cut to 25, so only the
    // length limit acts here. The second text is 26 letters at height 43 and brings in the width
    // limit.
    std::string narrow(40, 'i');
    FitLabelText(&narrow, 20);
    EXPECT_EQ(narrow, std::string(25, 'i'));
    std::string wide = "Main Program Output Camera";
    FitLabelText(&wide, 43);
    EXPECT_LE(LabelTextWidth(wide, 43), kLabelTextMaxWidth);
    // Adding back one letter must make the text too wide again, which proves that no more letters
    // were removed than needed.
    const std::string longer = std::string("Main Program Output Camera").substr(0, wide.size() + 1);
    EXPECT_GT(LabelTextWidth(longer, 43), kLabelTextMaxWidth);
    // The same two limits are checked with the other measure, with a margin of 2 because the two
    // widths may differ by that much.
    EXPECT_LE(PillowWidth(wide, 43), kLabelTextMaxWidth + 2);
    EXPECT_GT(PillowWidth(longer, 43), kLabelTextMaxWidth - 2);
}

TEST_F(PCPresetApply, FourWindowLabelTextsAreFittedToTheStrip) {
    tmodule& m = Older(11, 1);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::Image(0, 12) = 2; // height 43
    G_PresetZOL4.OSDString[0][0] = "Main Program Output Camera One";
    G_PresetZOL4.RouterSourceOSD[3][1] = std::string(30, 'i');
    G_PresetZOL4.RouterOSDSize[3] = 0; // height 20
    Apply();
    // The expected text is fitted at height 43, the height for label size 2. The check that it is
    // shorter than 25 letters makes sure the width limit was at work, not just the cut.
    std::string expected = "Main Program Output Camera One";
    FitLabelText(&expected, 43);
    EXPECT_LT(expected.size(), 25u);
    EXPECT_EQ(m.B_Image[0][0].OSDString[0], expected);
    EXPECT_EQ(m.RouterSourceOSD[3][1], std::string(25, 'i'));
}

// The window keeps its font and takes the height, sends its picture values after the source, then its
// label settings; the placement refresh marks the label again.
TEST_F(PCPresetApply, TheImageWindowTakesItsFontPictureValuesAndLabelSettings) {
    tmodule& m = Older(8, 1);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::Adjust(0, 10, 20, 30, 40, 50);
    OlderPreset::At(511) = 7;
    OlderPreset::At(512) = 8;
    OlderPreset::Image(0, 12) = 2; // label size
    OlderPreset::Image(0, 13) = 5; // label colours
    OlderPreset::Image(0, 14) = 6;
    // With the branch silent on items 0 to 4, those values can only come from the window, and the
    // single count at the end confirms it.
    Panel().m_bAdjustSame[0] = 1; // the branch's own items 0-4 skipped
    // The window has to exist before Apply, since the font and the window's own commands are
    // checked on it.
    ImageWindow w(0);
    // The face name and the height of -1 are markers: the first must survive the apply and the
    // second must be replaced.
    std::strcpy(w->m_LabelLogFont.lfFaceName, "Kept");
    w->m_LabelLogFont.lfHeight = -1;
    Apply();
    EXPECT_STREQ(w->m_LabelLogFont.lfFaceName, "Kept") << "keep flag 1";
    EXPECT_EQ(w->m_LabelLogFont.lfHeight, LabelHeight(G_PCFontHeightA, 2));
    EXPECT_TRUE(ReceivedInOrder([](CZOL_Net& t) {
        t.PLOX_SelectSource(kId, 0, 0);
        for (int item = 0; item < 4; ++item)
            t.PLOX_Adjustment(kId, 0, item, std::vector<int>{10, 20, 30, 40}[static_cast<size_t>(item)]);
        t.PLOX_Adjustment(kId, 0, 5, 7);
        t.PLOX_Adjustment(kId, 0, 6, 8);
        t.PLOX_Adjustment(kId, 0, 5, 7); // the branch's extra bytes
        t.PLOX_Adjustment(kId, 0, 6, 8);
        // The 2, 5 and 6 are preset entries 12, 13 and 14 of the image. The texts are empty
        // strings, not null pointers as in the covered case below.
        t.PLOX_Set_OSD1(kId, 0, 0, 0, 2, 5, 6, "", "", "", "", 1);
    }));
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_Adjustment(kId, 0, 0, 10); }), 1) << "the window's own";
    EXPECT_EQ(m.B_Image[0][0].I_LabelDirty, 1) << "placement refreshed after the settings cleared it";
}

// An open image covering the corner of image 0's text: its OSD text is cleared.
TEST_F(PCPresetApply, ACoveredOSDTextIsCleared) {
    Older(8, 2);
    OlderPreset::Open(0, 0.25, 0.25, 0.5, 0.5);
    // Image 1 fills the whole output, so it covers image 0 wherever the text is placed.
    OlderPreset::Open(1, 0, 0, 1, 1);
    OlderPreset::Image(0, 8) = 1; // label on
    OlderPreset::Image(0, 12) = 2;
    OlderPreset::Image(0, 13) = 5;
    OlderPreset::Image(0, 14) = 6;
    G_PresetZOL4.OSDString[0][0] = "Camera";
    ImageWindow w(0);
    Apply();
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  // Null texts are the clearing form. The preset does hold "Camera", so their
                  // presence shows that the cover check won over the stored text.
                  t.PLOX_Set_OSD1(kId, 0, 0, 0, 2, 5, 6, nullptr, nullptr, nullptr, nullptr, 1);
              }),
              1);
}

// A full-screen image of the preset: its flags cleared, then the window brings the state back.
TEST_F(PCPresetApply, AFullScreenImageIsBroughtBackByItsWindow) {
    tmodule& m = Older(13, 1);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::Image(0, 2) = 1; // full screen
    // Without an image window nothing would set the full-screen flags again after the apply clears
    // them, so all the checks below depend on it.
    ImageWindow w(0);
    Apply();
    EXPECT_EQ(m.B_Image[0][0].I_IsFullScreen, 1);
    EXPECT_EQ(m.B_FullScreen[0], 1);
    EXPECT_EQ(m.B_FullScreenImage[0], 0);
    EXPECT_EQ(w->m_IsFullScreen, 1);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.Tessel_Set_FullScreen(kId, 0, 0); }), 1);
}

// The to-back image of a four-window preset: the pairs' order sent again before it goes to the back.
TEST_F(PCPresetApply, TheToBackImageFollowsThePairOrderSentAgain) {
    Older(8, 2);
    OlderPreset::Open(0, 0, 0, 0.5, 0.5);
    OlderPreset::Open(1, 0.5, 0, 1, 0.5);
    OlderPreset::Image(0, 22) = 1; // to back
    OlderPreset::Series(1, 0, 2, 3, 0, 1);
    // The to-back step runs only when the flag says the bottom image differs.
    Panel().m_bBottomSame = 0;
    Apply();
    const int code = Code(k1920x1080);
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        t.ZOL_BringToTop(kId, code, 1, 0);
        t.ZOL_BringToTop(kId, code, 0, 0);
        t.ZOL_BringToTop(kId, code, 2, 0);
        t.ZOL_BringToTop(kId, code, 3, 0);
        // The lowering must come last, because a raise sent after it could lift another image
        // below or above the wrong neighbour.
        t.PLOX_BringToBottom(kId, 0, 1);
    }));
    // If the full order were sent twice, image 1 would be raised twice.
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.ZOL_BringToTop(kId, code, 1, 0); }), 1);
}

} // namespace
} // namespace presets_test::pc_preset_apply_tests

namespace presets_test::pc_preset_apply_tests {
namespace {

// Unlike the loader, which reads a type-20 file with its sub-ID, the PC apply reloads it with sub-ID 0
// in the older decoder form.
TEST_F(PCPresetApply, Type20IsReloadedWithSubID0InTheOlderForm) {
    Target(20, 0x20100101, 0, 0, false);
    std::vector<BYTE> file = Envelope(20, 300);
    // Spreads non-zero bytes over the file so that a different decoder form or sub-ID has values
    // to disagree on.
    for (size_t k = 40; k < 300; k += 7)
        file[k] = static_cast<BYTE>(k);
    file[2] = file[3] = 0; // the CRC is not what the reload is about
    const std::string path = Mirror(0) + "A.GP1";
    WriteFile(path, file);
    // The decoder is handed a buffer of the fixed conversion size, so the 300 file bytes are
    // copied to its start and the rest stays 0.
    std::vector<BYTE> image(kConvertImageSize, 0);
    std::copy(file.begin(), file.end(), image.begin());
    // Both decodes start from the same marker value, so entries that the decoder leaves alone
    // compare equal as well.
    std::fill(std::begin(G_PresetZOL4.IDData), std::end(G_PresetZOL4.IDData), 12345);
    ConvertPresetToZOL4(kLink, kId, image.data());
    // The result is copied out because the apply decodes into the same global area.
    const tpresetzol4 reference = G_PresetZOL4;
    std::fill(std::begin(G_PresetZOL4.IDData), std::end(G_PresetZOL4.IDData), 12345);
    Panel().ApplyPresetFromPC(path);
    // If the first decode had written nothing, two untouched areas would match and the comparison
    // below would prove nothing.
    EXPECT_FALSE(std::all_of(std::begin(reference.IDData), std::end(reference.IDData),
                             [](int v) { return v == 12345; }));
    EXPECT_TRUE(std::equal(std::begin(reference.IDData), std::end(reference.IDData),
                           std::begin(G_PresetZOL4.IDData)));
}

} // namespace
} // namespace presets_test::pc_preset_apply_tests
