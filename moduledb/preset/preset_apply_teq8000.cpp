// TEQ-8000 presets: a 156-byte header, one label item per analog meter window and the windows' meter
// items; the output's meter windows are created, refilled, moved, hidden and destroyed to match.
#include <algorithm>
#include <cstring>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"

namespace {

// Turns a preset into a set of meter windows for one output and then sets the output mode. The
// window count, limited here, comes both from the new header and from the header copy kept in
// window 0, and comparing the two tells which windows to reuse, create or destroy. Meter items lie
// in one run shared by the windows, so each window takes its part after the previous one's. With
// an older BIOS the mode is also copied to the other outputs of the group.
int BoundedWindowCount(const BYTE* header) {
    return std::clamp(PresetFields(header, false).U16(9), 0, kTEQMaxWindows);
}

// Accepts an empty slot; otherwise the window is closed before its object is released.
void DestroyMeterWindow(std::unique_ptr<AnalogMeterWindow>& slot) {
    if (!slot) return;
    slot->DestroyWindow();
    slot.reset();
}

// Hands window k its buffers: the header, its label item and its meter items from `first` on.
void FillMeterWindow(AnalogMeterWindow& w, int k, int first, int count) {
    // Clearing first means a window that now has fewer meters keeps none of its old items. With no
    // meters the first item stays zero, and the window is then hidden.
    w.m_PresetHeader.fill(0);
    w.m_LabelInfo.fill(0);
    w.m_MeterInfo.fill(0);
    std::memcpy(w.m_PresetHeader.data(), G_PresetTEQ8000.header, kTEQHeaderSize);
    std::memcpy(w.m_LabelInfo.data(), G_PresetTEQ8000.label[k], kTEQLabelSize);
    if (count > 0)
        std::memcpy(w.m_MeterInfo.data(), G_PresetTEQ8000.meter[first],
                    static_cast<size_t>(count) * kTEQMeterSize);
}

void ApplyMeterWindows(int link, int id, int t) {
    auto& windows = G_pTEQMeterWnd[link][id][t];
    const BYTE* h = G_PresetTEQ8000.header;
    const int n = BoundedWindowCount(h);
    int m = 0;
    if (windows[0]) {
        // The previous count must be read before the loop below refills window 0 and overwrites
        // its header copy.
        m = BoundedWindowCount(windows[0]->m_PresetHeader.data());
        for (int k = 0; k < n; ++k)
            if (windows[k]) windows[k]->ShowWindow(false);
        for (int k = n; k < m; ++k)
            DestroyMeterWindow(windows[k]);
    }
    const PresetFields f(h, false);
    int first = 0;
    for (int k = 0; k < n && G_pControlWndServices != nullptr; ++k) {
        // Limits a window to the items still left in the run. Counts of 3 and 2 start the windows
        // at items 0 and 3, and a third window would start at 5.
        const int count = std::clamp(f.U16(13 + 2 * k), 0, kTEQMaxMeters - first);
        const bool create = k >= m || !windows[k];
        if (create) {
            DestroyMeterWindow(windows[k]);
            windows[k] = G_pControlWndServices->CreateAnalogMeterWnd(link, id, t, k);
            // Stops at the first window that cannot be made; existing windows after it stay
            // hidden.
            if (!windows[k]) break;
        }
        AnalogMeterWindow& w = *windows[k];
        FillMeterWindow(w, k, first, count);
        // Both calls come after the buffers are filled, so the window has its new data when it is
        // set up or moved.
        if (create)
            w.InitWindow();
        else
            w.MoveToMeterInfo();
        w.ShowWindow((w.m_LabelInfo[0] & 0x80) && (w.m_MeterInfo[0] & 0x80));
        first += count;
    }
}

} // namespace

void UpdataLoadIDImageData_TEQ8000(int link, int id, int sid) {
    if (!ValidPresetTarget(link, id, sid)) return;
    tmodule& m = G_Module[link][id];
    const DWORD date = ModuleBIOSDate(link, id);
    int t = sid;
    // An older BIOS may redirect the preset to another output; an entry outside the output range
    // is ignored and sid is used.
    if (date <= 0x20080101u && m.B_TEQInNSid[sid] < kOutputs) t = m.B_TEQInNSid[sid];
    m.B_DVISwitch = 3;

    if (G_pControlWndServices != nullptr) ApplyMeterWindows(link, id, t);

    SetOutputModeByIndex(m, t, PresetOutputModeIndex(G_PresetTEQ8000.header[6]));
    if (date >= 0x20080101u) return;
    const int count = std::min<int>(m.B_SubIdCount, kOutputs);
    for (int c = 0; c < count; ++c) {
        // Runs after output t has its new mode. With t at 1 and groups 0, 0, 1, 1, only output 0
        // takes over the values.
        if (c == t || m.B_GroupIndex[c] != m.B_GroupIndex[t]) continue;
        m.B_TEQInNSid[c] = static_cast<BYTE>(t);
        m.B_OutputMode[c] = m.B_OutputMode[t];
        m.B_OutputSize[c] = m.B_OutputSize[t];
        m.B_OutputAspect[c] = m.B_OutputAspect[t];
    }
}
