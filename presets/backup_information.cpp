// Backup Information: the mirror's system files and "Latest" rebuilt from the module records, then each
// link's module folders copied into that link's own backup folder.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ask_create_folder.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/folder_delete.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"
#include "presets/latest_container.h"
#include "startup/detection_state.h"

namespace {

constexpr DWORD kTEQPerOutputAfter = 0x20080101;
constexpr DWORD kTEQAllOutputsFrom = 0x20061030;

// "C:\" and the like: the base is a drive root and needs no folder question.
bool IsDriveRoot(const std::string& base) {
    const std::string drive = DriveDataPath(base);
    return drive.size() == 3 && drive[1] == ':';
}

// The link folder made or found as a real folder (a link in its place is refused).
bool MakeLinkFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// "Software.inf" of the record in the module's mirror folder; a file that cannot be made is skipped.
void WriteSoftwareInf(int link, int id, int type, const std::string& folder) {
    BuildSoftwareInf(link, id, type);
    std::ofstream out(folder + "Software.inf", std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(G_SoftwareInfImage), kSoftwareInfSize);
}

// True when module id answered on link at start-up.
bool FoundOn(int link, int id) {
    bool found = false;
    ForEachFoundModule(link, [&](int i) { found = found || i == id; });
    return found;
}

// The top folders of the mirror tree that hold the found modules of link (each output's folder of an
// RUV-8001 or a newer TEQ-8000 lies below its module's), each once, those that exist.
std::vector<std::string> ModuleFoldersOf(int link, const std::string& tree) {
    std::vector<std::string> out;
    ForEachFoundModule(link, [&](int id) {
        const tmodule& m = G_Module[link][id];
        for (int sid = 0; sid < std::max<int>(1, std::min<int>(m.B_SubIdCount, kOutputs)); ++sid) {
            const std::string path = LinkModuleTempFolder(link, static_cast<BYTE>(m.I_Style),
                                                          static_cast<BYTE>(id), static_cast<BYTE>(sid));
            if (path.compare(0, tree.size() + 1, tree + "/") != 0) continue;
            const std::string top =
                path.substr(tree.size() + 1, path.find('/', tree.size() + 1) - tree.size() - 1);
            std::error_code ec;
            if (!top.empty() && std::find(out.begin(), out.end(), top) == out.end() &&
                std::filesystem::is_directory(tree + "/" + top, ec))
                out.push_back(top);
        }
    });
    return out;
}

// Refreshes the mirror of every group member that is a module found on the current link, then copies
// the folders of that link's found modules into its backup folder. False when that folder cannot be
// made.
bool BackupLink(W_ControlWnd& wnd, const std::string& base, int link, bool* copied) {
    const std::string linkFolder = base + BackupLinkFolderName();
    wnd.m_WorkFolder = linkFolder;
    if (!MakeLinkFolder(wnd.m_WorkFolder)) {
        MessageBox(&wnd, "Backup Information Error!! Create Directory Error", "Error", MB_OK | MB_ICONHAND);
        return false;
    }
    wnd.m_WorkFolder += '/';
    SetCursor(LoadAppCursor(186));

    // Every member's mirror folder refreshed from its record, on the member's own link.
    const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    for (int g = 0; g < groups; ++g) {
        const int members = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
        for (int k = 0; k < members; ++k) {
            const tgroupmember& e = G_GroupMember[g][k];
            const int id = e.id, sid = e.sid;
            if (id >= kModuleIDs || sid >= kOutputs || !MemberOnLink(e, link) || !FoundOn(link, id)) continue;
            tmodule& m = G_Module[link][id];
            const int type = m.I_Style;
            if (type == 19 && m.B_TEQInNSid[sid] != sid) continue;

            if (!UploadModuleSys(link, id, sid, kModuleSysMirrorOnly)) {
                char text[64];
                std::snprintf(text, sizeof text, "Backup ID %d Sid %d: Module.sys not rebuilt", id, sid);
                Trace(text);
            }
            std::string folder;
            GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), static_cast<BYTE>(sid),
                                &folder);
            DeleteModuleFolders(linkFolder, id);

            const DWORD date = G_ZOLNet[link].m_BIOSver[id];
            if (type == 19) {
                if (date > kTEQPerOutputAfter)
                    wnd.WriteLatestPreset(kLatestRebuildOnly, link, id, sid);
                else
                    wnd.WriteLatestPreset(
                        date < kTEQAllOutputsFrom ? kLatestOneOutput : kLatestAllMeterOutputs, link, id, 0);
            } else {
                const std::string name = LatestPresetName(link, id);
                const int boardClass = G_ZOLNet[link].m_BoardClass[id];
                if (boardClass == 2 || boardClass == 3)
                    SavePresetFile(link, id, sid, 0, name);
                else
                    ExportPresetZOL4(link, id, name, true);
            }
            WriteSoftwareInf(link, id, type, folder);
        }
    }

    // The copy of the link's module folders, once more after 2 s when it fails.
    Trace("Backup folder: " + wnd.m_WorkFolder);
    const std::string tree = G_DataRoot + G_TempFolder;
    const std::vector<std::string> folders = ModuleFoldersOf(link, tree);
    const auto copy = [&] {
        bool all = true;
        for (const std::string& f : folders) {
            mkdir((wnd.m_WorkFolder + f).c_str(), 0777);
            all = CopyFolderTree(tree + "/" + f, wnd.m_WorkFolder + f + "/", "", 0) != 0 && all;
        }
        return all;
    };
    *copied = copy();
    if (!*copied) {
        Sleep(2000);
        if (!copy())
            MessageBox(&wnd, "Backup information Error!! Copy File Error", "Error", MB_OK | MB_ICONHAND);
    }
    return true;
}

} // namespace

BYTE W_ControlWnd::BackupInformation(int mode) {
    const std::string base = G_DefaultBackupPath;
    const int current = G_V.G_nCom;
    if (current < 1 || current >= kLinkSlots || base.empty()) return FALSE;

    // 1. The base folder.
    if (!IsDriveRoot(base) && AskCreateFolder(base.substr(0, base.size() - 1), false) != 0) return FALSE;

    // 2. - 6. Each link that holds modules into its own folder, the current link's last: its folder is
    // the one the restore reuses.
    std::vector<int> links;
    for (int l = 1; l < kLinkSlots; ++l)
        if (l != current && G_FoundCount[l] > 0) links.push_back(l);
    links.push_back(current);
    bool first = true;
    for (const int link : links) {
        G_V.G_nCom = link;
        bool copied = false;
        const bool made = BackupLink(*this, base, link, &copied);
        G_V.G_nCom = current;
        if (!made) return FALSE;
        first = first && copied;
    }
    if (first && mode == 0) MessageBox(this, "Backup successfully!!", "Message", MB_OK);
    return TRUE;
}
