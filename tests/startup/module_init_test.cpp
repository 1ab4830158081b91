// Module initialisation at start-up as the emulated modules see it, and the output check before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "common/label_frame_forms.h"
#include "common/serial_line.h"
#include "ctrl_zol/command_frame.h"
#include "detection_fixture.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/profile_ini.h"
#include "startup/detection_state.h"
#include "startup/latest_presets.h"
#include "startup/output_resolutions.h"
#include "zolemu/serial_module.h"

namespace module_init_tests {

namespace {

using detection_test::EmulatedBoard;
using Bytes = std::vector<uint8_t>;

// A found module of link 1 with `images` open images on a 1024 x 768 output, defaulted or loaded.
tmodule& FoundModule(int id, int type, int images, bool loaded) {
    tmodule& m = G_Module[1][id];
    m.I_Style = type;
    m.B_SubIdCount = 1;
    m.B_SubIdMask = 1;
    m.B_ImageCount[0] = static_cast<short>(images);
    m.B_OutputSize[0] = {1024, 768};
    for (int i = 0; i < images; ++i) {
        m.B_Image[0][i].I_IsOpen = 1;
        m.B_Image[0][i].I_CropGoalRightRate = 0.5;
        m.B_Image[0][i].I_CropGoalBottomRate = 0.5;
        m.B_Image[0][i].I_CropSourceRightRate = 1;
        m.B_Image[0][i].I_CropSourceBottomRate = 1;
    }
    G_LatestLoaded[1][id] = loaded ? 1 : 0;
    G_FoundID[1][G_FoundCount[1]++] = id;
    return m;
}

void ClearStartupTables() {
    ClearModuleTable();
    MarkAllModulesEmpty();
    std::memset(G_LatestLoaded, 0, sizeof G_LatestLoaded);
    std::memset(G_LatestMissing, 0, sizeof G_LatestMissing);
    std::memset(G_FoundCount, 0, sizeof G_FoundCount);
    G_SimulationMode = 0;
}

// One link to an emulated board (ID 0, a ZOL-8000) with modules behind it, and the records that
// detection and the "Latest" load would have left.
class ModuleInit : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearStartupTables();
        board.Board(0, 17, 0, {{1, 0x8F}, {2, 9}}, {0, 0});
        ASSERT_TRUE(board.Start());
        unsigned char identity[2] = {255, 255};
        ASSERT_TRUE(G_ZOLNet[1].NetConnect(0, board.Dotted().c_str(), identity));
        G_ZOLNet[1].SetStyle_OnSimulation(1, 0x8F, 0);
        G_ZOLNet[1].SetStyle_OnSimulation(2, 9, 0);
        G_LinkScanCount = 1;
        G_LinkAddressText[1] = board.Dotted();
        board.emu.ClearRecords();
    }
    void TearDown() override {
        G_ZOLNet[1].CloseNet();
        board.emu.Stop();
    }
    tmodule& Module(int id, int type, int images, bool loaded) {
        return FoundModule(id, type, images, loaded);
    }
    std::vector<zolemu::ReceivedFrame> FramesTo(int id) {
        std::vector<zolemu::ReceivedFrame> out;
        for (const auto& f : board.emu.Frames())
            if (f.valid && f.id == id) out.push_back(f);
        return out;
    }
    static bool IsSetmode(const zolemu::ReceivedFrame& f, int code) {
        return f.group == ctrl_zol::kGroupShortVideo && !f.data.empty() && f.data[0] == code;
    }

    EmulatedBoard board;
    guikit::DialogAnswers answers;
    CGlimmerlyApp app;
};

TEST_F(ModuleInit, ADefaultedModuleGetsItsWholeStateALoadedOneOnlyItsFewCommands) {
    tmodule& zol = Module(0, 17, 2, false);
    zol.B_OutputMode[0] = 1; // code 9
    Module(1, 0x8F, 4, true);
    Module(2, 9, 2, true);
    ASSERT_TRUE(app.InitializeModules());
    EXPECT_EQ(app.m_pInitNotice, nullptr);

    // The defaulted ZOL-8000: its output mode first, then per image its overlays, source and window.
    const auto zolFrames = FramesTo(0);
    ASSERT_GE(zolFrames.size(), 5u);
    EXPECT_TRUE(IsSetmode(zolFrames[0], 9));
    for (size_t k = 1; k < zolFrames.size(); ++k)
        EXPECT_FALSE(IsSetmode(zolFrames[k], 9)) << k;

    // A loaded RUV-8004 holds its state already: nothing is sent.
    EXPECT_TRUE(FramesTo(1).empty());

    // A loaded older module: adjustment items 5 and 6 of its even image only.
    const auto plox = FramesTo(2);
    ASSERT_EQ(plox.size(), 2u);
    EXPECT_EQ(plox[0].data[0], 0xFE);
    EXPECT_EQ(plox[1].data[0], 0xFD);
    EXPECT_EQ(plox[0].group, 0);
    EXPECT_TRUE(answers.Asked().empty());
}

// The older tally command of each image carries the tally switch, the border-tally flag, the colour
// and the last tally byte (not the flash switch, not the event table).
TEST_F(ModuleInit, TheTallyOfADefaultedModuleCarriesItsShowBorderColourAndLastByte) {
    tmodule& m = Module(1, 0x8F, 2, false);
    m.I_IsShow[0] = 1;
    m.I_IsBorderTally[0] = 1;
    m.B_IsFlash[0] = 0;
    const BYTE colour[3] = {7, 1, 2};
    std::memcpy(m.B_TallyColor[0], colour, 3);
    m.B_TallyExtra[0] = 0x80;
    std::memset(m.B_Tally_Table[0], 0x13, 20);
    ASSERT_TRUE(app.InitializeModules());
    std::vector<Bytes> tallies;
    for (const auto& f : FramesTo(1))
        if (f.group == ctrl_zol::kGroupExtended && !f.data.empty() && f.data[0] == 0x6B)
            tallies.push_back(f.data);
    ASSERT_EQ(tallies.size(), 4u); // the defaulted module is set to four images
    for (uint8_t i = 0; i < 4; ++i)
        EXPECT_EQ(tallies[i], (Bytes{0x6B, i, 1, 1, 7, 1, 2, 0x80})) << int(i);
}

// A defaulted family-13 module whose meter rule holds sends, before each image's overlays, the audio
// monitor as its record keeps it: the monitored source, the switch, the styles, the groups and the
// channel bytes; the HD option without its meter options sends none.
TEST_F(ModuleInit, ADefaultedModuleSendsItsStoredAudioMonitorWhenItsMeterRuleHolds) {
    struct Case {
        BYTE hd, flag3, flag2;
        size_t monitors;
    };
    for (const Case c : {Case{0, 0, 0, 4}, Case{1, 1, 1, 4}, Case{1, 1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.hd) << int(c.flag3) << int(c.flag2));
        board.emu.ClearRecords();
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        tmodule& m = Module(0, 13, 4, false);
        I_MetersEnabled(m) = 1;
        B_HDOption(m, 0) = c.hd;
        I_MeterFlag3(m) = c.flag3;
        I_MeterFlag2(m) = c.flag2;
        audiomon::CheckSource(m) = 5;
        audiomon::CheckAudio(m) = 1;
        const BYTE types[6] = {1, 0, 1, 1, 0, 0}, groups[6] = {0, 1, 2, 3, 0, 1},
                   channels[6] = {1, 0, 0, 0, 0, 1};
        std::memcpy(meter::AudioSourceType(m), types, 6);
        std::memcpy(meter::AudioGroup(m), groups, 6);
        std::memcpy(audiomon::CheckChannel(m), channels, 6);
        ASSERT_TRUE(app.InitializeModules());
        std::vector<std::vector<uint8_t>> monitors;
        for (const auto& f : FramesTo(0))
            if (!f.data.empty() && f.data[0] == 0x6C) monitors.push_back(f.data);
        ASSERT_EQ(monitors.size(), c.monitors);
        for (const auto& d : monitors)
            EXPECT_EQ(d, (std::vector<uint8_t>{0x6C, 0xBD, 0, 1, 2, 3, 0, 1, 0x21}));
    }
}

// The label that start-up gives a defaulted module's image, for the label texts table: the image's
// first label string while its label is on, an empty text while it is off, its bytes as stored
// (8-bit text: ASCII, and Latin-1 in the code page) in the text field of each family's form.
struct StartupLabelCase {
    const char* name;
    int type;
    const char* text; // code-page bytes
    bool on;
};

void PrintTo(const StartupLabelCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupLabelTexts : public ModuleInit, public ::testing::WithParamInterface<StartupLabelCase> {};

TEST_P(StartupLabelTexts, ReachTheModuleWhole) {
    const StartupLabelCase& c = GetParam();
    G_ZOLNet[1].SetStyle_OnSimulation(1, static_cast<unsigned char>(c.type), 0);
    G_ZOLNet[1].m_BIOSver[1] = G_ZOLNet[1].m_OSDBIOSver[1] = 0x20120101;
    tmodule& m = Module(1, c.type, 1, false);
    timage& im = m.B_Image[0][0];
    im.I_Flags = c.on ? 1 : 0;
    im.OSDString[0] = c.text;
    im.I_LabelColor[3] = 1; // the label colour pair's flag, as the record defaults hold it
    ASSERT_TRUE(app.InitializeModules());
    std::vector<Bytes> labels;
    for (const auto& f : FramesTo(1))
        if (f.group == ctrl_zol::kGroupExtended && f.data.size() > 2 && f.data[0] == 0x64 && f.data[1] == 0)
            labels.push_back(f.data);
    const Bytes text = c.on ? Bytes(c.text, c.text + std::strlen(c.text)) : Bytes{};
    const bool high = std::any_of(text.begin(), text.end(), [](uint8_t b) { return b > 0x7F; });
    if (c.type == 15 && high) {
        // The RUV-8004 form refuses 8-bit text above 0x7F under text flags 1: nothing is sent.
        EXPECT_TRUE(labels.empty());
        return;
    }
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(label_frame_forms::CarriesText(c.type, labels[0], text));
}

std::vector<StartupLabelCase> StartupLabelCases() {
    std::vector<StartupLabelCase> out;
    static const std::string names[] = {"Ascii", "Latin1"};
    static const char* const texts[] = {"Image 2", "\334n\357c\370d\351 3"}; // "Ünïcødé 3" in CP1252
    static std::vector<std::string> keep;
    for (int t = 0; t < 2; ++t)
        for (int type : {13, 15, 16, 17})
            for (bool on : {true, false}) {
                keep.push_back(names[t] + "Family" + std::to_string(type) + (on ? "On" : "Off"));
                out.push_back({nullptr, type, texts[t], on});
            }
    for (size_t k = 0; k < out.size(); ++k)
        out[k].name = keep[k].c_str();
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, StartupLabelTexts, ::testing::ValuesIn(StartupLabelCases()),
                         [](const ::testing::TestParamInfo<StartupLabelCase>& c) {
                             return std::string(c.param.name);
                         });

TEST_F(ModuleInit, AModuleThatRefusesItsOutputModeEndsStartUp) {
    Module(2, 9, 2, true);
    Module(0, 17, 2, false);
    // The older module's two adjustments are acknowledged; then every answer is a refusal.
    board.emu.QueueReply(zolemu::ReplyOf(zolemu::AckBytes(1)));
    board.emu.QueueReply(zolemu::ReplyOf(zolemu::AckBytes(1)));
    board.emu.SetHandler([](const zolemu::ReceivedFrame&) { return zolemu::ReplyOf(zolemu::AckBytes(0)); });
    EXPECT_FALSE(app.InitializeModules());
    ASSERT_EQ(answers.Asked().size(), 1u);
    // The link is named as the network link it is: by its board's address, not as COM 1.
    EXPECT_EQ(answers.Asked()[0].text, "Initialing ZOL(IP " + board.Dotted() + " ID1) Error!!");
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(app.m_pInitNotice, nullptr);
    EXPECT_EQ(FramesTo(2).size(), 2u);
    for (const auto& f : FramesTo(0))
        EXPECT_TRUE(IsSetmode(f, 2));
}

TEST_F(ModuleInit, ADefaultedOlderModuleGetsSourcesAdjustmentsWindowsAndStacking) {
    tmodule& m = Module(2, 9, 2, false);
    m.B_Image[0][1].I_IsOpen = 0;
    ASSERT_TRUE(app.InitializeModules());
    const auto frames = FramesTo(2);
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(IsSetmode(frames[0], 2));
    // The window order list starts at 0, 1, 2, 3 with its selectors 0 and 1.
    EXPECT_EQ(m.B_WndSeries_Slave1[1], 1);
    EXPECT_EQ(m.B_WndSeries_Slave2[1], 3);
    EXPECT_EQ(m.B_SlaveSeries[1], 1);
    // Even image: items 0..3 then 5 and 6; odd image: items 0..4.
    static const std::vector<int> kRegisters = {0xA4, 0xA5, 0xA6, 0x0D, 0xFF, 0xFE, 0xFD};
    std::vector<int> registers;
    for (const auto& f : frames)
        if (f.data.size() == 2 && f.group <= 1 &&
            std::find(kRegisters.begin(), kRegisters.end(), f.data[0]) != kRegisters.end())
            registers.push_back(f.data[0]);
    const std::vector<int> expected = {0xA4, 0xA5, 0xA6, 0x0D, 0xFE, 0xFD, 0xA4, 0xA5, 0xA6, 0x0D, 0xFF};
    EXPECT_EQ(registers, expected);
}

// The picture values go out from the record's slots as every other sender takes them: brightness,
// contrast (slot 2), saturation (slot 1), hue (slot 6) and the fifth value (slot 7).
TEST_F(ModuleInit, ADefaultedOlderModuleSendsThePictureValuesOfTheirSlots) {
    tmodule& m = Module(2, 9, 2, false);
    for (timage& im : m.B_Image[0])
        for (int k = 0; k < 8; ++k)
            im.I_Adjust[k] = 10 + k;
    ASSERT_TRUE(app.InitializeModules());
    std::vector<Bytes> items;
    for (const auto& f : FramesTo(2))
        if (f.data.size() == 2 && f.group == 1 && (f.data[0] >= 0xA4 || f.data[0] == 0x0D))
            items.push_back(f.data);
    const std::vector<Bytes> odd = {{0xA4, 10}, {0xA5, 12}, {0xA6, 11}, {0x0D, 16}, {0xFF, 17}};
    EXPECT_EQ(items, odd);
}

// ---- Modules on a serial link --------------------------------------------------------------

// An Ostrell (ID 1) and a RUV (ID 2) on COM 1, a pseudo-terminal whose chain also takes s-commands.
class SerialModuleInit : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearStartupTables();
        for (uint8_t id : {1, 2}) {
            zolemu::ChainModule m;
            m.id = id;
            m.style = id == 1 ? 18 : 13;
            line.AddModule(m);
        }
        line.SetSCommands(true);
        const std::string path = line.OpenSerial();
        ASSERT_FALSE(path.empty());
        setenv("QUILLON_COM1", path.c_str(), 1);
        ASSERT_EQ(G_ZOLNet[1].OpenCOM_IPConverter(1, 115200), 1);
        G_ZOLNet[1].SetStyle_OnSimulation(1, 18, 0);
        G_ZOLNet[1].SetStyle_OnSimulation(2, 13, 0);
        G_LinkScanCount = 1;
        G_LinkAddressText[1] = "01";
    }
    void TearDown() override {
        G_ZOLNet[1].CloseCOM();
        line.Stop();
        setenv("QUILLON_COM1", "/nonexistent/quillon-com1", 1);
    }
    // A defaulted module with two open images whose picture values tell the images apart.
    tmodule& Adjusted(int id, int type, BYTE adjustMode) {
        tmodule& m = FoundModule(id, type, 2, false);
        m.B_AdjustMode[0] = adjustMode;
        for (int i = 0; i < 2; ++i) {
            timage& image = m.B_Image[0][i];
            for (int k = 0; k < 3; ++k)
                image.I_Adjust[k] = 0x10 * (i + 1) + k;
            for (int k = 0; k < 9; ++k)
                image.I_AdjustBytes[k] = static_cast<BYTE>(0x40 + 0x10 * i + k);
        }
        return m;
    }
    std::vector<zolemu::ReceivedFrame> SFrames(int id) {
        std::vector<zolemu::ReceivedFrame> out;
        for (const auto& f : line.Frames())
            if (f.sCommand && f.id == id) out.push_back(f);
        return out;
    }
    // The window-adjust frames (brightness, contrast, saturation, hue, source) of the module.
    int VideoAdjFrames(int id) {
        int n = 0;
        for (const auto& f : line.Frames())
            if (!f.sCommand && f.id == id && f.data.size() == 10 && f.data[0] == 0xA4 && f.data[2] == 0xA5)
                ++n;
        return n;
    }

    zolemu::SerialModule line{zolemu::SerialModuleOptions{0, zolemu::LineRole::Modules}};
    guikit::DialogAnswers answers;
    CGlimmerlyApp app;
};

// In the adjust mode the Ostrell gets each image's picture settings as one image block (item 0 the
// first value, 1 the third, 2 the second, 5 to 13 the nine further bytes) and no window adjustment;
// the RUV gets neither.
TEST_F(SerialModuleInit, InTheAdjustModeTheOstrellTakesImageBlocksTheRUVNothing) {
    Adjusted(1, 18, 1);
    Adjusted(2, 13, 1);
    ASSERT_TRUE(app.InitializeModules());
    EXPECT_TRUE(answers.Asked().empty());
    const auto blocks = SFrames(1);
    ASSERT_EQ(blocks.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto b = [i](int k) { return static_cast<uint8_t>(0x40 + 0x10 * i + k); };
        const auto v = [i](int k) { return static_cast<uint8_t>(0x10 * (i + 1) + k); };
        // Header (ID 1, N = 27 low byte first), code 10, sub-ID 0, the image, then the pairs.
        Bytes expected = {0x55, 0xAA, 0x10, 0xEF, 27, 0, 0x0A, 0, static_cast<uint8_t>(i)};
        expected.insert(expected.end(), {0, v(0), 1, v(2), 2, v(1)});
        for (uint8_t k = 0; k < 9; ++k)
            expected.insert(expected.end(), {static_cast<uint8_t>(5 + k), b(k)});
        EXPECT_EQ(blocks[static_cast<size_t>(i)].raw, expected);
    }
    EXPECT_EQ(VideoAdjFrames(1), 0);
    EXPECT_TRUE(SFrames(2).empty());
    EXPECT_EQ(VideoAdjFrames(2), 0);
}

// Outside the adjust mode both take the window adjustment of each image and no image block (the
// defaulted RUV is set to four images first).
TEST_F(SerialModuleInit, OutsideTheAdjustModeBothTakeTheWindowAdjustment) {
    Adjusted(1, 18, 0);
    Adjusted(2, 13, 0);
    ASSERT_TRUE(app.InitializeModules());
    EXPECT_EQ(G_Module[1][2].B_ImageCount[0], 4);
    EXPECT_TRUE(SFrames(1).empty());
    EXPECT_TRUE(SFrames(2).empty());
    EXPECT_EQ(VideoAdjFrames(1), 2);
    EXPECT_EQ(VideoAdjFrames(2), 4);
}

// ---- The output check ---------------------------------------------------------------------

// A 1920 x 1080 screen and control-window frames 8 wide, caption 23, menu 20.
class OutputCheck : public ModuleInit {
  protected:
    void SetUp() override {
        ModuleInit::SetUp();
        G_ScreenWidth = 1920;
        G_ScreenHeight = 1080;
        G_LeftOffset = G_RightOffset = G_FrameHeight = 8;
        G_HorzMargin = 16;
        G_TopOffset = 20 + 23 + 8;
        G_VertMargin = 20 + 23 + 16;
    }
};

TEST_F(OutputCheck, OldFirmwareFallsBackFromResolutionsItCannotShow) {
    struct Case {
        const char* date;
        int index;
        bool warned;
    } cases[] = {{"03/07/2003", 14, false},
                 {"03/07/2003", 11, true},
                 {"03/05/2003", 14, true},
                 {"03/10/2003", 11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + std::to_string(c.index));
        zolemu::ModuleSetup setup;
        setup.style = 9;
        setup.versionText = "PLOX V1.0" + std::string(c.date) + " and more text";
        board.model->SetModule(2, setup);
        G_FoundCount[1] = 0;
        tmodule& m = Module(2, 9, 2, true);
        m.B_OutputMode[0] = c.index;
        const size_t asked = answers.Asked().size();
        app.CheckOutputResolutions();
        EXPECT_EQ(answers.Asked().size() - asked, c.warned ? 1u : 0u);
        EXPECT_EQ(m.B_OutputMode[0], c.warned ? 0 : c.index);
        if (c.warned) {
            EXPECT_EQ(answers.Asked().back().text,
                      "Module(Com1 ID3) BIOS Version is too old!!\nCan't support Resolution:" +
                          G_ResolutionName[G_ModeNameIndex[c.index]] +
                          "\nUsing Default Resolution 1024*768(60Hz)");
        }
    }
}

// The special layout a loaded "Latest" names (the VGA router, the split screen) stays for the
// control window, which brings its panel back; the other view state is reset. A module whose
// "Latest" is missing has none.
TEST_F(OutputCheck, ALoadedModuleKeepsItsSpecialLayout) {
    for (const int kind : {2, 4}) {
        for (const bool missing : {false, true}) {
            SCOPED_TRACE(std::to_string(kind) + (missing ? " missing" : " loaded"));
            tmodule& m = Module(1, 0x89, 4, !missing);
            G_LatestMissing[1][1] = missing ? 1 : 0;
            m.B_LayoutNumber = missing ? 0 : kind;
            m.B_QuickCropMode = 1;
            app.CheckOutputResolutions();
            EXPECT_EQ(m.B_LayoutNumber, missing ? 0 : kind);
            EXPECT_EQ(m.B_QuickCropMode, 0);
        }
    }
}

TEST_F(OutputCheck, AMissingModuleGetsFourQuartersLabelledImage1To4) {
    tmodule& m = Module(1, 0x8F, 4, false);
    G_LatestMissing[1][1] = 1;
    app.CheckOutputResolutions();
    const double expected[4][4] = {{0, 0, 0.5, 0.5}, {0.5, 0, 1, 0.5}, {0, 0.5, 0.5, 1}, {0.5, 0.5, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        const timage& image = m.B_Image[0][i];
        EXPECT_DOUBLE_EQ(image.I_CropGoalLeftRate, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(image.I_CropGoalTopRate, expected[i][1]) << i;
        EXPECT_DOUBLE_EQ(image.I_CropGoalRightRate, expected[i][2]) << i;
        EXPECT_DOUBLE_EQ(image.I_CropGoalBottomRate, expected[i][3]) << i;
        EXPECT_DOUBLE_EQ(image.I_CropSourceRightRate, 1);
        EXPECT_EQ(image.OSDString[0], "Image " + std::to_string(i + 1));
        EXPECT_STREQ(reinterpret_cast<const char*>(image.I_LabelText),
                     ("Image " + std::to_string(i + 1)).c_str());
        EXPECT_EQ(image.I_Adjust[0], 128);
    }
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_EQ(m.B_OutputSize[0].width, 1024);
}

// The label colours a missing module's images get are the OSD palette indices their window boxes
// are drawn in: font 39 (white) on 13 (blue) for families 13, 14 and 18, on 50 (the filter gray)
// for the others.
TEST_F(OutputCheck, AMissingModulesImagesGetTheDefaultLabelColours) {
    struct Case {
        int type, back;
    };
    for (const Case c : {Case{0x8D, 13}, Case{0x92, 13}, Case{0x8F, 50}, Case{0x91, 50}}) {
        SCOPED_TRACE(c.type);
        tmodule& m = Module(1, c.type, 4, false);
        G_LatestMissing[1][1] = 1;
        app.CheckOutputResolutions();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m.B_Image[0][i].I_LabelFontColor(), 39) << i;
            EXPECT_EQ(m.B_Image[0][i].I_LabelBackColor(), c.back) << i;
        }
    }
}

// A missing module's images get the five picture values of their family in the slots every sender
// reads (brightness, contrast, saturation, hue, the fifth value), so start-up sends them as items 0-4.
TEST_F(OutputCheck, AMissingModulesImagesGetThePictureDefaultsInTheirSlots) {
    struct Case {
        int type;
        int brightness, contrast, saturation, hue, fifth;
    };
    for (const Case c : {Case{9, 64, 64, 64, 64, 8}, Case{3, 128, 68, 68, 0, 8}}) {
        SCOPED_TRACE(c.type);
        tmodule& m = Module(1, c.type, 2, false);
        G_LatestMissing[1][1] = 1;
        app.CheckOutputResolutions();
        for (int i = 0; i < 2; ++i) {
            const timage& im = m.B_Image[0][i];
            EXPECT_EQ(im.I_Adjust[0], c.brightness) << i;
            EXPECT_EQ(im.I_Adjust[1], c.saturation) << i;
            EXPECT_EQ(im.I_Adjust[2], c.contrast) << i;
            EXPECT_EQ(im.I_Adjust[6], c.hue) << i;
            EXPECT_EQ(im.I_Adjust[7], c.fifth) << i;
        }
    }
}

TEST_F(OutputCheck, A1280WideOutputGivesFourByThreeTiles) {
    tmodule& m = Module(1, 0x8F, 4, false);
    G_LatestMissing[1][1] = 1;
    m.B_OutputMode[0] = 1; // 1280x1024, 5:4
    app.CheckOutputResolutions();
    // Canvas: 960 x (960 / 5 x 4 = 768); the tiles are 480 x 384, t = 3 x trunc(480 x 0.25) = 360.
    const RECT& window = m.B_CanvasRect[0];
    ASSERT_EQ(window.Width() - G_HorzMargin, 960);
    ASSERT_EQ(window.Height() - G_VertMargin, 768);
    EXPECT_DOUBLE_EQ(m.B_Image[0][0].I_CropGoalTopRate, 0);
    EXPECT_DOUBLE_EQ(m.B_Image[0][0].I_CropGoalBottomRate, 360.0 / 768);
    EXPECT_DOUBLE_EQ(m.B_Image[0][2].I_CropGoalBottomRate, (384.0 + 360) / 768);
    EXPECT_DOUBLE_EQ(m.B_Image[0][2].I_CropGoalTopRate, 384.0 / 768);
}

TEST_F(OutputCheck, EveryOutputGetsItsGeometryFromItsMode) {
    tmodule& m = Module(3, 0x91, 1, true);
    m.B_SubIdCount = 2;
    m.B_SubIdMask = 3;
    m.B_OutputMode[0] = 0;  // 1024x768, 4:3
    m.B_OutputMode[1] = 13; // 1920x1080, 16:9
    m.B_ImageCount[1] = 1;
    app.CheckOutputResolutions();

    EXPECT_EQ(m.B_OutputSize[0].width, 1024);
    EXPECT_EQ(m.B_OutputAspect[0].x, 4);
    EXPECT_EQ(m.B_OutputSize[1].height, 1080);
    EXPECT_EQ(m.B_OutputAspect[1].y, 9);
    // Canvases 960 x 720 at (480, 180) and 960 x 540 at (480, 270), less the frames.
    EXPECT_EQ(m.B_CanvasRect[0], (RECT{472, 129, 1448, 908}));
    EXPECT_EQ(m.B_CanvasRect[1], (RECT{472, 219, 1448, 818}));
    // Family 17 with the label-window byte 0: the whole canvas; minimums 64 / 512 x 960 = 120 and
    // 58 / 384 x 720 = 108.75 -> 109, and on output 1 64 and 58.
    const auto limits = [&](int o) {
        const tinputsize& l = m.B_Image[o][0].I_InputSize;
        return std::vector<int>{l.I_WD2, l.I_HD2, l.I_MinWD, l.I_MinHD};
    };
    EXPECT_EQ(limits(0), (std::vector<int>{960, 720, 120, 109}));
    EXPECT_EQ(limits(1), (std::vector<int>{960, 540, 64, 58}));
    // The window limits of the last output derived (16:9): hF = 1080; round((1080 - 59) / 9 x 16) + 16
    // = 1831, and at least (1080 / 3) / 9 x 16 + 16 = 656 by 360 + 59 = 419.
    EXPECT_EQ(m.CanvasMaxWidth, 1831);
    EXPECT_EQ(m.CanvasMaxHeight, 1080);
    EXPECT_EQ(m.CanvasMinWidth, 656);
    EXPECT_EQ(m.CanvasMinHeight, 419);
}

TEST(OSDEntryTexts, CutToTheirShareOfFortyTwo) {
    struct Case {
        std::vector<int> in, out;
    } cases[] = {{{20, 20, 20, 20}, {20, 19, 0, 0}},
                 {{30, 5, 5, 5}, {25, 5, 5, 4}},
                 {{10, 10, 10, 9}, {10, 10, 10, 9}}};
    for (const Case& c : cases) {
        std::string texts[4];
        for (int k = 0; k < 4; ++k)
            texts[k] = std::string(static_cast<size_t>(c.in[k]), 'x');
        FitOSDEntryTexts(texts);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(static_cast<int>(texts[k].size()), c.out[k]) << k;
    }
}

} // namespace

} // namespace module_init_tests
