// The walk of the old groups before the group table is rebuilt: each output's preset files purged on
// the module and in the mirror (the layout files of the detect-capable ZOL-8000s kept), its Module.sys
// rebuilt with the new group number, and Software.inf and System.agi deleted.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "controlwnd/group_reset_steps.h"
#include "controlwnd/group_restructure.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_member_link.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/mirror/transfer_progress.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

namespace {

constexpr DWORD kTEQPerOutputDate = 0x20080101;
constexpr int kLayoutFiles = 3;

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

void Status(const std::string& text) {
    if (G_pControlProgress) G_pControlProgress->SetStatusText(text);
}
void FileLine(const std::string& text) {
    if (G_pControlProgress) G_pControlProgress->SetFileText(text);
}
void Repaint() {
    if (G_pControlProgress) G_pControlProgress->Repaint();
}

// One output of the walk.
struct toutput {
    // The accessors below index the global tables by r.link at each call, so an output is usable
    // only while its member's link is the current one.
    trestructure& r;
    int id, sid;
    std::string folder;
    std::string layoutName[kLayoutFiles], layoutPath[kLayoutFiles];

    tmodule& m() const { return r.Module(id); }
    std::string& Name(int j) const { return G_PresetFileNames[r.link][id][sid][j]; }
    std::string& Listed(int j) const { return G_ModuleFileNames[r.link][id][sid][j]; }
    std::string& Path(int j) const { return G_PresetFilePaths[r.link][id][sid][j]; }
    int& Count() const { return Imbeded_nFile[r.link][id][sid]; }
    int& ListedCount() const { return G_ModuleFileCount[r.link][id][sid]; }
    bool Detect() const { return DetectCapable(r.link, id); }
    bool KeepsLayouts() const { return Detect() && (r.onePerGroup || m().MBStyle == 'z'); }
};

// The layout file number (1 to 3) whose base name this is, by the output's old group suffix; 0 none.
// The base is cut only from a name longer than its suffix.
int LayoutNumber(const toutput& o, const std::string& name) {
    // OldGroup counts from 0 and the suffix from 1: for old group 2 the suffix is .GP3, 4
    // characters long, so Layout2.GP3 is cut to Layout2, which matches layout2 regardless of case
    // and gives 2.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".GP%d", o.r.OldGroup(o.id, o.sid) + 1);
    const std::size_t n = std::strlen(suffix);
    if (name.size() <= n) return 0;
    const std::string base = name.substr(0, name.size() - n);
    for (int k = 1; k <= kLayoutFiles; ++k)
        if (strcasecmp(base.c_str(), ("layout" + std::to_string(k)).c_str()) == 0) return k;
    return 0;
}

// A name from a list becomes a mirror path only when it is safe; a refused one is skipped with a trace.
bool SafePath(const toutput& o, const std::string& name, std::string* path) {
    if (IsSafeModuleFileName(name) && MirrorFilePath(o.folder, name, path)) return true;
    Trace("Module file name refused: " + name);
    return false;
}

// The sub-ID is a parameter because PurgeTEQList deletes under 0 whichever output is walked. The
// name is copied since the call takes a writable buffer; only a reply of 1 counts as success.
bool DeleteOnModule(const toutput& o, const std::string& name, int sid) {
    std::string n = name;
    return o.r.Net().PLOX_ReadWriteFile(o.id, 2, n.data(), nullptr, nullptr,
                                        static_cast<unsigned char>(sid)) == 1;
}

void DeleteChecked(const toutput& o, const std::string& name, int sid) {
    if (!DeleteOnModule(o, name, sid))
        MessageBox(&o.r.wnd, name + " preset file delete data failure", "Error", MB_OK | MB_ICONHAND);
}

void Announce(const toutput& o, const std::string& name) {
    char id[24];
    std::snprintf(id, sizeof id, " / ID:%d ", o.id + 1);
    Status("Delete Module IP: " + G_LinkAddressText[o.r.link] + id + " Preset Files!!");
    FileLine(name);
}

bool InFileList(const toutput& o, const std::string& name) {
    for (int j = 0; j < kPresetFileRows; ++j)
        if (o.Name(j) == name) return true;
    return false;
}

// 6.4.1: a TEQ output's whole list, deleted on the module under sub-ID 0.
void PurgeTEQList(toutput& o) {
    // Takes row 0 until the list is empty, so RemovePresetFileRow must lower the count even after
    // a refused name, or the loop would not end. The name is copied first because its row goes
    // away.
    while (o.Count() > 0) {
        const std::string name = o.Name(0);
        std::string path;
        if (SafePath(o, name, &path)) {
            DeleteChecked(o, name, 0);
            std::remove(path.c_str());
        }
        RemovePresetFileRow(o.r.link, o.id, o.sid, 0);
    }
    for (int j = 0; j < std::clamp(o.ListedCount(), 0, kPresetFileRows); ++j)
        if (!o.Listed(j).empty() && !InFileList(o, o.Listed(j))) Announce(o, o.Listed(j));
    o.ListedCount() = 0;
}

// 6.4.2 to 6.4.4.
void PurgePresetFiles(toutput& o) {
    // PurgeTEQList leaves both counts at 0, so the two loops below do nothing for type 19.
    if (o.m().I_Style == 19) PurgeTEQList(o);
    for (int j = 0; j < std::clamp(o.Count(), 0, kPresetFileRows); ++j) {
        const std::string name = o.Name(j);
        std::string path;
        if (!name.empty() && SafePath(o, name, &path)) {
            const int layout = o.Detect() ? LayoutNumber(o, name) : 0;
            // A layout file is set aside rather than deleted, because its row is cleared below;
            // the pass over the listed names decides whether the module's copy stays.
            if (layout > 0) {
                o.layoutName[layout - 1] = name;
                o.layoutPath[layout - 1] = path;
            } else {
                DeleteChecked(o, name, o.sid);
                std::remove(path.c_str());
            }
        }
        o.Name(j).clear();
        o.Path(j).clear();
        G_PresetFileState[o.r.link][o.id][o.sid][j] = 0;
    }
    for (int j = 0; j < std::clamp(o.ListedCount(), 0, kPresetFileRows); ++j) {
        const std::string name = o.Listed(j);
        if (name.empty() || InFileList(o, name)) continue;
        Announce(o, name);
        if (!IsSafeModuleFileName(name)) {
            Trace("Module file name refused: " + name);
            continue;
        }
        // Listed layout files set aside above come here too: they stay with onePerGroup or style
        // 'z'; on other detect-capable modules they are deleted on the module while the mirror
        // copies remain. Unlike in the first pass, a failed delete is not reported.
        if (o.KeepsLayouts() && LayoutNumber(o, name) > 0) continue;
        DeleteOnModule(o, name, o.sid);
    }
    o.Count() = 0;
    o.ListedCount() = 0;
    if (!(o.Detect() && o.m().MBStyle == 'z')) return;
    for (int k = 0; k < kLayoutFiles; ++k) {
        o.Name(k) = o.Listed(k) = o.layoutName[k];
        o.Path(k) = o.layoutPath[k];
        G_PresetFileState[o.r.link][o.id][o.sid][k] = 0;
    }
    // The counts cover all three rows even when a layout file was not found; its row then has an
    // empty name.
    o.Count() = o.ListedCount() = kLayoutFiles;
}

// One Module Per Group: the group the new table gives output sid of module id of the member's link
// (its place among the present outputs of the run's links' found modules in link and discovery order).
int TableGroupOf(const trestructure& r, int id, int sid) {
    // Kept before the loop because each tmemberlink below changes r.link, and the match must be
    // made against the caller's link.
    const int link = r.link;
    int g = 0;
    for (int k = 0; k < r.linkCount; ++k) {
        tmemberlink on(r, r.links[k]);
        for (int f = 0; f < std::clamp(G_FoundCount[r.link], 0, kModuleIDs); ++f) {
            const int found = G_FoundID[r.link][f];
            if (found < 0 || found >= kModuleIDs) continue;
            const tmodule& m = r.Module(found);
            for (int s = 0; s < std::min<int>(m.B_SubIdCount, kOutputs); ++s) {
                // Outputs after the first absent one get no number. If the first module has two
                // outputs and the second has one, output 0 of the second gets group 2.
                if (!OutputPresent(r, found, s)) break;
                if (r.link == link && found == id && s == sid) return g;
                ++g;
            }
        }
    }
    return g;
}

// 6.5: Module.sys of the output rebuilt over its mirror copy with the new group number.
void RewriteModuleSys(toutput& o) {
    tmodule& m = o.m();
    const int type = m.I_Style, family = type & 0x7F;
    // Without onePerGroup, 60 walked entries share a group: walked 1 to 60 gives 0 and 61 gives 1.
    // WalkOldGroups has already counted this output, hence the minus 1.
    const int q = o.r.onePerGroup ? TableGroupOf(o.r, o.id, 0) : (o.r.walked - 1) / 60;
    const std::string path = o.folder + "Module.sys";
    std::vector<BYTE> image(kModuleSysImageSize, 0);
    int n = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        n = static_cast<int>(std::fread(image.data(), 1, image.size(), f));
        std::fclose(f);
    } else if (family == 13 || family == 15 || family == 16 || type == 17 || type == 18 || type == 20) {
        // Without a mirror copy these types are left alone, while the others are built from an
        // all-zero image with n at 0. Family drops bit 7 of the type, so type 141 (0x8D) belongs
        // to family 13.
        return;
    }
    if (type == 19) {
        const bool checked = !o.r.onePerGroup || o.r.Bios(o.id) < kTEQPerOutputDate;
        if (checked && m.B_TEQInNSid[0] != 0) return;
        // WalkMember brings type 19 here only for sub-ID 0, so this one pass sets the group of
        // every output. With onePerGroup, entries from B_SubIdCount on keep the old image's byte,
        // 0 if there was no file.
        for (int i = 0; i < kOutputs; ++i) {
            if (!o.r.onePerGroup)
                m.B_GroupIndex[i] = static_cast<BYTE>(q);
            else if (i < m.B_SubIdCount)
                m.B_GroupIndex[i] = static_cast<BYTE>(TableGroupOf(o.r, o.id, i));
            else
                m.B_GroupIndex[i] = image[75 + i];
        }
    } else {
        const int sid = type == 20 ? o.sid : 0;
        m.B_GroupIndex[sid] = static_cast<BYTE>(o.r.onePerGroup ? TableGroupOf(o.r, o.id, sid) : q);
    }
    std::vector<BYTE> out(kModuleSysImageSize, 0);
    // Built in memory before the file is opened, since opening with wb empties it: a result of 0
    // or less leaves the old mirror copy as it was.
    const int size = BuildModuleSys(o.r.link, o.id, o.sid, kModuleSysMirrorOnly, image.data(), n, out.data());
    if (size <= 0) return;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(out.data(), 1, static_cast<std::size_t>(size), f);
        std::fclose(f);
    }
    // Only type 19 has the new file sent to the module here, and only when an old mirror copy was
    // read.
    if (type == 19 && n > 0) {
        char name[] = "Module.sys";
        int length = size;
        o.r.Net().PLOX_ReadWriteFile(o.id, 0, name, reinterpret_cast<char*>(out.data()), &length,
                                     static_cast<unsigned char>(o.sid));
    }
}

void WalkMember(trestructure& r, const tgroupmember& e, int position) {
    const int id = e.id, sid = e.sid;
    tmodule& m = r.Module(id);
    r.detectWalked |= DetectCapable(r.link, id);
    toutput o{r, id, sid, {}, {}, {}};
    // Fills o.folder before the purge uses it; file names are appended directly, so the folder
    // must end with its separator.
    GetModuleTempFolder(static_cast<BYTE>(m.I_Style), static_cast<BYTE>(id), static_cast<BYTE>(sid),
                        &o.folder);
    PurgePresetFiles(o);
    // For type 19 these files are handled once, at sub-ID 0; the higher sub-IDs only have their
    // preset files purged.
    if (!(m.I_Style == 19 && sid > 0)) {
        // 6.5.
        std::remove((o.folder + "Software.inf").c_str());
        DeleteOnModule(o, "Software.inf", sid);
        RewriteModuleSys(o);
        // 6.6.
        char line[64];
        std::snprintf(line, sizeof line, " Delete COM/IP index:%d ID:%d System.agi", r.link, id + 1);
        Status(line);
        DeleteOnModule(o, "System.agi", sid);
    }
    if (G_pControlProgress) G_pControlProgress->SetPos(position + 1);
    Repaint();
}

} // namespace

int trestructure::MemberLink(const tgroupmember& e) const {
    // Links 1 to kLinkSlots - 1 are taken as the member's own; 0 or a value out of range falls
    // back to home.
    const int own = GroupMemberLink(e);
    return own >= 1 && own < kLinkSlots ? own : home;
}

void ClearSoftwareInfImage(const trestructure& r) {
    std::memset(G_SoftwareInfImage, 0, sizeof G_SoftwareInfImage);
    std::memset(G_GroupNameTable, 0, sizeof G_GroupNameTable);
    const int found = std::clamp(G_FoundCount[r.link], 0, kModuleIDs);
    // The count goes to index 1 and the module IDs start at index 3; after the copy to offset 4
    // they land at 5 and 7 of the image.
    G_GroupNameTable[1] = static_cast<BYTE>(found);
    for (int i = 0; i < found; ++i)
        G_GroupNameTable[3 + i] = static_cast<BYTE>(G_FoundID[r.link][i]);
    std::memcpy(G_SoftwareInfImage + 4, G_GroupNameTable, kGroupNameTableSize);
}

void WalkOldGroups(trestructure& r) {
    for (int g = 0; g < std::min<int>(G_GroupHeader.groupCount, kMaxGroups); ++g) {
        const int count = MemberCountOf(g);
        if (G_pControlProgress) {
            G_pControlProgress->SetRange(0, count);
            G_pControlProgress->SetPos(0);
        }
        Repaint();
        FileLine("");
        if (G_GroupLayoutFullScreen[g]) r.wnd.ReapplyGroupFullScreenToBack(g);
        if (G_GroupFullScreen[g]) r.wnd.ExitGroupFullScreen(g);
        for (int k = 0; k < count; ++k) {
            const tgroupmember e = G_GroupMember[g][k];
            // Counted before the range check, so a skipped entry still takes one of the 60 places
            // in RewriteModuleSys. The count runs on across groups.
            ++r.walked;
            if (e.id >= kModuleIDs || e.sid >= kOutputs) continue;
            tmemberlink on(r, e);
            WalkMember(r, e, k);
        }
    }
}
