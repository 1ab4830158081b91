// The clock window's messages: drag and resize, the context menu and its commands.
#include <algorithm>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/mouse/mouse_support.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "osd/setting_clock.h"
#include "platform/input.h"
#include "startup/detection_state.h"

namespace {

// The message map and the menu enabling code share these IDs, and they must match the IDs in the
// clock menu.
constexpr UINT kSetting = 33049, kAnalogClock = 33109, kScreenLogo = 33110, kUpdateLogo = 33106,
               kDownloadLogo = 33112, kRestoreLogoSize = 33111, kBringFullScreenUI = 33147;
constexpr int kLogoMinWidth = 32; // kClockMinWidth: osd/clock_settings.h

// Tells ApplyDrag which side to push out when the box is too narrow. A drag on the top edge counts
// as left, so the right side stays put.
bool MovesLeftSide(int edge) {
    return edge == kHandleLeft || edge == kHandleTop || edge == kHandleTopLeft || edge == kHandleBottomLeft;
}

} // namespace

// Built once on first use and chained to the base class map, which handles messages not listed
// here.
const MessageMap* W_ClockWnd::GetMessageMap() const {
    static const MessageMap map{CWnd::GetMessageMap(),
                                {
                                    OnMessage<WM_CREATE, &W_ClockWnd::OnCreate>(),
                                    OnMessage<WM_MOUSEMOVE, &W_ClockWnd::OnMouseMove>(),
                                    OnMessage<WM_LBUTTONDOWN, &W_ClockWnd::OnLButtonDown>(),
                                    OnMessage<WM_PAINT, &W_ClockWnd::OnPaint>(),
                                    OnMessage<WM_SIZE, &W_ClockWnd::OnSize>(),
                                    OnMessage<WM_TIMER, &W_ClockWnd::OnTimer>(),
                                    OnMessage<WM_INITMENUPOPUP, &W_ClockWnd::OnInitMenuPopup>(),
                                    OnMessage<WM_CONTEXTMENU, &W_ClockWnd::OnContextMenu>(),
                                    OnCommand<&W_ClockWnd::OnSetting>(kSetting),
                                    OnMessage<WM_NCLBUTTONDOWN, &W_ClockWnd::OnNcLButtonDown>(),
                                    OnMessage<WM_NCPAINT, &W_ClockWnd::OnNcPaint>(),
                                    OnCommand<&W_ClockWnd::OnTypeScreenLogo>(kScreenLogo),
                                    OnCommand<&W_ClockWnd::OnTypeAnalogClock>(kAnalogClock),
                                    OnCommand<&W_ClockWnd::OnRestoreScreenLogoSize>(kRestoreLogoSize),
                                    OnCommand<&W_ClockWnd::OnUpdateScreenLogo>(kUpdateLogo),
                                    OnCommand<&W_ClockWnd::OnDownloadScreenLogo>(kDownloadLogo),
                                    OnCommand<&W_ClockWnd::OnBringFullScreenUIToTop>(kBringFullScreenUI),
                                }};
    return &map;
}

// Logs the command ID before routing, so commands that no handler takes are logged too.
BOOL W_ClockWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    const std::string line = "KWnd " + std::to_string(id);
    TraceDataEx(0, line.c_str(), 0, nullptr, 0);
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

int W_ClockWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}

void W_ClockWnd::OnMouseMove(UINT, CPoint) {
    SetCursor(LoadAppCursor(390));
    Default();
}

void W_ClockWnd::OnLButtonDown(UINT, CPoint point) {
    BringWindowToTop();
    SelectOwnModule();
    SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    // Posing as a title bar press lets the system move the window from anywhere in its client
    // area. The message needs screen coordinates, hence the conversion above; the masks pack a
    // negative one into 16 bits, -5 becoming 0xFFFB.
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION,
                MAKELPARAM(unsigned(screen.x) & 0xFFFF, unsigned(screen.y) & 0xFFFF));
    SetTimer(kDragTimer, 1);
}

// Remembers the pressed edge for the minimum width step in ApplyDrag. m_bSizing is set only for a
// real edge, so a plain move doesn't arm the resize path in OnSize.
void W_ClockWnd::OnNcLButtonDown(UINT hit, CPoint point) {
    m_nSizeEdge = HandleOfHit(hit);
    if (m_nSizeEdge != kHandleNone) m_bSizing = 1;
    CWnd::OnNcLButtonDown(hit, point);
}

void W_ClockWnd::OnSize(UINT, int, int) {
    Default();
    // The flag is cleared at once, so one edge press starts the timer once. ApplyDrag resizes the
    // window itself, and without the flag that would start another round.
    if (m_bSizing) {
        BringWindowToTop();
        SelectOwnModule();
        SetTimer(kDragTimer, 1);
        m_bSizing = 0;
    }
    Invalidate(TRUE);
}

void W_ClockWnd::OnTimer(UINT_PTR id) {
    if (id != kDragTimer) {
        Default();
        return;
    }
    // The timer is stopped and rearmed for as long as the left button is down, so ApplyDrag runs
    // once, after the release. The high bit of GetAsyncKeyState means the key is down now.
    KillTimer(kDragTimer);
    if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
        SetTimer(kDragTimer, 1);
        return;
    }
    ApplyDrag();
    Invalidate(TRUE);
    Default();
}

// Turns the dragged window into canvas rates, the rates into output pixels, applies the size rules
// there, stores the rates again and moves the window to match. The size rules need output pixels
// because the minimum sizes are given in them, not in canvas pixels.
void W_ClockWnd::ApplyDrag() {
    tclock& c = Clock();
    // a, b. The dragged rectangle on the canvas becomes the rates.
    RECT r;
    GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, while the rates are relative to the parent's client
    // area.
    if (GetParent()) GetParent()->ScreenToClient(&r);
    RECT outer{0, 0, 0, 0};
    if (GetParent()) GetParent()->GetWindowRect(&outer);
    const int cw = outer.right - outer.left - G_HorzMargin, ch = outer.bottom - outer.top - G_VertMargin;
    if (NewType15() && IsLogo()) LimitClockRect(m_nLink, m_nID, &r, cw, ch);
    KeepRectInside(&r, cw, ch);
    // Stored now so the next step can scale them: a left edge at 120 on a 480 wide canvas is rate
    // 0.25, which is 480 on a 1920 wide output.
    SetModuleRates(m_nLink, m_nID, m_nIndex, r.left, r.top, r.right, r.bottom, cw, ch);
    // c. The box in output pixels.
    const SIZE out = OutputSize();
    RECT box;
    RateToRect(c.ClockRate[0], c.ClockRate[1], c.ClockRate[2], c.ClockRate[3], out.cx, out.cy, &box);
    // d, e. Minimum sizes.
    const int minimum = IsLogo() ? kLogoMinWidth : kClockMinWidth;
    // The side opposite the dragged one stays fixed. With a minimum of 112, a box from 500 to 560
    // becomes 448 to 560 when the left side was dragged, and 500 to 612 otherwise.
    if (box.right - box.left < minimum) {
        if (MovesLeftSide(m_nSizeEdge))
            box.left = box.right - minimum;
        else
            box.right = box.left + minimum;
    }
    const int label = LabelHeight();
    // The minimum width is passed as 0 because the step above has already enforced it.
    KeepClockBoxMinimum(&box, 0, LabelOn(), label);
    // f. The fixed analog size.
    if (!IsLogo() && NewType15()) {
        // Overrides whatever size the drag gave; only the left and top of the box survive.
        const int s = G_AnalogClockSize[AnalogSize()];
        box.right = box.left + s;
        box.bottom = box.top + s + label;
    }
    // g. Stored, aligned to the hardware grid.
    KeepRectInside(&box, out.cx, out.cy);
    // Widening or the fixed size can push the box past the output, so it is pulled back inside
    // before its rates are stored.
    SetModuleRates(m_nLink, m_nID, m_nIndex, box.left, box.top, box.right, box.bottom, out.cx, out.cy);
    AlignRectToHardware(&box, box.right - box.left, box.bottom - box.top, 0, 0);
    SetModuleRatesX(m_nLink, m_nID, m_nIndex, box, out.cx);
    // h. The window at the rates.
    RECT client{0, 0, 0, 0};
    if (GetParent()) GetParent()->GetClientRect(&client);
    RECT w;
    // Uses the final rates rather than the dragged rectangle, so the window snaps to the size and
    // position that were actually stored.
    RateToRect(c.ClockRate[0], c.ClockRate[1], c.ClockRate[2], c.ClockRate[3], client.right, client.bottom,
               &w);
    MoveWindow(w, TRUE);
    Invalidate(FALSE);
    // i.
    Send(0, nullptr, c.ClockLabelFlags, out);
    // j.
    RaiseForFullScreen();
}

// Restores the stacking order after a drag. In a full-screen group on a link in use, it raises the
// clocks of family 15 members on the same link that have both low flag bits set. Otherwise, if
// this clock is on, it raises the image window recorded as topmost on its output.
void W_ClockWnd::RaiseForFullScreen() {
    const tmodule& m = Module();
    if (G_pControlWnd && G_pControlWnd->m_bStartingUp == 1) {
        BringWindowToTop();
        return;
    }
    const int group = m.B_GroupIndex[m_nIndex];
    // The group index is checked against kMaxGroups first, because a larger one would read past
    // the table.
    if (group < kMaxGroups && G_GroupFullScreen[group] && G_IsSystem_agi == 1 && G_LinkInUse[m_nLink]) {
        ForEachGroupMember(group, [&](int l, int i, int s) {
            const tmodule& g = G_Module[l][i];
            if (l != m_nLink || (g.I_Style & 0x7F) != 15 || (g.B_Clock[s].ClockFlags & 3) != 3) return;
            if (W_ClockWnd* w = G_pClockWnd[l][i][s]) w->BringWindowToTop();
        });
    } else if (Clock().ClockFlags & 1) {
        const int top = std::clamp(m.B_WndTop_ZOL4x[m_nIndex], 0, kImagesPerOutput - 1);
        if (W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][m_nIndex][top]) w->BringToTop(0);
    }
}

void W_ClockWnd::OnContextMenu(CWnd*, CPoint point) {
    if (!G_pControlWnd) return;
    // The submenu is kept in m_pPopup before tracking starts, because OnInitMenuPopup runs while
    // the menu opens and works on that pointer.
    m_pPopup = G_pControlWnd->m_ClockMenu.GetSubMenu(0);
    if (m_pPopup) m_pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void W_ClockWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {
    Default();
    BringWindowToTop();
    SelectOwnModule();
    CMenu* p = m_pPopup;
    if (!p) return;
    // Greyed first, since only the logo branch below enables it again.
    p->EnableMenuItem(kDownloadLogo, MF_BYCOMMAND | MF_GRAYED);
    const DWORD bios = Bios();
    if (Capable() && bios > 0x20060321u) {
        p->EnableMenuItem(1, MF_BYPOSITION | MF_ENABLED);
        if (IsLogo()) {
            // Logo transfer is offered for the module whose ID is recorded as connected to the PC,
            // or for any module with a BIOS above 0x20060428.
            const UINT logo =
                (m_nID == G_ConnectToPcID[m_nLink] || bios > 0x20060428u) ? MF_ENABLED : MF_GRAYED;
            p->EnableMenuItem(kUpdateLogo, MF_BYCOMMAND | logo);
            p->EnableMenuItem(kDownloadLogo, MF_BYCOMMAND | logo);
            p->EnableMenuItem(kRestoreLogoSize, MF_BYCOMMAND | MF_ENABLED);
            p->CheckMenuItem(kScreenLogo, MF_BYCOMMAND | MF_CHECKED);
            p->CheckMenuItem(kAnalogClock, MF_BYCOMMAND | MF_UNCHECKED);
        } else {
            p->CheckMenuItem(kAnalogClock, MF_BYCOMMAND | MF_CHECKED);
            p->CheckMenuItem(kScreenLogo, MF_BYCOMMAND | MF_UNCHECKED);
            // These entries are addressed by position, not ID, so reordering the menu would grey
            // the wrong ones.
            for (UINT pos : {3u, 4u, 5u})
                p->EnableMenuItem(pos, MF_BYPOSITION | MF_GRAYED);
        }
    } else {
        p->EnableMenuItem(1, MF_BYPOSITION | MF_GRAYED);
        p->EnableMenuItem(kUpdateLogo, MF_BYCOMMAND | MF_GRAYED);
        p->EnableMenuItem(kRestoreLogoSize, MF_BYCOMMAND | MF_GRAYED);
    }
    const int group = Module().B_GroupIndex[m_nIndex];
    // Offered only when the group is full screen but its layout is not.
    const bool top =
        group < kMaxGroups && G_GroupFullScreen[group] == 1 && G_GroupLayoutFullScreen[group] == 0;
    p->EnableMenuItem(kBringFullScreenUI, MF_BYCOMMAND | (top ? MF_ENABLED : MF_GRAYED));
}

void W_ClockWnd::OnSetting() {
    D_Option* option = G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
    // The option panel is disabled while the modal dialog runs and refreshed once it closes,
    // whatever its result.
    if (option) option->DisablePanel();
    D_SettingClock dialog(this, m_nLink, m_nID, m_nIndex, 0);
    dialog.DoModal();
    if (option) option->RefreshPanel();
    Invalidate(FALSE);
}

// Derives the canvas size from the stored rectangle less its odd pixels and the margins, then
// repositions and sends with time mode 0. The window registered for this output is preferred over
// this object when there is one.
void W_ClockWnd::RepositionFromStoredRect() {
    const tmodule& m = Module();
    const RECT& r = m.B_CanvasRect[m_nIndex];
    const int w = r.right - r.left - m.B_CanvasOddWidth[m_nIndex] - G_HorzMargin;
    const int h = r.bottom - r.top - m.B_CanvasOddHeight[m_nIndex] - G_VertMargin;
    if (W_ClockWnd* own = G_pClockWnd[m_nLink][m_nID][m_nIndex])
        own->Reposition(w, h, 1, 0, nullptr);
    else
        Reposition(w, h, 1, 0, nullptr);
}

// The flag changes before the reposition, because the box size and label handling there depend on
// whether the clock is a logo. The sizing frame comes back, as a logo may be resized.
void W_ClockWnd::OnTypeScreenLogo() {
    Clock().ClockFlags |= 0x40;
    ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
    RepositionFromStoredRect();
    Invalidate(FALSE);
}

// The reverse switch: the analog face has a fixed size, so the sizing frame is removed.
void W_ClockWnd::OnTypeAnalogClock() {
    Clock().ClockFlags &= ~0x40u;
    ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    RepositionFromStoredRect();
    Invalidate(FALSE);
}

// Reposition does the restoring: for a logo on a NewType15 module with a BIOS above 0x20060321 it
// asks the module for the size. OnInitMenuPopup uses the same version bound to enable this
// command.
void W_ClockWnd::OnRestoreScreenLogoSize() {
    RepositionFromStoredRect();
}

void W_ClockWnd::OnBringFullScreenUIToTop() {
    const int group = Module().B_GroupIndex[m_nIndex];
    if (group >= kMaxGroups || G_GroupFullScreen[group] != 1 || G_IsSystem_agi != 1 || !G_LinkInUse[m_nLink])
        return;
    ForEachGroupMember(group, [&](int l, int i, int s) {
        const tmodule& g = G_Module[l][i];
        // Members on other links are skipped, and so are style 17 modules while the group's layout
        // is full screen.
        if (l != m_nLink || (g.I_Style == 17 && G_GroupLayoutFullScreen[group] == 1)) return;
        if (g.B_FullScreen[s] != 1) return;
        // Windows are raised in index order, each above the one before, so the full-screen image
        // with the highest index ends in front.
        for (int k = 0; k < kImagesPerOutput; ++k)
            if (W_ImageWnd* w = G_pImageWnd[l][i][s][k]; w && g.B_Image[s][k].I_IsFullScreen == 1)
                w->BringWindowToTop();
    });
}
