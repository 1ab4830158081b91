// The small grids posted to a real control window: the member walk, its filters and the member
// finishing steps, as frames at the emulated boards.
#include <cmath>
#include <sstream>
#include <utility>

#include "group_grids_fixture.h"
#include "moduledb/groups/group_layout_state.h"
#include "preset_file_reader.h"

namespace group_grids_test::small_grids_wire_tests {
namespace {

constexpr UINT k4x4 = 33036, k3x3 = 33104;

using SmallGrids = GroupGrids;

TEST_F(SmallGrids, TwoMembersFillRowsZeroAndOneOfOneGrid) {
    tmodule& a = Join(0, 13);
    tmodule& b = Join(1, 13);
    W_ControlWnd& w = Window();
    Post(k4x4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a.B_Image[0][i].I_CropGoalTopRate, 0, 0.01) << i;
        EXPECT_NEAR(b.B_Image[0][i].I_CropGoalTopRate, 0.25, 0.01) << i;
        EXPECT_NEAR(a.B_Image[0][i].I_CropGoalLeftRate, i * 0.25, 0.01) << i;
        EXPECT_NEAR(b.B_Image[0][i].I_CropGoalLeftRate, i * 0.25, 0.01) << i;
    }
    // Every open image went out as a window position, member 0 in the first row, 1 in the second.
    int rows[2] = {};
    for (const WindowFrame& f : Windows()) {
        ASSERT_LT(f.id, 2);
        EXPECT_NEAR(f.y, f.id * 270, 16) << "id " << f.id << " window " << f.window;
        ++rows[f.id];
    }
    EXPECT_EQ(rows[0], 4);
    EXPECT_EQ(rows[1], 4);
    ExpectInside(a, 0);
    ExpectIdle(w);
    EXPECT_TRUE(PanelRefreshed());
    guikit::SaveScreenshot(&w, "group_grid_4x4");
}

TEST_F(SmallGrids, AWindowInCropModeReentersItAndTheOutputsOthersLeaveIt) {
    tmodule& a = Join(0, 13);
    Join(1, 13);
    Window();
    for (int i : {0, 1})
        Wnd(0, i).m_IsCropMode = Wnd(0, i).m_IsCropWnd = 1;
    a.B_Image[0][0].I_IsCrop = 0;
    a.B_Image[0][1].I_IsCrop = 1;
    Post(k4x4);
    EXPECT_EQ(Wnd(0, 0).m_IsCropMode, 1);
    EXPECT_EQ(a.B_Image[0][0].I_IsCrop, 1);
    EXPECT_EQ(a.B_QuickCropMode, 1);
    EXPECT_EQ(Wnd(0, 1).m_IsCropMode, 0) << "the first window's quick crop ended it";
    EXPECT_EQ(Wnd(0, 1).m_IsCropWnd, 0);
    EXPECT_EQ(a.B_Image[0][1].I_IsCrop & 1, 0);
}

TEST_F(SmallGrids, Family8OddImagesAreSkippedAndClosed) {
    tmodule& m = Join(0, 8, 1024, 768);
    Window();
    Post(k4x4);
    EXPECT_EQ(m.B_Image[0][1].I_IsOpen, 0);
    EXPECT_EQ(m.B_Image[0][3].I_IsOpen, 0);
    // Images 0 and 2 take the first two cells; the odd ones did not count.
    EXPECT_NEAR(m.B_Image[0][0].I_CropGoalLeftRate, 0, 0.01);
    EXPECT_NEAR(m.B_Image[0][2].I_CropGoalLeftRate, 0.25, 0.01);
    EXPECT_NEAR(m.B_Image[0][2].I_CropGoalTopRate, 0, 0.01);
}

TEST_F(SmallGrids, OstrellFifthWindowCoversTheOutputAndFourPositionsGoOutAtOnce) {
    tmodule& m = Join(0, 18, 1920, 1080, 0x80);
    m.B_ImageCount[0] = 5;
    m.B_DVIFullScreen = 1;
    m.B_Image[0][2].I_IsOpen = 0;
    W_ControlWnd& w = Window();
    Post(k4x4);
    const timage& fifth = m.B_Image[0][4];
    EXPECT_EQ(fifth.I_CropGoalLeftRate, 0);
    EXPECT_EQ(fifth.I_CropGoalTopRate, 0);
    EXPECT_EQ(fifth.I_CropGoalRightRate, 1);
    EXPECT_EQ(fifth.I_CropGoalBottomRate, 1);
    // The windows moved without a position of their own; one Cadrane_Pos carries all four, the
    // closed image as 2, 1, -2, -1.
    EXPECT_TRUE(Windows().empty());
    ASSERT_EQ(CadraneCount(), 1);
    const std::vector<int> v = CadraneValues();
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(std::vector<int>(v.begin() + 8, v.begin() + 12), (std::vector<int>{2, 1, -2, -1}));
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
    EXPECT_NEAR(v[4], 480, 16); // image 1 in the second column
    for (int i : {0, 1, 3}) {
        EXPECT_LE(v[4 * i] + v[4 * i + 2], 1920) << i;
        EXPECT_LE(v[4 * i + 1] + v[4 * i + 3], 1080) << i;
    }
    ExpectIdle(w);
}

TEST_F(SmallGrids, OnlyTheCurrentModulesChainMoves) {
    tmodule& a = Join(0, 13);
    Join(1, 13).B_DVISwitch = 1; // a slave of 0
    tmodule& c = Join(2, 13);
    G_GroupName[0][0] = 0, G_GroupName[0][1] = 1, G_GroupName[0][2] = 2;
    G_GroupNameLen[0] = 3;
    G_GroupCircular[0] = 1;
    const double before = c.B_Image[0][1].I_CropGoalLeftRate;
    Window();
    Post(k4x4);
    for (const WindowFrame& f : Windows())
        EXPECT_NE(f.id, 2);
    EXPECT_EQ(c.B_Image[0][1].I_CropGoalLeftRate, before);
    EXPECT_NEAR(a.B_Image[0][1].I_CropGoalLeftRate, 0.25, 0.01);
    EXPECT_NEAR(G_Module[kLink][1].B_Image[0][0].I_CropGoalTopRate, 0.25, 0.01);
    G_GroupCircular[0] = 0;
}

TEST_F(SmallGrids, ProductMode2BracketsEachMemberWithFadeTime) {
    tmodule& cur = Join(0, 17);
    cur.B_FadeTime = 3;
    Join(1, 13);
    G_ProductMode = 2;
    W_ControlWnd& w = Window();
    Post(k4x4);
    const auto fade10 = TwinFrames([](CZOL_Net& t) { t.PLOX_Ali_FadeTime(0, 10); });
    const auto fade3 = TwinFrames([](CZOL_Net& t) { t.PLOX_Ali_FadeTime(0, 3); });
    EXPECT_EQ(Occurrences(fade10), 2);
    EXPECT_EQ(Occurrences(fade3), 2);
    // Member 1's windows go out between the second pair.
    const auto got = Raw(emu);
    std::vector<size_t> at10, at3, member1;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == fade10[0]) at10.push_back(i);
        if (got[i] == fade3[0]) at3.push_back(i);
        const auto& f = emu.Frames()[i];
        if (f.id == 1 && f.group == ctrl_zol::kGroupWindowPosition) member1.push_back(i);
    }
    ASSERT_EQ(at10.size(), 2u);
    ASSERT_EQ(at3.size(), 2u);
    ASSERT_FALSE(member1.empty());
    EXPECT_LT(at10[1], member1.front());
    EXPECT_GT(at3[1], member1.back());
    ExpectIdle(w);
}

TEST_F(SmallGrids, CurrentZOL8000WritesLatestOncePerMemberAndItHoldsTheLayout) {
    tmodule& cur = Join(0, 17);
    cur.MBStyle = 'z';
    cur.B_Clock[0].ClockFlags = 1;
    cur.B_OutputMode[0] = 13; // 1920 x 1080, the size the file is built for
    G_ZOLNet[kLink].m_BIOSver[0] = G_ZOLNet[kLink].m_MBDBIOSver[0] = 0x20120101;
    Join(1, 13);
    Join(2, 9, 1024, 768);
    Window();
    Post(k3x3);
    const auto one = TwinFrames([](CZOL_Net& t) {
        char name[] = "Latest";
        std::vector<char> data(64, 0);
        data[1] = 64;
        int length = 64;
        t.PLOX_ReadWriteFile(0, 0, name, data.data(), &length, 0);
    });
    int perWrite = 0;
    for (const auto& f : twinEmu.Frames())
        if (std::string(f.data.begin(), f.data.end()).find("Latest") != std::string::npos) ++perWrite;
    ASSERT_GT(perWrite, 0);
    EXPECT_EQ(LatestFrames(), 3 * perWrite);
    const auto file = store.File(0, "Latest");
    ASSERT_TRUE(file.has_value());
    const auto read = preset_file_reader::Read(*file, "zol8000");
    EXPECT_EQ(read.at("crc"), "ok");
    // The clock box follows the first image (at the top of the 3 x 3): its bottom 80 / H below the
    // image's top, then the clock window's repositioning stores the box again in its own output
    // pixels, the output height less 4.
    const double H = 1080, clockH = H - 4;
    const tclock& clock = cur.B_Clock[0];
    EXPECT_DOUBLE_EQ(clock.ClockRate[1], 0);
    EXPECT_NEAR(clock.ClockRate[3], std::trunc((0 + 80 / H) * clockH + 0.5) / clockH, 1e-12);
    // Its records hold the 3 x 3: image 1 in the second column, image 3 on the second row.
    const auto geo = [&](const std::string& rec) {
        std::istringstream in(read.count(rec) ? read.at(rec) : "");
        std::string word;
        int length = 0, x = -1, y = -1;
        in >> word >> length >> word >> x >> y;
        return std::pair<int, int>{x, y};
    };
    EXPECT_NEAR(geo("rec0").first, 0, 16);
    EXPECT_NEAR(geo("rec1").first, 640, 16);
    EXPECT_NEAR(geo("rec1").second, 0, 8);
    EXPECT_NEAR(geo("rec3").first, 0, 16);
    EXPECT_NEAR(geo("rec3").second, 360, 8);
}

TEST_F(SmallGrids, PendingLabelStatesAreSentInProductMode2) {
    tmodule& m = Join(0, 13);
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = 0x20150101;
    m.B_Image[0][1].I_AspectMode = 0x30; // pending, on
    m.B_Image[0][2].I_AspectMode = 0x20; // pending, off
    G_ProductMode = 2;
    Window();
    Post(k4x4);
    BYTE on[3] = {1, 0, 1}, off[3] = {2, 0, 0};
    EXPECT_EQ(Occurrences(TwinFrames([&](CZOL_Net& t) { t.RUV_ANY(0, 46, on, 1); })), 1);
    EXPECT_EQ(Occurrences(TwinFrames([&](CZOL_Net& t) { t.RUV_ANY(0, 46, off, 2); })), 1);
    EXPECT_EQ(m.B_Image[0][1].I_AspectMode & 0x20, 0);
    EXPECT_EQ(m.B_Image[0][1].I_AspectMode & 0x10, 0x10);
}

TEST_F(SmallGrids, EmptyGroupRunsOnlyTheFrame) {
    tmodule& m = Signalled(0, 13, 0, {1, 1, 1, 1});
    m.B_GroupIndex[0] = 0;
    G_GroupHeader.groupCount = 1;
    const double before = m.B_Image[0][0].I_CropGoalLeftRate;
    W_ControlWnd& w = Window();
    Post(k4x4);
    EXPECT_TRUE(Windows().empty());
    EXPECT_EQ(m.B_Image[0][0].I_CropGoalLeftRate, before);
    ExpectIdle(w);
    EXPECT_TRUE(PanelRefreshed());
}

TEST_F(SmallGrids, AnOutputWithoutSizeIsNotPlacedButStillFinished) {
    tmodule& a = Join(0, 13);
    tmodule& z = Join(1, 13);
    z.B_OutputSize[0] = {0, 0};
    z.B_Image[0][3].I_IsOpen = 0;
    const double before = z.B_Image[0][0].I_CropGoalLeftRate;
    W_ControlWnd& w = Window();
    Post(k4x4);
    EXPECT_EQ(z.B_Image[0][0].I_CropGoalLeftRate, before);
    // Its closed image is parked without a division by the width.
    EXPECT_EQ(z.B_Image[0][3].I_CropGoalRightRate, 0);
    EXPECT_NEAR(a.B_Image[0][3].I_CropGoalLeftRate, 0.75, 0.01);
    ExpectIdle(w);
}

} // namespace
} // namespace group_grids_test::small_grids_wire_tests
