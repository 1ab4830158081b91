// Start-up detection and synchronisation against emulated network boards on loopback.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "detection_fixture.h"
#include "moduledb/group_table.h"
#include "moduledb/name_tables.h"
#include "platform/profile_ini.h"
#include "startup/detection_state.h"

namespace detection_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

constexpr uint8_t kHalvard2 = 0x12; // a ZOL-8000 sub-type of product mode 1

// One board with three ZOL-8000 modules: two share a System.agi, the third has its own.
class OneLink : public Detection {
  protected:
    void SetUp() override {
        Detection::SetUp();
        ASSERT_TRUE(board.Start());
        board.Board(0, 17, kHalvard2, {{1, 17}, {2, 17}}, {kHalvard2, kHalvard2});
        G_CommMode = 1;
        G_LinkIP[1] = board.Address();
        // The shared table holds modules 1 and 2 and a module 6 that is not there.
        majority = SystemAgi(
            {{1, 0, 0, 17, kHalvard2, 0}, {1, 1, 0, 17, kHalvard2, 0}, {1, 5, 0, 17, kHalvard2, 0}});
        const Bytes other = SystemAgi({{1, 2, 0, 17, kHalvard2, 1}});
        board.File(0, "System.agi", majority);
        board.File(1, "System.agi", majority);
        board.File(2, "System.agi", other);
        for (int id = 0; id < 3; ++id)
            board.File(id, "Module.sys", ZOL8000ModuleSys(kHalvard2, 0));
        board.File(0, "Software.inf", SoftwareInf({1, 2, 3, 4}));
    }
    EmulatedBoard board;
    Bytes majority;
};

TEST_F(OneLink, TheMajorityTableIsLoadedAndFittedToTheModulesPresent) {
    ASSERT_EQ(Run([](D_ConfigurationReport& d) { guikit::SaveScreenshot(&d, "detection_report_one_link"); }),
              IDOK);
    // Bookkeeping.
    EXPECT_EQ(G_LinkCount, 1);
    EXPECT_EQ(G_LinkList[0], 1);
    EXPECT_EQ(G_LinkList[1], 99);
    EXPECT_EQ(G_FoundCount[1], 3);
    EXPECT_THAT(std::vector<int>(G_FoundID[1], G_FoundID[1] + 3), ElementsAre(0, 1, 2));
    EXPECT_EQ(G_ModuleCount, 3);
    EXPECT_EQ(G_ConnectToPcID[1], 0);
    EXPECT_EQ(G_LinkScanCount, 10);
    EXPECT_EQ(G_SystemAgiState, 0);
    EXPECT_EQ(G_ProductMode, 1);
    // The report: one row for the link.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Row(0, 0), "IP " + board.Dotted());
    EXPECT_EQ(Row(0, 1), " ID:1 (Halvard 2a2V) #  ID:2 (Halvard 2a2V) #  ID:3 (Halvard 2a2V) # ");

    // Module 3 was added to group 1 and module 6 removed from it, each with its warning.
    EXPECT_THAT(Boxes(), ElementsAre("WARNING: Add ComNet_Index 1 ID3 To Group1",
                                     "WARNING: Remove ComNet_Index 1 ID6 From Group1"));
    ASSERT_EQ(G_GroupHeader.memberCount[0], 3);
    EXPECT_EQ(G_GroupMember[0][2].id, 2);
    EXPECT_EQ(G_GroupChanged[0], 1);
    EXPECT_EQ(G_GroupsAltered, 1);

    // The mirror: each module's files as read.
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(ReadFile(MirrorFolder(1, id) + "Module.sys"), ZOL8000ModuleSys(kHalvard2, 0)) << id;
        EXPECT_EQ(G_Module[1][id].SystemInfoLoaded, 1);
    }
    EXPECT_EQ(ReadFile(MirrorFolder(1, 0) + "System.agi"), majority);
    EXPECT_EQ(ReadFile(MirrorFolder(1, 0) + "Software.inf").size(), 338u);
    EXPECT_THAT(std::vector<int>(G_Module[1][0].B_SpeakerID, G_Module[1][0].B_SpeakerID + 4),
                ElementsAre(1, 2, 3, 4));
}

} // namespace
} // namespace detection_test
