// Settings > Reconnect (Network) and Reconnect (COM Port): the link restored, every module read
// again and the group reset; and the reload of a module's "Latest" from its PC copy.
#include <algorithm>
#include <cstdio>
#include <string>

#include "controlwnd/control_wnd.h"
#include "controlwnd/latest_copy.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_file_image.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/user_dialogs.h"
#include "startup/command_log.h"
#include "startup/connection_mode.h"
#include "startup/detection_state.h"
#include "startup/discovery.h"

namespace {

// Every online link's modules and their present sub-IDs read back from the modules, each on its own
// link as the current one, then the group reset.
void RereadEveryModule(W_ControlWnd& wnd) {
    const int current = G_V.G_nCom;
    for (int link = 1; link <= G_LinkScanCount && link < kLinkSlots; ++link) {
        if (!G_ZOLNet[link].IsOnline()) continue;
        G_V.G_nCom = link;
        ForEachFoundModule(link, [&](int id) {
            const tmodule& m = G_Module[link][id];
            for (int sid = 0; sid < std::min<int>(m.B_SubIdCount, kOutputs) && (m.B_SubIdMask >> sid & 1);
                 ++sid)
                wnd.ReadModuleFileList(id, sid);
        });
    }
    G_V.G_nCom = current;
    wnd.OnGroupReset();
}

} // namespace

void W_ControlWnd::OnReconnectNetwork() {
    const int current = G_V.G_nCom;
    if (current < 1 || current >= kLinkSlots) return;
    CWaitCursor wait;
    m_bReconnecting = 1;
    // The current link, and every other network link that is lost (one the watchdog gave up on).
    bool any = false;
    for (int link = 1; link < kLinkSlots; ++link) {
        const std::string address = G_LinkAddressText[link];
        if (link != current && (address.empty() || G_ZOLNet[link].IsOnline() || link > G_LinkScanCount))
            continue;
        FreeIPTable({&G_LinkIP[link], 1});
        if (!G_ZOLNet[link].ReConnect(G_LinkIP[link], address.c_str())) continue;
        if (link < 15 && G_pCommandStates[link])
            G_ZOLNet[link].SetTrace_m_hWnd(G_pCommandStates[link]->GetSafeHwnd());
        any = true;
    }
    if (any) RereadEveryModule(*this);
    m_bReconnecting = 0;
    // A reconnect that failed after closing the link posts no link event: the caption follows the link.
    if (m_pOption) m_pOption->UpdateTitle();
}

void W_ControlWnd::OnReconnectCOMPort() {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return;
    CWaitCursor wait;
    char baud = static_cast<char>(G_LinkBaudIndex[link]);
    unsigned char reply[64] = {};
    if (!G_ZOLNet[link].ReconnectZOL(link, &baud, reply, G_SerialOptions, nullptr))
        MessageBoxStr("ReConnect Error", "Error", 0);
    if (m_pOption) m_pOption->UpdateTitle();
    RereadEveryModule(*this);
}

void W_ControlWnd::ReloadLatestFromPC(int link, int id) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    tmodule& m = G_Module[link][id];
    if (std::FILE* f = std::fopen(LatestCopyPath(link, id).c_str(), "rb")) {
        const size_t n = std::fread(G_PresetFileImage, 1, kPresetFileImageSize - 1, f);
        G_PresetFileImage[n] = 0;
        DecodePresetZOL4(link, id);
        UpdataLoadIDImageData_ZOL4(link, id);
        std::fclose(f);
    }
    const int count = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->ShowAtStoredGeometry(link, id);
    if (W_ImageWnd* w = G_pImageWnd[link][id][0][0]) w->RaiseOutputImages(link, id, 0, 1);
    const int kind = m.B_LayoutNumber;
    if (kind < 2 || kind > 4) return;
    if (kind == 3 || kind == 4) {
        const int low = m.I_LayoutSeries & 0x0F, high = m.I_LayoutSeries & 0xF0;
        if (low == 0) m.B_WndSeries_Slave1[0] = 0, m.B_WndSeries_Slave1[1] = 1;
        if (low == 1) m.B_WndSeries_Slave1[0] = 1, m.B_WndSeries_Slave1[1] = 0;
        if (high == 0x20) m.B_WndSeries_Slave2[0] = 3, m.B_WndSeries_Slave2[1] = 2;
        if (high == 0x30) m.B_WndSeries_Slave2[0] = 2, m.B_WndSeries_Slave2[1] = 3;
        const int image = kind == 3 ? m.I_PresetFullScreenImage : m.I_PresetVgaRouterImage;
        m.B_SlaveSeries[0] = image < 2 ? 1 : 0;
        m.B_SlaveSeries[1] = image < 2 ? 0 : 1;
    }
    if (kind == 2) ShowSpecialScreenLayoutDlg(link, id);
    if (kind == 3) {
        m.I_FullScreenLayoutImage = m.I_PresetFullScreenImage;
        RelayoutAndRepaint(link, id);
    }
    if (kind == 4) ShowVGARouterDlg(link, id);
    for (W_ImageWnd* w : G_pImageWnd[link][id][0])
        if (w) w->ShowWindow(SW_HIDE);
}
