// SavePresetFile at an emulated module over loopback TCP: the file on the module and on the PC, the
// message after a second refusal, and the option panel's load for target 2.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../emulated_link.h"
#include "common/serial_line.h"
#include "ctrl_zol/host_hooks.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/globals.h"
#include "zolemu/serial_module.h"

namespace preset_save_device_tests {

namespace {

namespace fs = std::filesystem;
constexpr int kLink = 7;
constexpr int kId = 1;

// Message boxes raised during a save, as caption and text joined by a bar. The hook is a plain
// function, so the list is global and SetUp clears it.
std::vector<std::string> g_boxes;
void RecordBox(const std::string& caption, const std::string& text, UINT) {
    g_boxes.push_back(caption + "|" + text);
}

// Stands in for the option panel and records each load request as path and apply value, without
// loading anything.
class PanelLog : public PresetFileHost {
  public:
    void LoadPresetFile(const std::string& path, int apply) override {
        loads.push_back(path + " " + std::to_string(apply));
    }
    std::vector<std::string> loads;
};

// One emulated link serves the whole suite. Each test gets an empty module table, its own hooks
// and a data folder named after the process, so parallel runs do not share files.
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
        // The pointer refers to a member of this fixture, so it is cleared before the fixture is
        // destroyed.
        G_pPresetFileHost = nullptr;
        ctrl_zol::SetHostHooks({});
        G_DataRoot.clear();
        fs::remove_all(root_);
        ClearModuleTable();
    }
    // Sets the type both on the emulated module and in the host's table. The type may carry bit
    // 0x80, as in 15 | 0x80.
    void Module(int type, int images) {
        link.Module(kId, type);
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = type;
        m.B_SubIdCount = 4;
        for (auto& n : m.B_ImageCount)
            n = static_cast<short>(images);
    }
    // Folder of the PC copy for one sub-ID. The link is not a parameter of GetModuleTempFolder, so
    // it is passed through G_V.G_nCom for the call and set back to 0. File names are appended
    // directly to the result.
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
    // Four leading bytes, a header of 100 and two window records of 112 bytes make 328.
    EXPECT_EQ(onModule->size(), 4u + 100 + 2 * 112);
    EXPECT_EQ(fs::file_size(Mirror(0) + "Preset01"), onModule->size());
    EXPECT_TRUE(panel_.loads.empty());
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(PresetSave, TargetTwoHasThePanelLoadTheSavedFile) {
    Module(15 | 0x80, 1);
    ASSERT_EQ(SavePresetFile(kLink, kId, 2, 2, "Latest"), 1);
    EXPECT_TRUE(link.store->File(kId, "Latest").has_value());
    // The panel is given the PC copy of sub-ID 2, with the apply value 1.
    EXPECT_EQ(panel_.loads, (std::vector<std::string>{Mirror(2) + "Latest 1"}));
}

// A refused write is tried once more. Two refusals make the save fail with one message; a single
// refusal goes unnoticed by the user. The message counts IDs from one, so module 1 appears as ID
// 2.
TEST_F(PresetSave, SecondRefusalIsReported) {
    Module(15 | 0x80, 1);
    link.store->RefuseWriteData(2);
    EXPECT_EQ(SavePresetFile(kLink, kId, 1, 1, "Latest"), 0);
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Error|ID 2 Latest preset file save failure"}));
    EXPECT_TRUE(fs::exists(Mirror(1) + "Latest")) << "the PC copy was written before";

    g_boxes.clear();
    Module(15 | 0x80, 1);
    // One refusal is used up by the first attempt, so the retry goes through.
    link.store->RefuseWriteData(1);
    EXPECT_EQ(SavePresetFile(kLink, kId, 0, 3, "Latest"), 1) << "refused once, taken on the retry";
    EXPECT_TRUE(g_boxes.empty());
}

// Target 3 of an Ostrell on a serial line whose own "Latest" is 20000 bytes long (a file read brings
// up to 30725): the header its length field gives and the window records are taken, the rest is not.
TEST(PresetSaveSerial, TargetThreeRebuildsFromALongOwnLatest) {
    constexpr int kCom = 6;
    constexpr int kSerialLink = 8;
    ClearModuleTable();
    const fs::path root = fs::temp_directory_path() / ("preset_save_serial_" + std::to_string(::getpid()));
    fs::remove_all(root);
    G_DataRoot = root.string();
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
    store.SetStyle(kId, 18);
    std::vector<uint8_t> own(20000, 0x5A);
    // The total length comes first, high byte before low: 20000 is 0x4E20. The header and record
    // lengths are stored the other way round.
    own[0] = 20000 >> 8, own[1] = 20000 & 0xFF;
    own[4] = 16, own[5] = 0; // header length, low byte first
    for (int i = 6; i < 20; ++i)
        own[size_t(i)] = static_cast<uint8_t>(i);
    for (int r = 0; r < 2; ++r) {
        // Records start at 20, behind the 4 leading bytes and the 16 of the header. The factor 7
        // makes the two records differ, so swapped records would be noticed.
        uint8_t* record = own.data() + 20 + 112 * r;
        record[0] = 112, record[1] = 0;
        for (int i = 2; i < 112; ++i)
            record[i] = static_cast<uint8_t>(r * 7 + i);
    }
    store.SetFile(kId, "Latest", own);
    zolemu::SerialModule line{{9600, zolemu::LineRole::Modules}};
    zolemu::ChainModule board;
    board.id = kId;
    board.style = 18;
    line.AddModule(board);
    line.ShareStore(&store);
    ASSERT_TRUE(PlugSerialLine(line, kCom));
    CZOL_Net& net = G_ZOLNet[kSerialLink];
    ASSERT_TRUE(OpenSerialLine(net, kCom, 9600));
    net.m_Style[kId] = 18;
    tmodule& m = G_Module[kSerialLink][kId];
    m.I_Style = 18;
    m.B_SubIdCount = 1;
    // Two images on one sub-ID, so two records are expected in the rebuilt file.
    m.B_ImageCount[0] = 2;

    EXPECT_EQ(SavePresetFile(kSerialLink, kId, 0, 3, "Latest"), 1);
    const auto saved = store.File(kId, "Latest");
    ASSERT_TRUE(saved.has_value());
    // The new file is 4 + 16 + 224 = 244 bytes; the 0x5A filler behind the records is left out.
    ASSERT_EQ(saved->size(), 4u + 16 + 2 * 112);
    EXPECT_TRUE(std::equal(saved->begin() + 4, saved->begin() + 20, own.begin() + 4)) << "the header kept";
    for (int r = 0; r < 2; ++r) {
        const auto at = 20 + 112 * r;
        // Compares bytes 2 to 103 of each record. The length field and the last eight bytes are
        // not compared.
        EXPECT_TRUE(std::equal(saved->begin() + at + 2, saved->begin() + at + 104, own.begin() + at + 2))
            << "record " << r;
    }

    net.CloseCOM();
    line.ShareStore(nullptr);
    line.Stop();
    net.m_Style[kId] = 0;
    G_DataRoot.clear();
    fs::remove_all(root);
    ClearModuleTable();
}

} // namespace

} // namespace preset_save_device_tests
