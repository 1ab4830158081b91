// The image window switches: close an open image of the current output, or open a closed one, on
// the module and on the canvas.
#include <algorithm>

#include "controlwnd/swap_state.h"
#include "image_switch_support.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/swap_pending.h"
#include "optionpanel/option_panel.h"
#include "panel_rules.h"
#include "platform/input.h"

using namespace panel_rules;
using namespace image_switch;

namespace {

// Toggles image n of the current output: an open image goes through CloseImage, a closed one
// through OpenImage, and both update the stored module state, the device on the link and the
// canvas window. A Switch built once per call carries the range-checked indices, the references
// and the window to the helpers. Afterwards the window group is raised and the panel refreshed.
// When OpenImage returns true, the handler stops there; otherwise it also sets the fade level,
// redraws the window and selects the module in the layout window.
constexpr UINT kWaitCursor = 186;
constexpr DWORD kKeepRatesAfter = 0x20130610;

// n is the one-based image number and i = n - 1 its index. m and im refer into G_Module, so writes
// through a const Switch change the stored state. w may be null, so most uses test it first.
struct Switch {
    int link, id, sid, n, i;
    tmodule& m;
    timage& im;
    W_ImageWnd* w;
};

// Halvard 4H and 2H2U from 2013-06-10 keep the stored rates of a closed image.
bool KeepsStoredRates(const tmodule& m, DWORD fw) {
    return fw > kKeepRatesAfter && Family(m) == 17 && (m.B_SubType == 64 || m.B_SubType == 65);
}

// Layer lists that put image n on top of its pair (images 1 to 4).
void WriteLayerLists(tmodule& m, int n) {
    // The last entry of a list is the top one: image 2 gives B_WndSeries_Slave1 {0, 1} and
    // B_SlaveSeries {1, 0}, the first pair above the second.
    if (n == 1 || n == 2) {
        m.B_WndSeries_Slave1[0] = n == 1 ? 1 : 0;
        m.B_WndSeries_Slave1[1] = n == 1 ? 0 : 1;
        m.B_SlaveSeries[0] = 1;
        m.B_SlaveSeries[1] = 0;
    } else {
        m.B_SlaveSeries[0] = 0;
        m.B_SlaveSeries[1] = 1;
    }
}

double Rate(double pixels, int size) {
    // A size of 0 gives rate 0 instead of a division by zero.
    return size > 0 ? pixels / size : 0.0;
}

// Where the rates of a closed image are left, by family.
void ParkRates(const tmodule& m, timage& im, int sid) {
    const int f = Family(m);
    const int w = m.B_OutputSize[sid].width, h = m.B_OutputSize[sid].height;
    // The older families are tested first, so this flag decides nothing for them. A family that
    // meets no case keeps its rates.
    const bool allZero = (f == 3 || f == 4 || f == 6 || f == 7 || f == 10 || f == 12) && ValidType(m);
    double right = 0, bottom = 0;
    if (OlderFamily(m)) {
        bottom = Rate(1, h);
    } else if (f == 13 || f == 15 || f == 17 || f == 18) {
        // The image shrinks to a corner 2 pixels wide and 1 high: on a 1920 by 1080 output right
        // is 2/1920 and bottom 1/1080.
        right = Rate(2, w);
        bottom = Rate(1, h);
    } else if (!allZero) {
        return;
    }
    im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0;
    im.I_CropGoalRightRate = right;
    im.I_CropGoalBottomRate = bottom;
}

void RaiseBeforeClosing(D_Option& panel, const Switch& s) {
    const tmodule& m = s.m;
    const int f = Family(m);
    if (ValidType(m) && !OlderFamily(m)) {
        if (f == 13 || f == 15 || f == 16 || f == 18) {
            int first = 0;
            const int count = std::min(ImageCount(m, s.sid), 4);
            // Raises the first open image among the first four, or image 0 when none is open.
            // Family 16 skips the search and takes image 0. The closing image still counts as
            // open, because CloseImage clears I_IsOpen after this call.
            for (int k = 0; k < count && f != 16; ++k)
                if (m.B_Image[s.sid][k].I_IsOpen) {
                    first = k;
                    break;
                }
            if (W_ImageWnd* w = Window(s.link, s.id, s.sid, first)) w->BringToTop(1);
        } else if (m.I_Style == 17) {
            if (W_ImageWnd* w = Window(s.link, s.id, s.sid, s.n == 5 ? 7 : s.i)) w->BringToTop(2);
        } else if (s.w) {
            s.w->BringToTop(1);
        }
    } else if (OlderFamily(m) && s.n <= 4 && panel.RaiseFullScreenLayers(s.n)) {
        RaisePair(s.link, s.id, s.sid, s.i, s.sid);
    }
}

void CloseImage(D_Option& panel, const Switch& s) {
    tmodule& m = s.m;
    timage& im = s.im;
    const bool pair = s.n <= 4;
    // I_ToBack must be cleared before RaiseBeforeClosing, because RaiseFullScreenLayers searches
    // output 0 for that flag.
    if (OlderFamily(m) && pair && im.I_ToBack) {
        G_ZOLNet[s.link].PLOX_BringToBottom(s.id, s.i, 0);
        im.I_ToBack = 0;
    }
    if (pair && !ToBackInFullScreen(m, s.sid)) WriteLayerLists(m, s.n);
    RaiseBeforeClosing(panel, s);
    im.I_IsOpen = 0;
    G_ZOLNet[s.link].ZOL_HideVideo(s.id, s.i, m.B_VideoStandard[s.sid], 0);
    const int f = Family(m);
    if (!KeepsStoredRates(m, ModuleBIOSDate(s.link, s.id)) &&
        (m.B_BoardClass == 2 || f == 15 || f == 16 || m.I_Style == 17 || m.I_Style == 18))
        ParkRates(m, im, s.sid);
    if (s.w) s.w->ShowWindow(SW_HIDE);
    for (int k = 0; k < kImagesPerOutput; ++k)
        if (W_ImageWnd* w = Window(s.link, s.id, s.sid, k)) w->Redraw();
    if (!AnyLayoutActive(m)) {
        im.I_LabelDirty = 0;
        // i ^ 1 is the other image of the pair: 0 and 1 swap, as do 2 and 3.
        const timage& partner = m.B_Image[s.sid][s.i ^ 1];
        if (pair && OlderFamily(m) && partner.I_IsOpen && partner.I_LabelDirty == 0)
            RefreshLabelPlacement(Window(s.link, s.id, s.sid, s.i ^ 1));
    }
    // A swap waiting with this image as its source is cancelled, so it can't complete from a
    // closed window.
    if (G_SwapPending[s.link] == 1 && G_SetSwapWndFromWnd == s.i && G_SwapFromModule[s.link] == s.id) {
        G_SwapPending[s.link] = 0;
        G_SetSwapWndFromWnd = kSwapSourceNone;
        if (s.w) s.w->m_SwapArmed = 0;
    }
}

// True when the handler ends after the open (the newer boards).
bool OpenImage(D_Option& panel, const Switch& s) {
    tmodule& m = s.m;
    timage& im = s.im;
    const int f = Family(m);
    // The image opens over the top left quarter of the width and height, 480 by 270 on a 1920 by
    // 1080 output. Modules that keep their stored rates reopen the image where it was.
    if ((m.B_BoardClass == 2 || f == 15 || f == 16 || f == 17 || m.I_Style == 18) &&
        !KeepsStoredRates(m, ModuleBIOSDate(s.link, s.id))) {
        im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0;
        im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 0.25;
    }
    im.I_IsOpen = 1;
    if (s.w) {
        s.w->ShowWindow(SW_SHOW);
        s.w->BringWindowToTop();
        s.w->UpdateWindow();
    }
    // The DVI-I input is a sizable window; its cascade-in byte is left to the cascade commands,
    // which send it to the module.
    if (s.n == 5 && DviInputImage(m) && s.w) s.w->ModifyStyle(0, WS_THICKFRAME);
    // The full-screen flag is cleared before ApplyFullScreenState runs, so the image does not
    // reopen marked as full screen.
    if (im.I_IsFullScreen) {
        im.I_IsFullScreen = 0;
        ApplyFullScreenState(s.w);
    } else if (s.w) {
        s.w->ApplyGeometry(s.link, s.id, s.i, 1, s.sid, 0);
    }
    if (ValidType(m) && !OlderFamily(m)) {
        if ((f == 13 || f == 18) && (im.I_Flags & 1)) RefreshLabelPlacement(s.w);
        const bool sendAll = s.n == 5 || f == 13 || f == 15 || f == 16 || f == 18;
        if (s.w) s.w->BringToTop(sendAll ? 1 : 0);
        return true;
    }
    if (!OlderFamily(m)) return false;
    if (s.n <= 4) {
        if (!ToBackInFullScreen(m, s.sid)) WriteLayerLists(m, s.n);
        // As on closing, the pair is raised here only if RaiseFullScreenLayers left the order to
        // its caller.
        if (panel.RaiseFullScreenLayers(s.n)) RaisePair(s.link, s.id, s.sid, s.i, s.sid);
    }
    if (!AnyLayoutActive(m) && s.w) s.w->SendOSDText(s.link, s.id, s.i);
    return false;
}

} // namespace

void D_Option::SwitchImageWindow(int n) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    // The link numbers start at 1, the other indices at 0. They address the tables directly, so a
    // value out of range ends the call before G_Module is touched.
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs || n < 1 ||
        n > kSlots)
        return;
    SetCursor(LoadAppCursor(kWaitCursor));
    tmodule& m = G_Module[link][id];
    const int i = n - 1;
    const Switch s{link, id, sid, n, i, m, m.B_Image[sid][i], Window(link, id, sid, i)};
    // CloseImage returns nothing; the comma expression supplies false, so a close runs the full
    // tail below.
    const bool ended = s.im.I_IsOpen ? (CloseImage(*this, s), false) : OpenImage(*this, s);
    WindowGroupRaise(link, id, sid);
    if (ended) {
        RefreshPanel();
        return;
    }
    m.I_FadeLevel = n <= 2 ? 32 : 0;
    if (s.w) {
        s.w->Invalidate();
        s.w->Redraw();
    }
    RefreshPanel();
    SelectInLayoutWindow(link, id);
}
