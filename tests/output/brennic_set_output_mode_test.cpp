// The product-mode-3 "Set Output Mode" over an emulated module: the output status it reads, the lists
// with and without genlock, the delay ranges, the Genlock box, the delay bar and what OK stores.
#include <vector>

#include "crop_dialog_fixture.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_work_areas.h"
#include "output/brennic_set_output_mode.h"

namespace output_dialogs::brennic_set_output_mode_tests {
namespace {

using D = D_BrennicSetOutputMode;
constexpr int kId = 6;

class BrennicOutputMode : public OutputDialogs {
  protected:
    void SetUp() override {
        OutputDialogs::SetUp();
        G_ProductMode = 3;
        G_V.G_nID = kId;
        tmodule& m = Module({17, 0x79}, kId);
        m.B_OutputMode[0] = 15; // "1080i 59.94Hz"
        m.SetHB_147(7);
        link.model->AcceptRead(kId, 0xF9, 0); // a refusal an earlier test set on the shared link
    }
    static tmodule& Record() { return G_Module[kLink][kId]; }
    // The output status at the module: delay line, genlock state, sync mode, offered mode values.
    static void Status(int delay, bool genlock, int sync, std::vector<uint8_t> offered, int count = -1) {
        std::vector<uint8_t> s(19, 0);
        s[0] = static_cast<uint8_t>(delay & 0xFF);
        s[1] = static_cast<uint8_t>(delay >> 8);
        s[2] = genlock ? 1 : 0;
        s[3] = static_cast<uint8_t>(sync);
        s[4] = static_cast<uint8_t>(count < 0 ? int(offered.size()) : count);
        for (size_t k = 0; k < offered.size() && k < 14; ++k)
            s[5 + k] = offered[k];
        link.model->SetMemory(kId, 0xF9, 0, 0, s);
    }
    INT_PTR Open(const std::function<void(D&)>& script) {
        D dialog(nullptr);
        return Run<D>(dialog, script);
    }
    static std::vector<std::string> Texts(D& d) {
        std::vector<std::string> out;
        for (int k = 0; k < d.m_ModeList.GetCount(); ++k)
            out.push_back(d.m_ModeList.GetLBText(k));
        return out;
    }
    static std::string Selected(D& d) {
        const int at = d.m_ModeList.GetCurSel();
        return at < 0 ? "" : d.m_ModeList.GetLBText(at);
    }
    static int Upper(D& d) {
        int lo = 0, hi = 0;
        d.m_DelayBar.GetScrollRange(&lo, &hi);
        EXPECT_EQ(lo, 0);
        return hi;
    }
    static bool Enabled(D& d, UINT id) { return d.GetDlgItem(int(id))->IsWindowEnabled(); }
};

// The delay range by the sync found: the line totals minus one; 0-525 without genlock.
struct RangeCase {
    const char* name;
    bool genlock;
    int sync, upper;
};

class DelayRange : public BrennicOutputMode, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DelayRange, FollowsTheSyncLines) {
    const RangeCase c = GetParam();
    Status(100, c.genlock, c.sync, {15});
    Open([&](D& d) {
        EXPECT_EQ(Upper(d), c.upper);
        EXPECT_EQ(Enabled(d, D::IDC_DELAY_BAR), c.genlock);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_GENLOCK), c.genlock ? UINT(BST_CHECKED) : UINT(BST_UNCHECKED));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_DELAY_TEXT), "100");
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(Record().HB_130(), c.genlock ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Syncs, DelayRange,
                         ::testing::Values(RangeCase{"Lines1080", true, 14, 1124},
                                           RangeCase{"Lines720", true, 9, 749},
                                           RangeCase{"Lines625", true, 3, 624},
                                           RangeCase{"Lines525", true, 2, 524},
                                           RangeCase{"NoGenlock", false, 14, 525}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BrennicOutputMode, WithGenlockTheListIsWhatTheModuleOffersAndKeepsTheCurrentMode) {
    Status(300, true, 15, {14, 15, 22});
    Open([&](D& d) {
        guikit::SaveScreenshot(&d, "brennic_set_output_mode_genlock");
        EXPECT_EQ(Texts(d), (std::vector<std::string>{"1080i 50Hz", "1080i 59.94Hz", "1080p 50Hz"}));
        EXPECT_EQ(Selected(d), "1080i 59.94Hz");
        guikit::PickRow(&d, D::IDC_MODE, 2);
        ClickScrollBar(d, D::IDC_DELAY_BAR, QStyle::SC_ScrollBarAddLine);
        ClickScrollBar(d, D::IDC_DELAY_BAR, QStyle::SC_ScrollBarAddPage);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_DELAY_TEXT), "305");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Record().HB_130(), 1);
    EXPECT_EQ(Record().HB_147(), 305);
    EXPECT_EQ(Record().B_OutputMode[0], 22); // "1080p 50Hz": name index 20, + 2
    EXPECT_TRUE(Frames().size() == 1) << "only the status read";
}

TEST_F(BrennicOutputMode, AModeNotOfferedSelectsTheFirst) {
    Status(0, true, 14, {14, 22});
    Open([&](D& d) {
        EXPECT_EQ(Selected(d), "1080i 50Hz");
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(Record().B_OutputMode[0], 15);
}

TEST_F(BrennicOutputMode, WithoutGenlockEveryNameAndThePositionIsTheMode) {
    Status(40, false, 14, {});
    Open([&](D& d) {
        guikit::SaveScreenshot(&d, "brennic_set_output_mode_no_genlock");
        EXPECT_EQ(Texts(d).size(), 23u);
        EXPECT_EQ(Selected(d), "1080i 59.94Hz");
        guikit::PickRow(&d, D::IDC_MODE, 0);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Record().HB_130(), 0);
    EXPECT_EQ(Record().HB_147(), 40);
    EXPECT_EQ(Record().B_OutputMode[0], 2);
}

TEST_F(BrennicOutputMode, NoSyncAtOpeningDisablesGenlock) {
    Status(0, false, 25, {});
    Open([&](D& d) {
        EXPECT_FALSE(Enabled(d, D::IDC_GENLOCK));
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(BrennicOutputMode, TickingGenlockWithoutASyncSaysSoAndUnticks) {
    Status(0, false, 14, {});
    Open([&](D& d) {
        Status(12, false, 25, {});
        guikit::Click(&d, D::IDC_GENLOCK);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, "Didn't Find Sync Signal!");
        EXPECT_EQ(answers.Asked()[0].caption, "Message");
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_GENLOCK), UINT(BST_UNCHECKED));
        EXPECT_EQ(d.m_Genlock, 0);
        EXPECT_EQ(Texts(d).size(), 23u);
        EXPECT_EQ(d.m_DelayLine, 12);
        // With a sync: the offered list, its range, the bar enabled; unticked again: every name.
        Status(20, true, 9, {10, 11});
        guikit::Click(&d, D::IDC_GENLOCK);
        EXPECT_EQ(Texts(d), (std::vector<std::string>{"720p 59.94Hz", "720p 60Hz"}));
        EXPECT_EQ(Upper(d), 749);
        EXPECT_TRUE(Enabled(d, D::IDC_DELAY_BAR));
        guikit::Click(&d, D::IDC_GENLOCK);
        EXPECT_EQ(Texts(d).size(), 23u);
        EXPECT_FALSE(Enabled(d, D::IDC_DELAY_BAR));
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Record().HB_130(), 0);
    EXPECT_EQ(Record().HB_147(), 20);
}

// Mends: the offered count is bounded to the answer, values past the names show "Unknown", a mode
// outside the names selects nothing, and an empty list after a failed read keeps the mode.
TEST_F(BrennicOutputMode, OutOfRangeValuesNeverIndexPastTheNames) {
    Status(0, true, 200, {200, 15}, 255);
    Open([&](D& d) {
        const auto texts = Texts(d);
        ASSERT_EQ(texts.size(), 14u);
        EXPECT_EQ(texts[0], "Unknown");
        EXPECT_EQ(texts[1], "1080i 59.94Hz");
        EXPECT_EQ(texts[2], "SD_525"); // value 0
        EXPECT_EQ(Upper(d), 525);
        guikit::Click(&d, IDCANCEL);
    });
    Record().B_OutputMode[0] = 99;
    Status(0, false, 14, {});
    Open([&](D& d) {
        EXPECT_EQ(Selected(d), "");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Record().B_OutputMode[0], 99);
}

// A failed status read: the list empty, and OK stores no state the module never gave (genlock and delay
// line as they were) and ends so that the opener sends no output block.
TEST_F(BrennicOutputMode, AFailedStatusReadLeavesTheListEmptyAndTheModeAsItWas) {
    link.model->RefuseRead(kId, 0xF9, 0);
    Record().HB_130() = 1;
    const INT_PTR result = Open([&](D& d) {
        EXPECT_EQ(d.m_ModeList.GetCount(), 0);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Record().B_OutputMode[0], 15);
    EXPECT_EQ(Record().HB_147(), 7);
    EXPECT_EQ(Record().HB_130(), 1);
}

// A delay line beyond the bar's range (800 without genlock, range 0-525): the bar and the text show 525,
// and OK stores what they show.
TEST_F(BrennicOutputMode, OkStoresTheDelayLineTheBarShows) {
    Status(800, false, 14, {});
    Open([&](D& d) {
        EXPECT_EQ(d.GetDlgItemText(D::IDC_DELAY_TEXT), "525");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Record().HB_147(), 525);
}

// Genlock and delay line are the preset's bytes 130 and 147: a loaded preset's values open the dialog,
// and the next save carries the one change OK made and every other byte as loaded.
TEST_F(BrennicOutputMode, ThePresetsGenlockAndDelayLineAreWhatTheDialogEditsAndTheSaveWrites) {
    std::memset(G_PresetBrennic, 0, sizeof G_PresetBrennic);
    G_PresetBrennic[25] = 15; // "1080i 59.94Hz"
    G_PresetBrennic[130] = 1;
    G_PresetBrennic[147] = 0x01, G_PresetBrennic[148] = 0x31; // 305, high byte first
    UpdataLoadIDImageData_ZOL8000(kLink, kId, 0);
    EXPECT_EQ(Record().HB_130(), 1);
    EXPECT_EQ(Record().HB_147(), 305);
    std::vector<BYTE> before(kBrennicBlockSize), after(kBrennicBlockSize);
    UpdataSaveIDImageData_ZOL8000(kLink, kId, 0, before.data());

    Status(305, true, 14, {15});
    Open([&](D& d) {
        EXPECT_EQ(d.m_DelayLine, 305);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_DELAY_TEXT), "305");
        ClickScrollBar(d, D::IDC_DELAY_BAR, QStyle::SC_ScrollBarAddLine);
        guikit::Click(&d, IDOK);
    });
    UpdataSaveIDImageData_ZOL8000(kLink, kId, 0, after.data());
    std::vector<BYTE> expected = before;
    expected[148] = 0x32;                           // 306
    expected[2] = after[2], expected[3] = after[3]; // the block's checksum
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(int(after[k]), int(expected[k])) << "byte " << k;
}

} // namespace
} // namespace output_dialogs::brennic_set_output_mode_tests
