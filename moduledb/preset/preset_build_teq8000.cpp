// The TEQ-8000 preset: the 156-byte header, the meter records and the label records of the output's
// analog meter windows, big-endian; the TEQ work area is refreshed from the windows on the way.
#include <algorithm>
#include <cstring>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "preset_build_support.h"

using namespace preset_build;

void UpdataSaveIDImageData_TEQ8000(int link, int id, int sid, BYTE* buffer) {
    if (!ValidTarget(link, id, sid) || buffer == nullptr) return;
    const tmodule& m = G_Module[link][id];
    int t = sid;
    if (ModuleBIOSDate(link, id) < 0x20080102u && m.B_TEQInNSid[sid] < kOutputs) t = m.B_TEQInNSid[sid];
    auto& windows = G_pTEQMeterWnd[link][id][t];

    tpresetteq8000& a = G_PresetTEQ8000;
    if (windows[0]) std::memcpy(a.header, windows[0]->m_PresetHeader.data(), kTEQHeaderSize);
    BYTE* h = a.header;
    PresetFields f(h, false);
    // The file carries at most 51 bytes of a meter and 17 of a label; the header says what it carries.
    const int s = std::min(f.U16(2), kTEQLabelSize);
    const int labelSize = std::min(f.U16(4), kTEQMeterSize);
    const int meters = std::min(f.U16(9), kTEQMaxWindows);
    PutWord(h, kTEQHeaderSize, false);
    PutWord(h + 2, s, false);
    PutWord(h + 4, labelSize, false);
    h[6] = Low(G_OutputModeCode[std::clamp(m.B_OutputMode[t], 0, kOutputModeCount - 1)]);

    // Refresh the work area from the windows, meter by meter, their labels in meter order.
    int labels = 0;
    for (int k = 0; k < meters; ++k) {
        const int own = std::clamp(f.U16(13 + 2 * k), 0, kTEQMaxMeters - labels);
        if (const auto& w = windows[k]) {
            std::memcpy(a.label[k], w->m_LabelInfo.data(), kTEQLabelSize);
            std::memcpy(a.meter[labels], w->m_MeterInfo.data(), static_cast<size_t>(own) * kTEQMeterSize);
        }
        labels += own;
    }
    labels = std::min(labels, std::min(f.U16(11), kTEQMaxMeters));
    PutWord(h + 11, labels, false);

    BYTE* at = buffer + 4;
    std::memcpy(at, h, kTEQHeaderSize);
    at += kTEQHeaderSize;
    for (int k = 0; k < meters; ++k, at += s)
        std::memcpy(at, a.label[k], static_cast<size_t>(s));
    for (int k = 0; k < labels; ++k, at += labelSize)
        std::memcpy(at, a.meter[k], static_cast<size_t>(labelSize));
    Finish(buffer, static_cast<int>(at - buffer), false);
}
