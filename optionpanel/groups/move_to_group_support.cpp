// Refusal texts, cascade series, Software.inf in the mirror and the group trace of the move.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "move_to_group_support.h"
#include "platform/user_dialogs.h"

namespace move_group {

namespace {

// The stored count is held to the size of the member array, so loops using it can't run past the
// end.
int MemberCount(int group) {
    return std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers);
}

} // namespace

void ErrorBox(const std::string& text) {
    if (G_pControlWnd)
        G_pControlWnd->MessageBoxStr(text, "Error", MB_OK | MB_ICONHAND);
    else
        MessageBox(nullptr, text, "Error", MB_OK | MB_ICONHAND);
}

// The last six characters of a standard mode's name are cut off: a name of 15 characters gives its
// first 9. A name of six or fewer, or an unknown mode number, gives an empty string.
std::string RefusalModeName(int link, int id, int sid) {
    const int v = G_Module[link][id].B_OutputMode[std::clamp(sid, 0, kOutputs - 1)];
    if (IsCustomMode(v)) return CustomModeName(id, v);
    if (v < 0 || v >= kOutputModeCount) return {};
    const std::string& name = G_ResolutionName[G_ModeNameIndex[v]];
    return name.size() > 6 ? name.substr(0, name.size() - 6) : std::string();
}

// Records start after the four header bytes, and mode 51 is the first: mode 53 lies two entry
// sizes further on. There is no range check, so the caller must have tested IsCustomMode.
const BYTE* CustomRecord(int id, int v) {
    return G_ManualVModeImage[id] + 4 + kManualVModeEntrySize * (v - 51);
}

void SetSeriesFromMembers(int group) {
    if (group < 0 || group >= kGroupNameCount) return;
    const int n = MemberCount(group);
    // Cleared first so that a series which became shorter leaves no old entries behind its end.
    std::fill(std::begin(G_GroupName[group]), std::end(G_GroupName[group]), 0);
    for (int k = 0; k < std::min(n, kSeriesEntries); ++k) {
        const tgroupmember& gm = G_GroupMember[group][k];
        // One byte per member, sub-ID in the high half and ID in the low half: ID 5 with sub-ID 2
        // gives 0x25.
        G_GroupName[group][k] = static_cast<char>((gm.sid << 4) | (gm.id & 0x0F));
    }
    G_GroupNameLen[group] = static_cast<BYTE>(std::min(n, kSeriesEntries) & 0x7F);
}

void WriteMembersSoftwareInf(int link) {
    // The current link is switched for the duration of the loops and put back at the end. An early
    // return added between the two would leave the wrong link selected.
    const int current = G_V.G_nCom;
    G_V.G_nCom = link;
    for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g) {
        for (int k = 0; k < MemberCount(g); ++k) {
            const tgroupmember& gm = G_GroupMember[g][k];
            if (gm.id >= kModuleIDs || gm.sid >= kOutputs) continue;
            const tmodule& m = G_Module[link][gm.id];
            if (m.I_Style == kEmptyStyle) continue;
            // The image is one shared buffer, so it has to be written out before the next member's
            // build replaces it.
            BuildSoftwareInf(link, gm.id, m.I_Style);
            std::string folder, path;
            GetModuleTempFolder(static_cast<BYTE>(m.I_Style), gm.id, gm.sid, &folder);
            std::error_code ec;
            // A failure to create the folder is not reported here; it shows when the file can't be
            // opened, and that member is then passed over.
            std::filesystem::create_directories(folder, ec);
            if (!MirrorFilePath(folder, "Software.inf", &path)) continue;
            if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
                std::fwrite(G_SoftwareInfImage, 1, kSoftwareInfSize, out);
                std::fclose(out);
            }
        }
    }
    G_V.G_nCom = current;
}

// Groups, IDs and sub-IDs are printed counted from one, so the entry for ID 0 and sub-ID 1 reads
// (1,2).
void TraceGroups() {
    for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g) {
        char part[48];
        std::snprintf(part, sizeof part, "G %d Tol module %d", g + 1, MemberCount(g));
        std::string line = part;
        for (int k = 0; k < MemberCount(g); ++k) {
            std::snprintf(part, sizeof part, "  (%d,%d)\t", G_GroupMember[g][k].id + 1,
                          G_GroupMember[g][k].sid + 1);
            line += part;
        }
        TraceDataEx(0, line.c_str(), 0, nullptr, 0);
    }
    TraceDataEx(0, std::string(96, '*').c_str(), 0, nullptr, 0);
    TraceDataEx(0, "", 0, nullptr, 0);
}

} // namespace move_group
