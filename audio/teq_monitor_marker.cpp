// Where a TEQ output keeps its monitored source.
#include "audio/teq_monitor_marker.h"

#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/module_table.h"

namespace teq_monitor {

namespace {

// Finds the header byte that holds a TEQ output's monitored source, as a pointer into a meter
// window's own buffer, or null when an index or the window is not there. From kPerSubIdDate on it
// is in the output's own window, before that in the window B_TEQInNSid names.
bool Valid(int link, int id, int sid) {
    return link >= 0 && link < kLinkSlots && id >= 0 && id < kModuleIDs && sid >= 0 && sid < kOutputs;
}

} // namespace

BYTE* OwnHeader(int link, int id, int sid) {
    if (!Valid(link, id, sid)) return nullptr;
    AnalogMeterWindow* w = G_pTEQMeterWnd[link][id][sid][0].get();
    return w ? w->m_PresetHeader.data() : nullptr;
}

BYTE* MonitorByte(int link, int id, int sid, DWORD firmware) {
    if (!Valid(link, id, sid)) return nullptr;
    if (firmware >= kPerSubIdDate) {
        BYTE* h = OwnHeader(link, id, sid);
        return h ? h + 8 : nullptr;
    }
    const int window = G_Module[link][id].B_TEQInNSid[sid];
    BYTE* h = OwnHeader(link, id, window);
    if (!h) return nullptr;
    // Sub-ID 0 uses byte 8, sub-ID 1 byte 142 and sub-ID 2 byte 143.
    return h + (sid == 0 ? 8 : 141 + sid);
}

void MarkOff(int link, int id, int sid, DWORD firmware) {
    if (BYTE* b = MonitorByte(link, id, sid, firmware)) *b = kOff;
}

} // namespace teq_monitor
