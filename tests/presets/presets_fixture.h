// A control window with its Option panel over link 1, whose data link reaches an emulated module with a
// flash store over loopback TCP; mirror folders in a temporary data root.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/meter_windows.h"
#include "common/temp_dir.h"
#include "controlwnd/control_wnd.h"
#include "ctrl_zol/host_hooks.h"
#include "guikit/gui_kit.h"
#include "moduledb/emulated_link.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "startup/detection_state.h"

namespace presets_test {

constexpr int kLink = 1;
constexpr int kId = 2;

inline std::vector<std::string>& HookBoxes() {
    static std::vector<std::string> boxes;
    return boxes;
}

// The panel's load of a saved preset, as SavePresetFile and the container writer ask for it.
class RecordedLoads : public PresetFileHost {
  public:
    void LoadPresetFile(const std::string& path, int apply) override {
        std::ifstream in(path, std::ios::binary);
        bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        loads.push_back(path + " " + std::to_string(apply));
        if (onLoad) onLoad();
    }
    std::vector<std::string> loads;
    std::vector<std::vector<BYTE>> bytes; // the file as it was at the load
    std::function<void()> onLoad;
};

inline std::vector<BYTE> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// "op name" of every file frame the emulator received (the audio modules' store from memory is op 8).
inline std::vector<std::string> FileOps(zolemu::Emulator& emu) {
    std::vector<std::string> ops;
    for (const auto& f : emu.Frames()) {
        if (!f.valid || f.rawData || f.group != 0x0F || f.data.size() < 5 || f.data[0] != 0x10) continue;
        const size_t n = std::min<size_t>(f.data[2], f.data.size() - 5);
        ops.push_back(std::to_string(f.data[1]) + " " +
                      std::string(f.data.begin() + 5, f.data.begin() + 5 + static_cast<long>(n)));
    }
    return ops;
}

class PresetsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }

    void SetUp() override {
        ClearModuleTable();
        MarkAllModulesEmpty();
        ResetGroupTable();
        ResetGroupLayoutState();
        G_ProductMode = 0;
        G_CommMode = 1;
        G_SimulationMode = 0;
        G_CurGroup = {};
        G_V = {kLink, 0, 0};
        std::fill(std::begin(G_LinkList), std::end(G_LinkList), 99);
        G_LinkList[0] = kLink;
        G_LinkCount = 1;
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_ModuleCount = 0;
        std::memset(G_FileListDirty, 0, sizeof G_FileListDirty);
        HookBoxes().clear();
        G_DataRoot = root_.path();
        ctrl_zol::HostHooks hooks;
        hooks.messageBox = [](const std::string& caption, const std::string& text, UINT) {
            HookBoxes().push_back(caption + "|" + text);
        };
        ctrl_zol::SetHostHooks(hooks);

        // The window over a family-13 module at ID 0, built while the link answers every command itself.
        tmodule& m = G_Module[kLink][0];
        m.I_Style = 13;
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
        m.B_ImageCount[0] = 1;
        m.B_OutputSize[0] = {1920, 1080};
        m.B_CanvasRect[0] = RECT{100, 100, 900, 600};
        m.CanvasMinWidth = 400;
        m.CanvasMaxWidth = 1000;
        m.CanvasMinHeight = 300;
        m.CanvasMaxHeight = 700;
        G_FoundID[kLink][G_FoundCount[kLink]++] = 0;
        ++G_ModuleCount;
        G_ZOLNet[kLink].m_SendState = 1;
        new W_ControlWnd;
        guikit::ProcessEvents(20);
        G_ZOLNet[kLink].m_SendState = 0;
        G_pPresetFileHost = &loads_;
        link.Module(kId, 13);
        link.store->KeepFilesPerSubId(kId, false);
        link.store->ForgetFiles(kId);
        link.store->RefuseStore(0);
        link.store->RefuseWriteData(0);
        link.store->FailListingStep(0);
        link.store->RefuseRefit(0);
    }

    void TearDown() override {
        for (auto& s : G_pTEQMeterWnd[kLink][kId])
            for (auto& w : s)
                w.reset();
        if (G_pControlWnd) G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
        G_pPresetFileHost = nullptr;
        ctrl_zol::SetHostHooks({});
        for (int id = 0; id < kModuleIDs; ++id) {
            G_ZOLNet[kLink].m_BIOSver[id] = 0;
            G_ZOLNet[kLink].m_BoardClass[id] = 0;
        }
        std::memset(Imbeded_nFile, 0, sizeof Imbeded_nFile);
        std::memset(G_PresetFileState, 0, sizeof G_PresetFileState);
        std::memset(G_FileListDirty, 0, sizeof G_FileListDirty);
        G_DataRoot.clear();
    }

    W_ControlWnd& Wnd() { return *G_pControlWnd; }
    D_Option& Panel() { return *G_pControlWnd->m_pOption; }

    // Module kId of this type on link 1 and at the emulator, dated `date`, of board class `boardClass`.
    static tmodule& Module(int type, DWORD date, int outputs = 1, int boardClass = 3) {
        link.Module(kId, type & 0x7F);
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = type;
        m.B_SubIdCount = static_cast<BYTE>(outputs);
        m.B_SubIdMask = static_cast<BYTE>((1 << outputs) - 1);
        for (int s = 0; s < kOutputs; ++s) {
            m.B_GroupIndex[s] = static_cast<BYTE>(s);
            m.B_TEQInNSid[s] = static_cast<BYTE>(s);
            m.B_ImageCount[s] = 1;
            m.B_OutputSize[s] = {1920, 1080};
        }
        G_ZOLNet[kLink].m_BIOSver[kId] = date;
        G_ZOLNet[kLink].m_BoardClass[kId] = static_cast<unsigned char>(boardClass);
        return m;
    }

    // A meter window on output sid whose preset carries one meter record marked with the sub-ID.
    static void MeterWindow(int sid) {
        auto w = std::make_unique<CountingMeter>();
        BYTE* h = w->m_PresetHeader.data();
        h[3] = 51;                            // meter record size
        h[5] = 17;                            // label record size
        h[10] = 1;                            // one meter
        h[141] = static_cast<BYTE>(1 << sid); // the output the record belongs to
        w->m_LabelInfo[0] = 0x80;
        w->m_LabelInfo[1] = static_cast<BYTE>(0x40 + sid);
        G_pTEQMeterWnd[kLink][kId][sid][0] = std::move(w);
    }

    static std::string Mirror(int sid) { return PresetMirrorFolder(kLink, kId, sid); }

    // The rows of the PC's list of output sid.
    static void List(int sid, const std::vector<std::pair<std::string, int>>& rows) {
        for (size_t k = 0; k < rows.size(); ++k) {
            G_PresetFileNames[kLink][kId][sid][k] = rows[k].first;
            G_PresetFilePaths[kLink][kId][sid][k] = Mirror(sid) + rows[k].first;
            G_PresetFileState[kLink][kId][sid][k] = rows[k].second;
        }
        Imbeded_nFile[kLink][kId][sid] = static_cast<int>(rows.size());
    }
    static std::vector<std::string> Listed(int sid) {
        return {G_PresetFileNames[kLink][kId][sid],
                G_PresetFileNames[kLink][kId][sid] + Imbeded_nFile[kLink][kId][sid]};
    }

    static inline emulated_link::Link link;
    TempDir root_;
    RecordedLoads loads_;
    guikit::DialogAnswers answers_;
};

} // namespace presets_test
