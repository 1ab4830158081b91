// Re-laying out one module output after its mode or video standard changed.
#include <algorithm>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "layout/output_geometry.h"
#include "layout/relayout_control_window.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/baud_rates.h"
#include "moduledb/tables/globals.h"
#include "moduledb/text_helpers.h"
#include "optionpanel/briefing_play.h"
#include "optionpanel/option_panel.h"

namespace {

// Re-lays out one module output once its mode has changed, on screen and on the device.
// ApplyOutputMode derives the geometry, initialises the output, and then moves the control window,
// clock, menu state and image windows to match. If initialisation fails it falls back to the mode
// index held by the control window and stops there. The layer order and window title come last and
// are left alone when the caller asks to keep the layers. The module's style number, mostly with
// its top bit masked off, decides which steps and device commands apply.
DWORD BiosOf(int link, int id) {
    // Starting from zero means a query that writes nothing yields version 0, which fails the
    // newer-than tests in RepositionsClock but counts as old in OutputModeTitle.
    unsigned long v = 0;
    G_ZOLNet[link].GetBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

DWORD MainBoardBiosOf(int link, int id) {
    unsigned long v = 0;
    G_ZOLNet[link].GetMBDBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

// Families 15 and 16 and the type-17 forms with a clock window re-place and send their clock.
bool RepositionsClock(int link, int id) {
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    if (family == 15 || family == 16) return true;
    // Here the style is compared unmasked, so 145 is turned away although its family is also 17,
    // while 143 passes above as family 15.
    if (m.I_Style != 17) return false;
    if (m.B_SubType == 0x40 || m.B_SubType == 0x41) return true;
    // The device is asked for its versions only for board style 122, and for the second one only
    // if the first is new enough.
    return m.MBStyle == 122 && BiosOf(link, id) > 0x20070514u && MainBoardBiosOf(link, id) > 0x20070514u;
}

void ShowOutputWindows(int link, int id, int output, bool show) {
    for (W_ImageWnd* w : G_pImageWnd[link][id][output])
        if (w) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

std::string BaudPartOfTitle(int link) {
    if (G_CommMode == 1 || G_CommMode == 2) return "";
    return " - Baud: " + BaudRateNameOfCode(G_LinkBaudIndex[link]);
}

std::string OutputModeTitle(int link, int id, int output) {
    const tmodule& m = G_Module[link][id];
    // The clamp keeps the index inside the mode tables: a stored -1 reads entry 0.
    const int index = std::clamp(m.B_OutputMode[output], 0, kOutputModeCount - 1);
    std::string title = G_TitlePrefix + G_ResolutionName[G_ModeNameIndex[index]];
    if (m.I_Style == 20 && BiosOf(link, id) < 0x20080101u)
        title.resize(title.size() > 6 ? title.size() - 6 : 0);
    if (G_OutputModeCode[index] != 16) title += " " + BaudPartOfTitle(link);
    return title;
}

void W_ControlWnd::ApplyOutputMode(int link, int id, BOOL init, BOOL keepLayers, BOOL firstOnly, int output) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || output < 0 || output >= kOutputs)
        return;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    // The mask drops bit 7, so style 147 belongs to family 19, yet it does not count as teq
    // because that test uses the full style.
    const int type = m.I_Style, family = type & 0x7F;
    const bool teq = type == 19;
    const bool fourWindow = IsFourWindowFamily(type);
    const bool router = family == 11 && m.I_IsVgaRouterLayout() == 1;
    CWaitCursor wait;
    // 1-3.
    if (!teq) ShowOutputWindows(link, id, output, false);
    DeriveOutputGeometry(link, id, 0, output);
    // In this case output 0 is initialised whichever output was passed, and the result is not
    // tested, so the fallback below cannot run.
    if ((family == 13 || family == 14) && firstOnly) {
        InitModuleOutput(link, id, 0, init, 0);
    } else if (!InitModuleOutput(link, id, 0, init, output)) {
        // The geometry was already derived for the rejected mode, so it must be derived again once
        // the index is replaced. m_nOutputModeIndex therefore has to hold a usable mode before
        // this method is called.
        m.B_OutputMode[output] = m_nOutputModeIndex;
        DeriveOutputGeometry(link, id, 0, output);
        if (BriefingPlay* b = m_pOption ? m_pOption->Briefing() : nullptr) b->StopPlayList();
        return;
    }
    // 4-7.
    RelayoutControlWindow(this, link, id, 255, 0, 1, output);
    if (RepositionsClock(link, id))
        if (W_ClockWnd* clock = G_pClockWnd[link][id][output]) {
            const SIZE canvas = CanvasSizeOf(link, id, output);
            clock->Reposition(canvas.cx, canvas.cy, 1, 0, nullptr);
        }
    // Runs after the fallback above, so the menu rules read a mode that was accepted.
    RefreshMenuState(link, id, output);
    // 8-9.
    if (!teq) ShowOutputWindows(link, id, output, false);
    // Bounds the loops below to the image arrays; a negative count gives no passes.
    const int count = std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
    const int code = OutputModeCodeOf(m, output);
    // The device command is sent even if the image has no window; only the geometry step needs
    // one.
    auto hideOnDevice = [&](int i) {
        if (router) {
            if (W_ImageWnd* w = G_pImageWnd[link][id][output][i]) w->ApplyGeometry(link, id, i, 0, output, 0);
            net.PLOX_Open_Close_Image(id, i, 0);
        } else {
            net.ZOL_HideVideo(id, i, m.B_VideoStandard[output], 0);
        }
    };
    if (teq) {
        for (auto& windows : G_pTEQMeterWnd[link][id])
            for (auto& meter : windows)
                if (meter) meter->MoveToMeterInfo();
    } else {
        if (type == 17 && m.I_OSDClose == 1) net.RUV_CloseAllOSD(id, 1, 0);
        for (int i = 0; i < count; ++i) {
            timage& im = m.B_Image[output][i];
            // Four-window families skip just the image that is full screen, while for the others a
            // full-screen output skips all its images. The skip comes before m_IsUpdating is set,
            // so no window is left marked as updating.
            if (fourWindow ? im.I_IsFullScreen != 0 : m.B_FullScreen[output] != 0) continue;
            W_ImageWnd* w = G_pImageWnd[link][id][output][i];
            if (w) {
                w->m_IsUpdating = 1;
                w->m_IsHeld = 0;
            }
            if (im.I_IsOpen) {
                if (router) {
                    if (w) w->ApplyGeometry(link, id, i, 0, output, 0);
                    net.PLOX_Open_Close_Image(id, i, 1);
                } else {
                    const bool ownLabel = family == 13 || family == 15 || family == 16 || family == 17;
                    if ((im.I_Flags & 1) == 0 && !ownLabel && w) w->SendLabelSettings();
                    // For these families a first-only call passes 0 instead of 1 to ApplyGeometry;
                    // families 18 and 20 are included here although they do not count as having
                    // their own label.
                    const bool noRaise = firstOnly && (family == 13 || family == 15 || family == 16 ||
                                                       family == 17 || family == 18 || family == 20);
                    if (w) {
                        w->ApplyGeometry(link, id, i, noRaise ? 0 : 1, output, 0);
                        if (family != 13) w->BringWindowToTop();
                    }
                }
            } else {
                hideOnDevice(i);
            }
            // Family 17 gets its border sent for open and closed images alike, after the geometry
            // or hide step.
            if (family == 17) {
                net.RUV_SetBorder(id, i, static_cast<char>(im.I_Border), &im.I_BorderColor[0][0], 0,
                                  static_cast<unsigned char>(output));
                if ((im.I_Flags & 1) && w) w->RefreshLabelPlacement(0);
            }
            if (w) w->m_IsUpdating = 0;
        }
    }
    // 10.
    if (!keepLayers) {
        // The style range test lets styles outside 0 to 254 in even when the output is full
        // screen.
        if (fourWindow || type < 0 || type > 254 || !m.B_FullScreen[output]) {
            for (int i = 0; i < count && !teq; ++i) {
                timage& im = m.B_Image[output][i];
                if (fourWindow && im.I_IsFullScreen) {
                    // The flag is cleared before ApplyFullScreenState runs, and m_bModeChanging is
                    // raised only around that call so that code reached from it can tell a mode
                    // change is under way.
                    im.I_IsFullScreen = 0;
                    m_bModeChanging = 1;
                    if (W_ImageWnd* w = G_pImageWnd[link][id][output][i]) w->ApplyFullScreenState(1);
                    m_bModeChanging = 0;
                    if (im.I_ToBack) {
                        net.PLOX_BringToBottom(id, i, 1);
                        im.I_ToBack = 1;
                    }
                }
                if (!im.I_IsOpen) hideOnDevice(i);
            }
        }
        if (family != 13 && !teq)
            for (int i = 0; i < count; ++i)
                net.PLOX_BringToBottom(id, i, 0);
        // On a full-screen output the first image marked to the back is remembered and its mark
        // cleared, so SendPairOrder is handed the module without it. Only the four-window branch
        // sends that image to the bottom afterwards and sets the mark again, so this order must be
        // kept.
        int toBack = -1;
        if (m.B_FullScreen[output])
            for (int i = 0; i < count; ++i)
                if (m.B_Image[output][i].I_ToBack) {
                    toBack = i;
                    m.B_Image[output][i].I_ToBack = 0;
                    break;
                }
        if (fourWindow) {
            SendPairOrder(net, id, code, m, false);
            if (toBack >= 0) {
                net.PLOX_BringToBottom(id, toBack, 1);
                m.B_Image[output][toBack].I_ToBack = 1;
            }
        }
        if (!fourWindow && !teq) {
            // The stored top index is checked against the array size before use, so an
            // out-of-range value raises nothing.
            const int top = m.B_WndTop_ZOL4x[output];
            if (top >= 0 && top < kImagesPerOutput)
                if (W_ImageWnd* w = G_pImageWnd[link][id][output][top])
                    w->BringToTop(family == 13 || family == 18 ? 0 : 1);
        }
        SetWindowText(OutputModeTitle(link, id, output));
    }
}
