// File transfers of the output resolution refits.
#include "resolution_io.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "ctrl_zol/czol_net.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "startup/progress_window.h"

// Moves preset files between the PC and a module for the output refits. Module reads and writes
// both go through PLOX_ReadWriteFile, as operations 1 and 0, on the link G_V.G_nCom selects unless
// the caller names one. RefitFileNames gives the names listed for an output and RefitFolder the PC
// folder; joining the two into a path is left to the caller.
std::string RefitFolder(int id, int sid) {
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(G_Module[G_V.G_nCom][id].I_Style), static_cast<BYTE>(id),
                        static_cast<BYTE>(sid), &folder);
    return folder;
}

bool ReadFromModule(int id, const std::string& name, int sid, std::vector<BYTE>* out) {
    return ReadFromModule(G_V.G_nCom, id, name, sid, out);
}

bool ReadFromModule(int link, int id, const std::string& name, int sid, std::vector<BYTE>* out) {
    // The reply may be as long as the link's buffer; only kLatestReadMax bytes are taken.
    std::vector<char> buffer(kReplyBufSize + 64, 0);
    // The call takes a writable char pointer, so it gets a private copy of the name.
    std::string n = name;
    int len = 0;
    const char r = G_ZOLNet[link].PLOX_ReadWriteFile(id, 1, n.data(), buffer.data(), &len,
                                                     static_cast<unsigned char>(sid));
    out->clear();
    // out is already cleared here, so a failed read leaves it empty. A reply of 10240 bytes is
    // taken; one of 0 or 10241 counts as a failure.
    if (r != 1 || len <= 0 || len > kLatestReadMax) return false;
    out->assign(buffer.begin(), buffer.begin() + len);
    return true;
}

void WriteToModule(int id, const std::string& name, const std::vector<BYTE>& data, int sid) {
    std::vector<BYTE> copy = data;
    std::string n = name;
    int len = static_cast<int>(copy.size());
    G_ZOLNet[G_V.G_nCom].PLOX_ReadWriteFile(id, 0, n.data(), reinterpret_cast<char*>(copy.data()), &len,
                                            static_cast<unsigned char>(sid));
}

bool ReadPcPreset(const std::string& path, std::vector<BYTE>* out) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    out->assign(kPresetFileMax, 0);
    // The vector is cut to what fread delivered: a longer file loses its tail, and an empty one
    // still returns true with no bytes.
    out->resize(std::fread(out->data(), 1, kPresetFileMax, in));
    std::fclose(in);
    return true;
}

std::vector<std::string> RefitFileNames(int id, int sid, bool withLatest) {
    const int link = G_V.G_nCom;
    // The count is set elsewhere, so it is held to the table's rows before it bounds the pointer
    // range below.
    const int rows = std::clamp(Imbeded_nFile[link][id][sid], 0, kPresetFileRows);
    std::vector<std::string> names(G_PresetFileNames[link][id][sid], G_PresetFileNames[link][id][sid] + rows);
    if (withLatest) names.push_back("Latest");
    return names;
}

void WritePcPreset(const std::string& path, const std::vector<BYTE>& data) {
    std::error_code ec;
    // With ec a failure does not throw; the fopen below then fails and the function returns
    // without writing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

void ShowRefitStatus(D_Progress* progress, const std::string& text) {
    if (progress && progress->m_Second) progress->m_Second->SetWindowText(text);
}

void ShowReflashStatus(D_Progress* progress, const std::string& name) {
    ShowRefitStatus(progress, "Reflash " + name + " file.");
}
