// The meter windows of an audio module's output after the output's resolution changed.
#include "optionpanel/output_meters.h"

#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "moduledb/tables/name_tables.h"
#include "selection_support.h"

using namespace selection;

namespace {

constexpr int kMeterModeByte = 6; // the header's resolution code

} // namespace

void RescaleOutputMeters(int link, int id, int sid) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    const tmodule& m = G_Module[link][id];
    // B_TEQInNSid names the output whose row holds the meters of sid. On this firmware an output
    // that shares another's set has no windows of its own to rescale, so it is left alone.
    if (BIOSDate(link, id) <= kTEQNewFirmware && m.B_TEQInNSid[sid] != sid) return;
    // The mode index from before the change, which gives the size the meters are scaled from. It
    // is clamped to stay inside the mode tables and is 0 without a control window.
    const int ref =
        G_pControlWnd ? std::clamp(G_pControlWnd->m_nOutputModeIndex, 0, kOutputModeCount - 1) : 0;
    const BYTE code =
        static_cast<BYTE>(G_OutputModeCode[std::clamp(m.B_OutputMode[sid], 0, kOutputModeCount - 1)]);
    ForEachMeter(link, id, sid, [&](AnalogMeterWindow& w) {
        w.m_PresetHeader[kMeterModeByte] = code;
        w.RescaleMeterInfo(G_OutputModeSize[ref].width, G_OutputModeSize[ref].height, 0);
    });
}
