// The check state dialog: one read of the current module's state block into its two statics.
#include "engineering/check_state.h"

#include <cstdio>

#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace {

constexpr int kDecoderStates = 1386, kMeterValues = 1387;

} // namespace

D_CheckState::D_CheckState(CWnd* parent) : CDialog(IDD, parent) {}

// The block is read once, as the dialog opens. Without a valid selection or a successful read,
// both statics keep their template text; link 0 is not accepted.
BOOL D_CheckState::OnInitDialog() {
    CDialog::OnInitDialog();
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return TRUE;
    unsigned char b[40] = {};
    if (!G_ZOLNet[link].RUV_CheckState(id, b, 0)) return TRUE;
    char text[1024];
    std::snprintf(text, sizeof text, "7114 \nstate 1: %3d \nstate 2: %3d \nstate 3: %3d \nstate 4: %3d ",
                  b[0], b[1], b[2], b[3]);
    SetDlgItemText(kDecoderStates, text);
    // Bit 7 of the style is masked off, so 0x8F also counts as family 15. That family has six
    // meter bytes per window from byte 4 on: window 4 takes bytes 22 to 27.
    if ((G_Module[link][id].I_Style & 0x7F) == 15) {
        int n = 0;
        for (int w = 0; w < 4; ++w) {
            const unsigned char* m = b + 4 + 6 * w;
            n += std::snprintf(
                text + n, sizeof text - size_t(n),
                "Wnd%d\nMeter1L: %3d Meter1P: %3d Meter1R: %3d\nMeter2L: %3d Meter2P: %3d Meter2R: %3d\n",
                w + 1, m[0], m[1], m[2], m[3], m[4], m[5]);
        }
    } else {
        // Other families have two meter bytes per window, so bytes 4 to 11 cover all four.
        std::snprintf(
            text, sizeof text,
            "Wnd1\nMeter0: %3d\nMeter1: %3d\nWnd2\nMeter0: %3d\nMeter1: %3d\nWnd3\nMeter0: %3d\nMeter1: %3d "
            "\nWnd4\nMeter0: %3d\nMeter1: %3d \n",
            b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11]);
    }
    SetDlgItemText(kMeterValues, text);
    return TRUE;
}
