// The group windows after a group preset load from the dialog: which image windows of the members
// are shown and which are raised, with an image sent to the back in each product mode and without
// one, and the link walk of a board of class 1.
#include <algorithm>
#include <string>
#include <vector>

#include "group_save_fixture.h"
#include "guikit/mouse.h"
#include "imagewnd/image_wnd.h"
#include "presets/group/group_load_steps.h"

namespace presets_test::group_load_windows_tests {
namespace {

constexpr int kA = 2, kB = 3, kC = 4;

class DialogWindows : public GroupSaveTest {
  protected:
    void SetUp() override {
        GroupSaveTest::SetUp();
        G_IsSystem_agi = 1;
        G_CurGroup.current = 0;
    }
    void TearDown() override {
        G_GroupFullScreen[0] = 0;
        G_ProductMode = 0;
        G_LinkInUse[kLink] = 0;
        GroupSaveTest::TearDown();
    }
    // Member id of group 0 with `images` image windows on output 0, those in `open` open.
    tmodule& Windowed(int id, int type, int images, std::vector<int> open, int boardClass = 3) {
        tmodule& m = Member(id, type, 0, 0, 0x20120101, boardClass);
        m.B_ImageCount[0] = static_cast<short>(images);
        m.B_WndTop_ZOL4x[0] = 0;
        m.B_BackImage = kImagesPerOutput;
        for (int i = 0; i < images; ++i) {
            m.B_Image[0][i].I_IsOpen = std::count(open.begin(), open.end(), i) ? 1 : 0;
            auto* w = new W_ImageWnd(G_pControlWnd, kLink, id, 0, i);
            w->ShowWindow(SW_SHOW);
        }
        return m;
    }
    // "id:image" of every shown image window of the modules, in module and image order.
    static std::vector<std::string> Shown(std::vector<int> ids) {
        std::vector<std::string> out;
        for (int id : ids)
            for (W_ImageWnd* w : G_pImageWnd[kLink][id][0])
                if (w && w->IsWindowVisible()) out.push_back(Name(w));
        return out;
    }
    // The image windows of the modules, topmost first.
    static std::vector<std::string> Stacking() {
        std::vector<std::string> out;
        for (CWnd* c : guikit::ZOrder(G_pControlWnd))
            if (auto* w = dynamic_cast<W_ImageWnd*>(c)) out.push_back(Name(w));
        return out;
    }
    static std::string Name(const W_ImageWnd* w) {
        return std::to_string(w->m_ModuleID) + ":" + std::to_string(w->m_Image);
    }
    static std::vector<std::string> Top(size_t n) {
        const auto all = Stacking();
        return {all.begin(), all.begin() + static_cast<long>(std::min(n, all.size()))};
    }
    void Walk() {
        G_V = {kLink, kA, 0};
        group_load::ShowWindowsAfterDialogMemberWalk(Panel(), kLink, 0);
        guikit::ProcessEvents(20);
    }
};

// Step 4, a group in full screen whose member A sends image 1 to the back and whose member B shows image
// 0 in full screen in front. Every mode shows the to-back image and the open ones, then raises A's
// current image (0); then, over the images (all of a group in full screen): product mode 0 raises the
// full-screen image in front, mode 2 every image not sent to the back in member order, and mode 1 as
// mode 2 while the to-back image hides the image its module keeps behind (B_BackImage, here 0). An image
// brought to the top takes its module's other windows up just below it.
struct ToBackCase {
    const char* name;
    int productMode;
    std::vector<std::string> shown, top;
};

class ToBack : public DialogWindows, public ::testing::WithParamInterface<ToBackCase> {};

TEST_P(ToBack, TheToBackImageIsShownAndTheModeRaisesTheRest) {
    const ToBackCase& c = GetParam();
    G_ProductMode = c.productMode;
    tmodule& a = Windowed(kA, 13, 2, {0});
    tmodule& b = Windowed(kB, 13, 2, {0});
    a.B_Image[0][1].I_ToBack = 1;
    a.B_BackImage = 0;
    b.B_Image[0][0].I_IsFullScreen = 1;
    G_GroupFullScreen[0] = 1;
    Walk();
    EXPECT_EQ(Shown({kA, kB}), c.shown);
    EXPECT_EQ(Top(c.top.size()), c.top);
    EXPECT_EQ(G_GroupFullScreen[0], 1) << "the member in full screen is in the group";
    EXPECT_EQ(G_V.G_nID, kB);
}

INSTANTIATE_TEST_SUITE_P(
    ProductModes, ToBack,
    ::testing::Values(ToBackCase{"Mode0", 0, {"2:0", "2:1", "3:0"}, {"3:0", "3:1", "2:0"}},
                      ToBackCase{"Mode1", 1, {"2:1", "3:0"}, {"3:1", "3:0", "2:0"}},
                      ToBackCase{"Mode2", 2, {"2:0", "2:1", "3:0"}, {"3:1", "3:0", "2:0"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Step 4 outside full screen: only the images that are not open are walked, so product mode 2 raises
// B's closed image 0 (above its image 1, which was made later and lay above it). The final selection of
// the first member re-lays it out on top.
TEST_F(DialogWindows, OutsideFullScreenTheToBackWalkTakesTheClosedImagesOnly) {
    tmodule& a = Windowed(kA, 13, 2, {0, 1});
    Windowed(kB, 13, 2, {1});
    a.B_Image[0][1].I_ToBack = 1;
    a.B_WndTop_ZOL4x[0] = 1;
    G_ProductMode = 2;
    Walk();
    EXPECT_EQ(Shown({kA, kB}), (std::vector<std::string>{"2:0", "2:1", "3:1"}));
    EXPECT_EQ(Top(4), (std::vector<std::string>{"2:1", "2:0", "3:0", "3:1"}));
}

// Step 5, no image sent to the back.
TEST_F(DialogWindows, WithoutToBackTheOpenImagesShowOutsideFullScreen) {
    Windowed(kA, 13, 2, {0});
    Windowed(kB, 13, 2, {0, 1});
    tmodule& o = Windowed(kC, 18, 5, {0, 1, 2, 3, 4});
    o.B_DVIFullScreen = 1;
    o.B_SubType = 0x80;
    Walk();
    EXPECT_EQ(Shown({kA, kB, kC}),
              (std::vector<std::string>{"2:0", "3:0", "3:1", "4:0", "4:1", "4:2", "4:3"}))
        << "the Ostrell's cascade window stays hidden";
}

// In full screen: a four-window member shows its images while one of its first four is in full screen;
// the others show only their image in full screen.
TEST_F(DialogWindows, WithoutToBackAFullScreenGroupShowsItsFullScreenImages) {
    Windowed(kA, 13, 2, {0, 1});
    tmodule& b = Windowed(kB, 13, 2, {0, 1});
    tmodule& c = Windowed(kC, 9, 2, {0});
    b.B_Image[0][1].I_IsFullScreen = 1;
    c.B_Image[0][1].I_IsFullScreen = 1;
    G_GroupFullScreen[0] = 1;
    Walk();
    EXPECT_EQ(Shown({kA, kB, kC}), (std::vector<std::string>{"3:1", "4:0", "4:1"}));
    EXPECT_EQ(G_V.G_nID, kB) << "the first member in full screen in front";
}

// The link walk on a board of class 1: the first module with an image sent to the back (A) is raised and
// keeps its windows as they are; every other module not in full screen shows its open windows of the
// first four and hides the rest; the noted module is selected again.
TEST_F(DialogWindows, TheLinkWalkOfAClassOneBoardShowsTheOpenWindowsOfTheOthers) {
    G_MasterID[kLink] = kA; // the PC-connected module
    tmodule& a = Windowed(kA, 13, 2, {0}, 1);
    Windowed(kB, 13, 2, {1}, 1);
    Windowed(kC, 13, 2, {0}, 1);
    a.B_Image[0][1].I_ToBack = 1;
    group_load::ShowWindowsAfterDialogLinkWalk(Panel(), kLink, kC);
    guikit::ProcessEvents(20);
    EXPECT_EQ(Shown({kA, kB, kC}), (std::vector<std::string>{"2:0", "2:1", "3:1", "4:0"}));
    EXPECT_EQ(G_V.G_nID, kC);
}

} // namespace
} // namespace presets_test::group_load_windows_tests
