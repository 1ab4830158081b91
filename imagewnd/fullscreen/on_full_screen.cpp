// "Full Screen" of an image: the single-module toggle and the group view's entry, with the panel,
// menu and layout-window pieces the full-screen operations share.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"

namespace {

// Waiting time at the end of EnterFourWindowFullScreen; Sleep blocks the calling thread for all of
// it.
constexpr DWORD kFourWindowSettleMs = 100;
constexpr DWORD kMeterResendDelayMs = 800;
constexpr int kFrameAllowance = 10;

bool IsFamily131518(int family) {
    return family == 13 || family == 15 || family == 18;
}

} // namespace

// Product modes 2 and 3 return before the layout window is touched. In the other modes a missing
// parent or layout window makes this a no-op, so callers need no check.
void W_ImageWnd::SetFullScreenLock(int on) {
    if (G_ProductMode == 2 || G_ProductMode == 3) return;
    if (m_pParent && m_pParent->m_pModuleLayoutWnd) m_pParent->m_pModuleLayoutWnd->m_IsFullScreenLock = on;
}

void W_ImageWnd::DisableOwnPanel() {
    if (m_pParent && m_pParent->m_pOption) m_pParent->m_pOption->DisablePanel();
}

void W_ImageWnd::RefreshOwnPanel() {
    if (m_pParent && m_pParent->m_pOption) m_pParent->m_pOption->RefreshPanel();
}

// Returns 0 when there is no parent.
int W_ImageWnd::RefreshOwnMenuState() {
    return m_pParent ? m_pParent->RefreshMenuState(m_Link, m_ModuleID, m_Output) : 0;
}

void W_ImageWnd::InvalidateCanvas() {
    if (CWnd* parent = GetParent()) parent->Invalidate(TRUE);
}

// The layer records of the four-window family follow the image, unless an image of the output is
// to back while the output is in full screen.
void W_ImageWnd::FourWindowLayerRecords() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const int count = std::clamp<int>(m.B_ImageCount[m_Output], 0, kImagesPerOutput);
    bool keep = false;
    for (int i = 0; i < count; ++i)
        keep = keep || (m.B_Image[m_Output][i].I_ToBack == 1 && m.B_FullScreen[m_Output] == 1);
    // Images 0 and 1 use the first series, 2 and 3 the second; the image goes to index 1 and its
    // pair partner to index 0. Image 2 writes 3, 2 into B_WndSeries_Slave2 and 0, 1 into
    // B_SlaveSeries. Images from 4 up have no record.
    if (!keep && m_Image < 4) {
        int* series = m_Image < 2 ? m.B_WndSeries_Slave1 : m.B_WndSeries_Slave2;
        series[1] = m_Image;
        series[0] = m_Image ^ 1;
        m.B_SlaveSeries[0] = m_Image < 2 ? 1 : 0;
        m.B_SlaveSeries[1] = m_Image < 2 ? 0 : 1;
    }
    // Runs even when the records above were kept, so an image marked to back is sent behind the
    // others again.
    if (m.B_Image[m_Output][m_Image].I_ToBack == 1) OnOrderToBack();
}

// The counterpart of EnterFourWindowFullScreen. The flags and goal rates are put back before
// ApplyGeometry, which has to place the window from the restored state.
void W_ImageWnd::LeaveFourWindowFullScreen() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    m.B_FullScreenImage[m_Output] = kNoFullScreenImage;
    im.I_IsFullScreen = 0;
    SetFullScreenLock(0);
    // The output stays in full screen as long as another of its images is, since several images of
    // this family can be in that state at once.
    m.B_FullScreen[m_Output] = OtherImageFullScreen(m, m_Output, m_Image) ? 1 : 0;
    m_IsFullScreen = 0;
    if (im.I_ToBack == 0) BringWindowToTop();
    RestoreFullScreenRect(im);
    ModifyStyle(0, WS_THICKFRAME);
    const RECT c = CanvasClientRect(*this);
    // An interim size, 10 pixels narrower than the canvas; ApplyGeometry below gives the final
    // rectangle.
    MoveWindow(c.left, c.top, c.right - c.left - kFrameAllowance, c.bottom - c.top, TRUE);
    ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, m_Output, 0);
}

// With keepSaved the goal becomes the whole output but I_SavedRate is left alone. OnFullScreen
// asks for this while a preset is being applied, so that the rectangle already saved is not
// overwritten.
void W_ImageWnd::EnterFourWindowFullScreen(int bRaise, bool keepSaved) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    m.B_FullScreen[m_Output] = 1;
    m.B_FullScreenImage[m_Output] = m_Image;
    im.I_IsFullScreen = 1;
    m_IsFullScreen = 1;
    if (keepSaved) {
        im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0;
        im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 1;
    } else {
        SaveFullScreenRect(im);
    }
    ApplyGeometry(m_Link, m_ModuleID, m_Image, bRaise, m_Output, 0);
    ModifyStyle(WS_THICKFRAME, 0);
    Sleep(kFourWindowSettleMs);
}

// With the link in use, the toggle goes to the group operations and returns early. Otherwise the
// image is switched here, in one of three ways: the four-window family, entering, or leaving. In
// all three the flags change before the windows are placed.
void W_ImageWnd::OnFullScreen() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int family = m.I_Style & 0x7F;
    const int out = m_Output;
    net.RUV_Insidevari(m_ModuleID, m_Image, 0, im.I_Use7114);
    if (G_LinkInUse[m_Link] == 1) {
        if (m.B_FullScreen[out] == 0) BringToTop(m.I_Style == 17 ? 0 : 1);
        // In mode 0 a group that has an image behind it is handed to the behind-the-group toggle;
        // the plain toggle serves the rest.
        if (GroupFullScreenToBack(OutputGroup(m, out)) && G_ProductMode == 0)
            OnFullScreenToBack();
        else
            ToggleFullScreen(0);
        GroupViewFullScreenTail();
        RefreshOwnPanel();
        return;
    }

    // Declared after the group path has returned, so the wait cursor and the halted tracking cover
    // the single-module work only, up to the end of the method.
    FullScreenScope scope(*this);
    DisableOwnPanel();
    // Without device I/O the flags and windows still change; the direct module commands in the
    // branches below are skipped.
    const bool noDevice = NoDeviceIO() != 0;
    const bool presetKeeps = m_pParent && m_pParent->m_IsApplyingPreset;
    if (IsFourWindowFamily(m.I_Style)) {
        // Must run before the toggle, because it looks at the to-back and full-screen flags as
        // they were.
        FourWindowLayerRecords();
        if (im.I_IsFullScreen == 1) {
            LeaveFourWindowFullScreen();
        } else {
            DisableOwnPanel();
            SetFullScreenLock(1);
            EnterFourWindowFullScreen(1, presetKeeps);
        }
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
        UpdateOutputWindows(m_Link, m_ModuleID);
        RefreshOwnMenuState();
        if (G_LinkInUse[m_Link] == 0) RefreshOwnPanel();
    } else if (im.I_IsFullScreen == 0) {
        const bool board2 = m.B_BoardClass == 2;
        UpdateOutputWindows(m_Link, m_ModuleID);
        m.B_FullScreen[out] = 1;
        m.B_FullScreenImage[out] = m_Image;
        im.I_IsFullScreen = 1;
        m_IsFullScreen = 1;
        if (!noDevice) {
            // Open images are taken off the module's output before one of them fills it; the exit
            // loop places them again one by one.
            if (!board2) HideDeviceWindows(m_Link, m_ModuleID, out, false);
            const int mode = m.B_OutputMode[0];
            if ((mode == 2 || mode == 19 || mode == 21) && (family == 13 || family == 18) && !board2) {
                net.RUV_SetBorder(m_ModuleID, m_Image, 0, im.I_BorderColor[0], m.B_BorderSwitch[out],
                                  static_cast<unsigned char>(out));
                net.RUV_SetMeter(m_ModuleID, m_Image, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            }
            DeviceFullScreenOn(m_Link, m_ModuleID, out, m_Image);
        }
        if (board2) {
            PlaceFullCanvas(*this, true);
            BringWindowToTop();
        } else if (im.I_IsOpen) {
            // Only these families save the goal rates here, and the exit restores under the same
            // test. If the two differed, the exit would bring back old rates or leave the image at
            // full size.
            if (IsFamily131518(family)) SaveFullScreenRect(im);
            PlaceFullCanvas(*this, true);
            // The whole output is passed explicitly because the families that skip the save still
            // have their windowed rates in the goal.
            static constexpr double kWhole[4] = {0, 0, 1, 1};
            if (!noDevice) ResendPicture(m_Link, m_ModuleID, out, m_Image, m.B_HDBoard() != 0, kWhole);
            BringToTop(IsFamily131518(family) ? 0 : 1);
            BringWindowToTop();
        }
        UpdateOutputWindows(m_Link, m_ModuleID);
        RefreshOwnPanel();
    } else {
        m.B_FullScreenImage[out] = kNoFullScreenImage;
        m.B_FullScreen[out] = 0;
        im.I_IsFullScreen = 0;
        m_IsFullScreen = 0;
        if (!noDevice) {
            if (family == 12) net.Chip_Gm5020(m_ModuleID, 2, 1);
            net.Overlay(m_ModuleID, 2);
        }
        // Comes before the loop below, in which PlaceFramed uses the goal rates for both the
        // window and the picture.
        if (IsFamily131518(family)) RestoreFullScreenRect(im);
        const int count = std::clamp<int>(m.B_ImageCount[out], 0, kImagesPerOutput);
        // All images of the output are handled, not just this one, since entering hid the open
        // ones on the module. Closed images only have their window hidden.
        for (int i = 0; i < count; ++i) {
            W_ImageWnd* w = G_pImageWnd[m_Link][m_ModuleID][out][i];
            if (m.B_Image[out][i].I_IsOpen) {
                PlaceFramed(*this, i, !noDevice);
                if (!noDevice) ResendOverlays(m_Link, m_ModuleID, out, i);
                if (w) w->ShowWindow(SW_SHOW);
            } else if (w) {
                w->ShowWindow(SW_HIDE);
            }
        }
        // Switches the OSD on again under the same condition in which DeviceFullScreenOn closed
        // it.
        if (!noDevice && im.I_Use7114 && m.B_BoardClass < 2) net.RUV_CloseAllOSD(m_ModuleID, 1, 0);
        BringToTop(1);
        UpdateOutputWindows(m_Link, m_ModuleID);
        RefreshOwnPanel();
    }
    InvalidateCanvas();
    // Family 13 gets its meter sent again after a pause of 800 ms, which blocks the calling
    // thread; the other families get their OSD text instead.
    if (family == 13) {
        Sleep(kMeterResendDelayMs);
        SendMeter(im.I_Meter.Bytes[0]);
    }
    m_IsSizeTracking = 1;
    if (family != 13) SendOSDText(m_Link, m_ModuleID, m_Image);
}

// Product modes 1 and 2 after the group toggle: the behind-the-group mode the module keeps.
void W_ImageWnd::GroupViewFullScreenTail() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const int out = m_Output;
    const int g = OutputGroup(m, out);
    const bool dated = ModuleBIOSDate(m_Link, m_ModuleID) >= kFullScreenToBackDate;
    // Checked here because the group number indexes G_GroupLayoutFullScreen directly below.
    // Without a valid group only the image's own flag is set.
    const bool inGroup = g >= 0 && g < kMaxGroups;
    if (G_ProductMode == 1 && m.B_FullScreen[out] == 1) {
        if (dated) {
            BYTE* order = m.B_LayerOrder;
            const int count = std::clamp<int>(m.B_ImageCount[out], 0, kImagesPerOutput);
            // The mode byte is not changed here: the group flag, the image flag and the windows
            // are brought in line with it. When it is set, the image goes to the end of the layer
            // list; when it is clear, only the front window stays visible.
            if (m.B_FullScreenToBack[out]) {
                if (inGroup) G_GroupLayoutFullScreen[g] = 1;
                m.B_Image[out][m_Image].I_ToBack = 1;
                SendBehindInLayerList(m_Link, m_ModuleID, out, m_Image, count);
            } else {
                if (inGroup) G_GroupLayoutFullScreen[g] = 0;
                m.B_Image[out][m_Image].I_ToBack = 0;
                for (int k = count - 1; k >= 0; --k)
                    if (W_ImageWnd* w = SlotWindow(m_Link, m_ModuleID, out, order[k])) w->ShowWindow(SW_HIDE);
                if (W_ImageWnd* w = SlotWindow(m_Link, m_ModuleID, out, order[0])) w->ShowWindow(SW_SHOW);
            }
        }
        RelayoutControlWindow(m_pParent, m_Link, m_ModuleID, 255, 0, 1, out);
    } else if (G_ProductMode == 2 && dated) {
        // The behind flags are taken from the mode byte only while the output is in full screen.
        // The layer order below is read and applied in either case, so leaving full screen also
        // restores the module's stacking.
        if (m.B_FullScreen[out] == 1) {
            const BYTE on = m.B_FullScreenToBack[out] ? 1 : 0;
            if (inGroup) G_GroupLayoutFullScreen[g] = on;
            m.B_Image[out][m_Image].I_ToBack = on;
        }
        ReadLayerOrderFromLatest(m_Link, m_ModuleID, out);
        const int count = std::clamp<int>(m.B_ImageCount[out], 0, kImagesPerOutput);
        // Raises from the last entry to the first, so entry 0 ends in front; B_Image is indexed
        // only after SlotWindow has accepted the slot.
        for (int k = count - 1; k >= 0; --k) {
            const int slot = m.B_LayerOrder[k];
            W_ImageWnd* w = SlotWindow(m_Link, m_ModuleID, out, slot);
            if (w && m.B_Image[out][slot].I_IsOpen) RaiseAndRedraw(w);
        }
        // The buffer has its fixed length even if the read fails, so byte 135 can be taken
        // directly; the audio setting then becomes 0.
        const std::vector<BYTE> sys = ReadFullScreenFile(m_Link, m_ModuleID, out, "Module.sys");
        m.B_AudioSetting[0].A = sys[135];
    }
}
