// The group's image windows after the panel's member walk: re-laid out, then shown, hidden and raised
// by their open, full-screen and to-back states.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "presets/group/group_load_steps.h"
#include "startup/detection_state.h"

namespace group_load {

namespace {

constexpr int kGroupLayout = 8;
constexpr int kCascadeImage = 4;

// The clamp keeps a count read from module data within the window and image arrays.
int Images(const tmodule& m) {
    return std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
}

// A missing window object, or one whose window is not created, is passed over, so callers need not
// check first.
void Show(W_ImageWnd* w, bool show) {
    if (w && w->GetSafeHwnd()) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Calls visit(link, id, module, image, window) for every image of output 0 of the group's members
// on `link`, TEQ-8000 members passed over.
template <class F> void ForEachMemberImage(int g, int link, F visit) {
    ForEachGroupMember(g, [&](int mlink, int id, int) {
        if (mlink != link) return;
        tmodule& m = G_Module[link][id];
        if (m.I_Style == 19) return;
        for (int i = 0; i < Images(m); ++i)
            visit(id, m, i, G_pImageWnd[link][id][0][i]);
    });
}

// Leaves the panel's selection alone when the group is empty or its first member is on another
// link. The module ID is passed counted from 1, the sub ID from 0.
void SelectFirstMember(D_Option& panel, int g, int link) {
    if (g >= kMaxGroups || G_GroupHeader.memberCount[g] == 0) return;
    const tgroupmember& first = G_GroupMember[g][0];
    if (first.linkIndex + 1 != link || first.id >= kModuleIDs) return;
    panel.SelectModuleID(first.id + 1);
    panel.SelectSubID(first.sid, 1);
}

} // namespace

// Lays out the members of `g` on all their links, but sets visibility only for the current group's
// members on `link`. The passes build on each other: the full-screen and to-back states are
// collected first, and the show, hide and raise steps then use them.
void ShowWindowsAfterMemberWalk(D_Option& panel, int link, int g) {
    // 1.
    SelectFirstMember(panel, g, link);
    // Every member's windows, each on its own link.
    ForEachGroupMember(g, [&](int mlink, int id, int sid) {
        RelayoutControlWindow(G_pControlWnd, mlink, id, 255, 0, 1, sid);
        const tmodule& m = G_Module[mlink][id];
        if (m.I_Style == 19) return;
        for (int i = 0; i < Images(m); ++i)
            if (W_ImageWnd* w = G_pImageWnd[mlink][id][0][i]; w && w->GetSafeHwnd()) w->Redraw();
    });
    SelectFirstMember(panel, g, link);
    // 2.
    const int current = G_CurGroup.current;
    // The range check comes first because a current group of kMaxGroups or more has no entry in
    // the table.
    const bool groupFullScreen = current < kMaxGroups && G_GroupFullScreen[current] == 1;
    if (G_IsSystem_agi == 1) {
        G_LinkInUse[link] = 1;
        if (groupFullScreen) panel.DisablePanel();
    }
    // 3.
    bool frontFullScreen = false;
    W_ImageWnd* toBack = nullptr;
    // One full pass before any window is shown, since whether one image is shown depends on the
    // others. The first to-back window in member order is kept; later ones are treated like
    // ordinary images.
    ForEachMemberImage(current, link, [&](int, tmodule& m, int i, W_ImageWnd* w) {
        m.B_LayoutNumber = kGroupLayout;
        const timage& im = m.B_Image[0][i];
        if (im.I_IsFullScreen == 1 && im.I_ToBack != 1) frontFullScreen = true;
        if (im.I_ToBack == 1 && toBack == nullptr) toBack = w;
    });
    // 4.
    if (toBack != nullptr) {
        Show(toBack, true);
        // Each open window is raised in turn, so all of them end up above the to-back window and
        // the last one visited is on top.
        ForEachMemberImage(current, link, [&](int, tmodule& m, int i, W_ImageWnd* w) {
            if (w == toBack) return;
            const bool open = m.B_Image[0][i].I_IsOpen == 1;
            Show(w, open);
            if (open && w) w->BringToTop(0);
        });
        if (groupFullScreen)
            ForEachMemberImage(current, link, [&](int, tmodule& m, int i, W_ImageWnd* w) {
                const timage& im = m.B_Image[0][i];
                if (w && im.I_IsFullScreen == 1 && im.I_ToBack != 1) w->BringToTop(0);
            });
        // The to-back case is complete here; the visibility rule below would hide open windows
        // again during group full screen.
        return;
    }
    // 5.
    ForEachMemberImage(current, link, [&](int, tmodule& m, int i, W_ImageWnd* w) {
        const timage& im = m.B_Image[0][i];
        // Outside group full screen the open images are shown. During it being open no longer
        // counts, only being full screen does.
        const bool shown =
            (im.I_IsOpen == 1 && !groupFullScreen) ||
            (groupFullScreen && im.I_IsFullScreen == 1 && (im.I_ToBack != 1 || !frontFullScreen));
        Show(w, shown);
    });
    // Runs after the visibility pass, which may just have shown this window. It needs style 18,
    // bit 0 of B_DVIFullScreen and bit 7 of B_SubType together.
    ForEachGroupMember(current, [&](int mlink, int id, int) {
        const tmodule& m = G_Module[mlink][id];
        if (mlink == link && m.I_Style == 18 && (m.B_DVIFullScreen & 1) && (m.B_SubType & 0x80))
            Show(G_pImageWnd[link][id][0][kCascadeImage], false);
    });
}

} // namespace group_load

namespace group_load {

namespace {

bool PairedFamily(const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    return family == 8 || family == 9 || family == 11;
}

// Lets the dialog path decide for a paired-family output as a whole: one full-screen image among
// the first four is enough.
bool AnyOfFirstFourFullScreen(const tmodule& m, int sid) {
    for (int i = 0; i < 4; ++i)
        if (m.B_Image[sid][i].I_IsFullScreen == 1) return true;
    return false;
}

// Unlike Images above, this counts the images of the member's own output rather than those of
// output 0.
int OwnImages(const tmodule& m, int sid) {
    return std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
}

void Repaint(W_ImageWnd* w) {
    if (w && w->GetSafeHwnd()) w->Redraw();
}

// The id of -1 means that no image has been found; the scans below test it to keep only the first
// match.
struct MemberImage {
    int link = 0, id = -1, sid = 0, image = 0;
};

// Calls visit(member image, module, window) over the images of each member's own output of group g,
// TEQ-8000 members passed over.
template <class F> void ForEachOwnImage(int g, F visit) {
    ForEachGroupMember(g, [&](int link, int id, int sid) {
        tmodule& m = G_Module[link][id];
        if (m.I_Style == 19) return;
        for (int i = 0; i < OwnImages(m, sid); ++i)
            visit(MemberImage{link, id, sid, i}, m, G_pImageWnd[link][id][sid][i]);
    });
}

} // namespace

// The dialog's counterpart of ShowWindowsAfterMemberWalk. It works on each member's own output and
// link, and it ends by choosing the panel's selection and laying out that module again.
void ShowWindowsAfterDialogMemberWalk(D_Option& panel, int link, int g) {
    W_ControlWnd* main = G_pControlWnd;
    // The selection is noted before the walk so that step 2 can put it back.
    const int endLink = G_V.G_nCom, endId = G_V.G_nID, endSid = G_V.G_nSID;
    // 1. Every member's windows, each on its own link.
    ForEachGroupMember(g, [&](int mlink, int id, int sid) {
        RelayoutControlWindow(main, mlink, id, 255, 0, 1, sid);
        const tmodule& m = G_Module[mlink][id];
        if (m.I_Style == 19) return;
        W_ImageWnd** windows = G_pImageWnd[mlink][id][sid];
        // Paired families raise the output through the window of image 0. Others raise the window
        // recorded as top, if that index is valid; style 17 raises nothing.
        if (PairedFamily(m)) {
            if (windows[0]) windows[0]->RaiseOutputImages(mlink, id, 0, 1);
        } else if (m.I_Style != 17) {
            const int top = m.B_WndTop_ZOL4x[sid];
            if (top >= 0 && top < kImagesPerOutput && windows[top]) windows[top]->BringToTop(0);
        }
        // Style 17 with the low three bits of the subtype at 0 repaints at most two windows, even
        // when its image count is 4.
        const int count =
            m.I_Style == 17 && (m.B_SubType & 7) == 0 ? std::min(2, OwnImages(m, sid)) : OwnImages(m, sid);
        for (int i = 0; i < count; ++i)
            Repaint(windows[i]);
    });
    // 2.
    panel.SelectLinkModule(endLink, endId);
    panel.SelectSubID(endSid, 1);
    // Without the system preset state only the layout, the repaint and the selection are done;
    // visibility stays as it is.
    if (G_IsSystem_agi != 1) return;
    const int current = G_CurGroup.current;
    const bool groupFullScreen = current < kMaxGroups && G_GroupFullScreen[current] == 1;
    G_LinkInUse[link] = 1;
    if (groupFullScreen) panel.DisablePanel();
    // 3.
    MemberImage front, back;
    ForEachOwnImage(current, [&](const MemberImage& at, tmodule& m, W_ImageWnd*) {
        m.B_LayoutNumber = kGroupLayout;
        const timage& im = m.B_Image[at.sid][at.image];
        // Keeps the first full-screen image in walk order. One that is to back counts only when
        // GroupFullScreenToBack accepts its group.
        if (front.id < 0 && im.I_IsFullScreen == 1 &&
            (im.I_ToBack != 1 || GroupFullScreenToBack(m.B_GroupIndex[at.sid])))
            front = at;
        if (back.id < 0 && im.I_ToBack == 1) back = at;
    });
    // 4.
    if (back.id >= 0) {
        W_ImageWnd* own = G_pImageWnd[back.link][back.id][back.sid][back.image];
        Show(own, true);
        // The to-back window is left out because it has just been shown, even if its image is not
        // marked open.
        ForEachOwnImage(current, [&](const MemberImage& at, tmodule& m, W_ImageWnd* w) {
            if (w != own) Show(w, m.B_Image[at.sid][at.image].I_IsOpen == 1);
        });
        const tmodule& bm = G_Module[back.link][back.id];
        const int top = bm.B_WndTop_ZOL4x[back.sid];
        if (top >= 0 && top < kImagesPerOutput)
            if (W_ImageWnd* w = G_pImageWnd[back.link][back.id][back.sid][top]) w->BringToTop(0);
        ForEachOwnImage(current, [&](const MemberImage& at, tmodule& m, W_ImageWnd* w) {
            const timage& im = m.B_Image[at.sid][at.image];
            const int ownGroup = m.B_GroupIndex[at.sid];
            const bool ownFullScreen = ownGroup < kMaxGroups && G_GroupFullScreen[ownGroup] == 1;
            // An open image whose own group is not full screen was settled by the pass above. The
            // rest are handled by product mode: 1 hides the back image's window for to-back images
            // and raises the others, 2 only raises the others, and 0 raises only full-screen
            // images during group full screen.
            if ((im.I_IsOpen == 1 && !ownFullScreen) || w == nullptr) return;
            const bool toBack = im.I_ToBack == 1;
            if (G_ProductMode == 1) {
                if (toBack) {
                    if (m.B_BackImage < kImagesPerOutput)
                        Show(G_pImageWnd[at.link][at.id][at.sid][m.B_BackImage], false);
                } else {
                    w->BringToTop(0);
                }
            } else if (G_ProductMode == 2) {
                if (!toBack) w->BringToTop(0);
            } else if (G_ProductMode == 0) {
                if (groupFullScreen && im.I_IsFullScreen == 1 && !toBack) w->BringToTop(0);
            }
        });
    } else {
        // 5.
        ForEachOwnImage(current, [&](const MemberImage& at, tmodule& m, W_ImageWnd* w) {
            const timage& im = m.B_Image[at.sid][at.image];
            // The tests run in order. Paired families come before the single-image rule so that
            // their windows appear together: if only image 2 is full screen, all the output's
            // images are shown.
            if (im.I_IsOpen == 1 && !groupFullScreen) {
                Show(w, true);
            } else if (PairedFamily(m)) {
                Show(w, groupFullScreen && AnyOfFirstFourFullScreen(m, at.sid));
            } else if (groupFullScreen && im.I_IsFullScreen == 1 && (im.I_ToBack != 1 || front.id < 0)) {
                Show(w, true);
                Repaint(w);
            } else {
                Show(w, false);
            }
        });
        ForEachGroupMember(current, [&](int mlink, int id, int sid) {
            const tmodule& m = G_Module[mlink][id];
            if (m.I_Style == 18 && (m.B_DVIFullScreen & 1) && (m.B_SubType & 0x80))
                Show(G_pImageWnd[mlink][id][sid][kCascadeImage], false);
        });
    }
    // 6.
    if (groupFullScreen && front.id >= 0) {
        panel.SelectModuleID(front.id + 1);
        panel.SelectSubID(front.sid, 1);
    } else {
        // The group is marked full screen but no image qualifies, so the mark is cleared on the
        // group and on each member's output, which keeps the two in step.
        if (groupFullScreen) {
            G_GroupFullScreen[current] = 0;
            ForEachGroupMember(current, [&](int mlink, int id, int sid) {
                G_Module[mlink][id].B_FullScreenImage[sid] = kNoFullScreenImage;
                G_Module[mlink][id].B_FullScreen[sid] = 0;
            });
        }
        SelectFirstMember(panel, current, link);
    }
    // Reads the selected ID afresh instead of using endId, since the selection was just set. It
    // must therefore stay after the selection calls.
    RelayoutControlWindow(main, link, G_V.G_nID, 255, 0, 1, 0);
}

// Only links of board class 1 have their windows rearranged; the module noted by the caller, an ID
// counted from 0, is selected again on any link.
void ShowWindowsAfterDialogLinkWalk(D_Option& panel, int link, int noted) {
    if (LinkBoardClass(link) == 1) {
        W_ControlWnd* main = G_pControlWnd;
        int raised = -1;
        // Stops at the first found module with a to-back image among its first four on output 0,
        // so at most one module is raised this way.
        for (int k = 0; k < G_FoundCount[link] && raised < 0; ++k) {
            const int id = G_FoundID[link][k];
            if (id < 0 || id >= kModuleIDs) continue;
            for (int i = 0; i < 4; ++i)
                if (G_Module[link][id].B_Image[0][i].I_ToBack == 1) {
                    raised = id;
                    if (W_ImageWnd* w = G_pImageWnd[link][id][0][0]) w->RaiseOutputImages(link, id, 0, 0);
                    break;
                }
        }
        for (int k = 0; k < G_FoundCount[link]; ++k) {
            const int id = G_FoundID[link][k];
            if (id < 0 || id >= kModuleIDs) continue;
            RelayoutControlWindow(main, link, id, 255, 0, 1, 0);
            for (int i = 0; i < 4; ++i)
                Repaint(G_pImageWnd[link][id][0][i]);
        }
        // Only with a to-back module are the others raised, so they come to lie over it. Modules
        // in full screen are left alone.
        if (raised >= 0)
            for (int k = 0; k < G_FoundCount[link]; ++k) {
                const int id = G_FoundID[link][k];
                if (id < 0 || id >= kModuleIDs || id == raised) continue;
                const tmodule& m = G_Module[link][id];
                if (m.B_FullScreen[0] == 1) continue;
                // B_SlaveSeries[1] chooses which series supplies the image to raise: 0 takes the
                // first, any other value the second. The index is checked before it is used.
                const int image = m.B_SlaveSeries[1] == 0 ? m.B_WndSeries_Slave1[1] : m.B_WndSeries_Slave2[1];
                if (image >= 0 && image < kImagesPerOutput)
                    if (W_ImageWnd* w = G_pImageWnd[link][id][0][image])
                        w->RaiseOutputImages(link, id, image, 1);
                for (int i = 0; i < 4; ++i)
                    Show(G_pImageWnd[link][id][0][i], m.B_Image[0][i].I_IsOpen == 1);
            }
    }
    panel.SelectModuleID(noted + 1);
}

} // namespace group_load
