// Frame drag of an image window: the press on the thick frame, the size limits computed at its
// start, and the clamp of every size step of the platform's sizing loop.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_size_limits.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/image_wnd_frame.h"
#include "imagewnd/mouse/mouse_support.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "platform/input.h"

namespace {

// Compared with ModuleOSDDate for family 15 labels only: a module at or above this value takes its
// label height from G_LabelFontHeight, a lower one from G_LabelHeightPlain15.
constexpr DWORD kOSDLabelDate = 0x20070723;

// Rounds to the nearest integer for values from zero up, so 16.5 gives 17. The cast cuts toward
// zero, so a negative input would not round the same way (-1.6 gives -1).
int Rnd(double x) {
    return static_cast<int>(x + 0.5);
}

// The edges a handle drags.
struct MovingEdges {
    bool left, right, top, bottom;
};
// A corner handle yields two moving edges and a side handle one. kHandleNone yields none, and then
// SetWidth and SetHeight leave the rectangle as it is.
MovingEdges EdgesOf(int handle) {
    const auto in = [handle](std::initializer_list<int> set) {
        return std::find(set.begin(), set.end(), handle) != set.end();
    };
    return {in({kHandleBottomLeft, kHandleTopLeft, kHandleLeft}),
            in({kHandleBottomRight, kHandleTopRight, kHandleRight}),
            in({kHandleTopRight, kHandleTopLeft, kHandleTop}),
            in({kHandleBottomRight, kHandleBottomLeft, kHandleBottom})};
}

// Keeps the edge that is not being dragged in place. With left 100, right 180 and w 128, a
// right-edge drag gives right 228, while a left-edge drag gives left 52.
void SetWidth(RECT& r, const MovingEdges& e, int w) {
    if (e.right)
        r.right = r.left + w;
    else if (e.left)
        r.left = r.right - w;
}

void SetHeight(RECT& r, const MovingEdges& e, int h) {
    if (e.bottom)
        r.bottom = r.top + h;
    else if (e.top)
        r.top = r.bottom - h;
}

} // namespace

// Default() enters the platform's sizing loop and returns only when the drag ends, so the handle
// and both flags must be set before it. The WM_SIZE sent just before runs OnSize at once, which
// lets the limits be computed before the first real step. The caption press sent by MoveBody also
// arrives here, but it maps to kHandleNone and sets no flag.
void W_ImageWnd::OnNcLButtonDown(UINT hit, CPoint) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    // Returning without Default() keeps the sizing loop from starting for an image that is shown
    // at the back.
    if (m.B_Image[m_Output][m_Image].I_ToBack == 1) return;
    if (IsFourWindowFamily(m.I_Style)) FourWindowLayerRecords();
    m_DragHandle = HandleOfHit(hit);
    if (m_DragHandle != kHandleNone) {
        m_IsSizing = 1;
        m_IsFrameDrag = 1;
    }
    BringWindowToTop();
    SendMessage(WM_SIZE, 0, 0);
    Default();
}

// Default() comes first so the platform has handled the new size before it is corrected. The early
// returns pass over windows whose size is not the user's to set. The clamps call MoveWindow, which
// can re-enter this handler, so a corrected rectangle has to pass the same checks unchanged.
void W_ImageWnd::OnSize(UINT, int, int) {
    Default();
    if (!m_IsFrameDrag) return; // only the frame drag's own steps are clamped
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const int type = m.I_Style, sub = m.B_SubType;
    if (FixedWindowLayout(m_Link, m_ModuleID)) return;
    if (type == 18 && (sub & 0x80) && m_Image == 4 && (m.B_DVIFullScreen & 1)) return;
    if ((m_ModuleID != G_V.G_nID || m_Link != G_V.G_nCom) && G_LinkInUse[G_V.G_nCom] == 1)
        SelectOwnModuleInPanel();
    if ((type == 18 && !(sub & 0x80)) || (type == 20 && sub == 0)) return;
    if (!IsFourWindowFamily(type) && m.B_FullScreen[0] != 0 && !(type == 17 && im.I_ToBack == 0)) return;
    // Only repaints here. m_IsSizing stays set, so a later step that gets past this test still
    // computes the limits.
    if (m_IsSizeTracking != 1 || m.I_IsFullScreenLayout() || m.I_IsSplitScreenLayout() ||
        m.I_IsVgaRouterLayout()) {
        Invalidate(FALSE);
        return;
    }
    // Runs once per drag, on the first step that gets this far, because the clamps below read
    // I_InputSize. The timer then polls the mouse button, and OnTimer commits the new size after
    // release.
    if (m_IsSizing == 1) {
        DragSizeLimits();
        SetTimer(kResizeTimer, 10);
        m_IsSizing = 0;
    }
    if (IsFourWindowFamily(type))
        ClampFourWindowStep();
    else
        ClampSizeStep();
}

void W_ImageWnd::DragSizeLimits() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const int type = m.I_Style, family = type & 0x7F;
    // Families 13, 15, 16 and 18 qualify with the HD option on and a detected signal; family 15
    // also qualifies without an HD board. Type 18 goes on even when this is false. For other
    // modules the limits already on the record stay in force.
    const bool limited =
        (family == 13 || family == 15 || family == 16 || family == 18) &&
        ((B_HDOption(m, m_Output) == 1 && m.I_DetectSignal == 1) || (family == 15 && m.B_HDBoard() == 0));
    if (!limited && type != 18) return;
    CWnd* canvas = GetParent();
    if (!canvas) return;
    RECT c{};
    canvas->GetClientRect(&c);
    // The snap works in screen coordinates. Only the width and height are used afterwards, so the
    // canvas position cancels out.
    canvas->ClientToScreen(&c);
    SnapRectToGrid30(kHandleBottomRight, m.B_OutputAspect[m_Output].x, m.B_OutputAspect[m_Output].y, &c,
                     G_ScreenWidth, G_ScreenHeight);
    const int sw = c.right - c.left, sh = c.bottom - c.top;
    // Image 4 would get type 0 in any case, so it is handled before the signal query and a failed
    // query cannot keep its limits from being computed.
    if (type == 18 && m_Image == 4) {
        ComputeImageSizeLimits(m, m_Output, m_Image, sw, sh, 0, SizeLimitList::FrameDrag);
        return;
    }
    unsigned char types[kImagesPerOutput] = {}; // the query fills four; images 4 to 7 count as type 0
    // Simulation mode skips the query and leaves each type at 0. Otherwise a query that returns 0
    // ends the method and the earlier limits stay.
    if (G_SimulationMode == 0 && G_ZOLNet[m_Link].RUV_Check_SignalType(m_ModuleID, types, 0) == 0) return;
    ComputeImageSizeLimits(m, m_Output, m_Image, sw, sh, m_Image < 4 ? types[m_Image] : 0,
                           SizeLimitList::FrameDrag);
}

// Applies minimums only; no upper bound is checked in this family. With I_WD2 800 and a canvas
// scale of 0.5 the least width is 800 / 8 + 8 = 108, so a window dragged by its left edge to 90
// wide with right at 500 gets left 392.
void W_ImageWnd::ClampFourWindowStep() {
    const tinputsize& lim = G_Module[m_Link][m_ModuleID].B_Image[m_Output][m_Image].I_InputSize;
    RECT r = CanvasRectOfWindow();
    const MovingEdges e = EdgesOf(m_DragHandle);
    const int extra = static_cast<int>(16 * lim.I_CanvasScale);
    const int minW = lim.I_WD2 / 8 + extra, minH = lim.I_HD2 / 8 + extra;
    bool limited = false;
    if (r.right - r.left < minW && (e.left || e.right)) {
        SetWidth(r, e, minW);
        limited = true;
    }
    if (r.bottom - r.top < minH && (e.top || e.bottom)) {
        SetHeight(r, e, minH);
        limited = true;
    }
    if (limited) SetCursor(LoadAppCursor(kCursorNotAllowed));
    MoveWindow(r, TRUE);
    Invalidate(TRUE);
}

// Works in canvas pixels: first the allowances for label, border and side meter, then the upper
// limits, the lower limits, the canvas edges and the cursor, and last the move. Lower limits come
// after upper ones, so a minimum wins where the two conflict.
void W_ImageWnd::ClampSizeStep() {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const tinputsize& lim = im.I_InputSize;
    const int type = m.I_Style, family = type & 0x7F;
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    if (W <= 0 || H <= 0) return; // an output without a size keeps the window as it is
    RECT client{};
    // Without a canvas the client size stays 0, which makes each scaled allowance 0 as well.
    if (CWnd* canvas = GetParent()) canvas->GetClientRect(&client);
    const int cw = client.right, ch = client.bottom;

    // Allowances: label height A_h, side A_w, label minimum L, type-18 height cap K.
    const bool labelOn = (im.I_Flags & 1) != 0;
    const int font = LabelHeight(G_LabelFontHeight, im.I_LabelSize & 15);
    // The low six bits hold the border width; bit 0x80 set means the border is off.
    const int border = im.I_Border & 0x3F;
    const bool borderOn = !(im.I_Border & 0x80);
    int Ah = 0, Aw = 0, L = 0, K = 0;
    if (labelOn && (family == 13 || family == 14 || type == 17 || type == 18)) {
        // Scales a height in output lines to canvas pixels: font 40 on a 1080-line output shown
        // 540 high gives 20.
        Ah = Rnd(double(font) * ch / H);
        if (type == 17 && borderOn) Ah = Rnd((font + 2.0 * border) * ch / H);
    }
    // For type 17 the border counts on both sides and the label only in height. With border 4,
    // font 40 and a canvas at half the output size, Aw is 4 and Ah is 24. With the module OSD off
    // neither takes any room.
    if (type == 17) {
        Aw = borderOn ? Rnd(2.0 * border * cw / W) : 0;
        if (m.B_SubType == meter::kSideMeterSubType && meter::AtSide(im))
            Aw += Rnd(double(meter::SideWidth(im)) * cw / W);
        Ah = Rnd(((borderOn ? 2 * border : 0) + (labelOn ? font : 0)) * double(ch) / H);
        if (m.I_ModuleOSDOn == 0) Ah = Aw = 0;
    }
    // Bit 0x80 of I_LabelSize decides how the label counts: set, it adds to the height limits
    // through Ah; clear, it only imposes the least height L. A height of 40 with a label value of
    // 10 gives (40 + 10 + 6) / 2 = 28 at half scale.
    if (family == 15 && labelOn) {
        if (im.I_LabelSize & 0x80) {
            Ah = Rnd(double(font) * ch / H);
        } else {
            const int hl = ModuleOSDDate(m_Link, m_ModuleID) >= kOSDLabelDate
                               ? font
                               : LabelHeight(G_LabelHeightPlain15, im.I_LabelSize & 15);
            L = Rnd((hl + double(im.I_LabelValues[0]) + 6) * ch / H);
        }
    }
    // 600 output lines in canvas pixels, for example 300 when 1080 lines are shown 540 high. Image
    // 4 has no such cap.
    if (type == 18 && m_Image != 4) K = Rnd(double(ch) * 600 / H);

    RECT r = CanvasRectOfWindow();
    const MovingEdges e = EdgesOf(m_DragHandle);
    const HCURSOR notAllowed = LoadAppCursor(kCursorNotAllowed);
    const auto width = [&] { return r.right - r.left; };
    const auto height = [&] { return r.bottom - r.top; };
    // A width outside its limits is left alone while only the top or bottom edge is dragged, so
    // the window never changes along an axis the user is not moving.
    const auto fixWidth = [&](int w) {
        if (!e.left && !e.right) return;
        SetWidth(r, e, w);
        SetCursor(notAllowed);
    };
    const auto fixHeight = [&](int h) {
        if (!e.top && !e.bottom) return;
        SetHeight(r, e, h);
        SetCursor(notAllowed);
    };
    if (width() > lim.I_WD2) fixWidth(lim.I_WD2);
    if (height() > lim.I_HD2 + Ah) fixHeight(lim.I_HD2 + Ah);
    if (type == 18 && m_Image != 4 && height() > (K & 0xFFFF)) fixHeight(K & 0xFFFF);
    if (width() < lim.I_MinWD + Aw) fixWidth(lim.I_MinWD + Aw);
    if (height() < lim.I_MinHD + Ah) fixHeight(lim.I_MinHD + Ah);
    if (height() < L) fixHeight(L);
    // Both edges are replaced here: the window goes to the canvas edge at its minimum width, and
    // the former right edge is not kept. The top edge below works the same way.
    if (e.left && r.left < 0) {
        r.left = 0;
        r.right = lim.I_MinWD + Aw;
        SetCursor(notAllowed);
    }
    if (e.top && r.top < 0) {
        r.top = 0;
        r.bottom = lim.I_MinHD + Ah;
        SetCursor(notAllowed);
    }

    const int h = m_DragHandle;
    // Runs after the clamps and can replace the refusal cursor they set. On a corner drag the
    // height test comes second, so a height between its limits shows the sizing cursor even when
    // the width was just clamped.
    if (width() > lim.I_MinWD && width() < lim.I_WD2) {
        if (h == kHandleBottomRight || h == kHandleTopLeft) SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
        if (h == kHandleBottomLeft || h == kHandleTopRight) SetCursor(LoadCursor(nullptr, IDC_SIZENESW));
        if (h == kHandleRight || h == kHandleLeft) SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    }
    if (height() > lim.I_MinHD && height() < lim.I_HD2 + Ah) {
        if (h == kHandleBottomRight || h == kHandleTopLeft) SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
        if (h == kHandleBottomLeft || h == kHandleTopRight) SetCursor(LoadCursor(nullptr, IDC_SIZENESW));
        if (h == kHandleBottom || h == kHandleTop) SetCursor(LoadCursor(nullptr, IDC_SIZENS));
    }
    // Moving only on a real difference ends the recursion, since MoveWindow sends WM_SIZE back to
    // OnSize when the size changes.
    const RECT now = CanvasRectOfWindow();
    if (r.left != now.left || r.top != now.top || r.right != now.right || r.bottom != now.bottom)
        MoveWindow(r, TRUE);
    if (G_pImageWnd[m_Link][m_ModuleID][m_Output][m_Image] == this) Invalidate(FALSE);
}
