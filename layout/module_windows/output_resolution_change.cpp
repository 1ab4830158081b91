// Everything of one output re-placed after its resolution changed.
#include <algorithm>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/satellite_windows.h"
#include "imagewnd/image_wnd.h"
#include "layout/module_windows.h"
#include "layout/output_geometry.h"
#include "layout/relayout_control_window.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/output_meters.h"

namespace {

// The window moved and redrawn on the canvas only.
void MoveWithoutSending(int link, int module, int output, int image) {
    W_ImageWnd* wnd = ModuleImageWnd(link, module, output, image);
    if (!wnd) return;
    // The earlier value is saved and put back rather than reset to 0, so a caller that had already
    // set the flag still finds it set afterwards.
    const int saved = wnd->m_CanvasOnly;
    wnd->m_CanvasOnly = 1;
    wnd->ApplyGeometry(link, module, image, 0, output, 0);
    wnd->m_CanvasOnly = saved;
}

} // namespace

// The derivation runs first because it rewrites the stored canvas rectangle and the size limits;
// the control window, the image windows and the clock then follow from the new values. Link 0 is
// rejected along with out-of-range indexes.
void ApplyOutputResolutionChange(int link, int module, int output) {
    if (link < 1 || link >= kLinkSlots || module < 0 || module >= kModuleIDs || output < 0 ||
        output >= kOutputs)
        return;
    // The 0 for keep makes the derivation look the output size up again from the mode index
    // instead of holding the old one.
    DeriveOutputGeometry(link, module, 0, output);
    if (G_pControlWnd) RelayoutControlWindow(G_pControlWnd, link, module, 255, 0, 0, output);

    tmodule& m = G_Module[link][module];
    // The family drops bit 0x80, so styles 15 and 143 both belong to family 15, while a test on
    // type matches one exact style.
    const int type = m.I_Style, family = type & 0x7F;
    const int count = std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
    const bool fullScreen = m.B_FullScreen[output] != 0;
    if (type == 19) RescaleOutputMeters(link, module, output);
    if (family == 15 || family == 16 || type == 18 || type == 20) {
        for (int i = 0; i < count; ++i)
            if (m.B_Image[output][i].I_IsOpen && !fullScreen) MoveWithoutSending(link, module, output, i);
    } else if (type == 17) {
        // Type 17 is walked from the last layer entry to the first, and an entry is range-checked
        // before it indexes the image table.
        for (int k = count - 1; k >= 0; --k)
            if (m.B_LayerOrder[k] < kImagesPerOutput && m.B_Image[output][m.B_LayerOrder[k]].I_IsOpen &&
                !fullScreen)
                MoveWithoutSending(link, module, output, m.B_LayerOrder[k]);
    }
    if (family == 15) {
        const RECT& r = m.B_CanvasRect[output];
        const BYTE time[3] = {};
        if (W_ClockWnd* clock = G_pClockWnd[link][module][output])
            clock->Reposition(r.Width() - G_HorzMargin, r.Height() - G_VertMargin, 0, 0, time);
    }
    if (type != 19)
        for (int i = 0; i < count; ++i)
            if (W_ImageWnd* wnd = ModuleImageWnd(link, module, output, i)) wnd->Invalidate(TRUE);
    if (G_ProductMode == 2 || G_ProductMode == 3 || !G_pControlWnd) return;
    if (W_ModuleLayoutWnd* layout = G_pControlWnd->m_pModuleLayoutWnd) {
        layout->SelectModule(link, module);
        layout->Invalidate(TRUE);
    }
}
