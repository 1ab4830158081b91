// Settings > System Parameter > All Meters: the audio meters of every online module on or off.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/system_walks.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "startup/detection_state.h"

namespace {

// The meter rule of sub-ID sid: meters enabled (board option 0), and no HD option, or the HD option
// with meter option bytes 2 and 3 (board options 3 and 4), or the HD option of a family-15/16 or
// type-18 module.
bool MetersUsable(const tmodule& m, int sid) {
    const BYTE* option = m.BoardOptions(sid);
    if (option[kSlotBoard] != 1) return false;
    const BYTE hd = B_HDOption(m, sid);
    const int family = m.I_Style & 0x7F;
    return hd == 0 || (hd == 1 && option[kSlotOptD] == 1 && option[kUBFlag3] == 1) ||
           (hd == 1 && (family == 15 || family == 16 || m.I_Style == 18));
}

void SetAllMeters(bool on) {
    ShowWaitCursor();
    PanelBracket bracket;
    ForEachOnlineSubID([on](int link, int id, int sid) {
        tmodule& m = G_Module[link][id];
        if (!MetersUsable(m, sid)) return;
        const int family = m.I_Style & 0x7F;
        const bool type18 = m.I_Style == 18;
        int images = 0;
        if ((family >= 13 && family <= 15) || (!on && family == 18))
            images = m.B_ImageCount[sid];
        else if (type18)
            images = 4;
        images = std::clamp(images, 0, std::min<int>(m.B_ImageCount[sid], kImagesPerOutput));
        const bool oldFamily15 = family == 15 && ModuleBIOSDate(link, id) < 0x20051221u;
        for (int d = 0; d < images; ++d) {
            timage& image = m.B_Image[sid][d];
            if (oldFamily15) {
                image.I_MeterWordA = on ? 255 : 0;
                image.I_MeterWordB = on ? 15 : 0;
            } else if (family == 15) {
                image.I_MeterWordB = on ? image.I_MeterWordB | 0x80 : image.I_MeterWordB & 0x7F;
            } else if (type18 || family == 18) {
                image.I_MeterWordA = on ? image.I_MeterWordA | 1 : image.I_MeterWordA & ~1;
            } else {
                image.I_MeterWordA = on ? 1 : 0;
            }
            if (W_ImageWnd* wnd = G_pImageWnd[link][id][sid][d]) wnd->SendMeter(image.I_Meter.Bytes[0]);
        }
        if (m.I_Style < 255 && family != 8 && family != 9 && family != 11) {
            const int top = m.B_WndTop_ZOL4x[sid];
            if (top >= 0 && top < kImagesPerOutput && G_pImageWnd[link][id][sid][top])
                G_pImageWnd[link][id][sid][top]->BringToTop(1);
        }
    });
    if (!on) HideClocksBeforeCurrentInFullScreen();
}

} // namespace

void W_ControlWnd::OnAllMetersOn() {
    SetAllMeters(true);
}

void W_ControlWnd::OnAllMetersOff() {
    SetAllMeters(false);
}
