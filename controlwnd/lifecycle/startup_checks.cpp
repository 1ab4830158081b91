// The end of the control window's construction: the groups' "System.agi" files in the PC mirror
// against the backup, the offer to restore the backup and the forced restart after a restore.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/restore_windows.h"
#include "controlwnd/startup_checks.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/model_names.h"
#include "optionpanel/option_panel.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

BYTE G_BackupDiffers = 0;

namespace {

std::string Printf(const char* pattern, int a, int b = 0, int c = 0, int d = 0) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

// A member table on the heap (84 KB).
struct MembersBox {
    tgroupmembers m{};
};

struct MemberRef {
    int group, id, sid;
};

// Every member of the group table that is a module of link, in table order: the mirror and the backup
// compared here are that link's (another link's members have their own folders and records).
std::vector<MemberRef> GroupMembers(const tgroupheader& header, const tgroupmembers& members, int link) {
    std::vector<MemberRef> out;
    const int groups = header.groupCount < kMaxGroups ? header.groupCount : kMaxGroups;
    for (int g = 0; g < groups; ++g) {
        const int count = header.memberCount[g] < kMaxGroupMembers ? header.memberCount[g] : kMaxGroupMembers;
        for (int m = 0; m < count; ++m) {
            const tgroupmember& e = members[g][m];
            if (e.id < kModuleIDs && e.sid < kOutputs && MemberOnLink(e, link))
                out.push_back({g, e.id, e.sid});
        }
    }
    return out;
}

// The entry of module id of link in the first group that lists it; null when none does.
const tgroupmember* FirstEntryOf(const tgroupheader& header, const tgroupmembers& members, int id, int link) {
    const int groups = header.groupCount < kMaxGroups ? header.groupCount : kMaxGroups;
    for (int g = 0; g < groups; ++g) {
        const int count = header.memberCount[g] < kMaxGroupMembers ? header.memberCount[g] : kMaxGroupMembers;
        for (int m = 0; m < count; ++m)
            if (members[g][m].id == id && MemberOnLink(members[g][m], link)) return &members[g][m];
    }
    return nullptr;
}

int Slot(int id, int sid) {
    return id * 4 + sid;
}

// A module's System.agi keeps its words in the module's byte order, so its checksum compares only with
// tables of the same order: 0 big-endian, 1 little-endian.
int OrderOf(int link, int id) {
    return SystemAgiIsLittleEndian(G_Module[link][id].I_Style) ? 1 : 0;
}

// The most frequent checksum among the members of each byte order.
void ReferencePerOrder(const std::vector<MemberRef>& members, int link, const WORD* table, WORD ref[2]) {
    for (int order = 0; order < 2; ++order) {
        WORD values[60] = {};
        for (const MemberRef& m : members)
            if (OrderOf(link, m.id) == order) values[Slot(m.id, m.sid)] = table[Slot(m.id, m.sid)];
        ref[order] = 0;
        MostFrequentValue(values, &ref[order]);
    }
}

// The mirror's model folder of a member, which the backup keeps as it copies the mirror.
std::string ModelFolder(int id, int sid) {
    const int link = G_V.G_nCom;
    const tmodule& r = G_Module[link][id];
    unsigned long bios = 0;
    G_ZOLNet[link].GetBIOSver(id, &bios);
    return ModuleTempFolderName(link, r.I_Style, r.B_SubType, r.B_SubIdCount, static_cast<DWORD>(bios), id,
                                sid);
}

// The backup folder of a member: root + link folder + the model folder.
std::string BackupModuleFolder(const std::string& linkFolder, int id, int sid) {
    return G_DefaultBackupPath + linkFolder + ModelFolder(id, sid);
}

enum class BackupRead { Missing, Unreadable, Read };

// A backup group file into a group table: Missing when it does not open, Unreadable when fewer bytes
// than its length word names (bounded to the System.agi size) can be read.
BackupRead ReadBackupGroupFile(const std::string& path, int type, tgroupheader* header,
                               tgroupmembers* members) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return BackupRead::Missing;
    std::vector<BYTE> image(kSystemAgiMaxSize);
    in.read(reinterpret_cast<char*>(image.data()), kSystemAgiMaxSize);
    const std::streamsize got = in.gcount();
    if (got < 4) return BackupRead::Unreadable;
    const bool little = SystemAgiIsLittleEndian(type);
    int length = little ? image[0] | (image[1] << 8) : (image[0] << 8) | image[1];
    if (length > kSystemAgiMaxSize) length = kSystemAgiMaxSize;
    if (got < length) return BackupRead::Unreadable;
    LoadSystemAgiImage(image.data(), static_cast<int>(got), header, members, static_cast<BYTE>(type));
    return BackupRead::Read;
}

// The members of link in a backup's group table.
int TotalMembers(const tgroupheader& header, const tgroupmembers& members, int link) {
    return static_cast<int>(GroupMembers(header, members, link).size());
}

// The list entry of a member: "ID n :" (types 19 and 20 "ID n Subid s :"), its model name, and ",\n"
// after every third entry, else ",  ".
void AddListEntry(std::string& list, int& count, int id, int sid) {
    const int type = G_Module[G_V.G_nCom][id].I_Style;
    list +=
        (type == 19 || type == 20) ? Printf("ID %d Subid %d :", id + 1, sid + 1) : Printf("ID %d :", id + 1);
    std::string model;
    GetModelName(id, sid, &model);
    list += model;
    ++count;
    list += count % 3 == 0 ? ",\n" : ",  ";
}

} // namespace

void W_ControlWnd::CompareWithBackup() {
    const int link = G_V.G_nCom;
    const std::vector<MemberRef> members = GroupMembers(G_GroupHeader, G_GroupMember, link);
    WORD mirror[60] = {}, backup[60] = {};
    BYTE linkBytes[60][6] = {};

    // 1. The mirror's checksums.
    for (const MemberRef& m : members) {
        WORD crc = 0;
        BYTE bytes[6] = {};
        if (ReadSystemAgiTag(m.id, m.sid, "System.agi", &crc, bytes)) {
            mirror[Slot(m.id, m.sid)] = crc;
            std::copy(bytes, bytes + 6, linkBytes[Slot(m.id, m.sid)]);
        }
    }
    WORD refMirror[2] = {};
    ReferencePerOrder(members, link, mirror, refMirror);

    // 2. The link folder of the first member that carries the reference checksum.
    std::string refLinkFolder;
    for (const MemberRef& m : members) {
        const int k = Slot(m.id, m.sid);
        const WORD ref = refMirror[OrderOf(link, m.id)];
        if (ref == 0 || mirror[k] != ref) continue;
        const BYTE* b = linkBytes[k];
        refLinkFolder =
            b[0] == 1 ? Printf("IP%d.%d.%d.%d", b[2], b[3], b[4], b[5]) : Printf("COM_%d", b[1] + 1);
        break;
    }
    const std::string linkFolder = refLinkFolder.empty() ? BackupLinkFolderName() : refLinkFolder;

    // 3. The backup's checksums.
    for (const MemberRef& m : members) {
        WORD crc = 0;
        if (ReadBackupFileCrc(m.id, m.sid, G_DefaultBackupPath + refLinkFolder, "System.agi", &crc,
                              refLinkFolder.empty()))
            backup[Slot(m.id, m.sid)] = crc;
    }
    WORD refBackup[2] = {};
    ReferencePerOrder(members, link, backup, refBackup);

    // 4. No backup at all.
    if (refBackup[0] == 0 && refBackup[1] == 0) return;

    // 5. Classification.
    auto header = std::make_unique<tgroupheader>();
    auto tableBox = std::make_unique<MembersBox>();
    tgroupmembers* table = &tableBox->m;
    int equal = 0, changed = 0, fresh = 0, classified = 0, backupMembers = -1;
    std::string changedList, newList;
    for (const MemberRef& m : members) {
        const int k = Slot(m.id, m.sid);
        const tmodule& r = G_Module[link][m.id];
        if (backup[k] == 0) {
            ++classified;
            AddListEntry(newList, fresh, m.id, m.sid);
            continue;
        }
        *header = {};
        const BackupRead read = ReadBackupGroupFile(
            BackupModuleFolder(linkFolder, m.id, m.sid) + "System.agi", r.I_Style, header.get(), table);
        if (read == BackupRead::Unreadable) {
            MessageBox(this, kBackupReadError, "Error", MB_ICONHAND);
            continue;
        }
        if (read == BackupRead::Read && backupMembers < 0)
            backupMembers = TotalMembers(*header, *table, link);
        ++classified;
        bool isEqual = false, isChanged = false;
        const WORD ref = refBackup[OrderOf(link, m.id)];
        if (backup[k] == mirror[k] || backup[k] != ref) {
            if (read == BackupRead::Read && backup[k] == ref) {
                isEqual = true;
                if (m.group < header->groupCount && m.group < kMaxGroups) {
                    const int count = std::min<int>(header->memberCount[m.group], kMaxGroupMembers);
                    for (int e = 0; e < count; ++e) {
                        const tgroupmember& entry = (*table)[m.group][e];
                        if (entry.id == m.id && MemberOnLink(entry, link) && entry.subType != r.B_SubType)
                            isEqual = false;
                    }
                }
            }
        } else if (read == BackupRead::Read) {
            const tgroupmember* hit = FirstEntryOf(*header, *table, m.id, link);
            isChanged = hit && (hit->subType == r.B_SubType || hit->subType == hit->type);
        }
        if (isEqual) {
            ++equal;
        } else if (isChanged) {
            AddListEntry(changedList, changed, m.id, m.sid);
        } else {
            AddListEntry(newList, fresh, m.id, m.sid);
        }
    }

    // 6. The decision.
    const int total = static_cast<int>(members.size());
    bool restore = false;
    if (equal == classified && total == classified && classified == backupMembers) {
        G_BackupDiffers = G_GroupsAltered == 1 ? 2 : 0;
    } else if (changed + equal == classified && changed > 0) {
        G_BackupDiffers = 1;
        const std::string text =
            "Module \n" + changedList +
            (changed == 1 ? "\nInformation is different from the backup data. Use the backup "
                            "data instead?  "
                          : "\nInformation are different from the backup data. Use the "
                            "backup data instead?  ");
        restore = MessageBox(this, text, "WARNING", MB_YESNO | MB_ICONEXCLAMATION) != IDNO;
    } else {
        G_BackupDiffers = 2;
        std::string text;
        if (changed > 0) {
            text = "Module \n" + newList +
                   (fresh <= 1 ? "\nis newly attached.  \n\nOld module\n"
                               : "\nare newly attached.  \n\nOld module\n") +
                   changedList + (changed == 1 ? "\nskip restore!!" : "\nskips restore!!") + "\n" +
                   kConfigurationChanged;
        } else if (fresh > 0) {
            text = "Module \n" + newList + (fresh == 1 ? "\nis newly attached." : "\nare newly attached.") +
                   "\n" + kConfigurationChanged;
        } else {
            text = kConfigurationChanged;
        }
        MessageBox(this, text, "WARNING", MB_ICONEXCLAMATION);
    }

    // 7. The restore.
    if (G_BackupDiffers == 1 && restore) {
        if (m_pOption) m_pOption->m_RestoreAccepted = 1;
        RestoreFromBackup(linkFolder, mirror, backup, refMirror, refBackup);
    }
}

void W_ControlWnd::RestoreFromBackup(const std::string& linkFolder, const WORD* mirror, const WORD* backup,
                                     const WORD* refMirror, const WORD* refBackup) {
    const int link = G_V.G_nCom;
    // 1. A copy of the table: a restore reloads the live one.
    const auto header = std::make_unique<tgroupheader>(G_GroupHeader);
    auto tableBox = std::make_unique<MembersBox>();
    tgroupmembers* table = &tableBox->m;
    std::memcpy(table, &G_GroupMember, sizeof(tgroupmembers));
    auto backupHeader = std::make_unique<tgroupheader>();
    auto backupBox = std::make_unique<MembersBox>();
    tgroupmembers* backupTable = &backupBox->m;

    // 2. Each changed member from its backup folder.
    bool restored = false;
    for (const MemberRef& m : GroupMembers(*header, *table, link)) {
        const int k = Slot(m.id, m.sid);
        const int order = OrderOf(link, m.id);
        if (backup[k] == mirror[k] || backup[k] != refBackup[order]) continue;
        const int type = G_Module[link][m.id].I_Style;
        const std::string folder = BackupModuleFolder(linkFolder, m.id, m.sid);
        if (backup[k] == refMirror[order] || refMirror[order] == 0) {
            *backupHeader = {};
            if (ReadBackupGroupFile(folder + "System.agi", type, backupHeader.get(), backupTable) !=
                BackupRead::Read)
                continue;
            if (!FirstEntryOf(*backupHeader, *backupTable, m.id, link)) continue;
        }
        if (RestoreInformation(m.id, m.sid, folder, ModelFolder(m.id, m.sid))) restored = true;
    }
    if (!restored) return;

    // 3. Every module loads its "Latest"; the panel's group choice again; the restart.
    std::string text = "zp 000000 l \"Latest\"";
    std::vector<char> command(text.begin(), text.end());
    command.push_back('\0');
    G_ZOLNet[link].RUV_ASCIICOMM(command.data(), static_cast<int>(command.size()));
    if (m_pOption) m_pOption->RebuildGroupMenu();
    const tmodule& cur = G_Module[link][G_V.G_nID];
    G_CurGroup.current = cur.B_GroupIndex[std::clamp(G_V.G_nSID, 0, kOutputs - 1)];
    HideWindowsOutsideGroup(G_CurGroup.current);
    OpenProgress(24, "");
    if (m_pProgress) {
        m_pProgress->ShowWindow(SW_SHOW);
        m_pProgress->BringWindowToTop();
    }
    ShowRestoredGroupWindows(G_CurGroup.current);
    CloseProgress();
    MessageBox(this, "Information restored successfully, \nplease restart " + G_ProgramName + "!!", "WARNING",
               MB_ICONEXCLAMATION);
    m_ExitAfterRestore = 1;
    // OnClose destroys, and so deletes, this window when it gets through.
    const HWND self = GetSafeHwnd();
    OnClose();
    if (CWnd* still = CWnd::FromHandle(self)) still->ShowWindow(SW_HIDE);
    ::_exit(kProgramExitCode);
}
