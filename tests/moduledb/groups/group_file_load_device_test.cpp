// A group told to load a named file, at an emulated board over loopback TCP: the "zp" text command for
// a group number of two digits, each of its modules on its own for the hundredth group.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../emulated_link.h"
#include "moduledb/groups/group_file_load.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"

namespace group_file_load_device_tests {
namespace {

constexpr int kLink = 3;

class GroupFileLoad : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }
    void SetUp() override {
        ClearModuleTable();
        ResetGroupTable();
        link.emu->ClearRecords();
        texts = link.store->Texts().size();
        loads = link.store->Loaded().size();
    }
    void TearDown() override {
        ResetGroupTable();
        ClearModuleTable();
    }
    // Module id (of that type) as the next member of group g, on link `on`.
    static void Member(int g, int id, int sid, int type, int on = kLink) {
        if (on == kLink) link.Module(id, static_cast<uint8_t>(type));
        G_Module[on][id].I_Style = type;
        const int k = G_GroupHeader.memberCount[g];
        tgroupmember& e = G_GroupMember[g][k];
        e.linkKind = 1;
        e.linkIndex = static_cast<BYTE>(on - 1);
        e.group = static_cast<BYTE>(g);
        e.id = static_cast<BYTE>(id);
        e.sid = static_cast<BYTE>(sid);
        e.type = static_cast<BYTE>(type);
        G_GroupHeader.memberCount[g] = static_cast<signed char>(k + 1);
        G_GroupHeader.groupCount = static_cast<BYTE>(std::max<int>(G_GroupHeader.groupCount, g + 1));
    }
    // What the store took since the test began.
    std::vector<std::string> NewTexts() const { return Since(link.store->Texts(), texts); }
    std::vector<std::string> NewLoads() const { return Since(link.store->Loaded(), loads); }
    static std::vector<std::string> Since(const std::vector<std::string>& all, size_t n) {
        return {all.begin() + static_cast<long>(std::min(n, all.size())), all.end()};
    }
    static inline emulated_link::Link link;
    size_t texts = 0, loads = 0;
};

TEST_F(GroupFileLoad, ATwoDigitGroupGetsOneTextCommand) {
    Member(98, 2, 0, 17);
    Member(98, 4, 0, 18);
    EXPECT_TRUE(LoadFileInGroup(kLink, 98, "Latest", 1));
    EXPECT_EQ(NewTexts(), (std::vector<std::string>{"zp 990000 l \"Latest\""}));
    EXPECT_TRUE(NewLoads().empty());
}

// Group index 99: no text command (its number has three digits); the type-17 module loads with code GL,
// the other with CA, a module with two outputs in the group once, and a member of another link not here;
// a load a module does not acknowledge makes the whole load fail.
TEST_F(GroupFileLoad, TheHundredthGroupLoadsMemberByMember) {
    Member(99, 2, 0, 17);
    Member(99, 2, 1, 17);
    Member(99, 4, 0, 18);
    Member(99, 6, 0, 17, kLink + 1);
    link.store->SetFile(2, "Latest", std::vector<uint8_t>(8, 1));
    EXPECT_FALSE(LoadFileInGroup(kLink, 99, "Latest", 1)) << "module 4 has no such file";
    EXPECT_EQ(NewLoads(), (std::vector<std::string>{"GL Latest", "CA Latest"}));
    link.store->SetFile(4, "Latest", std::vector<uint8_t>(8, 1));
    link.emu->ClearRecords();
    loads = link.store->Loaded().size();
    EXPECT_TRUE(LoadFileInGroup(kLink, 99, "Latest", 1));
    EXPECT_TRUE(NewTexts().empty());
    EXPECT_EQ(NewLoads(), (std::vector<std::string>{"GL Latest", "CA Latest"}));
    std::vector<int> ids;
    for (const auto& f : link.emu->Frames())
        if (f.valid && !f.rawData && f.group == 0x0F && !f.data.empty() && f.data[0] == 0x10)
            ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<int>{2, 4}));
}

} // namespace
} // namespace group_file_load_device_tests
