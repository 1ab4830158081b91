// Loading a group preset from the group preset dialog (mode 0): the refusals that leave it open before
// anything changes, the question for a PC file of another resolution, the fallback message on the
// dialog and the group's full screen after the walk.
#include <filesystem>

#include "group_save_fixture.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_preset_files.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "presets/group/group_load_steps.h"

namespace presets_test::group_preset_load_tests {
namespace {

int ModeNamed(const std::string& name) {
    for (int i = 0; i < kOutputModeCount; ++i)
        if (G_ResolutionName[G_ModeNameIndex[i]] == name) return i;
    return -1;
}

class GroupPresetLoad : public GroupSaveTest {
  protected:
    void SetUp() override {
        GroupSaveTest::SetUp();
        G_IsSystem_agi = 1;
    }
    // Runs the dialog in load mode with the name typed and `selected` as the chosen list entry.
    bool Load(const std::string& name, const std::string& selected) {
        return Run(name, 0, [&](D& d) { d.m_strSelectedName = selected; });
    }
};

TEST_F(GroupPresetLoad, AMemberLackingTheModuleFileStopsBeforeAnythingChanges) {
    tmodule& a = Member(2, 17, 0, 0, 0x20120101, 3);
    tmodule& b = Member(3, 17, 0, 0, 0x20120101, 3);
    a.B_OutputMode[0] = b.B_OutputMode[0] = 7;
    G_MasterID[kLink] = 2;
    Hold(2, 0, {"A.GP1"});
    G_V = {kLink, 2, 0};
    EXPECT_FALSE(Load("A", "A")) << "the dialog stays open";
    ASSERT_EQ(GroupBoxes().size(), 1u);
    EXPECT_EQ(GroupBoxes()[0].caption, "Error");
    EXPECT_EQ(GroupBoxes()[0].text, "Some Modules losing \"A.GP1\" file.");
    EXPECT_EQ(b.B_OutputMode[0], 7);
    EXPECT_TRUE(link.store->Texts().empty() || link.store->Texts().back().find("A.GP1") == std::string::npos);
}

// A group preset saved from the dialog is in every member's file list at once, before any upload
// brings the lists in line with the modules: loading it passes the member check.
TEST_F(GroupPresetLoad, AGroupPresetJustSavedLoadsBack) {
    tmodule& a = Member(2, 17, 0, 0, 0x20120101, 3);
    tmodule& b = Member(3, 17, 0, 0, 0x20120101, 3);
    a.B_OutputMode[0] = b.B_OutputMode[0] = 7;
    G_MasterID[kLink] = 2;
    G_V = {kLink, 2, 0};
    ASSERT_TRUE(Run("Evening", 1));
    ASSERT_EQ(G_ModuleFileCount[kLink][3][0], 0) << "the lists are not yet in line with the modules";
    const size_t before = GroupBoxes().size();
    EXPECT_TRUE(Load("Evening", "Evening"));
    for (size_t k = before; k < GroupBoxes().size(); ++k)
        EXPECT_EQ(GroupBoxes()[k].text.find("losing"), std::string::npos) << GroupBoxes()[k].text;
}

TEST_F(GroupPresetLoad, APcFileOfAnotherResolutionAsksAndCancelChangesNothing) {
    const int group = ModeNamed("1024x768 (60Hz)");
    tmodule& a = Member(2, 13, 0, 0, 0x20120101, 0);
    a.B_OutputMode[0] = 7;
    G_V = {kLink, 2, 0};
    WriteGroupResolutionMode(DataFolder() + "Wall.N0G", group);
    replies_ = {IDCANCEL};
    EXPECT_FALSE(Load("Wall", "Wall"));
    ASSERT_EQ(GroupBoxes().size(), 1u);
    EXPECT_EQ(GroupBoxes()[0].caption, "WARNING");
    EXPECT_EQ(GroupBoxes()[0].text, "Output Resolution Will Be Changed. Are you sure change it?");
    EXPECT_EQ(a.B_OutputMode[0], 7);
}

TEST_F(GroupPresetLoad, APcGroupFileIsNotCheckedAgainstTheModulesFileLists) {
    const int group = ModeNamed("1024x768 (60Hz)");
    tmodule& a = Member(2, 13, 0, 0, 0x20120101, 0);
    a.B_OutputMode[0] = group;
    G_V = {kLink, 2, 0};
    G_IsSystem_agi = 0;
    WriteGroupResolutionMode(DataFolder() + "Wall.N0G", group);
    EXPECT_TRUE(Load("Wall", "Wall")) << "loaded and closed although no module lists the file";
    // No [ID3]: the module falls back, with the message on the dialog.
    ASSERT_EQ(GroupBoxes().size(), 1u);
    EXPECT_EQ(GroupBoxes()[0].caption, "WARNING");
    EXPECT_EQ(GroupBoxes()[0].text,
              "Not found about ID 3 module information!! Setting this module to 1024x768 (60Hz)");
}

TEST_F(GroupPresetLoad, AnEmptyNameOnlyClosesTheDialog) {
    tmodule& a = Member(2, 17, 0, 0, 0x20120101, 3);
    a.B_OutputMode[0] = 7;
    G_MasterID[kLink] = 2;
    G_V = {kLink, 2, 0};
    EXPECT_TRUE(Load("", ""));
    EXPECT_TRUE(GroupBoxes().empty());
    EXPECT_EQ(a.B_OutputMode[0], 7);
}

TEST_F(GroupPresetLoad, AFullScreenGroupWithoutItsFullScreenMemberLeavesFullScreen) {
    tmodule& a = Member(2, 13, 0, 0, 0x20120101, 3);
    tmodule& b = Member(3, 13, 0, 0, 0x20120101, 3);
    G_MasterID[kLink] = 2;
    G_CurGroup.current = 0;
    G_GroupFullScreen[0] = 1;
    a.B_FullScreen[0] = 1;
    a.B_FullScreenImage[0] = 0;
    G_V = {kLink, 3, 0};
    group_load::ShowWindowsAfterDialogMemberWalk(Panel(), kLink, 0);
    EXPECT_EQ(G_GroupFullScreen[0], 0);
    EXPECT_EQ(a.B_FullScreen[0], 0);
    EXPECT_EQ(a.B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_EQ(G_V.G_nID, 2) << "the first member";

    G_GroupFullScreen[0] = 1;
    b.B_Image[0][0].I_IsFullScreen = 1;
    group_load::ShowWindowsAfterDialogMemberWalk(Panel(), kLink, 0);
    EXPECT_EQ(G_GroupFullScreen[0], 1);
    EXPECT_EQ(G_V.G_nID, 3) << "the member in full screen";
    EXPECT_EQ(G_LinkInUse[kLink], 1);
    G_LinkInUse[kLink] = 0;
}

// A member walk of a full-screen group holding an older member of board class 1: every member's
// output-0 state byte loses bit 7 and the older families' get bit 1; without such a member, or outside
// full screen, the bytes stay.
TEST_F(GroupPresetLoad, AnOlderClassOneMemberInAFullScreenGroupMarksTheMembersStates) {
    struct Case {
        const char* name;
        int olderClass;
        BYTE fullScreen;
        BYTE newer, older; // the state bytes after the walk
    };
    const Case cases[] = {
        {"older class-1 member", 1, 1, 0x01, 0x03},
        {"older member of class 3", 3, 1, 0x81, 0x81},
        {"group not in full screen", 1, 0, 0x81, 0x81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGroupTable();
        tmodule& a = Member(2, 17, 0, 0, 0x20120101, 3);
        tmodule& b = Member(3, 8, 0, 0, 0x20120101, c.olderClass);
        G_MasterID[kLink] = 2;
        Hold(2, 0, {"A.GP1"});
        Hold(3, 0, {"A.GP1"});
        G_V = {kLink, 2, 0};
        G_CurGroup.current = 0;
        G_GroupFullScreen[0] = c.fullScreen;
        a.B_OutputState[0] = b.B_OutputState[0] = 0x81;
        EXPECT_TRUE(Load("A", "A"));
        EXPECT_EQ(a.B_OutputState[0], c.newer);
        EXPECT_EQ(b.B_OutputState[0], c.older);
        EXPECT_EQ(G_GroupFullScreen[0], 0);
    }
}

} // namespace
} // namespace presets_test::group_preset_load_tests
