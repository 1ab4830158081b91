// The meter window's placement rules: its rectangle from the records, the rescaling of the records
// to a new output size under the old and the new layout, and the label operations.
#include <algorithm>
#include <cstring>
#include <string>

#include "audio/analog_meter_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Keeps a meter window's records, its rectangle on the canvas and the module's copy in step. The
// records hold positions in output pixels; OutputRect derives a rectangle from them and
// PlaceOnCanvas scales it to the parent's client area. RescaleMeterInfo rewrites the records
// through RescaleOld or RescaleNew, which also move the window, and then sends the meters and the
// label if asked. The label operations change the label record first and rescale when the window
// may no longer fit the output.
int RoundHalf(double v) {
    return static_cast<int>(v + 0.5);
}
int Trunc(double v) {
    return static_cast<int>(v);
}
// Odd values go up by one and even ones stay: 7 gives 8, 8 gives 8.
int UpToEven(int v) {
    return (v + 1) & ~1;
}

} // namespace

int MeterLabelHeight(int fontSize) {
    return G_LabelHeightTableOld[std::clamp(fontSize, 0, 4)];
}

// At least 1 even if the header holds 0, so Meter(0) and Meter(n - 1) can be used without a check.
int W_AnalogMeterWnd::MeterCount() const {
    const int n = Header().MetersPerWindow[std::clamp(m_nIndex, 0, kTEQMaxWindows - 1)];
    return std::clamp(n, 1, kTEQMaxMeters);
}

int W_AnalogMeterWnd::LabelHeight() const {
    if (!LabelShown()) return 0;
    const int size = std::clamp(FontSize(), 0, 4);
    return m_OSDBIOS >= 0x20070723 ? G_LabelFontHeight[size] : G_LabelHeightTableOld[size];
}

int W_AnalogMeterWnd::LabelHeight2() const {
    return LabelShown() ? G_LabelFontHeight[std::clamp(FontSize(), 0, 4)] : 0;
}

int W_AnalogMeterWnd::BoxHeight() const {
    return G_TEQMeterHeights[std::min(Label().BMP_BK_Size & 15, 12)];
}

// The horizontal edges come from the label, the top from meter 0. In the old layout Y = 100, H =
// 128 and a label of 20 give a bottom of 100 + 128 + 5 + 20 = 253. The initial flag matters in the
// new layout alone.
RECT W_AnalogMeterWnd::OutputRect(bool initial) const {
    const teq::tmeter& m0 = Meter(0);
    RECT r{};
    r.left = LabelX();
    r.right = LabelX() + LabelW();
    r.top = NewLayout() && !AnalogMeter0() ? m0.Y - G_TEQMeterTop : int(m0.Y);
    if (NewLayout())
        r.bottom = LabelY() + (initial ? LabelHeight2() : LabelHeight());
    else
        r.bottom = m0.Y + m0.H + 5 + LabelHeight();
    return r;
}

// Indices outside the tables give a zero size. SendMeters and SendLabel rely on this check before
// they index G_ZOLNet.
tsize W_AnalogMeterWnd::OutputSize() const {
    if (m_nLink < 0 || m_nLink >= kLinkSlots || m_nID < 0 || m_nID >= kModuleIDs || m_nSid < 0 ||
        m_nSid >= kOutputs)
        return tsize{};
    return G_Module[m_nLink][m_nID].B_OutputSize[m_nSid];
}

void W_AnalogMeterWnd::PlaceOnCanvas(const RECT& r) {
    const tsize out = OutputSize();
    if (!m_Wnd.GetSafeHwnd() || !m_pParent || out.width <= 0 || out.height <= 0) return;
    RECT client{};
    m_pParent->GetClientRect(&client);
    const int x = RoundHalf(double(client.right) * r.left / out.width);
    const int y = RoundHalf(double(client.bottom) * r.top / out.height);
    // The right edge is rounded by itself and x subtracted, so windows that touch on the output
    // also touch here. With a client width of 640 and an output width of 1920, edges 100 and 200
    // become 33 and 67, a width of 34.
    const int w = RoundHalf(double(client.right) * r.right / out.width) - x;
    const int h = RoundHalf(double(client.bottom) * r.bottom / out.height) - y;
    m_Wnd.MoveWindow(x, y, std::max(w, 1), std::max(h, 1), TRUE);
}

void W_AnalogMeterWnd::MoveToMeterInfo() {
    PlaceOnCanvas(OutputRect());
    RECT wr{};
    m_Wnd.GetWindowRect(&wr);
    const std::string line = "MoveWindow  H=" + std::to_string(wr.bottom - wr.top);
    TraceDataEx(0, line.c_str(), 0, nullptr, 0);
    // MoveWindow delivers WM_SIZE before it returns, so the flag is cleared after the placement,
    // not before it.
    m_bSizing = 0;
    m_Wnd.Invalidate(FALSE);
    if (LabelShown() && (Meter(0).control & 0x80)) m_Wnd.BringWindowToTop();
}

int W_AnalogMeterWnd::SendMeters() {
    if (OutputSize().width <= 0) return 0; // outside the tables
    const int n = MeterCount();
    const int sent =
        G_ZOLNet[m_nLink].TEQ_SetMeter_8000(m_nID, 0, n, kTEQMeterSize, m_MeterInfo.data(), m_nSid);
    // The frame's count byte holds at most 255 meters: the records stay, the module keeps its list.
    if (!sent && n > 255) {
        const std::string line = "AWnd " + std::to_string(m_nIndex) +
                                 " TEQ_SetMeter_8000 refused: " + std::to_string(n) + " meters";
        TraceDataEx(0, line.c_str(), 0, nullptr, 0);
    }
    return sent;
}

int W_AnalogMeterWnd::SendLabel() {
    if (OutputSize().width <= 0) return 0;
    return G_ZOLNet[m_nLink].TEQ_SetLabel_8000(m_nID, 1, 1, kTEQLabelSize, m_LabelInfo.data(), m_nSid);
}

void W_AnalogMeterWnd::RescaleOld(double sx, double sy, int ow, int oh) {
    const int n = MeterCount();
    teq::tmeter& m0 = Meter(0);
    teq::tlabel& lab = Label();
    // Kept because m0.X is overwritten below and the other meters must move by the same distance.
    const int x0 = m0.X;
    // A window at least as wide as the output starts at 0: the field is unsigned.
    if (ow < lab.W + Trunc(x0 * sx))
        m0.X = UpToEven(std::max(ow - lab.W, 0));
    else
        m0.X = (Trunc(x0 * sx) + 4) & ~7;
    const int l = LabelHeight();
    const int y = Trunc(m0.Y * sy);
    int top = y, shortfall = 0;
    // Moves the window up until meter, gap and label end at the output's bottom. With sy = 1, Y =
    // 400, H = 100, l = 20 and oh = 500, top becomes 400 - 25 = 375. What cannot be gained above 0
    // is taken from the meter height as shortfall.
    if (oh < Trunc((l + m0.H) * sy) + y) {
        top = y - (Trunc((m0.H + l + 5) * sy) + y - oh);
        if (top < 0) shortfall = -top, top = 0;
    }
    const int h = Trunc((l + m0.H) * sy) - l - shortfall;
    m0.Y = top;
    m0.H = std::max(h, 0);
    const int dx = m0.X - x0;
    for (int i = 1; i < n; ++i) {
        teq::tmeter& m = Meter(i);
        m.X = UpToEven(m.X + dx);
        m.Y = int(m0.Y);
        m.H = int(m0.H);
    }
    lab.X = int(m0.X);
    lab.Y = m0.Y + m0.H + 5;
    const teq::tmeter& last = Meter(n - 1);
    // Uses the last meter's new X, so it must follow the loop. The width is a multiple of 8 and at
    // least 16.
    const int w = (last.X + last.W - m0.X + 4) & ~7;
    lab.W = w < 12 ? 16 : w;
    PlaceOnCanvas(RECT{m0.X, m0.Y, lab.X + lab.W, m0.Y + m0.H + 5 + LabelHeight()});
}

void W_AnalogMeterWnd::RescaleNew(double sx, double sy, int ow, int oh) {
    const int n = MeterCount();
    teq::tmeter& m0 = Meter(0);
    teq::tlabel& lab = Label();
    const int L = (lab.control & 0x04) ? 16 : 0, R = (lab.control & 0x08) ? 16 : 0;
    const int box = BoxHeight(), lh = LabelHeight();
    const int x = (Trunc(lab.X * sx) + 8) & ~15;
    if (ow < lab.W + x) {
        lab.X = std::max(ow - lab.W, 0); // the field is unsigned
        m0.X = lab.X + L + 4;
    } else {
        lab.X = x;
        m0.X = x + L + (AnalogMeter0() ? 0 : 4);
    }
    m0.W = 8;
    // Only the distance below G_TEQMeterTop is scaled. If the label would pass the last output
    // line, y is set so that y + box + lh - 9 equals oh - 1.
    int y = G_TEQMeterTop + Trunc((m0.Y - G_TEQMeterTop) * sy);
    if (y + box + lh - 9 > oh - 1)
        y = oh - lh - box + 8;
    else if (y < G_TEQMeterTop)
        y = G_TEQMeterTop;
    m0.Y = y;
    m0.H = box - 16;
    // Stops after an analog meter, so later records keep their old positions. Pitch and bar width
    // are fixed, not scaled.
    for (int i = 1; i < n && (Meter(i - 1).control & 7) != kMeterAnalog; ++i) {
        teq::tmeter& m = Meter(i);
        m.X = UpToEven(m0.X + G_TEQMeterPitch * i);
        m.W = 8;
        m.Y = int(m0.Y);
        m.H = int(m0.H);
    }
    lab.Y = m0.Y + box - 9;
    const int w = (L + G_TEQMeterPitch * n + R + 8) & ~15;
    lab.W = w < 8 ? 16 : w;
    PlaceOnCanvas(RECT{lab.X, m0.Y - G_TEQMeterTop, lab.X + lab.W, lab.Y + LabelHeight2()});
}

// The reference size is the one the records were laid out for. Passing the current output size
// gives factors of 1, which still snaps the positions and fits the window into the output. Returns
// SendLabel's result, or 0 when nothing is sent.
int W_AnalogMeterWnd::RescaleMeterInfo(int refWidth, int refHeight, BOOL send) {
    const tsize out = OutputSize();
    if (out.width <= 0 || out.height <= 0 || refWidth <= 0 || refHeight <= 0) return 0;
    const double sx = double(out.width) / refWidth, sy = double(out.height) / refHeight;
    if (NewLayout())
        RescaleNew(sx, sy, out.width, out.height);
    else
        RescaleOld(sx, sy, out.width, out.height);
    m_Wnd.Invalidate(TRUE);
    if (!send) return 0;
    SendMeters();
    return SendLabel();
}

// Showing the label makes the window taller, so the layout is fitted again; hiding it needs just
// the label record and a new placement.
void W_AnalogMeterWnd::EnableLabel(BOOL on) {
    if (on) {
        Label().control |= 0x80;
        const tsize out = OutputSize();
        RescaleMeterInfo(out.width, out.height, TRUE);
        return;
    }
    Label().control &= 0x7F;
    SendLabel();
    MoveToMeterInfo();
}

void W_AnalogMeterWnd::SetLabelStyle(int fontSize, const BYTE fc[3], const BYTE bc[3]) {
    teq::tlabel& lab = Label();
    lab.FontSize = static_cast<BYTE>(std::clamp(fontSize, 0, 4));
    std::memcpy(lab.FC, fc, 3);
    std::memcpy(lab.BC, bc, 3);
    // Must follow the write to FontSize, from which the height is looked up.
    const int b = LabelHeight();
    const tsize out = OutputSize();
    const int oh = out.height;
    const teq::tmeter& m0 = Meter(0);
    int d = 0;
    if (m_MainBIOS < 0x20080101) {
        lab.X = int(m0.X);
        lab.Y = m0.Y + m0.H + 5;
        if (oh < lab.Y + b) d = lab.Y + b - oh;
    } else if (oh < m0.Y + b + m0.H + 5) {
        d = m0.Y + m0.H + b + 5 - oh;
    }
    // d is the overhang below the output: Y = 300, H = 150, b = 30 and oh = 480 give 485 - 480 =
    // 5, so meters and label move up by 5. Then all records have to be sent, not the label alone.
    if (d > 0) {
        for (int i = 0; i < MeterCount(); ++i)
            Meter(i).Y = std::max(Meter(i).Y - d, 0);
        lab.Y = std::max(lab.Y - d, 0);
        RescaleMeterInfo(out.width, oh, TRUE);
        return;
    }
    SendLabel();
    MoveToMeterInfo();
}
