// The factory test's image commands: Open All Image re-places and shows the image windows of every
// module on the current link; Adj 0 to default puts image 0's picture adjustment back.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "ctrl_zol/czol_net.h"
#include "engineering/korvane_test.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "platform/input.h"
#include "startup/detection_state.h"

namespace {

// Works on the image windows and picture settings of modules on the current link. Opening runs in
// two passes over the found modules: the first places the open images and raises them on the
// module, the second shows or hides the windows to match. The adjustment reset sends fixed values
// for image 0 of the current module only, with a height worked out from its crop rates.
constexpr UINT kBusyCursor = 186;
constexpr int kBrightness = 128, kContrast = 64, kSaturation = 64, kHue = 0;

} // namespace

void D_KorvaneTest::OnOpenAllImage() {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return;
    CZOL_Net& net = G_ZOLNet[link];
    ForEachFoundModule(link, [&](int id) {
        SetCursor(LoadAppCursor(kBusyCursor));
        if (G_pControlWnd) G_pControlWnd->LoadGroupLayout(link, id);
        tmodule& m = G_Module[link][id];
        // The stored mode is clamped because it indexes the code table.
        const int mode = G_OutputModeCode[std::clamp(m.B_OutputMode[0], 0, kOutputModeCount - 1)];
        for (int i = 0; i < 4; ++i) {
            timage& image = m.B_Image[0][i];
            // On family 8 images 1 and 3 are marked closed, so the second pass hides their
            // windows.
            if ((m.I_Style & 0x7F) == 8 && i % 2) image.I_IsOpen = 0;
            W_ImageWnd* w = G_pImageWnd[link][id][0][i];
            if (!w) continue;
            w->m_ismoveimage = 0;
            if (!image.I_IsOpen) continue;
            // Overwritten for each open image with a window, so the highest one stays on top: with
            // 0 and 2 open, it ends as 2.
            m.B_WndTop_ZOL4x[0] = i;
            w->ApplyGeometry(link, id, i, 0, 0, 0);
            net.ZOL_BringToTop(id, mode, i, 0);
            w->Redraw();
            w->Invalidate();
            w->UpdateWindow();
        }
    });
    ForEachFoundModule(link, [&](int id) {
        for (int i = 0; i < 4; ++i)
            if (W_ImageWnd* w = G_pImageWnd[link][id][0][i])
                w->ShowWindow(G_Module[link][id].B_Image[0][i].I_IsOpen ? SW_SHOW : SW_HIDE);
        if (G_pControlWnd) G_pControlWnd->RaiseGroupWindows(id, 1);
    });
}

void D_KorvaneTest::OnAdjToDefault() {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    const tmodule& m = G_Module[link][id];
    const timage& image = m.B_Image[0][0];
    RECT rect{};
    ModuleRateToRect(link, id, image.I_CropGoalLeftRate, image.I_CropGoalTopRate, image.I_CropGoalRightRate,
                     image.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &rect);
    const int family = m.I_Style & 0x7F;
    // A label takes height from the picture only when flag bit 0 is set on family 13 or 14; a
    // 600-high rectangle with a 20-high label sends 580.
    const int label = (image.I_Flags & 1) && (family == 13 || family == 14)
                          ? LabelHeight(G_LabelFontHeight, image.I_LabelSize & 0x07)
                          : 0;
    G_ZOLNet[link].Tessel_Set_VideoAdj(id, 0, image.I_Source, m.B_VideoStandard[0], kBrightness, kContrast,
                                       kSaturation, kHue, 0, (rect.bottom - rect.top) - label, 0);
}
