// The control window's sizing rules, frame clicks and its three one-shot timers: relayout after a
// move or resize (0xE01), hover end (0xE07) and the rubber band (0xE08).
#include <algorithm>

#include "adjust/split_screen_panel.h"
#include "adjust/vga_router.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/satellite_windows.h"
#include "imagewnd/image_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/input.h"
#include "startup/detection_state.h"

namespace {

// Keeps the control window and the windows laid out on it in step with frame drags, size changes
// and the rubber band. A press on the frame stores the grabbed edge and either starts the relayout
// timer (caption) or sets a flag that the next size message turns into that timer. The size clamp
// reads the stored edge to know which side is moving, and the relayout passes it on. Each timer
// handler kills its own timer first and sets it again while the button is held, the band is active
// or the cursor stays inside.
DWORD Bios(int link, int id) {
    unsigned long v = 0;
    G_ZOLNet[link].GetBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

// A TEQ-8000 output that takes part in the group's relayout, band and deselection: firmware after
// 0x20080101, or before it with a sub-ID that answers on itself (the date itself takes no part).
bool TEQMemberTakesPart(int link, int id, int sid) {
    // A version left at 0 by the query counts as older firmware, so the sub-ID decides. With
    // B_TEQInNSid[2] == 0, output 2 is left out; with 2 it takes part.
    const DWORD bios = Bios(link, id);
    return bios > 0x20080101u || (bios < 0x20080101u && G_Module[link][id].B_TEQInNSid[sid] == sid);
}

void InvalidateOutputImages(int link, int id, int s, BOOL erase) {
    if (G_Module[link][id].I_Style == 19) return;
    for (W_ImageWnd* w : G_pImageWnd[link][id][s])
        if (w) w->Invalidate(erase);
}

// The mask drops bit 7, so 0x8F counts as 15, while 17 has to match exactly.
bool HasClockBoard(int link, int id) {
    const tmodule& m = G_Module[link][id];
    if ((m.I_Style & 0x7F) == 15 || (m.I_Style & 0x7F) == 16) return true;
    if (m.I_Style != 17) return false;
    // Starts at 0 so that a query which fills in nothing fails the date test below; sub types 0x40
    // and 0x41 pass without that test.
    unsigned long mbd = 0;
    G_ZOLNet[link].GetMBDBIOSver(id, &mbd);
    return (m.MBStyle == 'z' && Bios(link, id) > 0x20070514u && mbd > 0x20070514ul) || m.B_SubType == 0x40 ||
           m.B_SubType == 0x41;
}

// Corners have codes of their own and are not sums of two sides: top left is 8, not 0x40 + 0x80.
// Callers therefore compare for equality instead of testing bits.
int EdgeOfHit(UINT hit) {
    switch (static_cast<int>(hit)) {
    case HTLEFT:
        return 0x80;
    case HTRIGHT:
        return 0x20;
    case HTTOP:
        return 0x40;
    case HTBOTTOM:
        return 0x10;
    case HTTOPLEFT:
        return 8;
    case HTTOPRIGHT:
        return 4;
    case HTBOTTOMLEFT:
        return 2;
    case HTBOTTOMRIGHT:
        return 1;
    default:
        return 0xFF;
    }
}

bool IsBorderHit(UINT hit) {
    return EdgeOfHit(hit) != 0xFF;
}

} // namespace

// The timer, flag and edge are set before the base call, because default handling of a caption or
// border press runs the system's own move or size loop and returns only after the drag. Frame
// buttons also take the else branch, so a maximize click gets a relayout, with edge 0xFF and hence
// no clamping.
void W_ControlWnd::OnNcLButtonDown(UINT hit, CPoint point) {
    if (static_cast<int>(hit) == HTCAPTION)
        SetTimer(kRelayoutTimer, 1);
    else
        m_bSizing = 1;
    m_nSizeEdge = EdgeOfHit(hit);
    // Returning without the base call keeps the system's size loop from starting, so the border
    // cannot be dragged in this mode.
    if (G_ProductMode == 2 && IsBorderHit(hit)) {
        SetCursor(LoadAppCursor(390));
        return;
    }
    if (G_IsSystem_agi == 1 && !m_Exiting) DeselectGroupMeters();
    CWnd::OnNcLButtonDown(hit, point);
}

void W_ControlWnd::DeselectGroupMeters() {
    ForEachGroupMember(G_CurGroup.current, [](int link, int id, int sid) {
        if (G_Module[link][id].I_Style != 19 || !TEQMemberTakesPart(link, id, sid)) return;
        ForEachMeterWindow(link, id, sid, [](W_AnalogMeterWnd& w) {
            w.m_bSelected = 0;
            w.m_Wnd.Invalidate(FALSE);
            w.RedrawFrame();
        });
    });
}

void W_ControlWnd::OnSize(UINT type, int, int) {
    Default();
    // The first size message uses up the flag. Minimizing leaves it set, so the next size message
    // of another kind still brings the relayout.
    if (m_bSizing == 1 && type != SIZE_MINIMIZED) {
        SetTimer(kRelayoutTimer, 1);
        m_bSizing = 0;
    }
    // OnRelayoutTimer clears the start-up flag as its last step; while the flag is set, sizes are
    // not limited.
    if (m_bStartingUp != 1) ClampToCanvasLimits();
    if (type == SIZE_RESTORED) ShowCurrentLayoutPanels();
}

// A re-activated layout panel of the current module is shown again after a restore.
void W_ControlWnd::ShowCurrentLayoutPanels() {
    if (G_V.G_nCom < 1 || G_V.G_nCom >= kLinkSlots || G_V.G_nID < 0 || G_V.G_nID >= kModuleIDs) return;
    const tmodule& m = G_Module[G_V.G_nCom][G_V.G_nID];
    if (m.B_LayoutValues[7] == 1 && m.I_IsSplitScreenLayout() == 1 && m.m_pSpecialScreenLayoutDlg)
        m.m_pSpecialScreenLayoutDlg->ShowWindow(SW_SHOW);
    if (m.B_LayoutValues[8] == 1 && m.I_IsVgaRouterLayout() == 1 && m.m_pVGARouterDlg)
        m.m_pVGARouterDlg->ShowWindow(SW_SHOW);
}

// Limits only the sides being dragged and keeps the opposite ones in place. Edge 8, for example,
// moves left and top while right and bottom stay fixed; 0xFF matches no side and ends the call.
void W_ControlWnd::ClampToCanvasLimits() {
    const tmodule& m = G_Module[G_V.G_nCom][G_V.G_nID];
    const int e = m_nSizeEdge;
    const bool left = e == 0x80 || e == 8 || e == 2, right = e == 0x20 || e == 4 || e == 1;
    const bool top = e == 0x40 || e == 8 || e == 4, bottom = e == 0x10 || e == 2 || e == 1;
    if (!left && !right && !top && !bottom) return;
    RECT r;
    GetWindowRect(&r);
    const RECT before = r;
    // Slack around the limits, 1/120 of the screen: 16 pixels at a width of 1920, so a maximum of
    // 1000 lets the window reach 1016.
    const int mx = GetSystemMetrics(SM_CXSCREEN) / 120, my = GetSystemMetrics(SM_CYSCREEN) / 120;
    // Moves one edge only when the size is out of range. With right = 1200, width 1100 and high =
    // 1016, sign -1 gives left = 1200 - 1016 = 184.
    auto clamp = [](LONG& moving, LONG fixed, int size, int low, int high, int sign) {
        const int bounded = std::clamp(size, low, high);
        if (bounded == size) return false;
        moving = fixed + sign * bounded;
        return true;
    };
    bool clamped = false;
    // A maximum of 0 or less switches the limit off for that axis.
    if ((left || right) && m.CanvasMaxWidth > 0) {
        const int low = m.CanvasMinWidth - mx, high = m.CanvasMaxWidth + mx;
        clamped |= left ? clamp(r.left, r.right, r.Width(), low, high, -1)
                        : clamp(r.right, r.left, r.Width(), low, high, 1);
    }
    if ((top || bottom) && m.CanvasMaxHeight > 0) {
        const int low = m.CanvasMinHeight - my, high = m.CanvasMaxHeight + my;
        clamped |= top ? clamp(r.top, r.bottom, r.Height(), low, high, -1)
                       : clamp(r.bottom, r.top, r.Height(), low, high, 1);
    }
    const bool corner = (left || right) && (top || bottom);
    const UINT sizing =
        corner ? (e == 8 || e == 1 ? IDC_SIZENWSE : IDC_SIZENESW) : (left || right ? IDC_SIZEWE : IDC_SIZENS);
    if ((left || right) && r.Width() > m.CanvasMinWidth && r.Width() < m.CanvasMaxWidth)
        SetCursor(LoadCursor(nullptr, sizing));
    if ((top || bottom) && r.Height() > m.CanvasMinHeight && r.Height() < m.CanvasMaxHeight)
        SetCursor(LoadCursor(nullptr, sizing));
    // Comes after the sizing cursors so that it wins when a corner drag is still free in one
    // direction but stopped in the other.
    if (clamped) SetCursor(LoadAppCursor(149));
    // MoveWindow sends another size message and so re-enters this method; that pass finds the size
    // within the limits and moves nothing, which ends the recursion.
    if (r.left != before.left || r.top != before.top || r.right != before.right || r.bottom != before.bottom)
        MoveWindow(r, TRUE);
}

void W_ControlWnd::OnTimer(UINT_PTR id) {
    switch (id) {
    case kRelayoutTimer:
        OnRelayoutTimer();
        break;
    case kHoverTimer:
        OnHoverTimer();
        break;
    case kBandTimer:
        OnBandTimer();
        break;
    default:
        Default();
        break;
    }
}

void W_ControlWnd::OnRelayoutTimer() {
    // Windows timers repeat until killed; this makes the timer one-shot.
    KillTimer(kRelayoutTimer);
    // A negative key state means the button is down. The timer polls until release, so the costly
    // layout waits for the end of the drag.
    if (GetKeyState(VK_LBUTTON) < 0) {
        SetTimer(kRelayoutTimer, 1);
        return;
    }
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    const tmodule& cur = G_Module[link][id];
    const int group = G_CurGroup.current;
    if (G_LinkInUse[link]) {
        if (G_IsSystem_agi == 1) {
            ForEachGroupMember(group, [&](int l, int i, int s) {
                if (G_Module[l][i].I_Style == 19 && !TEQMemberTakesPart(l, i, s)) return;
                RelayoutControlWindow(this, l, i, m_nSizeEdge, 0, 0, s);
                InvalidateOutputImages(l, i, s, TRUE);
            });
        } else {
            ForEachFoundModule(link, [&](int found) {
                const tmodule& m = G_Module[link][found];
                for (int s = 0; s < kOutputs; ++s) {
                    // One bit per output: a mask of 5 lays out outputs 0 and 2.
                    if (!(m.B_SubIdMask >> s & 1)) continue;
                    RelayoutControlWindow(this, link, found, m_nSizeEdge, 0, 0, s);
                    InvalidateOutputImages(link, found, s, TRUE);
                }
            });
        }
        m_pOption->SelectModuleID(id + 1);
        m_pOption->SelectSubID(sid, 1);

        // Full-screen images of the module's group over the others.
        const int g0 = cur.B_GroupIndex[0];
        ForEachGroupMember(g0, [&](int l, int i, int s) {
            const tmodule& m = G_Module[l][i];
            if (m.I_Style == 19 || !m.B_FullScreen[s]) return;
            const int image = m.B_FullScreenImage[s];
            if (image < 0 || image >= kImagesPerOutput) return;
            if (!m.B_Image[s][image].I_ToBack) {
                if (W_ImageWnd* w = G_pImageWnd[l][i][s][image]) w->BringWindowToTop();
                return;
            }
            // A full-screen image marked to-back is not raised itself. Raising the group's other
            // images that are not to-back puts them in front of it.
            ForEachGroupMember(g0, [&](int l2, int i2, int) {
                const tmodule& o = G_Module[l2][i2];
                if (o.I_Style == 17 || o.I_Style == 19) return;
                for (int k = 0; k < kImagesPerOutput; ++k)
                    if (G_pImageWnd[l2][i2][0][k] && !o.B_Image[0][k].I_ToBack)
                        G_pImageWnd[l2][i2][0][k]->BringWindowToTop();
            });
        });

        // The clock and meter windows are raised after the images, since the last window raised
        // ends up on top.
        if (G_IsSystem_agi == 1 && g0 < kMaxGroups && G_GroupFullScreen[g0]) {
            ForEachGroupMember(g0, [&](int l, int i, int) {
                const tmodule& m = G_Module[l][i];
                if ((m.I_Style & 0x7F) == 15 && (m.B_Clock[0].ClockFlags & 3) == 3 && G_pClockWnd[l][i][0])
                    G_pClockWnd[l][i][0]->BringWindowToTop();
            });
        } else if (cur.I_Style == 19) {
            // Meters are looked up under the sub-ID that answers for this one; an entry of
            // kOutputs or more names no output, so sid itself is used.
            const int answering = cur.B_TEQInNSid[sid] < kOutputs ? cur.B_TEQInNSid[sid] : sid;
            ForEachMeterWindow(link, id, answering, [](W_AnalogMeterWnd& w) { w.m_Wnd.BringWindowToTop(); });
        } else if (HasClockBoard(link, id) && (cur.B_Clock[0].ClockFlags & 1)) {
            if (G_pClockWnd[link][id][0]) G_pClockWnd[link][id][0]->BringWindowToTop();
            const int top = std::clamp(cur.B_WndTop_ZOL4x[sid], 0, kImagesPerOutput - 1);
            if (W_ImageWnd* w = G_pImageWnd[link][id][sid][top]) w->BringToTop(0);
        }
    } else {
        RelayoutControlWindow(this, link, id, m_nSizeEdge, 0, 0, 0);
        InvalidateOutputImages(link, id, 0, TRUE);
    }
    if (group < kMaxGroups && (G_GroupCircular[group] & 1)) m_pOption->ShowChainWindows(id);
    m_pOption->RefreshPanel();
    RefreshMenuState(link, id, sid);
    m_bStartingUp = 0;
}

void W_ControlWnd::OnBandTimer() {
    KillTimer(kBandTimer);
    RECT client;
    GetClientRect(&client);
    if (GetKeyState(VK_LBUTTON) < 0 || m_bBandActive) {
        SetTimer(kBandTimer, 1);
        POINT p;
        GetCursorPos(&p);
        RECT me;
        GetWindowRect(&me);
        // Turns the screen position into a client position, held inside the client area: cursor
        // 508, window left 100 and offset 8 give 400.
        m_ptBand[2] = std::clamp<int>(p.x - me.left - G_LeftOffset, 0, client.right);
        m_ptBand[3] = std::clamp<int>(p.y - me.top - G_TopOffset, 0, client.bottom);
        Invalidate(FALSE);
        return;
    }
    SetCursor(LoadAppCursor(149));
    m_bBandActive = 0;
    Invalidate(TRUE);
    // A drag may run up or left, so the corners are sorted: start 300 and end 120 become left 120,
    // right 300.
    const RECT band{std::min(m_ptBand[0], m_ptBand[2]), std::min(m_ptBand[1], m_ptBand[3]),
                    std::max(m_ptBand[0], m_ptBand[2]), std::max(m_ptBand[1], m_ptBand[3])};
    if (G_IsSystem_agi != 1) return;
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
        const tmodule& m = G_Module[link][id];
        if (m.I_Style != 19 || !TEQMemberTakesPart(link, id, sid)) return;
        // Each member by its own output's size; an output without a size is passed over.
        const tsize out = m.B_OutputSize[sid];
        if (out.width <= 0 || out.height <= 0) return;
        // Meter positions are in output pixels: an output 1920 wide in a client area of 960 gives
        // 0.5, so x = 400 lands at 200.
        const double sx = double(client.right) / out.width, sy = double(client.bottom) / out.height;
        ForEachMeterWindow(link, id, sid, [&](W_AnalogMeterWnd& w) {
            const int last = w.MeterCount() - 1;
            const RECT r{static_cast<LONG>(w.LabelX() * sx), static_cast<LONG>(w.MeterY(0) * sy),
                         static_cast<LONG>((w.MeterX(last) + w.MeterW(0)) * sx),
                         static_cast<LONG>((w.LabelY() + MeterLabelHeight(w.FontSize())) * sy)};
            // The comparisons are strict, so touching edges do not count and a band without width
            // or height selects nothing. Meters outside the band keep their selection.
            const bool meets = std::max(r.left, band.left) < std::min(r.right, band.right) &&
                               std::max(r.top, band.top) < std::min(r.bottom, band.bottom);
            if (!meets) return;
            w.m_bSelected = 1;
            w.m_Wnd.Invalidate(FALSE);
            w.RedrawFrame();
        });
    });
}

void W_ControlWnd::OnHoverTimer() {
    KillTimer(kHoverTimer);
    RECT r;
    GetWindowRect(&r);
    POINT p;
    GetCursorPos(&p);
    // Polls every 10 ms while the cursor is inside, because the hover end is found by position and
    // not by a leave message.
    if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) {
        SetTimer(kHoverTimer, 10);
        return;
    }
    m_bHovering = 0;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (G_Module[link][id].I_Style == 19) return;
    for (W_ImageWnd* w : G_pImageWnd[link][id][0])
        if (w) w->m_bBlink = 0;
}
