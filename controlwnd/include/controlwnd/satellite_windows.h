// The control window's satellite windows: the clock windows, the module layout window and the TEQ
// meter windows.
#pragma once

#include <algorithm>

#include "audio/analog_meter_wnd.h"
#include "controlwnd/clock_wnd.h"
#include "controlwnd/module_layout_wnd.h"

// The meter window count held big-endian in the first window's preset header.
inline int MeterWindowCount(const W_AnalogMeterWnd& w) {
    return std::clamp((w.m_PresetHeader[9] << 8) | w.m_PresetHeader[10], 0, kTEQMaxWindows);
}

// Calls visit(window) for each meter window of the output.
template <class F> void ForEachMeterWindow(int link, int id, int sid, F visit) {
    auto* first = dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[link][id][sid][0].get());
    if (!first) return;
    const int n = std::max(1, MeterWindowCount(*first));
    for (int w = 0; w < n; ++w)
        if (auto* win = dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[link][id][sid][w].get())) visit(*win);
}
