// Reading a module output's "Latest" and file list back after a reconnect, at the emulated module: the
// PC's changed list goes to the module first, and a list the module did not take is not overwritten.
#include <algorithm>
#include <filesystem>

#include "presets_fixture.h"

namespace presets_test::read_module_file_list_tests {
namespace {

namespace fs = std::filesystem;

// A file of the older boards: its name's length, the name, then the data.
std::vector<BYTE> Named(const std::string& name, BYTE mark) {
    std::vector<BYTE> file(name.size() + 3, mark);
    file[0] = static_cast<BYTE>(name.size());
    std::copy(name.begin(), name.end(), file.begin() + 1);
    return file;
}

std::vector<std::string> OpsStarting(zolemu::Emulator& emu, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& op : FileOps(emu))
        if (op.rfind(prefix, 0) == 0) out.push_back(op);
    return out;
}

// A ZOL-8000 of board class 0 on link 1 holding "Latest" and two presets of link 1's extension.
class ReadModuleFileList : public PresetsTest {
  protected:
    void SetUp() override {
        PresetsTest::SetUp();
        Module(17, 0x20120101, 1, 0);
        for (const char* name : {"Latest", "A.GP1", "B.GP1"})
            link.store->SetFile(kId, name, Named(name, 0x11));
        link.emu->ClearRecords();
    }
};

TEST_F(ReadModuleFileList, AnUnchangedListIsReadBackFromTheModule) {
    Wnd().ReadModuleFileList(kId, 0);
    EXPECT_TRUE(OpsStarting(*link.emu, "0 ").empty()) << "nothing written";
    EXPECT_TRUE(OpsStarting(*link.emu, "2 ").empty()) << "nothing deleted";
    EXPECT_EQ(OpsStarting(*link.emu, "1 "), (std::vector<std::string>{"1 A.GP1", "1 B.GP1", "1 Latest"}));
    EXPECT_EQ(ReadFile(Mirror(0) + "Latest"), Named("Latest", 0x11));
    EXPECT_EQ(ReadFile(Mirror(0) + "B.GP1"), Named("B.GP1", 0x11));
    EXPECT_EQ(Listed(0), (std::vector<std::string>{"A.GP1", "B.GP1"}));
    EXPECT_TRUE(answers_.Asked().empty());
}

TEST_F(ReadModuleFileList, AChangedListGoesToTheModuleBeforeTheReadBack) {
    WriteFile(Mirror(0) + "A.GP1", Named("A.GP1", 0x22));
    List(0, {{"A.GP1", 2}});
    G_FileListDirty[kLink][kId][0] = 1;
    Wnd().ReadModuleFileList(kId, 0);

    const auto ops = FileOps(*link.emu);
    const auto write = std::find(ops.begin(), ops.end(), "0 A.GP1");
    const auto read = std::find(ops.begin(), ops.end(), "1 A.GP1");
    ASSERT_NE(write, ops.end());
    ASSERT_NE(read, ops.end());
    EXPECT_LT(write, read) << "written before it is read back";
    EXPECT_EQ(OpsStarting(*link.emu, "2 "), std::vector<std::string>{"2 B.GP1"}) << "the stray goes";
    EXPECT_EQ(link.store->File(kId, "A.GP1"), Named("A.GP1", 0x22));
    EXPECT_EQ(ReadFile(Mirror(0) + "A.GP1"), Named("A.GP1", 0x22));
    EXPECT_EQ(ReadFile(Mirror(0) + "Latest"), Named("Latest", 0x11));
    EXPECT_EQ(Listed(0), std::vector<std::string>{"A.GP1"});
    EXPECT_EQ(G_FileListDirty[kLink][kId][0], 0);
}

TEST_F(ReadModuleFileList, AListTheModuleRefusedStaysAsThePCHasIt) {
    WriteFile(Mirror(0) + "C.GP1", Named("C.GP1", 0x33));
    List(0, {{"C.GP1", 3}});
    G_FileListDirty[kLink][kId][0] = 1;
    link.store->RefuseWriteData(2);
    Wnd().ReadModuleFileList(kId, 0);

    EXPECT_EQ(OpsStarting(*link.emu, "0 "), (std::vector<std::string>{"0 C.GP1", "0 C.GP1"}));
    EXPECT_TRUE(OpsStarting(*link.emu, "1 ").empty()) << "no read-back over the PC's changes";
    EXPECT_FALSE(fs::exists(Mirror(0) + "Latest"));
    EXPECT_EQ(Listed(0), std::vector<std::string>{"C.GP1"});
    EXPECT_EQ(G_FileListDirty[kLink][kId][0], 1) << "kept for the next reconnect";
}

} // namespace
} // namespace presets_test::read_module_file_list_tests
