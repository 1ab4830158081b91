// The panel's load of an older board's ".N1G" group file over a link of board class 0: the link walk
// loads each found module's own file named in the group file when its extension fits that module, and
// switches every other module to the group's mode without a message.
#include <cstdlib>
#include <filesystem>

#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/name_tables.h"
#include "platform/user_dialogs.h"
#include "preset_load_fixture.h"

namespace presets_test::load_group_n1g_tests {
namespace {

namespace fs = std::filesystem;

class N1GLinkWalk : public PresetLoadTest {
  protected:
    void SetUp() override {
        PresetLoadTest::SetUp();
        G_IsSystem_agi = 0;
        G_FoundCount[kLink] = 0;
        G_ModuleCount = 0;
        for (int id = 0; id < kModuleIDs; ++id)
            link.store->ForgetFiles(id);
        SetUserDialogAnswerer([this](const UserDialogRequest& r) {
            boxes_.push_back(r.caption + "|" + r.text);
            return UserDialogAnswer{};
        });
    }
    void TearDown() override {
        for (int id = 0; id < kModuleIDs; ++id)
            G_ZOLNet[kLink].m_Style[id] = 0;
        PresetLoadTest::TearDown();
    }
    // A found family-8 module of board class 0 on the link, in mode `mode`.
    static tmodule& Found(int id, int mode) {
        link.Module(id, 8);
        tmodule& m = G_Module[kLink][id];
        m.I_Style = 8;
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
        m.B_ImageCount[0] = 1;
        m.B_OutputSize[0] = {1024, 768};
        m.B_FullScreenImage[0] = 99;
        m.B_OutputMode[0] = mode;
        G_ZOLNet[kLink].m_BIOSver[id] = 0x20050101;
        G_ZOLNet[kLink].m_BoardClass[id] = 0;
        G_FoundID[kLink][G_FoundCount[kLink]++] = id;
        ++G_ModuleCount;
        return m;
    }
    static std::string Folder(int id) {
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][id].I_Style), static_cast<BYTE>(id), 0,
                            &folder);
        return folder;
    }
    // A ".N1G" of 500 bytes written apart from the program's reader: byte 36 the mode index, the name of
    // module n's file in the 30 bytes at 37 + 30 n.
    static void WriteN1G(const std::string& path, int mode,
                         const std::vector<std::pair<int, std::string>>& names) {
        std::vector<BYTE> bytes(500, 0);
        bytes[36] = static_cast<BYTE>(mode);
        for (const auto& [id, name] : names)
            std::copy(name.begin(), name.end(), bytes.begin() + 37 + 30 * id);
        WriteFile(path, bytes);
    }
    static int ModeNamed(const std::string& name) {
        for (int i = 0; i < kOutputModeCount; ++i)
            if (G_ResolutionName[G_ModeNameIndex[i]] == name) return i;
        return -1;
    }
    std::vector<std::string> boxes_;
};

// Module kId's named file loads when it carries its family's extension and lies in its own mirror
// folder; a wrong extension, a name that leaves the folder and a module without a name fall back to
// the group's mode. No message in the link walk; the noted module is selected again.
TEST_F(N1GLinkWalk, LoadsTheNamedFilesThatFitAndSwitchesTheOthersSilently) {
    struct Case {
        const char* name;
        std::string file; // kId's name in the group file
        bool loads;
    };
    const Case cases[] = {
        {"fitting name", "Show.N08", true},
        {"another family's extension", "Show.N09", false},
        {"a name leaving the mirror folder", "../Show.N08", false},
    };
    const int group = ModeNamed("1024x768 (60Hz)");
    const int kept = ModeNamed("800x600 (60Hz)");
    ASSERT_GE(group, 0);
    ASSERT_GE(kept, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G_FoundCount[kLink] = 0;
        tmodule& own = Found(kId, kept);
        tmodule& other = Found(3, kept);
        G_MasterID[kLink] = kId;
        G_V = {kLink, kId, 0};
        fs::create_directories(Folder(kId));
        for (const std::string& f :
             {Folder(kId) + "Show.N08", Folder(kId) + "Show.N09", Folder(kId) + "../Show.N08"}) {
            const std::string command =
                std::string("/usr/bin/python3 ") + TRAILER_PRESET_MAKER + " " + f + " 600 1 good 0";
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
        const std::string path = root_.path() + "/Wall.N1G";
        WriteN1G(path, group, {{kId, c.file}});
        boxes_.clear();
        link.emu->ClearRecords();

        Panel().LoadGroupFile(path);

        EXPECT_TRUE(boxes_.empty());
        EXPECT_EQ(other.B_OutputMode[0], group) << "no name: the group's mode";
        if (c.loads)
            EXPECT_NE(own.B_OutputMode[0], group) << "its own preset loaded";
        else
            EXPECT_EQ(own.B_OutputMode[0], group);
        bool framesToOwn = false;
        for (const auto& f : link.emu->Frames())
            framesToOwn |= f.valid && f.id == kId;
        EXPECT_TRUE(framesToOwn);
        EXPECT_EQ(G_V.G_nID, kId);
    }
}

} // namespace
} // namespace presets_test::load_group_n1g_tests
