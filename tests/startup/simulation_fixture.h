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
#include "moduledb/globals.h"
#include "moduledb/group_table.h"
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
