// The meters and labels of older TEQ-8000 firmware, which the program switches for a group full
// screen.
#include <algorithm>
#include <vector>

#include "imagewnd/fullscreen/full_screen_steps.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"

namespace {

// Shows or hides the meters and labels of one output by changing control bits in the stored window
// records, then sends all records in one meter call and one label call. It acts only for style 19
// with a BIOS date below this constant. The changed bits stay in the records, and a later show
// relies on what the hide left there.
constexpr DWORD kTEQOwnOverlaysDate = 0x20080101;
constexpr BYTE kShown = 0x80;
constexpr BYTE kKeptShown = 0x10;

// High byte first: the bytes 1 and 2 give 258.
int BigEndian16(const BYTE* p) {
    return (p[0] << 8) | p[1];
}

} // namespace

void ShowTEQOverlays(int link, int id, int sid, bool show) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    const tmodule& m = G_Module[link][id];
    if (m.I_Style != 19 || ModuleBIOSDate(link, id) >= kTEQOwnOverlaysDate || m.B_TEQInNSid[sid] != sid)
        return;
    auto& windows = G_pTEQMeterWnd[link][id][sid];
    if (!windows[0]) return;
    // The first window carries the header for all: the window count at offset 9, then a meter
    // count of two bytes per window from offset 13, so window 2 has its count at 17.
    const BYTE* header = windows[0]->m_PresetHeader.data();
    const int count = std::min(BigEndian16(header + 9), kTEQMaxWindows);
    std::vector<BYTE> meters, labels;
    for (int w = 0; w < count; ++w) {
        AnalogMeterWindow* wnd = windows[static_cast<size_t>(w)].get();
        if (!wnd) continue;
        const int n = std::min(BigEndian16(header + 13 + 2 * w), kTEQMaxMeters);
        for (int j = 0; j < n; ++j) {
            BYTE* record = wnd->m_MeterInfo.data() + j * kTEQMeterSize;
            // Meters keep no memory of their former state: a show sets bit 7 in each record, even
            // one that was off before the hide.
            record[0] = static_cast<BYTE>(show ? record[0] | kShown : record[0] & ~kShown);
            meters.insert(meters.end(), record, record + kTEQMeterSize);
        }
        // A hide moves bit 7 into bit 4 and a show copies it back: 0x81 becomes 0x11, then 0x91,
        // while a label already off, 0x01, stays off. Hides must not be repeated without a show
        // between them, as the second turns 0x11 into 0x01 and the memory is lost.
        BYTE& control = wnd->m_LabelInfo[0];
        if (show)
            control = static_cast<BYTE>((control & ~kShown) | ((control & kKeptShown) ? kShown : 0));
        else
            control = static_cast<BYTE>(((control & ~kKeptShown) | ((control & kShown) ? kKeptShown : 0)) &
                                        ~kShown);
        labels.insert(labels.end(), wnd->m_LabelInfo.begin(), wnd->m_LabelInfo.end());
    }
    CZOL_Net& net = G_ZOLNet[link];
    const auto s = static_cast<unsigned char>(sid);
    if (!meters.empty())
        net.TEQ_SetMeter_8000(id, 0, static_cast<int>(meters.size() / kTEQMeterSize), kTEQMeterSize,
                              meters.data(), s);
    if (!labels.empty())
        net.TEQ_SetLabel_8000(id, 0, static_cast<int>(labels.size() / kTEQLabelSize), kTEQLabelSize,
                              labels.data(), s);
}
