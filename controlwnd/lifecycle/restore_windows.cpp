// The satellite windows of the group members when the backup has been restored.
#include "controlwnd/restore_windows.h"

#include <algorithm>

#include "controlwnd/group_walk.h"
#include "controlwnd/satellite_windows.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"

namespace {

// Switches the satellite windows to one group: first the windows of members outside it are hidden,
// then those of its own members are shown or hidden from the state in G_Module. Both passes walk
// the group table and act on the global window tables. Members of style 19 have only their meters
// handled and leave the visit early.
constexpr int kCascadeImage = 4;

int Images(const tmodule& m, int sid) {
    // The clamp keeps the loops inside the window and image tables whatever count the module
    // holds.
    return std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
}
void Show(CWnd* w, bool show) {
    if (w && w->GetSafeHwnd()) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
void ShowMeters(int link, int id, int sid, bool show) {
    for (auto& w : G_pTEQMeterWnd[link][id][sid])
        if (w) w->ShowWindow(show);
}
// An Ostrell with five inputs in Cascade In mode keeps image 4 of output 0 as its cascade window.
bool CascadeWindowHidden(const tmodule& m) {
    return m.I_Style == 18 && (m.B_DVIFullScreen & 1) && (m.B_SubType & 0x80);
}
template <class F> void ForEachMemberOfEveryGroup(F visit) {
    // A member listed in several groups is visited once per listing, which is harmless for hiding.
    for (int g = 0; g < std::min<int>(G_GroupHeader.groupCount, kMaxGroups); ++g)
        ForEachGroupMember(g, [&](int link, int id, int sid) { visit(g, link, id, sid); });
}

} // namespace

void HideWindowsOutsideGroup(int group) {
    ForEachMemberOfEveryGroup([&](int, int link, int id, int sid) {
        const tmodule& m = G_Module[link][id];
        // The output's own group index decides, not the group being walked.
        if (m.B_GroupIndex[sid] == group) return;
        if (m.I_Style == 19) {
            ShowMeters(link, id, sid, false);
            return;
        }
        for (int i = 0; i < Images(m, sid); ++i)
            Show(G_pImageWnd[link][id][sid][i], false);
        // The image count may stop short of index 4, so the cascade window is hidden separately.
        if (CascadeWindowHidden(m)) Show(G_pImageWnd[link][id][0][kCascadeImage], false);
        if (m.B_Clock[sid].ClockFlags & 1) Show(G_pClockWnd[link][id][sid], false);
    });
}

void ShowRestoredGroupWindows(int group) {
    const bool fullScreen = group >= 0 && group < kMaxGroups && G_GroupFullScreen[group];
    // Full screen needs both bits: flags 1 show the clock in a normal group but not in a
    // full-screen one, while flags 3 show it in both.
    const unsigned clockBits = fullScreen ? 3 : 1;
    ForEachGroupMember(group, [&](int link, int id, int sid) {
        const tmodule& m = G_Module[link][id];
        const bool clockOn = (m.B_Clock[sid].ClockFlags & clockBits) == clockBits;
        if (m.I_Style == 19) {
            if (m.B_TEQInNSid[sid] == sid) ShowMeters(link, id, sid, true);
            return;
        }
        // With mask 5, outputs 0 and 2 pass and output 1 does not; its image windows then stay as
        // they are, but its clock is still updated.
        for (int i = 0; i < Images(m, sid) && (m.B_SubIdMask >> sid & 1); ++i) {
            const timage& im = m.B_Image[sid][i];
            Show(G_pImageWnd[link][id][sid][i], fullScreen ? im.I_IsFullScreen == 1 : im.I_IsOpen == 1);
        }
        // This must follow the loop, which may just have shown image 4 of output 0.
        if (CascadeWindowHidden(m)) Show(G_pImageWnd[link][id][0][kCascadeImage], false);
        W_ClockWnd* clock = G_pClockWnd[link][id][sid];
        Show(clock, clockOn);
        // Bit 7 of the style is ignored, so 15 and 0x8F both match.
        if (clock && clockOn && (m.I_Style & 0x7F) == 15) clock->ShowClock(1);
    });
}
