// The new group table of a restructured link: every found module's outputs in discovery order (all in
// group 1, or one group each), the TEQ label and meter reset, the layout file renames, the cascade
// series, the Software.inf copies and the upload of the system files.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "controlwnd/group_reset_steps.h"
#include "controlwnd/group_restructure.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/groups/new_group_file.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/module_file_rename.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/preset/teq_records.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

namespace {

constexpr DWORD kTEQPerOutputDate = 0x20080101;
constexpr DWORD kTEQTraceDate = 0x20061030;
constexpr DWORD kLatestFirstDate = 0x20060101;
constexpr int kTEQLabels = 64;

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// Groups are counted from 0 in the tables and from 1 in file names: group 0 gives ".GP1".
std::string Suffix(int group) {
    char text[16];
    std::snprintf(text, sizeof text, ".GP%d", group + 1);
    return text;
}

// An older TEQ sub-unit that holds its own meters: its labels and meters switched off, its meter
// windows destroyed.
void ResetTEQSubUnit(const trestructure& r, int id, int s) {
    tmodule& m = r.Module(id);
    std::vector<teq::tlabel> labels(kTEQLabels);
    for (int k = 0; k < kTEQLabels; ++k) {
        teq::tlabel& l = labels[static_cast<std::size_t>(k)];
        l.control = static_cast<BYTE>(s & 3);
        l.LabelID = static_cast<BYTE>(k);
        // Copies three letters without a terminator; the rest of the text field keeps its initial
        // value.
        std::memcpy(l.text, "TEQ", 3);
    }
    r.Net().TEQ_SetLabel_8000(id, 0, kTEQLabels, sizeof(teq::tlabel), reinterpret_cast<BYTE*>(labels.data()),
                              static_cast<unsigned char>(s));
    // Indexed by the meter number in byte 1 of a record; bit 0x80 of byte 0 marks the meters that
    // are on. The test on at + 1 keeps a cut-off last record from being read past its end.
    bool marked[256] = {};
    for (auto& w : G_pTEQMeterWnd[r.link][id][s]) {
        if (!w) continue;
        for (std::size_t at = 0; at + 1 < w->m_MeterInfo.size(); at += kTEQMeterSize)
            if (w->m_MeterInfo[at] & 0x80) marked[w->m_MeterInfo[at + 1]] = true;
    }
    std::vector<BYTE> items;
    // The mask test is part of the loop condition, so the search ends at the first absent sub-unit
    // instead of stepping over it.
    for (int s2 = s; s2 < std::min<int>(m.B_SubIdCount, kOutputs) && (m.B_SubIdMask >> s2 & 1); ++s2) {
        if (m.B_TEQInNSid[s2] != s) continue;
        // Each sub-unit has 64 meter numbers: sub-unit 2 covers 128 to 191. The limit of 256 keeps
        // the index inside marked.
        for (int meter = s2 * 64; meter < s2 * 64 + 64 && meter < 256; ++meter) {
            if (!marked[meter]) continue;
            // A record of zeros with just the number filled in has bit 0x80 clear, which switches
            // that meter off.
            std::vector<BYTE> item(kTEQMeterSize, 0);
            item[1] = static_cast<BYTE>(meter);
            items.insert(items.end(), item.begin(), item.end());
        }
    }
    if (!items.empty())
        r.Net().TEQ_SetMeter_8000(id, 0, static_cast<int>(items.size() / kTEQMeterSize), kTEQMeterSize,
                                  items.data(), static_cast<unsigned char>(s));
    // Comes last because the marks above are read from these windows. Resetting the slot after the
    // window is destroyed leaves it null, which later loops over the meters test for.
    for (auto& w : G_pTEQMeterWnd[r.link][id][s]) {
        if (!w) continue;
        w->DestroyWindow();
        w.reset();
    }
}

// The layout files of a detect-capable 'z' ZOL-8000 (the first three rows, named "layout1" to "layout3"
// with the old group's suffix) follow its new group: each renamed on the module by the one rename, then
// its mirror copy; a failed rename keeps the old file and says which.
void RenameLayoutFiles(const trestructure& r, int id) {
    tmodule& m = r.Module(id);
    if (!(DetectCapable(r.link, id) && m.MBStyle == 'z')) return;
    // The old suffix comes from the copy made before the rebuild, the new one from the index
    // NewMemberEntries has just written. Output 0 stands for the whole module.
    const std::string from = Suffix(r.OldGroup(id, 0)), to = Suffix(m.B_GroupIndex[0]);
    if (from == to) return;
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(m.I_Style), static_cast<BYTE>(id), 0, &folder);
    for (int j = 0; j < 3; ++j) {
        std::string& name = G_PresetFileNames[r.link][id][0][j];
        // The name must end in exactly the old suffix and have something before it. A module going
        // from group index 2 to 0 has "layout2.GP3" renamed to "layout2.GP1"; a "layout2.GP5" is
        // left alone.
        if (name.size() <= from.size() || name.compare(name.size() - from.size(), from.size(), from) != 0)
            continue;
        const std::string base = name.substr(0, name.size() - from.size());
        if (strcasecmp(base.c_str(), "layout1") != 0 && strcasecmp(base.c_str(), "layout2") != 0 &&
            strcasecmp(base.c_str(), "layout3") != 0)
            continue;
        const std::string renamed = base + to;
        std::string oldPath, newPath;
        // The order matters: the rename on the module stands last, so it is not tried unless the
        // new name is accepted and both PC paths could be formed.
        if (!IsSafeModuleFileName(renamed) || !MirrorFilePath(folder, name, &oldPath) ||
            !MirrorFilePath(folder, renamed, &newPath) || !RenameModuleFile(r.link, id, name, renamed, 0)) {
            Trace("Layout file not renamed: " + name);
            continue;
        }
        // By now the module uses the new name, so the tables take it over even if the PC copy
        // could not be renamed.
        if (!RenamePcFile(oldPath, newPath)) Trace("Layout file not renamed on the PC: " + name);
        name = G_ModuleFileNames[r.link][id][0][j] = renamed;
        G_PresetFilePaths[r.link][id][0][j] = newPath;
    }
}

// 8. The found modules' present outputs of each of the run's links in discovery order, each entry
// naming its own link.
void NewMemberEntries(trestructure& r) {
    // Only one of the two counters moves: position grows when everything goes to group 0, group
    // grows when each output gets its own, with position staying 0.
    int group = 0, position = 0;
    for (int l = 0; l < r.linkCount; ++l) {
        tmemberlink on(r, r.links[l]);
        for (int f = 0; f < std::clamp(G_FoundCount[r.link], 0, kModuleIDs); ++f) {
            const int id = G_FoundID[r.link][f];
            if (id < 0 || id >= kModuleIDs) continue;
            tmodule& m = r.Module(id);
            const bool dated = r.Bios(id) > kTEQPerOutputDate;
            for (int s = 0; s < std::min<int>(m.B_SubIdCount, kOutputs); ++s) {
                // Outputs are taken up to the first absent one; anything after a gap is left out
                // of the table.
                if (!OutputPresent(r, id, s)) break;
                if (!dated && m.I_Style == 19 && m.B_TEQInNSid[s] == s) ResetTEQSubUnit(r, id, s);
                // A full table ends this module's outputs. The remaining modules meet the same
                // test, so they add no members but still get their TEQ reset and file renames.
                if (position >= kMaxGroupMembers || group >= kMaxGroups) break;
                G_GroupMember[group][position] = MakeGroupMember(
                    static_cast<BYTE>(group), static_cast<BYTE>(id), static_cast<BYTE>(s), r.link);
                m.B_GroupIndex[s] = static_cast<BYTE>(group);
                if (r.onePerGroup) {
                    G_GroupHeader.memberCount[group] = 1;
                    ++group;
                } else {
                    ++position;
                }
            }
            // Must follow the output loop, which writes the new B_GroupIndex that the file suffix
            // is made from.
            RenameLayoutFiles(r, id);
            if (m.I_Style == 19 && r.Bios(id) > kTEQTraceDate) {
                char line[64];
                std::snprintf(line, sizeof line, "B_TEQInNSid %d %d %d %d", m.B_TEQInNSid[0],
                              m.B_TEQInNSid[1], m.B_TEQInNSid[2], m.B_TEQInNSid[3]);
                Trace(line);
            }
        }
    }
    // With one output per group the number of groups is known only now, and the count after the
    // last group is set to 0. In the other case groupCount keeps the value set by
    // RebuildGroupTable.
    if (r.onePerGroup) {
        G_GroupHeader.groupCount = static_cast<BYTE>(group);
        if (group < kMaxGroups) G_GroupHeader.memberCount[group] = 0;
    } else {
        G_GroupHeader.memberCount[0] = static_cast<signed char>(position);
    }
}

// 9. One series per group, at most 15 entries of it.
void CascadeSeries() {
    // Runs over all the name rows and not just the groups in use, so that rows beyond the group
    // count end up empty with length 0.
    for (int g = 0; g < kGroupNameCount; ++g) {
        std::memset(G_GroupName[g], 0, kGroupNameSize);
        const int count = g < G_GroupHeader.groupCount ? MemberCountOf(g) : 0;
        const int kept = std::min(count, kGroupNameSize);
        G_GroupNameLen[g] = static_cast<BYTE>(kept);
        for (int i = 0; i < kept; ++i) {
            const tgroupmember& e = G_GroupMember[g][i];
            // Output in the high half, module in the low half: output 2 of module 5 becomes 0x25.
            // Only the low four bits of the module ID are kept.
            G_GroupName[g][i] = static_cast<char>((e.sid << 4) | (e.id & 0x0F));
        }
    }
    PackGroupNames();
}

// An older TEQ module is counted through its output 0 alone, so its files are not written again
// for its further outputs.
bool Counted(const trestructure& r, const tgroupmember& e) {
    if (e.id >= kModuleIDs || e.sid >= kOutputs) return false;
    return !(r.Module(e.id).I_Style == 19 && e.sid > 0 && r.Bios(e.id) < kTEQPerOutputDate);
}

// The counted members link by link, the current link's first, each on its own link; the Software.inf
// image of another link is built anew with that link's found modules.
template <class F> void ForEachCounted(const trestructure& r, F visit) {
    auto members = [&](int link) {
        tmemberlink on(r, link);
        // The image is shared between links, so it is emptied before another link's modules are
        // entered. The current link's image was already prepared by the caller, hence it goes
        // first.
        if (link != r.home) ClearSoftwareInfImage(r);
        for (int g = 0; g < std::min<int>(G_GroupHeader.groupCount, kMaxGroups); ++g)
            for (int k = 0; k < MemberCountOf(g); ++k)
                if (r.MemberLink(G_GroupMember[g][k]) == link && Counted(r, G_GroupMember[g][k]))
                    visit(G_GroupMember[g][k]);
    };
    members(r.home);
    for (int l = 0; l < r.linkCount; ++l)
        if (r.links[l] != r.home) members(r.links[l]);
}

// 10.
void WriteSoftwareInfCopies(const trestructure& r) {
    ForEachCounted(r, [&](const tgroupmember& e) {
        const int type = r.Module(e.id).I_Style;
        // The image must be built for this member before it is written out below. The folder is
        // joined to the file name directly and so has to end in a separator; a file that cannot be
        // opened is skipped.
        BuildSoftwareInf(r.link, e.id, type);
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(type), e.id, e.sid, &folder);
        if (std::FILE* f = std::fopen((folder + "Software.inf").c_str(), "wb")) {
            std::fwrite(G_SoftwareInfImage, 1, kSoftwareInfSize, f);
            std::fclose(f);
        }
    });
}

// 11.
void UploadSystemFiles(trestructure& r) {
    ForEachCounted(r, [&](const tgroupmember& e) {
        const int id = e.id, sid = e.sid;
        const tmodule& m = r.Module(id);
        const int type = m.I_Style;
        const DWORD date = r.Bios(id);
        if (type == 19) {
            if (date < kTEQPerOutputDate) CreateNewGroupFile(r.link, id, 1);
            // Newer TEQ modules get a preset for each output, while older ones get one under
            // output 0, in line with Counted, which lets only that output through.
            if (date > kTEQPerOutputDate)
                r.wnd.WriteLatestPreset(1, r.link, id, sid);
            else
                r.wnd.WriteLatestPreset(date < kTEQTraceDate ? 1 : 0, r.link, id, 0);
        } else {
            if ((type & 0x7F) == 15 && date > kLatestFirstDate) {
                char name[] = "Latest";
                r.Net().PLOX_ReadWriteFile(id, 9, name, nullptr, nullptr, 0);
            }
            // The class of the module itself decides how "Latest" is written, not the class of the
            // link that RebuildGroupTable tested.
            const int own = r.Net().m_BoardClass[id];
            if (own == 2 || own == 3)
                SavePresetFile(r.link, id, sid, 1, "Latest");
            else
                ExportPresetZOL4(r.link, id, "Latest", true);
        }
        // Has to come after "Latest" is written above, so that the upload takes the new preset
        // along with the module's other files.
        UploadModulePresets(r.link, id, sid, Imbeded_nFile[r.link][id][sid], type, 1, 1, 1);
    });
    // Reached once the uploads have been gone through; RebuildGroupTable cleared groupsInUse at
    // its start, and on the path without upload it stays 0.
    G_CurGroup.groupsInUse = 1;
    G_SystemAgiState = 0;
    G_SystemAgiLoaded = 1;
}

} // namespace

// Modules later than the date are taken to have each output below their count, whatever the mask
// says. For others the bit decides: mask 0x03 gives outputs 0 and 1.
bool OutputPresent(const trestructure& r, int id, int s) {
    const tmodule& m = r.Module(id);
    if (s >= std::min<int>(m.B_SubIdCount, kOutputs)) return false;
    return r.Bios(id) > kTEQPerOutputDate || (m.B_SubIdMask >> s & 1);
}

void RebuildGroupTable(trestructure& r) {
    D_Option* panel = r.wnd.m_pOption;
    // 7.
    G_CurGroup.groupsInUse = 0;
    G_IsSystem_agi = 0;
    if (panel) panel->ClearGroups();
    // The table is emptied before NewMemberEntries fills it, and the names, Software.inf copies
    // and uploads that follow read the new entries, so these steps cannot change places.
    ResetGroupTable();
    G_CurGroup.current = 0;
    // One group for each started 60 walked entries, and at least one: 0 and 60 give 1, 61 gives 2.
    // NewMemberEntries overwrites this when each output gets its own group.
    G_GroupHeader.groupCount = static_cast<BYTE>(r.walked > 0 ? 1 + (r.walked - 1) / 60 : 1);
    // 8.
    NewMemberEntries(r);
    if (panel) panel->RebuildGroupMenu();
    // 9., 10.
    CascadeSeries();
    WriteSoftwareInfCopies(r);
    // 11.
    const int linkClass = LinkBoardClass(r.link);
    if (linkClass == 2 || linkClass == 3) {
        UploadSystemFiles(r);
    } else {
        MessageBox(&r.wnd,
                   "The system files were deleted on the modules and not uploaded.\nUse \"Save System Files "
                   "to Flash\" to store them.",
                   "WARNING", MB_OK | MB_ICONEXCLAMATION);
    }
    // 12.
    G_IsSystem_agi = 1;
    if (panel && panel->GroupCombo())
        for (int g = 1; g <= G_GroupHeader.groupCount; ++g)
            panel->GroupCombo()->AddString(std::to_string(g));
}
