// The Option panel's load of a group preset: the group's resolution from the file, then each member
// or each found module of the link loads its own preset when it fits, else takes the group's mode.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_preset_applied.h"
#include "moduledb/groups/group_preset_files.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "presets/group/group_load_steps.h"
#include "presets/group/member_selection.h"
#include "startup/detection_state.h"

using namespace group_load;

namespace {

constexpr int kN1GReadMax = 500;

enum Kind { kPcGroup = 0, kOlderGroup = 1, kModuleSide = 2, kUnknown = 99 };

bool EndsWith(const std::string& s, const std::string& tail, bool anyCase) {
    if (s.size() < tail.size()) return false;
    const std::string end = s.substr(s.size() - tail.size());
    return anyCase ? strcasecmp(end.c_str(), tail.c_str()) == 0 : end == tail;
}

// The two PC extensions must match in exact case, so "show.n0g" is not a kPcGroup. The group
// extension matches in any case, and "Latest" is accepted as the end of a path that has no
// extension.
Kind KindOf(const std::string& path, const std::string& groupExt) {
    if (EndsWith(path, ".N0G", false)) return kPcGroup;
    if (EndsWith(path, ".N1G", false)) return kOlderGroup;
    if (EndsWith(path, groupExt, true) || EndsWith(path, "Latest", false)) return kModuleSide;
    return kUnknown;
}

// The name after the last folder separator; a path without one is taken whole.
std::string FileNameOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string MirrorFolder(int link, int id, int sid) {
    return LinkModuleTempFolder(link, static_cast<BYTE>(G_Module[link][id].I_Style), static_cast<BYTE>(id),
                                static_cast<BYTE>(sid));
}

int OwnBoardClass(int link, int id) {
    return G_ZOLNet[link].m_BoardClass[id];
}

bool ClassKeepsGroupPresets(int boardClass) {
    return boardClass == 2 || boardClass == 3;
}

} // namespace

// Works in two stages: first one resolution is read from the chosen file, then a walk over the
// members or the found modules loads each one's preset, or hands it to FallBack with that
// resolution. The early returns all come before the first walk, so a file that cannot be read
// stops the load there.
void D_Option::LoadGroupFile(const std::string& path) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    W_ControlWnd* main = G_pControlWnd;
    const tmodule& cur = G_Module[link][id];
    const int family = cur.I_Style & 0x7F;
    const int g = cur.B_GroupIndex[sid];
    // 1.
    const int noted = id;
    if (g < kMaxGroups) G_GroupPresetApplied[g] = 0;
    // 2.
    const int ownClass = OwnBoardClass(link, id);
    char ext[16];
    // The number is the group's for family 15 or an own class of 1 to 3, otherwise the link's.
    // Group index 0 gives ".GP1"; on link 2 with own class 0 the extension is ".GP2".
    std::snprintf(ext, sizeof ext, ".GP%d", family == 15 || (ownClass >= 1 && ownClass <= 3) ? g + 1 : link);
    // 3.
    const Kind kind = KindOf(path, ext);
    std::string name, folder;
    // Only a module-side path is split, because each member then looks for the same file name in
    // its own mirror folder.
    if (kind == kModuleSide) {
        name = FileNameOf(path);
        folder = MirrorFolder(link, id, sid);
    }
    // 4.
    const int pc = G_MasterID[link] >= 0 && G_MasterID[link] < kModuleIDs ? G_MasterID[link] : 0;
    const int pcType = G_Module[link][pc].I_Style;
    const int newFamily = (pcType & 0x7F) == 15 || pcType == 17 || pcType == 18 || pcType == 19 ? 1 : 0;
    // 5.
    auto openError = [&](const std::string& shown) {
        // snprintf cuts a long path to the buffer. The panel is disabled while the message is up
        // and refreshed afterwards.
        char text[600];
        std::snprintf(text, sizeof text, "Open %s Error!!", shown.c_str());
        DisablePanel();
        if (main) main->MessageBoxStr(text, "Error", MB_OK | MB_ICONHAND);
        RefreshPanel();
    };
    int resolution = kNoResolution;
    tn1ggroupfile older;
    switch (kind) {
    case kPcGroup: {
        std::string value;
        if (!ReadGroupResolutionMode(path, &value)) return;
        resolution = std::atoi(value.c_str());
        break;
    }
    case kOlderGroup:
        if (!ReadN1GGroupFile(path, kN1GReadMax, &older)) return;
        resolution = older.outputMode;
        break;
    case kModuleSide:
        // There are two ways to get the resolution: own class 0 or 1 outside family 15 reads a
        // byte straight from the file, and the rest load the preset first. DecodedModeIndex takes
        // no path, so it has to come after a successful load.
        if ((ownClass == 0 || ownClass == 1) && family != 15) {
            resolution = RawModeByte(folder + name);
        } else {
            if (!::LoadPresetFile(link, id, sid, folder + name, newFamily)) {
                openError(folder + name);
                return;
            }
            resolution = DecodedModeIndex(cur, true);
        }
        break;
    case kUnknown:
        openError(path);
        return;
    }
    // Folds every unusable value into kNoResolution, so the walks have one marker to deal with.
    if (!ValidResolution(resolution)) resolution = kNoResolution;

    // 6.
    const int linkClass = LinkBoardClass(link);
    // The choice rests on G_IsSystem_agi and the link's class. At 1 with class 2 or 3 the group's
    // members are walked, even across links; at any other value the link's found modules are. At 1
    // with another class neither walk runs.
    if (G_IsSystem_agi == 1 && ClassKeepsGroupPresets(linkClass)) {
        if (g < kMaxGroups) G_GroupFullScreen[g] = 0;
        const int count = g < kMaxGroups ? std::min<int>(G_GroupHeader.memberCount[g], kMaxGroupMembers) : 0;
        for (int k = 0; k < count; ++k) {
            // Taken as a copy, so the indexes hold for this pass even if a load changes the table.
            // linkIndex counts from 0 and link numbers from 1, hence the + 1 below.
            const tgroupmember member = G_GroupMember[g][k];
            const int mlink = member.linkIndex + 1, mid = member.id, msid = member.sid;
            if (mlink < 1 || mlink >= kLinkSlots || mid >= kModuleIDs || msid >= kOutputs) continue;
            const tmodule& m = G_Module[mlink][mid];
            // a.
            if (m.I_Style == 19 && m.B_TEQInNSid[msid] != msid) continue;
            // b.
            const MemberSelection selected(this, mlink, mid, msid);
            const std::string file = MirrorFolder(mlink, mid, msid) + name;
            // c.
            bool fits;
            // The member's own board class decides here, not the link's. The && order matters: the
            // mode is decoded only after this member's file has loaded, since otherwise it would
            // not belong to that file.
            if (ClassKeepsGroupPresets(OwnBoardClass(mlink, mid)))
                fits = ::LoadPresetFile(mlink, mid, 0, file, newFamily) &&
                       DecodedModeIndex(m, false) == resolution;
            else
                fits = RawModeByte(file) == resolution && PresetExtensionFits(mid, file);
            if (fits) {
                LoadPresetFile(file, 1);
                continue;
            }
            // d.
            Fallback f;
            f.link = mlink;
            f.id = mid;
            f.sid = msid;
            f.output = msid;
            f.resolution = resolution;
            f.memberWalk = true;
            f.message = true;
            f.fileName = name;
            FallBack(*this, f);
        }
        ShowWindowsAfterMemberWalk(*this, link, g);
    } else if (G_IsSystem_agi != 1) {
        // 1.
        for (int k = 0; k < G_FoundCount[link]; ++k) {
            const int fid = G_FoundID[link][k];
            if (fid < 0 || fid >= kModuleIDs || G_Module[link][fid].I_Style == 19) continue;
            const tmodule& m = G_Module[link][fid];
            const int count = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
            int image = -1;
            for (int i = 0; i < count && image < 0; ++i)
                if (m.B_Image[0][i].I_IsFullScreen) image = i;
            if (image < 0) continue;
            // SelectModuleID takes a number counted from 1, so id 0 is passed as 1.
            SelectModuleID(fid + 1);
            if (W_ImageWnd* w = G_pImageWnd[link][fid][0][image]) w->OnFullScreen();
            break;
        }
        // 2.
        for (int k = 0; k < G_FoundCount[link]; ++k) {
            const int fid = G_FoundID[link][k];
            if (fid < 0 || fid >= kModuleIDs) continue;
            SelectModuleID(fid + 1);
            const tmodule& m = G_Module[link][fid];
            const int mfamily = m.I_Style & 0x7F;
            std::string file;
            bool fits = false;
            // The source of each module's path depends on the kind: a PC group file names it per
            // id, an older one holds a name to be resolved in the module's mirror folder, and a
            // module-side load reuses the chosen name there.
            if (kind == kPcGroup) {
                file = ReadGroupMemberPath(path, fid);
                fits = !file.empty() && PresetExtensionFits(fid, file);
            } else if (kind == kOlderGroup) {
                fits = N1GMemberPath(MirrorFolder(link, fid, 0), older.names[fid], &file) &&
                       PresetExtensionFits(fid, file);
            } else {
                file = MirrorFolder(link, fid, 0) + name;
                fits = PresetExtensionFits(fid, file) != 0;
                // For families 13 and 15 the extension is not enough: the file must also load and
                // carry the group's resolution. The test of G_PresetZOL4 relies on the load just
                // before it.
                if (fits && (mfamily == 13 || mfamily == 15))
                    fits = ::LoadPresetFile(link, fid, 0, file, 0) && G_PresetZOL4.IDData[2] == resolution;
            }
            if (fits) {
                LoadPresetFile(file, 1);
                continue;
            }
            // The fields not set here, such as sid and output, keep the defaults of Fallback,
            // unlike in the member walk above.
            Fallback f;
            f.link = link;
            f.id = fid;
            f.resolution = resolution;
            FallBack(*this, f);
        }
    }
    // 7.
    SelectModuleID(noted + 1);
}
