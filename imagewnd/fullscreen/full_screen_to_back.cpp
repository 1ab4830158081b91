// "Full Screen (To Back)": a family-17 image at the size of its output behind the other images of
// its group. The module keeps the mode in product modes 1 and 2; the program drives it in 0 and 3.
#include <algorithm>
#include <cmath>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/fullscreen/full_screen_group.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

constexpr char kTypeFullScreenToBack = 36;

// What the behind-the-group full screen keeps aside per member output: the overlay mode, the
// module's OSD switch and the partner image's open flag.
struct tkeptstate {
    BYTE overlayMode = 0;
    BYTE osdOn = 0;
    int partnerOpen = 0;
};
// Indexed by link, module and output. Entering the behind mode fills the entries of the group's
// members and leaving reads them back, so leaving relies on the same members having been through
// the entry.
tkeptstate G_KeptState[kLinkSlots][kModuleIDs][kOutputs];

int ImageCount(const tmodule& m, int out) {
    return std::clamp<int>(m.B_ImageCount[out], 0, kImagesPerOutput);
}

// Pairing of the output's images (low 3 bits of the window layout byte); 0 and 1 have no partner.
bool HasPartner(const tmodule& m, int out) {
    const int pairing = m.B_WindowLayout[out] & 7;
    return pairing != 0 && pairing != 1;
}

// The flags of all outputs lie in one flat array, kImagesPerOutput entries for each output.
bool GeometryFlagged(const tmodule& m, int out, int i) {
    return m.B_GeometryFlags[out * kImagesPerOutput + i] != 0;
}

// The window on the canvas less its label, scaled from the output, is lower than the smallest
// height the image keeps (canvas pixels, as the geometry hub keeps it).
bool LabelNoLongerFits(const W_ImageWnd& w, const tmodule& m, int out, int i) {
    const timage& im = m.B_Image[out][i];
    const int H = m.B_OutputSize[out].height;
    // An image without a label cannot fail this test, and an output height of 0 must not reach the
    // division below.
    if (!(im.I_Flags & 1) || H <= 0) return false;
    const SIZE canvas = w.CanvasExtent();
    const int ch = canvas.cy;
    RECT r{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               canvas.cx, ch, &r);
    // Output pixels become canvas pixels: a label of 30 on an output 1080 high and a canvas 540
    // high counts as 15. A window 60 high then leaves 45, which is too low if I_MinHD is 48.
    const long label = std::lround(double(LabelHeight(G_LabelFontHeight, im.I_LabelSize & 15)) * ch / H);
    return r.bottom - r.top - label < im.I_InputSize.I_MinHD;
}

// An open image of a member placed again after the group's behind state changed.
void ReplaceIfNeeded(int link, int id, int out, int i) {
    const tmodule& m = G_Module[link][id];
    W_ImageWnd* w = G_pImageWnd[link][id][out][i];
    if (w && (GeometryFlagged(m, out, i) || LabelNoLongerFits(*w, m, out, i)))
        w->ApplyGeometry(link, id, i, 0, out, 0);
}

// Marks the group as having an image behind the others; SetGroupFullScreen below keeps a separate
// flag. Both ignore a group number outside the table, so callers pass the result of OutputGroup
// unchecked.
void SetGroupToBack(int g, BYTE on) {
    if (g >= 0 && g < kMaxGroups) G_GroupLayoutFullScreen[g] = on;
}

void SetGroupFullScreen(int g, BYTE on) {
    if (g >= 0 && g < kMaxGroups) G_GroupFullScreen[g] = on;
}

} // namespace

// In modes 1 and 2 a module whose BIOS date is before kFullScreenToBackDate is left alone, and a
// group not yet in full screen only enters the ordinary full screen. It takes a second call to go
// behind the group. The other modes toggle the behind state in one step.
void W_ImageWnd::OnFullScreenToBack() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    if (G_ProductMode == 1 || G_ProductMode == 2) {
        if (ModuleBIOSDate(m_Link, m_ModuleID) < kFullScreenToBackDate) return;
        if (!GroupFullScreen(OutputGroup(m, m_Output))) {
            // OnFullScreen calls back into this method only in product mode 0, so the two cannot
            // call each other endlessly from here.
            OnFullScreen();
            if (G_ProductMode == 1) RelayoutControlWindow(m_pParent, m_Link, m_ModuleID, 255, 1, 1, m_Output);
            return;
        }
        FullScreenToBackLinked();
    } else {
        FullScreenToBackOfGroup();
    }
    RefreshOwnPanel();
}

// Product modes 1 and 2: the module's own mode byte, and the canvas after it.
void W_ImageWnd::FullScreenToBackLinked() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int out = m_Output;
    const int g = OutputGroup(m, out);
    const int count = ImageCount(m, out);
    BYTE* order = m.B_LayerOrder;
    timage& im = m.B_Image[out][m_Image];
    if (G_ProductMode == 1) {
        if (m.B_FullScreenToBack[out]) {
            SetGroupToBack(g, 0);
            im.I_ToBack = 0;
            m.B_FullScreenToBack[out] = 0;
            // Undoes the reordering of SendBehindInLayerList: a, b, c, d becomes image, c, a, b.
            // With image 0, the list 2, 3, 1, 0 turns back into 0, 1, 2, 3.
            const BYTE a = order[0], b = order[1], c = order[2];
            order[0] = static_cast<BYTE>(m_Image);
            order[1] = c;
            order[2] = a;
            order[3] = b;
            // Every listed window is hidden first, then only the new front entry, this image, is
            // shown, because it covers the whole output again.
            for (int k = count - 1; k >= 0; --k)
                if (W_ImageWnd* w = SlotWindow(m_Link, m_ModuleID, out, order[k])) w->ShowWindow(SW_HIDE);
            if (W_ImageWnd* w = SlotWindow(m_Link, m_ModuleID, out, order[0])) w->ShowWindow(SW_SHOW);
        } else {
            SetGroupToBack(g, 1);
            im.I_ToBack = 1;
            m.B_FullScreenToBack[out] = 1;
            SendBehindInLayerList(m_Link, m_ModuleID, out, m_Image, count);
        }
        // The call takes the address of the mode byte, so the byte must already hold its new
        // value. This applies to the same call in mode 2 below.
        net.RUV_ANY(m_ModuleID, kTypeFullScreenToBack, &m.B_FullScreenToBack[out], 0);
        RelayoutControlWindow(m_pParent, m_Link, m_ModuleID, 255, 0, 1, out);
        return;
    }
    // Mode 2 flips the byte, sends it and then takes the layer order from the module's "Latest"
    // file, where mode 1 computes the order itself.
    const BYTE on = m.B_FullScreenToBack[out] ? 0 : 1;
    m.B_FullScreenToBack[out] = on;
    SetGroupToBack(g, on);
    im.I_ToBack = on;
    net.RUV_ANY(m_ModuleID, kTypeFullScreenToBack, &m.B_FullScreenToBack[out], 0);
    ReadLayerOrderFromLatest(m_Link, m_ModuleID, out);
    const DWORD bios = ModuleBIOSDate(m_Link, m_ModuleID);
    // Below this BIOS date the open windows are only shown and raised, last entry first, and keep
    // their rectangles. The canvas fill, the read-back and the placing further down are for later
    // dates.
    if (bios < kGroupCanvasFillDate) {
        for (int k = count - 1; k >= 0; --k) {
            W_ImageWnd* w = SlotWindow(m_Link, m_ModuleID, out, order[k]);
            if (!w || !m.B_Image[out][order[k]].I_IsOpen) continue;
            w->ShowWindow(SW_SHOW);
            RaiseAndRedraw(w);
        }
        return;
    }
    // Only the first four entries of the layer order are placed below, even if the output has more
    // images.
    const int quad = std::min(count, 4);
    // With no image behind the group, each open window covers the whole canvas. Going from the
    // last entry to the first leaves entry 0 on top.
    if (!GroupFullScreenToBack(g))
        for (int k = quad - 1; k >= 0; --k) {
            W_ImageWnd* w = SlotWindow(m_Link, m_ModuleID, out, order[k]);
            if (!w || !m.B_Image[out][order[k]].I_IsOpen) continue;
            w->ShowWindow(SW_SHOW);
            PlaceFullCanvas(*w, true);
            w->BringWindowToTop();
        }
    const SIZE canvas = CanvasSizeOf(m_Link, m_ModuleID, out);
    // The marked images of output 0 take their rectangles from the module. This has to come before
    // the placing below, which turns those goal rates into canvas pixels. The image behind the
    // group is left out, as it fills the output.
    if (bios > kPositionReadBackDate)
        for (int i = 0; i < ImageCount(m, 0); ++i)
            if (!m.B_Image[0][i].I_ToBack && MarkedForReadBack(m.B_Image[0][i]))
                ReadBackWindowRect(m_Link, m_ModuleID, 0, i);
    if (GroupFullScreenToBack(g))
        for (int k = quad - 1; k >= 0; --k) {
            const int slot = order[k];
            W_ImageWnd* w = SlotWindow(m_Link, m_ModuleID, out, slot);
            // The reference is formed before w is tested, so the mask limits the index to 0 to 7;
            // an entry that SlotWindow rejects is skipped on the next line.
            const timage& s = m.B_Image[out][slot & 7];
            if (!w || !s.I_IsOpen || s.I_ToBack) continue;
            w->ShowWindow(SW_SHOW);
            w->ModifyStyle(0, WS_THICKFRAME);
            RECT r{};
            RateToRect(s.I_CropGoalLeftRate, s.I_CropGoalTopRate, s.I_CropGoalRightRate,
                       s.I_CropGoalBottomRate, canvas.cx, canvas.cy, &r);
            RECT now{};
            w->GetClientRect(&now);
            // A window that already fills the canvas is first made one pixel smaller each way. If
            // its target is the full canvas too, the second MoveWindow would otherwise change
            // nothing and Windows would send no WM_SIZE.
            if (now.right - now.left == canvas.cx && now.bottom - now.top == canvas.cy)
                w->MoveWindow(0, 0, canvas.cx - 1, canvas.cy - 1, TRUE);
            w->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            w->BringWindowToTop();
        }
}

// Product modes 0 and 3: the program places the windows and sets the overlay modes itself.
void W_ImageWnd::FullScreenToBackOfGroup() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int out = m_Output;
    const int g = OutputGroup(m, out);
    timage& im = m.B_Image[out][m_Image];
    // The member lists are rebuilt before GroupMembers reads them below.
    RefreshGroupMemberLists();
    DisableOwnPanel();
    FullScreenScope scope(*this);
    // At most one other image of the output is expected behind the group, so the search stops at
    // the first. Clearing it makes room for this image.
    for (int i = 0; i < ImageCount(m, out); ++i)
        if (i != m_Image && m.B_Image[out][i].I_ToBack) {
            m.B_Image[out][i].I_ToBack = 0;
            break;
        }
    // Flipping the lowest bit pairs 0 with 1 and 2 with 3, so image 2 has partner 3. The partner
    // counts only if the layout pairs images and the slot is below the image count.
    const int partner = m_Image ^ 1;
    const bool pairs = HasPartner(m, out) && partner < ImageCount(m, out);
    const std::vector<GroupMemberRef> members = GroupMembers(g);
    auto isThis = [&](const GroupMemberRef& r) {
        return r.link == m_Link && r.id == m_ModuleID && r.sid == out;
    };
    // The method is a toggle on I_ToBack. Leaving clears the group, output and image flags first,
    // then gives each member back what the entry kept, and handles clocks and files in a second
    // pass over the members.
    if (im.I_ToBack) {
        SetGroupToBack(g, 0);
        im.I_ToBack = 0;
        SetGroupFullScreen(g, 0);
        UpdateOutputWindows(m_Link, m_ModuleID);
        m.B_FullScreen[out] = 0;
        m.B_FullScreenImage[out] = kNoFullScreenImage;
        im.I_IsFullScreen = 0;
        m_IsFullScreen = 0;
        SetFullScreenLock(0);
        DisableOwnPanel();
        // Must come before the ApplyGeometry call in the loop, so that the window is placed by its
        // old goal rates and not by 0, 0, 1, 1.
        RestoreFullScreenRect(im);
        for (const GroupMemberRef& r : members) {
            tmodule& v = G_Module[r.link][r.id];
            tkeptstate& kept = G_KeptState[r.link][r.id][r.sid];
            v.B_OutputState[r.sid] = kept.overlayMode;
            CZOL_Net& vn = G_ZOLNet[r.link];
            if (isThis(r)) {
                vn.Overlay(r.id, v.B_OutputState[r.sid]);
                m_IsSizeTracking = 0;
                ModifyStyle(0, WS_THICKFRAME);
                v.I_ModuleOSDOn = kept.osdOn;
                BringToTop(1);
                ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, out, 0);
                vn.RUV_CloseAllOSD(r.id, static_cast<char>(kept.osdOn), 0);
                RelayoutControlWindow(m_pParent, m_Link, m_ModuleID, 255, 1, 1, out);
                // The partner is reopened only if the entry closed it. Its rates and open flag
                // come back before it is placed, and the kept value is cleared so that a later
                // exit does not open it again.
                if (pairs && kept.partnerOpen) {
                    timage& p = m.B_Image[out][partner];
                    RestoreFullScreenRect(p);
                    p.I_IsOpen = kept.partnerOpen;
                    kept.partnerOpen = 0;
                    if (W_ImageWnd* w = G_pImageWnd[m_Link][m_ModuleID][out][partner]) {
                        w->ShowWindow(SW_SHOW);
                        ApplyGeometry(m_Link, m_ModuleID, partner, 1, out, 0);
                        w->Redraw();
                        w->BringToTop(0);
                    }
                }
                if ((m.I_Style & 0x7F) == 17) Type17Wait(m_Link, m_ModuleID);
            } else {
                vn.Overlay(r.id, v.B_OutputState[r.sid]);
                v.I_ModuleOSDOn = kept.osdOn;
                vn.RUV_CloseAllOSD(r.id, static_cast<char>(kept.osdOn), 0);
                if (W_ImageWnd* top = SlotWindow(r.link, r.id, r.sid, v.B_WndTop_ZOL4x[r.sid]))
                    top->BringToTop(0);
                // The module gets the raises from the last entry to the first, so entry 0 ends in
                // front. Entries that name no image slot are skipped.
                for (int k = ImageCount(v, r.sid) - 1; k >= 0; --k)
                    if (v.B_LayerOrder[k] < kImagesPerOutput)
                        vn.ZOL_BringToTop(r.id, StackModeCode(v, r.sid), v.B_LayerOrder[k], 0);
                // Placing the images again may change the layer order, so the list is set aside
                // and written back afterwards; the member keeps the order it had.
                BYTE keptOrder[8];
                std::copy_n(v.B_LayerOrder, 8, keptOrder);
                for (int i = 0; i < ImageCount(v, r.sid); ++i)
                    if (v.B_Image[r.sid][i].I_IsOpen) ReplaceIfNeeded(r.link, r.id, r.sid, i);
                std::copy_n(keptOrder, 8, v.B_LayerOrder);
                RelayoutControlWindow(m_pParent, r.link, r.id, 255, 0, 1, r.sid);
            }
        }
        // A separate pass, so that every member has its overlay, OSD switch and windows back
        // before clocks are shown and "Latest" is written for the family-17 modules.
        for (const GroupMemberRef& r : members) {
            const tmodule& v = G_Module[r.link][r.id];
            if (IsClockCapable(r.link, r.id) && (v.B_Clock[r.sid].ClockFlags & 1))
                if (W_ClockWnd* c = G_pClockWnd[r.link][r.id][r.sid]) c->ShowClock(1);
            if ((v.I_Style & 0x7F) == 17) WriteLatestOfSubID(r.link, r.id, 0);
        }
        RelayoutControlWindow(m_pParent, m_Link, m_ModuleID, 255, 0, 1, out);
    } else {
        // The partner is shut away while this image is behind the group. Its open flag and goal
        // rates are kept before they are changed, since the exit rebuilds the partner from them.
        if (pairs && m.B_Image[out][partner].I_IsOpen) {
            timage& p = m.B_Image[out][partner];
            G_KeptState[m_Link][m_ModuleID][out].partnerOpen = p.I_IsOpen;
            // Both sizes are at least 1 because they are divisors below.
            const int W = std::max(m.B_OutputSize[out].width, 1), H = std::max(m.B_OutputSize[out].height, 1);
            SaveFullScreenRect(p);
            // SaveFullScreenRect has just set the goal to 0, 0, 1, 1, so only the right and bottom
            // change: on a 1920 by 1080 output the hidden partner shrinks to a corner 2 pixels
            // wide and 1 high.
            p.I_CropGoalRightRate = 2.0 / W;
            p.I_CropGoalBottomRate = 1.0 / H;
            p.I_IsOpen = 0;
            net.ZOL_HideVideo(m_ModuleID, partner, m.B_VideoStandard[out], 0);
            if (W_ImageWnd* w = G_pImageWnd[m_Link][m_ModuleID][out][partner]) w->ShowWindow(SW_HIDE);
        }
        // The OSD switch is kept before it is cleared. The later loop does this for the other
        // members and skips this one, which would otherwise have its kept value replaced by 0.
        G_KeptState[m_Link][m_ModuleID][out].osdOn = m.I_ModuleOSDOn;
        m.I_ModuleOSDOn = 0;
        SetGroupToBack(g, 1);
        net.RUV_CloseAllOSD(m_ModuleID, 0, 0);
        const int W = m.B_OutputSize[out].width, H = m.B_OutputSize[out].height;
        RECT crop{};
        ModuleRateToRect(m_Link, m_ModuleID, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                         im.I_CropSourceRightRate, im.I_CropSourceBottomRate, W, H, &crop);
        const int* offset = m.B_InputOffset[out];
        // The target is the whole output, 0, 0, W, H, while the source crop stays as the user set
        // it, here converted from rates to module pixels.
        net.Tessel_Set_VideoPos(m_ModuleID, m_Image, m.B_VideoStandard[out], StackModeCode(m, out), 0, 0, W,
                                H, offset[0], offset[1], offset[2], offset[3], 0, crop.left, crop.top,
                                crop.right, crop.bottom, 0, POINT{}, POINT{}, 0, nullptr);
        BringToTop(0);
        im.I_ToBack = 1;
        SetGroupFullScreen(g, 1);
        UpdateOutputWindows(m_Link, m_ModuleID);
        m.B_FullScreen[out] = 1;
        m.B_FullScreenImage[out] = m_Image;
        im.I_IsFullScreen = 1;
        m_IsFullScreen = 1;
        SetFullScreenLock(1);
        DisableOwnPanel();
        // Keeps the window's own rectangle for the exit; the goal rates cover the whole output
        // from here on.
        SaveFullScreenRect(im);
        // The result depends on the order of the members. This one gets overlay mode 2, those
        // after it get 1, and those before it keep theirs: in A, B, C, D with B going behind, A is
        // unchanged, B gets 2, C and D get 1. All four modes are kept for the exit.
        bool after = false;
        for (const GroupMemberRef& r : members) {
            tmodule& v = G_Module[r.link][r.id];
            G_KeptState[r.link][r.id][r.sid].overlayMode = v.B_OutputState[r.sid];
            if (isThis(r)) {
                v.B_OutputState[r.sid] = 2;
                G_ZOLNet[r.link].Overlay(r.id, 2);
                after = true;
            } else if (after) {
                v.B_OutputState[r.sid] = 1;
                G_ZOLNet[r.link].Overlay(r.id, 1);
            }
        }
        PlaceFullCanvas(*this, false);
        for (const GroupMemberRef& r : members) {
            if (isThis(r)) continue;
            tmodule& v = G_Module[r.link][r.id];
            G_KeptState[r.link][r.id][r.sid].osdOn = v.I_ModuleOSDOn;
            v.I_ModuleOSDOn = 0;
            G_ZOLNet[r.link].RUV_CloseAllOSD(r.id, 0, 0);
            // As on the exit, the layer order is put back once the relayout and the placing are
            // done.
            BYTE keptOrder[8];
            std::copy_n(v.B_LayerOrder, 8, keptOrder);
            RelayoutControlWindow(m_pParent, r.link, r.id, 255, 0, 1, r.sid);
            // Only open images that stay in front are placed again; an image marked to back keeps
            // its rectangle.
            if ((v.I_Style & 0x7F) == 17)
                for (int i = 0; i < ImageCount(v, r.sid); ++i)
                    if (v.B_Image[r.sid][i].I_IsOpen && !v.B_Image[r.sid][i].I_ToBack)
                        ReplaceIfNeeded(r.link, r.id, r.sid, i);
            std::copy_n(keptOrder, 8, v.B_LayerOrder);
        }
        RelayoutControlWindow(m_pParent, m_Link, m_ModuleID, 255, 0, 1, out);
        Invalidate(TRUE);
        RaiseInLayerOrder(0);
        ModifyStyle(WS_THICKFRAME, 0);
        Redraw();
        for (const GroupMemberRef& r : members) {
            const tmodule& v = G_Module[r.link][r.id];
            // A member of style 19 skips the rest of the loop, both the clock and the write of
            // "Latest".
            if (v.I_Style == 19) continue;
            W_ClockWnd* c = IsClockCapable(r.link, r.id) ? G_pClockWnd[r.link][r.id][r.sid] : nullptr;
            // The two low clock flags give three outcomes: 3 shows the clock above the images, 0
            // or 1 hides it, and 2 leaves it as it is.
            if (c && (v.B_Clock[r.sid].ClockFlags & 3) == 3) {
                c->ShowWindow(SW_SHOW);
                c->BringWindowToTop();
            } else if (c && !(v.B_Clock[r.sid].ClockFlags & 2)) {
                c->ShowClock(0);
                c->ShowWindow(SW_HIDE);
            }
            if ((v.I_Style & 0x7F) == 17) WriteLatestOfSubID(r.link, r.id, 0);
        }
        if (G_ProductMode != 2 && G_ProductMode != 3 && m_pParent && m_pParent->m_pModuleLayoutWnd)
            m_pParent->m_pModuleLayoutWnd->SelectModule(m_Link, m_ModuleID);
    }
}
