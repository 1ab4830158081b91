// The left-button press of an image window (selection, refusals, swap, crop band, pan, move), the
// mouse cursors, the hover blink, the double click and the window's timers.
#include <algorithm>
#include <cstdio>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/swap_state.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/image_wnd_frame.h"
#include "imagewnd/mouse/mouse_support.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/swap_pending.h"
#include "optionpanel/option_panel.h"
#include "platform/input.h"
#include "startup/output_resolutions.h"

namespace {

bool AnyLayoutFlag(const tmodule& m) {
    return m.I_IsSplitScreenLayout() || m.I_IsFullScreenLayout() || m.I_IsVgaRouterLayout();
}

// Reads the button's state at this moment, not from the message queue. The timers need this
// because the platform's move and sizing loops take the button-up message themselves.
bool LeftButtonHeld() {
    return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

void Cursor(UINT id) {
    SetCursor(LoadAppCursor(id));
}

// The stored image count is clamped to the array size before it is used as a bound, and empty
// slots are skipped, so visit always gets an existing window.
template <class F> void ForOutputWindows(int link, int id, int out, F visit) {
    const int count = std::clamp<int>(G_Module[link][id].B_ImageCount[out], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][id][out][i]) visit(*w);
}

// The output group of the current group's first member is shown full screen behind the group.
bool FirstMemberGroupToBack() {
    // The walk is not stopped after the first member; the flag makes later ones count for nothing.
    // An empty group gives false.
    bool toBack = false, first = true;
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
        if (first) toBack = GroupFullScreenToBack(OutputGroup(G_Module[link][id], sid));
        first = false;
    });
    return toBack;
}

} // namespace

// MoveWindow expects these canvas client coordinates for a child window. Without a canvas the
// rectangle stays in screen coordinates.
RECT W_ImageWnd::CanvasRectOfWindow() const {
    RECT r{};
    GetWindowRect(&r);
    if (CWnd* canvas = GetParent()) canvas->ScreenToClient(&r);
    return r;
}

// Outer canvas size less the two margins. Without a canvas the result is the negated margins, so
// it is not a usable size.
SIZE W_ImageWnd::CanvasExtent() const {
    RECT p{};
    if (CWnd* canvas = GetParent()) canvas->GetWindowRect(&p);
    return SIZE{p.right - p.left - G_HorzMargin, p.bottom - p.top - G_VertMargin};
}

void W_ImageWnd::SelectOwnModuleInPanel() {
    if (m_pParent && m_pParent->m_pOption) m_pParent->m_pOption->SelectLinkModule(m_Link, m_ModuleID);
}

// Presses that do nothing on this module (section 5, step 2).
bool W_ImageWnd::PressRefused() const {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const int sub = m.B_SubType;
    if ((m.I_Style & 0x7F) == 14) return true;
    // In product mode 3 subtype 'x' is always refused, while 'y' and 'z' are refused only as long
    // as the ROI of image 0 on output 0 is off.
    if (G_ProductMode == 3 && (sub == 'x' || ((sub == 'y' || sub == 'z') && !m.B_Image[0][0].I_ROI.on)))
        return true;
    return m.I_Style == 20 && (sub == 0 || sub == 1 || sub == 3);
}

// The tests run from special to general, and the first one that claims the press ends it: crop
// pan, refusal, fixed windows, dual monitor, swap, pan, full screen, and last crop band or move.
// The selection in the panel happens on the way, so a press that ends later has still selected
// this module.
void W_ImageWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    const int type = m.I_Style, family = type & 0x7F, sub = m.B_SubType;
    const bool fourWindow = IsFourWindowFamily(type);
    // Only the anchor is stored; OnMouseMove does the panning while the button is held. This
    // stands before PressRefused because that would turn away some subtypes of product mode 3.
    if (G_ProductMode == 3 && (m.B_Image[0][0].I_IsCrop & 1)) {
        m_ismoveimage = 1;
        m_PanStart = point;
        return;
    }
    if (PressRefused()) return;
    if ((m_ModuleID != G_V.G_nID || m_Link != G_V.G_nCom) && G_LinkInUse[m_Link] == 1)
        SelectOwnModuleInPanel();
    // These windows can be raised but not moved, cropped or swapped.
    if ((type == 18 && !(sub & 0x80)) || FixedWindowLayout(m_Link, m_ModuleID)) {
        BringToTop(0);
        return;
    }
    if (type == 18 && m_Image == 4 && (m.B_DVIFullScreen & 1)) return;
    if (m_Output != G_V.G_nSID && G_LinkInUse[m_Link] == 1 && m_pParent && m_pParent->m_pOption)
        m_pParent->m_pOption->SelectSubID(m_Output, 1);
    if (m.I_IsDualMonitor() == 1) {
        DualMonitorPress(nFlags, point.x, point.y);
        RefreshOwnPanel();
        return;
    }
    const bool layout = AnyLayoutFlag(m);
    // A false result means the swap did not use the press, or that the press just cancelled a
    // pending swap; either way it goes on as an ordinary press.
    if (!layout && !im.I_ToBack && SwapPress(point)) return;
    if (fourWindow && !layout && !im.I_ToBack) {
        FourWindowLayerRecords();
        BringWindowToTop();
        Redraw();
        Invalidate(TRUE);
    }
    if (m_ismoveimage) {
        m_PanStart = point;
        return;
    }
    // With a full-screen image that is not behind the group, families 15 to 17 are still raised.
    // Only the four-window family goes on to the crop or move step.
    if (m.B_FullScreen[m_Output] == 1 && !GroupFullScreenToBack(OutputGroup(m, m_Output))) {
        if (family == 15 || family == 16 || family == 17) BringToTop(0);
        if (!fourWindow) return;
    }
    // An image at the back is neither moved nor cropped, but the panel is still refreshed.
    if (im.I_ToBack == 0) {
        if (m_IsCropMode == 1)
            StartCropBand(point);
        else
            MoveBody();
    }
    RefreshOwnPanel();
    Cursor(kCursorCanvas);
}

// The two-click swap (section 5, step 7); true when the press ends there.
bool W_ImageWnd::SwapPress(CPoint point) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    // The swap state has two homes: with the link in use it sits in globals, so a swap can span
    // modules, otherwise in the module's own B_SwapImages. pending is a reference, so the writes
    // below reach whichever store was chosen.
    const bool linked = G_LinkInUse[m_Link] == 1;
    int& pending = linked ? G_SwapPending[m_Link] : m.B_SwapImages[kSwapPending];
    const bool isSource = linked ? G_SwapFromModule[m_Link] == m_ModuleID && G_SetSwapWndFromWnd == m_Image
                                 : m.B_SwapImages[kSwapSource] == m_Image;
    const auto setSource = [&](int image) {
        if (linked) {
            G_SwapFromModule[m_Link] = m_ModuleID;
            G_SetSwapWndFromWnd = image;
        } else {
            m.B_SwapImages[kSwapSource] = image;
        }
    };
    // First click: OnMouseMove armed this window when the pointer entered its swap corner. The
    // window becomes the source and waits for a second click.
    if (m_SwapArmed == 1) {
        pending = 1;
        setSource(m_Image);
        m_SwapArmed = 0;
        return true;
    }
    // A second click on the source itself cancels the swap. Returning false lets the same press
    // start a move.
    if (pending == 1 && isSource) {
        pending = 0;
        setSource(kSwapSourceNone);
        m_SwapArmed = 0;
        RECT c{};
        GetClientRect(&c);
        // The corner is at the bottom left. In a client area 200 high it covers x 2 to 19 and y
        // 181 to 198, slightly more than the zone that arms the swap in OnMouseMove.
        const bool corner = point.x > 1 && point.x < 20 && point.y > c.bottom - 20 && point.y < c.bottom - 1;
        Cursor(corner ? kCursorSwap : kCursorCanvas);
        return false;
    }
    // A click on any other window while a swap is pending makes that window the target. The target
    // globals must be filled before SwapImages runs.
    if (pending == 1) {
        if (linked) {
            G_SwapToModule[m_Link] = m_ModuleID;
            G_SetSwapWndToIDWnd = m_Image;
        }
        SwapImages();
        return true;
    }
    return false;
}

// Starts with an empty band at the press point; the timer then moves the far end and commits on
// release. m_IsBanding keeps OnSetCursor from starting the hover blink on this output, and the
// blink already running is switched off.
void W_ImageWnd::StartCropBand(CPoint point) {
    if (m_IsFullScreen == 1) return;
    m_IsSizeTracking = 0;
    DrawingDC();
    m_BandStart = m_BandEnd = point;
    Cursor(kCursorCropBand);
    BringWindowToTop();
    m_IsBanding = 1;
    ForOutputWindows(m_Link, m_ModuleID, m_Output, [](W_ImageWnd& w) { w.m_BlinkOn = 0; });
    SetTimer(kCropBandTimer, 2);
}

// Hands the drag to the platform by posing as a press on the caption. SendMessage returns only
// after the platform's move loop has ended, so the raising, the cursor and CommitMove below all
// see the final position.
void W_ImageWnd::MoveBody() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    const bool fourWindow = IsFourWindowFamily(m.I_Style);
    const bool layout = AnyLayoutFlag(m);
    if (family != 13 && family != 18) Invalidate(TRUE);
    // Switches off the size clamps in OnSize, and the handle is cleared below because no edge is
    // being dragged.
    m_IsSizeTracking = 0;
    Cursor(layout ? kCursorCanvas : kCursorMove);
    m_DragHandle = kHandleNone;
    // A full-screen image is not moved and neither is one in a layout, but both are still raised
    // and committed below.
    if (!layout && !(im.I_IsFullScreen && (m.B_FullScreen[m_Output] || fourWindow))) {
        POINT s{};
        GetCursorPos(&s);
        // The message carries each coordinate in 16 bits. The mask keeps the low half of a
        // negative one, as found on a monitor left of the primary: -5 travels as 0xFFFB.
        SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(unsigned(s.x) & 0xFFFF, unsigned(s.y) & 0xFFFF));
    }
    DisableOwnPanel();
    if (fourWindow) {
        BringToTop(0);
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
    } else {
        BringToTop(family == 13 || family == 15 || family == 16 || family == 17 || family == 18 ? 0 : 1);
    }
    Cursor(kCursorAfterDrag);
    CommitMove();
}

// Releasing on the crop window ends quick crop mode, in the module and in the panel. A release
// elsewhere drops the crop-window mark from each window of this output and leaves the mode itself
// alone.
void W_ImageWnd::OnLButtonUp(UINT, CPoint) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    if (m.B_QuickCropMode == 1 && m_IsCropWnd == 1) {
        m.B_QuickCropMode = 0;
        if (m_pParent && m_pParent->m_pOption) m_pParent->m_pOption->m_CropFlag = 0;
        m_IsCropWnd = 0;
    } else {
        ForOutputWindows(m_Link, m_ModuleID, m_Output, [](W_ImageWnd& w) { w.m_IsCropWnd = 0; });
    }
    Default();
}

// Sets the cursor and prepares what the next press will mean. Later cursor calls override earlier
// ones, and a branch that returns fixes its cursor.
void W_ImageWnd::OnMouseMove(UINT nFlags, CPoint point) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const int type = m.I_Style, family = type & 0x7F, sub = m.B_SubType;
    // False when the right button is held too, so panning pauses with both buttons down.
    const bool onlyLeft = (nFlags & (MK_LBUTTON | MK_RBUTTON)) == MK_LBUTTON;
    if (G_ProductMode == 3 && m_ismoveimage == 1 && (m.B_Image[0][0].I_IsCrop & 1)) {
        Cursor(kCursorPan);
        if (onlyLeft) PanCrop(point.x, point.y);
        return;
    }
    if (family == 14 || G_ProductMode == 3) Cursor(kCursorCanvas);
    const bool fixedImage4 = type == 18 && (sub & 0x80) && m_Image == 4 && (m.B_DVIFullScreen & 1);
    if (fixedImage4) Cursor(kCursorNotAllowed);
    RECT c{};
    GetClientRect(&c);
    const int h = c.bottom;
    if (family == 15 && I_MetersEnabled(m) == 1) {
        // The meter corner is x 2 to 11 and y 2 to 14, and exists only in windows more than 24
        // high. Returning here keeps the code below from replacing the cursor.
        if (h > 24 && point.x > 1 && point.x < 12 && point.y > 1 && point.y < 15) {
            Cursor(kCursorMeterCorner);
            m_MeterCornerHit = 1;
            return;
        }
        m_MeterCornerHit = 0;
    }
    // Hovering decides whether the next press starts a swap. m_SwapArmed must fall back to 0 once
    // the pointer leaves the corner, or a press anywhere in the window would be taken by
    // SwapPress.
    if (m.B_QuickCropMode == 0 && m.I_IsDualMonitor() == 0 && !AnyLayoutFlag(m) && m_ismoveimage == 0) {
        Cursor(kCursorCanvas);
        m_MouseMode = 0;
        const bool refused =
            (type == 18 && !(sub & 0x80)) || FixedWindowLayout(m_Link, m_ModuleID) || fixedImage4;
        if (!im.I_IsFullScreen && !im.I_ToBack && !refused) {
            const bool linked = G_LinkInUse[m_Link] == 1;
            const bool pending = linked ? G_SwapPending[m_Link] == 1 : m.B_SwapImages[kSwapPending] == 1;
            if (pending) {
                Cursor(kCursorSwap);
                return;
            }
            // In a client area 200 high this is x 2 to 15 and y 183 to 198.
            if (point.x > 1 && point.x < 16 && point.y > h - 18 && point.y < h - 1) {
                Cursor(kCursorSwap);
                m_SwapArmed = 1;
                return;
            }
        }
        m_SwapArmed = 0;
    }
    if (m_ismoveimage == 1) {
        Cursor(kCursorPan);
        if (onlyLeft) {
            PanCrop(point.x, point.y);
            // Waits by timer for the button to be released before the group's full-screen image is
            // put back in its layer.
            if (FirstMemberGroupToBack()) SetTimer(kGroupLayerTimer, 5);
        }
        return;
    }
    const bool leftDown = (nFlags & MK_LBUTTON) != 0;
    if (m_IsCropMode == 1) {
        POINT s = point;
        ClientToScreen(&s);
        RECT wr{};
        GetWindowRect(&wr);
        const int dx = s.x - wr.left, dy = s.y - wr.top;
        const int width = wr.right - wr.left, height = wr.bottom - wr.top;
        // With the button held, the band end follows only in the crop window and only inside its
        // frame. Otherwise the refusal cursor shows and the last band end stays.
        if (!leftDown || (dx > 0 && dx < width - 2 && dy > 0 && dy < height - 2 && m_IsCropWnd)) {
            if (!m_IsFullScreen) Cursor(kCursorCropBand);
            m_BandEnd = POINT{std::min(dx, width - 2), std::min(dy, height - 2)};
            Default();
        } else {
            Cursor(kCursorNotAllowed);
        }
        return;
    }
    if (!leftDown || m_IsCropWnd) {
        Cursor(kCursorCanvas);
        Default();
    } else {
        Cursor(kCursorNotAllowed);
    }
}

void W_ImageWnd::OnNcMouseMove(UINT hit, CPoint) {
    if (G_Module[m_Link][m_ModuleID].B_QuickCropMode == 1) {
        Cursor(kCursorNotAllowed);
        return;
    }
    // The eight frame hit codes run without a gap from HTLEFT to HTBOTTOMRIGHT. UpdateWindow
    // paints what is pending before a drag of the frame can begin.
    if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) UpdateWindow();
    Default();
}

void W_ImageWnd::OnRButtonDown(UINT, CPoint) {
    ForOutputWindows(m_Link, m_ModuleID, m_Output, [](W_ImageWnd& w) { w.m_MouseMode = 0; });
    Default();
}

// Starts the hover blink and keeps it to one window: the marks of the group's other windows and of
// this output are cleared before this one is set. A window that loses its mark cleans up its other
// blink fields at its next timer tick.
BOOL W_ImageWnd::OnSetCursor(CWnd*, UINT, UINT) {
    bool banding = false;
    ForOutputWindows(m_Link, m_ModuleID, m_Output, [&](W_ImageWnd& w) {
        if (&w != this) w.m_BlinkOn = 0;
        banding = banding || w.m_IsBanding == 1;
    });
    if (!banding && m_BlinkOn == 0 && G_IsFlashWnd) {
        ForEachGroupMember(G_CurGroup.current, [](int link, int id, int sid) {
            if (G_Module[link][id].I_Style != 19)
                ForOutputWindows(link, id, sid, [](W_ImageWnd& w) { w.m_BlinkOn = 0; });
        });
        ForOutputWindows(m_Link, m_ModuleID, m_Output, [](W_ImageWnd& w) { w.m_BlinkOn = 0; });
        m_BlinkOn = 1;
        // The cursor message arrives again with each mouse move, so this flag keeps the running
        // timer from being restarted each time.
        if (m_BlinkArmed == 0) {
            SetTimer(kBlinkTimer, 100);
            m_BlinkArmed = 1;
        }
        Redraw();
        if (m_pParent) m_pParent->StartHoverTimer();
    }
    return static_cast<BOOL>(Default());
}

void W_ImageWnd::OnLButtonDblClk(UINT, CPoint) {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const int sub = m.B_SubType;
    if ((m.I_Style == 20 && (sub == 0 || sub == 1 || sub == 3)) || G_ProductMode == 3) return;
    // Another image of the group is full screen, so this one must not toggle; the double click
    // gets only default handling.
    if (GroupFullScreen(OutputGroup(m, m_Output)) && !m.B_Image[m_Output][m_Image].I_IsFullScreen) {
        Default();
        return;
    }
    char line[64];
    std::snprintf(line, sizeof line, "OnLButtonDblClk ----ID %d  process %d ", m_ModuleID, m_Image);
    TraceDataEx(0, line, 0, nullptr, 0);
    // Panning is off while the full-screen change runs. OnTimer puts the saved flag back about 10
    // ms later, after this handler has finished.
    m_SavedMoveImage = m_ismoveimage;
    m_ismoveimage = 0;
    OnFullScreen();
    SetTimer(kPanRestoreTimer, 10);
    Default();
}

// One hover gives four phase flips: the first call comes 100 ms after the start, the next three at
// 400 ms steps. The fifth call finds the count at 4, clears the blink and falls through to the
// reset. The even number of flips leaves the phase at 0, and the next cursor message may start a
// new blink.
void W_ImageWnd::HoverBlinkStep() {
    if (m_BlinkCount > 3) {
        m_BlinkOn = 0;
        m_BlinkCount = 0;
    }
    if (m_BlinkOn == 1) {
        SetTimer(kBlinkTimer, 400);
        m_BlinkPhase = m_BlinkPhase ? 0 : 1;
        Redraw();
        ++m_BlinkCount;
        return;
    }
    m_BlinkOn = m_BlinkPhase = m_BlinkArmed = m_BlinkCount = 0;
    Redraw();
}

// Each known timer is killed first and set again only if it must go on, so none fires again while
// its work is being done.
void W_ImageWnd::OnTimer(UINT_PTR id) {
    switch (id) {
    case kResizeTimer:
        KillTimer(kResizeTimer);
        // The sizing loop is still running, so the commit waits and looks again in 50 ms.
        if (LeftButtonHeld()) {
            SetTimer(kResizeTimer, 50);
            return;
        }
        // Cleared before the commit, so size changes made from here on are no longer clamped by
        // OnSize.
        m_IsFrameDrag = 0;
        Cursor(kCursorAfterDrag);
        if (G_Module[m_Link][m_ModuleID].I_IsDualMonitor() == 1) {
            DualMonitorPress(0, 0, 0);
            Invalidate(TRUE);
            return;
        }
        CommitResize();
        return;
    case kCropBandTimer: {
        KillTimer(kCropBandTimer);
        if (!LeftButtonHeld()) {
            CommitCropBand();
            return;
        }
        SetTimer(kCropBandTimer, 2);
        POINT p{};
        GetCursorPos(&p);
        RECT wr{}, c{};
        GetWindowRect(&wr);
        GetClientRect(&c);
        // The pointer is polled, so the band follows it outside the window too, held to the client
        // size: a pointer 40 pixels left of the window gives x 0.
        m_BandEnd =
            POINT{std::clamp<LONG>(p.x - wr.left, 0, c.right), std::clamp<LONG>(p.y - wr.top, 0, c.bottom)};
        Invalidate(FALSE);
        return;
    }
    case kBlinkTimer:
        KillTimer(kBlinkTimer);
        HoverBlinkStep();
        return;
    case kGroupLayerTimer: {
        KillTimer(kGroupLayerTimer);
        if (LeftButtonHeld()) {
            SetTimer(kGroupLayerTimer, 5);
            return;
        }
        // Asked again after the release, because the group may have changed while the button was
        // down.
        if (!FirstMemberGroupToBack()) return;
        bool done = false;
        ForEachGroupMember(OutputGroup(G_Module[m_Link][m_ModuleID], m_Output),
                           [&](int link, int module, int sid) {
                               const tmodule& gm = G_Module[link][module];
                               // Only the first member with a full-screen image is raised. The
                               // stored image number is checked against the array bounds before it
                               // is used as an index.
                               if (done || gm.B_FullScreen[sid] != 1) return;
                               done = true;
                               const int image = gm.B_FullScreenImage[sid];
                               if (image >= 0 && image < kImagesPerOutput)
                                   if (W_ImageWnd* w = G_pImageWnd[link][module][sid][image])
                                       w->RaiseInLayerOrder(1);
                           });
        return;
    }
    case kPanRestoreTimer:
        KillTimer(kPanRestoreTimer);
        m_ismoveimage = m_SavedMoveImage;
        if (m_ismoveimage) Cursor(kCursorPan);
        return;
    default:
        Default();
    }
}
