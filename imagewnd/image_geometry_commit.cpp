// The canvas back to rates for a whole output, and the re-show after a module reset.
#include "controlwnd/control_wnd.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_placement_send.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Moves geometry between the canvas windows, the stored crop-goal rates and output pixels.
// CommitOutputGeometry reads the open windows back into rates, aligns the rates to the hardware,
// then re-places its own window and sends that image's placement. ShowAtStoredGeometry goes the
// other way and rebuilds window order and full screen from the stored state. PixelsOf is the step
// both the commit loop and the send use to see the rates in output pixels.
RECT PixelsOf(int link, int id, const timage& im, int w, int h) {
    RECT r{};
    ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, w, h, &r);
    return r;
}

} // namespace

void W_ImageWnd::CommitOutputGeometry() {
    // Stays 0 while windows are read and moved, and goes back to 1 on both ways out, so a new
    // early return has to restore it too.
    m_IsSizeTracking = 0;
    m_DragHandle = kHandleNone;
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    CWnd* owner = GetParent();
    RECT p{};
    if (owner) owner->GetWindowRect(&p);
    const int cw = p.right - p.left - G_HorzMargin, ch = p.bottom - p.top - G_VertMargin;
    const bool fourWindow = IsFourWindowFamily(m.I_Style);
    if (W <= 0 || H <= 0 || cw <= 0 || ch <= 0) {
        TraceDataEx(0, "CWnd commit skipped: empty output or canvas", 0, nullptr, 0);
        m_IsSizeTracking = 1;
        return;
    }
    for (int i = 0; i < m.B_ImageCount[m_Output] && i < kImagesPerOutput; ++i) {
        timage& im = m.B_Image[m_Output][i];
        W_ImageWnd* w = G_pImageWnd[m_Link][m_ModuleID][m_Output][i];
        // A full-screen window does not show the image's own box, so its rectangle must not
        // replace the stored rates.
        if (w && im.I_IsOpen && (fourWindow ? !im.I_IsFullScreen : m.B_FullScreen[0] == 0)) {
            const RECT o = PixelsOf(m_Link, m_ModuleID, im, W, H);
            RECT r;
            w->GetWindowRect(&r);
            if (owner) owner->ScreenToClient(&r);
            ClampImageRect(m_Link, m_ModuleID, &r, cw, ch);
            SetImageRates(m_Link, m_ModuleID, i, r.left, r.top, r.right, r.bottom, cw, ch, m_Output);
            const RECT n = PixelsOf(m_Link, m_ModuleID, im, W, H);
            // One canvas pixel can span several output pixels, so the round trip may change the
            // height. With H 1080 and ch 540, a height of 301 can return as 300 or 302; the old
            // 301 is then put back below the new top.
            if (n.bottom - n.top != o.bottom - o.top)
                SetImageRates(m_Link, m_ModuleID, i, n.left, n.top, n.right, n.top + (o.bottom - o.top), W, H,
                              m_Output);
        }
        // This stands outside the test above, so closed images and images without a window are
        // aligned as well.
        if (!fourWindow) {
            RECT d = PixelsOf(m_Link, m_ModuleID, im, W, H);
            AlignRectToHardware(m_Link, m_ModuleID, &d, d.right - d.left, d.bottom - d.top,
                                m.I_Style == 18 && m.B_SubType == 0xC0,
                                m.B_GeometryFlags[m_Output * kImagesPerOutput + i]);
            if (m.I_Style == 18 && m.B_SubType == 0x40 && (i & 1) && W == 1680) d.right = 1680;
            SetImageRatesX(m_Link, m_ModuleID, i, d, W, m_Output);
        }
    }
    timage& im = m.B_Image[m_Output][m_Image];
    RECT v{};
    // Read again after the loop, because clamping and alignment may have changed the rates; the
    // window then shows what was stored.
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               cw, ch, &v);
    MoveWindow(v, TRUE);
    UpdateOutputWindows(m_Link, m_ModuleID);
    const int family = m.I_Style & 0x7F;
    if (family != 13 && family != 15) {
        const RECT d = PixelsOf(m_Link, m_ModuleID, im, W, H);
        SendImagePlacement(
            m_Link, m_ModuleID, m_Output, m_Image,
            {d, fourWindow ? RECT{im.I_InputArea[0], im.I_InputArea[1], im.I_InputArea[2], im.I_InputArea[3]}
                           : RECT{}});
    }
    m_IsSizeTracking = 1;
}

void W_ImageWnd::ShowAtStoredGeometry(int link, int id) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    if (!IsFourWindowFamily(m.I_Style)) {
        // Stacking and full screen concern the whole output, so just one of its windows, image 3,
        // restores them.
        if (m_Image == 3) {
            if (W_ImageWnd* w = StoredImageWnd(link, id, m_Output, m.B_WndTop_ZOL4x[m_Output], "top image"))
                w->BringToTop(family == 13 || family == 15 || family == 18 ? 0 : 1);
            if (m.B_FullScreen[0] == 1) {
                // Cleared first so that the toggle enters full screen instead of leaving it.
                m.B_FullScreen[0] = 0;
                ToggleOutputFullScreen(link, id, 3);
            }
        }
    } else {
        ShowWindow(SW_SHOW);
        BringWindowToTop();
        UpdateWindow();
        ApplyGeometry(link, id, m_Image, 1, m_Output, 0);
        if (im.I_IsFullScreen == 1) {
            im.I_IsFullScreen = 0;
            // Read before the toggle and applied after it, so the stacking choice does not depend
            // on what the toggle leaves in the field.
            const int toBack = im.I_ToBack;
            if (m_pParent) m_pParent->m_IsApplyingPreset = 1;
            if (m.B_LayoutNumber != 3) ToggleOutputFullScreen(link, id, m_Image);
            if (m_pParent) m_pParent->m_IsApplyingPreset = 0;
            if (toBack)
                im.I_ToBack = 1;
            else
                BringWindowToTop();
        }
    }
    m_IsCreating = 0;
}
