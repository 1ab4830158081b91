// Settings > System Parameter > All Labels: every label of every group member on or off.
#include <algorithm>
#include <cstring>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/system_walks.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/labels/label_off.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "startup/detection_state.h"
#include "startup/output_resolutions.h"

namespace {

// For a type-17 module with this board code, AllLabelsOff clears the label bit alone and keeps the
// other image flags.
constexpr WORD kLabelKeepsTagBits = 0x6730;

// These families take their own path in both directions: SendOSDText when labels go on,
// SwitchOffPLOXLabel when they go off.
bool OldOSDFamily(int family) {
    return family == 8 || family == 9 || family == 11;
}

bool ClockCapable(int link, int id) {
    const int family = G_Module[link][id].I_Style & 0x7F;
    return family == 15 || family == 16 || ClockType17(link, id);
}

// Null means either an image number out of range or no window, so callers may pass stored numbers
// such as B_WndTop_ZOL4x unchecked. Link, ID and sub-ID must already be valid.
W_ImageWnd* ImageWnd(int link, int id, int sid, int image) {
    if (image < 0 || image >= kImagesPerOutput) return nullptr;
    return G_pImageWnd[link][id][sid][image];
}

// The images of output sid in the order of the label pass: 0 to n - 1, type 17 from the bottom of
// its layer order; type 18 leaves out image 4 and type 19 has none.
template <class F> void ForEachLabelImage(const tmodule& m, int sid, const BYTE (&order)[8], F visit) {
    if (m.I_Style == 19) return;
    // The count is also limited to the eight entries of the order array, since type 17 indexes it
    // with n - 1 - k.
    const int n = std::clamp<int>(m.B_ImageCount[sid], 0, std::min<int>(kImagesPerOutput, sizeof order));
    for (int k = 0; k < n; ++k) {
        if (m.I_Style == 18 && k == 4) continue;
        // With three images type 17 visits order[2], order[1] and order[0]; the other types visit
        // 0, 1 and 2. An order entry past the image limit is skipped below.
        const int image = m.I_Style == 17 ? order[n - 1 - k] : k;
        if (image < kImagesPerOutput) visit(image);
    }
}

// EnableLabel on each analog meter window of the output, as many as its header counts.
void EnableMeterLabels(int link, int id, int sid, BOOL on) {
    // The first window carries the header with the count, so without it no meter of the output is
    // touched.
    const AnalogMeterWindow* first = G_pTEQMeterWnd[link][id][sid][0].get();
    if (!first) return;
    // The count is stored high byte first: bytes 0 and 3 mean three windows. A count of zero is
    // raised to one, because the first window is known to exist.
    const int n = std::clamp((first->m_PresetHeader[9] << 8) | first->m_PresetHeader[10], 1, kTEQMaxWindows);
    for (int w = 0; w < n; ++w)
        if (AnalogMeterWindow* meter = G_pTEQMeterWnd[link][id][sid][w].get()) meter->EnableLabel(on);
}

// The clock label of output sid: the box is placed again on the canvas and sent.
void RepositionClock(int link, int id, int sid) {
    // Callers change ClockLabelFlags before this call. An output without a clock window is
    // skipped.
    W_ClockWnd* wnd = G_pClockWnd[link][id][sid];
    if (!wnd) return;
    const tmodule& m = G_Module[link][id];
    const RECT& r = m.B_CanvasRect[sid];
    const BYTE time[3] = {0, 0, 0};
    // The size passed is the canvas less its odd pixels and the margin: 800 wide with 3 odd pixels
    // and a margin of 10 gives 787.
    wnd->Reposition(r.right - r.left - m.B_CanvasOddWidth[sid] - G_HorzMargin,
                    r.bottom - r.top - m.B_CanvasOddHeight[sid] - G_VertMargin, 1, 0, time);
}

// The label of the image a special layout shows, placed over its window rates.
void SendLayoutLabels(int link, int id) {
    tmodule& m = G_Module[link][id];
    // The label goes out for an image of output 0, whichever sub-ID the caller is working on. The
    // two layouts are tested independently of each other.
    auto send = [&](int j) {
        W_ImageWnd* wnd = ImageWnd(link, id, 0, j);
        if (!wnd) return;
        const timage& im = m.B_Image[0][j];
        RECT r{};
        ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &r);
        wnd->SendLabel(r);
        wnd->Invalidate(TRUE);
    };
    if (m.I_IsFullScreenLayout()) send(m.I_FullScreenLayoutImage);
    if (m.I_IsVgaRouterLayout()) send(m.I_VgaRouterLayoutImage);
}

// While the selected module's group shows behind its full screen: the members' windows shown by
// their open state and the full-screen window raised in its layer, then the type-17 clocks on top.
void RepairBehindTheGroup() {
    // The selection is checked as a whole before it indexes the module table. With nothing valid
    // selected there is nothing to repair.
    const int link = G_V.G_nCom, id = G_V.G_nID, cur = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || cur < 0 || cur >= kOutputs) return;
    const int g = G_Module[link][id].B_GroupIndex[cur];
    if (g >= kMaxGroups || G_GroupLayoutFullScreen[g] != 1 || g != G_CurGroup.current) return;
    ForEachGroupMember(g, [](int l, int mid, int s) {
        const tmodule& m = G_Module[l][mid];
        if (m.I_Style == 19) return;
        for (int k = 0; k < kImagesPerOutput; ++k) {
            W_ImageWnd* wnd = ImageWnd(l, mid, s, k);
            if (!wnd) continue;
            const bool open = m.B_Image[s][k].I_IsOpen == 1;
            // In product mode 1 the image in the third place of the layer order stays hidden even
            // when open. In a mode other than 0, 1 and 2 each window is hidden.
            const bool show = open && (G_ProductMode == 0 || G_ProductMode == 2 ||
                                       (G_ProductMode == 1 && k != m.B_LayerOrder[2]));
            wnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
        }
        if (m.B_FullScreen[s] == 1)
            if (W_ImageWnd* wnd = ImageWnd(l, mid, s, m.B_FullScreenImage[s])) wnd->RaiseInLayerOrder(0);
    });
    // A second walk is needed because a full-screen window raised for a later member could cover a
    // clock raised for an earlier one.
    ForEachGroupMember(g, [](int l, int mid, int s) {
        if (ClockType17(l, mid) && G_pClockWnd[l][mid][s]) G_pClockWnd[l][mid][s]->BringWindowToTop();
    });
}

} // namespace

// Images whose label is already on keep their flags and are merely redrawn. The steps after the
// image walk run for them too: meters, old OSD text, layout labels, top window and clock label.
void W_ControlWnd::AllLabelsOn(int link, int id, int sid) {
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const bool special = m.I_IsFullScreenLayout() || m.I_IsVgaRouterLayout();
    BYTE order[8];
    // The walk follows a copy, so a change of the layer order during a visit cannot skip or repeat
    // an image.
    std::memcpy(order, m.B_LayerOrder, sizeof order);
    // Images of other types pass through the walk with flags and windows untouched.
    const bool handled = family == 8 || family == 9 || family == 11 || (family >= 13 && family <= 16) ||
                         m.I_Style == 17 || m.I_Style == 18 || m.I_Style == 20;
    ForEachLabelImage(m, sid, order, [&](int image) {
        if (!handled) return;
        timage& im = m.B_Image[sid][image];
        W_ImageWnd* wnd = ImageWnd(link, id, sid, image);
        if (!(im.I_Flags & 1)) {
            // On family 8 an odd-numbered image gets no label: its flags are wiped, while the even
            // ones get the label bit.
            if (family == 8 && (image & 1)) {
                im.I_Flags = 0;
                im.I_LabelDirty = 0;
            } else {
                im.I_Flags |= 1;
                // The label is marked dirty just for an open image.
                im.I_LabelDirty = im.I_IsOpen == 1 ? 1 : 0;
            }
            if (wnd && !special) {
                // The layer order is saved around the refresh and written back, so switching
                // labels on cannot restack the images.
                BYTE kept[8];
                std::memcpy(kept, m.B_LayerOrder, sizeof kept);
                // In product mode 2 the refresh runs with this flag raised. It has to drop again
                // straight after, or it would still be up for the steps that follow.
                if (G_ProductMode == 2) m_NoDeviceIO = 1;
                wnd->RefreshLabelPlacement(0);
                if (G_ProductMode == 2) m_NoDeviceIO = 0;
                std::memcpy(m.B_LayerOrder, kept, sizeof kept);
            }
        }
        if (wnd) wnd->Invalidate(TRUE);
    });
    if (m.I_Style == 19) {
        // A sub-ID whose entry names another sub-ID leaves here, so the meters are switched once,
        // by the sub-ID that names itself.
        if (m.B_TEQInNSid[sid] != sid) return;
        EnableMeterLabels(link, id, sid, TRUE);
    }
    if (!special && !m.I_IsSplitScreenLayout()) {
        if (OldOSDFamily(family)) {
            // The old families work on the images of output 0 and send text for the two slave
            // images alone.
            const int n = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
            for (int k = 0; k < n; ++k)
                if (k == m.B_WndSeries_Slave1[1] || k == m.B_WndSeries_Slave2[1])
                    if (W_ImageWnd* wnd = ImageWnd(link, id, 0, k)) wnd->SendOSDText(link, id, k);
        }
        if (m.I_Style != 19)
            for (int k = 0; k < kImagesPerOutput; ++k)
                if (W_ImageWnd* wnd = ImageWnd(link, id, sid, k)) wnd->Invalidate(TRUE);
    }
    SendLayoutLabels(link, id);
    if (m.I_Style < 255 && !OldOSDFamily(family))
        if (W_ImageWnd* wnd = ImageWnd(link, id, sid, m.B_WndTop_ZOL4x[sid]))
            wnd->BringToTop(m.I_Style == 17 ? 0 : 1);
    if (ClockCapable(link, id)) {
        BYTE& flags = m.B_Clock[sid].ClockLabelFlags;
        // Newer family-15 firmware keeps the other label bits: 0x06 becomes 0x07. For the rest the
        // byte is overwritten and becomes 0x01.
        flags = family == 15 && ModuleBIOSDate(link, id) > 0x20060101u ? flags | 1 : 1;
        RepositionClock(link, id, sid);
    }
}

void W_ControlWnd::AllLabelsOff(int link, int id, int sid) {
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    BYTE order[8];
    std::memcpy(order, m.B_LayerOrder, sizeof order);
    ForEachLabelImage(m, sid, order, [&](int image) {
        timage& im = m.B_Image[sid][image];
        W_ImageWnd* wnd = ImageWnd(link, id, sid, image);
        // This branch does not look at the label bit, so the off step runs for each image, even
        // one whose label is already off.
        if (OldOSDFamily(family)) {
            SwitchOffPLOXLabel(link, id, image, im);
            if (wnd) wnd->Invalidate(TRUE);
            return;
        }
        const bool handled =
            (family >= 13 && family <= 16) || m.I_Style == 17 || m.I_Style == 18 || m.I_Style == 20;
        if (!handled || !(im.I_Flags & 1)) return;
        // The flags are changed before SendLabelSettings, so the window works from the new state.
        im.I_LabelDirty = 0;
        im.I_Flags &= ~1;
        if (m.I_Style == 17 && m.B_BoardCode != kLabelKeepsTagBits) im.I_Flags = 0;
        if (G_ProductMode == 2) m_NoDeviceIO = 1;
        if (wnd) wnd->SendLabelSettings();
        if (G_ProductMode == 2) m_NoDeviceIO = 0;
        if (wnd) wnd->Invalidate(TRUE);
    });
    if (m.I_Style == 19)
        if (W_ImageWnd* wnd = ImageWnd(link, id, sid, m.B_WndTop_ZOL4x[sid])) wnd->BringToTop(1);
    if (ClockCapable(link, id)) {
        // Bit 0 alone is cleared, so the remaining label settings are there when the label comes
        // back.
        m.B_Clock[sid].ClockLabelFlags &= 0xFE;
        RepositionClock(link, id, sid);
    }
    if (m.I_Style == 19 && m.B_TEQInNSid[sid] == sid) EnableMeterLabels(link, id, sid, FALSE);
}

void W_ControlWnd::SetAllLabels(bool on) {
    ShowWaitCursor();
    PanelBracket bracket;
    // The selection is noted before the walk, so the option panel can be set back to the same
    // module and sub-ID at the end.
    const int id = G_V.G_nID, sid = G_V.G_nSID;
    G_IsUseOSD = on ? 1 : 0;
    const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    for (int g = 0; g < groups; ++g) {
        if (G_GroupHeader.memberCount[g] > 0) RefreshCanvasAndInputStatus(g);
        // The busy mark covers just the member walk and is down again before the next group is
        // refreshed.
        m_IsGroupBusy = 1;
        ForEachGroupMember(g, [this, on](int link, int mid, int s) {
            if (on)
                AllLabelsOn(link, mid, s);
            else
                AllLabelsOff(link, mid, s);
        });
        m_IsGroupBusy = 0;
    }
    if (id >= 0 && id < kModuleIDs) ReadBackActiveAreas(G_V.G_nCom, id);
    // This comes after the last group, since the member steps raise windows and would disturb the
    // stacking again.
    RepairBehindTheGroup();
    if (on) HideClocksBeforeCurrentInFullScreen();
    if (m_pOption) {
        // The panel counts modules from one, so ID 0 is selected as 1.
        m_pOption->SelectModuleID(id + 1);
        m_pOption->SelectSubID(sid, 1);
    }
    ShowChainOfCurrentGroup();
}

void W_ControlWnd::OnAllLabelsOn() {
    SetAllLabels(true);
}

void W_ControlWnd::OnAllLabelsOff() {
    SetAllLabels(false);
}
