// The "Latest" container of fresh TEQ-8000 group presets, written to an emulated module over loopback TCP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../emulated_link.h"
#include "../preset/preset_file_reader.h"
#include "moduledb/groups/new_group_file.h"
#include "moduledb/tables/globals.h"

namespace new_group_file_device_tests {

namespace {

// The emulated link and the globals share this index: Start opens it and SetUp fills the same slot
// of G_ZOLNet, so the two must stay equal.
constexpr int kLink = 3;
constexpr int kId = 5;

// One emulated link serves the whole suite, while SetUp clears the module table and sets up module
// kId again before each test. The store pointer is fetched from the link there, and the fixture
// does not own it.
class NewGroupFileUpload : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }
    void SetUp() override {
        ClearModuleTable();
        link.Module(kId, 19);
        store = link.store.get();
        G_ZOLNet[kLink].m_BIOSver[kId] = 0x20090101;
    }
    void TearDown() override {
        G_ZOLNet[kLink].m_BIOSver[kId] = 0;
        ClearModuleTable();
    }
    // Entry s is the group of output s, so {3, 3, 5, 3} means four outputs in two groups.
    static void Teq(std::vector<int> groups) {
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = 19;
        m.B_SubIdCount = static_cast<BYTE>(groups.size());
        for (size_t s = 0; s < groups.size(); ++s)
            m.B_GroupIndex[s] = static_cast<BYTE>(groups[s]);
    }
    static inline emulated_link::Link link;
    zolemu::FlashStore* store = nullptr;
};

TEST_F(NewGroupFileUpload, ModeZeroWritesOneContainerAndLoadsIt) {
    Teq({3, 3, 5, 3});
    EXPECT_EQ(CreateNewGroupFile(kLink, kId, 0), 1);
    const auto latest = store->File(kId, "Latest");
    ASSERT_TRUE(latest.has_value());
    // The stored file comes without the two-byte total that the reader expects first, so it is put
    // in front, high byte first: 1510 becomes 0x05, 0xE6.
    std::vector<BYTE> container{static_cast<BYTE>(latest->size() >> 8), static_cast<BYTE>(latest->size())};
    container.insert(container.end(), latest->begin(), latest->end());
    auto f = preset_file_reader::Read(container, "container");
    EXPECT_EQ(f["total"], "1510");
    // Mask 11 is 1 + 2 + 8, the outputs 0, 1 and 3 of group 3. Mask 4 below is output 2 alone.
    EXPECT_EQ(f["file0"], "length 755 crc ok mask 11");
    EXPECT_EQ(f["file1"], "length 755 crc ok mask 4");
    EXPECT_EQ(f["files"], "2");
    EXPECT_EQ(store->Loaded().back(), "GL Latest");
}

TEST_F(NewGroupFileUpload, ModuleWithoutOutputsGetsAnEmptyContainer) {
    Teq({});
    // Without a group there is no preset to pack, yet mode 0 still returns 1, stores Latest and
    // has it loaded.
    EXPECT_EQ(CreateNewGroupFile(kLink, kId, 0), 1);
    const auto latest = store->File(kId, "Latest");
    ASSERT_TRUE(latest.has_value());
    EXPECT_TRUE(latest->empty()) << "the container holds only its total 0";
    EXPECT_EQ(store->Loaded().back(), "GL Latest");
}

} // namespace

} // namespace new_group_file_device_tests
