// The four-window family: two pairs of windows (images 0/1 and 2/3), each with its top image, an
// order of the pairs, and one image that may lie behind all others.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "startup/detection_state.h"

namespace {

constexpr BYTE kOverlayKeep = 0x80;

// Looks at output 0 only; an image outside 0 to 3 gives null, which RaiseAndRedraw accepts.
W_ImageWnd* Window(int link, int id, int image) {
    return image >= 0 && image < 4 ? G_pImageWnd[link][id][0][image] : nullptr;
}

// The top image of the pair an image belongs to, from the pair's series field.
int PairTop(const tmodule& m, int image) {
    return image < 2 ? m.B_WndSeries_Slave1[1] : m.B_WndSeries_Slave2[1];
}

// Slot 0 holds the lower image of a pair and slot 1 the top one. Image 2 with top 3 stores 2, 3 in
// the Slave2 series, because 3 ^ 1 is 2.
void SetPairOrder(tmodule& m, int image, int top) {
    int* series = image < 2 ? m.B_WndSeries_Slave1 : m.B_WndSeries_Slave2;
    series[0] = top ^ 1;
    series[1] = top;
}

// Bit 7 of the stored byte survives the change: 0x83 with low 2 becomes 0x82. The module is sent
// the combined byte, not just the low part.
void SetOverlayMode(int link, int id, int low) {
    BYTE& mode = G_Module[link][id].B_OutputState[0];
    mode = static_cast<BYTE>((mode & kOverlayKeep) | low);
    G_ZOLNet[link].Overlay(id, mode);
}

// Shows and raises the open windows of a module's output except `except`, hides the closed ones.
void ShowOpenWindows(int link, int id, int sid, const W_ImageWnd* except) {
    const tmodule& m = G_Module[link][id];
    // Ascending order leaves the open window with the highest index on top of those raised here.
    for (int i = 0; i < m.B_ImageCount[sid] && i < kImagesPerOutput; ++i) {
        W_ImageWnd* w = G_pImageWnd[link][id][sid][i];
        if (!w || w == except) continue;
        if (m.B_Image[sid][i].I_IsOpen == 1) {
            w->ShowWindow(SW_SHOW);
            w->BringWindowToTop();
        } else {
            w->ShowWindow(SW_HIDE);
        }
    }
}

void HideWindows(int link, int id, int sid, const W_ImageWnd* except) {
    for (W_ImageWnd* w : G_pImageWnd[link][id][sid])
        if (w && w != except) w->ShowWindow(SW_HIDE);
}

} // namespace

// Rebuilds the window stack from the pair series and B_SlaveSeries, which the caller must have
// updated first. A kept-behind image in full screen takes the first path, which raises the other
// three windows and sends nothing; otherwise the front pair is raised and its top image sent to
// the module.
void W_ImageWnd::RaiseOutputImages(int link, int id, int image, int raiseLowerTop) {
    tmodule& m = G_Module[link][id];
    if (m.I_Style == 19) return;
    const int count = std::min<int>(m.B_ImageCount[m_Output], 4);
    const int mode = StackModeCode(m, 0);
    for (int i = 0; i < count; ++i) {
        if (!m.B_Image[m_Output][i].I_ToBack || m.B_FullScreen[0] != 1) continue;
        // With image 0 behind, this raises 1, then the lower and the top image of pair 2/3. Image
        // 0 is never raised, so it stays underneath.
        RaiseAndRedraw(Window(link, id, i ^ 1));
        const int* other = i < 2 ? m.B_WndSeries_Slave2 : m.B_WndSeries_Slave1;
        RaiseAndRedraw(Window(link, id, other[0]));
        RaiseAndRedraw(Window(link, id, other[1]));
        SelectInLayoutWindow(link, id);
        return;
    }
    // The mask keeps the index within 0 to 7. A kept-behind image that did not take the
    // full-screen path above is not raised here.
    if (m.B_Image[m_Output][image & 7].I_ToBack || !IsFourWindowFamily(m.I_Style)) return;
    // Both windows are raised before either is redrawn, so the drawing happens in the final stack.
    // Only the second, which ends on top, is sent.
    auto raisePair = [&](int first, int second) {
        W_ImageWnd* a = Window(link, id, first);
        W_ImageWnd* b = Window(link, id, second);
        if (a) a->BringWindowToTop();
        if (b) b->BringWindowToTop();
        if (a) a->Redraw();
        if (b) b->Redraw();
        if (!NoDeviceIO()) G_ZOLNet[link].ZOL_BringToTop(id, mode, second, 0);
    };
    // A zero in B_SlaveSeries marks the pair in front: index 0 zero means pair 2/3, index 1 zero
    // means pair 0/1. OnOrderToBack writes the two values as opposites.
    if (m.B_SlaveSeries[0] == 0) {
        // The rear pair's top window is raised before the front pair, so it ends directly below
        // that pair.
        if (raiseLowerTop) RaiseAndRedraw(Window(link, id, m.B_WndSeries_Slave1[1]));
        if (m.B_WndSeries_Slave2[1] == 2)
            raisePair(3, 2);
        else if (m.B_WndSeries_Slave2[1] == 3)
            raisePair(2, 3);
    } else if (m.B_SlaveSeries[1] == 0) {
        if (raiseLowerTop) RaiseAndRedraw(Window(link, id, m.B_WndSeries_Slave2[1]));
        if (m.B_WndSeries_Slave1[1] == 1)
            raisePair(0, 1);
        else if (m.B_WndSeries_Slave1[1] == 0)
            raisePair(1, 0);
    }
    SelectInLayoutWindow(link, id);
}

void W_ImageWnd::SelectInLayoutWindow(int link, int id) {
    if (G_ProductMode != 2 && G_ProductMode != 3 && m_pParent && m_pParent->m_pModuleLayoutWnd)
        m_pParent->m_pModuleLayoutWnd->SelectModule(link, id);
}

// Toggles this image between kept behind and normal. Any other image already behind is released
// first, so one at most stays there; a swap relies on this by calling it on the window that takes
// over the rear place.
void W_ImageWnd::OnOrderToBack() {
    D_Option* panel = m_pParent ? m_pParent->m_pOption : nullptr;
    if (panel) panel->DisablePanel();
    tmodule& m = G_Module[m_Link][m_ModuleID];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int mode = StackModeCode(m, 0);
    const int g = OutputGroup(m, m_Output);
    const int count = std::min<int>(m.B_ImageCount[m_Output], kImagesPerOutput);
    for (int i = 0; i < count; ++i) {
        timage& other = m.B_Image[m_Output][i];
        if (i == m_Image || other.I_ToBack != 1) continue;
        net.PLOX_BringToBottom(m_ModuleID, i, 0);
        other.I_ToBack = 0;
        // The released image's pair gets its recorded top image sent again, so the release does
        // not decide which of the two lies above.
        if (const int top = PairTop(m, i); top >= 0 && top < count)
            net.ZOL_BringToTop(m_ModuleID, mode, top, 0);
        // On this board class the overlay value is only sent; the stored B_OutputState is left
        // alone, unlike in SetOverlayMode.
        if (LinkBoardClass(m_Link) == 1)
            ForEachFoundModule(m_Link, [&](int j) {
                if (G_Module[m_Link][j].B_FullScreen[0] == 0) net.Overlay(j, 2);
            });
        break;
    }
    timage& im = m.B_Image[m_Output][m_Image];
    const int partner = m_Image ^ 1;
    if (im.I_ToBack) {
        // Coming back to the front makes this image the top of its pair and its pair the front
        // one. Image 3 gives Slave2 the values 2, 3 and B_SlaveSeries the values 0, 1.
        SetPairOrder(m, m_Image, m_Image);
        m.B_SlaveSeries[0] = m_Image < 2 ? 1 : 0;
        m.B_SlaveSeries[1] = m_Image < 2 ? 0 : 1;
        RaiseAndRedraw(this);
        if (G_IsSystem_agi) {
            // Hides the group's other windows, because this image now fills the group's canvas;
            // style 19 modules are left as they are.
            ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
                if (G_Module[link][id].I_Style != 19) HideWindows(link, id, sid, this);
            });
            net.Tessel_Set_FullScreen(m_ModuleID, m_Image, 0);
            if (g >= 0) G_GroupFullScreen[g] = 1;
        }
        const bool family15 = (m.I_Style & 0x7F) == 15;
        ForEachFoundModule(m_Link, [&](int j) {
            SetOverlayMode(m_Link, j, G_Module[m_Link][j].B_FullScreen[0] == 0 && !family15 ? 3 : 2);
        });
        net.PLOX_BringToBottom(m_ModuleID, m_Image, 0);
        net.ZOL_BringToTop(m_ModuleID, mode, m_Image, 0);
        // The flag must be cleared before RaiseOutputImages, which would otherwise treat this
        // image as still behind and not raise its pair.
        im.I_ToBack = 0;
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, m_Image);
        if (!im.I_LabelDirty) RefreshLabelPlacement(0);
        SendOSDText(m_Link, m_ModuleID, m_Image);
    } else {
        if (G_IsSystem_agi) {
            ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
                if (G_Module[link][id].I_Style == 19) return;
                ShowOpenWindows(link, id, sid, this);
                // This module's own byte is left to the link-wide loop below, which also sends the
                // value.
                if (link != m_Link || id != m_ModuleID) {
                    BYTE& overlay = G_Module[link][id].B_OutputState[0];
                    overlay = static_cast<BYTE>((overlay & kOverlayKeep) | 2);
                }
            });
            net.Tessel_Set_FullScreen(m_ModuleID, 255, 0);
            if (g >= 0) G_GroupFullScreen[g] = 0;
        }
        ForEachFoundModule(m_Link, [&](int j) {
            ShowOpenWindows(m_Link, j, m_Output, this);
            SetOverlayMode(m_Link, j, 2);
        });
        // Set before RaiseOutputImages so that, in full screen, it finds this image and raises the
        // other three over it.
        im.I_ToBack = 1;
        net.PLOX_BringToBottom(m_ModuleID, m_Image, 1);
        // The partner takes the top of the pair and the other pair moves to the front: sending
        // image 2 back stores 2, 3 in Slave2 and 1, 0 in B_SlaveSeries.
        SetPairOrder(m, m_Image, partner);
        m.B_SlaveSeries[0] = m_Image < 2 ? 0 : 1;
        m.B_SlaveSeries[1] = m_Image < 2 ? 1 : 0;
        RefreshLabelPlacement(0);
        // The text goes to the partner, which is now the visible top of this pair.
        SendOSDText(m_Link, m_ModuleID, partner);
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
        Redraw();
    }
    if (panel) panel->RefreshPanel();
}

// Acts only while the group is in full screen on a system whose link is in use, the same state in
// which BringToTopTail holds back the clock raise.
void W_ImageWnd::OnBringOverlaysToTop() {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    if (!GroupFullScreen(OutputGroup(m, m_Output)) || G_IsSystem_agi != 1 || G_LinkInUse[m_Link] != 1) return;
    ForEachGroupMember(OutputGroup(m, m_Output), [](int link, int id, int sid) {
        const tmodule& d = G_Module[link][id];
        // Family 15 is tested here because RaiseLayerClock accepts only modules that pass
        // ClockType17.
        if ((d.I_Style & 0x7F) == 15 && (d.B_Clock[sid].ClockFlags & 3) == 3)
            RaiseClockWnd(link, id, sid);
        else
            RaiseLayerClock(link, id, sid);
        if (d.I_Style == 19 && d.B_TEQInNSid[sid] == sid) RaiseTEQMeterWindows(link, id, sid);
    });
}
