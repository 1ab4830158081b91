// The satellite windows after a restore from the backup: the other groups' hidden, the current
// group's shown as the first display shows them.
#include "control_wnd_fixture.h"
#include "controlwnd/restore_windows.h"
#include "controlwnd/satellite_windows.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"

namespace controlwnd_test::restore_windows_tests {
namespace {

class RestoreWindows : public ControlWndTest {
  protected:
    // Module 0 in group 0 with five images, module 1 in group 1 with two: image 0 open, the others
    // closed; module 0's image 1 in full screen.
    void SetUp() override {
        ControlWndTest::SetUp();
        for (int id : {0, 1}) {
            tmodule& m = Add(id, 17, 1, id == 0 ? 5 : 2);
            for (int i = 1; i < m.B_ImageCount[0]; ++i)
                m.B_Image[0][i].I_IsOpen = 0;
            m.B_GroupIndex[0] = static_cast<BYTE>(id);
            SetGroupMember(static_cast<BYTE>(id), static_cast<BYTE>(id), 0, kLink);
        }
        G_Module[kLink][0].B_Image[0][1].I_IsFullScreen = 1;
        G_IsSystem_agi = 1;
        Make();
        for (int id : {0, 1})
            for (int i : {0, 1})
                ASSERT_NE(Wnd(id, i), nullptr);
    }
    static W_ImageWnd* Wnd(int id, int image) { return G_pImageWnd[kLink][id][0][image]; }
    static void ShowAll() {
        for (int id : {0, 1})
            for (int i : {0, 1})
                Wnd(id, i)->ShowWindow(SW_SHOW);
    }
    static bool Visible(int id, int image) { return Wnd(id, image)->IsWindowVisible() != 0; }
};

TEST_F(RestoreWindows, OtherGroupsHiddenOwnGroupLeftAlone) {
    ShowAll();
    HideWindowsOutsideGroup(0);
    EXPECT_TRUE(Visible(0, 0));
    EXPECT_TRUE(Visible(0, 1));
    EXPECT_FALSE(Visible(1, 0));
    EXPECT_FALSE(Visible(1, 1));
}

TEST_F(RestoreWindows, NormalGroupShowsItsOpenImages) {
    ShowAll();
    ShowRestoredGroupWindows(1);
    EXPECT_TRUE(Visible(1, 0));
    EXPECT_FALSE(Visible(1, 1));
    EXPECT_TRUE(Visible(0, 1)) << "another group's windows are not touched";
}

TEST_F(RestoreWindows, FullScreenGroupShowsItsFullScreenImagesOnly) {
    ShowAll();
    G_GroupFullScreen[0] = 1;
    ShowRestoredGroupWindows(0);
    EXPECT_FALSE(Visible(0, 0));
    EXPECT_TRUE(Visible(0, 1));
}

// A five-input Ostrell in Cascade In mode keeps image window 4 of output 0 hidden.
TEST_F(RestoreWindows, OstrellCascadeWindowStaysHidden) {
    tmodule& m = G_Module[kLink][0];
    m.I_Style = 18;
    m.B_SubType = 0x80;
    m.B_DVIFullScreen = 1;
    m.B_Image[0][4].I_IsOpen = 1;
    W_ImageWnd* cascade = Wnd(0, 4);
    ASSERT_NE(cascade, nullptr);
    cascade->ShowWindow(SW_SHOW);
    ShowRestoredGroupWindows(0);
    EXPECT_FALSE(cascade->IsWindowVisible());
    EXPECT_TRUE(Visible(0, 0));
}

} // namespace
} // namespace controlwnd_test::restore_windows_tests
