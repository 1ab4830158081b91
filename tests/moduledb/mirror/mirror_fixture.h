// G_ZOLNet[link] beside an emulated module with a flash file store over
// loopback TCP, a data root in a fresh folder, and a progress window that
// records what it is shown.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/crc16.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/mirror/transfer_progress.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace mirror_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
// Gives a test one link of the global module tables, connected to an emulator that answers from a
// file store. SetUp() starts the emulator before it connects the link; the test then declares
// modules with Module(), which writes the same style to the link tables, the module record and the
// emulator. HeaderFile(), NamedFile() and GroupFile() build contents with matching checksums, and
// FileOps() and ProgressLog show afterwards what was requested and displayed. The tables outlive a
// test, so TearDown() resets the entries used here.
constexpr int kWaitMs = 3000;

class ProgressLog : public TransferProgress {
  public:
    void SetStatusText(const std::string& text) override { status.push_back(text); }
    void SetFileText(const std::string& text) override { files.push_back(text); }
    void SetRange(int low, int high) override { ranges.emplace_back(low, high); }
    void SetPos(int pos) override { positions.push_back(pos); }
    void Repaint() override { ++repaints; }
    // The prefix keeps the hand flag next to the text, so one comparison checks both: H: when it
    // is set, E: when not.
    void ShowError(const std::string& text, bool hand) override {
        errors.push_back((hand ? "H:" : "E:") + text);
    }
    std::vector<std::string> status, files, errors;
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> positions;
    int repaints = 0;
};

// Big-endian length, CRC-16/ARC of bytes 4.. in bytes 2-3 (high first, or low
// first), then a body.
inline Bytes HeaderFile(size_t size, uint8_t fill, bool lowFirst = false) {
    Bytes f(size, fill);
    // The body changes from byte to byte and wraps at 256, so shifted data shows up in a
    // comparison. It must be complete before the checksum is taken.
    for (size_t i = 4; i < size; ++i)
        f[i] = static_cast<uint8_t>(fill + i);
    const int crc = ctrl_zol::CRC16(f.data() + 4, static_cast<int>(size) - 4);
    if (lowFirst) {
        f[0] = static_cast<uint8_t>(size);
        f[1] = static_cast<uint8_t>(size >> 8);
        f[2] = static_cast<uint8_t>(crc);
        f[3] = static_cast<uint8_t>(crc >> 8);
    } else {
        f[0] = static_cast<uint8_t>(size >> 8);
        f[1] = static_cast<uint8_t>(size);
        f[2] = static_cast<uint8_t>(crc >> 8);
        f[3] = static_cast<uint8_t>(crc);
    }
    return f;
}

// An older-family file: its own name (length byte, name), a body, then 5A A5
// version and the CRC-16/ARC of everything before the trailer, high byte first.
inline Bytes NamedFile(const std::string& name, size_t size, uint8_t fill, uint8_t version = 2) {
    // The size has to hold the length byte, the name and five trailer bytes. At 300 bytes the
    // checksum covers 0 to 294, the mark is at 295 and 296, the version at 297 and the checksum at
    // 298 and 299. The version itself is not covered.
    Bytes f(size, fill);
    f[0] = static_cast<uint8_t>(name.size());
    std::memcpy(f.data() + 1, name.data(), name.size());
    f[size - 5] = 0x5A;
    f[size - 4] = 0xA5;
    f[size - 3] = version;
    const int crc = ctrl_zol::CRC16(f.data(), static_cast<int>(size) - 5);
    f[size - 2] = static_cast<uint8_t>(crc >> 8);
    f[size - 1] = static_cast<uint8_t>(crc);
    return f;
}

// Same trailer as a named file, but with an empty name, so byte 0 is 0, and with version 1 instead
// of 2.
inline Bytes GroupFile(uint8_t fill) {
    return NamedFile("", 500, fill, 1);
}

inline Bytes ReadPc(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces an existing file. The stream is a temporary, so it is flushed and closed before the
// function returns.
inline void WritePc(const std::string& path, const Bytes& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class MirrorLink : public ::testing::Test {
  protected:
    static constexpr int kLink = 3;

    void SetUp() override {
        ClearModuleTable();
        G_DataRoot = dir_.path();
        fs::create_directories(G_DataRoot + G_TempFolder);
        G_CommMode = 1;
        G_ProductMode = 0;
        G_SimulationMode = 0;
        G_LinkAddressText[kLink] = "127.0.0.9";
        G_pStartupProgress = &progress;
        G_pControlProgress = &progress;
        // The model and the store are built on references to the emulator, so it is created first
        // here and destroyed last in TearDown().
        emu = std::make_unique<zolemu::Emulator>();
        model = std::make_unique<zolemu::ModuleModel>(*emu);
        store = std::make_unique<zolemu::FlashStore>(*emu, *model);
        ASSERT_TRUE(emu->Start());
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], *emu, kWaitMs));
    }

    // GoogleTest runs this even when an assertion in SetUp() failed; the three objects exist by
    // then because they are made before the first assertion. The link is disconnected while the
    // emulator still runs.
    void TearDown() override {
        CZOL_Net& net = G_ZOLNet[kLink];
        DisconnectDataLink(net);
        for (int id = 0; id < 15; ++id) {
            net.m_Style[id] = 0;
            net.m_BoardClass[id] = 0;
            net.m_BIOSver[id] = 0;
        }
        emu->Stop();
        store.reset();
        model.reset();
        emu.reset();
        G_pStartupProgress = nullptr;
        G_pControlProgress = nullptr;
        G_CommMode = 0;
        G_MasterID[kLink] = 0;
        G_DataRoot.clear();
        G_V = {};
        ClearModuleTable();
        for (auto& byId : G_PresetFileState[kLink])
            for (auto& bySid : byId)
                for (int& s : bySid)
                    s = 0;
        for (int& s : G_GroupFileState[kLink])
            s = 0;
    }

    // A module of the link: its record, the link object's tables and the emulated
    // module's style.
    tmodule& Module(int id, int style, uint32_t fw, int boardClass, bool master = true) {
        CZOL_Net& net = G_ZOLNet[kLink];
        net.m_Style[id] = static_cast<BYTE>(style);
        net.m_BIOSver[id] = fw;
        net.m_BoardClass[id] = static_cast<BYTE>(boardClass);
        // The last module declared with master set becomes the master of the link.
        if (master) G_MasterID[kLink] = id;
        store->SetStyle(id, static_cast<uint8_t>(style));
        store->SetWindowBase(id, 0x10000);
        tmodule& m = G_Module[kLink][id];
        m.I_Style = style;
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
        return m;
    }

    std::string Folder(int type, int id, int sid = 0) {
        // GetModuleTempFolder has no link parameter, so the link is passed through this global and
        // set back to 0 afterwards.
        G_V.G_nCom = kLink;
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), static_cast<BYTE>(sid), &folder);
        G_V.G_nCom = 0;
        return folder;
    }

    // File sub-command frames of one operation (wire code), in order, with their
    // names.
    std::vector<std::string> FileOps(uint8_t wire) {
        // Byte 0 is 0x10, byte 1 the operation, byte 2 the name length, and the name starts at
        // byte 5: A.GP2 has length 5 and fills bytes 5 to 9. A length beyond the end of the frame
        // is cut to what is there.
        std::vector<std::string> names;
        for (const auto& f : emu->Frames())
            if (f.valid && f.data.size() >= 5 && f.data[0] == 0x10 && f.data[1] == wire) {
                const size_t n = std::min<size_t>(f.data[2], f.data.size() - 5);
                names.emplace_back(f.data.begin() + 5, f.data.begin() + 5 + static_cast<long>(n));
            }
        return names;
    }

    int Burns() {
        int n = 0;
        for (const auto& f : emu->Frames())
            n += f.valid && !f.data.empty() && f.data[0] == 0x16;
        return n;
    }

    TempDir dir_;
    ProgressLog progress;
    std::unique_ptr<zolemu::Emulator> emu;
    std::unique_ptr<zolemu::ModuleModel> model;
    std::unique_ptr<zolemu::FlashStore> store;
};

} // namespace mirror_test
