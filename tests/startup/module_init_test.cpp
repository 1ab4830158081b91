// Module initialisation at start-up as the emulated modules see it, and the output check before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ctrl_zol/command_frame.h"
#include "detection_fixture.h"
#include "moduledb/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/profile_ini.h"
#include "startup/detection_state.h"
#include "startup/latest_presets.h"
#include "startup/output_resolutions.h"

namespace {

using detection_test::EmulatedBoard;

// One link to an emulated board (ID 0, a ZOL-8000) with modules behind it, and the records that
// detection and the "Latest" load would have left.
class ModuleInit : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        MarkAllModulesEmpty();
        std::memset(G_LatestLoaded, 0, sizeof G_LatestLoaded);
        std::memset(G_LatestMissing, 0, sizeof G_LatestMissing);
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_SimulationMode = 0;
        board.Board(0, 17, 0, {{1, 0x8F}, {2, 9}}, {0, 0});
        ASSERT_TRUE(board.Start());
        unsigned char identity[2] = {255, 255};
        ASSERT_TRUE(G_ZOLNet[1].NetConnect(0, board.Dotted().c_str(), identity));
        G_ZOLNet[1].SetStyle_OnSimulation(1, 0x8F, 0);
        G_ZOLNet[1].SetStyle_OnSimulation(2, 9, 0);
        G_LinkScanCount = 1;
        G_LinkAddressText[1] = board.Dotted();
        board.emu.ClearFrames();
    }
    void TearDown() override {
        G_ZOLNet[1].CloseNet();
        board.emu.Stop();
    }
    // A module record with `images` open images on a 1024 x 768 output.
    tmodule& Module(int id, int type, int images, bool loaded) {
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

TEST_F(ModuleInit, AModuleThatRefusesItsOutputModeEndsStartUp) {
    Module(2, 9, 2, true);
    Module(0, 17, 2, false);
    // The older module's two adjustments are acknowledged; then every answer is a refusal.
    board.emu.QueueReply(zolemu::ReplyOf(zolemu::AckBytes(1)));
    board.emu.QueueReply(zolemu::ReplyOf(zolemu::AckBytes(1)));
    board.emu.SetHandler([](const zolemu::ReceivedFrame&) { return zolemu::ReplyOf(zolemu::AckBytes(0)); });
    EXPECT_FALSE(app.InitializeModules());
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Initialing ZOL(Com1 ID1) Error!!");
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

// ---- The output check ---------------------------------------------------------------------

class OutputCheck : public ModuleInit {};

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

TEST_F(OutputCheck, A1280WideOutputGivesFourByThreeTiles) {
    tmodule& m = Module(1, 0x8F, 4, false);
    G_LatestMissing[1][1] = 1;
    m.B_OutputMode[0] = 0;
    for (int index = 0; index < kOutputModeCount; ++index)
        if (G_OutputModeSize[index].width == 1280) {
            m.B_OutputMode[0] = index;
            break;
        }
    ASSERT_EQ(G_OutputModeSize[m.B_OutputMode[0]].width, 1280);
    app.CheckOutputResolutions();
    const int h = m.B_OutputSize[0].height;
    const int t = 3 * static_cast<int>(640 * 0.25);
    EXPECT_DOUBLE_EQ(m.B_Image[0][0].I_CropGoalTopRate, 0);
    EXPECT_DOUBLE_EQ(m.B_Image[0][0].I_CropGoalBottomRate, static_cast<double>(t) / h);
    EXPECT_DOUBLE_EQ(m.B_Image[0][2].I_CropGoalBottomRate, static_cast<double>(h / 2 + t) / h);
    EXPECT_DOUBLE_EQ(m.B_Image[0][2].I_CropGoalTopRate, static_cast<double>(h / 2) / h);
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
