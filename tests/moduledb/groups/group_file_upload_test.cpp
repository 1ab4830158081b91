// Group files from the PC mirror to the link's master module: deletions, marked uploads, the burn.
#include <gtest/gtest.h>

#include "../mirror/mirror_fixture.h"
#include "moduledb/groups/group_file_upload.h"

namespace mirror_test::group_file_upload_tests {
namespace {

class GroupUpload : public MirrorLink {
  protected:
    // Fills both sides of the comparison for kLink, starting at index 0. Entries past the new
    // counts keep their old contents, so the counts alone say how many rows are in use.
    void Rows(const std::vector<std::pair<std::string, int>>& pc, const std::vector<std::string>& onModule) {
        for (size_t j = 0; j < pc.size(); ++j) {
            G_GroupFileNames[kLink][j] = pc[j].first;
            G_GroupFileState[kLink][j] = pc[j].second;
        }
        G_GroupFileCount[kLink] = static_cast<int>(pc.size());
        for (size_t j = 0; j < onModule.size(); ++j)
            G_GroupFileNameList[kLink][j] = onModule[j];
        G_GroupFileNameListCount[kLink] = static_cast<int>(onModule.size());
    }
};

TEST_F(GroupUpload, MarkedFilesGoToTheMasterAndDroppedOnesAreDeleted) {
    Module(0, 8, 0x20090101, 1);
    // The data root, the temporary folder, then "\ZOL8%d_%d\" with the link and the module ID + 1.
    const std::string folder = G_DataRoot + "/Korvane_ZOL/Temporary/ZOL8" + std::to_string(kLink) + "_1/";
    WritePc(folder + "A.N1G", GroupFile(1));
    WritePc(folder + "B.N1G", GroupFile(2));
    WritePc(folder + "C.N1G", GroupFile(3));
    // State 2 marks a row for upload. B and C exist on disk but have states 0 and 3, so they are
    // not sent. Old.N1G is on the module without a PC row, which gets it deleted, while A.N1G is
    // on both sides and stays.
    Rows({{"A.N1G", 2}, {"B.N1G", 0}, {"C.N1G", 3}, {"Missing.N1G", 2}}, {"A.N1G", "Old.N1G"});
    G_GroupFileState[kLink][35] = 2; // beyond the 31 rows used, counted all the same

    ASSERT_EQ(UploadGroupFiles(kLink, 0, 40, 8, 1), 1);
    EXPECT_EQ(FileOps(2), (std::vector<std::string>{"Old.N1G"}));
    EXPECT_EQ(FileOps(0), (std::vector<std::string>{"A.N1G"}));
    EXPECT_EQ(store->File(0, "A.N1G"), GroupFile(1));
    EXPECT_EQ(Burns(), 1);
    EXPECT_EQ(progress.errors,
              (std::vector<std::string>{"E:" + folder + "Missing.N1G\nUnable to read file."}));
    // Rows 0, 3 and 35 have state 2, which gives the upper end of 3.
    EXPECT_EQ(progress.ranges.front(), std::make_pair(0, 3));
    EXPECT_EQ(G_GroupFileState[kLink][0], 2) << "states are left to the group preset dialogs";
    // The name list in memory still counts Old.N1G after its deletion: the upload does not refresh
    // it.
    EXPECT_EQ(G_GroupFileNameListCount[kLink], 2);
    EXPECT_EQ(progress.status.back(), "Writing Preset Files to Module IP: 127.0.0.9 / ID:1  Flash!!");
}

// Burns() is still 0 after the first upload, so the 1 at the end belongs to the second.
TEST_F(GroupUpload, ADeletionAloneDoesNotBurnAndTwoFailedWritesStillDo) {
    Module(0, 8, 0x20090101, 1);
    Rows({}, {"Old.N1G"});
    ASSERT_EQ(UploadGroupFiles(kLink, 0, 0, 8, 1), 1);
    EXPECT_EQ(FileOps(2), (std::vector<std::string>{"Old.N1G"}));
    EXPECT_EQ(Burns(), 0);

    WritePc(Folder(8, 0) + "A.N1G", GroupFile(1));
    Rows({{"A.N1G", 2}}, {});
    // Both refused writes go to the same file: it is tried twice, reported once as an error, and
    // the call still returns 1 and burns.
    store->RefuseWriteData(2);
    ASSERT_EQ(UploadGroupFiles(kLink, 0, 1, 8, 1), 1);
    EXPECT_EQ(FileOps(0).size(), 2u);
    EXPECT_EQ(progress.errors, (std::vector<std::string>{"H:A.N1G preset file save data failure"}));
    EXPECT_EQ(Burns(), 1);
}

} // namespace
} // namespace mirror_test::group_file_upload_tests
