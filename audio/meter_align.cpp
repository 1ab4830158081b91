// Make Same Height and Align Top: every other selected window of the group's taking-part members
// takes the reference window's height or top, kept inside its own output.
#include "audio/analog_meter_wnd.h"
#include "meter_group.h"
#include "moduledb/tables/name_tables.h"
#include "platform/input.h"

using meter_math::DownToEven;
using meter_math::Field;

namespace {

constexpr UINT kCursorBusy = 186;

// The reference window itself: under the old rule one window per module ID and index, under the
// new one per output too.
bool IsReference(const W_AnalogMeterWnd& ref, const W_AnalogMeterWnd& w, bool oldRule) {
    return w.m_nLink == ref.m_nLink && w.m_nID == ref.m_nID && w.m_nIndex == ref.m_nIndex &&
           (oldRule || w.m_nSid == ref.m_nSid);
}

// Each selected window of the taking-part members but the reference, with its rule.
template <class F> void ForEachOther(const W_AnalogMeterWnd& ref, F visit) {
    for (const GroupMeter& g : SelectedGroupMeters())
        if (!IsReference(ref, *g.wnd, g.oldRule)) visit(*g.wnd, g.oldRule);
}

// Sends the label, re-places and repaints the window and highlights its module.
void Finish(W_AnalogMeterWnd& w) {
    w.SendLabel();
    w.MoveToMeterInfo();
    w.m_Wnd.Invalidate(FALSE);
    w.HighlightModule();
}

} // namespace

void W_AnalogMeterWnd::OnMakeSameHeight() {
    SetCursor(LoadAppCursor(kCursorBusy));
    const int b = NewLayout() ? Meter(0).H + 16 : Meter(0).H + LabelHeight() + 2;
    ForEachOther(*this, [&](W_AnalogMeterWnd& w, bool oldRule) {
        const int oh = w.OutputSize().height, n = w.MeterCount();
        teq::tmeter& m0 = w.Meter(0);
        teq::tlabel& lab = w.Label();
        if (oldRule) {
            const int l = w.LabelHeight();
            const bool low = oh < m0.Y + b + 5;
            for (int i = 0; i < n; ++i) {
                w.Meter(i).H = Field(b - l);
                if (low) w.Meter(i).Y = Field(oh - b - 5);
            }
            w.SendMeters();
            lab.X = int(m0.X);
            lab.Y = m0.Y + m0.H + 5;
        } else {
            if (w.AnalogMeter0()) return;
            const int m = w.LabelHeight();
            const bool low = oh < m0.Y + b + m - 12;
            for (int i = 0; i < n; ++i) {
                w.Meter(i).H = Field(b - 16);
                if (low) w.Meter(i).Y = Field(DownToEven(oh - m - b + 9));
            }
            lab.BMP_BK_Size = static_cast<BYTE>((lab.BMP_BK_Size & 0xF0) | MeterWidthCode(m0.H + 16));
            lab.Y = m0.Y + w.BoxHeight() - 9;
            w.SendMeters();
        }
        Finish(w);
    });
}

void W_AnalogMeterWnd::OnAlignTop() {
    SetCursor(LoadAppCursor(kCursorBusy));
    const int d = NewLayout() ? Meter(0).Y - G_TEQMeterTop : int(Meter(0).Y);
    ForEachOther(*this, [&](W_AnalogMeterWnd& w, bool oldRule) {
        const int oh = w.OutputSize().height, n = w.MeterCount();
        teq::tmeter& m0 = w.Meter(0);
        teq::tlabel& lab = w.Label();
        if (oldRule) {
            const int l = w.LabelHeight();
            const int v = oh < d + m0.H + l + 5 ? oh - d - l - m0.H - 5 : 0;
            for (int i = 0; i < n; ++i) {
                w.Meter(i).Y = Field(d);
                w.Meter(i).H = Field(w.Meter(i).H + v);
            }
            w.SendMeters();
            lab.X = int(m0.X);
            lab.Y = m0.Y + m0.H + 5;
        } else {
            const int m = w.LabelHeight(), box = w.BoxHeight();
            int t = d;
            if (m + box + d + 3 - oh > 0) t -= m + box + d + 3 - oh;
            for (int i = 0; i < n; ++i)
                w.Meter(i).Y = Field(DownToEven(t + G_TEQMeterTop));
            lab.Y = m0.Y + box - 9;
            w.SendMeters();
        }
        Finish(w);
    });
}
