// The analog meter window's records and placement on the canvas.
#include <algorithm>

#include "controlwnd/contract_calls.h"
#include "controlwnd/satellite_windows.h"
#include "moduledb/tables/globals.h"

namespace {

// Keeps a meter window at the place its records describe. The records hold output coordinates:
// OutputRect joins meters and label into one box, and MoveToMeterInfo scales that box to the
// parent's client area. RescaleMeterInfo converts the records when they were made for another
// output size, places the window again and, on request, sends them to the module.
int RoundHalf(double v) {
    return static_cast<int>(v + 0.5);
}

} // namespace

int MeterLabelHeight(int fontSize) {
    static const int kHeights[5] = {24, 35, 50, 56, 74};
    return kHeights[std::clamp(fontSize, 0, 4)];
}

W_AnalogMeterWnd::W_AnalogMeterWnd(CWnd* parent, int link, int id, int sid, int index)
    : m_nLink(link), m_nID(id), m_nSid(sid), m_nIndex(index), m_pParent(parent) {
    // The 16 x 16 size is provisional until MoveToMeterInfo places the window.
    m_Wnd.Create("", WS_CHILD | WS_BORDER, RECT{0, 0, 16, 16}, parent, 0);
}

W_AnalogMeterWnd::~W_AnalogMeterWnd() {
    DestroyWindow();
}

// Reads a two-byte count per window from the preset header, starting at byte 13; index 2 is at
// byte 17. The clamp to at least 1 keeps MeterX(n - 1) in OutputRect on a real meter.
int W_AnalogMeterWnd::MeterCount() const {
    const int n = Word(m_PresetHeader.data() + 13 + 2 * std::clamp(m_nIndex, 0, kTEQMaxWindows - 1));
    return std::clamp(n, 1, kTEQMaxMeters);
}

RECT W_AnalogMeterWnd::OutputRect() const {
    const int n = MeterCount();
    RECT r{};
    r.left = LabelX();
    r.top = MeterY(0);
    // The box reaches to the label's end or the last meter's, whichever is further right, using
    // the first meter's width for the last.
    r.right = std::max(LabelX() + LabelW(), MeterX(n - 1) + MeterW(0));
    r.bottom = LabelY() + MeterLabelHeight(FontSize());
    return r;
}

void W_AnalogMeterWnd::InitWindow() {
    unsigned long bios = 0;
    G_ZOLNet[m_nLink].GetBIOSver(m_nID, &bios);
    m_MainBIOS = static_cast<DWORD>(bios);
    m_bSelected = 0;
    MoveToMeterInfo();
}

void W_AnalogMeterWnd::MoveToMeterInfo() {
    if (!m_Wnd.GetSafeHwnd() || !m_pParent) return;
    const tsize out = G_Module[m_nLink][m_nID].B_OutputSize[m_nSid];
    // An output without a size would make the scaling below divide by zero.
    if (out.width <= 0 || out.height <= 0) return;
    RECT client{};
    m_pParent->GetClientRect(&client);
    const RECT r = OutputRect();
    const int x = RoundHalf(double(client.right) * r.left / out.width);
    const int y = RoundHalf(double(client.bottom) * r.top / out.height);
    // The width is the difference of two rounded edges, so the right edge lands where it should.
    // With a client 500 wide and an output of 1920, edges 100 and 300 become 26 and 78, giving 52.
    const int w = RoundHalf(double(client.right) * r.right / out.width) - x;
    const int h = RoundHalf(double(client.bottom) * r.bottom / out.height) - y;
    m_Wnd.MoveWindow(x, y, std::max(w, 1), std::max(h, 1), TRUE);
    const std::string line = "MoveWindow  H=" + std::to_string(h);
    TraceDataEx(0, line.c_str(), 0, nullptr, 0);
    m_Wnd.Invalidate(FALSE);
    if ((m_LabelInfo[0] & 0x80) && (m_MeterInfo[0] & 0x80)) m_Wnd.BringWindowToTop();
}

int W_AnalogMeterWnd::RescaleMeterInfo(int refWidth, int refHeight, BOOL send) {
    const tsize out = G_Module[m_nLink][m_nID].B_OutputSize[m_nSid];
    if (refWidth > 0 && refHeight > 0 && (refWidth != out.width || refHeight != out.height)) {
        const double sx = double(out.width) / refWidth, sy = double(out.height) / refHeight;
        // Truncates: going from 1920 to 960, a word of 301 becomes 150.
        auto scale = [](BYTE* p, double f) { SetWord(p, static_cast<int>(Word(p) * f)); };
        for (int i = 0; i < MeterCount(); ++i) {
            scale(Meter(i) + 2, sx);
            scale(Meter(i) + 4, sy);
            scale(Meter(i) + 6, sx);
            scale(Meter(i) + 8, sy);
        }
        // The label has no scaled height, because MeterLabelHeight derives it from the font size.
        scale(m_LabelInfo.data() + 2, sx);
        scale(m_LabelInfo.data() + 4, sy);
        scale(m_LabelInfo.data() + 6, sx);
    }
    MoveToMeterInfo();
    if (!send) return 0;
    CZOL_Net& net = G_ZOLNet[m_nLink];
    net.TEQ_SetMeter_8000(m_nID, 0, MeterCount(), kTEQMeterSize, m_MeterInfo.data(), m_nSid);
    // The caller gets the result of the label transfer, or 0 when nothing is sent.
    return net.TEQ_SetLabel_8000(m_nID, 1, 1, kTEQLabelSize, m_LabelInfo.data(), m_nSid);
}

void W_AnalogMeterWnd::ShowWindow(bool show) {
    if (m_Wnd.GetSafeHwnd()) m_Wnd.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void W_AnalogMeterWnd::DestroyWindow() {
    if (m_Wnd.GetSafeHwnd()) m_Wnd.DestroyWindow();
}

void W_AnalogMeterWnd::RedrawFrame() {
    RecordContractCall("RedrawFrame", m_nLink, m_nID, m_nSid, m_nIndex);
}
