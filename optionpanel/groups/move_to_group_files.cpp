// The output files that follow a module into another group, on the module and in the PC mirror.
#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/globals.h"
#include "move_to_group_support.h"

namespace move_group {

namespace {

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// The second argument of PLOX_ReadWriteFile picks the operation: 1 reads, 0 writes, 2 deletes. A
// read counts as good only if it returns 1 and the length lies between 1 and kReplyBufSize, so an
// empty file is reported as a failure.
bool ReadOnModule(int link, int id, const std::string& name, std::vector<BYTE>* out) {
    std::vector<char> buffer(kReplyBufSize + 64, 0);
    // Copied because the call takes a writable character pointer, which a const string can't give.
    std::string n = name;
    int length = 0;
    if (G_ZOLNet[link].PLOX_ReadWriteFile(id, 1, n.data(), buffer.data(), &length, 0) != 1 || length <= 0 ||
        length > kReplyBufSize)
        return false;
    out->assign(buffer.begin(), buffer.begin() + length);
    return true;
}

// The data is taken by value for the same reason: the call gets a writable pointer, and the caller
// still needs its own bytes for the mirror.
bool WriteOnModule(int link, int id, const std::string& name, std::vector<BYTE> data) {
    std::string n = name;
    int length = static_cast<int>(data.size());
    return G_ZOLNet[link].PLOX_ReadWriteFile(id, 0, n.data(), reinterpret_cast<char*>(data.data()), &length,
                                             0) == 1;
}

bool DeleteOnModule(int link, int id, const std::string& name, int sid) {
    std::string n = name;
    return G_ZOLNet[link].PLOX_ReadWriteFile(id, 2, n.data(), nullptr, nullptr,
                                             static_cast<unsigned char>(sid)) == 1;
}

void DeletePcFile(const std::string& path) {
    // With the error code passed in, a file that is missing or locked raises no exception and is
    // passed over.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

bool SavePcFile(const std::string& path, const std::vector<BYTE>& data) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), out) == data.size();
    // The close is tested too, since buffered bytes may reach the disk only then. It stands first
    // in the expression so that the file is closed even after a short write.
    return std::fclose(out) == 0 && written;
}

// The module deletes the file; a refusal is told and the move goes on.
void DeleteEverywhere(int link, int id, int sid, const std::string& name, const std::string& folder) {
    if (!DeleteOnModule(link, id, name, sid)) ErrorBox(name + " preset file delete data failure");
    std::string path;
    // The mirror copy goes even when the module refused the delete, so the two can differ after
    // the error box.
    if (MirrorFilePath(folder, name, &path)) DeletePcFile(path);
}

bool IsLayoutTitle(const std::string& title) {
    return strcasecmp(title.c_str(), "layout1") == 0 || strcasecmp(title.c_str(), "layout2") == 0 ||
           strcasecmp(title.c_str(), "layout3") == 0;
}

// The one rename: the whole file read, written under the new name, the old one deleted; on the module,
// then in the mirror. False (the old file kept) when the read or the write failed.
bool RenameLayoutFile(int link, int id, const std::string& from, const std::string& to,
                      const std::string& folder) {
    // The new name is written before the old one is deleted, so a failure in between leaves the
    // module with at least the old file.
    std::vector<BYTE> data;
    if (!ReadOnModule(link, id, from, &data) || !WriteOnModule(link, id, to, data)) return false;
    // A refused delete is told but still counts as renamed: the data is there under the new name,
    // and the old file stays beside it.
    if (!DeleteOnModule(link, id, from, 0)) ErrorBox(from + " preset file delete data failure");
    std::string oldPath, newPath;
    // The old mirror file is removed only once the new one is saved completely. A failure here is
    // traced and does not undo the rename on the module.
    if (MirrorFilePath(folder, to, &newPath) && SavePcFile(newPath, data)) {
        if (MirrorFilePath(folder, from, &oldPath)) DeletePcFile(oldPath);
    } else {
        Trace("Layout file not saved in the mirror: " + to);
    }
    return true;
}

// One line of the file list: the name on the module and the path of its mirror copy.
struct Row {
    std::string name, path;
};

// Rewrites the whole list, so no old name survives behind the new end. Two rows fill entries 0 and
// 1, blank the rest and set both counters to 2. The callers build rows from at most
// kPresetFileRows names, which keeps the counters within the table.
void SetList(int link, int id, int sid, const std::vector<Row>& rows) {
    for (int k = 0; k < kPresetFileRows; ++k) {
        const bool used = k < static_cast<int>(rows.size());
        G_PresetFileNames[link][id][sid][k] = used ? rows[size_t(k)].name : std::string();
        G_ModuleFileNames[link][id][sid][k] = used ? rows[size_t(k)].name : std::string();
        G_PresetFilePaths[link][id][sid][k] = used ? rows[size_t(k)].path : std::string();
        G_PresetFileState[link][id][sid][k] = 0;
    }
    Imbeded_nFile[link][id][sid] = static_cast<int>(rows.size());
    G_ModuleFileCount[link][id][sid] = static_cast<int>(rows.size());
}

int Rows(int link, int id, int sid) {
    // The stored count is forced into 0 to kPresetFileRows, because it sets the end of the range
    // copied from the name table.
    return std::min(std::max(Imbeded_nFile[link][id][sid], 0), kPresetFileRows);
}

} // namespace

// Goes through the files of output 0. Layout files tagged with the old group are renamed to the
// new one if the module groups per output; other acceptable names are deleted. The list is then
// rebuilt from what was kept.
void MoveOutput0Files(int link, int id, int from, int to) {
    const tmodule& m = G_Module[link][id];
    const std::string folder = PresetMirrorFolder(link, id, 0);
    char oldEnding[16], newEnding[16];
    // The ending counts groups from one: a move from group 0 to group 2 turns .GP1 into .GP3.
    std::snprintf(oldEnding, sizeof oldEnding, ".GP%d", from + 1);
    std::snprintf(newEnding, sizeof newEnding, ".GP%d", to + 1);
    const std::string ending = oldEnding;
    std::vector<std::string> names(G_PresetFileNames[link][id][0],
                                   G_PresetFileNames[link][id][0] + Rows(link, id, 0));
    std::vector<Row> kept;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        // A refused name is neither sent to the module nor turned into a path. It also drops out
        // of the list, as it never enters the kept rows.
        if (!IsSafeModuleFileName(name)) {
            Trace("Preset file name refused: " + name);
            continue;
        }
        // The name must be longer than the ending, so that a title remains. For layout1.GP1 the
        // last 4 of 11 characters match and the title is layout1; a file called just .GP1 is not
        // tagged.
        const bool tagged = name.size() > ending.size() &&
                            strcasecmp(name.c_str() + name.size() - ending.size(), ending.c_str()) == 0;
        const std::string title = tagged ? name.substr(0, name.size() - ending.size()) : name;
        Trace(title);
        if (m.B_GroupPerOutput == 1 && tagged && IsLayoutTitle(title)) {
            const std::string renamed = title + newEnding;
            std::string path;
            if (IsSafeModuleFileName(renamed) && RenameLayoutFile(link, id, name, renamed, folder)) {
                MirrorFilePath(folder, renamed, &path);
                kept.push_back({renamed, path});
            } else {
                Trace("Layout file not moved: " + name);
                // After a failed rename the row keeps the old name, matching the file that was
                // kept on the module.
                MirrorFilePath(folder, name, &path);
                kept.push_back({name, path});
            }
            continue;
        }
        DeleteEverywhere(link, id, 0, name, folder);
    }
    SetList(link, id, 0, kept);
}

// Nothing is carried over here, not even layout files: each acceptable name is deleted on the
// module and in the mirror.
void DeleteOutputFiles(int link, int id, int sid) {
    const std::string folder = PresetMirrorFolder(link, id, sid);
    std::vector<std::string> names(G_PresetFileNames[link][id][sid],
                                   G_PresetFileNames[link][id][sid] + Rows(link, id, sid));
    for (const std::string& name : names) {
        if (name.empty()) continue;
        if (!IsSafeModuleFileName(name)) {
            Trace("Preset file name refused: " + name);
            continue;
        }
        DeleteEverywhere(link, id, sid, name, folder);
    }
    // An empty list blanks the rows and sets both counters to zero, also when a delete was
    // refused.
    SetList(link, id, sid, {});
}

} // namespace move_group
