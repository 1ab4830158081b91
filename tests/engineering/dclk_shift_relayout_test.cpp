// The DCLK shift tool's Ostrell mode stepping in front of a real control window: each step and the
// Stop lay the group out 2 x 2 again on the output size of the mode just set.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../layout/group_grids/group_grids_fixture.h"
#include "engineering/dclk_shift.h"
#include "firmware/module_info_record.h"
#include "moduledb/tables/mode_lists.h"
#include "moduledb/tables/name_tables.h"

namespace dclk_shift_relayout_tests {

namespace {

using Bytes = std::vector<uint8_t>;

class DCLKShiftRelayout : public group_grids_test::GroupGrids {
  protected:
    // The Ostrell's four windows as its last position frame (Cadrane_Pos: x, y, width, height each)
    // since the last look: the quarters of a W x H output.
    void ExpectQuarters(int W, int H) {
        std::vector<int> last;
        for (const auto& f : emu.Frames())
            if (f.valid && f.group == ctrl_zol::kGroupWindowPosition && f.data.size() >= 33 &&
                f.data[0] == 0xFF) {
                last.clear();
                for (int i = 0; i < 16; ++i)
                    last.push_back(static_cast<int16_t>(Word(f.data, size_t(1 + 2 * i))));
            }
        const int w = W / 2, h = H / 2;
        EXPECT_EQ(last, (std::vector<int>{0, 0, w, h, w, 0, w, h, 0, h, w, h, w, h, w, h}))
            << W << " x " << H;
        emu.ClearRecords();
    }
};

TEST_F(DCLKShiftRelayout, EachStepAndStopLayTheGroupOutOnTheNewOutput) {
    tmodule& m = Join(0, 18, 1920, 1080, 0x80); // a listed Ostrell: its quarters placed
    m.B_OutputMode[0] = 0;
    Bytes record = WriteExData(ModuleInfoTexts{}, ExDataForm::Ostrell, {});
    SealExData(record, ExDataForm::Ostrell);
    store.SetFile(0, "KV-Ostrell-EXDATA", record);
    Window();
    G_V = {group_grids_test::kLink, 0, 0};
    const int first = G_ModeList60Hz[0];
    const int W0 = G_OutputModeSize[0].width, H0 = G_OutputModeSize[0].height;
    D_DCLKShift d(nullptr);
    guikit::RunModal(d, [&](CDialog& dlg) {
        emu.ClearRecords();
        guikit::Click(&dlg, 1560); // Start Setup: the first 60 Hz mode
        guikit::ProcessEvents();
        EXPECT_EQ(m.B_OutputMode[0], first);
        ExpectQuarters(G_OutputModeSize[first].width, G_OutputModeSize[first].height);
        guikit::Click(&dlg, 1263); // Stop: the saved mode again
        guikit::ProcessEvents();
        EXPECT_EQ(m.B_OutputMode[0], 0);
        ExpectQuarters(W0, H0);
        guikit::Click(&dlg, IDCANCEL);
    });
}

} // namespace

} // namespace dclk_shift_relayout_tests
