// Command 1167: every module's image labels off, or on again, on every online link.
#include <algorithm>

#include "imagewnd/image_wnd.h"
#include "imagewnd/labels/label_off.h"
#include "moduledb/helpers.h"
#include "optionpanel/option_panel.h"
#include "platform/input.h"
#include "selection_support.h"
#include "startup/detection_state.h"
#include "startup/output_resolutions.h"

using namespace selection;

namespace {

constexpr UINT kWaitCursor = 186;
constexpr int kTEQ = 19;

bool IsPLOX(int family) {
    return family == 8 || family == 9 || family == 11;
}
bool IsLabelFamily(int family) {
    return IsPLOX(family) || family == 13 || family == 14 || family == 15 || family == 18;
}

W_ImageWnd* Wnd(int link, int id, int i) {
    return G_pImageWnd[link][id][0][i];
}
void InvalidateWnd(W_ImageWnd* w) {
    if (w && w->GetSafeHwnd()) w->Invalidate();
}

// Works on output 0. The PLOX families are switched off without a look at the flag; the other
// label families are touched only while bit 0 of I_Flags is set, so a label that is already off
// sends nothing.
void LabelsOff(int link, int id) {
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    for (int i = 0; i < Images(m, 0); ++i) {
        timage& im = m.B_Image[0][i];
        W_ImageWnd* w = Wnd(link, id, i);
        if (IsPLOX(family)) {
            SwitchOffPLOXLabel(link, id, i, im);
            InvalidateWnd(w);
        } else if (IsLabelFamily(family) && (im.I_Flags & 1)) {
            im.I_Flags = 0;
            im.I_LabelDirty = 0;
            if (w) w->SendLabelSettings();
            InvalidateWnd(w);
        }
    }
}

// The label of one image of a layout sent at its rectangle in output pixels.
void SendLayoutLabel(int link, int id, int image) {
    // The layout's image number comes straight from the module, so one outside the window table
    // ends here and nothing is sent.
    if (image < 0 || image >= kImagesPerOutput) return;
    W_ImageWnd* w = Wnd(link, id, image);
    if (!w) return;
    const tmodule& m = G_Module[link][id];
    const timage& im = m.B_Image[0][image];
    RECT r{};
    ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &r);
    w->SendLabel(r);
    InvalidateWnd(w);
}

// While the router or full-screen layout is active, the loop only sets the fields and invalidates
// the windows; the layout's one image then gets its label at the end, at its own rectangle.
void LabelsOn(int link, int id) {
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    if (!IsLabelFamily(family)) return;
    const bool router = m.I_IsVgaRouterLayout() != 0, third = m.I_IsFullScreenLayout() != 0;
    for (int i = 0; i < Images(m, 0); ++i) {
        timage& im = m.B_Image[0][i];
        W_ImageWnd* w = Wnd(link, id, i);
        // Closed images and labels that are already on keep their fields and are only invalidated.
        if (im.I_IsOpen && !(im.I_Flags & 1)) {
            // In family 8 the odd images stay without a label: images 0 and 2 get 1, images 1 and
            // 3 get 0.
            const BYTE on = family == 8 && (i & 1) ? 0 : 1;
            im.I_Flags = on;
            im.I_LabelDirty = on;
            if (!router && !third && w) w->RefreshLabelPlacement(0);
        }
        InvalidateWnd(w);
    }
    const tmodule& cur = G_Module[G_V.G_nCom][G_V.G_nID];
    if (!m.I_IsSplitScreenLayout() && !router && !third && IsPLOX(cur.I_Style & 0x7F)) {
        for (int i = 0; i < Images(m, 0); ++i)
            if (i == m.B_WndSeries_Slave1[1] || i == m.B_WndSeries_Slave2[1])
                if (Wnd(link, id, i)) Wnd(link, id, i)->SendOSDText(link, id, i);
        for (int i = 0; i < Images(m, 0); ++i)
            InvalidateWnd(Wnd(link, id, i));
    }
    if (third) SendLayoutLabel(link, id, m.I_FullScreenLayoutImage);
    if (router) SendLayoutLabel(link, id, m.I_VgaRouterLayoutImage);
}

} // namespace

void D_Option::OnToggleAllOSD() {
    SetCursor(LoadAppCursor(kWaitCursor));
    DisablePanel();
    // Flipped once before the loop, so every module follows the same new value instead of toggling
    // its own state.
    G_IsUseOSD = G_IsUseOSD ? 0 : 1;
    // The last listed link bounds the loop: with the list {1, 3} it runs from 1 to 3 and passes
    // over link 2 if that is offline. An empty list gives 0, and no link is visited.
    const int last = G_LinkCount > 0 ? G_LinkList[std::min(G_LinkCount, kLinkSlots) - 1] : 0;
    for (int link = 1; link <= last && link < kLinkSlots; ++link) {
        if (!G_ZOLNet[link].IsOnline()) continue;
        ForEachFoundModule(link, [&](int id) {
            tmodule& m = G_Module[link][id];
            if (m.I_Style == kTEQ || m.I_Style == 255) return;
            if (G_IsUseOSD)
                LabelsOn(link, id);
            else
                LabelsOff(link, id);
            // The PLOX families are finished here; only the others have their top image raised
            // again.
            if (IsPLOX(m.I_Style & 0x7F)) return;
            // The raise uses the output selected in the panel, while the labels above belong to
            // output 0. An index outside the image count, such as -1, raises nothing.
            const int out = Output(G_V.G_nSID), top = m.B_WndTop_ZOL4x[out];
            if (top >= 0 && top < Images(m, out))
                if (W_ImageWnd* w = G_pImageWnd[link][id][out][top]) w->BringToTop(1);
        });
    }
    RefreshPanel();
}
