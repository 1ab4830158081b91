// Bringing a module's preset files in line with its file list on the PC, and deleting presets on the PC
// and the module.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/module_listing.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr std::size_t kModuleFileMax = 30725;
constexpr DWORD kTEQPerOutputFrom = 0x20080101;

// Names that the deletion loops must spare. The comparison is case-sensitive, unlike the list
// lookup in IsInModuleFileList.
bool IsSystemFileName(const std::string& name) {
    return name == "System.agi" || name == "Module.sys" || name == "Software.inf";
}

// Link 0 is not valid. The public methods below call this before they index the per-output tables,
// which have no checks of their own.
bool ValidOutput(int link, int id, int sid) {
    return link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs && sid >= 0 && sid < kOutputs;
}

// The stored count is clamped so that a wrong one cannot carry a loop outside the row table.
int Rows(int link, int id, int sid) {
    return std::clamp(Imbeded_nFile[link][id][sid], 0, kPresetFileRows);
}

// The type code is taken from the module on the current link, so this only fits an id on that
// link.
std::string Folder(int id, int sid) {
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(G_Module[G_V.G_nCom][id].I_Style), static_cast<BYTE>(id),
                        static_cast<BYTE>(sid), &folder);
    return folder;
}

// The buffer starts at full size and shrinks to what was read. A file longer than kModuleFileMax
// is therefore cut there, and an empty one gives true with no data; only a failed open gives
// false.
bool ReadPcFile(const std::string& path, std::vector<BYTE>* out) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    out->assign(kModuleFileMax, 0);
    out->resize(std::fread(out->data(), 1, kModuleFileMax, in));
    std::fclose(in);
    return true;
}

// The error_code overload keeps a missing or locked file from throwing; the outcome is dropped.
void DeletePcFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// The name is copied because the call takes a writable buffer. DeleteUnusedPresetFiles reads a
// result of 0 or below as failure.
int DeleteOnModule(int link, int id, const std::string& name, int sid) {
    std::string n = name;
    return G_ZOLNet[link].PLOX_ReadWriteFile(id, 2, n.data(), nullptr, nullptr,
                                             static_cast<unsigned char>(sid));
}

} // namespace

bool W_ControlWnd::IsInModuleFileList(int id, int subID, const std::string& name) {
    const int link = G_V.G_nCom;
    if (!ValidOutput(link, id, subID)) return false;
    const int rows = Rows(link, id, subID);
    for (int k = 0; k < rows; ++k)
        if (strcasecmp(G_PresetFileNames[link][id][subID][k].c_str(), name.c_str()) == 0) return true;
    return false;
}

// The callback keeps the walk going through the whole listing. The return value tells whether the
// listing was walked to an accepted end, not whether each deletion worked.
bool W_ControlWnd::DeleteStrayModuleFiles(int id, int subID) {
    const int link = G_V.G_nCom;
    if (!ValidOutput(link, id, subID)) return false;
    // Strays go on the module only; a listed name is never a path on the PC.
    const ListingEnd end = WalkModuleListing(link, id, subID, [&](const std::string& name) {
        if (!name.empty() && name != "Latest" && !IsSystemFileName(name) &&
            !IsInModuleFileList(id, subID, name))
            DeleteOnModule(link, id, name, subID);
        return true;
    });
    return end != ListingEnd::Failed && end != ListingEnd::Stopped;
}

void W_ControlWnd::SyncModuleFileList(int id, int subID) {
    const int link = G_V.G_nCom;
    if (!ValidOutput(link, id, subID) || G_FileListDirty[link][id][subID] == 0) return;
    // Strays go first, and a listing that could not be walked ends the sync with the dirty flag
    // still set, so the next call tries again.
    if (!DeleteStrayModuleFiles(id, subID)) return;

    const std::string folder = Folder(id, subID);
    bool allWritten = true;
    const int rows = Rows(link, id, subID);
    for (int k = 0; k < rows; ++k) {
        const std::string& name = G_PresetFileNames[link][id][subID][k];
        std::string path;
        std::vector<BYTE> data;
        if (!MirrorFilePath(folder, name, &path) || !ReadPcFile(path, &data)) {
            MessageBoxStr((path.empty() ? folder + name : path) + "\nUnable to read file.", "Error",
                          MB_OK | MB_ICONEXCLAMATION);
            allWritten = false;
            continue;
        }
        // The write stands to the left of && so that it still runs after an earlier file has
        // failed; swapped, one failure would keep all later files from being sent.
        allWritten = WriteModuleFileRepeated(link, id, name, data, subID) && allWritten;
    }
    // The module agrees with the list only when every file went over.
    if (allWritten) G_FileListDirty[link][id][subID] = 0;
}

void W_ControlWnd::DeleteUnusedPresetFiles(int id, int subID) {
    const int link = G_V.G_nCom;
    if (!ValidOutput(link, id, subID)) return;
    const tmodule& m = G_Module[link][id];
    // (list sub-ID, folder and module sub-ID) of each output that is cleared.
    std::vector<int> outputs;
    // On such modules the outputs share the folder and module sub-ID 0 but keep separate lists. An
    // output counts when its B_TEQInNSid entry names itself: entries 0, 0, 2, 2 select lists 0 and
    // 2.
    const bool sharedFolder = m.I_Style == 19 && G_ZOLNet[link].m_BIOSver[id] < kTEQPerOutputFrom;
    if (sharedFolder) {
        for (int i = 0; i < std::min<int>(m.B_SubIdCount, kOutputs); ++i)
            if (m.B_TEQInNSid[i] == i) outputs.push_back(i);
    } else {
        outputs.push_back(subID);
    }
    const int boardClass = G_ZOLNet[link].m_BoardClass[id];
    const bool onModule = boardClass == 2 || boardClass == 3;
    for (const int list : outputs) {
        const int sid = sharedFolder ? 0 : list;
        const std::string folder = Folder(id, sid);
        // A copy of the names, since RemovePresetFileRow changes the rows while this loop is
        // running.
        std::vector<std::string> names(G_PresetFileNames[link][id][list],
                                       G_PresetFileNames[link][id][list] + Rows(link, id, list));
        for (const std::string& name : names) {
            // Any name beginning with Latest is spared here, whereas the stray check spares only
            // the exact name.
            if (name.compare(0, 6, "Latest") == 0 || IsSystemFileName(name)) continue;
            std::string path;
            if (MirrorFilePath(folder, name, &path)) DeletePcFile(path);
            if (!onModule) continue;
            // -1 is a refusal: the file stays on the module as after no answer.
            if (DeleteOnModule(link, id, name, sid) <= 0) {
                MessageBoxStr(name + " preset file delete data failure", "Error", MB_OK | MB_ICONHAND);
                // The file may still be on the module: the next sync removes it.
                G_FileListDirty[link][id][list] = 1;
            }
            // The row is looked up again by name because earlier removals may have moved it. It is
            // dropped even after a failed deletion on the module; the file then counts as a stray,
            // which the dirty flag set above lets the next sync handle.
            const int rows = Rows(link, id, list);
            for (int k = 0; k < rows; ++k) {
                if (G_PresetFileNames[link][id][list][k] != name) continue;
                RemovePresetFileRow(link, id, list, k);
                break;
            }
        }
    }
}

// Type 19 only. The group is matched by the end of the name: group 0 looks for GP1, so a name
// ending in GP11 is not taken for it.
void W_ControlWnd::DeleteGroupPresetFiles(int group, int id, int subID) {
    const int link = G_V.G_nCom;
    if (!ValidOutput(link, id, subID) || G_Module[link][id].I_Style != 19) return;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "GP%d", group + 1);
    const std::size_t n = std::char_traits<char>::length(suffix);
    // k advances only past a row that is kept, because after a removal the next row is expected at
    // the same k. The row count is fetched anew on each pass for the same reason.
    for (int k = 0; k < Rows(link, id, subID);) {
        const std::string& name = G_PresetFileNames[link][id][subID][k];
        if (name.size() < n || name.compare(name.size() - n, n, suffix) != 0) {
            ++k;
            continue;
        }
        DeleteOnModule(link, id, name, subID);
        DeletePcFile(G_PresetFilePaths[link][id][subID][k]);
        // Must come last: name refers to this row and the path is read from it, so both deletions
        // have to be done before the row goes.
        RemovePresetFileRow(link, id, subID, k);
    }
    G_ModuleFileCount[link][id][subID] = Imbeded_nFile[link][id][subID];
}
