// "Bring clock,  logo or TEQ UI Window to Top": the members' clock windows and TEQ meter windows
// rise above a group full screen.
#include "../image_wnd_fixture.h"
#include "common/meter_windows.h"
#include "controlwnd/clock_wnd.h"
#include "guikit/mouse.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_host.h"

namespace imagewnd_test::overlay_raise_tests {
namespace {

// Checks that OnBringOverlaysToTop raises clock and meter windows over the image windows while
// their group is in full screen. SetUp puts two modules with clocks and one with four counting
// meters into group 7 and turns its full screen on; the tests then vary the meter count, the
// full-screen flag or a clock window before making the call. Results are read from the canvas
// order for the clocks and from the raise counters for the meters.
class OverlayRaise : public ImageWndTest {
  protected:
    void SetUp() override {
        ImageWndTest::SetUp();
        ResetGroupTable();
        Add(0, 15, 2).B_Clock[0].ClockFlags = 3;
        Add(1, 15, 2).B_Clock[0].ClockFlags = 1; // not kept over a group full screen
        tmodule& teq = Add(2, 19, 0);
        teq.B_TEQInNSid[0] = 0;
        for (int id : {0, 1}) {
            G_Module[kLink][id].B_GroupIndex[0] = 7;
            clocks[id] = new W_ClockWnd(canvas.get(), kLink, id, 0);
            G_pClockWnd[kLink][id][0] = clocks[id];
            SetGroupMember(7, static_cast<BYTE>(id), 0, kLink);
        }
        SetGroupMember(7, 2, 0, kLink);
        Create(0);
        for (int k = 0; k < 4; ++k)
            G_pTEQMeterWnd[kLink][2][0][k] = std::make_unique<CountingMeter>();
        G_IsSystem_agi = 1;
        G_LinkInUse[kLink] = 1;
        G_GroupFullScreen[7] = 1;
    }
    void TearDown() override {
        for (auto& w : G_pTEQMeterWnd[kLink][2][0])
            w.reset();
        for (int id : {0, 1}) {
            // MissingClockWindowIsPassedOver sets its pointer to null after deleting the window,
            // so this delete does nothing for it.
            delete clocks[id];
            G_pClockWnd[kLink][id][0] = nullptr;
        }
        G_IsSystem_agi = 0;
        G_LinkInUse[kLink] = 0;
        ResetGroupTable();
        ResetGroupLayoutState();
        ImageWndTest::TearDown();
    }
    void SetMeterCount(int count) {
        auto& header = G_pTEQMeterWnd[kLink][2][0][0]->m_PresetHeader;
        // The count is stored high byte first in the header of the first meter: 3 becomes 0 and 3,
        // 0x7FFF becomes 0x7F and 0xFF. That meter must exist before this is called.
        header[9] = static_cast<BYTE>(count >> 8);
        header[10] = static_cast<BYTE>(count);
    }
    CWnd* Top() { return guikit::ZOrder(canvas.get()).front(); }
    W_ClockWnd* clocks[2] = {};
    // The raises of the four meter windows.
    static std::vector<int> MeterRaises() {
        std::vector<int> out;
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<const CountingMeter&>(*G_pTEQMeterWnd[kLink][2][0][k]).raises);
        return out;
    }
};

TEST_F(OverlayRaise, RaisesKeptClocksAndCountedMeters) {
    SetMeterCount(3);
    W_ImageWnd* w = G_pImageWnd[kLink][0][0][1];
    // Puts an image window on top first, so a clock found there afterwards can only have got there
    // through the call.
    w->BringWindowToTop();
    w->OnBringOverlaysToTop();
    EXPECT_EQ(Top(), clocks[0]);
    // A count of 3 raises the first three meters once each and leaves the fourth alone.
    EXPECT_EQ(MeterRaises(), (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(OverlayRaise, MeterCountBoundedToTheTable) {
    SetMeterCount(0x7FFF);
    G_pImageWnd[kLink][0][0][0]->OnBringOverlaysToTop();
    // The header claims 32767 meters, yet the four windows are raised once each.
    EXPECT_EQ(MeterRaises(), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(OverlayRaise, NothingOutsideAGroupFullScreen) {
    SetMeterCount(3);
    G_GroupFullScreen[7] = 0;
    W_ImageWnd* w = G_pImageWnd[kLink][0][0][1];
    w->BringWindowToTop();
    w->OnBringOverlaysToTop();
    // With the flag off, the image raised beforehand must stay on top.
    EXPECT_EQ(Top(), w);
    EXPECT_EQ(MeterRaises()[0], 0);
}

TEST_F(OverlayRaise, MissingClockWindowIsPassedOver) {
    SetMeterCount(1);
    delete clocks[0];
    clocks[0] = nullptr;
    // The table entry is cleared along with the window, so the call meets a null slot; the meter
    // must still be raised afterwards.
    G_pClockWnd[kLink][0][0] = nullptr;
    G_pImageWnd[kLink][0][0][0]->OnBringOverlaysToTop();
    EXPECT_EQ(MeterRaises()[0], 1);
}

} // namespace
} // namespace imagewnd_test::overlay_raise_tests
