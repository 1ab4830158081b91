// "Update to Module Flash" of the group preset dialog: "Latest" of every member by type and date, the
// upload and burn of each member's own changed files at the emulated modules, and nothing on other boards.
#include <filesystem>

#include "group_save_fixture.h"

namespace presets_test::group_flash_update_tests {
namespace {

using GroupFlash = GroupSaveTest;

TEST_F(GroupFlash, EveryMemberWritesLatestThenUploadsAndBurnsItsOwnFiles) {
    // IDs 1 and 5 share type 15 and lie one day apart, 0x20060101 against 0x20060102, which pins
    // the date limit: only the later one gets an "S" event ahead of its writes.
    Member(1, 15, 0, 0, 0x20060101, 2);
    tmodule& teq = Member(kId, 19, 0, 0, 0x20080101, 2);
    teq.B_SubIdCount = 2;
    MeterWindow(0);
    MeterWindow(1);
    Member(4, 20, 2, 0, 0x20090101, 2);
    Member(5, 15, 0, 0, 0x20060102, 2);
    G_MasterID[kLink] = 1;
    G_V.G_nID = 1;
    Hold(4, 2, {"A.GP1", "B.GP1", "C.GP1"});
    // Only the first two files are given a state here; C.GP1 is listed and lies in the folder too,
    // yet must be missing from the events of 4/2.
    G_PresetFileState[kLink][4][2][0] = 2;
    G_PresetFileState[kLink][4][2][1] = 3;
    for (const char* name : {"A.GP1", "B.GP1", "C.GP1"})
        WriteFile(PresetMirrorFolder(kLink, 4, 2) + name, {0, 8, 0, 0, 1, 2, 3, 4});

    Open(1, [&](D& d) {
        EXPECT_TRUE(d.GetDlgItem(D::IDC_UPDATE_FLASH)->IsWindowEnabled());
        guikit::Click(&d, D::IDC_UPDATE_FLASH);
    });

    EXPECT_EQ(Events(1), (std::vector<std::string>{"W 1/0 Latest", "W 1/0 Software.inf"}))
        << "dated exactly 0x20060101: no operation 9; nothing listed, nothing burned";
    EXPECT_EQ(Events(5), (std::vector<std::string>{"S 5/0 Latest", "W 5/0 Latest", "W 5/0 Software.inf"}));
    EXPECT_EQ(Events(4), (std::vector<std::string>{"W 4/2 Latest", "W 4/2 A.GP1", "W 4/2 B.GP1",
                                                   "W 4/2 Software.inf", "B 4/2"}))
        << "its own sub-ID's list, state 2 and 3 only";
    EXPECT_EQ(G_PresetFileState[kLink][4][2][0], 0);
    EXPECT_EQ(G_PresetFileState[kLink][4][2][1], 0);

    // The TEQ-8000 member dated exactly 0x20080101: kind 0, every sub-ID with meter windows joined.
    std::optional<std::vector<BYTE>> latest;
    // The test does not fix which sub-ID carries the joined file, so it takes the first one that
    // has it.
    for (int s = 0; s < kOutputs && !latest; ++s)
        latest = link.store->Written(kId, s, "Latest");
    ASSERT_TRUE(latest.has_value());
    // The two length words below read bytes 0 to 3, so a shorter file has to end the test here.
    ASSERT_GT(latest->size(), 4u);
    // Both words are big-endian. The leading one counts everything after itself, so a 300-byte
    // file must hold 298; the next one is taken as the first joined file's own length.
    const size_t payload = static_cast<size_t>((*latest)[0] << 8 | (*latest)[1]);
    const size_t first = static_cast<size_t>((*latest)[2] << 8 | (*latest)[3]);
    EXPECT_EQ(payload, latest->size() - 2);
    EXPECT_LT(first, payload) << "two files joined, not sub-ID 0's alone";
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
}

TEST_F(GroupFlash, TheUploadReportsIntoTheUploadProgressWindow) {
    Member(4, 20, 2, 0, 0x20090101, 2);
    G_MasterID[kLink] = 4;
    G_V.G_nID = 4;
    G_V.G_nSID = 2;
    Hold(4, 2, {"A.GP1"});
    G_PresetFileState[kLink][4][2][0] = 2;
    WriteFile(PresetMirrorFolder(kLink, 4, 2) + "A.GP1", {0, 8, 0, 0, 1, 2, 3, 4});
    link.store->RefuseWriteData(16); // every try of "Latest", then of A.GP1
    Open(1, [&](D& d) { guikit::Click(&d, D::IDC_UPDATE_FLASH); });
    // The second box shows that a refused "Latest" does not end the update: A.GP1 is still tried
    // afterwards.
    ASSERT_EQ(GroupBoxes().size(), 2u) << ::testing::PrintToString(Events());
    // The text counts from 1, so module 4 with sub-ID 2 reads as "ID 5 Sid 3".
    EXPECT_EQ(GroupBoxes()[0].text, "ID 5 Sid 3 Latest preset file save failure");
    const AskedBox& box = GroupBoxes().back();
    EXPECT_EQ(box.text, "A.GP1 preset file save data failure");
    EXPECT_EQ(box.captionIndex, 3) << "Upload Preset Files to Module And Close Program !!";
    EXPECT_EQ(G_PresetFileState[kLink][4][2][0], 2) << "kept for the next upload";
}

TEST_F(GroupFlash, NothingHappensOnOtherBoards) {
    for (int boardClass : {0, 1}) {
        SCOPED_TRACE(boardClass);
        Member(0, 17, 0, 0, 0x20090101, boardClass);
        Hold(0, 0, {"A.GP1"});
        G_PresetFileState[kLink][0][0][0] = 2;
        Open(1, [&](D& d) {
            EXPECT_FALSE(d.GetDlgItem(D::IDC_UPDATE_FLASH)->IsWindowEnabled());
            // The button is disabled, so the handler is called directly: it has to turn the board
            // away by itself, before it opens a progress window or builds a "Latest" in the mirror
            // folder.
            d.OnUpdateModuleFlash();
            EXPECT_EQ(Wnd().m_pProgress, nullptr);
        });
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(G_PresetFileState[kLink][0][0][0], 2);
        EXPECT_FALSE(std::filesystem::exists(PresetMirrorFolder(kLink, 0, 0) + "Latest"));
    }
}

} // namespace
} // namespace presets_test::group_flash_update_tests
