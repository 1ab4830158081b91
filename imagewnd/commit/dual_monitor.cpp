// The dual-monitor layout: one canvas spread over the window's own module (left half) and the
// link's second found module (right half), both keeping the same images.
#include <algorithm>

#include "commit_scope.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/mouse/mouse_support.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "platform/input.h"
#include "startup/detection_state.h"

namespace {

// The link's second module, only when the link has exactly two found modules.
int SecondModule(int link) {
    // Any other number of found modules, or an id outside the module tables, gives -1, which the
    // callers take as having no second half. The id is checked because it goes on to index
    // per-module arrays.
    if (G_FoundCount[link] != 2) return -1;
    const int id = G_FoundID[link][1];
    return id >= 0 && id < kModuleIDs ? id : -1;
}

// Taking the arrays by reference fixes their length at four, so a shorter array does not compile.
// The order is left, top, right, bottom, as SendHalf reads them.
void Copy(double (&to)[4], const double (&from)[4]) {
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

// Shows (PosCrop) or hides image `image` on module id of the link.
void SendHalf(int link, int id, int out, int image, bool visible, const double (&source)[4],
              const double (&goal)[4], bool map1366, int hideStandard) {
    // A hidden half needs no geometry and leaves early with the hide command. A shown half is
    // scaled by the output size and offsets of the module it goes to, so the same rates can serve
    // two modules with different output sizes.
    const tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    if (!visible) {
        net.ZOL_HideVideo(id, image, hideStandard, 0);
        return;
    }
    const timage& im = m.B_Image[out][image];
    const int W = m.B_OutputSize[out].width, H = m.B_OutputSize[out].height;
    RECT s{}, w{};
    // The caller picks the map: the window's own module is sent with the 1366 map and the second
    // module with the plain one.
    if (map1366)
        ModuleRateToRect1366(link, id, source[0], source[1], source[2], source[3], W, H, &s);
    else
        ModuleRateToRect(link, id, source[0], source[1], source[2], source[3], W, H, &s);
    ModuleRateToRect(link, id, goal[0], goal[1], goal[2], goal[3], W, H, &w);
    const int* off = m.B_InputOffset[out];
    net.PLOX_Set_PosCrop(id, image, m.B_VideoStandard[0], POINT{W, H}, s, w,
                         RECT{off[0], off[1], off[2], off[3]},
                         RECT{im.I_InputArea[0], im.I_InputArea[1], im.I_InputArea[2], im.I_InputArea[3]}, 1);
}

} // namespace

// Computes and stores, but sends nothing; DualMonitorPress passes the stored halves on to
// SendHalf. It reads the goal rates, so it has to run again whenever they change. An image from
// 0.25 to 0.75 across crosses the middle and shows on both modules.
void W_ImageWnd::SplitDualMonitor(int image) {
    const int second = SecondModule(m_Link);
    if (second < 0 || image < 0 || image >= kImagesPerOutput) return;
    const timage& im = G_Module[m_Link][m_ModuleID].B_Image[m_Output][image];
    const tdualsplit s = SplitDualRates(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                                        im.I_CropGoalBottomRate);
    Copy(m_DualLeftGoal[image], s.leftGoal);
    Copy(m_DualLeftSource[image], s.leftSource);
    Copy(m_DualRightGoal[image], s.rightGoal);
    Copy(m_DualRightSource[image], s.rightSource);
    // Visibility is kept here for images 0 to 3. For higher ones the press handler falls back on
    // the split's own flags.
    if (m_pParent && image < 4) {
        m_pParent->m_DualVisible[m_ModuleID][image] = s.left ? 1 : 0;
        m_pParent->m_DualVisible[second][image] = s.right ? 1 : 0;
    }
}

// Handles the press and, after the drag, its commit in one call. It also runs without the left
// button held; then the dragging is skipped and the present window positions are stored, split and
// sent.
void W_ImageWnd::DualMonitorPress(UINT nFlags, int x, int y) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const bool layout = m.I_IsSplitScreenLayout() || m.I_IsFullScreenLayout() || m.I_IsVgaRouterLayout();
    const bool fourWindow = IsFourWindowFamily(m.I_Style);
    const int second = SecondModule(m_Link);
    // The window with the same output and image number on the second module. It may be null, so
    // each use tests it.
    W_ImageWnd* twin = second >= 0 ? G_pImageWnd[m_Link][second][m_Output][m_Image] : nullptr;
    const bool press = (nFlags & MK_LBUTTON) != 0;
    if (!layout && !im.I_ToBack) {
        if (fourWindow) {
            FourWindowLayerRecords();
            if (twin) twin->FourWindowLayerRecords();
        }
        for (W_ImageWnd* w : {static_cast<W_ImageWnd*>(this), twin})
            if (w) {
                w->BringWindowToTop();
                w->Redraw();
                w->Invalidate(TRUE);
            }
        // A pan needs just its starting point. Leaving here, before the CommitScope, keeps the
        // panel enabled and the rates unsplit.
        if (m_ismoveimage) {
            m_PanStart = POINT{x, y};
            return;
        }
    }
    if (!im.I_ToBack) {
        if (press && m_IsCropMode == 1) {
            StartCropBand(CPoint(x, y));
            return;
        }
        // Opened after the pan and crop returns, so it covers the drag and its commit and not
        // those two gestures.
        CommitScope scope(*this);
        if (press) {
            SetCursor(LoadAppCursor(layout ? kCursorCanvas : kCursorMove));
            m_DragHandle = kHandleNone;
            if (!layout) {
                POINT s{};
                GetCursorPos(&s);
                // Windows runs its own move loop inside this call and returns when the drag has
                // ended, so the code below reads the final window position. The mask keeps the low
                // 16 bits of each screen coordinate, so a negative one survives the packing: -5
                // becomes 0xFFFB.
                SendMessage(WM_NCLBUTTONDOWN, HTCAPTION,
                            MAKELPARAM(unsigned(s.x) & 0xFFFF, unsigned(s.y) & 0xFFFF));
            }
            if (fourWindow) {
                RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
                if (twin) twin->RaiseOutputImages(m_Link, second, m_Image, 0);
            }
            SetCursor(LoadAppCursor(kCursorAfterDrag));
        }
        const SIZE canvas = CanvasExtent();
        RECT client{};
        if (CWnd* parent = GetParent()) parent->GetClientRect(&client);
        const int count = std::clamp<int>(m.B_ImageCount[m_Output], 0, kImagesPerOutput);
        // Every open image that is not full screen is stored and split again, not just the pressed
        // one, so the stored halves agree with the windows.
        for (int i = 0; i < count; ++i) {
            const timage& o = m.B_Image[m_Output][i];
            W_ImageWnd* w = G_pImageWnd[m_Link][m_ModuleID][m_Output][i];
            if (!w || o.I_IsOpen != 1 || o.I_IsFullScreen) continue;
            RECT r = w->CanvasRectOfWindow();
            ClampImageRect(m_Link, m_ModuleID, &r, canvas.cx, canvas.cy);
            SetImageRates(m_Link, m_ModuleID, i, r.left, r.top, r.right, r.bottom, canvas.cx, canvas.cy,
                          m_Output);
            // Must come after SetImageRates, whose new goal rates it splits. `o` refers to the
            // record itself, so the rectangle below is taken from the new rates as well.
            SplitDualMonitor(i);
            RECT v{};
            RateToRect(o.I_CropGoalLeftRate, o.I_CropGoalTopRate, o.I_CropGoalRightRate,
                       o.I_CropGoalBottomRate, client.right, client.bottom, &v);
            w->MoveWindow(v, TRUE);
            w->Redraw();
            w->UpdateWindow();
        }
        // The halves of the pressed image are the ones sent. Without a second module, or without
        // device access, the work ends with the records and windows.
        if (second >= 0 && !(m_pParent && m_pParent->m_NoDeviceIO)) {
            const tdualsplit s = SplitDualRates(im.I_CropGoalLeftRate, im.I_CropGoalTopRate,
                                                im.I_CropGoalRightRate, im.I_CropGoalBottomRate);
            const bool own =
                m_pParent && m_Image < 4 ? m_pParent->m_DualVisible[m_ModuleID][m_Image] == 1 : s.left;
            const bool other =
                m_pParent && m_Image < 4 ? m_pParent->m_DualVisible[second][m_Image] == 1 : s.right;
            const int hide = m.B_VideoStandard[0];
            SendHalf(m_Link, m_ModuleID, m_Output, m_Image, own, m_DualLeftSource[m_Image],
                     m_DualLeftGoal[m_Image], true, hide);
            SendHalf(m_Link, second, m_Output, m_Image, other, m_DualRightSource[m_Image],
                     m_DualRightGoal[m_Image], false, hide);
        }
    }
    Invalidate(TRUE);
    m_IsSizeTracking = 1;
    SelectInLayoutWindow(m_Link, m_ModuleID);
    RefreshOwnPanel();
    SetCursor(LoadAppCursor(kCursorCanvas));
}
