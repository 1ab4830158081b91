// The raise buttons: image n of the current module to the top of its output, on the canvas and on
// the module; full screen moved to it on a Halvard 4H output, the pair state kept on the older
// families.
#include "controlwnd/output_mode_rules.h"
#include "image_switch_support.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "optionpanel/option_panel.h"
#include "panel_rules.h"

using namespace panel_rules;
using namespace image_switch;

namespace {

// Brings image n to the top, by a route that depends on the module type. RaiseImage checks the
// selection, then sends type 17 to RaiseType17 and the older or invalid types to RaiseOlder; other
// newer types need just their window's BringToTop. Images 5 to 8 exist for the newer types only
// and are looked up in output 0. The two helpers also keep the stored full-screen image, to-back
// flag and layer lists in step with what the module is told.
constexpr char kTypeExtOutput = 24;
constexpr BYTE kLayerLockBit = 0x40; // byte 4 of the type-24 block
constexpr BYTE kSelectorBoardBit = 0x80;
constexpr DWORD kLayerLockDate = 0x20130610;
constexpr DWORD kFullScreenMoveDate = 0x20120531;

// Layer lists that put image n on top of its pair and its pair on top (images 1 to 4).
void WriteLayerLists(tmodule& m, int n) {
    const bool first = n <= 2;
    int* pairList = first ? m.B_WndSeries_Slave1 : m.B_WndSeries_Slave2;
    // top ^ 1 is the other image of the pair, and the last entry of a list is the top. Image 3
    // gives B_WndSeries_Slave2 {3, 2} and B_SlaveSeries {0, 1}.
    const int top = n - 1, other = top ^ 1;
    pairList[0] = other;
    pairList[1] = top;
    m.B_SlaveSeries[0] = first ? 1 : 0;
    m.B_SlaveSeries[1] = first ? 0 : 1;
}

void RaiseType17(int link, int id, int sid, int i) {
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    const DWORD fw = ModuleBIOSDate(link, id);
    // A reference into the stored block, so a changed bit is part of what RUV_ANY sends.
    BYTE& flags = m.B_ExtOutput[4];
    // Remembered before the bit is cleared, so that it is set again after the raise only if it was
    // set before.
    const bool pulsed = (flags & kLayerLockBit) != 0;
    const bool lockDate = fw >= kLayerLockDate;
    if (lockDate && G_ProductMode == 2) {
        // The block without the bit must reach the module before BringToTop; the second send
        // restores it afterwards.
        flags &= static_cast<BYTE>(~kLayerLockBit);
        net.RUV_ANY(id, kTypeExtOutput, m.B_ExtOutput, 0);
    }
    W_ImageWnd* w = Window(link, id, sid, i);
    if (w) w->BringToTop(2);
    if (pulsed && lockDate && G_ProductMode == 2) {
        flags |= kLayerLockBit;
        net.RUV_ANY(id, kTypeExtOutput, m.B_ExtOutput, 0);
    }
    if (G_ProductMode == 2 && fw >= kFullScreenMoveDate && !WindowGroup(m.B_GroupIndex[sid]) &&
        m.B_FullScreen[sid] == 1) {
        const int previous = m.B_FullScreenImage[sid];
        // The old flag is cleared before the new one is set, so raising the image already in full
        // screen leaves its flag set.
        if (previous >= 0 && previous < kImagesPerOutput) m.B_Image[0][previous].I_IsFullScreen = 0;
        m.B_FullScreenImage[sid] = i;
        m.B_Image[0][i].I_IsFullScreen = 1;
        if (w) {
            w->Invalidate();
            w->ShowWindow(SW_SHOW);
        }
        net.Tessel_Set_FullScreen(id, i, 0);
        if ((m.B_SubType == 64 || m.B_SubType == 65) && (flags & kSelectorBoardBit)) {
            BYTE& selector = G_ModulePanelFields[link][id].B_FullScreenSelector;
            // The low two bits hold the image index and the rest is kept: 0x84 with i = 2 becomes
            // 0x86. RaiseImage passes only images 1 to 4 here, so i fits.
            selector = static_cast<BYTE>((selector & ~3) | i);
        }
        return;
    }
    WindowGroupRaise(link, id, sid);
}

// Older families (and invalid type codes): images 1 to 4 of output 0.
void RaiseOlder(D_Option& panel, int link, int id, int n) {
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    const int i = n - 1;
    timage& im = m.B_Image[0][i];
    W_ImageWnd* w = Window(link, id, 0, i);
    const bool toBackInFullScreen = ToBackInFullScreen(m, 0);
    // The lists stay as they are when another image is held to the back in full screen.
    if (im.I_ToBack || !toBackInFullScreen) WriteLayerLists(m, n);
    if (im.I_ToBack) {
        net.PLOX_BringToBottom(id, i, 0);
        im.I_ToBack = 0;
        RaisePair(link, id, 0, i, 0);
    } else if (panel.RaiseFullScreenLayers(n) && !m.I_IsFullScreenLayout()) {
        RaisePair(link, id, 0, i, 0);
    }
    if (m.I_IsFullScreenLayout() == 1) {
        // Goes to the image shown so far, so it must run before I_FullScreenLayoutImage changes.
        SendLabelSettings(Window(link, id, 0, m.I_FullScreenLayoutImage));
        m.I_FullScreenLayoutImage = i;
        if (w) w->BringWindowToTop();
        net.ZOL_BringToTop(id, OutputModeCodeOf(m, 0), i, 0);
        RefreshLabelPlacement(w);
        if (w) {
            w->Invalidate();
            w->Redraw();
        }
    }
    if (!AnyLayoutActive(m)) {
        if (im.I_LabelDirty == 0) RefreshLabelPlacement(w);
        if (w) w->SendOSDText(link, id, i);
    }
    m.I_FadeLevel = n <= 2 ? 32 : 0;
    SelectInLayoutWindow(link, id);
}

} // namespace

void D_Option::RaiseImage(int n) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs || n < 1 ||
        n > kSlots)
        return;
    const tmodule& m = G_Module[link][id];
    const int i = n - 1;
    // An invalid type code counts as not newer, so its images 1 to 4 go to RaiseOlder and 5 to 8
    // do nothing.
    const bool newer = ValidType(m) && !OlderFamily(m);
    if (n > 4) {
        if (!newer) return;
        W_ImageWnd* w = Window(link, id, 0, i);
        if (m.I_Style == 17) {
            if (w) w->BringToTop(2);
            WindowGroupRaise(link, id, sid);
        } else if (w) {
            w->BringToTop(1);
        }
        return;
    }
    if (m.I_Style == 17) {
        RaiseType17(link, id, sid, i);
    } else if (newer) {
        if (W_ImageWnd* w = Window(link, id, sid, i)) w->BringToTop(1);
    } else {
        RaiseOlder(*this, link, id, n);
    }
}
