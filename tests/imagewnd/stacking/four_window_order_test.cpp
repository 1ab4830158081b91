// The four-window family: "Order (To Back)" and the pair restack on the wire of an emulated board.
#include <functional>

#include "../image_wnd_fixture.h"
#include "common/twin_link.h"
#include "guikit/mouse.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/name_tables.h"
#include "startup/detection_state.h"
#include "zolemu/emulator.h"

namespace imagewnd_test::four_window_order_tests {
namespace {

// Checks how OnOrderToBack toggles an image between back and front, and how RaiseOutputImages
// restacks the output from its stored pairs. Module sets up a four-image module with known pair
// fields and enters it in the found list; a test then acts on a window and compares frames, fields
// and canvas order. ExpectFrames empties the records of both boards after comparing, so successive
// steps of one test are checked separately. In the pair fields the last entry is the topmost one.
constexpr int kWaitMs = 3000;

class FourWindow : public ImageWndTest, public TwinLinks {
  protected:
    void SetUp() override {
        ImageWndTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
        // Module appends to this list through the count, so a count left over from another test
        // would put its entries in the wrong slots.
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_IsSystem_agi = 0;
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_IsSystem_agi = 0;
        ResetGroupTable();
        ResetGroupLayoutState();
        ImageWndTest::TearDown();
    }
    tmodule& Module(int id, int type = 8) {
        tmodule& m = Add(id, type, 4);
        twin.m_Style[id] = static_cast<BYTE>(type);
        twin.m_BIOSver[id] = twin.m_OSDBIOSver[id] = 0x20120101;
        m.B_OutputMode[0] = 2;
        // These values mean the canvas order 0, 1, 2, 3: {1, 0} puts image 0 over 1, {3, 2} puts 2
        // over 3, and the series {1, 0} puts pair 0/1 over pair 2/3.
        m.B_WndSeries_Slave1[0] = 1;
        m.B_WndSeries_Slave1[1] = 0;
        m.B_WndSeries_Slave2[0] = 3;
        m.B_WndSeries_Slave2[1] = 2;
        m.B_SlaveSeries[0] = 1;
        m.B_SlaveSeries[1] = 0;
        Create(id);
        G_FoundID[kLink][G_FoundCount[kLink]++] = id;
        return m;
    }
    void ExpectFrames(const std::function<void(CZOL_Net&)>& expected) {
        expected(twin);
        twinEmu.WaitFrames(twinEmu.Frames().empty() ? 0 : 1, 500);
        // One frame more than expected is requested, so the wait lasts long enough for a surplus
        // frame to arrive and be noticed.
        emu.WaitFrames(twinEmu.Frames().size() + 1, twinEmu.Frames().empty() ? 300 : 800);
        EXPECT_EQ(Raw(emu), Raw(twinEmu));
        emu.ClearRecords();
        twinEmu.ClearRecords();
    }
    W_ImageWnd* Wnd(int id, int image) { return G_pImageWnd[kLink][id][0][image]; }
    std::vector<int> Canvas(int id) {
        std::vector<int> out;
        for (CWnd* w : guikit::ZOrder(canvas.get()))
            for (int i = 0; i < 4; ++i)
                if (w == Wnd(id, i)) out.push_back(i);
        return out;
    }
    static std::vector<int> Fields(const tmodule& m) {
        return {m.B_WndSeries_Slave1[0], m.B_WndSeries_Slave1[1], m.B_WndSeries_Slave2[0],
                m.B_WndSeries_Slave2[1], m.B_SlaveSeries[0],      m.B_SlaveSeries[1]};
    }
    // Matches the output mode 2 that Module stores; the two must change together or the expected
    // raises carry another code.
    const int code = G_OutputModeCode[2];
};

TEST_F(FourWindow, ToBackAndFrontAgain) {
    tmodule& m = Module(0);
    emu.ClearRecords();
    Wnd(0, 1)->OnOrderToBack();
    ExpectFrames([&](CZOL_Net& t) {
        t.Overlay(0, 2);
        t.PLOX_BringToBottom(0, 1, 1);
    });
    EXPECT_EQ(m.B_Image[0][1].I_ToBack, 1);
    EXPECT_EQ(Fields(m), (std::vector<int>{1, 0, 3, 2, 0, 1})) << "image 0 tops pair 0/1, pair 2/3 on top";
    EXPECT_EQ(m.B_OutputState[0], 2);

    // The same command on an image already at the back brings it to the front again.
    Wnd(0, 1)->OnOrderToBack();
    ExpectFrames([&](CZOL_Net& t) {
        t.Overlay(0, 3);
        t.PLOX_BringToBottom(0, 1, 0);
        t.ZOL_BringToTop(0, code, 1, 0);
        t.ZOL_BringToTop(0, code, 1, 0);
    });
    EXPECT_EQ(m.B_Image[0][1].I_ToBack, 0);
    // Slave1 {0, 1} now puts image 1 over 0, and the series {1, 0} puts that pair over 2/3, which
    // gives the canvas order 1, 0, 2, 3.
    EXPECT_EQ(Fields(m), (std::vector<int>{0, 1, 3, 2, 1, 0}));
    EXPECT_EQ(Canvas(0), (std::vector<int>{1, 0, 2, 3}));
}

TEST_F(FourWindow, SecondImageToBackReleasesTheFirst) {
    tmodule& m = Module(0);
    Wnd(0, 1)->OnOrderToBack();
    // The first call is only preparation here; without this its frames would count against the
    // expected ones.
    emu.ClearRecords();
    Wnd(0, 2)->OnOrderToBack();
    ExpectFrames([&](CZOL_Net& t) {
        // The image at the back is released before the new one goes down, so one image at a time
        // has I_ToBack set.
        t.PLOX_BringToBottom(0, 1, 0);
        t.ZOL_BringToTop(0, code, 0, 0);
        t.Overlay(0, 2);
        t.PLOX_BringToBottom(0, 2, 1);
    });
    EXPECT_EQ(m.B_Image[0][1].I_ToBack, 0);
    EXPECT_EQ(m.B_Image[0][2].I_ToBack, 1);
    // Image 1 is released without regaining the top of its pair: 0 stays over 1. Image 3 now lies
    // over 2, and pair 0/1 is back on top.
    EXPECT_EQ(Fields(m), (std::vector<int>{1, 0, 2, 3, 1, 0}));
}

// In group mode the front image goes full screen across the group, and every found module gets
// its overlay mode with bit 7 kept.
TEST_F(FourWindow, GroupModeFullScreenAndOverlayModes) {
    tmodule& m = Module(0);
    tmodule& other = Module(1);
    // Image 3 starts at the back, so the first command below brings it to the front and enters
    // full screen, and the second one undoes that.
    m.B_Image[0][3].I_ToBack = 1;
    other.B_OutputState[0] = 0x81;
    m.B_GroupIndex[0] = other.B_GroupIndex[0] = 0;
    SetGroupMember(0, 0, 0, kLink);
    SetGroupMember(0, 1, 0, kLink);
    G_CurGroup.current = 0;
    G_IsSystem_agi = 1;
    emu.ClearRecords();
    Wnd(0, 3)->OnOrderToBack();
    ExpectFrames([&](CZOL_Net& t) {
        t.Tessel_Set_FullScreen(0, 3, 0);
        t.Overlay(0, 3);
        // Bit 7 of the old state 0x81 is kept and the rest replaced by mode 3, giving 0x83; the
        // second command gives 0x82 the same way.
        t.Overlay(1, 0x83);
        t.PLOX_BringToBottom(0, 3, 0);
        t.ZOL_BringToTop(0, code, 3, 0);
        t.ZOL_BringToTop(0, code, 3, 0);
    });
    EXPECT_EQ(G_GroupFullScreen[0], 1);
    EXPECT_EQ(other.B_OutputState[0], 0x83);
    // The other member's window is hidden while image 3 fills the group and shown again once full
    // screen ends.
    EXPECT_FALSE(Wnd(1, 0)->IsWindowVisible());

    Wnd(0, 3)->OnOrderToBack();
    ExpectFrames([&](CZOL_Net& t) {
        t.Tessel_Set_FullScreen(0, 255, 0);
        t.Overlay(0, 2);
        t.Overlay(1, 0x82);
        t.PLOX_BringToBottom(0, 3, 1);
    });
    EXPECT_EQ(G_GroupFullScreen[0], 0);
    EXPECT_EQ(other.B_OutputState[0], 0x82);
    EXPECT_TRUE(Wnd(1, 0)->IsWindowVisible());
}

// The pair restack: pair 2/3 on top with image 3 its top, then image 2 over it on the module.
TEST_F(FourWindow, RaiseOutputImagesRestacksThePairs) {
    tmodule& m = Module(0);
    // Series {0, 1} puts pair 2/3 on top and Slave2 {2, 3} puts image 3 over 2. Slave1 keeps 0
    // over 1 from Module, so the canvas must read 3, 2, 0, 1, while the board gets a single raise
    // for image 3.
    m.B_SlaveSeries[0] = 0;
    m.B_SlaveSeries[1] = 1;
    m.B_WndSeries_Slave2[0] = 2;
    m.B_WndSeries_Slave2[1] = 3;
    emu.ClearRecords();
    Wnd(0, 0)->RaiseOutputImages(kLink, 0, 0, 1);
    ExpectFrames([&](CZOL_Net& t) { t.ZOL_BringToTop(0, code, 3, 0); });
    EXPECT_EQ(Canvas(0), (std::vector<int>{3, 2, 0, 1}));
}

} // namespace
} // namespace imagewnd_test::four_window_order_tests
