// Space Evenly and "Arrange position by TeqGroup": the selected windows of the group's taking-part
// members spread over the output with one gap between neighbours, in label order or in member order.
#include <algorithm>
#include <cstdlib>

#include "audio/analog_meter_wnd.h"
#include "meter_group.h"
#include "platform/user_dialogs.h"

using meter_math::Field;

namespace {

struct Spacing {
    std::vector<GroupMeter> list; // sorted by label X
    int gap = 0, total = 0;
};

// Collects and sorts the windows and works out the gap; false with fewer than three windows.
bool Plan(Spacing& s) {
    s.list = SelectedGroupMeters();
    if (s.list.size() < 3) return false;
    std::stable_sort(s.list.begin(), s.list.end(), [](const GroupMeter& a, const GroupMeter& b) {
        return a.wnd->LabelX() < b.wnd->LabelX();
    });
    int sum = 0;
    for (const GroupMeter& g : s.list)
        sum += g.wnd->LabelW();
    const int count = int(s.list.size());
    const int width = s.list.back().wnd->OutputSize().width;
    const int gap = std::abs(width - sum) / (count - 1);
    s.gap = gap <= 8 ? 8 : gap / 8 * 8;
    s.total = sum + s.gap * (count - 1);
    return true;
}

bool Fits(const Spacing& s, int ow, CWnd* owner) {
    if (ow >= s.total) return true;
    MessageBox(owner, "Auto space evenly error!! Space isn't enought...", "WARNING",
               MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void MoveMeters(W_AnalogMeterWnd& w, int dx) {
    for (int i = 0; i < w.MeterCount(); ++i)
        w.Meter(i).X = Field(w.Meter(i).X + dx);
}

int LeftScale(const W_AnalogMeterWnd& w) {
    return (w.Label().control & 0x04) ? 16 : 0;
}

// Moves the window so that its left edge (old layout: meter 0) stands at x.
void PlaceAt(W_AnalogMeterWnd& w, int x) {
    if (!w.NewLayout()) {
        MoveMeters(w, x - w.MeterX(0));
        w.Label().X = w.MeterX(0);
    } else {
        MoveMeters(w, x - w.LabelX());
        w.Label().X = Field(w.MeterX(0) - 4 - LeftScale(w));
    }
}

void Send(W_AnalogMeterWnd& w) {
    w.SendMeters();
    w.SendLabel();
    w.MoveToMeterInfo();
    w.m_Wnd.Invalidate(FALSE);
}

// The first window moves left so that the whole row ends on the output; the others follow it.
void Space(const Spacing& s, int ow, bool arranged) {
    W_AnalogMeterWnd& f = *s.list.front().wnd;
    if (ow < f.LabelX() + s.total) {
        MoveMeters(f, -(f.LabelX() + s.total - ow));
        const bool bar = (f.Meter(0).control & 7) == 0;
        int x = f.MeterX(0) - 4 - LeftScale(f);
        if (!bar && arranged && !s.list.front().oldRule)
            x = f.MeterX(0);
        else if (!f.NewLayout() || !bar)
            x = f.MeterX(0) - LeftScale(f);
        f.Label().X = Field(x);
        Send(f);
    }
    for (size_t k = 1; k < s.list.size(); ++k) {
        const W_AnalogMeterWnd& prev = *s.list[k - 1].wnd;
        W_AnalogMeterWnd& c = *s.list[k].wnd;
        PlaceAt(c, prev.LabelX() + prev.LabelW() + s.gap);
        Send(c);
        c.HighlightModule();
    }
}

} // namespace

void W_AnalogMeterWnd::OnSpaceEvenly() {
    Spacing s;
    if (!Plan(s) || !Fits(s, OutputSize().width, &m_Wnd)) return;
    Space(s, OutputSize().width, false);
}

void W_AnalogMeterWnd::OnArrangeByTeqGroup() {
    Spacing s;
    const int ow = OutputSize().width;
    if (!Plan(s) || !Fits(s, ow, &m_Wnd)) return;
    // The k-th window in member order takes the k-th smallest label X; nothing is sent yet.
    std::vector<int> xs;
    for (const GroupMeter& g : s.list)
        xs.push_back(g.wnd->LabelX());
    const std::vector<GroupMeter> order = SelectedGroupMeters();
    for (size_t k = 0; k < order.size() && k < xs.size(); ++k) {
        PlaceAt(*order[k].wnd, xs[k]);
        order[k].wnd->MoveToMeterInfo();
    }
    if (!Plan(s) || !Fits(s, ow, &m_Wnd)) return;
    Space(s, ow, true);
}
