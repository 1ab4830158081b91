// The panel's full-screen shortcuts Ctrl+F1 .. Ctrl+F9, the TEQ Setup key and the Fader Control,
// Set COM A and HDMI Audio buttons.
#include "audio/check_audio_source.h"
#include "controlwnd/control_window_title.h"
#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "optionpanel/option_panel.h"
#include "output/fader_control.h"
#include "selection_support.h"
#include "startup/serial_port_mode.h"

using namespace selection;

namespace {

// Moves the full screen of output 0 between images and opens a few dialogs for the current module.
// OnFullScreenImage and OnLeaveFullScreen both read the image in full screen from
// B_FullScreenImage[0] and act through its window's ToggleFullScreen. The TEQ Setup key is passed
// to the main window as a command, and the remaining buttons run modal dialogs.
constexpr int kTEQ = 19;
constexpr int kBrennic = 3;
constexpr UINT kTEQSetupCommand = 33129; // the main window's "TEQ Setup"

bool CurrentValid() {
    return ValidModule(G_V.G_nCom, G_V.G_nID) && G_V.G_nSID >= 0 && G_V.G_nSID < kOutputs;
}

bool NarrowType17(const tmodule& m) {
    switch (m.B_SubType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
    case 10:
    case 12:
        return true;
    default:
        return false;
    }
}

// The gate of image n (1 to 8): true when its shortcut does nothing on this module.
bool FullScreenKeyGated(const tmodule& m, int n) {
    const int type = m.I_Style, family = type & 0x7F;
    if (n <= 2) return false;
    // Images 3 and 4 are gated on type 17 when the low three bits of the subtype are 0: 64 is
    // gated, 65 is not.
    if (n <= 4) return type == 17 && (m.B_SubType & 0x07) == 0;
    // From here n is 5 to 8. Families below 16 and the listed subtypes of type 17 have no such
    // shortcut.
    if (family < 16 || (type == 17 && NarrowType17(m))) return true;
    if (type != 18) return false;
    if (n > 5) return true;
    // Image 5 of type 18 passes only with subtype bit 7 set and bit 0 of B_DVIFullScreen clear.
    return !((m.B_SubType & 0x80) && (m.B_DVIFullScreen & 1) == 0);
}

} // namespace

void D_Option::OnFullScreenImage(int n) {
    if (!CurrentValid() || n < 1 || n > kSlots) return;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    const tmodule& m = G_Module[link][id];
    const int current = m.B_FullScreenImage[0];
    if (current == n - 1 || FullScreenKeyGated(m, n)) return;
    // The target is looked up before the current image leaves, so a missing window keeps the
    // present full screen.
    W_ImageWnd* target = n <= Images(m, 0) ? G_pImageWnd[link][id][0][n - 1] : nullptr;
    if (!target) return;
    // Another image follows at once: leave without the module's full-screen-off command.
    if (m.B_FullScreen[0] == 1 && current >= 0 && current < Images(m, 0))
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][current]) w->ToggleFullScreen(1);
    target->ToggleFullScreen(0);
}

void D_Option::OnLeaveFullScreen() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == kTEQ) return;
    const int current = m.B_FullScreenImage[0];
    // The stored index is checked against the image count before it addresses the window table.
    if (m.B_FullScreen[0] != 1 || current < 0 || current >= Images(m, 0)) return;
    if (W_ImageWnd* w = G_pImageWnd[link][id][0][current]) w->ToggleFullScreen(0);
}

void D_Option::OnTEQSetupKey() {
    // GetSafeHwnd also covers a window object whose window does not exist yet or is gone.
    // SendMessage returns after the main window has handled the command.
    if (G_pControlWnd && G_pControlWnd->GetSafeHwnd())
        G_pControlWnd->SendMessage(WM_COMMAND, kTEQSetupCommand, 0);
}

void D_Option::OnFaderControl() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    EnableLayoutDialogs(link, id, 0);
    D_FaderControl dialog(this);
    dialog.DoModal();
    RedrawOutput(link, id, 0);
    EnableLayoutDialogs(link, id, 1);
}

void D_Option::OnSetCOMA() {
    D_SetSerialPortMode dialog(this, FALSE);
    dialog.DoModal();
    // The title is built again however the dialog was closed.
    if (G_pControlWnd && G_pControlWnd->GetSafeHwnd()) G_pControlWnd->SetWindowText(ControlWindowTitle(true));
}

void D_Option::OnHDMIAudio() {
    if (!CurrentValid()) return;
    D_CheckAudioSource dialog(this, G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
    // Must be set before DoModal, which returns only after the dialog has closed.
    if (G_ProductMode == kBrennic) dialog.m_bHDMIAudio = 1;
    dialog.DoModal();
}
