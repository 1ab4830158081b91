// Source commands of the image menu: the input of this window's image, chosen by family and image
// parity, mirrored to the second module in the dual-monitor layout; the VGA auto gain and image
// adjustment.
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/input/input_support.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"
#include "startup/detection_state.h"

namespace {

// Turns a menu command into a source number, sends it to the module and keeps it in the image
// record, so the record follows the choice even without a device. On four-window modules the
// image's parity decides which commands apply: even images take the analog VGA and DVI rows, odd
// ones the numbered sources and the CV, YC and YCbCr rows. SelectPLOXSource and AutoGainOrImage
// repeat their command on the second module of a dual-monitor pair, if there is one. Some paths
// place the image again after the switch.
constexpr UINT kCmdSelectSource1 = 32789;
constexpr UINT kCmdMarcatoVga1 = 32849;
constexpr DWORD kSourceSettleMs[2] = {1000, 1200};
constexpr int kAutoGainMode = 1, kAutoImageMode = 0;
constexpr int kAutoGainBuffer = 12;

// Bit 7 of the style is ignored, so style 136 counts as family 8.
bool IsFourWindow(const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    return family == 8 || family == 9 || family == 11;
}

} // namespace

// Gives -1 when there is no pair: a link out of range, fewer than two modules found, an id out of
// range, or a first module not marked as dual monitor. With modules 3 and 7 found, 7 gives 3 and 3
// gives 7. Callers test for a result of 0 or more before indexing with it.
int DualMonitorPartner(int link, int id) {
    if (link < 0 || link >= kLinkSlots || G_FoundCount[link] < 2) return -1;
    const int first = G_FoundID[link][0], second = G_FoundID[link][1];
    if (first < 0 || first >= kModuleIDs || second < 0 || second >= kModuleIDs) return -1;
    if (G_Module[link][first].I_IsDualMonitor() != 1) return -1;
    // A window of the second module of the pair mirrors to the first.
    return id == second ? first : second;
}

void W_ImageWnd::OnSelectSource(UINT id) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    // The command ids are consecutive, so 32789 gives source 0 and 32791 gives source 2.
    const int n = static_cast<int>(id - kCmdSelectSource1);
    UpdateOutputWindows(m_Link, m_ModuleID);
    ShowWaitCursor();
    // Leaves before the send and the store, so an even image of a four-window module keeps its
    // source.
    if (IsFourWindow(m) && m_Image % 2 == 0) return;
    if (!NoDeviceIO()) {
        if (m.I_Style == 18)
            G_ZOLNet[m_Link].PLOX_SelectSource(m_ModuleID, m_Image, n);
        else
            G_ZOLNet[m_Link].Tessel_SelectVideoSource(m_ModuleID, m_Image, n, 0);
    }
    m.B_Image[m_Output][m_Image].I_DisplayValue = n;
    const int group = OutputGroup(m, m_Output);
    // The range test comes first so that a group number outside the table is never used as an
    // index.
    const bool groupFullScreen = group >= 0 && group < kMaxGroups && G_GroupFullScreen[group] != 0;
    // The full-screen group holds back only family 15 without an HD board; style 18 is placed
    // again in either case.
    if (((m.I_Style & 0x7F) == 15 && m.B_HDBoard() == 0 && !groupFullScreen) || m.I_Style == 18) {
        // The two waits add up to 2200 ms and block this thread, so the window handles no messages
        // until the geometry is applied.
        for (DWORD ms : kSourceSettleMs)
            Sleep(ms);
        ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, m_Output, 0);
    }
}

// The PLOX VGA and video rows: the source to the module (and the dual-monitor partner), the picture
// values, the source stored in both; without a partner, the geometry again when reapply is set.
void W_ImageWnd::SelectPLOXSource(int source, bool reapply) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    // Looked up once, so the send and the store below concern the same partner.
    const int partner = DualMonitorPartner(m_Link, m_ModuleID);
    if (!NoDeviceIO()) {
        G_ZOLNet[m_Link].PLOX_SelectSource(m_ModuleID, m_Image, source);
        if (partner >= 0) G_ZOLNet[m_Link].PLOX_SelectSource(partner, m_Image, source);
    }
    SendPLOXAdjustment();
    m.B_Image[m_Output][m_Image].I_DisplayValue = source;
    if (partner >= 0) {
        // The partner's record is written at the same output and image index. The return then
        // skips the geometry step, even with reapply set.
        G_Module[m_Link][partner].B_Image[m_Output][m_Image].I_DisplayValue = source;
        return;
    }
    if (reapply) ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, m_Output, 0);
}

void W_ImageWnd::OnSourceAnalogVGA() {
    UpdateOutputWindows(m_Link, m_ModuleID);
    if (IsFourWindow(G_Module[m_Link][m_ModuleID]) && m_Image % 2 == 0) SelectPLOXSource(0, false);
}

void W_ImageWnd::OnSourceDVI() {
    UpdateOutputWindows(m_Link, m_ModuleID);
    // Source 1 here means DVI, while OnSourceCV also passes 1; the parity tests keep the two apart
    // on four-window modules.
    if (IsFourWindow(G_Module[m_Link][m_ModuleID]) && m_Image % 2 == 0) SelectPLOXSource(1, false);
}

void W_ImageWnd::SelectPLOXVideo(int source) {
    UpdateOutputWindows(m_Link, m_ModuleID);
    // Only even images of four-window modules are turned away; on other families every image
    // passes.
    if (IsFourWindow(G_Module[m_Link][m_ModuleID]) && m_Image % 2 == 0) return;
    SelectPLOXSource(source, true);
}

void W_ImageWnd::OnSourceCV() {
    SelectPLOXVideo(1);
}

void W_ImageWnd::OnSourceYC() {
    SelectPLOXVideo(2);
}

void W_ImageWnd::OnSourceYCbCr() {
    SelectPLOXVideo(3);
}

void W_ImageWnd::OnSourceYUV() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    UpdateOutputWindows(m_Link, m_ModuleID);
    if (IsFourWindow(m) && m_Image % 2 == 0 && !NoDeviceIO())
        G_ZOLNet[m_Link].PLOX_SelectSource(m_ModuleID, m_Image, 2);
    m.B_Image[m_Output][m_Image].I_DisplayValue = 2;
    SendPLOXAdjustment();
}

void W_ImageWnd::OnMarcatoVga(UINT id) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    DisableOwnPanel();
    ShowWaitCursor();
    UpdateOutputWindows(m_Link, m_ModuleID);
    im.I_VgaInput = static_cast<int>(id - kCmdMarcatoVga1);
    Invalidate(TRUE);
    Redraw();
    UpdateWindow();
    RefreshOwnPanel();
    const bool labelOn = (im.I_Flags & 1) != 0;
    if (labelOn) {
        // The mark is saved and put back around SendLabelSettings, so the test further down sees
        // its value from before that call.
        const BYTE dirty = im.I_LabelDirty;
        SendLabelSettings();
        im.I_LabelDirty = dirty;
    }
    if (!NoDeviceIO()) G_ZOLNet[m_Link].PLOX_Mcto_VGASelectSource(m_ModuleID, m_Image, im.I_VgaInput);
    SendPLOXAdjustment();
    if (labelOn && im.I_LabelDirty == 1) RefreshLabelPlacement(0);
    SendOSDText(m_Link, m_ModuleID, m_Image);
    if (G_ProductMode != 2 && G_ProductMode != 3) SelectInLayoutWindow(m_Link, m_ModuleID);
}

void W_ImageWnd::AutoGainOrImage(int mode) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    DisableOwnPanel();
    ShowWaitCursor();
    UpdateOutputWindows(m_Link, m_ModuleID);
    if (mode == kAutoGainMode && G_ProductMode != 2 && G_ProductMode != 3) {
        // The defaults of the program's picture table: brightness and contrast.
        const int value = m.I_Style == 17 || m.I_Style == 18 ? 128 : 64;
        // Only auto gain outside product modes 2 and 3 resets these two values, and it does so in
        // the record even without a device.
        im.I_Adjust[0] = im.I_Adjust[2] = value;
    }
    if (!NoDeviceIO()) {
        unsigned char result[kAutoGainBuffer] = {};
        // Only the gain mode hands over a result buffer, and its content is not used afterwards;
        // the partner gets none in either mode.
        G_ZOLNet[m_Link].PLOX_AutoGainImageAdjustment(m_ModuleID, m_Image, static_cast<char>(mode),
                                                      mode == kAutoGainMode ? result : nullptr);
        const int partner = DualMonitorPartner(m_Link, m_ModuleID);
        if (partner >= 0)
            G_ZOLNet[m_Link].PLOX_AutoGainImageAdjustment(partner, m_Image, static_cast<char>(mode), nullptr);
    }
    RefreshOwnPanel();
}

void W_ImageWnd::OnAutoGain() {
    AutoGainOrImage(kAutoGainMode);
}

void W_ImageWnd::OnAutoImageAdjustment() {
    AutoGainOrImage(kAutoImageMode);
}
