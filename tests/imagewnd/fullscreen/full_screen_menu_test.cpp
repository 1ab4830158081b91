// What a full-screen toggle leaves in the main menu (the closing menu refresh), and the default
// layout a family-15 module with the kept frame gets back when its group leaves full screen.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../image_wnd_fixture.h"
#include "controlwnd/module_params_fixture.h"
#include "group_full_screen_fixture.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/name_tables.h"

namespace imagewnd_test::full_screen_menu_tests {
namespace {

using Frames = std::vector<std::vector<uint8_t>>;

// Layout 3, Layout 4 and Layout 7 of the older families; VGA to Background.
constexpr UINT kLayout3 = 32848, kLayout4 = 32860, kLayout7 = 32916, kVgaToBackground = 33113;

class FullScreenMenu : public GroupFullScreenFixture {
  protected:
    static bool Greyed(UINT id) {
        return (G_pControlWnd->m_MainMenu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    }
    // The states of the commands, greyed as 1.
    static std::vector<int> States(const std::vector<UINT>& ids) {
        std::vector<int> out;
        for (UINT id : ids)
            out.push_back(Greyed(id) ? 1 : 0);
        return out;
    }
};

// A four-window module alone: in full screen the layouts that would move the image are greyed, and
// Layout 7 while any module of the link is in full screen; leaving gives them back. The menu is
// refreshed first, so only the toggle's own refresh changes it.
TEST_F(FullScreenMenu, FourWindowModuleAloneGreysTheLayoutsWhileInFullScreen) {
    tmodule& m = Member(0, 8);
    m.B_GroupIndex[0] = 255;
    W_ControlWnd& w = Window();
    const std::vector<UINT> ids{kLayout3, kLayout4, kLayout7};
    w.RefreshMenuState(kLink, 0, 0);
    ASSERT_EQ(States(ids), (std::vector<int>{0, 0, 0}));
    Wnd(0, 0)->OnFullScreen();
    ASSERT_EQ(m.B_FullScreen[0], 1);
    EXPECT_EQ(States(ids), (std::vector<int>{1, 1, 1}));
    Wnd(0, 0)->OnFullScreen();
    ASSERT_EQ(m.B_FullScreen[0], 0);
    EXPECT_EQ(States(ids), (std::vector<int>{0, 0, 0}));
}

// A group of a family-15 and a family-13 module: the group full screen greys VGA to Background and
// Layout 7, leaving gives them back; the toggle returns the refresh's result.
TEST_F(FullScreenMenu, GroupToggleRefreshesTheMenuAndReturnsItsResult) {
    tmodule& a = Member(0, 15);
    Member(1, 13);
    W_ControlWnd& w = GroupView();
    const std::vector<UINT> ids{kVgaToBackground, kLayout7};
    w.RefreshMenuState(kLink, 0, 0);
    ASSERT_EQ(States(ids), (std::vector<int>{0, 0}));
    const int entered = Wnd(0, 1)->ToggleFullScreen(0);
    ASSERT_EQ(G_GroupFullScreen[kGroup], 1);
    ASSERT_EQ(a.B_FullScreen[0], 1);
    EXPECT_EQ(States(ids), (std::vector<int>{1, 1}));
    EXPECT_EQ(entered, w.RefreshMenuState(kLink, 0, 0));
    const int left = Wnd(0, 1)->ToggleFullScreen(0);
    ASSERT_EQ(G_GroupFullScreen[kGroup], 0);
    EXPECT_EQ(States(ids), (std::vector<int>{0, 0}));
    EXPECT_EQ(left, w.RefreshMenuState(kLink, 0, 0));
}

struct KeptFrameCase {
    const char* name;
    DWORD bios;
    BYTE optionBits;
    bool defaultLayout;
};

class KeptFrameLeave : public FullScreenMenu, public ::testing::WithParamInterface<KeptFrameCase> {};

// Leaving the group full screen, a family-15 module with the kept frame (firmware from 0x20070628,
// option bit 0x40) gets its default layout: its open images in quarters, on the canvas and on the
// module; without either its images go back to where they were.
TEST_P(KeptFrameLeave, DefaultLayoutOnlyWithTheKeptFrame) {
    const KeptFrameCase& c = GetParam();
    tmodule& a = Member(0, 15, 0, -1, c.bios);
    Member(1, 13);
    a.ModuleOptionBits() = c.optionBits;
    W_ControlWnd& w = GroupView();
    for (timage& im : a.B_Image[0])
        im.I_InputSize = {5000, 5000, 10, 10, 1}; // limits that keep the quarters
    std::vector<RECT> before(4);
    for (int i = 0; i < 4; ++i)
        Wnd(0, i)->GetWindowRect(&before[static_cast<size_t>(i)]);
    Wnd(0, 1)->ToggleFullScreen(0);
    ASSERT_EQ(a.B_FullScreen[0], 1);
    emu.ClearRecords();
    Wnd(0, 1)->ToggleFullScreen(0);
    ASSERT_EQ(a.B_FullScreen[0], 0);
    guikit::ProcessEvents(20);
    const RECT canvas = CanvasClientRect(*Wnd(0, 0));
    const int cw = canvas.right - canvas.left, ch = canvas.bottom - canvas.top;
    for (int i = 0; i < 4; ++i) {
        const timage& im = a.B_Image[0][i];
        RECT r{};
        Wnd(0, i)->GetWindowRect(&r);
        if (c.defaultLayout) {
            // Each image at its quarter's corner, in order, within the hardware grid's 16 output
            // pixels, sized by the family's limits inside the quarter.
            const double left = (i % 2) / 2.0, top = (i / 2) / 2.0;
            EXPECT_NEAR(im.I_CropGoalLeftRate, left, 0.01) << i;
            EXPECT_NEAR(im.I_CropGoalTopRate, top, 0.01) << i;
            EXPECT_GT(im.I_CropGoalRightRate, left + 0.25) << i;
            EXPECT_LE(im.I_CropGoalRightRate, left + 0.5 + 0.01) << i;
            EXPECT_GT(im.I_CropGoalBottomRate, top + 0.25) << i;
            EXPECT_LE(im.I_CropGoalBottomRate, top + 0.5 + 0.01) << i;
            POINT corner{r.left, r.top};
            w.ScreenToClient(&corner);
            EXPECT_NEAR(corner.x, canvas.left + static_cast<int>(left * cw), cw / 50 + 2) << i;
            // The window's top in its quarter's row (a label band may push it down).
            EXPECT_GE(corner.y, canvas.top + static_cast<int>(top * ch) - ch / 50 - 2) << i;
            EXPECT_LT(corner.y, canvas.top + static_cast<int>((top + 0.25) * ch)) << i;
        } else {
            EXPECT_NEAR(im.I_CropGoalTopRate, 0.1, 0.01) << i;
            EXPECT_NEAR(im.I_CropGoalBottomRate, 0.5, 0.01) << i;
            EXPECT_EQ(r.right - r.left,
                      before[static_cast<size_t>(i)].right - before[static_cast<size_t>(i)].left)
                << i;
        }
    }
    // Every image's quarter reached the module as its position.
    if (c.defaultLayout) {
        const Frames got = Settled(emu);
        PrimeTwin();
        for (int i = 0; i < 4; ++i) {
            const timage& im = a.B_Image[0][i];
            RECT d{}, crop{};
            ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                             im.I_CropGoalBottomRate, 1920, 1080, &d);
            ModuleRateToRect(kLink, 0, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                             im.I_CropSourceRightRate, im.I_CropSourceBottomRate, 1920, 1080, &crop);
            const int* off = a.B_InputOffset[0];
            const Frames one = FramesOf([&](CZOL_Net& t) {
                t.Tessel_Set_VideoPos(0, static_cast<unsigned char>(i), a.B_VideoStandard[0],
                                      G_OutputModeCode[a.B_OutputMode[0]], d.left, d.top, d.right, d.bottom,
                                      off[0], off[1], off[2], off[3], 0, crop.left, crop.top, crop.right,
                                      crop.bottom, 0, im.I_SDAspect, im.I_HDAspect, 0, im.PCAspectPair());
            });
            ASSERT_FALSE(one.empty());
            EXPECT_NE(std::find(got.begin(), got.end(), one.back()), got.end()) << "image " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Family15, KeptFrameLeave,
                         ::testing::Values(KeptFrameCase{"KeptFrameFrom", 0x20070628, 0x40, true},
                                           KeptFrameCase{"DayBefore", 0x20070627, 0x40, false},
                                           KeptFrameCase{"OptionBitClear", 0x20070628, 0x00, false}),
                         [](const ::testing::TestParamInfo<KeptFrameCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
} // namespace imagewnd_test::full_screen_menu_tests
