// The timing editor's Test and Cancel in front of a real control window: the ZOL-8000 gets the tried
// mode and back, and the option panel is refreshed after each relayout, not left disabled.
#include <gtest/gtest.h>

#include <vector>

#include "../layout/group_grids/group_grids_fixture.h"
#include "engineering/custom_resolution.h"
#include "engineering/manual_resolution.h"
#include "moduledb/tables/name_tables.h"

namespace manual_resolution_relayout_tests {

namespace {

class ManualResolutionRelayout : public group_grids_test::GroupGrids {
  protected:
    // The first data byte of each valid short-video frame sent to module 0, in sending order.
    // Repeats are kept, so a mode sent twice would show up in the comparison.
    std::vector<int> ModeFrames() {
        std::vector<int> out;
        for (const auto& f : emu.Frames())
            if (f.valid && f.id == 0 && f.group == ctrl_zol::kGroupShortVideo && !f.data.empty())
                out.push_back(f.data[0]);
        return out;
    }
};

TEST_F(ManualResolutionRelayout, TestAndCancelLeaveThePanelEnabled) {
    tmodule& m = Join(0, 17, 1024, 768);
    m.B_OutputMode[0] = 0;
    G_ZOLNet[group_grids_test::kLink].m_BIOSver[0] = 0x20120101;
    Window();
    G_V = {group_grids_test::kLink, 0, 0};
    D_Option* panel = G_pControlWnd->m_pOption;
    ASSERT_TRUE(panel);
    D_CustomResolution list(nullptr);
    guikit::RunModal(list, [&](CDialog& dlg) {
        emu.ClearRecords();
        // The observer must be in place before the Edit click, since that click opens the editor
        // modally and returns after it has closed. It removes itself first, so that a further
        // dialog opened from inside it would not run these steps again.
        CDialog::SetModalObserver([&](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            guikit::Click(&d, D_ManualResolution::IDC_TEST);
            guikit::ProcessEvents();
            EXPECT_EQ(m.B_OutputMode[0], 51);
            EXPECT_EQ(panel->m_PanelBusy, 0) << "refreshed after Test";
            EXPECT_TRUE(panel->GetDlgItem(D_Option::kFirstIDRadio)->IsWindowEnabled());
            guikit::Click(&d, IDCANCEL);
        });
        // Edit works on the selected row, so the row is picked first.
        guikit::PickRow(&dlg, D_CustomResolution::IDC_LIST, 0);
        guikit::Click(&dlg, D_CustomResolution::IDC_EDIT);
        CDialog::SetModalObserver(nullptr);
        guikit::ProcessEvents();
        EXPECT_EQ(m.B_OutputMode[0], 0);
        EXPECT_EQ(panel->m_PanelBusy, 0) << "refreshed after Cancel";
        EXPECT_TRUE(panel->GetDlgItem(D_Option::kFirstIDRadio)->IsWindowEnabled());
        guikit::Click(&dlg, IDCANCEL);
    });
    // The records were cleared before the editor opened, so exactly two frames may remain: the
    // code of the tried mode 51, then the code of the mode 0 the module began with.
    EXPECT_EQ(ModeFrames(), (std::vector<int>{G_OutputModeCode[51], G_OutputModeCode[0]}));
}

} // namespace

} // namespace manual_resolution_relayout_tests
