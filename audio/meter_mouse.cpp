// Selecting and dragging meter windows: Ctrl+click toggles the selection; any other press drags the
// window through the layer's move loop, alone or with the group's selected windows, and rewrites the
// records under the layout rules; the frame gives only its top and bottom edges to the sizing loop.
#include <algorithm>
#include <cstdio>
#include <string>

#include "audio/analog_meter_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "meter_group.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/input.h"

using meter_math::DownToEven;
using meter_math::Field;
using meter_math::Round16;

namespace {

constexpr UINT kCursorNoEntry = 149;
constexpr UINT kCursorBusy = 186;
constexpr DWORD kSelectsOnPress = 0x20061030;

// HTLEFT and HTRIGHT lie below HTTOP, so the side edges fail this test, while the four corners
// pass and count as top or bottom edges.
bool SizingHit(UINT hit) {
    return hit >= HTTOP && hit <= HTBOTTOMRIGHT;
}

void Trace(const std::string& line) {
    TraceDataEx(0, line.c_str(), 0, nullptr, 0);
}

// The rectangle of a child window in its parent's client coordinates.
RECT InParent(CWnd& wnd, CWnd& parent) {
    RECT r{};
    wnd.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

// A rectangle pushed back inside the client area by its overshoot on each side.
RECT Inside(RECT r, const RECT& client) {
    // The size is taken first because moving `left` and `top` leaves `right` and `bottom` stale
    // until the end. With a client width of 800, a window 100 wide at left 750 goes back to 700.
    // The right and bottom tests run last, so a window larger than the client area keeps its far
    // edges inside and overhangs at the left or top.
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.left + w > client.right) r.left = client.right - w;
    if (r.top + h > client.bottom) r.top = client.bottom - h;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

} // namespace

void W_AnalogMeterWnd::HighlightModule() const {
    if (G_ProductMode == 2 || G_ProductMode == 3 || !G_pControlWnd || !G_pControlWnd->m_pModuleLayoutWnd)
        return;
    G_pControlWnd->m_pModuleLayoutWnd->SelectModule(m_nLink, m_nID);
}

void W_AnalogMeterWnd::TraceRecords() const {
    static const int kAnalogBox[5] = {160, 192, 256, 320, 384};
    char line[256];
    Trace(std::string(41, '*'));
    for (int i = 0; i < 2; ++i) {
        const teq::tmeter& m = Meter(i);
        std::snprintf(line, sizeof line,
                      "m_MeterInfo[%d] control=%x, X=%d, Y=%d W=%d H=%d Source=%x Source2=%x", i, m.control,
                      int(m.X), int(m.Y), int(m.W), int(m.H), m.source, m.source2);
        Trace(line);
    }
    const teq::tlabel& lab = Label();
    const int code = lab.BMP_BK_Size & 15;
    // With an analog first meter the height is half the table entry for the low four bits of the
    // size code, and codes above 4 use the last entry: code 2 gives 256 / 2 = 128.
    const int box = AnalogMeter0() ? kAnalogBox[std::min(code, 4)] / 2 : BoxHeight();
    std::snprintf(line, sizeof line,
                  "m_LabelInfo ID %d--------control %x X=%d, Y=%d, W=%d, H=%d, BMP_BK_Size=%x BK H=%d",
                  lab.LabelID, lab.control, int(lab.X), int(lab.Y), int(lab.W), LabelHeight2(),
                  lab.BMP_BK_Size, box);
    Trace(line);
}

void W_AnalogMeterWnd::OnNcLButtonDown(UINT hit, CPoint) {
    m_nHitCode = int(hit);
    if (SizingHit(hit)) {
        // The flag and the start rectangle must be set before `Default()`, which returns only when
        // the sizing loop has ended. `OnSize` reads the flag from inside that loop, and
        // `OnResizeTimer` later measures both edges against `m_SizeStart`, in screen coordinates,
        // using the hit code kept above.
        m_bSizing = 1;
        m_Wnd.GetWindowRect(&m_SizeStart);
        m_Wnd.BringWindowToTop();
        m_Wnd.Default(); // the sizing loop
    } else if (hit == HTCAPTION) {
        m_Wnd.Default(); // the move loop
    } else {
        SetCursor(LoadAppCursor(kCursorNoEntry)); // the width is never dragged
    }
}

void W_AnalogMeterWnd::OnNcMouseMove(UINT hit, CPoint) {
    if (SizingHit(hit) && !AnalogMeter0())
        m_Wnd.Default();
    else
        SetCursor(LoadAppCursor(kCursorNoEntry));
}

void W_AnalogMeterWnd::OnSize() {
    // Only the first size message after a press on a sizing edge gets in here: clearing the flag
    // at the end stops later ones from starting the timer again. The meter records stay untouched
    // until that timer finds the button released.
    if (m_bSizing == 1) {
        m_Wnd.BringWindowToTop();
        if (m_nID != G_V.G_nID && CurrentLinkInGroupMode()) SelectInPanel(*this, false);
        m_Wnd.SetTimer(kResizeTimer, 1);
        m_bSizing = 0;
    }
    m_Wnd.Invalidate(FALSE);
}

// A drag is measured, not followed: the window's place in the parent is read before and after the
// move loop, the difference is scaled from client pixels to output units, and `DragSingle` or
// `DragGroup` turns it into new records.
void W_AnalogMeterWnd::OnLButtonDown(UINT flags, CPoint) {
    if (m_MainBIOS > kSelectsOnPress) {
        SelectInPanel(*this, true);
        char line[160];
        // `m_nSid` is clamped for the array index only; the trace prints it as it stands.
        const int sid = std::clamp(m_nSid, 0, kOutputs - 1);
        std::snprintf(line, sizeof line, "m_sid %d , B_TEQInNSid %d, Tolmeter %d, UsedBoard %d", m_nSid,
                      G_Module[m_nLink][m_nID].B_TEQInNSid[sid], int(Header().Tolmeter), Header().UsedBoard);
        Trace(line);
        Trace(std::string(41, '*'));
        std::string ids = "Meter ID Index";
        for (int i = 0; i < MeterCount(); ++i)
            ids += " " + std::to_string(Meter(i).MeterID) + " ";
        Trace(ids);
    }
    // The flags must match exactly, so Ctrl together with Shift or another button starts a drag
    // instead of toggling the selection.
    if (flags == (MK_LBUTTON | MK_CONTROL)) {
        m_bSelected = m_bSelected ? 0 : 1;
        m_Wnd.Invalidate(FALSE);
    } else if (m_pParent) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
        if ((m_nLink != G_V.G_nCom || m_nID != G_V.G_nID) && CurrentLinkInGroupMode())
            SelectInPanel(*this, false);
        RECT client{};
        m_pParent->GetClientRect(&client);
        const RECT before = InParent(m_Wnd, *m_pParent);
        POINT s{};
        GetCursorPos(&s);
        // The call comes back through `OnNcLButtonDown` and returns only after the move loop, when
        // the button is up. The masks keep the low 16 bits, so negative coordinates on a monitor
        // left of or above the primary one are packed correctly.
        m_Wnd.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION,
                          MAKELPARAM(unsigned(s.x) & 0xFFFF, unsigned(s.y) & 0xFFFF));
        // The move loop dispatches other messages too, and one of them may destroy the window.
        // Without a handle there is nothing left to measure or to pass to `Default()`.
        if (!m_Wnd.GetSafeHwnd()) return;
        const RECT after = Inside(InParent(m_Wnd, *m_pParent), client);
        SetCursor(LoadAppCursor(kCursorBusy));
        const tsize out = OutputSize();
        // An empty client area would make the divisions below divide by zero.
        if (client.right > 0 && client.bottom > 0 && out.width > 0 && out.height > 0) {
            const int qx = out.width * int(after.left - before.left) / int(client.right);
            const int dy = out.height * int(after.top - before.top) / int(client.bottom);
            if (m_bSelected)
                DragGroup((qx + 8) / 16 * 16, dy);
            else
                DragSingle(Round16(qx < 0 ? qx + 1 : qx), dy);
        }
    }
    HighlightModule();
    m_Wnd.Default();
}

// The last meter is taken as the rightmost one and meter 0's width stands for its width. The new
// rule adds a border of 4, and 16 more when control bit 0x08 is set: X 200 and W 16 then end at
// 236.
int W_AnalogMeterWnd::RightEdge(bool oldRule) const {
    const teq::tlabel& lab = Label();
    const int R = (lab.control & 0x08) ? 16 : 0;
    return Meter(MeterCount() - 1).X + Meter(0).W + (oldRule ? 0 : R + 4);
}

void W_AnalogMeterWnd::DragSingle(int dx, int dy) {
    const int n = MeterCount(), oh = OutputSize().height;
    teq::tmeter& m0 = Meter(0);
    teq::tlabel& lab = Label();
    // `m0` refers to the live record, so the old position is copied before the branches overwrite
    // it; the loop over the other meters still needs `x0`.
    const int x0 = m0.X, y0 = m0.Y, h0 = m0.H;
    // The window stays inside its output on the right: a step past it goes back by 16.
    const int room = OutputSize().width - RightEdge(!NewLayout());
    if (dx > room) {
        dx = Round16(room);
        if (dx > room) dx -= 16;
    }
    if (!NewLayout()) {
        // Rounding down to 8 can shorten the step: from 100 with dx 16 the result is 112. The
        // other meters therefore move by `x - x0`, here 12, and keep their distance from meter 0.
        const int x = Field((x0 + dx) / 8 * 8);
        m0.X = x;
        m0.Y = y0 + dy < 0 ? G_TEQMeterTop : y0 + dy;
        for (int i = 1; i < n; ++i) {
            teq::tmeter& m = Meter(i);
            m.X = Field(m.X + x - x0);
            m.Y = Field(m.Y + dy);
        }
        SendMeters();
        lab.X = x;
        lab.Y = m0.H + m0.Y + 5;
        SendLabel();
    } else {
        const int L = (lab.control & 0x04) ? 16 : 0, lh = LabelHeight();
        // In the new layout the label is the anchor. It is rounded to 8 first, and meter 0 is then
        // derived from it, 4 further right, or 20 with control bit 0x04.
        lab.X = Field((lab.X + dx) / 8 * 8);
        m0.X = lab.X + L + 4;
        if (y0 + dy < 0) {
            m0.Y = G_TEQMeterTop;
        } else {
            // The limited `dy` also serves the other meters below. With an output height of 1080,
            // y0 800, h0 200, label height 40 and dy 60, the sum 1107 exceeds 1079, so dy becomes
            // 32 and 832 + 200 + 40 + 8 is exactly 1080.
            if (oh - 1 < y0 + dy + h0 + lh + 7) dy = oh - lh - y0 - h0 - 8;
            m0.Y = Field(DownToEven(y0 + dy));
        }
        for (int i = 1; i < n; ++i) {
            teq::tmeter& m = Meter(i);
            m.X = Field(m.X + dx);
            m.Y = Field(DownToEven(m.Y + dy));
        }
        lab.Y = m0.Y + BoxHeight() - 9;
        SendMeters();
        SendLabel();
        TraceRecords();
        Trace("Height =" + std::to_string(LabelHeight2() + lab.Y - m0.Y + 20));
    }
    // The mouse left the window at an unrounded place; this puts it where the records now say.
    MoveToMeterInfo();
    m_Wnd.Invalidate(FALSE);
}

// One dx and dy for every selected window, clamped so that none leaves its output.
void W_AnalogMeterWnd::DragGroup(int dx0, int dy) {
    // The first pass only gathers the tightest margins, each against the window's own output, and
    // the second applies the one resulting step. Clamping window by window would change the
    // distances between them.
    const std::vector<GroupMeter> all = SelectedGroupMeters();
    const tsize out = OutputSize();
    int minLeft = out.width, minTop = out.height, roomRight = out.width, roomBottom = out.height;
    for (const GroupMeter& g : all) {
        const W_AnalogMeterWnd& w = *g.wnd;
        const tsize own = w.OutputSize();
        const teq::tlabel& lab = w.Label();
        const teq::tmeter& m0 = w.Meter(0);
        minLeft = std::min(minLeft, int(lab.X));
        minTop = std::min(minTop, g.oldRule ? int(m0.Y) : m0.Y - G_TEQMeterTop);
        roomRight = std::min(roomRight, own.width - w.RightEdge(g.oldRule));
        roomBottom = std::min(roomBottom, own.height - (lab.Y + w.LabelHeight()));
    }
    // A window that takes no part keeps its records: it goes back where they place it.
    if (std::none_of(all.begin(), all.end(), [this](const GroupMeter& g) { return g.wnd == this; })) {
        MoveToMeterInfo();
        m_Wnd.Invalidate(FALSE);
    }
    if (all.empty()) return;
    if (minTop + dy < 0) dy = -minTop;
    int dx = minLeft + dx0 < 0 ? -minLeft : dx0;
    if (dx > roomRight) dx = roomRight;
    // Rounding to 16 may step past the room it was clamped to: one step back then.
    dx = Round16(dx);
    if (dx > roomRight) dx -= 16;
    // The left correction follows the right one and so has the last word. With `minLeft` 20, a
    // rounded step of -32 would end at -12, so it becomes -16.
    if (minLeft + dx < 0) dx += 16;
    // This runs after the top clamp, so the bottom limit wins when both cannot be met.
    if (dy > roomBottom) dy = roomBottom;
    int member = all.front().member;
    for (size_t k = 0; k < all.size(); ++k) {
        W_AnalogMeterWnd& w = *all[k].wnd;
        const int n = w.MeterCount();
        teq::tmeter& m0 = w.Meter(0);
        teq::tlabel& lab = w.Label();
        if (all[k].oldRule) {
            for (int i = 0; i < n; ++i) {
                teq::tmeter& m = w.Meter(i);
                m.X = Field(m.X + dx);
                m.Y = Field(m.Y + dy);
            }
            w.SendMeters();
            lab.X = int(m0.X);
            lab.Y = m0.Y + m0.H + 5;
        } else {
            const int L = (lab.control & 0x04) ? 16 : 0;
            lab.X = Field((lab.X + dx) / 8 * 8);
            m0.X = lab.X + L + 4;
            // Meter 0 sets the line for the whole window: the loop below gives the other meters
            // its Y, whereas `DragSingle` moves each from its own.
            m0.Y = m0.Y + dy < 0 ? G_TEQMeterTop : DownToEven(m0.Y + dy);
            for (int i = 1; i < n; ++i) {
                teq::tmeter& m = w.Meter(i);
                m.X = Field(m.X + dx);
                m.Y = int(m0.Y);
            }
            lab.Y = m0.Y + w.BoxHeight() - 9;
            w.SendMeters();
        }
        w.SendLabel();
        w.MoveToMeterInfo();
        w.m_Wnd.Invalidate(FALSE);
        // Each run of windows with the same member is highlighted once, after its last window. The
        // size test must stand first, as it keeps `k + 1` from being read past the end.
        if (k + 1 == all.size() || all[k + 1].member != member) {
            w.HighlightModule();
            if (k + 1 < all.size()) member = all[k + 1].member;
        }
    }
}
