// The stored full-screen state brought back: after a window is (re)created or its module reset, and
// after a preset, an output mode change or a stacking restore.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "imagewnd/fullscreen/full_screen_group.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"

namespace {

// Flips full screen for one module output, both in the window program and on the device. For
// four-window families the image's I_IsFullScreen picks the direction and the work goes to
// EnterFourWindowFullScreen or LeaveFourWindowFullScreen. For the other families each method
// writes the flags itself, hides or brings back the device windows, places the program's windows
// and resends the pictures. Neither method takes the wanted state as an argument: the flag found
// stored decides. Calls on the link's CZOL_Net made here stand behind the NoDeviceIO() check,
// while flags and windows change either way.
constexpr DWORD kDeviceFullScreenDelayMs = 200;

// The stored count is clamped to 0..kImagesPerOutput, so loops built on it cannot index past
// B_Image[out] or the window table.
int ImageCount(const tmodule& m, int out) {
    return std::clamp<int>(m.B_ImageCount[out], 0, kImagesPerOutput);
}

} // namespace

// The module comes from link and id, which must be valid indexes, but the output is this window's
// own m_Output. An image out of range returns 0 before any state is touched; otherwise the result
// is 1.
int W_ImageWnd::ToggleOutputFullScreen(int link, int id, int image) {
    if (image < 0 || image >= kImagesPerOutput) return 0;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    const int out = m_Output;
    // The mask drops bit 7, so styles 13 and 141 both count as family 13.
    const int family = m.I_Style & 0x7F;
    const bool noDevice = NoDeviceIO() != 0;
    const int code = StackModeCode(m, 0);
    FullScreenScope scope(*this);
    timage& im = m.B_Image[out][image];
    if (!IsFourWindowFamily(m.I_Style)) {
        // The output's flag decides here, not the image's I_IsFullScreen, which this branch
        // neither reads nor writes.
        if (m.B_FullScreen[out]) {
            m.B_FullScreenImage[out] = kNoFullScreenImage;
            m.B_FullScreen[out] = 0;
            m_IsFullScreen = 0;
            if (!noDevice) {
                if (family == 13 || family == 15) net.ZOL_Setmode(id, code, 0);
                HideDeviceWindows(link, id, out, true);
            }
            for (int i = 0; i < ImageCount(m, out); ++i) {
                if (!m.B_Image[out][i].I_IsOpen) continue;
                PlaceFramed(*this, i, false);
                if (noDevice) continue;
                // The flag reaches ResendPicture inverted: without an HD board these families pass
                // false, the rest pass true. Entering below uses the same rule but leaves family
                // 18 out.
                const bool videoAdj = (family == 13 || family == 15 || family == 18) && m.B_HDBoard() == 0;
                const timage& p = m.B_Image[out][i];
                // Leaving resends each open picture with its own stored crop goals; entering
                // replaces them with 0, 0, 1, 1, the whole range.
                const double goal[4] = {p.I_CropGoalLeftRate, p.I_CropGoalTopRate, p.I_CropGoalRightRate,
                                        p.I_CropGoalBottomRate};
                ResendPicture(link, id, out, i, !videoAdj, goal);
            }
            if (!noDevice) net.ZOL_BringToTop(id, code, image, 0);
        } else {
            m.B_FullScreen[out] = 1;
            m.B_FullScreenImage[out] = image;
            m_IsFullScreen = 1;
            if (!noDevice) HideDeviceWindows(link, id, out, false);
            if (G_LinkInUse[link] == 1) {
                SetFullScreenLock(1);
                DisableOwnPanel();
                for (int v : FoundModulesOf(link)) {
                    tmodule& mv = G_Module[link][v];
                    // On a link in use each found module is set to 3, except this module, which
                    // gets 0 unless it is of family 13 or 15.
                    const BYTE mode = v == id && family != 13 && family != 15 ? 0 : 3;
                    mv.B_OutputState[out] = mode;
                    if (!noDevice) net.Overlay(v, mode);
                }
            }
            // The pause falls between the hide and overlay commands and the full-screen command,
            // and blocks the calling thread.
            Sleep(kDeviceFullScreenDelayMs);
            if (!noDevice) net.Tessel_Set_FullScreen(id, image, 0);
            for (int i = 0; i < ImageCount(m, out); ++i) {
                W_ImageWnd* w = G_pImageWnd[link][id][out][i];
                if (!w || !m.B_Image[out][i].I_IsOpen) continue;
                PlaceFullCanvas(*w, false);
                if (noDevice) continue;
                const bool videoAdj = (family == 13 || family == 15) && m.B_HDBoard() == 0;
                static constexpr double kWhole[4] = {0, 0, 1, 1};
                ResendPicture(link, id, out, i, !videoAdj, kWhole);
            }
            // Family 13 raises the window of the image asked for, which may be missing; other
            // families raise this window, whatever image was passed.
            W_ImageWnd* raised = family == 13 ? G_pImageWnd[link][id][out][image] : this;
            if (raised) raised->BringWindowToTop();
        }
    } else {
        // The to-back mark is dropped before the direction is chosen, so it is gone after entering
        // and after leaving.
        if (im.I_ToBack) {
            im.I_ToBack = 0;
            if (!noDevice) net.PLOX_BringToBottom(id, image, 0);
        }
        if (im.I_IsFullScreen == 0) {
            EnterFourWindowFullScreen(1, false);
            if (!noDevice) net.ZOL_BringToTop(id, code, image, 0);
        } else {
            LeaveFourWindowFullScreen();
        }
        RefreshOwnMenuState();
    }
    InvalidateCanvas();
    return 1;
}

// Works on this window's own image, and a stored I_IsFullScreen of 1 leads to the leave branch. A
// caller that wants the image to end up full screen must therefore have that flag at 0 when it
// calls.
void W_ImageWnd::ApplyFullScreenState(BOOL bRaise) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int out = m_Output, id = m_ModuleID;
    const int family = m.I_Style & 0x7F;
    const bool noDevice = NoDeviceIO() != 0;
    // While the parent applies a preset, this is handed to EnterFourWindowFullScreen and the panel
    // refresh at the end is left out. A window without a parent counts as not applying one.
    const bool presetKeeps = m_pParent && m_pParent->m_IsApplyingPreset;
    // Such an image enters through DeviceFullScreenOn and overlay mode 2 instead of
    // Tessel_Set_FullScreen, and leaves without the Tessel call too.
    const bool scaler = im.I_Use7114 && m.B_BoardClass < 2;
    const bool hd13 = family == 13 && m.B_HDBoard() != 0;
    if (!noDevice) net.RUV_Insidevari(id, m_Image, 0, im.I_Use7114);
    FullScreenScope scope(*this);
    if (!IsFourWindowFamily(m.I_Style)) {
        if (im.I_IsFullScreen) {
            m.B_FullScreenImage[out] = kNoFullScreenImage;
            m.B_FullScreen[out] = 0;
            im.I_IsFullScreen = 0;
            m_IsFullScreen = 0;
            if (!noDevice) HideDeviceWindows(m_Link, id, out, true);
            for (int i = 0; i < ImageCount(m, out); ++i) {
                if (!m.B_Image[out][i].I_IsOpen) continue;
                PlaceFramed(*this, i, !noDevice && !hd13);
                if (!noDevice) ResendOverlays(m_Link, id, out, i);
            }
            if (!noDevice) {
                if ((family == 13 || family == 18) && m.B_BoardClass < 2) net.RUV_CloseAllOSD(id, 1, 0);
                // 255 stands in the place of the image index when leaving; entering passes m_Image
                // there.
                if (!scaler) net.Tessel_Set_FullScreen(id, 255, 0);
                if (scaler) {
                    net.RUV_CloseAllOSD(id, 1, 0);
                    net.Overlay(id, 2);
                }
                if (bRaise) net.ZOL_BringToTop(id, StackModeCode(m, 0), m_Image, 0);
            }
        } else {
            UpdateOutputWindows(m_Link, id);
            m.B_FullScreen[out] = 1;
            im.I_IsFullScreen = 1;
            m.B_FullScreenImage[out] = m_Image;
            m_IsFullScreen = 1;
            if (!noDevice) HideDeviceWindows(m_Link, id, out, false);
            Sleep(kDeviceFullScreenDelayMs);
            if (!noDevice) {
                if (scaler) {
                    DeviceFullScreenOn(m_Link, id, out, m_Image);
                    net.Overlay(id, 2);
                } else {
                    net.Tessel_Set_FullScreen(id, m_Image, 0);
                }
            }
            // A closed image still gets its flags and the device command, but no window is placed
            // and no picture resent.
            if (im.I_IsOpen) {
                PlaceFullCanvas(*this, true);
                if (!noDevice) {
                    // Unlike ToggleOutputFullScreen, entering here keeps the stored crop goals
                    // instead of sending the whole range.
                    const double goal[4] = {im.I_CropGoalLeftRate, im.I_CropGoalTopRate,
                                            im.I_CropGoalRightRate, im.I_CropGoalBottomRate};
                    ResendPicture(m_Link, id, out, m_Image, hd13 || m.B_HDBoard() != 0, goal);
                }
            }
            if (bRaise) BringWindowToTop();
        }
        if (family == 13 && im.I_MeterWordA == 1) SendMeter(im.I_Meter.Bytes[0]);
        UpdateOutputWindows(m_Link, id);
    } else {
        if (im.I_ToBack) {
            im.I_ToBack = 0;
            if (!noDevice) net.PLOX_BringToBottom(id, m_Image, 0);
        }
        if (im.I_IsFullScreen == 0)
            EnterFourWindowFullScreen(bRaise, presetKeeps);
        else
            LeaveFourWindowFullScreen();
        RefreshOwnMenuState();
    }
    if (!presetKeeps) RefreshOwnPanel();
    InvalidateCanvas();
    m_IsSizeTracking = 1;
    if (family != 13 && family != 15) SendOSDText(m_Link, id, m_Image);
}
