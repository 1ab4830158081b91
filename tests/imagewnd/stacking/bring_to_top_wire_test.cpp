// Bringing images up on the wire of an emulated board: every frame is compared with the frame the
// same library call makes on a twin link.
#include <functional>

#include "../image_wnd_fixture.h"
#include "common/twin_link.h"
#include "controlwnd/trace_capture.h"
#include "guikit/mouse.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/name_tables.h"
#include "zolemu/emulator.h"

namespace imagewnd_test::bring_to_top_wire_tests {
namespace {

// Drives BringToTop, ApplyLayerOrder and RaiseInLayerOrder on image windows of kLink and checks
// what they leave behind: the bytes the emulated board received, the module's stored layer list
// and top image, and the stacking on the canvas. A test builds its module first and then acts on a
// window; ExpectFrames makes the expected library calls on the twin net and compares the raw
// records of both boards. The comparison does not clear the records, so a second ExpectFrames in
// the same test still covers the frames of the first.
constexpr int kWaitMs = 3000;

class StackWire : public ImageWndTest, public TwinLinks {
  protected:
    void SetUp() override {
        ImageWndTest::SetUp();
        // A failed ASSERT in SetUp makes gtest skip the test body but still run TearDown, so
        // CloseTwinLinks is called after a failed open as well.
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        G_ProductMode = 0;
        ResetGroupLayoutState();
        ImageWndTest::TearDown();
    }
    // Leaves the test with layer list 0 to 7, image 0 as the stored top and no records on the
    // board. A test that needs another list or top must set it after this call, which overwrites
    // both.
    tmodule& Module(int type, int images, int subType = 6, DWORD bios = 0x20120101) {
        tmodule& m = Add(0, type, images, subType, bios);
        // The twin net has its own style and BIOS tables; they get the module's values so that
        // both nets describe the same board when their frames are compared.
        twin.m_Style[0] = static_cast<BYTE>(type);
        twin.m_BIOSver[0] = twin.m_OSDBIOSver[0] = bios;
        m.B_OutputMode[0] = 3;
        Create(0);
        for (int k = 0; k < 8; ++k)
            m.B_LayerOrder[k] = static_cast<BYTE>(k);
        m.B_WndTop_ZOL4x[0] = 0;
        emu.ClearRecords();
        return m;
    }
    // The frames the board received equal those of `expected` on the twin (none when it sends none).
    void ExpectFrames(const std::function<void(CZOL_Net&)>& expected) {
        expected(twin);
        twinEmu.WaitFrames(twinEmu.Frames().empty() ? 0 : 1, 500);
        // Asks for one frame more than the twin received, so a correct run waits out the timeout
        // and a surplus frame has time to arrive and break the comparison. With two expected
        // frames it waits for three; with none it waits for one, with the shorter timeout.
        emu.WaitFrames(twinEmu.Frames().size() + 1, twinEmu.Frames().empty() ? 300 : 800);
        EXPECT_EQ(Raw(emu), Raw(twinEmu));
    }
    W_ImageWnd* Wnd(int image) { return G_pImageWnd[kLink][0][0][image]; }
    // Image numbers in canvas order, topmost first; canvas children that are not among the first
    // `count` images are left out.
    std::vector<int> Canvas(int count) {
        std::vector<int> out;
        for (CWnd* w : guikit::ZOrder(canvas.get()))
            for (int i = 0; i < count; ++i)
                if (w == Wnd(i)) out.push_back(i);
        return out;
    }
};

TEST_F(StackWire, SendsOnlyWhenTheTopImageChanges) {
    tmodule& m = Module(17, 8);
    TraceCapture trace;
    Wnd(2)->BringToTop(1);
    Wnd(2)->BringToTop(1);
    // One frame for two calls: the first stores 2 as the top image and the second finds it already
    // there.
    ExpectFrames([&](CZOL_Net& t) { t.ZOL_BringToTop(0, G_OutputModeCode[3], 2, 0); });
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 2);
    // Image 2 brings its partner 3 along: pair 2/3 moves ahead of 0/1, while 4 to 7 keep their
    // places.
    EXPECT_EQ(Canvas(8), (std::vector<int>{2, 3, 0, 1, 4, 5, 6, 7}));
    guikit::ProcessEvents(50);
    // The trace counts images from 1, so canvas order 2, 3, 0, 1 reads 3 4 1 2.
    EXPECT_TRUE(trace.Has("Top Wnd 3 4 1 2 5 6 7 8"));
}

TEST_F(StackWire, SendModeZeroSendsNothing) {
    tmodule& m = Module(17, 8);
    Wnd(6)->BringToTop(0);
    ExpectFrames([](CZOL_Net&) {});
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 6);
    // Image 6 leads its pair, that pair goes ahead of 4/5, and those four go ahead of 0 to 3.
    // Stacking and stored top change although no frame is sent.
    EXPECT_EQ(Canvas(8), (std::vector<int>{6, 7, 4, 5, 0, 1, 2, 3}));
}

TEST_F(StackWire, PlainRaiseForOtherFamilies) {
    tmodule& m = Module(13, 4);
    Wnd(1)->BringToTop(1);
    ExpectFrames([&](CZOL_Net& t) { t.ZOL_BringToTop(0, G_OutputModeCode[3], 1, 0); });
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 1);
    EXPECT_EQ(Canvas(4).front(), 1);
}

TEST_F(StackWire, TeqModuleReturnsAtOnce) {
    tmodule& m = Module(19, 1);
    Wnd(0)->BringToTop(1);
    // Image 0 is already the stored top in the first call, which alone could explain the silence.
    // With 5 stored the top differs, so the second call would send a frame or store 0 if it went
    // any further.
    m.B_WndTop_ZOL4x[0] = 5;
    Wnd(0)->BringToTop(1);
    ExpectFrames([](CZOL_Net&) {});
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 5);
}

// Sub-type 7 with the full-screen image behind the group: send mode 1 sends every listed image,
// send mode 2 only the image brought up.
class FullScreenSendMode : public StackWire, public ::testing::WithParamInterface<int> {};

TEST_P(FullScreenSendMode, SubTypeSevenCase) {
    const int mode = GetParam();
    tmodule& m = Module(17, 8, 7);
    m.B_GroupIndex[0] = 3;
    G_GroupLayoutFullScreen[3] = 1;
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 2;
    Wnd(1)->BringToTop(mode);
    ExpectFrames([&](CZOL_Net& t) {
        // Images 1 and 0 are written over slots 4 and 5 and so occur twice. Going from slot 7 down
        // without image 2, mode 1 sends 7, 6, 0, 1, 3, 1, 0 and mode 2 sends 1, 1.
        const int order[8] = {0, 1, 2, 3, 1, 0, 6, 7};
        for (int k = 7; k >= 0; --k)
            if (order[k] != 2 && (mode == 1 || order[k] == 1))
                t.ZOL_BringToTop(0, G_OutputModeCode[3], order[k], 0);
    });
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 0) << "the case ends without the tail";
}

INSTANTIATE_TEST_SUITE_P(Modes, FullScreenSendMode, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == 1 ? std::string("Every") : std::string("OnlyThis");
                         });

TEST_F(StackWire, LayerLockKeepsListAndModule) {
    G_ProductMode = 2;
    tmodule& m = Module(17, 8, 6, 0x20130610);
    // Product mode 2 alone does not lock the list: ProductModeTwoMovesToFrontOfTopQuad runs in the
    // same mode with an earlier BIOS date and without setting this bit, and there the list
    // changes.
    m.B_ExtOutput[4] = 0x40;
    Wnd(6)->BringToTop(1);
    ExpectFrames([](CZOL_Net&) {});
    EXPECT_EQ(m.B_LayerOrder[0], 0);
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 0);
    EXPECT_EQ(Canvas(8), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7})) << "restacked in the kept order";

    // Inside a group full screen nothing happens.
    m.B_GroupIndex[0] = 2;
    G_GroupFullScreen[2] = 1;
    // Puts 7 in front beforehand, because another restack in the kept order would bring 0 to the
    // front and so show up in the check below.
    Wnd(7)->BringWindowToTop();
    Wnd(6)->BringToTop(1);
    ExpectFrames([](CZOL_Net&) {});
    EXPECT_EQ(Canvas(8).front(), 7);
}

TEST_F(StackWire, ProductModeTwoMovesToFrontOfTopQuad) {
    G_ProductMode = 2;
    tmodule& m = Module(17, 8, 6, 0x20120101);
    Wnd(3)->BringToTop(1);
    ExpectFrames([&](CZOL_Net& t) { t.ZOL_BringToTop(0, G_OutputModeCode[3], 3, 0); });
    // Image 3 moves alone and 0, 1, 2 shift back one slot; its partner 2 does not come along as in
    // the pair moves of the other tests.
    EXPECT_EQ(std::vector<int>(m.B_LayerOrder, m.B_LayerOrder + 8),
              (std::vector<int>{3, 0, 1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(Canvas(8), (std::vector<int>{3, 0, 1, 2, 4, 5, 6, 7}));
}

// Stored slots that are no image of the output are passed over when restacking.
TEST_F(StackWire, StoredSlotsOutsideTheOutputAreSkipped) {
    tmodule& m = Module(17, 4, 2);
    // Four images use slots 0 to 3. Walking from slot 3 down gives 3, then 9, which is passed over
    // and traced, then 1 and 0, hence three frames.
    const BYTE stored[8] = {0, 1, 9, 3, 200, 5, 6, 7};
    std::copy(stored, stored + 8, m.B_LayerOrder);
    TraceCapture trace;
    Wnd(0)->ApplyLayerOrder(1);
    ExpectFrames([&](CZOL_Net& t) {
        t.ZOL_BringToTop(0, G_OutputModeCode[3], 3, 0);
        t.ZOL_BringToTop(0, G_OutputModeCode[3], 1, 0);
        t.ZOL_BringToTop(0, G_OutputModeCode[3], 0, 0);
    });
    EXPECT_EQ(Canvas(4).front(), 0);
    guikit::ProcessEvents(50);
    EXPECT_TRUE(trace.Has("layer entry 9 out of range"));
}

// RaiseInLayerOrder sends each restacked image and restacks the other members of the group on
// their own links.
TEST_F(StackWire, BottomRuleSendsEveryImageAndRestacksTheGroup) {
    tmodule& m = Module(17, 4, 2);
    tmodule& other = Add(1, 17, 2, 0);
    twin.m_Style[1] = 17;
    Create(1);
    // Set after Create(1), so the second module starts with image 1 in front; its restack
    // therefore sends 0 first and 1 last.
    other.B_LayerOrder[0] = 1;
    other.B_LayerOrder[1] = 0;
    m.B_GroupIndex[0] = 5;
    ResetGroupTable();
    SetGroupMember(5, 0, 0, kLink);
    SetGroupMember(5, 1, 0, kLink);
    // Create(1) ran after Module had cleared the records, so they are cleared once more before the
    // call under test.
    emu.ClearRecords();
    Wnd(0)->RaiseInLayerOrder(0);
    ExpectFrames([&](CZOL_Net& t) {
        // The new list 2, 3, 1, 0 is sent from its last slot to its first, which leaves image 2
        // raised last and on top.
        for (int image : {0, 1, 3, 2})
            t.ZOL_BringToTop(0, G_OutputModeCode[3], image, 0);
        t.ZOL_BringToTop(1, G_OutputModeCode[0], 0, 0);
        t.ZOL_BringToTop(1, G_OutputModeCode[0], 1, 0);
    });
    EXPECT_EQ(std::vector<int>(m.B_LayerOrder, m.B_LayerOrder + 4), (std::vector<int>{2, 3, 1, 0}));
    // TearDown resets the group layout state but not the member table, so this test empties the
    // table itself.
    ResetGroupTable();
}

} // namespace
} // namespace imagewnd_test::bring_to_top_wire_tests
