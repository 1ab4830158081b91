// The tool dialogs that nothing opens, constructed as an opener would: Parameter's Screen Alignment,
// the developer's timer test, and the table of modules whose output goes to the display.
#include <algorithm>
#include <cstring>

#include "adjust/set_offset.h"
#include "engineering/dev_test.h"
#include "engineering/parameter_dialog.h"
#include "engineering/set_module_output_position.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "platform/timer_state.h"
#include "startup/detection_state.h"

namespace engineering_test::never_opened_dialogs_tests {
namespace {

// Screen Alignment opens the signal offset panel in its offset mode, modeless and without parent: the
// gain, source and file controls hidden; a second press raises the same panel; it outlives the dialog.
TEST(Parameter, ScreenAlignmentOpensTheSignalOffsetPanelInItsOffsetMode) {
    // The selection points at link 1, module 0, the same entry that gets its style below and is
    // reset at the end of the test.
    G_V.G_nCom = 1;
    G_V.G_nID = 0;
    G_V.G_nSID = 0;
    G_Module[1][0].I_Style = 13;
    D_Parameter d;
    D_SetOffset* first = nullptr;
    guikit::RunModal(d, [&](CDialog&) {
        guikit::Click(&d, D_Parameter::IDC_SCREEN_ALIGNMENT);
        guikit::SaveScreenshot(&d, "parameter_dialog");
        // A plain pointer to the panel that d.m_pSetOffset owns. Comparing it after the second
        // press shows that the object is still the same one.
        first = d.m_pSetOffset.get();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsWindowVisible());
        EXPECT_EQ(first->GetParent(), nullptr);
        EXPECT_FALSE(first->GetDlgItem(D_SetOffset::IDC_GAIN_BAR)->IsWindowVisible());
        EXPECT_FALSE(first->GetDlgItem(D_SetOffset::IDC_IMPORT)->IsWindowVisible());
        EXPECT_TRUE(first->GetDlgItem(D_SetOffset::kBar[0])->IsWindowVisible());
        guikit::SaveScreenshot(first, "parameter_screen_alignment");
        guikit::Click(&d, D_Parameter::IDC_SCREEN_ALIGNMENT);
        EXPECT_EQ(d.m_pSetOffset.get(), first) << "the panel open is raised, not made again";
        d.EndDialog(IDOK);
    });
    // An ASSERT inside the lambda returns only from the lambda, so the pointer is checked again
    // here before it is dereferenced.
    ASSERT_NE(d.m_pSetOffset, nullptr);
    EXPECT_TRUE(d.m_pSetOffset->IsWindowVisible()) << "modeless: it stays when Parameter closes";
    // The panel outlives the modal run, so it is destroyed by hand, and before the module entry it
    // was opened for is cleared.
    d.m_pSetOffset->DestroyWindow();
    G_Module[1][0] = tmodule{};
}

// Start/Stop toggles; each tick kills and re-arms timer 3585 at 1 ms and steps the counter, which
// goes on at 2 after 255.
TEST(DevTest, TicksStepTheCounterAndReArmTheTimer) {
    D_DevTest d;
    guikit::RunModal(d, [&](CDialog&) {
        guikit::Click(&d, D_DevTest::IDC_START_STOP);
        EXPECT_EQ(d.m_bRunning, 1);
        guikit::Click(&d, D_DevTest::IDC_START_STOP);
        EXPECT_EQ(d.m_bRunning, 0);
        // Start and then Stop leave no timer armed, which reads as 0. The WM_TIMER below is
        // therefore sent by hand, and the handler steps and re-arms although m_bRunning is 0.
        EXPECT_EQ(TimerElapse(d, D_DevTest::kTimer), 0u);
        d.SendMessage(WM_TIMER, D_DevTest::kTimer);
        EXPECT_EQ(d.m_nStep, 1);
        EXPECT_EQ(TimerElapse(d, D_DevTest::kTimer), 1u);
        // SendMessage returns after the handler has run, so each pair sees exactly one tick. The
        // wrap skips 0 and 1: 254 gives 255, 255 gives 2, and 2 goes on to 3.
        for (const auto& [before, after] : std::vector<std::pair<int, int>>{{254, 255}, {255, 2}, {2, 3}}) {
            d.m_nStep = before;
            d.SendMessage(WM_TIMER, D_DevTest::kTimer);
            EXPECT_EQ(d.m_nStep, after) << before;
        }
        // The ticks sent by hand left the timer armed; it is stopped so that the starting value is
        // read at rest.
        d.KillTimer(D_DevTest::kTimer);
        const int at = d.m_nStep;
        d.SetTimer(D_DevTest::kTimer, 1);
        // Needs at least three real ticks: from 3 the counter must reach 6. A handler that killed
        // the timer without re-arming it would stop at 4.
        EXPECT_TRUE(guikit::WaitFor([&] { return d.m_nStep > at + 2; }));
        guikit::SaveScreenshot(&d, "dev_test_dialog");
        // Every tick re-arms the timer, so it has to be killed before the dialog ends.
        d.KillTimer(D_DevTest::kTimer);
        d.EndDialog(IDOK);
    });
}

// Links 1 (IP 10.0.0.5, modules 2 and 7 found) and 3 (module 4 found).
class OutputPosition : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(G_ModuleOutputPosition, 0, sizeof G_ModuleOutputPosition);
        // Only the first G_LinkCount slots name links; the others hold 99, which matches no link
        // set up here.
        std::fill(std::begin(G_LinkList), std::end(G_LinkList), 99);
        G_LinkList[0] = 1;
        G_LinkList[1] = 3;
        G_LinkCount = 2;
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        // G_FoundCount and G_FoundID are indexed by link number, not by position in G_LinkList:
        // link 3 sits in slot 1 but uses index 3.
        G_FoundCount[1] = 2;
        G_FoundID[1][0] = 2;
        G_FoundID[1][1] = 7;
        G_FoundCount[3] = 1;
        G_FoundID[3][0] = 4;
        // The style picks the family name shown in the row text, so each module has a different
        // one.
        G_Module[1][7].I_Style = 19;
        G_Module[1][2].I_Style = 13;
        G_Module[3][4].I_Style = 15;
        // The highest byte is the first part of the address: 0x0A000005 reads 10.0.0.5.
        G_LinkIP[1] = 0x0A000005;
        G_LinkIP[3] = 0x0A000007;
    }
    void TearDown() override {
        std::memset(G_ModuleOutputPosition, 0, sizeof G_ModuleOutputPosition);
        G_LinkCount = 0;
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_Module[1][7] = G_Module[1][2] = G_Module[3][4] = tmodule{};
        G_LinkIP[1] = G_LinkIP[3] = 0;
        // The serial test does not set the mode itself, so the 1 set by the IP test must not carry
        // over.
        G_CommMode = 0;
    }
    // Joins both columns of each row with "|", so one comparison covers the link label and its
    // module list.
    static std::vector<std::string> Rows(D_SetModuleOutputPosition& d) {
        std::vector<std::string> out;
        for (int r = 0; r < d.m_List.GetItemCount(); ++r)
            out.push_back(d.m_List.GetItemText(r, 0) + "|" + d.m_List.GetItemText(r, 1));
        return out;
    }
};

// Each edit is checked in G_ModuleOutputPosition[link][module], where 1 marks a module, and in the
// list, which has one row per link with a mark.
TEST_F(OutputPosition, AddRemoveAndClearEditTheTable) {
    G_CommMode = 1;
    D_SetModuleOutputPosition d;
    guikit::RunModal(d, [&](CDialog&) {
        EXPECT_EQ(d.m_List.GetColumnHeading(0), "IP");
        EXPECT_EQ(d.m_List.GetColumnWidth(0), 110);
        EXPECT_EQ(d.m_List.GetColumnWidth(1), 1100);
        EXPECT_TRUE(Rows(d).empty());
        // Row 1 is module 7 and row 0 module 2 of the first link. They are added in reverse, yet
        // the row lists module 2 first, and the text shows each number one higher: 2 as ID:3, 7 as
        // ID:8.
        guikit::PickRow(&d, D_SetModuleOutputPosition::IDC_ID, 1);
        guikit::Click(&d, D_SetModuleOutputPosition::IDC_ADD);
        guikit::PickRow(&d, D_SetModuleOutputPosition::IDC_ID, 0);
        guikit::Click(&d, D_SetModuleOutputPosition::IDC_ADD);
        EXPECT_EQ(G_ModuleOutputPosition[1][7], 1);
        EXPECT_EQ(G_ModuleOutputPosition[1][2], 1);
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"IP 10.0.0.5| ID:3 (" + G_ModuleFamilyName[13] +
                                                     ") #  ID:8 (" + G_ModuleFamilyName[19] + ") # "}));
        // Row 1 is link 3. No module is picked before Add, so changing the link must itself select
        // that link's module 4.
        guikit::PickRow(&d, D_SetModuleOutputPosition::IDC_COM, 1);
        guikit::Click(&d, D_SetModuleOutputPosition::IDC_ADD);
        EXPECT_EQ(G_ModuleOutputPosition[3][4], 1);
        EXPECT_EQ(Rows(d).size(), 2u);
        guikit::SaveScreenshot(&d, "set_module_output_position");
        // Remove leaves the entry 0; the link without a marked module has no row.
        guikit::Click(&d, D_SetModuleOutputPosition::IDC_REMOVE);
        // Remove works on the pair still selected, link 3 and module 4; the row of link 1 stays.
        EXPECT_EQ(G_ModuleOutputPosition[3][4], 0);
        EXPECT_EQ(Rows(d).size(), 1u);
        // The last link picked is 3, yet the marks of link 1 go too: Clear does not depend on the
        // selection.
        guikit::Click(&d, D_SetModuleOutputPosition::IDC_CLEAR);
        EXPECT_TRUE(Rows(d).empty());
        EXPECT_EQ(G_ModuleOutputPosition[1][7], 0);
        EXPECT_EQ(G_ModuleOutputPosition[1][2], 0);
        d.EndDialog(IDOK);
    });
}

// Serial modes: "COM : %d" in a 60-wide column; with no link or no found module nothing changes.
TEST_F(OutputPosition, SerialLabelsAndEmptyLists) {
    D_SetModuleOutputPosition d;
    guikit::RunModal(d, [&](CDialog&) {
        EXPECT_EQ(d.m_List.GetColumnHeading(0), "COM");
        EXPECT_EQ(d.m_List.GetColumnWidth(0), 60);
        guikit::PickRow(&d, D_SetModuleOutputPosition::IDC_COM, 1);
        guikit::Click(&d, D_SetModuleOutputPosition::IDC_ADD);
        // The label carries the link number 3, not the row picked, and module 4 again shows as
        // ID:5.
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"COM : 3| ID:5 (" + G_ModuleFamilyName[15] + ") # "}));
        d.EndDialog(IDOK);
    });
    // The lists are emptied before the second dialog is constructed. The table is zeroed as well,
    // because the first dialog marked [3][4] and the closing loop expects zeros throughout.
    G_FoundCount[3] = 0;
    G_LinkCount = 0;
    std::memset(G_ModuleOutputPosition, 0, sizeof G_ModuleOutputPosition);
    D_SetModuleOutputPosition empty;
    guikit::RunModal(empty, [&](CDialog&) {
        // Add has neither a link nor a module to work on here; the loop over the whole table would
        // show a mark written to any entry.
        guikit::Click(&empty, D_SetModuleOutputPosition::IDC_ADD);
        EXPECT_TRUE(Rows(empty).empty());
        empty.EndDialog(IDOK);
    });
    for (const auto& row : G_ModuleOutputPosition)
        for (const int entry : row)
            EXPECT_EQ(entry, 0);
}

} // namespace
} // namespace engineering_test::never_opened_dialogs_tests
