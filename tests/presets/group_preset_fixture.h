// Modules of link 1 in a temporary data root for the group preset dialog: their records, board class,
// found list and group, mirror folders, and preset files written byte by byte with their CRC.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "ctrl_zol/crc16.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/data_root.h"
#include "startup/detection_state.h"

namespace group_preset_test {

constexpr int kLink = 1;
constexpr int kMaster = 0;

using Bytes = std::vector<BYTE>;

inline void Put16(Bytes& b, std::size_t at, int v, bool little = false) {
    b[at + (little ? 1 : 0)] = static_cast<BYTE>(v >> 8);
    b[at + (little ? 0 : 1)] = static_cast<BYTE>(v);
}

inline void WriteBytes(const std::string& path, const Bytes& b) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A newer-family preset file: total length, CRC-16 of the rest, the header, then each record (with its
// length in its first two bytes unless the header gives the records' sizes, as the TEQ-8000's does).
inline Bytes NewerPreset(const Bytes& header, const std::vector<Bytes>& records, bool little = false,
                         bool sizedRecords = true) {
    Bytes file(4, 0);
    Bytes h = header;
    Put16(h, 0, static_cast<int>(h.size()), little);
    file.insert(file.end(), h.begin(), h.end());
    for (Bytes r : records) {
        if (sizedRecords) Put16(r, 0, static_cast<int>(r.size()), little);
        file.insert(file.end(), r.begin(), r.end());
    }
    Put16(file, 0, static_cast<int>(file.size()), little);
    const int crc = ctrl_zol::CRC16(file.data() + 4, static_cast<int>(file.size()) - 4);
    file[2] = static_cast<BYTE>(little ? crc : crc >> 8);
    file[3] = static_cast<BYTE>(little ? crc >> 8 : crc);
    return file;
}

// The output mode list position of a size whose name shows that size.
inline int ModeIndexOf(int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (int i = 0; i < kOutputModeCount; ++i)
        if (G_OutputModeSize[i].width == width && G_OutputModeSize[i].height == height &&
            G_ResolutionName[G_ModeNameIndex[i]].find(size) != std::string::npos)
            return i;
    return 0;
}

class GroupPresetFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        ResetOutputModeTables();
        saved_ = GetDataRoot();
        SetDataRoot(dir_.path());
        G_DataRoot = dir_.path();
        G_InitialDataIni = dir_.path() + "/Korvane_ZOL/JRPInitialdata.ini";
        std::filesystem::create_directories(DataFolder());
        G_ProductMode = 0;
        G_V = tselection{};
        G_V.G_nCom = kLink;
        G_MasterID[kLink] = kMaster;
        G_FoundCount[kLink] = 0;
        ResetGroupTable();
        G_CurGroup.current = 0;
        G_GroupFileCount[kLink] = 0;
        SetBoardClass(0);
    }
    void TearDown() override {
        ClearModuleTable();
        G_V = tselection{};
        SetBoardClass(0);
        G_FoundCount[kLink] = 0;
        ResetGroupTable();
        G_ProductMode = 0;
        G_DataRoot.clear();
        G_InitialDataIni.clear();
        SetDataRoot(saved_);
    }
    void SetBoardClass(int c) {
        for (int id = 0; id < 16; ++id)
            G_ZOLNet[kLink].m_BoardClass[id] = static_cast<BYTE>(c);
    }
    // A found module of the link, member of group 0 with its sub-ID 0.
    tmodule& Module(int id, int type, int images = 4) {
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        m.B_SubIdCount = 1;
        m.B_ImageCount[0] = static_cast<short>(images);
        m.B_GroupIndex[0] = 0;
        G_FoundID[kLink][G_FoundCount[kLink]++] = id;
        AppendGroupMember(0, static_cast<BYTE>(id), 0, kLink);
        return m;
    }
    std::string Mirror(int id, int sid = 0) {
        const int saved = G_V.G_nCom;
        G_V.G_nCom = kLink;
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][id].I_Style), static_cast<BYTE>(id),
                            static_cast<BYTE>(sid), &folder);
        G_V.G_nCom = saved;
        std::filesystem::create_directories(folder);
        return folder;
    }
    std::string DataFolder() const { return dir_.path() + "/Korvane_ZOL/"; }
    void Touch(const std::string& path) { WriteBytes(path, {1, 2, 3}); }

    TempDir dir_;
    std::string saved_;
};

} // namespace group_preset_test
