/*
 * Brings a module's group files in line with the names held on the PC. It first deletes module
 * files whose names are no longer listed, then writes the files whose state is 2 from the mirror
 * folder, and finally has the module burn them to flash. Names and states come from global tables
 * indexed by link, which must be filled beforehand.
 */
#include "moduledb/groups/group_file_upload.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../mirror/transfer_support.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/tables/globals.h"

using transfer::Format;

namespace {

constexpr std::size_t kGroupReadMax = 2048;

} // namespace

// Returns 1 on every path, even for a bad link or id; failures are shown through progress only.
// The id counts from 0 and is displayed plus one.
int UploadGroupFiles(int link, int id, int count, int type, int /*mode*/) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return 1;
    const transfer::Progress progress(G_pControlProgress);
    const std::string address = G_LinkAddressText[link];
    const std::string idText = Format(" / ID:%d ", id + 1);
    const int* state = G_GroupFileState[link];

    int n = 0;
    for (int i = 0; i < std::clamp(count, 0, kGroupFileNameListRows); ++i)
        n += state[i] == 2;
    // The group files live where the download and the group preset dialogs keep them: the master's
    // mirror folder on this link.
    const std::string folder = transfer::ModuleFolder(link, type, id, 0);
    count = std::clamp(count, 0, kPresetFileRows);
    progress.Range(n);
    progress.Pos(0);

    const std::string* pc = G_GroupFileNames[link];
    const int listed = std::clamp(G_GroupFileNameListCount[link], 0, kGroupFileNameListRows);
    for (int w = 0; w < listed; ++w) {
        const std::string& name = G_GroupFileNameList[link][w];
        // Names still in use are kept: with a and b on the module and b and c on the PC, only a is
        // deleted. The comparison is case-sensitive.
        if (name.empty() || std::find(pc, pc + count, name) != pc + count) continue;
        progress.Status("Delete Module IP: " + address + idText + " Preset Files!!");
        transfer::DeleteModuleFile(link, id, name, 0);
    }

    bool changed = false;
    int position = 0;
    for (int i = 0; i < count; ++i) {
        if (state[i] != 2) continue;
        progress.Status("Upload Module IP: " + address + idText + " Group Files!!");
        std::string path;
        std::vector<BYTE> data;
        if (!MirrorFilePath(folder, pc[i], &path) || !transfer::LoadPcFile(path, kGroupReadMax, &data)) {
            // An unreadable file is reported and skipped, and the others still go out. The path
            // may be empty here, so the message then builds it from folder and name.
            progress.Error((path.empty() ? folder + pc[i] : path) + "\nUnable to read file.", false);
            continue;
        }
        progress.File(pc[i]);
        // A failed write is tried once more before it is reported.
        if (!transfer::WriteModuleFile(link, id, pc[i], data, 0) &&
            !transfer::WriteModuleFile(link, id, pc[i], data, 0))
            progress.Error(pc[i] + " preset file save data failure", true);
        progress.Pos(++position);
        progress.Repaint();
        changed = true;
    }

    if (changed) {
        // One flash write covers all the files sent above, so it waits until the loop is done.
        progress.Status("Writing Preset Files to Module IP: " + address + idText + " Flash!!");
        progress.File("Waiting...");
        if (G_ZOLNet[link].PLOX_WriteTempFileToFlash(id, 1, 0) <= 0)
            progress.Error(Format("ID %d ", id + 1) + "Burn file to flash Error...", true);
    }
    return 1;
}
