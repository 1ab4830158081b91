// The layout restore after an output was re-initialised, and the stacking restore of an output.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/layout_restore.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

namespace {

// Clamps the recorded count to 0..kImagesPerOutput, so the loops bounded by it stay inside the
// image arrays.
int ImageCountOf(const tmodule& m, int output) {
    return std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
}

// Gives null for an image index out of range as well as for an empty slot, so one pointer test is
// enough for callers. The other three indices are not checked and must already be in range.
W_ImageWnd* Window(int link, int id, int output, int image) {
    if (image < 0 || image >= kImagesPerOutput) return nullptr;
    return G_pImageWnd[link][id][output][image];
}

// The top image of a layout to the front: on the module, then its window raised and redrawn.
void RaiseLayoutTop(int link, int id, int top, bool refreshLabel) {
    const tmodule& m = G_Module[link][id];
    G_ZOLNet[link].ZOL_BringToTop(id, OutputModeCodeOf(m, 0), top, 0);
    if (W_ImageWnd* w = Window(link, id, 0, top)) {
        w->BringWindowToTop();
        w->Redraw();
        if (refreshLabel) w->RefreshLabelPlacement(0);
    }
}

} // namespace

// Returns false when none of the three layouts applies, and the caller then goes on with its
// ordinary restore. True means that the panel and the open windows of output 0 have already been
// dealt with.
bool RestoreSpecialLayout(W_ControlWnd& wnd, int link, int id, bool openAllFor1314) {
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const int count = ImageCountOf(m, 0);
    // The style is masked, so 11 and 139 (139 & 0x7F = 11) both pass. The first matching layout
    // wins, and the later tests are not made.
    if (family == 11 && m.I_IsVgaRouterLayout() == 1) {
        for (int i = 0; i < count; ++i)
            if (W_ImageWnd* w = Window(link, id, 0, i)) w->SendLabelSettings();
        RaiseLayoutTop(link, id, m.I_VgaRouterLayoutImage, true);
        G_ZOLNet[link].PLOX_Ali_FadeLevel(id, static_cast<char>(m.I_FadeLevel));
    } else if (m.I_IsFullScreenLayout() == 1) {
        for (int i = 0; i < count; ++i)
            if (W_ImageWnd* w = Window(link, id, 0, i)) w->SendLabelSettings();
        // Image 5 is raised and redrawn like the others, but its label placement is left alone.
        RaiseLayoutTop(link, id, m.I_FullScreenLayoutImage, m.I_FullScreenLayoutImage != 5);
    } else if (m.I_IsSplitScreenLayout() == 1) {
        for (int i = 0; i < count; ++i) {
            const timage& im = m.B_Image[0][i];
            W_ImageWnd* w = Window(link, id, 0, i);
            if ((im.I_Flags & 1) && im.I_IsOpen) {
                if (w) w->RefreshLabelPlacement(0);
            } else if (w) {
                w->SendLabelSettings();
            }
        }
    } else {
        return false;
    }
    if (wnd.m_pOption) wnd.m_pOption->RefreshPanel();
    // Families 13 and 14 get the open command only if the caller asks: the output mode change
    // passes false, the video standard change true.
    if (openAllFor1314 || (family != 13 && family != 14)) G_ZOLNet[link].PLOX_OpenCloseAllImage(id, 1);
    for (int i = 0; i < count; ++i)
        if (W_ImageWnd* w = Window(link, id, 0, i); w && m.B_Image[0][i].I_IsOpen) w->ShowWindow(SW_SHOW);
    return true;
}

void RestorePairLabels(int link, int id, bool onlyOpen) {
    tmodule& m = G_Module[link][id];
    if (!IsFourWindowFamily(m.I_Style)) return;
    for (int i = 0; i < ImageCountOf(m, 0); ++i)
        if (W_ImageWnd* w = Window(link, id, 0, i); w && (m.B_Image[0][i].I_Flags & 1) == 0)
            w->SendLabelSettings();
    // Each row holds the recorded front image and the lower index of its pair, 0/1 or 2/3. A
    // second row of {3, 2} is accepted, while {4, 2} is skipped, which also keeps the B_Image
    // index below valid.
    const int fronts[2][2] = {{m.B_WndSeries_Slave1[1], 0}, {m.B_WndSeries_Slave2[1], 2}};
    for (const auto& [front, low] : fronts) {
        if (front != low && front != low + 1) continue;
        W_ImageWnd* w = Window(link, id, 0, front);
        const timage& im = m.B_Image[0][front];
        // onlyOpen and I_LabelDirty hold back the placement refresh only; the OSD text is sent for
        // the front image in either case.
        if (w && im.I_LabelDirty != 1 && (!onlyOpen || im.I_IsOpen)) w->RefreshLabelPlacement(0);
        if (w) w->SendOSDText(link, id, front);
    }
}

// Works in two stages: with device set, the recorded stacking is sent to the module first; the
// windows on screen are then shown and raised in both cases.
void W_ControlWnd::RestoreImageOrder(BOOL device, int link, int id, int subID) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || subID < 0 || subID >= kOutputs)
        return;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    const bool fourWindow = IsFourWindowFamily(m.I_Style);
    const int code = OutputModeCodeOf(m, 0);
    // True only while the output is in full screen and at least one of its images is marked to the
    // back.
    auto toBackInFullScreen = [&](int output) {
        if (!m.B_FullScreen[output]) return false;
        for (int i = 0; i < ImageCountOf(m, output); ++i)
            if (m.B_Image[output][i].I_ToBack) return true;
        return false;
    };
    // 1.
    if (device) {
        if (fourWindow && toBackInFullScreen(subID)) SendPairOrder(net, id, code, m, true);
        for (int i = 0; i < ImageCountOf(m, subID); ++i) {
            timage& first = m.B_Image[0][i];
            if (fourWindow && first.I_IsFullScreen) {
                first.I_IsFullScreen = 0;
                m_bResetting = 1;
                if (W_ImageWnd* w = Window(link, id, 0, i)) w->ApplyFullScreenState(1);
                m_bResetting = 0;
                if (first.I_ToBack) {
                    net.PLOX_BringToBottom(id, i, 1);
                    first.I_ToBack = 1;
                }
            }
            if (!m.B_Image[subID][i].I_IsOpen) net.ZOL_HideVideo(id, i, m.B_VideoStandard[subID], 0);
        }
        // Asked after the loop, so it sees the full-screen state that the loop left behind.
        if (fourWindow && !toBackInFullScreen(0)) SendPairOrder(net, id, code, m, true);
    }
    // 2.
    for (int i = 0; i < ImageCountOf(m, subID); ++i)
        if (W_ImageWnd* w = Window(link, id, subID, i); w && m.B_Image[subID][i].I_IsOpen)
            w->ShowWindow(SW_SHOW);
    // Has to follow the loop above, which may just have shown the window of image 4.
    if (m.I_Style == 18 && (m.B_DVIFullScreen & 1) && (m.B_SubType & 0x80))
        if (W_ImageWnd* w = Window(link, id, 0, 4)) w->ShowWindow(SW_HIDE);
    if (fourWindow) {
        if (W_ImageWnd* w = Window(link, id, subID, 0)) w->RaiseOutputImages(link, id, 0, 1);
    } else if (m.I_Style != 19) {
        // The output raised is the currently selected one, clamped to a valid index; a bad top
        // image index ends as null in Window().
        const int sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
        if (W_ImageWnd* w = Window(link, id, sid, m.B_WndTop_ZOL4x[sid])) w->BringToTop(1);
    }
}
