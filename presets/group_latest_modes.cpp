// The output mode each group's last member keeps in its "Latest".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_member_link.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "resolution_io.h"

namespace {

// Rebuilds m_GroupLatestMode, one row per group with the last member's id and a mode byte. The
// mode is read from the module's "Latest" only for type 17 with B_GroupPerOutput set; other
// members get kNotDetecting. A failed read ends the walk and returns false, leaving the rows
// filled so far.
constexpr std::size_t kModeByte = 7; // header byte 3
constexpr BYTE kNotDetecting = 2;

void Step(const char* mark) {
    TraceDataEx(0, mark, 0, nullptr, 0);
}

} // namespace

bool W_ControlWnd::ReadGroupLatest(int all, int group, const tgroupheader& header,
                                   const tgroupmembers& members) {
    // Steps marked "0" (entry), "1" (table reset), "2" (a group taken), "3" (its entry), "4" (done).
    Step("0");
    // Rows of groups skipped below keep 0xFF, and the whole table is cleared even when only one
    // group is walked.
    std::memset(m_GroupLatestMode, 0xFF, sizeof m_GroupLatestMode);
    Step("1");
    const int groups = std::min<int>(header.groupCount, kMaxGroups);
    for (int g = 0; g < groups; ++g) {
        // With all equal to 1 only the given group is read; other values walk every group.
        if (all == 1 && g != group) continue;
        const int count = std::min<int>(header.memberCount[g], kMaxGroupMembers);
        if (count <= 0) continue;
        const tgroupmember& last = members[g][count - 1];
        if (last.id >= kModuleIDs || last.sid >= kOutputs) continue;
        Step("2");
        // The last member is read on its own link.
        const int link = GroupMemberLink(last);
        const bool onLink = link >= 1 && link < kLinkSlots;
        BYTE code = kNotDetecting;
        if (onLink && G_Module[link][last.id].I_Style == 17 &&
            G_Module[link][last.id].B_GroupPerOutput == 1) {
            std::vector<BYTE> latest;
            // Byte 7 is read below, so a reply under eight bytes counts as a failed read.
            if (!ReadFromModule(link, last.id, "Latest", last.sid, &latest) || latest.size() <= kModeByte) {
                char line[40];
                std::snprintf(line, sizeof line, "ID %d Read Latest failure", int(last.id));
                TraceDataEx(0, line, 0, nullptr, 0);
                return false;
            }
            code = latest[kModeByte];
        }
        m_GroupLatestMode[g][0] = last.id;
        m_GroupLatestMode[g][1] = code;
        Step("3");
    }
    Step("4");
    return true;
}
