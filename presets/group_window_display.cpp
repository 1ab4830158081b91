// A group's image windows shown, hidden and raised by the images' open, full-screen and to-back states.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"

namespace {

// Decides for each image window of a group whether it is shown, and raises some of them.
// ShowGroupWindows first prepares the current group's members, then looks for a to-back image in
// the given group. If one exists, it is shown and the other windows follow their open state and
// the product mode; otherwise the windows follow their open and full-screen states and the group's
// full-screen flag. The helpers bound image counts and group numbers and skip windows that do not
// exist.
constexpr int kGroupLayout = 8;
constexpr int kCascadeImage = 4;

int Images(const tmodule& m, int sid) {
    return std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
}
bool GroupFlag(const BYTE* table, int g) {
    return g >= 0 && g < kMaxGroups && table[g] == 1;
}
void Show(W_ImageWnd* w, bool show) {
    if (w && w->GetSafeHwnd()) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
bool IsFamilyWithPairedFullScreen(const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    return family == 8 || family == 9 || family == 11;
}
bool AnyOfFirstFourFullScreen(const tmodule& m, int sid) {
    for (int i = 0; i < std::min(4, kImagesPerOutput); ++i)
        if (m.B_Image[sid][i].I_IsFullScreen == 1) return true;
    return false;
}

struct ToBackImage {
    int link = 0, id = -1, sid = 0, image = 0;
};

} // namespace

void W_ControlWnd::ShowGroupWindows(int group) {
    // 1.
    const int current = G_CurGroup.current;
    bool fullScreenSeen = false;
    // This walk takes the current group, not the group argument, and type 19 members also get the
    // layout number because it is set before the return.
    ForEachGroupMember(current, [&](int link, int id, int sid) {
        tmodule& m = G_Module[link][id];
        m.B_LayoutNumber = kGroupLayout;
        if (m.I_Style == 19) return;
        for (int i = 0; i < Images(m, sid); ++i) {
            const timage& im = m.B_Image[sid][i];
            if (im.I_IsFullScreen == 1 && (im.I_ToBack != 1 || GroupFlag(G_GroupLayoutFullScreen, current)))
                fullScreenSeen = true;
        }
    });
    // 2.
    ToBackImage x;
    ForEachGroupMember(group, [&](int link, int id, int sid) {
        const tmodule& m = G_Module[link][id];
        // A return ends only this member's turn, so the test of x.id keeps later members from
        // replacing the first to-back image found.
        if (x.id >= 0 || m.I_Style == 19) return;
        for (int i = 0; i < Images(m, sid); ++i)
            if (m.B_Image[sid][i].I_ToBack == 1) {
                x = {link, id, sid, i};
                return;
            }
    });
    const bool groupFullScreen = GroupFlag(G_GroupFullScreen, group);
    // 3.
    if (x.id >= 0) {
        W_ImageWnd* own = G_pImageWnd[x.link][x.id][x.sid][x.image];
        Show(own, true);
        G_Module[x.link][x.id].B_LayoutNumber = kGroupLayout;
        ForEachGroupMember(group, [&](int link, int id, int sid) {
            const tmodule& m = G_Module[link][id];
            for (int i = 0; i < Images(m, sid); ++i) {
                W_ImageWnd* w = G_pImageWnd[link][id][sid][i];
                // The to-back window was shown above and stays so even if its image is not open.
                if (w == own) continue;
                const bool shown =
                    m.B_Image[sid][i].I_IsOpen == 1 &&
                    (G_ProductMode == 2 || G_ProductMode == 0 || (G_ProductMode == 1 && i == m.B_BackImage));
                Show(w, shown);
            }
        });
        const int top = G_Module[x.link][x.id].B_WndTop_ZOL4x[x.sid];
        if (top >= 0 && top < kImagesPerOutput)
            if (W_ImageWnd* w = G_pImageWnd[x.link][x.id][x.sid][top]) w->BringToTop(0);
        if (groupFullScreen)
            ForEachGroupMember(group, [&](int link, int id, int sid) {
                const tmodule& m = G_Module[link][id];
                for (int i = 0; i < Images(m, sid); ++i) {
                    const timage& im = m.B_Image[sid][i];
                    W_ImageWnd* w = G_pImageWnd[link][id][sid][i];
                    // These raises follow the one of the top window; in the other order it could
                    // cover a full-screen image.
                    if (w && im.I_IsFullScreen == 1 && im.I_ToBack != 1) w->BringToTop(0);
                }
            });
        return;
    }
    // 4.
    ForEachGroupMember(group, [&](int link, int id, int sid) {
        const tmodule& m = G_Module[link][id];
        if (m.I_Style == 19) return;
        for (int i = 0; i < Images(m, sid); ++i) {
            const timage& im = m.B_Image[sid][i];
            W_ImageWnd* w = G_pImageWnd[link][id][sid][i];
            if (im.I_IsOpen == 1 && !groupFullScreen) {
                Show(w, true);
            } else if (IsFamilyWithPairedFullScreen(m)) {
                // The module's images share this result: with image 2 alone full-screen, every
                // counted window shows while the group is full-screen. Without the group flag,
                // those that are not open are hidden.
                Show(w, groupFullScreen && AnyOfFirstFourFullScreen(m, sid));
            } else if (groupFullScreen && im.I_IsFullScreen == 1 && (im.I_ToBack != 1 || !fullScreenSeen)) {
                Show(w, true);
                if (w) w->Redraw();
            } else {
                Show(w, false);
            }
        }
        // Runs after the loop because it overrides what the loop decided for image 4, and acts on
        // output 0 whatever sid is.
        if (m.I_Style == 18 && (m.B_DVIFullScreen & 1) && (m.B_SubType & 0x80))
            Show(G_pImageWnd[link][id][0][kCascadeImage], false);
    });
}
