// The re-layout of the control window around the output now shown.
#include "layout/relayout_control_window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "controlwnd/control_wnd.h"
#include "controlwnd/satellite_windows.h"
#include "imagewnd/image_wnd.h"
#include "layout/image_replacement.h"
#include "layout/image_size_limits.h"
#include "layout/output_geometry.h"
#include "moduledb/exported_helpers.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/profile_ini.h"
#include "startup/startup_state.h"

namespace {

// Lays the control window out again for one output, in an order the later steps depend on.
// RelayoutControlWindow places the window, measures its frame into the global offsets and margins,
// fits and snaps a client rectangle, stores it in the module record and moves the window to the
// stored rectangle. The image limits, image windows and clock are then worked out from that
// rectangle. An audio module leaves after its meters are dealt with, and the last two helpers work
// on the current group and selection held in globals.
constexpr DWORD kMeterRescaleDate = 0x20080101;
constexpr DWORD kClockDate = 0x20070514;
constexpr DWORD kClockHideDate = 0x20071222;
constexpr int kCascadeEntries = 15;

template <class... A> void Trace(const char* format, A... args) {
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    TraceDataEx(0, line, 0, nullptr, 0);
}

RECT WindowRect(const CWnd* w) {
    RECT r{};
    w->GetWindowRect(&r);
    return r;
}

// GetClientRect starts at 0,0; ClientToScreen shifts both corners to screen coordinates, so that
// MeasureFrame can compare this top with the window's top.
RECT ClientScreenRect(const CWnd* w) {
    RECT r{};
    w->GetClientRect(&r);
    w->ClientToScreen(&r);
    return r;
}

void TraceControlSize(const char* step, const CWnd* w) {
    const RECT wr = WindowRect(w), cr = ClientScreenRect(w);
    Trace("%s---------------------controlsize.top %d controlsize.bottom %d clientsize.top %d", step,
          static_cast<int>(wr.top), static_cast<int>(wr.bottom), static_cast<int>(cr.top));
}

DWORD MBDDate(int link, int module) {
    return G_ZOLNet[link].m_MBDBIOSver[module];
}

// Step 3: product mode 2 sizes the window to the output at the display scale; elsewhere a window on
// an odd left or top edge moves one pixel right or down.
void PlaceWindow(W_ControlWnd* window, int W, int H) {
    RECT wr = WindowRect(window);
    if (G_ProductMode == 2) {
        // The scale is the one already in force, as ChooseDisplayScale runs later in the same
        // pass; the lower bound of 1 rules out a division by zero. With W 1920, scale 2 and frame
        // height 8 the window becomes 960 + 16 = 976 wide.
        const int nx = std::max<int>(G_GUI_DisplayNx, 1);
        wr.right = wr.left + W / nx + 2 * G_monitorinfo.frameheight;
        wr.bottom = wr.top + H / nx + G_monitorinfo.frameheight;
        Trace("222---------------------controlsize.top %d controlsize.bottom %d clientsize.top %d",
              static_cast<int>(wr.top), static_cast<int>(wr.bottom),
              static_cast<int>(ClientScreenRect(window).top));
    } else {
        // The size is taken before the edges move, so the window shifts without growing: left 101
        // with width 800 becomes 102 to 902. Negative odd edges move too, -3 to -2.
        const int width = wr.Width(), height = wr.Height();
        if (wr.left % 2 != 0) ++wr.left;
        if (wr.top % 2 != 0) ++wr.top;
        wr.right = wr.left + width;
        wr.bottom = wr.top + height;
    }
    window->MoveWindow(wr.left, wr.top, wr.Width(), wr.Height(), TRUE);
    TraceControlSize("333", window);
    TraceControlSize("444", window);
}

// Step 4: the frame measured from the window and client rectangles; the canvas margins follow.
void MeasureFrame(W_ControlWnd* window) {
    getmonitor_info(&G_monitorinfo);
    const RECT wr = WindowRect(window), cr = ClientScreenRect(window);
    monitorinfo& mi = G_monitorinfo;
    // The distance from window top to client top, less caption and frame, is taken as the menu
    // height. With a distance of 60, caption 23 and frame 8 the menu is 29, G_TopOffset is 60
    // again and G_VertMargin is 29 + 16 + 23 = 68.
    mi.menuheight = static_cast<int>(cr.top - wr.top) - mi.captionheight - mi.frameheight;
    G_LeftOffset = mi.framewidth;
    G_TopOffset = mi.menuheight + mi.captionheight + mi.frameheight;
    G_RightOffset = mi.framewidth;
    G_FrameHeight = mi.frameheight;
    G_HorzMargin = 2 * mi.framewidth;
    G_VertMargin = mi.menuheight + 2 * mi.frameheight + mi.captionheight;
    Trace("---------------------controlsize.top %d clientsize.top %d G_monitorinfo.frameheight %d "
          "G_monitorinfo.captionheight %d",
          static_cast<int>(wr.top), static_cast<int>(cr.top), static_cast<int>(mi.frameheight),
          static_cast<int>(mi.captionheight));
    Trace("G_monitorinfo.menuheight=%d", static_cast<int>(mi.menuheight));
    Trace("--------------------------------------------------------G_LeftOffset %d G_TopOffset %d",
          G_LeftOffset, G_TopOffset);
}

// Step 6: the display scale of product mode 2, kept in the program INI.
void ChooseDisplayScale(const W_ControlWnd* window, int W, int H, RECT& R) {
    Trace("*******G_GUI_DisplayNx1 %d", static_cast<int>(G_GUI_DisplayNx));
    int nx = G_GUI_DisplayNx;
    // Each test works on the result of the one before, so a 1 raised to 2 here can go on to 4
    // below. Nothing here takes a 2 back to 1. On a screen 1920 wide the limit is 1440, so an
    // output 1920 wide leaves scale 1.
    if (W > 3 * G_ScreenWidth / 4 && nx == 1) nx = 2;
    if (W < 1024 && nx == 4) nx = 2;
    const int panelWidth = window->m_pOption ? window->m_pOption->m_PanelWidth : 0;
    // Half size is given up when it does not fit beside the option panel or is taller than four
    // fifths of the screen. With W 3840, screen width 1920 and a panel of 300, 1920 exceeds 1608
    // and the scale becomes 4.
    if (window->m_KeepModuleResolution == 1 && nx == 2 &&
        (W / 2 > G_ScreenWidth - panelWidth - 12 || H / 2 > 4 * G_ScreenHeight / 5))
        nx = 4;
    nx = std::max(nx, 1);
    G_GUI_DisplayNx = static_cast<BYTE>(nx);
    WritePrivateProfileString("Halvard-4H", "GUI_DisplayNx", std::to_string(nx).c_str(),
                              G_InitialDataIni.c_str());
    Trace("*******G_GUI_DisplayNx2 %d", nx);
    R.right = R.left + W / nx;
    R.bottom = R.top + H / nx;
}

// Step 8: an audio module's window spans from the meters' sub-ID to this output; its meter windows
// are rescaled to the output they were made for.
void PlaceAudioModule(W_ControlWnd* window, int link, int module, int output) {
    tmodule& m = G_Module[link][module];
    const int j = m.B_TEQInNSid[output] < kOutputs ? m.B_TEQInNSid[output] : output;
    const RECT& own = m.B_CanvasRect[output];
    const RECT& meters = m.B_CanvasRect[j];
    window->MoveWindow(meters.left, own.top, own.right - meters.left, own.bottom - meters.top, TRUE);
    const bool newer = ModuleBIOSDate(link, module) > kMeterRescaleDate;
    const int sid = newer ? output : j;
    auto& windows = G_pTEQMeterWnd[link][module][sid];
    // The count below comes from the first window's header, so without that window nothing is
    // rescaled.
    if (!windows[0] || (newer && window->m_KeepModuleResolution != 0)) return;
    const BYTE* header = windows[0]->m_PresetHeader.data();
    // The count is stored high byte first, so bytes 0 and 6 give 6; the cap keeps a larger value
    // inside the window array.
    const int count = std::min<int>((header[9] << 8) | header[10], kTEQMaxWindows);
    const tsize size = m.B_OutputSize[sid];
    for (int w = 0; w < count; ++w)
        if (windows[w]) windows[w]->RescaleMeterInfo(size.width, size.height, 0);
}

// Families 15 and 16 are matched without the top bit, so style 143 counts as 15, while type 17
// must match the whole value. A firmware date equal to kClockDate does not qualify.
bool ClockCapable(int link, int module) {
    const tmodule& m = G_Module[link][module];
    const int family = m.I_Style & 0x7F;
    if (family == 15 || family == 16) return true;
    return m.I_Style == 17 && m.B_SubType == 'z' && ModuleBIOSDate(link, module) > kClockDate &&
           MBDDate(link, module) > kClockDate;
}

// Steps 11 and 12: in a full-screen group, the first member showing full screen is selected, and the
// clocks of the family-15 members before the current module in the cascade series are hidden.
void FollowFullScreenGroup(W_ControlWnd* window, int link) {
    const int g = G_CurGroup.current;
    if (g >= kMaxGroups || G_GroupHeader.memberCount[g] <= 0 || G_GroupFullScreen[g] == 0) return;
    const int members = G_GroupHeader.memberCount[g];
    const int selLink = G_V.G_nCom;
    // The link test is part of the loop condition, so a current link out of range skips the
    // selection but not the hiding of clocks below.
    for (int k = 0; k < members && selLink >= 1 && selLink < kLinkSlots; ++k) {
        const tgroupmember& e = G_GroupMember[g][k];
        if (e.id >= kModuleIDs || e.sid >= kOutputs) continue;
        if (G_Module[selLink][e.id].B_FullScreen[e.sid] && window->m_pOption) {
            window->m_pOption->SelectModuleID(e.id + 1);
            break;
        }
    }
    if (g >= kGroupNameCount) return; // no cascade series
    const int entries = std::min({G_GroupNameLen[g] & 0x7F, kCascadeEntries, members});
    for (int k = 0; k < entries; ++k) {
        if (G_GroupFullScreen[g] == 0) return;
        // The low four bits hold the module ID and the high four the output: 0x21 is module 1,
        // output 2. Reaching the current module ends the walk, so later entries keep their clocks.
        const BYTE entry = static_cast<BYTE>(G_GroupName[g][k]);
        const int id = entry & 0x0F, sid = entry >> 4;
        if (id == G_V.G_nID) return;
        if (id >= kModuleIDs || sid >= kOutputs) continue;
        const tmodule& m = G_Module[link][id];
        if ((m.I_Style & 0x7F) != 15 || MBDDate(link, id) <= kClockHideDate) continue;
        // Without a frame lock, flags 3 keep the clock and flags 1 hide it, as both low bits must
        // be set. With a frame lock it is hidden whatever the flags.
        if ((m.B_FullScreenFrameLock[0] != 0 || (m.B_Clock[sid].ClockFlags & 3) != 3) &&
            G_pClockWnd[link][id][sid])
            G_pClockWnd[link][id][sid]->ShowWindow(SW_HIDE);
    }
}

// Step 13: a type-17 module shows output 0's top layer in front.
void RaiseTopLayer() {
    // The module is read from the globals and not passed in, so it can differ from the one just
    // laid out.
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    const tmodule& m = G_Module[link][id];
    if (m.I_Style != 17 || m.B_LayerOrder[0] >= kImagesPerOutput) return;
    if (W_ImageWnd* w = G_pImageWnd[link][id][0][m.B_LayerOrder[0]]) w->BringToTop(0);
}

} // namespace

void RelayoutControlWindow(W_ControlWnd* window, int link, int module, int limitCode, int forceSend,
                           int fillFullScreen, int output) {
    if (!window || link < 1 || link >= kLinkSlots || module < 0 || module >= kModuleIDs || output < 0 ||
        output >= kOutputs)
        return;
    tmodule& m = G_Module[link][module];
    const int W = m.B_OutputSize[output].width, H = m.B_OutputSize[output].height;
    int ax = m.B_OutputAspect[output].x, ay = m.B_OutputAspect[output].y;
    if (W <= 0 || H <= 0 || ax <= 0 || ay <= 0) {
        Trace("RelayoutControlWindow: output %d of module %d is %d x %d at %d:%d, canvas kept", output,
              module, W, H, ax, ay);
        return;
    }
    {
        const RECT wr = WindowRect(window), cr = ClientScreenRect(window);
        Trace("111---------------------controlsize.top %d controlsize.bottom %d clientsize.top %d "
              "G_monitorinfo.frameheight %d",
              static_cast<int>(wr.top), static_cast<int>(wr.bottom), static_cast<int>(cr.top),
              static_cast<int>(G_monitorinfo.frameheight));
    }
    const int halfSize = HalfSizeRule(link, module);
    PlaceWindow(window, W, H);
    MeasureFrame(window);

    RECT R = ClientScreenRect(window);
    // Large ratios are cut by ten in whole numbers: 160:90 becomes 16:9, while 100:75 stays as it
    // is.
    if (ax > 100) {
        ax /= 10;
        ay /= 10;
    }
    (void)limitCode; // the clamp does not consult the sizing edge
    FitCanvasToAspect(link, module, static_cast<float>(ax), static_cast<float>(ay), &R, G_ScreenWidth);
    SnapRectToGrid30(kHandleBottomRight, ax, ay, &R, G_ScreenWidth, G_ScreenHeight);
    Trace("controwndrect width=%d height=%d", static_cast<int>(R.Width()), static_cast<int>(R.Height()));
    if (G_ProductMode == 2) ChooseDisplayScale(window, W, H, R);

    StoreOutputWindowRect(m, output, R);
    const RECT& stored = m.B_CanvasRect[output];
    Trace("controwndrect width=%d height=%d", static_cast<int>(stored.Width()),
          static_cast<int>(stored.Height()));

    // The helper moves the window itself, and the return skips the image limits, the clock and the
    // group steps.
    if (m.I_Style == 19) {
        PlaceAudioModule(window, link, module, output);
        return;
    }
    window->MoveWindow(stored, TRUE);
    DeriveImageSizeLimits(link, module, output, R, halfSize, LimitVariant::Relayout);
    // The window has just moved, so its client area is read again and snapped with the same ratio;
    // the signal limits receive both this rectangle and the planned R.
    RECT reread = ClientScreenRect(window);
    SnapRectToGrid30(kHandleBottomRight, ax, ay, &reread, G_ScreenWidth, G_ScreenHeight);
    DeriveSignalSizeLimits(link, module, output, R, LimitVariant::Relayout, reread);
    if (m.I_Style == 18) {
        m.B_Image[0][4].I_InputSize.I_WD2 = R.Width();
        m.B_Image[0][4].I_InputSize.I_HD2 = R.Height();
    }
    window->MoveWindow(m.B_CanvasRect[output], TRUE);
    ReplaceImageWindows(window, link, module, output, R, forceSend, fillFullScreen);

    if (ClockCapable(link, module)) {
        // Taking off the margins from MeasureFrame turns the window size into the client size: 976
        // less a horizontal margin of 16 is 960.
        const RECT& r = m.B_CanvasRect[output];
        const BYTE time[3] = {};
        if (W_ClockWnd* clock = G_pClockWnd[link][module][output])
            clock->Reposition(r.Width() - G_HorzMargin, r.Height() - G_VertMargin, 0, 0, time);
        const int top = m.B_WndTop_ZOL4x[0];
        if (top >= 0 && top < kImagesPerOutput && G_pImageWnd[link][module][0][top])
            G_pImageWnd[link][module][0][top]->BringToTop(0);
    }
    FollowFullScreenGroup(window, link);
    RaiseTopLayer();
}
