// The panel over modules of the current link, refreshed as the bracket leaves it, read back as a
// table of control states.
#pragma once

#include <vector>

#include "moduledb/tables/module_panel_fields.h"
#include "option_panel_fixture.h"
#include "startup/output_resolutions.h"

namespace optionpanel_test {

// One row of a control table: -1 is "not asserted".
struct ControlRow {
    // This field and the enabled state have no default, so a row has to give both, with -1 for a
    // state it does not care about.
    int id;
    int enabled;
    int checked = -1;
    // Null skips the caption check, whereas an empty string demands an empty caption.
    const char* caption = nullptr;
};

// A found module of `images` open images on every output, all sub-IDs in group 0.
inline tmodule& Board(int id, int type, int images, int subType = 0) {
    tmodule& m = G_Module[kLink][id];
    m.I_Style = type;
    m.B_SubType = static_cast<BYTE>(subType);
    m.B_SubIdCount = 1;
    m.B_SubIdMask = 1;
    // Every output is filled although the sub-ID count is 1, so a test can raise the count
    // afterwards without preparing the other outputs. Images opened by an earlier call for the
    // same ID are not closed here.
    for (int s = 0; s < kOutputs; ++s) {
        m.B_ImageCount[s] = static_cast<short>(images);
        m.B_GroupIndex[s] = 0;
        for (int i = 0; i < images; ++i)
            m.B_Image[s][i].I_IsOpen = 1;
    }
    // Calling this again for an ID keeps a single entry in the found list. ID 0 is already there
    // from the base SetUp, so Board(0, ...) adds nothing and a following Board(3, ...) lands at
    // position 1.
    if (std::find(G_FoundID[kLink], G_FoundID[kLink] + G_FoundCount[kLink], id) ==
        G_FoundID[kLink] + G_FoundCount[kLink])
        G_FoundID[kLink][G_FoundCount[kLink]++] = id;
    return m;
}
// Appends at the old member count and then raises it. The group count and the module's own
// B_GroupIndex are untouched, so the caller has to keep them in step.
inline void AddMember(int group, int id, int sid) {
    tgroupmember& gm = G_GroupMember[group][G_GroupHeader.memberCount[group]++];
    gm.linkIndex = kLink - 1;
    gm.id = static_cast<BYTE>(id);
    gm.sid = static_cast<BYTE>(sid);
}

class PanelRefreshTest : public OptionPanelTest {
  protected:
    // The base SetUp runs first because it resets the group table, which would undo the group
    // count of 2 set here.
    void SetUp() override {
        OptionPanelTest::SetUp();
        std::fill(std::begin(G_LinkInUse), std::end(G_LinkInUse), 0);
        G_IsUseOSD = 0;
        for (int id = 0; id < kModuleIDs; ++id)
            G_ZOLNet[kLink].m_BIOSver[id] = G_ZOLNet[kLink].m_MBDBIOSver[id] = 0x20120101;
        G_GroupHeader.groupCount = 2;
        // Removes the type 17 module that the base SetUp placed at ID 0. The ID stays in the found
        // list, so a test normally fills it again with Board().
        G_Module[kLink][0] = tmodule{};
        G_Module[kLink][0].I_Style = kEmptyStyle;
        for (auto& f : G_ModulePanelFields[kLink])
            f = tpanelfields{};
    }
    // The dates are global, so they go back to zero and do not carry over into tests of other
    // fixtures in the same process.
    void TearDown() override {
        for (int id = 0; id < kModuleIDs; ++id)
            G_ZOLNet[kLink].m_BIOSver[id] = G_ZOLNet[kLink].m_MBDBIOSver[id] = 0;
        OptionPanelTest::TearDown();
    }

    // Every control the bracket drives.
    static std::vector<int> AllControls() {
        // The list comes to 63 controls: 15 ID radios, 4 sub-ID radios, four controls for each of
        // 8 images, and 12 single ones. ExpectOnlyEnabled checks just these, so a newly driven
        // control has to be added here.
        std::vector<int> ids;
        for (int k = 0; k < 15; ++k)
            ids.push_back(D_Option::kFirstIDRadio + k);
        for (int s = 0; s < 4; ++s)
            ids.push_back(D_Option::kFirstSubIDRadio + s);
        for (int n = 1; n <= 8; ++n)
            for (int id : {D_Option::WindowSwitchId(n), D_Option::LabelSwitchId(n),
                           D_Option::RaiseButtonId(n), D_Option::ImageNameId(n)})
                ids.push_back(id);
        for (int id :
             {D_Option::kLinkCombo, D_Option::kGroupCombo, D_Option::kAdjustment, D_Option::kLoadFile,
              D_Option::kSaveFile, D_Option::kPositionFine, D_Option::kSizeFine, D_Option::kFaderControl,
              D_Option::kImageTrim, D_Option::kSetCOMA, D_Option::kAudioButton, D_Option::kHDMIAudio})
            ids.push_back(id);
        return ids;
    }
    static bool On(D_Option& p, int id) { return p.GetDlgItem(id)->IsWindowEnabled() != 0; }
    // Uses EXPECT throughout, so one run reports every row that differs, each with its control ID.
    static void ExpectRows(D_Option& p, const std::vector<ControlRow>& rows) {
        for (const ControlRow& r : rows) {
            if (r.enabled >= 0) {
                EXPECT_EQ(On(p, r.id), r.enabled == 1) << "enabled " << r.id;
            }
            if (r.checked >= 0) {
                EXPECT_EQ(p.IsDlgButtonChecked(r.id), static_cast<UINT>(r.checked)) << "checked " << r.id;
            }
            if (r.caption) {
                EXPECT_EQ(p.GetDlgItemText(r.id), r.caption) << "caption " << r.id;
            }
        }
    }
    // Every control off except `on`.
    static void ExpectOnlyEnabled(D_Option& p, const std::vector<int>& on) {
        // Comparing the two booleans checks both directions: a listed control must be on and an
        // unlisted one off. An ID in `on` that AllControls() lacks goes unchecked.
        for (int id : AllControls())
            EXPECT_EQ(On(p, id), std::find(on.begin(), on.end(), id) != on.end()) << id;
    }
};

} // namespace optionpanel_test
