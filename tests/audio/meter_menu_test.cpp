// The meter window's popup (menu 354, submenu 0) after its WM_INITMENUPOPUP pass: enabled, greyed
// and checked items by layout, selection among the group's TEQ members, label and meter bits and date.
#include <string>

#include "../controlwnd/trace_capture.h"
#include "guikit/mouse.h"
#include "meter_fixture.h"
#include "moduledb/groups/group_table.h"
#include "platform/menu.h"

namespace audio_test::meter_menu_tests {
namespace {

// Drives the meter window's popup through its opening message and compares item states with a
// table. Each row gives a main date, control bytes and a selection; the parameterised test builds
// one group member with several windows, sends the message to window 0 and reads the states back
// from the popup. The group table, the current address and the window slots are globals, so they
// are filled before the message and cleared in TearDown. A separate test sends a size command and
// follows it to the label record, the meter height and the trace.
struct MenuRow {
    const char* name;
    DWORD main;
    int selectedOthers; // selected windows of the group other than this one
    bool selfSelected;
    // Bits the rows rely on: 0x80 in labelControl is the label check, 0x04 the left scale and 0x08
    // the right, so 0x8C checks both scales under the new date. In meter0Control 0x40 checks the
    // alarm item, and 0x83 is the analog form.
    BYTE labelControl, meter0Control, boxCode;
    bool otherAnalog; // a selected other window has an analog meter 0
    // out
    bool sizeOn, scalesOn, leftChecked, rightChecked, alarmOn, alarmChecked, setLabelOn;
    bool sameHeight, alignTop, spaceEvenly;
};

class MeterMenu : public MeterTest, public ::testing::WithParamInterface<MenuRow> {
  protected:
    void TearDown() override {
        // The slots are owning pointers filled with reset(&w). Releasing them before the base
        // TearDown keeps each window from being deleted twice.
        for (auto& slot : G_pTEQMeterWnd[kLink][kID][0])
            slot.release(); // owned by the fixture
        ResetGroupTable();
        G_CurGroup = {};
        MeterTest::TearDown();
    }
};

TEST_P(MeterMenu, ItemStates) {
    const MenuRow& row = GetParam();
    Dates(row.main, 0x20090101);
    ResetGroupTable();
    G_CurGroup.current = 0;
    G_GroupHeader.memberCount[0] = 1;
    // The group table counts links from zero, while G_Module and G_pTEQMeterWnd are indexed by
    // kLink itself.
    G_GroupMember[0][0].linkIndex = kLink - 1;
    G_GroupMember[0][0].id = kID;
    G_GroupMember[0][0].sid = 0;
    G_Module[kLink][kID].B_TEQInNSid[0] = 0;
    G_V = {kLink, kID, 0};
    // One window beyond the selected ones stays unselected, so counting every window would give a
    // wrong result. With two others selected there are four windows: 0 is the invoking one, 1 and
    // 2 are selected, 3 is not.
    const int windows = 1 + row.selectedOthers + 1;
    for (int k = 0; k < windows; ++k) {
        W_AnalogMeterWnd& w = Window(k, 2, 100 + 100 * k, 40, 128, 96 + 100 * k, 175, 32, row.labelControl);
        w.Header().WindowCount = windows;
        w.InitWindow();
        G_pTEQMeterWnd[kLink][kID][0][k].reset(&w);
    }
    W_AnalogMeterWnd& self = *windows_at(0);
    self.Meter(0).control = row.meter0Control;
    self.Label().BMP_BK_Size = row.boxCode;
    self.m_bSelected = row.selfSelected;
    for (int k = 1; k <= row.selectedOthers; ++k) {
        windows_at(k)->m_bSelected = 1;
        if (row.otherAnalog) windows_at(k)->Meter(0).control = 0x83;
    }
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(354));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    self.m_pPopup = popup;
    self.m_Wnd.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    auto on = [&](UINT id) { return !(popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED); };
    auto checked = [&](UINT id) { return (popup->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    // The size entry opens a submenu, so it is addressed by position instead of by command id.
    EXPECT_EQ(!(popup->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED), row.sizeOn);
    EXPECT_EQ(on(33317), row.scalesOn);
    EXPECT_EQ(on(33318), row.scalesOn);
    EXPECT_EQ(checked(33317), row.leftChecked);
    EXPECT_EQ(checked(33318), row.rightChecked);
    EXPECT_EQ(on(33134), row.alarmOn);
    EXPECT_EQ(checked(33134), row.alarmChecked);
    EXPECT_EQ(checked(33133), (row.labelControl & 0x80) != 0);
    EXPECT_EQ(on(33130), row.setLabelOn);
    EXPECT_EQ(on(33138), row.sameHeight);
    EXPECT_EQ(on(33139), row.alignTop);
    EXPECT_EQ(on(33143), row.spaceEvenly);
    EXPECT_EQ(on(33144), row.spaceEvenly);
    if (row.main >= 0x20080102) {
        CMenu* size = popup->GetSubMenu(0);
        ASSERT_NE(size, nullptr);
        // Exactly one of the thirteen sizes may be checked. The low four bits of boxCode choose
        // it, capped at 12: code 5 checks 33324, and code 15 checks 33331.
        for (UINT id = 33319; id <= 33331; ++id)
            EXPECT_EQ((size->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0,
                      id == 33319u + static_cast<UINT>(std::min(row.boxCode & 15, 12)))
                << id;
    }
    if (std::string(row.name) == "NewAllOn") {
        guikit::ProcessEvents();
        EXPECT_FALSE(
            guikit::SavePopupScreenshot(popup, &self.m_Wnd, QPoint(40, 40), "meter_window_menu").empty());
    }
}

// Dates are hex digits in year, month, day order, so plain comparison follows the calendar. These
// two are adjacent days on either side of the layout change.
constexpr DWORD kNew = 0x20080102, kOld = 0x20080101;
// Same height and align top need two selected windows, even spacing three. Under the new date the
// invoking window must be selected too: two others without it enable nothing, while one other with
// it makes two. An analog meter 0 in either window greys same height but leaves align top.
const MenuRow kMenuRows[] = {
    // name, main, others, self, label, meter0, box, otherAnalog -> size, scales, L, R, alarm, alarmChk,
    // setLabel, sameHeight, alignTop, spaceEvenly
    {"OldGreysSizeAndScales", kOld, 0, false, 0x8C, 0x80, 3, false, false, false, false, false, true, false,
     true, false, false, false},
    {"OldTwoSelected", kOld, 2, false, 0x80, 0xC0, 0, false, false, false, false, false, true, true, true,
     true, true, false},
    {"OldThreeSelected", kOld, 3, false, 0x80, 0x80, 0, false, false, false, false, false, true, false, true,
     true, true, true},
    {"AlarmGreyedBefore20061030", 0x20061029, 0, false, 0x00, 0xC0, 0, false, false, false, false, false,
     false, true, false, false, false, false},
    {"NewAllOn", kNew, 2, true, 0x8C, 0xC0, 5, false, true, true, true, true, true, true, true, true, true,
     true},
    {"NewLeftScaleOnly", kNew, 0, true, 0x84, 0x80, 12, false, true, true, true, false, true, false, true,
     false, false, false},
    {"NewBoxCodeBounded", kNew, 0, true, 0x80, 0x80, 15, false, true, true, false, false, true, false, true,
     false, false, false},
    {"NewTwoButSelfNotSelected", kNew, 2, false, 0x80, 0x80, 0, false, true, true, false, false, true, false,
     true, false, false, false},
    {"NewTwoSelected", kNew, 1, true, 0x80, 0x80, 0, false, true, true, false, false, true, false, true, true,
     true, false},
    {"NewSelectedAnalogGreysSameHeight", kNew, 1, true, 0x80, 0x80, 0, true, true, true, false, false, true,
     false, true, false, true, false},
    {"NewOwnAnalogGreysSameHeight", kNew, 1, true, 0x80, 0x83, 0, false, true, true, false, false, true,
     false, true, false, true, false},
};

INSTANTIATE_TEST_SUITE_P(Menu, MeterMenu, ::testing::ValuesIn(kMenuRows),
                         [](const auto& p) { return std::string(p.param.name); });

// 33319..33331 go to the size command; every command is traced. (The selection in the Option
// panel is tested with the control window's panel.)
TEST_F(MeterTest, MenuRoutesSizesAndTracesEveryCommand) {
    TraceCapture trace;
    Dates(kNew, 0x20090101);
    W_AnalogMeterWnd& w = Window(0, 2, 100, 40, 128, 96, 175, 32);
    w.InitWindow();
    // 33323 is 33319 + 4, hence size code 4 in the label record.
    w.m_Wnd.SendMessage(WM_COMMAND, 33323, 0);
    EXPECT_EQ(w.Label().BMP_BK_Size & 15, 4);
    EXPECT_EQ(w.MeterH(0), 240);
    w.MoveToMeterInfo();
    RECT r{};
    // The height is read from the placed window, so the trace is checked against the real size
    // instead of a fixed number.
    w.m_Wnd.GetWindowRect(&r);
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("AWnd 33323"); }));
    EXPECT_TRUE(
        guikit::WaitFor([&] { return trace.Has("MoveWindow  H=" + std::to_string(r.bottom - r.top)); }));
}

} // namespace
} // namespace audio_test::meter_menu_tests
