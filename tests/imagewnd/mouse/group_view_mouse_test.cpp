// Presses on image windows of a group shown on the control window: the Option panel follows the
// pressed module and output, the module layout window the committed move, and a pan behind a group's
// full-screen image puts that image back behind the group when the button is released.
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>

#include "../image_wnd_fixture.h"
#include "controlwnd/clock_wnd.h"
#include "controlwnd/layout_cell_stamps.h"
#include "controlwnd/module_params_fixture.h"
#include "imagewnd/mouse/mouse_support.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "platform/input.h"
#include "platform/size_move_loop.h"
#include "platform/timer_state.h"

namespace imagewnd_test::group_view_mouse_tests {
namespace {

constexpr int kGroup = 0;
using Frames = std::vector<std::vector<uint8_t>>;

class GroupMouse : public controlwnd_test::ModuleParams {
  protected:
    void TearDown() override {
        SetTestKeyState(VK_LBUTTON, std::nullopt);
        SetSizeMoveLoopObserver(nullptr);
        ModuleParams::TearDown();
        ResetLinkPictureValues();
        std::fill(std::begin(G_LinkInUse), std::end(G_LinkInUse), 0);
        G_IsSystem_agi = 0;
        G_ProductMode = 0;
        ResetGroupTable();
        ResetGroupLayoutState();
    }
    // Module id of that family on link 1 with `outputs` outputs, each a member of the group.
    tmodule& Member(int id, int type, int outputs = 1) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type, outputs);
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        for (int sid = 0; sid < outputs; ++sid) {
            m.B_GroupIndex[sid] = kGroup;
            m.B_FullScreenImage[sid] = kNoFullScreenImage;
            SetGroupMember(kGroup, static_cast<BYTE>(id), static_cast<BYTE>(sid), kLink);
            m.B_Image[sid][1].I_InputSize = {2000, 2000, 0, 0, 1.0}; // no size limits in the way
        }
        return m;
    }
    W_ControlWnd& GroupView() {
        G_IsSystem_agi = 1;
        G_LinkInUse[kLink] = 1;
        W_ControlWnd& w = Window();
        G_CurGroup.current = kGroup;
        guikit::ProcessEvents(20);
        return w;
    }
    static W_ImageWnd* Wnd(int id, int sid, int image) { return G_pImageWnd[kLink][id][sid][image]; }
    static QPoint ClientAt(CWnd* w, int x, int y) {
        POINT p{x, y};
        w->ClientToScreen(&p);
        return QPoint(p.x, p.y);
    }
    // A press at a window point (from its outer top-left), its move or sizing loop released at once
    // after `inLoop`; the number of loops run.
    int Press(
        W_ImageWnd* w, int x, int y, const std::function<void()>& inLoop = [] {}) {
        w->BringWindowToTop();
        const QPoint p = guikit::WindowPoint(w, x, y);
        int loops = 0;
        SetSizeMoveLoopObserver([&](CWnd& wnd) {
            ++loops;
            inLoop();
            QWindow* q = wnd.GetWidget()->window()->windowHandle();
            QTest::mouseRelease(q, Qt::LeftButton, Qt::NoModifier, q->mapFromGlobal(p));
        });
        guikit::MouseMove(w, p);
        guikit::MousePress(w, p);
        SetSizeMoveLoopObserver(nullptr);
        guikit::ProcessEvents(100);
        return loops;
    }
};

struct SelectCase {
    const char* name;
    int id, sid;
    bool frame;    // pressed on its right frame instead of its body
    int linkInUse; // G_LinkInUse of the link when pressed
    int selectedID, selectedSID;
};

class PanelSelection : public GroupMouse, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(PanelSelection, FollowsThePressedModuleAndOutput) {
    const SelectCase& c = GetParam();
    Member(0, 17, 2);
    tmodule& other = Member(1, 17);
    for (timage& im : other.B_Image[0]) { // below the first member's images
        im.I_CropGoalTopRate = 0.55;
        im.I_CropGoalBottomRate = 0.9;
    }
    GroupView();
    G_V = {kLink, 0, 0};
    W_ImageWnd* w = Wnd(c.id, c.sid, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsWindowVisible());
    G_LinkInUse[kLink] = c.linkInUse;
    RECT r{};
    w->GetWindowRect(&r);
    const int loops = Press(w, c.frame ? r.right - r.left - 1 : 30, 30);
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(G_V.G_nID, c.selectedID);
    EXPECT_EQ(G_V.G_nSID, c.selectedSID);
    if (std::string(c.name) == "BodyOfAnotherModule") {
        guikit::ProcessEvents(20);
        guikit::SaveScreenshot(G_pControlWnd, "image_wnd_press_selects_module");
        guikit::SaveScreenshot(G_pControlWnd->m_pOption, "image_wnd_press_selects_module_panel");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PanelSelection,
                         ::testing::Values(SelectCase{"BodyOfAnotherModule", 1, 0, false, 1, 1, 0},
                                           SelectCase{"FrameOfAnotherModule", 1, 0, true, 1, 1, 0},
                                           SelectCase{"BodyOfAnotherOutput", 0, 1, false, 1, 0, 1},
                                           SelectCase{"LinkNotShowingAGroup", 1, 0, false, 0, 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// A four-window module's body move (its commit does not go through the geometry hub) marks the module
// in the module layout window once the move loop ends; product modes 2 and 3 leave that window alone.
TEST_F(GroupMouse, BodyMoveMarksTheModuleInTheLayoutWindow) {
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        Member(0, 9);
        GroupView();
        ASSERT_NE(G_pControlWnd->m_pModuleLayoutWnd, nullptr);
        G_ProductMode = mode;
        std::optional<LayoutCellStamps> stamps;
        EXPECT_EQ(Press(Wnd(0, 0, 2), 30, 30, [&] { stamps.emplace(*G_pControlWnd->m_pModuleLayoutWnd); }),
                  1);
        ASSERT_TRUE(stamps);
        const std::vector<int> marked = stamps->Redrawn();
        EXPECT_EQ(marked.empty(), mode != 0);
        for (const int id : marked)
            EXPECT_EQ(id, 0);
        G_ProductMode = 0;
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
    }
}

// A pan while the group shows an image full screen behind the others: every 5 ms while the button is
// held, and at the release the first full-screen member's image goes to the bottom of its layer list
// and of the canvas, with nothing sent for it.
TEST_F(GroupMouse, PanBehindAGroupFullScreenPutsItsImageBackAtTheRelease) {
    tmodule& m = Member(0, 17);
    m.B_SubType = 3; // four images in one list
    Member(1, 17);
    GroupView();
    const BYTE order[8] = {2, 3, 0, 1, 4, 5, 6, 7}; // in pairs, the full-screen image on top
    std::copy(order, order + 8, m.B_LayerOrder);
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 2;
    m.B_Image[0][2].I_IsFullScreen = 1;
    G_GroupLayoutFullScreen[kGroup] = 1;
    W_ImageWnd* w = Wnd(0, 0, 1); // the current module's: the press selects nothing
    w->m_ismoveimage = 1;
    w->BringWindowToTop();
    emu.ClearRecords();
    SetTestKeyState(VK_LBUTTON, true);
    guikit::MouseMove(w, ClientAt(w, 30, 30));
    guikit::MousePress(w, ClientAt(w, 30, 30));
    guikit::MouseMove(w, ClientAt(w, 36, 33));
    EXPECT_EQ(TimerElapse(*w, kGroupLayerTimer), 5u);
    guikit::ProcessEvents(40);
    EXPECT_EQ(TimerElapse(*w, kGroupLayerTimer), 5u) << "set again while held";
    ASSERT_NE(m.B_LayerOrder[3], 2) << "the pan's own raise leaves the full-screen image above the bottom";
    SetTestKeyState(VK_LBUTTON, false);
    guikit::MouseRelease(w, ClientAt(w, 36, 33));
    ASSERT_TRUE(guikit::WaitFor([&] { return TimerElapse(*w, kGroupLayerTimer) == 0; }, 1000));
    EXPECT_EQ(m.B_LayerOrder[3], 2) << "the full-screen image at the bottom of its list";

    // On the canvas the module's windows follow the list, its first entry on top.
    std::vector<int> stacked;
    for (CWnd* c : guikit::ZOrder(G_pControlWnd))
        for (int i = 0; i < 4; ++i)
            if (c == Wnd(0, 0, i)) stacked.push_back(i);
    EXPECT_EQ(stacked, std::vector<int>(m.B_LayerOrder, m.B_LayerOrder + 4));
    const Frames got = Settled(emu);
    for (int i = 0; i < 4; ++i) {
        const Frames raise = FramesOf([&](CZOL_Net& t) { t.ZOL_BringToTop(0, G_OutputModeCode[0], i, 0); });
        EXPECT_EQ(std::count(got.begin(), got.end(), raise.front()), 0) << i;
    }
}

// A four-window module's move commit while its group shows full screen keeps the clock windows of
// family-15 members that stay in a group full screen (both clock flag bits) over the images.
TEST_F(GroupMouse, FourWindowMoveInAGroupFullScreenRaisesTheStayingClocks) {
    for (const BYTE groupFullScreen : {1, 0}) {
        SCOPED_TRACE(int(groupFullScreen));
        Member(0, 9);
        tmodule& clocked = Member(1, 15);
        clocked.B_Clock[0].ClockFlags = 3;
        GroupView();
        W_ClockWnd* clock = G_pClockWnd[kLink][1][0];
        ASSERT_NE(clock, nullptr);
        G_GroupFullScreen[kGroup] = groupFullScreen;
        EXPECT_EQ(Press(Wnd(0, 0, 2), 30, 30), 1);
        const std::vector<CWnd*> order = guikit::ZOrder(G_pControlWnd);
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.front() == clock, groupFullScreen == 1);
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
        ResetGroupLayoutState();
    }
}

} // namespace
} // namespace imagewnd_test::group_view_mouse_tests
