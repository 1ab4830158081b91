// Deleting group presets from the group preset dialog: one group preset with its member files, or every
// module-side preset of the group's modules, on the PC, in the file lists and in the modules' flash.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "moduledb/groups/group_files.h"
#include "moduledb/groups/group_preset_files.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/model_preset_extension.h"
#include "moduledb/tables/globals.h"
#include "platform/data_root.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"
#include "presets/group/open_save_group_file.h"
#include "startup/detection_state.h"

namespace {

constexpr UINT kBusyCursor = 186;
constexpr int kN1GReadMax = 500;
// Slots for the titles layout1, layout2 and layout3, which a delete-all keeps in per-output
// groups. A title's last digit less 1 is its slot, so layout3 goes to slot 2.
constexpr std::size_t kLayoutCount = 3;

// Asked of two different things: the link's class, where true selects the walk over group members
// instead of found modules, and a module's own class, where true means the delete is also sent to
// that module.
bool Grouped(int boardClass) {
    return boardClass == 2 || boardClass == 3;
}

std::string Folder(int link, int id, int sid) {
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(G_Module[link][id].I_Style), static_cast<BYTE>(id),
                        static_cast<BYTE>(sid), &folder);
    return folder;
}

// Removes a mirror file named by a list or a group file, in whatever case the folder holds it; a
// missing file is no error.
void DeleteMirrorFile(const std::string& folder, const std::string& name) {
    std::string path;
    if (!MirrorFilePath(folder, name, &path)) return;
    // The name is checked twice: once as given, before the folder is searched, and once as found
    // there, so std::remove gets a path that MirrorFilePath built. The substr relies on
    // PathInAnyCase returning the folder unchanged in front of the stored name.
    const std::string stored = PathInAnyCase(folder, name);
    if (MirrorFilePath(folder, stored.substr(folder.size()), &path)) std::remove(path.c_str());
}

// Returns the first matching row, or -1 when there is none. The count is clamped to the table
// size, so a negative or oversized count cannot lead the search outside the array.
int FindRow(int link, int id, int sid, const std::string& name, bool anyCase) {
    const int count = std::clamp(Imbeded_nFile[link][id][sid], 0, kPresetFileRows);
    for (int j = 0; j < count; ++j) {
        const std::string& row = G_PresetFileNames[link][id][sid][j];
        if (anyCase ? strcasecmp(row.c_str(), name.c_str()) == 0 : row == name) return j;
    }
    return -1;
}

// Takes out the first match and leaves any later duplicate; a name that is not listed is no error.
void RemoveRowNamed(int link, int id, int sid, const std::string& name, bool anyCase) {
    const int row = FindRow(link, id, sid, name, anyCase);
    if (row >= 0) RemovePresetFileRow(link, id, sid, row);
}

// The name from the module's set (the synced list), later names moving down.
void RemoveSyncedName(int link, int id, int sid, const std::string& name) {
    std::string* names = G_ModuleFileNames[link][id][sid];
    // A reference, so the new count is written straight into the table. The comparison below is
    // exact, unlike the searches that ignore case.
    int& count = G_ModuleFileCount[link][id][sid];
    const int n = std::clamp(count, 0, kPresetFileRows);
    const auto it = std::find(names, names + n, name);
    if (it == names + n) return;
    // Example: with a, b, c and n = 3, removing b moves c to index 1, clears index 2 and leaves a
    // count of 2. Clearing the last slot matters because the move leaves an unspecified string
    // there.
    std::move(it + 1, names + n, it);
    names[n - 1].clear();
    count = n - 1;
}

// Entry j of the link's group file table, later entries moving down.
void RemoveGroupFileRow(int link, int j) {
    const int n = std::clamp(G_GroupFileCount[link], 0, kPresetFileRows);
    if (j < 0 || j >= n) return;
    // Name, path and state are parallel arrays and must move together, or a name would be paired
    // with another file's path. With n = 4 and j = 1, rows 2 and 3 move to 1 and 2, row 3 is
    // blanked and the count becomes 3.
    for (int k = j; k + 1 < n; ++k) {
        G_GroupFileNames[link][k] = G_GroupFileNames[link][k + 1];
        G_GroupFilePaths[link][k] = G_GroupFilePaths[link][k + 1];
        G_GroupFileState[link][k] = G_GroupFileState[link][k + 1];
    }
    G_GroupFileNames[link][n - 1].clear();
    G_GroupFilePaths[link][n - 1].clear();
    G_GroupFileState[link][n - 1] = 0;
    G_GroupFileCount[link] = n - 1;
}

// The mirror copy of a group file table entry: only a file of the current module's mirror folder.
void DeleteGroupFileCopy(const std::string& moduleFolder, const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // The compared part includes the slash, so moduleFolder has to end in one. The match is exact:
    // a file in a subfolder of moduleFolder is left alone too.
    if (slash == std::string::npos || path.substr(0, slash + 1) != moduleFolder) return;
    DeleteMirrorFile(moduleFolder, path.substr(slash + 1));
}

bool DeleteOnModule(CWnd* owner, int link, int id, int sid, const std::string& name) {
    // The call takes a writable buffer, so it gets a copy and the caller's string, which may be a
    // row of the file table, stays out of its reach.
    std::string text = name;
    // Deleted only when acknowledged with a status above 0; -1 is a refusal.
    if (G_ZOLNet[link].PLOX_ReadWriteFile(id, 2, text.data(), nullptr, nullptr,
                                          static_cast<unsigned char>(sid)) > 0)
        return true;
    MessageBox(owner, name + " preset file delete data failure", "Error", MB_OK | MB_ICONHAND);
    return false;
}

struct tmember {
    int id, sid;
};

// Returns a copy of the group's usable members, so callers can change the file tables while
// walking it. An out-of-range group gives an empty list, and entries whose module or output number
// would overrun the tables are dropped here, which lets the callers index without checking again.
std::vector<tmember> GroupMembers(int group) {
    std::vector<tmember> members;
    if (group < 0 || group >= kMaxGroups) return members;
    const int count = std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers);
    for (int k = 0; k < count; ++k) {
        const tgroupmember& m = G_GroupMember[group][k];
        if (m.id < kModuleIDs && m.sid < kOutputs) members.push_back({m.id, m.sid});
    }
    return members;
}

} // namespace

// Removes one member's file in three places: the mirror folder, the module's flash and the file
// list. The mirror copy goes even when the list has no such row, but without a row nothing is sent
// to the module.
void D_OpenSaveGroupFile::DeleteMemberFile(int id, int sid, const std::string& fileName) {
    const int link = G_V.G_nCom;
    DeleteMirrorFile(Folder(link, id, sid), fileName);
    G_FileListDirty[link][id][sid] = 1;
    // The search ignores case, so the row may spell the name differently from fileName. The delete
    // request below therefore uses the row's own spelling, and the row must stay in place until
    // that request has been made.
    const int row = FindRow(link, id, sid, fileName, true);
    if (row < 0) return;
    if (Grouped(G_ZOLNet[link].m_BoardClass[id]))
        DeleteOnModule(this, link, id, sid, G_PresetFileNames[link][id][sid][row]);
    RemovePresetFileRow(link, id, sid, row);
}

// The counterpart of DeleteMemberFile for links that are not walked by group. It works on output 0
// and first has to find out what the module's own file is called, because that name may differ
// from the group's.
void D_OpenSaveGroupFile::DeleteFoundModuleFile(int id) {
    const int link = G_V.G_nCom;
    const tmodule& m = G_Module[link][id];
    // Masks off bit 7 of the style, so 0x8F and 0x0F both count as family 15.
    const int family = m.I_Style & 0x7F;
    // These modules store their file under the group preset's own name. For the others the name
    // stands in the group file, at the index of the module id.
    const bool ownName = G_ZOLNet[link].m_BoardClass[id] == 2 || family == 15;
    const std::string folder = Folder(link, id, 0);
    std::string member;
    if (ownName) {
        member = m_strSelectedName + m_strExt;
    } else {
        const int current = G_Module[link][G_V.G_nID].I_Style & 0x7F;
        tn1ggroupfile group;
        if (current != 13 && current != 15 &&
            ReadN1GGroupFile(m_strModuleFolder + m_strSelectedName + m_strExt, kN1GReadMax, &group))
            member = group.names[id];
    }
    // Reached with an empty name when the current module is of family 13 or 15, when the group
    // file cannot be read, or when it names no file for this module. Nothing is deleted then.
    if (member.empty()) return;
    DeleteMirrorFile(folder, member);
    G_FileListDirty[link][id][0] = 1;
    RemoveRowNamed(link, id, 0, member, true);
}

void D_OpenSaveGroupFile::DeletePcMemberFile(int id) {
    const int link = G_V.G_nCom;
    const std::string path = ReadGroupMemberPath(m_strDirectory + m_strSelectedName + m_strExt, id);
    if (path.empty()) return;
    // The path comes out of a file on disk, so it is deleted only if it matches what a member file
    // of this group, module and model should be called. Anything else is traced and kept.
    if (!IsGroupMemberFile(path, m_strSelectedName, id, GetModelPresetExtension(link, id))) {
        TraceDataEx(0, ("Not a member file of the group, kept: " + path).c_str(), 0, nullptr, 0);
        return;
    }
    // The group file may name it in another case: the file as the data folder holds it.
    const std::size_t slash = path.find_last_of('/');
    // Without a slash, find_last_of gives npos and npos + 1 wraps to 0, so the folder part is
    // empty and the name part is the whole path.
    std::remove(PathInAnyCase(path.substr(0, slash + 1), path.substr(slash + 1)).c_str());
}

// The current output's group, once a TEQ-8000 member's flash delete is agreed to; -1 otherwise.
int D_OpenSaveGroupFile::GroupToDeleteFrom() {
    SetCursor(LoadAppCursor(kBusyCursor));
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    // Link numbers start at 1. The ranges must be checked before G_Module is indexed on the next
    // line; -1 makes both delete handlers stop before anything is removed.
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return -1;
    const int group = G_Module[link][id].B_GroupIndex[sid];
    if (GroupHasFamily(group, 19) &&
        MessageBox(this, "TEQ8000 preset file will delete from flash!! Are you continuing?", "WARNING",
                   MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
        return -1;
    return group;
}

// Deletes the selected group preset: first the member files, then the entry or file of the group
// itself, and then the list is built again. The order matters because the group file can be the
// source of the members' names.
void D_OpenSaveGroupFile::OnDeleteFile() {
    const std::string name = GetDlgItemText(IDC_FILE_NAME);
    if (name.empty()) return;
    if (MessageBox(this, "Are you sure delete '" + name + "'?", "File Delete",
                   MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    const int group = GroupToDeleteFrom();
    if (group < 0) return;
    const int link = G_V.G_nCom;

    const int boardClass = LinkBoardClass(link);
    if (Grouped(boardClass)) {
        for (const tmember& m : GroupMembers(group)) {
            if (m_isUseFtp == 1)
                DeleteMemberFile(m.id, m.sid, m_strSelectedName + m_strExt);
            else
                DeletePcMemberFile(m.id);
        }
    } else {
        // Outside classes 2 and 3 the walk covers the modules found on the link rather than the
        // members of a group.
        const int found = std::clamp<int>(G_FoundCount[link], 0, kModuleIDs);
        for (int k = 0; k < found; ++k) {
            const int fid = G_FoundID[link][k];
            if (fid < 0 || fid >= kModuleIDs) continue;
            if (m_isUseFtp == 1)
                DeleteFoundModuleFile(fid);
            else
                DeletePcMemberFile(fid);
        }
    }

    // Must follow the module walk: DeleteFoundModuleFile reads member names from the group file in
    // m_strModuleFolder, and once that copy was gone it would find none.
    if (boardClass == 1 && m_isUseFtp == 1) {
        const std::string file = m_strSelectedName + m_strExt;
        const int n = std::clamp(G_GroupFileCount[link], 0, kPresetFileRows);
        for (int j = 0; j < n; ++j)
            if (G_GroupFileNames[link][j] == file) {
                // Copied before the row is removed, since the removal moves the next entry's path
                // into this slot. The loop then ends, as n and j no longer describe the shifted
                // table.
                const std::string path = G_GroupFilePaths[link][j];
                RemoveGroupFileRow(link, j);
                DeleteGroupFileCopy(m_strModuleFolder, path);
                break;
            }
    }
    // On the PC side the group file goes last, because DeletePcMemberFile looks up each member's
    // path in it.
    if (m_isUseFtp == 0) DeleteMirrorFile(m_strDirectory, m_strSelectedName + m_strExt);
    RelistAfterDelete();
}

void D_OpenSaveGroupFile::OnDeleteAllFiles() {
    if (MessageBox(this, "Are you sure delete all preset file?", "File Delete",
                   MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    const int group = GroupToDeleteFrom();
    if (group < 0) return;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;

    const int boardClass = LinkBoardClass(link);
    if (Grouped(boardClass)) {
        // The extension of the current output's group; group number 2 gives ".GP2".
        const std::string ext = ".GP" + std::to_string(CurrentGroupNumber(id, sid));
        for (const tmember& m : GroupMembers(group)) {
            const int count = std::clamp(Imbeded_nFile[link][m.id][m.sid], 0, kPresetFileRows);
            // Names and paths are copied up front because RemoveRowNamed shifts the live table,
            // and an index into it would skip entries.
            const std::vector<std::string> names(G_PresetFileNames[link][m.id][m.sid],
                                                 G_PresetFileNames[link][m.id][m.sid] + count);
            const std::vector<std::string> paths(G_PresetFilePaths[link][m.id][m.sid],
                                                 G_PresetFilePaths[link][m.id][m.sid] + count);
            const bool perOutput = G_Module[link][m.id].B_GroupPerOutput == 1;
            std::string kept[kLayoutCount], keptPaths[kLayoutCount];
            for (std::size_t k = 0; k < names.size(); ++k) {
                const std::string& name = names[k];
                if (name == "Latest") continue;
                // Example with ext ".GP1": "layout2.GP1" has the title "layout2" and is kept in
                // slot 1. The size test comes first so that the subtraction cannot wrap round for
                // a name shorter than the extension.
                if (perOutput && name.size() > ext.size() &&
                    name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
                    const std::string title = name.substr(0, name.size() - ext.size());
                    if (title == "layout1" || title == "layout2" || title == "layout3") {
                        kept[title.back() - '1'] = name;
                        keptPaths[title.back() - '1'] = paths[k];
                        continue;
                    }
                }
                if (m_isUseFtp != 1) continue;
                DeleteMirrorFile(Folder(link, m.id, m.sid), name);
                G_FileListDirty[link][m.id][m.sid] = 1;
                if (Grouped(G_ZOLNet[link].m_BoardClass[m.id])) {
                    DeleteOnModule(this, link, m.id, m.sid, name);
                    // The delete has to reach the synced list as well as the file list, which is
                    // shortened just below.
                    RemoveSyncedName(link, m.id, m.sid, name);
                }
                // An exact match is enough here, as the name was copied from this same table.
                RemoveRowNamed(link, m.id, m.sid, name, false);
            }
            if (!perOutput) continue;
            // Writes the kept layouts back to the front in layout order, without gaps. With
            // layout1 and layout3 present they land in rows 0 and 1 and n ends as 2, whatever rows
            // they held before.
            int n = 0;
            for (std::size_t k = 0; k < kLayoutCount; ++k) {
                if (kept[k].empty()) continue;
                G_PresetFileNames[link][m.id][m.sid][n] = kept[k];
                G_PresetFilePaths[link][m.id][m.sid][n] = keptPaths[k];
                G_PresetFileState[link][m.id][m.sid][n] = 0;
                G_ModuleFileNames[link][m.id][m.sid][n] = kept[k];
                ++n;
            }
            // Blanks the rows after the kept ones up to the end of the table, so no old name is
            // left behind the new count.
            for (int k = n; k < kPresetFileRows; ++k) {
                G_PresetFileNames[link][m.id][m.sid][k].clear();
                G_PresetFilePaths[link][m.id][m.sid][k].clear();
                G_PresetFileState[link][m.id][m.sid][k] = 0;
                G_ModuleFileNames[link][m.id][m.sid][k].clear();
            }
            // The file list and the synced list end up with the same names and the same count.
            Imbeded_nFile[link][m.id][m.sid] = n;
            G_ModuleFileCount[link][m.id][m.sid] = n;
        }
    } else if (m_isUseFtp == 1) {
        const int current = G_Module[link][id].I_Style & 0x7F;
        // With a current module of one of these families no group file is read, so modules that do
        // not use the preset's own name keep their files.
        const bool readsGroupFiles = current != 13 && current != 15 && current != 17 && current != 18;
        const int found = std::clamp<int>(G_FoundCount[link], 0, kModuleIDs);
        for (int f = 0; f < found; ++f) {
            const int fid = G_FoundID[link][f];
            if (fid < 0 || fid >= kModuleIDs) continue;
            const int family = G_Module[link][fid].I_Style & 0x7F;
            const bool ownName = G_ZOLNet[link].m_BoardClass[fid] == 2 || family == 15;
            const std::string folder = Folder(link, fid, 0);
            const int count = std::clamp(Imbeded_nFile[link][fid][0], 0, kPresetFileRows);
            // A copy again, because RemoveRowNamed below shortens the list being walked.
            const std::vector<std::string> names(G_PresetFileNames[link][fid][0],
                                                 G_PresetFileNames[link][fid][0] + count);
            for (const std::string& name : names) {
                if (name == "Latest") continue;
                std::string member;
                if (ownName) {
                    member = name;
                } else {
                    tn1ggroupfile groupFile;
                    if (readsGroupFiles &&
                        ReadN1GGroupFile(m_strModuleFolder + name, kN1GReadMax, &groupFile))
                        member = groupFile.names[fid];
                }
                if (member.empty()) continue;
                DeleteMirrorFile(folder, member);
                RemoveRowNamed(link, fid, 0, member, true);
            }
        }
        // Comes after all found modules are done, since their member names are read from these
        // group files.
        if (boardClass == 1) {
            const int n = std::clamp(G_GroupFileCount[link], 0, kPresetFileRows);
            const std::vector<std::string> names(G_GroupFileNames[link], G_GroupFileNames[link] + n);
            for (const std::string& name : names) {
                if (name == "Latest") continue;
                // Looked up afresh for each name, because earlier removals have moved the rows.
                // The path is then copied before its own row is removed.
                const auto at =
                    std::find(G_GroupFileNames[link], G_GroupFileNames[link] + G_GroupFileCount[link], name);
                if (at == G_GroupFileNames[link] + G_GroupFileCount[link]) continue;
                const std::string path = G_GroupFilePaths[link][at - G_GroupFileNames[link]];
                RemoveGroupFileRow(link, static_cast<int>(at - G_GroupFileNames[link]));
                DeleteGroupFileCopy(m_strModuleFolder, path);
            }
        }
    }
    RelistAfterDelete();
}

// Rebuilds the dialog's list from what is left on disk: clear, choose the pattern, scan, fill. The
// module side on a link in use takes the group's own pattern when G_IsSystem_agi is 1; substr(1)
// drops the leading star, as in "*.N1G" against ".N1G".
void D_OpenSaveGroupFile::RelistAfterDelete() {
    SetDlgItemText(IDC_FILE_NAME, "");
    ClearList();
    const int link = G_V.G_nCom;
    if (m_isUseFtp == 1 && G_IsSystem_agi == 1 && link >= 1 && link < kLinkSlots && G_LinkInUse[link] == 1)
        SetPattern(GroupPattern(G_V.G_nSID), GroupPattern(G_V.G_nSID).substr(1));
    else if (m_isUseFtp == 1)
        SetPattern("*.N1G", ".N1G");
    else
        SetPattern("*.N0G", ".N0G");
    const int hits = ScanFolder(m_isUseFtp == 1 ? m_strModuleFolder : m_strDirectory,
                                &D_OpenSaveGroupFile::SkipLatestOnTEQ);
    // Done for the module side only, so a scan of the PC folder leaves the recorded group files as
    // they are.
    if (m_isUseFtp == 1) RecordGroupFiles(hits);
    FillList();
    InvalidatePreview();
}
