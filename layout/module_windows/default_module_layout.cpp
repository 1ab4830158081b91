// A module's default layout over output 0: its open images 2 x 2 (the centred 2 x 2 for Ostrell
// modules), sent and drawn window by window, the older families' stacking sent again.
#include <algorithm>
#include <initializer_list>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_wnd.h"
#include "layout/module_windows.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_panel_fields.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"

namespace {

bool OneOf(int v, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

// Step 4: the open images of output 0 in quarters, in the order they come.
void PlaceInQuarters(int link, int module) {
    tmodule& m = G_Module[link][module];
    const int W = m.B_OutputSize[0].width, mode = m.B_OutputMode[0];
    const int count = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    // Plain sub-type 64 of type 18 takes the centred layout, so only a value with bit 7 set as
    // well, such as 192, gets here and goes without the edge corrections.
    const bool tweaks = !(m.I_Style == 18 && (m.B_SubType & 0x7F) == 64);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        timage& im = m.B_Image[0][i];
        if (!im.I_IsOpen) continue;
        // The fifth window covers the whole output and leaves n alone, so it uses up no quarter.
        if (IsFifthWindow(m, i)) {
            im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0;
            im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 1;
            continue;
        }
        if (W_ImageWnd* wnd = ModuleImageWnd(link, module, 0, i)) wnd->m_IsCropMode = 0;
        im.I_AspectMode &= 0x7F;
        // n counts placed images, not indexes, so closed ones leave no gap: with 0, 2 and 3 open,
        // 2 goes top right and 3 bottom left. A fifth placed image wraps round to the first
        // quarter.
        const int c = n % 2, r = (n / 2) % 2;
        im.I_CropGoalLeftRate = c / 2.0;
        im.I_CropGoalTopRate = r / 2.0;
        im.I_CropGoalRightRate = (c + 1) / 2.0;
        im.I_CropGoalBottomRate = (r + 1) / 2.0;
        if (tweaks && (i & 1)) {
            if (W == 1680 || OneOf(mode, {33, 34})) im.I_CropGoalRightRate += 0.0015;
            // 0.49425287 is 688 / 1392 and 0.49411765 is 672 / 1360, so in the right column the
            // left edge lies 8 pixels before the middle while the right edge stays at 1.
            if (W == 1392 || OneOf(mode, {20, 26, 27, 28})) im.I_CropGoalLeftRate = 0.49425287;
            if (W == 1360 || OneOf(mode, {9, 31})) im.I_CropGoalLeftRate = 0.49411765;
        }
        ++n;
    }
}

// Step 5 for a closed image: its rates collapsed as the family parks a closed window.
void CollapseClosed(timage& im, int family, int W, int H) {
    // Families not listed keep their rates. At 1920 x 1080 a closed window of family 13 shrinks to
    // 2 x 1 pixels, one of family 8 to no width and one line; a size of 0 gives rate 0 instead of
    // a division by zero.
    if (OneOf(family, {3, 4, 6, 7, 10, 12})) {
        im.I_CropGoalLeftRate = im.I_CropGoalTopRate = im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 0;
    } else if (OneOf(family, {8, 9, 11})) {
        im.I_CropGoalLeftRate = im.I_CropGoalTopRate = im.I_CropGoalRightRate = 0;
        im.I_CropGoalBottomRate = H > 0 ? 1.0 / H : 0;
    } else if (OneOf(family, {13, 15, 17, 18})) {
        im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0;
        im.I_CropGoalRightRate = W > 0 ? 2.0 / W : 0;
        im.I_CropGoalBottomRate = H > 0 ? 1.0 / H : 0;
    }
}

} // namespace

// Works in a fixed order: the rates of all images are set first, then each open window takes its
// geometry from them, and stacking comes last because it needs the windows in place. An index out
// of range returns before anything is touched.
void W_ControlWnd::ShowModuleWindows(int module) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || module < 0 || module >= kModuleIDs) return;
    ShowWaitCursor();
    const int remembered = G_V.G_nID;
    const int group = G_CurGroup.current;
    if (group < kMaxGroups && (G_GroupCircular[group] & 1) && m_pOption) {
        CascadeChain chain{};
        m_pOption->GetCircularChain(module, &chain);
    }
    tmodule& m = G_Module[link][module];
    if (remembered >= 0 && remembered < kModuleIDs && G_V.G_nSID >= 0 && G_V.G_nSID < kOutputs)
        RefreshCanvasAndInputStatus(G_Module[link][remembered].B_GroupIndex[G_V.G_nSID]);

    const int type = m.I_Style, family = type & 0x7F, sub = m.B_SubType;
    // Sub-type 64 is centred whatever the stored aspect, which is reset to 0 first; the other
    // sub-types need aspect 1 or 2. The reset stays in the member after the call.
    if (type == 18 && !(sub & 0x80) && (m_TwoByTwoAspect == 1 || m_TwoByTwoAspect == 2 || sub == 64)) {
        if (sub & 0x40) m_TwoByTwoAspect = 0;
        int counter = 0;
        PlaceQuadAroundCentre(module, 0, m_TwoByTwoAspect, &counter);
    } else {
        PlaceInQuarters(link, module);
    }

    const int W = m.B_OutputSize[0].width, H = m.B_OutputSize[0].height;
    const int count = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i) {
        timage& im = m.B_Image[0][i];
        W_ImageWnd* wnd = ModuleImageWnd(link, module, 0, i);
        if (!im.I_IsOpen) CollapseClosed(im, family, W, H);
        // Odd images of family 8 are closed only after the collapse above, so one that was open
        // keeps its quarter's rates in this pass and is skipped below.
        if (family == 8 && (i & 1)) im.I_IsOpen = 0;
        if (wnd) wnd->m_ismoveimage = 0;
        if (!im.I_IsOpen) continue;
        // Overwritten for each open image, so the highest open index remains, even if it has no
        // window.
        G_ModulePanelFields[link][module].I_LastPlacedImage = i;
        if (!wnd) continue;
        wnd->ApplyGeometry(link, module, i, 0, 0, 0);
        if (m_IsDefaultLayout == 1) wnd->RefreshLabelPlacement(0);
        wnd->Redraw();
        wnd->UpdateWindow();
        wnd->Invalidate(TRUE);
    }

    if (family == 8 || family == 9 || family == 11) {
        // The pair sent last ends on top: with B_SlaveSeries[0] at 0 that is the image named by
        // B_WndSeries_Slave2[1], otherwise the one named by B_WndSeries_Slave1[1].
        const int first = m.B_SlaveSeries[0] == 0 ? m.B_WndSeries_Slave1[1] : m.B_WndSeries_Slave2[1];
        const int second = m.B_SlaveSeries[0] == 0 ? m.B_WndSeries_Slave2[1] : m.B_WndSeries_Slave1[1];
        const int mode = m.B_OutputMode[0];
        const int code = mode >= 0 && mode < kOutputModeCount ? G_OutputModeCode[mode] : 0;
        for (int t : {first, second}) {
            if (t < 0 || t >= kImagesPerOutput) continue;
            if (W_ImageWnd* wnd = ModuleImageWnd(link, module, 0, t)) wnd->SendOSDText(link, module, t);
            G_ZOLNet[link].ZOL_BringToTop(module, code, t, 0);
        }
        for (int i = 0; i < count; ++i)
            if (W_ImageWnd* wnd = ModuleImageWnd(link, module, 0, i); wnd && m.B_Image[0][i].I_IsOpen)
                wnd->Invalidate(TRUE);
    }

    if (W_ImageWnd* top = ModuleImageWnd(link, module, 0, m.B_WndTop_ZOL4x[0])) top->BringToTop(1);
    if (m_pOption) {
        // The panel goes back to the module that was current on entry, which need not be the one
        // laid out.
        m_pOption->SelectModule(remembered);
        m_pOption->RefreshPanel();
    }
}
