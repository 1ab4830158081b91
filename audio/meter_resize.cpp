// The end of a frame resize: the timer polls until the left button is up, then the meters take the
// height that the top or bottom edge was dragged to, under the layout rules, and are sent.
#include <algorithm>

#include "audio/analog_meter_wnd.h"
#include "meter_group.h"
#include "moduledb/tables/name_tables.h"
#include "platform/input.h"

using meter_math::DownToEven;
using meter_math::Field;

namespace {

constexpr int kOldShortestFromBottom = 140;
constexpr int kOldShortestFromTop = 26;

// The top corners lie between these two codes and count as the top edge; other hit codes are
// handled as the bottom edge.
bool TopEdge(int hit) {
    return hit >= HTTOP && hit <= HTTOPRIGHT;
}

} // namespace

// The timer works as a one-shot: it is killed first and set again only while the button is down,
// so the records are rewritten and sent once, with the final edges.
void W_AnalogMeterWnd::OnResizeTimer() {
    m_Wnd.KillTimer(kResizeTimer);
    if (GetAsyncKeyState(VK_LBUTTON) < 0) {
        m_Wnd.SetTimer(kResizeTimer, 1);
        return;
    }
    const tsize out = OutputSize();
    if (!m_pParent || out.height <= 0) return;
    const int oh = out.height, n = MeterCount(), lh = LabelHeight();
    RECT client{}, now{};
    m_pParent->GetClientRect(&client);
    m_Wnd.GetWindowRect(&now);
    // At least 1, since both edge offsets are divided by it.
    const int ch = std::max<int>(client.bottom, 1);
    // Offsets are in output lines, positive downward: 25 pixels in a client area 540 high on a
    // 1080-line output give 50. A positive `dT` therefore shrinks the window.
    const int dB = static_cast<int>(double(oh) * (now.bottom - m_SizeStart.bottom) / ch + 0.5);
    const int dT = oh * int(now.top - m_SizeStart.top) / ch;
    teq::tmeter& m0 = Meter(0);
    // A copy is needed because the loops overwrite meter 0 on their first pass, while the later
    // meters must still start from the old height.
    const int h0 = m0.H;
    if (TopEdge(m_nHitCode)) {
        if (NewLayout()) {
            const int box = G_TEQMeterHeights[MeterWidthCode(h0 + 16 - dT)];
            for (int i = 0; i < n; ++i) {
                teq::tmeter& m = Meter(i);
                m.H = box - 16;
                // The label has not moved yet, so it holds the bottom edge still while the top
                // follows the new height.
                m.Y = Field(DownToEven(Label().Y - m.H - 7));
            }
        } else {
            for (int i = 0; i < n; ++i) {
                teq::tmeter& m = Meter(i);
                int y = m.Y + dT, h = m.H - dT;
                if (dT < 0) {
                    if (y < 0) y = 15;
                } else {
                    h = std::max(h, kOldShortestFromTop);
                    if (oh < y + h + lh + 5) y = std::max(y - (y + h + lh + 5 - oh), 0);
                }
                // Meter and label together get at least 96 lines, else 100: with a label height of
                // 20, a height of 70 becomes 80.
                if (h + lh < 96) h = 100 - lh;
                m.Y = Field(y);
                m.H = Field(h);
            }
        }
    } else {
        for (int i = 0; i < n; ++i) {
            teq::tmeter& m = Meter(i);
            int y = m.Y, h;
            if (NewLayout()) {
                h = G_TEQMeterHeights[MeterWidthCode(h0 + 16 + dB)] - 16;
                if (dB >= 0 && oh < y + lh + h + 4) {
                    // The window first moves up by what hangs over the bottom. Only if that passes
                    // the top of the output does the height shrink by the same excess.
                    const int excess = y + lh + h + 4 - oh;
                    y = DownToEven(y - excess);
                    if (y < 0) y = G_TEQMeterTop, h -= excess;
                }
            } else if (dB < 0) {
                h = m.H + dB;
                if (h <= kOldShortestFromBottom - 1) h = kOldShortestFromBottom;
            } else {
                h = m.H + dB;
                if (h + lh < 96) h = 100 - lh;
                if (oh < y + lh + h + 5) {
                    const int excess = y + lh + h + 5 - oh;
                    y -= excess;
                    if (y < 0) y = 0, h -= excess;
                }
            }
            m.Y = Field(y);
            m.H = Field(h);
        }
    }
    MoveToMeterInfo();
    teq::tlabel& lab = Label();
    if (!NewLayout()) {
        lab.X = int(m0.X);
        lab.Y = m0.Y + m0.H + 5;
    } else {
        // The code is worked out again from the final height, which may have been cut above. The
        // upper two bits of the byte are kept.
        lab.BMP_BK_Size = static_cast<BYTE>((lab.BMP_BK_Size & 0xC0) | MeterWidthCode(m0.H + 16));
        lab.Y = m0.Y + BoxHeight() - 9;
    }
    MoveToMeterInfo();
    SendMeters();
    SendLabel();
    HighlightModule();
    TraceRecords();
}
