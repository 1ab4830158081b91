// The factory test's 24p "normal", crop and PC display mode commands.
#include "ctrl_zol/czol_net.h"
#include "current_link.h"
#include "engineering/korvane_test.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/exported_helpers.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr int kMonitorHeight = 1200, kMonitorFrequency = 60, kMonitorBits = 16;

void SetFirstMonitor(int width) {
    monitorinfo info{};
    getmonitor_info(&info);
    Set_Screen(reinterpret_cast<unsigned char*>(info.device[0]), info.rect[0].left, info.rect[0].top, width,
               kMonitorHeight, kMonitorFrequency, kMonitorBits);
}

// Crop on or off for the typed process; only processes 0 to 3 (the module record keeps no flag that
// opens the higher ones).
void Crop(D_KorvaneTest& dialog, int on) {
    dialog.UpdateData(TRUE);
    const int p = dialog.m_nProcess;
    if (p < 0 || p > 3) return;
    G_ZOLNet[G_V.G_nCom].RUV_IsCrop(G_V.G_nID, char(p), char(on), 0);
}

} // namespace

void D_KorvaneTest::OnNormal24p() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    G_COM[link].RUV_Is24p(id, 0);
    const tmodule& m = G_Module[link][id];
    if (m.B_FullScreen[0]) {
        G_ZOLNet[link].Tessel_Set_FullScreen(id, m.B_FullScreenImage[0], 0);
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->ApplyGeometry(link, id, i, 1, 0, 0);
}

void D_KorvaneTest::OnCropOn() {
    Crop(*this, 1);
}

void D_KorvaneTest::OnCropOff() {
    Crop(*this, 0);
}

void D_KorvaneTest::OnMonitor1920x1200() {
    SetFirstMonitor(1920);
}

void D_KorvaneTest::OnMonitor1600x1200() {
    SetFirstMonitor(1600);
}
