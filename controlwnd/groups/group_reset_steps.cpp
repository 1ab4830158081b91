// Steps shared by Group Reset, its per-member step and the display-resolution detection commands.
#include "controlwnd/group_reset_steps.h"

#include <algorithm>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/system_walks.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

namespace {

constexpr DWORD kGroupDetectDate = 0x20090731;

bool ValidSlot(int link, int id) {
    return link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs;
}

// A tag that cannot be read counts as CRC 0, and ShowDetectFailure compares that 0 like any other
// value.
WORD StoredAgiCrc(int id) {
    WORD crc = 0;
    if (!ReadSystemAgiTag(id, 0, "System.agi", &crc, nullptr)) return 0;
    return crc;
}

} // namespace

// A slot outside the tables gives 0, which is below the date constants, so a test such as ">=
// kGroupDetectDate" fails for it without a separate range check.
DWORD ResetBiosOf(int link, int id) {
    if (!ValidSlot(link, id)) return 0;
    unsigned long v = 0;
    G_ZOLNet[link].GetBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

DWORD ResetMbdBiosOf(int link, int id) {
    if (!ValidSlot(link, id)) return 0;
    unsigned long v = 0;
    G_ZOLNet[link].GetMBDBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

// Stays true when the link has no found modules. The mask drops the top bit of the type, so 0x8D
// counts as 13.
bool AllFoundOfFamily1314(int link) {
    bool all = true;
    ForEachFoundModule(link, [&](int id) {
        const int family = G_Module[link][id].I_Style & 0x7F;
        if (family != 13 && family != 14) all = false;
    });
    return all;
}

void OpenCloseAllAtOutputPosition(int link, char on) {
    ForEachFoundModule(link, [&](int u) {
        if (G_ModuleOutputPosition[link][u] == 1) G_ZOLNet[link].PLOX_OpenCloseAllImage(u, on);
    });
}

// 255 stands for "no current slot". The output number is clamped rather than refused, so an odd
// G_nSID still reads a valid entry.
int GroupOfCurrentOutput() {
    if (!ValidSlot(G_V.G_nCom, G_V.G_nID)) return 255;
    return G_Module[G_V.G_nCom][G_V.G_nID].B_GroupIndex[std::clamp(G_V.G_nSID, 0, kOutputs - 1)];
}

// The clamp keeps loops over the result inside a row of G_GroupMember: a negative count gives 0
// and an oversized one gives kMaxGroupMembers.
int MemberCountOf(int g) {
    if (g < 0 || g >= kMaxGroups) return 0;
    return std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
}

// k is the place in the table, not a running count, so skipped entries leave gaps in the numbers
// the visitor sees. The entry is passed by reference into the table.
void ForEachMemberEntry(int g, const std::function<void(int, const tgroupmember&)>& visit) {
    for (int k = 0; k < MemberCountOf(g); ++k) {
        const tgroupmember& e = G_GroupMember[g][k];
        if (e.id >= kModuleIDs || e.sid >= kOutputs) continue;
        visit(k, e);
    }
}

bool MemberOnLink(const tgroupmember& e, int link) {
    return GroupMemberLink(e) == link;
}

std::vector<tgroupmember> MembersOnLink(int g, int link) {
    std::vector<tgroupmember> out;
    ForEachMemberEntry(g, [&](int, const tgroupmember& e) {
        if (MemberOnLink(e, link)) out.push_back(e);
    });
    return out;
}

bool DetectCapable(int link, int id) {
    if (!ValidSlot(link, id)) return false;
    const tmodule& m = G_Module[link][id];
    return m.I_Style == 17 && m.B_GroupPerOutput == 1;
}

// The master ID is not checked here, because DetectCapable refuses an ID outside the table before
// its BIOS date is asked for.
bool EligibleDetectMaster(int link) {
    if (link < 1 || link >= kLinkSlots) return false;
    const int master = G_MasterID[link];
    return DetectCapable(link, master) && ResetBiosOf(link, master) >= kGroupDetectDate;
}

// Picks between two texts and changes nothing. With requireOwn, both stored CRCs must equal the
// one calculated for the current module; otherwise it is enough that master and last are the same
// module or hold equal CRCs.
void ShowDetectFailure(int link, int master, int last, bool requireOwn) {
    const WORD a = StoredAgiCrc(master), b = StoredAgiCrc(last);
    const bool same =
        requireOwn ? (a == b && a == CalcSystemAgiCrc(link, G_V.G_nID)) : (master == last || a == b);
    const char* text = same ? "Detect Display Resolution failure!!"
                            : "Detect Display Resolution failure!!\nConfiguration had been changed. Please "
                              "manually update the configuration file(System.agi).";
    MessageBox(G_pControlWnd, text, "Error", MB_ICONHAND);
}

void RaiseGroupClockWindows(int link, int g) {
    if (link < 1 || link >= kLinkSlots) return;
    const bool full = g >= 0 && g < kMaxGroups && G_GroupFullScreen[g];
    ForEachMemberEntry(g, [&](int, const tgroupmember& e) {
        const tmodule& m = G_Module[link][e.id];
        if (m.I_Style != 17 || !ClockType17(link, e.id)) return;
        // Bit 0 alone raises the clock when the group is not full screen; full screen needs bits 0
        // and 1 together. So flags 1 raise it only outside full screen, 3 in both cases and 2 in
        // neither.
        const DWORD flags = m.B_Clock[0].ClockFlags;
        if (((flags & 1) && !full) || ((flags & 3) == 3 && full))
            if (W_ClockWnd* c = G_pClockWnd[link][e.id][e.sid]) c->BringWindowToTop();
    });
}
