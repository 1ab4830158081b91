// The partners of a to-back image of output 0 in full screen, raised above it.
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "optionpanel/option_panel.h"
#include "selection_support.h"

using namespace selection;

// Raises the windows that belong above the first to-back image of output 0 in full screen: first
// its pair partner, then the other pair in recorded order. FALSE tells callers to skip their own
// pair raise. TRUE means nothing was done here, as with an invalid selection or type 19.
BOOL D_Option::RaiseFullScreenLayers(int) {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (!ValidModule(link, id)) return TRUE;
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19 || !m.B_FullScreen[0]) return TRUE;
    int found = -1;
    for (int i = 0; i < Images(m, 0) && found < 0; ++i)
        if (m.B_Image[0][i].I_ToBack) found = i;
    if (found < 0) return TRUE;
    auto raise = [&](int image) {
        if (image >= 0 && image < kImagesPerOutput) RaiseAndRedraw(G_pImageWnd[link][id][0][image]);
    };
    const int* series = nullptr;
    switch (found) {
    case 0:
        raise(1), series = m.B_WndSeries_Slave2;
        break;
    case 1:
        raise(0), series = m.B_WndSeries_Slave2;
        break;
    case 2:
        raise(3), series = m.B_WndSeries_Slave1;
        break;
    case 3:
        raise(2), raise(1), series = m.B_WndSeries_Slave1;
        break;
    default:
        break;
    }
    // Entry 1 is raised last and so ends on top; raise ignores indices outside the table.
    if (series) raise(series[0]), raise(series[1]);
    return FALSE;
}
