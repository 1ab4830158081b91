// SavePresetFile at an emulated module over loopback TCP: the file on the module and on the PC, the
// message after a second refusal, and the option panel's load for target 2.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../emulated_link.h"
#include "ctrl_zol/host_hooks.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/globals.h"

namespace preset_save_device_tests {

namespace {

namespace fs = std::filesystem;
constexpr int kLink = 7;
constexpr int kId = 1;

std::vector<std::string> g_boxes;
void RecordBox(const std::string& caption, const std::string& text, UINT) {
    g_boxes.push_back(caption + "|" + text);
}

class PanelLog : public PresetFileHost {
  public:
    void LoadPresetFile(const std::string& path, int apply) override {
        loads.push_back(path + " " + std::to_string(apply));
    }
    std::vector<std::string> loads;
};

class PresetSave : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }
    void SetUp() override {
        ClearModuleTable();
        root_ = fs::temp_directory_path() / ("preset_save_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        G_DataRoot = root_.string();
        g_boxes.clear();
        ctrl_zol::HostHooks hooks;
        hooks.messageBox = RecordBox;
        ctrl_zol::SetHostHooks(hooks);
        G_pPresetFileHost = &panel_;
    }
    void TearDown() override {
        G_pPresetFileHost = nullptr;
        ctrl_zol::SetHostHooks({});
        G_DataRoot.clear();
        fs::remove_all(root_);
        ClearModuleTable();
    }
    void Module(int type, int images) {
        link.Module(kId, type);
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = type;
        m.B_SubIdCount = 4;
        for (auto& n : m.B_ImageCount)
            n = static_cast<short>(images);
    }
    std::string Mirror(int sid) {
        G_V.G_nCom = kLink;
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][kId].I_Style), kId, static_cast<BYTE>(sid),
                            &folder);
        G_V.G_nCom = 0;
        return folder;
    }
    static inline emulated_link::Link link;
    fs::path root_;
    PanelLog panel_;
};

TEST_F(PresetSave, TargetOneWritesThePCAndTheModule) {
    Module(17, 2);
    ASSERT_EQ(SavePresetFile(kLink, kId, 0, 1, "Preset01"), 1);
    const auto onModule = link.store->File(kId, "Preset01");
    ASSERT_TRUE(onModule.has_value());
    EXPECT_EQ(onModule->size(), 4u + 100 + 2 * 112);
    EXPECT_EQ(fs::file_size(Mirror(0) + "Preset01"), onModule->size());
    EXPECT_TRUE(panel_.loads.empty());
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(PresetSave, TargetTwoHasThePanelLoadTheSavedFile) {
    Module(15 | 0x80, 1);
    ASSERT_EQ(SavePresetFile(kLink, kId, 2, 2, "Latest"), 1);
    EXPECT_TRUE(link.store->File(kId, "Latest").has_value());
    EXPECT_EQ(panel_.loads, (std::vector<std::string>{Mirror(2) + "Latest 1"}));
}

TEST_F(PresetSave, SecondRefusalIsReported) {
    Module(15 | 0x80, 1);
    link.store->RefuseWriteData(2);
    EXPECT_EQ(SavePresetFile(kLink, kId, 1, 1, "Latest"), 0);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Error|ID 2 Latest preset file save failure"}));
    EXPECT_TRUE(fs::exists(Mirror(1) + "Latest")) << "the PC copy was written before";

    g_boxes.clear();
    Module(15 | 0x80, 1);
    link.store->RefuseWriteData(1);
    EXPECT_EQ(SavePresetFile(kLink, kId, 0, 3, "Latest"), 1) << "refused once, taken on the retry";
    EXPECT_TRUE(g_boxes.empty());
}

} // namespace

} // namespace preset_save_device_tests
