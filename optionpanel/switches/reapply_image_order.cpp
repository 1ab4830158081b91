// After a preset load: the stacking of the two image pairs of the four-window families sent again.
#include "imagewnd/stacking/stacking_support.h"
#include "optionpanel/option_panel.h"
#include "selection_support.h"

using namespace selection;

void D_Option::ReapplyImageOrder() {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (!ValidModule(link, id)) return;
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    if (family != 8 && family != 9 && family != 11) return;
    const int code = StackModeCode(m, 0);
    CZOL_Net& net = G_ZOLNet[link];
    // The other image of the pair first, then the recorded one on top.
    auto pair = [&](int top, int first) {
        if (top != first && top != first + 1) return;
        net.ZOL_BringToTop(id, code, top == first ? first + 1 : first, 0);
        net.ZOL_BringToTop(id, code, top, 0);
    };
    if (m.B_SlaveSeries[0] == 0) {
        pair(m.B_WndSeries_Slave1[1], 0);
        pair(m.B_WndSeries_Slave2[1], 2);
    } else if (m.B_SlaveSeries[1] == 0) {
        pair(m.B_WndSeries_Slave2[1], 2);
        pair(m.B_WndSeries_Slave1[1], 0);
    }
}
