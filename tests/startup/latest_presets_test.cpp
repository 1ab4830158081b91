// The "Latest" load at start-up: defaults where a module's "Latest" is missing, the stop for the
// families whose "Latest" is mandatory, each group member on its own link, and the selection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/initial_state.h"
#include "simulation_fixture.h"
#include "startup/latest_presets.h"

namespace latest_presets_tests {

namespace {

// Links in their no-input/output state, open, with the records that detection would have left.
class LatestLoad : public StartupTables {
  protected:
    void SetUp() override {
        StartupTables::SetUp();
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_LinkScanCount = 2;
        G_CommMode = 0;
    }
    void Link(int link) {
        G_ZOLNet[link].SendState(1);
        unsigned char identity[2];
        G_ZOLNet[link].OpenCOM(link, 9600, identity);
    }
    // A found module of the type on the link; its output sid is a member of group 0.
    tmodule& Found(int link, int id, int type, int sid = 0, int outputs = 1) {
        tmodule& m = G_Module[link][id];
        m.I_Style = type;
        m.B_SubIdCount = static_cast<BYTE>(outputs);
        m.B_SubIdMask = static_cast<BYTE>((1 << outputs) - 1);
        m.SystemInfoLoaded = 1;
        G_ZOLNet[link].SetStyle_OnSimulation(id, type, 0);
        G_FoundID[link][G_FoundCount[link]++] = id;
        SetGroupMember(0, static_cast<BYTE>(id), static_cast<BYTE>(sid), link);
        return m;
    }
    CGlimmerlyApp app;
};

TEST_F(LatestLoad, AFamily13ModuleWithoutLatestStartsWithItsDefaults) {
    Link(1);
    tmodule& m = Found(1, 0, 13);
    m.B_OutputMode[0] = 5;
    ASSERT_TRUE(app.LoadLatestPresets());
    EXPECT_EQ(G_LatestLoaded[1][0], 0);
    EXPECT_EQ(G_LatestMissing[1][0], 1);
    EXPECT_EQ(m.B_OutputSize[0].width, 1024);
    EXPECT_EQ(m.B_OutputSize[0].height, 768);
    EXPECT_EQ(m.B_OutputAspect[0].x, 4);
    EXPECT_EQ(m.B_OutputAspect[0].y, 3);
    EXPECT_EQ(m.B_OutputMode[0], 0);
    EXPECT_EQ(m.B_ImageCount[0], 4);
    EXPECT_EQ(m.B_FadeTime, 5);
    const BYTE rows[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int i = 0; i < 4; ++i) {
        const timage& image = m.B_Image[0][i];
        EXPECT_EQ(image.I_IsOpen, 1) << i;
        EXPECT_EQ(image.I_Border, 3) << i;
        EXPECT_EQ(image.I_DisplayValue, i);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(std::memcmp(image.I_BorderColor[k], rows[i], 3), 0) << i << " " << k;
    }
    // The output check ran: the missing module's images are its four quarters.
    EXPECT_DOUBLE_EQ(m.B_Image[0][3].I_CropGoalLeftRate, 0.5);
    EXPECT_EQ(G_V.G_nCom, 1);
    EXPECT_EQ(G_V.G_nID, 0);
}

// The audio monitor defaults of a module without its Latest: styles, groups and the monitored source
// 0, and a channel byte 1 for each of the first four images (none with option A or D) and for the two
// sources after the images.
TEST_F(LatestLoad, AModuleWithoutLatestGetsItsAudioMonitorDefaults) {
    struct Case {
        int type;
        int board; // kSlotOptA / kSlotOptD set, or -1
        std::vector<BYTE> channels;
    };
    for (const Case& c : {Case{13, -1, {1, 1, 1, 1, 1, 1}}, Case{13, kSlotOptA, {0, 0, 0, 0, 1, 1}},
                          Case{0x8F, kSlotOptD, {0, 0, 0, 0, 1, 1}}}) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.board);
        StartupTables::SetUp();
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_SimulationMode = c.type == 13 ? 0 : 2; // the RUV-8004's Latest is mandatory outside simulation
        Link(1);
        tmodule& m = Found(1, 0, c.type);
        if (c.board >= 0) m.BoardOptions(0)[c.board] = 1;
        std::memset(m.B_AudioSource, 7, sizeof m.B_AudioSource);
        std::memset(m.B_AudioChannel, 7, sizeof m.B_AudioChannel);
        m.B_AudioSetting[0].H = 0x07;
        ASSERT_TRUE(app.LoadLatestPresets());
        ASSERT_EQ(m.B_ImageCount[0], 4);
        EXPECT_EQ(std::vector<BYTE>(m.B_AudioSource, m.B_AudioSource + 13), std::vector<BYTE>(13, 0));
        EXPECT_EQ(std::vector<BYTE>(m.B_AudioChannel[0], m.B_AudioChannel[0] + 6), c.channels);
        EXPECT_EQ(m.B_AudioChannel[1][0], 7); // the other outputs' channel bytes keep their values
        EXPECT_EQ(audiomon::RateChoice(m, 0), 0);
        EXPECT_TRUE(audiomon::MonitorOn(m.B_AudioSetting[0].H));
    }
}

// Five or eight images: the channel bytes after the images stop at the sixth byte; the next output's
// channel bytes are not written.
TEST_F(LatestLoad, ChannelDefaultsOfMoreThanFourImagesStayInTheFirstOutput) {
    struct Case {
        int type;
        BYTE subType;
        int images;
        std::vector<BYTE> channels;
    };
    for (const Case& c : {Case{18, 0x80, 5, {1, 1, 1, 1, 0, 1}}, Case{17, 0x05, 8, {1, 1, 1, 1, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.type);
        StartupTables::SetUp();
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_SimulationMode = 2;
        Link(1);
        tmodule& m = Found(1, 0, c.type, 0, c.type == 17 ? 2 : 1);
        m.B_SubType = c.subType;
        std::memset(m.B_AudioChannel, 7, sizeof m.B_AudioChannel);
        app.LoadLatestPresets();
        ASSERT_EQ(m.B_ImageCount[0], c.images);
        EXPECT_EQ(std::vector<BYTE>(m.B_AudioChannel[0], m.B_AudioChannel[0] + 6), c.channels);
        EXPECT_EQ(std::vector<BYTE>(m.B_AudioChannel[1], m.B_AudioChannel[1] + 6), std::vector<BYTE>(6, 7));
    }
}

TEST_F(LatestLoad, AMissingMandatoryLatestStopsStartUp) {
    struct Case {
        int type, id, sid, outputs;
        const char* text;
    } cases[] = {{17, 2, 0, 1, "ID 3  Latest File not found."},
                 {20, 0, 1, 2, "ID 1 Sid 2 Latest File not found."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        Link(1);
        Found(1, 5, 13);
        Found(1, c.id, c.type, c.sid, c.outputs);
        G_V.G_nCom = 7;
        EXPECT_FALSE(app.LoadLatestPresets());
        ASSERT_FALSE(answers.Asked().empty());
        EXPECT_EQ(answers.Asked().back().text, c.text);
        EXPECT_EQ(answers.Asked().back().caption, "Error");
        EXPECT_EQ(G_V.G_nCom, 7) << "no selection is chosen";
        TearDown();
    }
}

TEST_F(LatestLoad, InSimulationEveryMissingLatestGetsTheDefaults) {
    G_SimulationMode = 2;
    Link(1);
    Found(1, 2, 17).B_ImageCount[0] = 4;
    Found(1, 3, 19);
    ASSERT_TRUE(app.LoadLatestPresets());
    EXPECT_EQ(G_LatestMissing[1][2], 1);
    EXPECT_EQ(G_LatestMissing[1][3], 1);
    EXPECT_EQ(G_Module[1][2].B_Image[0][0].I_Border, 6);
    EXPECT_EQ(G_Module[1][2].PresetHeaderLength, 100);
}

TEST_F(LatestLoad, AMissingTEQLatestStopsWithoutAMessage) {
    Link(1);
    Found(1, 3, 19);
    EXPECT_FALSE(app.LoadLatestPresets());
}

TEST_F(LatestLoad, EachMemberIsLoadedOnItsOwnLink) {
    Link(1);
    Link(2);
    Found(1, 0, 13);
    Found(2, 3, 13);
    ASSERT_TRUE(app.LoadLatestPresets());
    EXPECT_EQ(G_LatestMissing[1][0], 1);
    EXPECT_EQ(G_LatestMissing[2][3], 1);
    // Neither link's member is taken for the other link's record of the same ID.
    EXPECT_EQ(G_LatestMissing[1][3], 0);
    EXPECT_EQ(G_LatestMissing[2][0], 0);
}

TEST_F(LatestLoad, OneLinkTakesEveryMemberAsItsOwn) {
    Link(1);
    Found(1, 0, 13);
    // A member whose link field names another link: with one link online it is this link's.
    SetGroupMember(0, 4, 0, 3);
    G_Module[1][4].I_Style = 13;
    ASSERT_TRUE(app.LoadLatestPresets());
    EXPECT_EQ(G_LatestMissing[1][4], 1);
}

TEST_F(LatestLoad, TheSelectionFollowsTheGroups) {
    Link(2);
    Found(2, 4, 13);
    Found(2, 6, 13, 0);
    G_CurGroup.groupsInUse = 1;
    G_CurGroup.current = 0;
    ASSERT_TRUE(app.LoadLatestPresets());
    EXPECT_EQ(G_V.G_nCom, 2);
    EXPECT_EQ(G_V.G_nID, 4); // the group's first member
    EXPECT_EQ(G_V.G_nSID, 0);

    // Without groups: the first module found on the first link with modules.
    G_CurGroup.groupsInUse = 0;
    G_FoundID[2][0] = 6;
    ASSERT_TRUE(app.LoadLatestPresets());
    EXPECT_EQ(G_V.G_nID, 6);
}

TEST_F(LatestLoad, AnEmptyGroupTableLoadsNothing) {
    Link(1);
    G_Module[1][2].I_Style = 13;
    G_Module[1][2].B_SubIdMask = 1;
    G_FoundID[1][G_FoundCount[1]++] = 2;
    ASSERT_TRUE(app.LoadLatestPresets());
    EXPECT_EQ(G_LatestLoaded[1][2], 1);
    EXPECT_EQ(G_LatestMissing[1][2], 0);
    EXPECT_EQ(G_Module[1][2].B_ImageCount[0], 4);
    EXPECT_EQ(G_V.G_nID, 2);
}

// The start-up values of the initial-state set: the SUBVGA inputs keep theirs, the set becomes active.
TEST_F(LatestLoad, TheInitialStateGetsItsStartUpValuesAndSUBVGAKeepsItsOwn) {
    Link(1);
    tinitialstate& st = G_InitialState;
    for (tinitialmodel* model : {&st.Duxel, &st.Pravo, &st.Sorel, &st.Marcato}) {
        model->IsUseInit = model->VGA0 = model->VGA1 = model->Video0 = model->Video1 = 7;
        model->Input0 = model->Input1 = model->Input2 = model->Input3 = 7;
        model->OutputResolutionMode = model->VideoStandard = model->ImbededUseLastFile = 7;
        model->SUBVGA0 = 41;
        model->SUBVGA1 = 42;
        model->FilePath = "C:/presets/old.pre";
    }
    G_InitialStateActive = 0;
    ASSERT_TRUE(app.LoadLatestPresets());
    EXPECT_EQ(G_InitialStateActive, 1);
    EXPECT_EQ(st.active, 1);
    struct Row {
        const char* name;
        const tinitialmodel& model;
        bool video;
    } rows[] = {{"Duxel", st.Duxel, false}, {"Pravo", st.Pravo, true}, {"Marcato", st.Marcato, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const tinitialmodel& m = r.model;
        EXPECT_EQ(m.IsUseInit, 0);
        EXPECT_EQ(m.VGA0, 0);
        EXPECT_EQ(m.VGA1, 0);
        EXPECT_EQ(m.OutputResolutionMode, 0);
        EXPECT_EQ(m.VideoStandard, 0);
        EXPECT_EQ(m.ImbededUseLastFile, 0);
        EXPECT_EQ(m.FilePath, "");
        EXPECT_EQ(m.SUBVGA0, 41);
        EXPECT_EQ(m.SUBVGA1, 42);
        if (r.video) {
            EXPECT_EQ(m.Video0, 1);
            EXPECT_EQ(m.Video1, 1);
        }
    }
    EXPECT_EQ(st.Sorel.IsUseInit, 0);
    EXPECT_EQ(st.Sorel.Input0, 0);
    EXPECT_EQ(st.Sorel.Input1, 1);
    EXPECT_EQ(st.Sorel.Input2, 2);
    EXPECT_EQ(st.Sorel.Input3, 3);
    EXPECT_EQ(st.Sorel.OutputResolutionMode, 0);
    EXPECT_EQ(st.Sorel.VideoStandard, 0);
    EXPECT_EQ(st.Sorel.ImbededUseLastFile, 0);
    EXPECT_EQ(st.Sorel.FilePath, "");
}

// A record whose Module.sys did not pass at start-up gets the system-file defaults (signal detection on,
// every gamma byte 0x17, the last tally byte 64) and keeps the tally table that synchronisation gave it;
// one whose Module.sys passed keeps its values. A RUV-8004's safe areas become the whole picture either
// way.
TEST_F(LatestLoad, WithoutItsModuleSysARecordGetsTheSystemFileDefaults) {
    for (BYTE passed : {0, 1}) {
        SCOPED_TRACE(int(passed));
        SetUp();
        Link(1);
        tmodule& m = G_Module[1][2];
        m.I_Style = 15;
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
        m.SystemInfoLoaded = passed;
        std::memset(m.B_Tally_Table, 7, sizeof m.B_Tally_Table);
        std::memset(m.B_Gamma, 0x44, sizeof m.B_Gamma);
        m.B_TallyExtra[0] = 0x33;
        m.I_DetectSignal = 0;
        G_FoundID[1][G_FoundCount[1]++] = 2;
        ASSERT_TRUE(app.LoadLatestPresets());
        EXPECT_EQ(m.I_DetectSignal, passed ? 0 : 1);
        EXPECT_EQ(m.B_TallyExtra[0], passed ? 0x33 : 64);
        for (int sid = 0; sid < kOutputs; ++sid)
            for (int k = 0; k < 20; ++k)
                EXPECT_EQ(m.B_Tally_Table[sid][k], 7) << sid << " " << k;
        for (int sid = 0; sid < kOutputs; ++sid)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(m.B_Gamma[sid][k], passed ? 0x44 : 0x17) << sid << " " << k;
        for (int i = 0; i < 4; ++i) {
            const short* area = m.B_Image[0][i].I_CropKey.Values;
            EXPECT_EQ(area[0], 0) << i;
            EXPECT_EQ(area[1], 4095) << i;
            EXPECT_EQ(area[2], 0) << i;
            EXPECT_EQ(area[3], 4095) << i;
        }
        TearDown();
    }
}

// The module-file and tally defaults of a module without "Latest", by family: the DCLK shift table (its
// 40 file entries 19), the older tally command's values, the GPI colours with the flash switch and the
// event table in its factory order on the member's sub-ID.
TEST_F(LatestLoad, AModuleWithoutLatestGetsItsTallyAndDCLKDefaults) {
    static const BYTE kOrder[20] = {0, 8, 1, 12, 16, 2, 9, 3, 13, 17, 4, 10, 5, 14, 18, 6, 11, 7, 15, 19};
    struct Case {
        int type, sid, outputs;
        bool table, lastByte, dclk;
    } cases[] = {{13, 0, 1, true, true, true},   // the RUV families
                 {14, 0, 1, false, false, true}, // RUV_1d: the last tally byte kept, no table
                 {16, 1, 2, true, true, false}}; // RUV-8016: its member's output only
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SetUp();
        Link(1);
        tmodule& m = Found(1, 3, c.type, c.sid, c.outputs);
        const int s = c.sid;
        m.I_IsShow[s] = 1;
        m.I_IsBorderTally[s] = 1;
        m.B_IsFlash[s] = 1;
        m.B_TallyExtra[s] = 0x33;
        std::memset(m.B_Tally_Table, 7, sizeof m.B_Tally_Table);
        std::memset(m.B_DCLKShift, 0x22, sizeof m.B_DCLKShift);
        m.B_CanvasOddWidth[s] = m.B_CanvasOddHeight[s] = 1;
        ASSERT_TRUE(app.LoadLatestPresets());
        ASSERT_EQ(G_LatestMissing[1][3], 1);

        EXPECT_EQ(m.I_IsShow[s], 0);
        EXPECT_EQ(m.I_IsBorderTally[s], 0);
        EXPECT_EQ(std::memcmp(m.B_TallyColor[s], "\xFF\xFF\xFF", 3), 0);
        EXPECT_EQ(m.B_TallyExtra[s], c.lastByte ? 128 : 0x33);
        if (c.table) {
            EXPECT_EQ(std::memcmp(m.B_Tally_Table[s], kOrder, 20), 0);
            EXPECT_EQ(std::memcmp(m.B_GPILableColor[s], "\xFF\xFF\x00", 3), 0);
            EXPECT_EQ(std::memcmp(m.B_GPIBorderColor[s], "\xFF\xFF\xFF", 3), 0);
            EXPECT_EQ(m.B_IsFlash[s], 0);
        } else {
            EXPECT_EQ(m.B_Tally_Table[s][1], 7);
            EXPECT_EQ(m.B_IsFlash[s], 1);
        }
        if (s != 0) {
            EXPECT_EQ(m.B_Tally_Table[0][1], 7) << "the other output keeps its table";
        }
        for (int k = 0; k < 100; ++k)
            EXPECT_EQ(m.B_DCLKShift[k], c.dclk && k < 40 ? 19 : 0x22) << k;
        if (c.type == 16) {
            // The defaults put in mode 0 (1024x768, 4:3), from which the output check derives the
            // canvas: on the 800 x 800 screen 400 x 300, snapped to 26 x 26: 390 x (390 / 4 x 3 = 291).
            ASSERT_EQ(G_ScreenWidth, 800);
            ASSERT_EQ(G_ScreenHeight, 800);
            EXPECT_EQ(m.B_OutputSize[s].width, 1024);
            EXPECT_EQ(m.B_OutputAspect[s].x, 4);
            EXPECT_EQ(m.B_CanvasOddWidth[s], 0);
            EXPECT_EQ(m.B_CanvasOddHeight[s], 1);
        }
        TearDown();
    }
}

} // namespace

} // namespace latest_presets_tests
