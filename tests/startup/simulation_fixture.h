// A data root of the test's own and the start-up tables back to their state before a start-up.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "guikit/gui_kit.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "params/simulation_folders.h"
#include "platform/data_root.h"
#include "platform/profile_ini.h"
#include "startup/detection_state.h"
#include "startup/glimmerly_app.h"
#include "startup/simulation.h"

class StartupTables : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDataRoot(dir.path());
        G_DataRoot = dir.path();
        G_SoftwareDir = dir.path();
        G_TempFolder = "/Korvane_ZOL/Temporary";
        std::filesystem::create_directories(G_DataRoot + G_TempFolder);
        ResetGroupTable();
        ClearModuleTable();
        MarkAllModulesEmpty();
        G_CurGroup = tcurgroup{};
        G_ProductMode = 0;
        G_CommMode = 0;
        G_V = tselection{};
        std::memset(G_FoundID, 0, sizeof G_FoundID);
        for (DWORD& ip : G_LinkIP)
            ip = 0;
        ChooseInSimulationDialog(true, dir.file("simulatorcfg.csv"));
    }
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        // Simulated links touched no port: they only go offline.
        for (int link = 0; link < 15; ++link) {
            if (G_ZOLNet[link].m_SendState) G_ZOLNet[link].m_IsOnline.store(0);
            G_ZOLNet[link].SendState(0);
        }
        G_SimulationMode = 0;
        G_TempFolder = "/Korvane_ZOL/Temporary";
    }

    // The Simulation dialog that start-up opens answers OK on this csv file (shown from
    // "SimulatorcsvPath") or on this saved folder (the only one, chosen with "Use Saved File"); an
    // empty path cancels it.
    void ChooseInSimulationDialog(bool csv, const std::string& path) {
        const std::string ini = SimulationFolderIni();
        std::filesystem::remove(ini);
        WritePrivateProfileString("SimulationFolder", csv ? "SimulatorcsvPath" : "Folder0", path.c_str(),
                                  ini.c_str());
        CDialog::SetModalObserver([csv, empty = path.empty()](CDialog& d) {
            if (d.GetTemplateId() == D_Simulation::IDD && !empty) {
                if (!csv) guikit::Click(&d, 2084);
                guikit::Click(&d, IDOK);
            }
            if (d.GetSafeHwnd() && d.IsWindowVisible()) d.EndDialog(IDCANCEL);
        });
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Texts of the message boxes asked so far.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& r : answers.Asked())
            texts.push_back(r.text);
        return texts;
    }

    TempDir dir;
    guikit::DialogAnswers answers;
};

// "ZOL4_SIM.SET": link flags, presence, type and sub-type tables of 32-bit little-endian values.
class SimSet {
  public:
    SimSet() : values_(19600 / 4, 0) {
        for (int i = 0; i < 1600; ++i)
            values_[static_cast<size_t>(100 + 1600 + i)] = 255; // no module anywhere
    }
    void Link(int link) { values_[static_cast<size_t>(link - 1)] = 1; }
    void Module(int link, int id, int type, int subType, int presence = 0) {
        values_[At(0, link, id)] = presence;
        values_[At(1, link, id)] = type;
        values_[At(2, link, id)] = subType;
    }
    std::string Bytes() const {
        std::string b(values_.size() * 4, '\0');
        std::memcpy(b.data(), values_.data(), b.size());
        return b;
    }

  private:
    static size_t At(int table, int link, int id) {
        return static_cast<size_t>(100 + table * 1600 + (link - 1) * 16 + id);
    }
    std::vector<int32_t> values_;
};

// A text configuration run on the simulation table.
class SimulatorConfig : public StartupTables {
  protected:
    void SetUp() override {
        StartupTables::SetUp();
        G_SimulationMode = 2;
    }
    BOOL RunCsv(const std::string& rows) {
        WriteFile(dir.file("simulatorcfg.csv"), rows);
        return app.RunSimulationStartup();
    }
    std::vector<std::string> Texts() const { return Boxes(); }
    CGlimmerlyApp app;
};
