// The Setting Layout dialogs' OK: the rectangles into the records, then every image of output 0
// opened, out of full screen (and crop mode on families 8, 9 and 11), placed and sent.
#include <algorithm>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "output/setting_layout.h"

namespace {

// Writes the chosen layout into the records of output 0 and then brings the image windows and the
// module into line with it. Apply fills a table of rectangles, stores it, and picks ApplyOlder or
// ApplyNewer by family. Both open closed images, drop full screen and have the windows place
// themselves, and the records are stored before either runs. A missing window is tolerated: its
// record still changes.
constexpr int kNoFullScreen = 99;

// The output and the image out of full screen; the window gets its sizing border back.
void LeaveFullScreen(tmodule& m, timage& im, W_ImageWnd* w) {
    m.B_FullScreenImage[0] = kNoFullScreen;
    m.B_FullScreen[0] = 0;
    im.I_IsFullScreen = 0;
    if (w) {
        w->m_IsFullScreen = 0;
        w->ModifyStyle(0, WS_THICKFRAME);
    }
}

void OpenImage(timage& im, W_ImageWnd* w) {
    if (im.I_IsOpen != 0) return;
    im.I_IsOpen = 1;
    if (w) w->ShowWindow(SW_SHOW);
}

bool OlderFamily(int family) {
    return family == 8 || family == 9 || family == 11;
}

// Families 8, 9 and 11: crop mode and full screen left, the layer lists set, images 1 and 3 raised.
void ApplyOlder(int link, int id, int n) {
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    for (int i = 0; i < n; ++i) {
        timage& im = m.B_Image[0][i];
        W_ImageWnd* w = G_pImageWnd[link][id][0][i];
        // On family 8 images 1 and 3 are neither opened nor placed, yet their crop and full-screen
        // state is still cleared below.
        const bool skipped = family == 8 && i % 2 == 1;
        if (!skipped) OpenImage(im, w);
        // Bit 0 is crop mode; the other bits of I_IsCrop survive.
        if (im.I_IsCrop & 1) {
            m.B_QuickCropMode = 0;
            im.I_IsCrop &= ~1;
            if (w) {
                w->Invalidate(TRUE);
                w->m_IsCropWnd = 0;
                w->m_IsCropMode = 0;
                w->m_ismoveimage = 0;
            }
        }
        if (im.I_IsFullScreen == 1) {
            if (im.I_ToBack == 1) G_ZOLNet[link].PLOX_BringToBottom(id, i, 0);
            im.I_ToBack = 0;
            LeaveFullScreen(m, im, w);
        }
        if (!skipped && w) {
            w->ApplyGeometry(link, id, i, 1, G_V.G_nSID, 0);
            w->Redraw();
        }
    }
    m.B_WndSeries_Slave1[0] = 0, m.B_WndSeries_Slave1[1] = 1;
    m.B_WndSeries_Slave2[0] = 2, m.B_WndSeries_Slave2[1] = 3;
    m.B_SlaveSeries[0] = 0, m.B_SlaveSeries[1] = 1;
    const int index = m.B_OutputMode[0];
    // A mode index outside the table sends code 0 instead of reading past its end.
    const int code = index >= 0 && index < kOutputModeCount ? G_OutputModeCode[index] : 0;
    G_ZOLNet[link].ZOL_BringToTop(id, code, 1, 0);
    G_ZOLNet[link].ZOL_BringToTop(id, code, 3, 0);
}

// Newer families: out of full screen, or placed as they are.
void ApplyNewer(int link, int id, int n, bool grid) {
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    if (m.B_FullScreen[0] == 1) {
        // Taken before the loop because LeaveFullScreen overwrites B_FullScreenImage with 99; the
        // clamp keeps it a valid index into B_Image.
        const int f = std::clamp(m.B_FullScreenImage[0], 0, kImagesPerOutput - 1);
        for (int i = 0; i < n; ++i) {
            timage& im = m.B_Image[0][i];
            W_ImageWnd* w = G_pImageWnd[link][id][0][i];
            OpenImage(im, w);
            LeaveFullScreen(m, im, w);
            if (w) {
                w->ApplyGeometry(link, id, i, 1, G_V.G_nSID, 0);
                w->UpdateOutputWindows(link, id);
                w->SendMessage(WM_SIZE, 0, 0);
            }
            if (grid && (family == 13 || family == 15 || family == 18)) {
                // The whole border byte: its bit 7 says the border is off.
                timage& full = m.B_Image[0][f];
                G_ZOLNet[link].RUV_SetBorder(id, f, static_cast<char>(full.I_Border), full.I_BorderColor[0],
                                             m.B_BorderSwitch[0], static_cast<unsigned char>(G_V.G_nSID));
            }
        }
    } else {
        for (int i = 0; i < n; ++i) {
            // With the grid, the fifth image of such a module is neither opened nor placed;
            // LayoutRectsGrid leaves its rectangle alone too.
            if (grid && i == 4 && m.I_Style == 18 && (m.B_SubType & 0x80)) continue;
            timage& im = m.B_Image[0][i];
            W_ImageWnd* w = G_pImageWnd[link][id][0][i];
            OpenImage(im, w);
            if (w) {
                w->ApplyGeometry(link, id, i, 1, G_V.G_nSID, 0);
                w->Redraw();
                w->SendMessage(WM_SIZE, 0, 0);
            }
        }
    }
    // Families 17 and 18 stop here after a grid layout; after a 16x9 layout they go on to commit.
    if (grid && (family == 17 || family == 18)) return;
    for (int i = 0; i < n; ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->CommitOutputGeometry();
    if (!grid || (family != 15 && family != 16) || !(m.B_Clock[0].ClockFlags & 1)) return;
    if (W_ClockWnd* clock = G_pClockWnd[link][id][0]) {
        // The clock goes by the canvas's size less its odd pixels and the margin: a width of 800,
        // odd width 2 and margin 4 give 794.
        const RECT& r = m.B_CanvasRect[0];
        const BYTE time[3] = {0, 0, 0};
        clock->Reposition(r.right - r.left - m.B_CanvasOddWidth[0] - G_HorzMargin,
                          r.bottom - r.top - m.B_CanvasOddHeight[0] - G_VertMargin, 1, 0, time);
    }
}

} // namespace

void D_SettingLayoutBase::Apply(bool grid) {
    const int link = std::clamp(G_V.G_nCom, 0, kLinkSlots - 1), id = std::clamp(G_V.G_nID, 0, kModuleIDs - 1);
    tmodule& m = G_Module[link][id];
    D_Option* panel = G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
    ShowWaitCursor();
    if (panel) panel->DisablePanel();
    const int n = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    double rects[kImagesPerOutput][4];
    // The table starts from the current rates so that an image the layout skips, such as the fifth
    // of style 18, gets its own values back below.
    for (int i = 0; i < n; ++i) {
        const timage& im = m.B_Image[0][i];
        rects[i][0] = im.I_CropGoalLeftRate, rects[i][1] = im.I_CropGoalTopRate;
        rects[i][2] = im.I_CropGoalRightRate, rects[i][3] = im.I_CropGoalBottomRate;
    }
    if (grid)
        LayoutRectsGrid(m, m_nLayout, n, rects);
    else
        LayoutRects16x9(m_nLayout, n, rects);
    for (int i = 0; i < n; ++i) {
        timage& im = m.B_Image[0][i];
        // Any source crop is dropped: each image goes back to its whole source, 0 to 1 both ways.
        im.I_CropSourceLeftRate = im.I_CropSourceTopRate = 0;
        im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1.0;
        im.I_CropGoalLeftRate = rects[i][0], im.I_CropGoalTopRate = rects[i][1];
        im.I_CropGoalRightRate = rects[i][2], im.I_CropGoalBottomRate = rects[i][3];
    }
    const int family = m.I_Style & 0x7F;
    // rects[0] is filled only when n is above 0, and the height is a divisor, hence both tests.
    if (grid && (family == 15 || family == 16) && (m.B_Clock[0].ClockFlags & 1) && n > 0 &&
        m.B_OutputSize[0].height > 0) {
        double* c = m.B_Clock[0].ClockRate;
        // The clock ends at image 0's right edge and is 80 output lines high: on an output of 800
        // lines its bottom is its top plus 0.1.
        c[2] = rects[0][2];
        c[3] = c[1] + 80.0 / m.B_OutputSize[0].height;
    }
    // The family test ignores bit 7 but the newer branch looks at the whole I_Style: 255 stores
    // its rectangles and touches no window.
    if (OlderFamily(family))
        ApplyOlder(link, id, n);
    else if (m.I_Style >= 0 && m.I_Style <= 254)
        ApplyNewer(link, id, n, grid);
    if (panel) panel->RefreshPanel();
    if (G_pControlWnd) G_pControlWnd->RefreshMenuState(G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
}
