/*
 * Brings a module's preset files in line with the PC mirror and then refreshes its information
 * files. UploadModulePresets runs the sequence: delete files the PC list lacks, upload rows marked
 * 2 or 3, send Module.sys, System.agi and Software.inf where the link class allows, and finally
 * burn to flash if something changed. A tupload passes target, folder, progress and the changed
 * flag through the steps. The shared file name and state tables are updated on the way, so a later
 * run retries what failed.
 */
#include "moduledb/preset/preset_upload.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../mirror/transfer_support.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/module_listing.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"

using transfer::Format;

// Scratch image refilled by BuildSoftwareInf for each module: a size word, a CRC word and then the
// group name table.
BYTE G_SoftwareInfImage[kSoftwareInfSize];

namespace {

constexpr std::size_t kPresetReadMax = 30725;
constexpr int kSpeakerOffset = 19; // inside the group name table

// The folder is not fixed: the walk over sub-IDs in UploadModulePresets changes it. The changed
// flag is raised by deletes, upload attempts and rebuilt information files, and without it nothing
// is burned.
struct tupload {
    int link, id, sid, type;
    DWORD fw;
    std::string folder;
    std::string idText; // " / ID:%d " or " / ID:%d Subid:%d"
    bool changed = false;
    int position = 0;
    transfer::Progress progress{G_pControlProgress};
    const tmodule& m() const { return G_Module[link][id]; }
    void Advance() {
        progress.Pos(++position);
        progress.Repaint();
    }
};

// For states 2, 0, 3, 2 and state 2 the result is 2. A negative count gives 0.
int CountState(const int* states, int count, int state) {
    int n = 0;
    for (int j = 0; j < std::min(count, kPresetFileRows); ++j)
        n += states[j] == state;
    return n;
}

// Deletes and uploads the preset files of one table set (link, id, tableSid) with module sub-ID moduleSid.
void SyncPresetFiles(tupload& u, int tableSid, int count, int moduleSid) {
    std::string* pc = G_PresetFileNames[u.link][u.id][tableSid];
    std::string* onModule = G_ModuleFileNames[u.link][u.id][tableSid];
    int* state = G_PresetFileState[u.link][u.id][tableSid];
    // A reference, so the assignment at the end updates the shared table.
    int& moduleCount = G_ModuleFileCount[u.link][u.id][tableSid];
    const std::string address = G_LinkAddressText[u.link];

    for (int r = 0; r < std::min(moduleCount, kPresetFileRows); ++r) {
        const std::string& name = onModule[r];
        // A file goes when its name is missing from the first `count` PC names; empty rows are
        // skipped.
        if (name.empty() || std::find(pc, pc + count, name) != pc + count) continue;
        u.progress.Status("Delete Module IP: " + address + u.idText + " Preset Files!!");
        u.progress.File(name);
        transfer::DeleteModuleFile(u.link, u.id, name, moduleSid);
        u.changed = true;
    }

    for (int j = 0; j < count; ++j) {
        // States 2 and 3 are the rows waiting for upload; all others are left as they are.
        if (state[j] != 2 && state[j] != 3) continue;
        u.progress.Status("Upload Module IP: " + address + u.idText + " Preset Files!!");
        std::string path;
        std::vector<BYTE> data;
        if (!MirrorFilePath(u.folder, pc[j], &path) || !transfer::LoadPcFile(path, kPresetReadMax, &data)) {
            // An unreadable PC file keeps its state and does not move the progress bar. The path
            // may still be empty here, in which case the message is put together from folder and
            // name.
            u.progress.Error((path.empty() ? u.folder + pc[j] : path) + "\nUnable to read file.", false);
            continue;
        }
        u.progress.File(pc[j]);
        const bool written = WriteModuleFileRepeated(u.link, u.id, pc[j], data, moduleSid);
        if (!written) u.progress.Error(pc[j] + " preset file save data failure", true);
        u.Advance();
        u.changed = true;
        // Success clears the state and records the name as present on the module. After a failure
        // the state stays, and a state 2 row also keeps its old module name, so that file can
        // still be deleted later.
        if (written) {
            state[j] = 0;
            onModule[j] = pc[j];
        } else if (state[j] == 3) {
            onModule[j].clear(); // not on the module: nothing there to delete later
        }
    }
    moduleCount = count;
}

// Families 13 and 15 match with or without bit 7, but 17..20 need the exact type: 141 counts as
// family 13, while 146 does not count as 18.
bool OwnLayout(int type) {
    const int family = type & 0x7F;
    return family == 13 || family == 15 || (type >= 17 && type <= 20);
}

void UploadModuleSysFile(tupload& u) {
    std::vector<BYTE> image;
    const bool mirrored = transfer::LoadPcFile(u.folder + "Module.sys", kModuleSysImageSize, &image);
    if (!mirrored && OwnLayout(u.type)) return; // never rebuilt from nothing over a layout of its own
    // The true size has to be taken before the resize pads the image, because BuildModuleSys
    // receives both. Without a mirrored file, types that lack their own layout start from zeros
    // with n = 0.
    const int n = static_cast<int>(image.size());
    image.resize(kModuleSysImageSize, 0);
    std::vector<BYTE> built(kModuleSysImageSize, 0);
    const int length =
        BuildModuleSys(u.link, u.id, u.sid, kModuleSysPresetUpload, image.data(), n, built.data());
    if (length <= 0) return;
    built.resize(static_cast<std::size_t>(length));
    // Types 19 and 20 address the file by sub-ID; the rest use 0.
    const int moduleSid = (u.type == 20 || u.type == 19) ? u.sid : 0;
    transfer::WriteModuleFile(u.link, u.id, "Module.sys", built, moduleSid);
    u.changed = true;
}

void UploadSystemAgi(tupload& u, bool toModule) {
    // Either flag being 1 is enough to go on.
    if (G_LinkInUse[u.link] != 1 && G_IsSystem_agi != 1) return;
    if (!OwnLayout(u.type)) return;
    u.progress.File("System.agi");
    std::vector<BYTE> image;
    const int length = BuildSystemAgiImage(u.link, u.id, image);
    TraceDataEx(0, Format("System.agi length %d ", length).c_str(), 0, nullptr, 0);
    if (length <= 0) return;
    image.resize(static_cast<std::size_t>(length));
    // The mirror keeps what the module holds: a table that does not go to the module stays out of it,
    // and so out of the backup the next start compares the module with.
    u.changed = true;
    if (!toModule) return;
    transfer::SavePcFile(u.folder + "System.agi", image, image.size());
    transfer::WriteModuleFile(u.link, u.id, "System.agi", image, u.sid);
}

// Sends the image that BuildSoftwareInf has just put into the shared buffer, so the two calls
// belong together.
void UploadSoftwareInf(tupload& u) {
    u.progress.File("Software.inf");
    BuildSoftwareInf(u.link, u.id, u.type);
    const std::vector<BYTE> file(G_SoftwareInfImage, G_SoftwareInfImage + kSoftwareInfSize);
    transfer::WriteModuleFile(u.link, u.id, "Software.inf", file, u.sid);
}

// A RUV-8004 module's tally states back to off, by its position in the current group.
void ResetTally(const tupload& u) {
    const tmodule& m = u.m();
    const int own = m.B_GroupIndex[0];
    const int current = G_CurGroup.current;
    // Leaves unless the family is 15, bit 0x10 of B_GPI[3] is clear and both group indices are
    // inside the tables.
    if ((u.type & 0x7F) != 15 || (m.B_GPI[3] & 0x10) != 0 || own >= kMaxGroups || current >= kMaxGroups)
        return;
    const int members = std::min<int>(G_GroupHeader.memberCount[own], kMaxGroupMembers);
    if (members <= 0) return;
    for (int i = 0; i < members; ++i) {
        const tgroupmember& g = G_GroupMember[current][i];
        if (g.id != u.id || g.group != current) continue;
        for (int kind = 1; kind <= 3; ++kind) {
            // Group and position are sent from 1 with two digits: current 0, row 2 and kind 1 give
            // "zt 010300 1 0". The first matching member gets kinds 1 to 3 and ends the search.
            std::string text = Format("zt %.2d%.2d00 %d 0", current + 1, i + 1, kind);
            G_ZOLNet[u.link].RUV_ASCIICOMM(text.data(), static_cast<int>(text.size()));
        }
        return;
    }
}

} // namespace

// Also changes the shared G_GroupNameTable, setting byte 0 to 1 and bytes 19..22 to this module's
// speaker ID, before copying it into the image.
void BuildSoftwareInf(int link, int id, int type) {
    const bool little = type == 18 || type == 20;
    G_GroupNameTable[0] = 1;
    std::memcpy(G_GroupNameTable + kSpeakerOffset, G_Module[link][id].B_SpeakerID, 4);
    std::memcpy(G_SoftwareInfImage + 4, G_GroupNameTable, kGroupNameTableSize);
    // 0x1234 is stored as 34 12 for types 18 and 20 and as 12 34 for the rest.
    auto put = [little](BYTE* p, int v) {
        p[little ? 0 : 1] = static_cast<BYTE>(v & 0xFF);
        p[little ? 1 : 0] = static_cast<BYTE>((v >> 8) & 0xFF);
    };
    put(G_SoftwareInfImage, kSoftwareInfSize);
    // The CRC covers the table from byte 4, so it is computed after the copy.
    put(G_SoftwareInfImage + 2, CRC16(G_SoftwareInfImage + 4, kSoftwareInfSize - 4));
}

// Returns 1 on every path, rejected indices included; failures show up through the progress
// object.
int UploadModulePresets(int link, int id, int sid, int count, int type, int /*unused*/, int burn,
                        int withSystemAgi) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return 1;
    tupload u{link, id, sid, type, G_ZOLNet[link].m_BIOSver[id], transfer::ModuleFolder(link, type, id, sid),
              {}};
    const tmodule& m = u.m();
    const int linkClass = LinkBoardClass(link);
    // Type 19 with firmware below this value has all its sub-IDs handled in one call, through
    // module sub-ID 0. Otherwise a call handles the one sub-ID it was given.
    const bool teqWalk = type == 19 && u.fw < 0x20080101u;
    const bool perSid = type == 19 || type == 20;
    u.idText =
        perSid && !teqWalk ? Format(" / ID:%d Subid:%d", id + 1, sid + 1) : Format(" / ID:%d ", id + 1);

    int range = CountState(G_PresetFileState[link][id][sid], std::max(count, 0), 2);
    count = std::clamp(count, 0, kPresetFileRows);
    u.progress.Range(range);
    u.progress.Pos(0);
    u.progress.Repaint();

    if (teqWalk) {
        range = 0;
        // A clear mask bit ends the walk and is not just skipped: a mask of 1011 with four sub-IDs
        // visits 0 and 1 but not 3.
        for (int k = 0; k < m.B_SubIdCount && k < kOutputs && (m.B_SubIdMask & (1 << k)); ++k) {
            if (m.B_GroupIndex[k] == 255) continue;
            const int rows = std::clamp(Imbeded_nFile[link][id][k], 0, kPresetFileRows);
            // The total grows as the walk reaches each sub-ID, so the range is set again every
            // time.
            range += CountState(G_PresetFileState[link][id][k], rows, 2);
            u.progress.Range(range);
            u.folder = transfer::ModuleFolder(link, type, id, k);
            SyncPresetFiles(u, k, rows, 0);
        }
        // The information files below read and write through u.folder, so it has to point back at
        // the requested sub-ID.
        u.folder = transfer::ModuleFolder(link, type, id, sid);
    } else {
        SyncPresetFiles(u, sid, count, sid);
    }

    // Type 19 sends its information files and burns with its last sub-ID, for example sid 3 of 4.
    // Other types do so on each call.
    const bool lastSid = type != 19 || sid == m.B_SubIdCount - 1;
    if ((linkClass == 2 || linkClass == 3) && lastSid) {
        u.progress.Status(
            "Upload Module IP: " + G_LinkAddressText[link] +
            (perSid ? Format(" / ID:%d Subid:%d", id + 1, sid + 1) : Format(" / ID:%d ", id + 1)) +
            " Information!!");
        u.progress.File("Module.sys");
        UploadModuleSysFile(u);
        UploadSystemAgi(u, withSystemAgi == 1);
        UploadSoftwareInf(u);
    }

    // Burning follows all file writes and needs both a change and the caller's request.
    if (u.changed && burn == 1) {
        u.progress.Status("Writing Preset Files to Module IP: " + G_LinkAddressText[link] + u.idText +
                          " Flash!!");
        u.progress.File("Waiting...");
        // A result of 0 or less counts as failure and is reported, and the tally reset below still
        // runs.
        if (lastSid && G_ZOLNet[link].PLOX_WriteTempFileToFlash(id, 1, static_cast<unsigned char>(sid)) <= 0)
            u.progress.Error(Format("ID %d ", id + 1) + "Burn file to flash Error...", true);
        ResetTally(u);
    }
    return 1;
}
