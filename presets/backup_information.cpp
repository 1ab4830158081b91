// Backup Information: the mirror's system files and "Latest" rebuilt from the module records, then the
// whole temporary tree copied into the current link's backup folder.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "ask_create_folder.h"
#include "controlwnd/control_wnd.h"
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

} // namespace

BYTE W_ControlWnd::BackupInformation(int mode) {
    const std::string base = G_DefaultBackupPath;
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || base.empty()) return FALSE;

    // 1. The base folder.
    if (!IsDriveRoot(base) && AskCreateFolder(base.substr(0, base.size() - 1), false) != 0) return FALSE;

    // 2. The link folder.
    const std::string linkFolder = base + BackupLinkFolderName();
    m_WorkFolder = linkFolder;
    if (!MakeLinkFolder(m_WorkFolder)) {
        MessageBox(this, "Backup Information Error!! Create Directory Error", "Error", MB_OK | MB_ICONHAND);
        return FALSE;
    }
    m_WorkFolder += '/';
    SetCursor(LoadAppCursor(186));

    // 3. Every member's mirror folder refreshed from its record.
    const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    for (int g = 0; g < groups; ++g) {
        const int members = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
        for (int k = 0; k < members; ++k) {
            const tgroupmember& e = G_GroupMember[g][k];
            const int id = e.id, sid = e.sid;
            if (id >= kModuleIDs || sid >= kOutputs) continue;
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
                    WriteLatestPreset(kLatestRebuildOnly, link, id, sid);
                else
                    WriteLatestPreset(date < kTEQAllOutputsFrom ? kLatestOneOutput : kLatestAllMeterOutputs,
                                      link, id, 0);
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

    // 4. - 6. The copy, once more after 2 s when it fails.
    Trace("Backup folder: " + m_WorkFolder);
    const std::string tree = G_DataRoot + G_TempFolder;
    const bool first = CopyFolderTree(tree, m_WorkFolder, "", 0) != 0;
    if (!first) {
        Sleep(2000);
        if (!CopyFolderTree(tree, m_WorkFolder, "", 0))
            MessageBox(this, "Backup information Error!! Copy File Error", "Error", MB_OK | MB_ICONHAND);
    }
    if (first && mode == 0) MessageBox(this, "Backup successfully!!", "Message", MB_OK);
    return TRUE;
}
