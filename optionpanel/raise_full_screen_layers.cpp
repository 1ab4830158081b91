// The partners of an image of output 0 that lies behind the others in full screen, raised over it.
#include "image_switch_support.h"
#include "imagewnd/image_wnd.h"
#include "optionpanel/option_panel.h"
#include "panel_rules.h"

// Looks up the first image of output 0 flagged to the back and brings its partners up one after
// another, so the window raised last ends uppermost. With image 2 at the back, image 3 comes
// first, then the two Slave1 entries. An image without a window is passed over. Returns 1 for type
// 19, no full screen or no flagged image, and 0 otherwise, even from image 4 up, where nothing is
// raised.
BOOL D_Option::RaiseFullScreenLayers(int) {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19 || m.B_FullScreen[0] != 1) return 1;
    const int count = panel_rules::ImageCount(m, 0);
    int back = -1;
    for (int i = 0; i < count && back < 0; ++i)
        if (m.B_Image[0][i].I_ToBack) back = i;
    if (back < 0) return 1;
    auto raise = [&](int image) {
        if (W_ImageWnd* w = image_switch::Window(link, id, 0, image)) {
            w->BringWindowToTop();
            w->Redraw();
        }
    };
    switch (back) {
    case 0:
    case 1:
        raise(back ^ 1);
        raise(m.B_WndSeries_Slave2[0]);
        raise(m.B_WndSeries_Slave2[1]);
        break;
    case 2:
        raise(3);
        raise(m.B_WndSeries_Slave1[0]);
        raise(m.B_WndSeries_Slave1[1]);
        break;
    case 3:
        raise(2);
        raise(1);
        raise(m.B_WndSeries_Slave1[0]);
        raise(m.B_WndSeries_Slave1[1]);
        break;
    default:
        break;
    }
    return 0;
}
