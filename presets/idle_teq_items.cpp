// Switching off the labels and meters of TEQ-8000 modules that no analog meter window shows.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"

namespace {

// Collects which labels and meters the analog meter windows show and sends the module switch-off
// records for the rest. SwitchOffIdleTEQItems walks the current output's group on the current link
// and hands each type 19 member to SwitchOffMember. The BIOS version then picks one of two paths:
// newer modules get the meters of one output's own range, older ones get labels per output and one
// meter list for the whole module. MarkShown sets the marks from which the blocks are built.
constexpr int kLabelNumbers = 64;
constexpr int kMeterNumbers = 256;
constexpr int kMetersPerOutput = 64;
constexpr int kLabelRecord = 51;
constexpr int kMeterRecord = 17;
constexpr DWORD kPerOutputMetersAfter = 0x20080101;

int BE16(const BYTE* p) {
    // High byte first: 0x01 then 0x02 gives 258.
    return (p[0] << 8) | p[1];
}

// The meter windows of an output: the count from the shared header, bounded by the window slots.
int WindowCount(const AnalogMeterWindow* first) {
    return first == nullptr ? 0 : std::min(BE16(first->m_PresetHeader.data() + 9), kTEQMaxWindows);
}

// Meter records of window w, bounded by the records the window holds.
int MeterCount(const AnalogMeterWindow& first, int w) {
    // Each window has a two-byte count, so window 2 uses header bytes 17 and 18.
    return std::min(BE16(first.m_PresetHeader.data() + 13 + 2 * w), kTEQMaxMeters);
}

struct OutputItems {
    std::array<bool, kLabelNumbers> labels{};
    std::array<bool, kMeterNumbers> meters{};
};

// Marks what the windows of output sid show (bit 7 of a record's control byte).
void MarkShown(int link, int id, int sid, OutputItems& used, bool labels) {
    auto& windows = G_pTEQMeterWnd[link][id][sid];
    const AnalogMeterWindow* first = windows[0].get();
    const int n = WindowCount(first);
    for (int w = 0; w < n; ++w) {
        const AnalogMeterWindow* wnd = windows[static_cast<size_t>(w)].get();
        if (wnd == nullptr) continue;
        // Label marks end at 63, so the number is checked before indexing; a meter number needs no
        // check because a byte fits the 256 marks.
        if (labels && (wnd->m_LabelInfo[0] & 0x80) && wnd->m_LabelInfo[1] < kLabelNumbers)
            used.labels[wnd->m_LabelInfo[1]] = true;
        for (int j = 0; j < MeterCount(*first, w); ++j) {
            const BYTE* r = wnd->m_MeterInfo.data() + j * kMeterRecord;
            if (r[0] & 0x80) used.meters[r[1]] = true;
        }
    }
}

void AddMeterRecord(std::vector<BYTE>& block, int number) {
    const size_t at = block.size();
    // The zero fill leaves bit 7 of the control byte clear, the bit that marks a shown meter.
    block.resize(at + kMeterRecord, 0);
    block[at + 1] = static_cast<BYTE>(number);
}

void AddLabelRecord(std::vector<BYTE>& block, int sid, int number) {
    const size_t at = block.size();
    block.resize(at + kLabelRecord, 0);
    block[at] = static_cast<BYTE>(sid & 3);
    block[at + 1] = static_cast<BYTE>(number);
    std::memcpy(block.data() + at + 16, "TEQ", 4);
}

void SendMeters(CZOL_Net& net, int id, std::vector<BYTE>& block, int sid) {
    if (block.empty()) return;
    net.TEQ_SetMeter_8000(id, 0, static_cast<int>(block.size() / kMeterRecord), kMeterRecord, block.data(),
                          sid);
}

void SendLabels(CZOL_Net& net, int id, std::vector<BYTE>& block, int sid) {
    if (block.empty()) return;
    net.TEQ_SetLabel_8000(id, 0, static_cast<int>(block.size() / kLabelRecord), kLabelRecord, block.data(),
                          sid);
}

void SwitchOffMember(int link, int id, int s) {
    const tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    if (net.m_BIOSver[id] > kPerOutputMetersAfter) {
        OutputItems used;
        MarkShown(link, id, s, used, false);
        std::vector<BYTE> block;
        // Each output owns 64 numbers: s = 2 runs from 128 to 191.
        for (int k = s * kMetersPerOutput; k < (s + 1) * kMetersPerOutput; ++k)
            if (!used.meters[static_cast<size_t>(k)]) AddMeterRecord(block, k);
        SendMeters(net, id, block, s);
        return;
    }
    // On this path one call serves the module's outputs together, so only a member whose output
    // maps to itself goes on.
    if (m.B_TEQInNSid[s] != s) return;
    OutputItems used;
    for (int k = 0; k < std::min<int>(m.B_SubIdCount, kOutputs); ++k) {
        const int u = m.B_TEQInNSid[k];
        // Labels are judged per output, so the marks start empty each time; an output that maps to
        // another one keeps them empty and has all 64 labels switched off.
        OutputItems own;
        if (u == k) MarkShown(link, id, k, own, true);
        std::vector<BYTE> block;
        for (int n = 0; n < kLabelNumbers; ++n)
            if (!own.labels[static_cast<size_t>(n)]) AddLabelRecord(block, k, n);
        SendLabels(net, id, block, k);
        for (int n = 0; n < kMeterNumbers; ++n)
            used.meters[static_cast<size_t>(n)] =
                used.meters[static_cast<size_t>(n)] || own.meters[static_cast<size_t>(n)];
    }
    // Meters are sent once, after the outputs are merged, because one shown on any output must
    // stay on.
    std::vector<BYTE> block;
    for (int n = 0; n < kMeterNumbers; ++n)
        if (!used.meters[static_cast<size_t>(n)]) AddMeterRecord(block, n);
    SendMeters(net, id, block, s);
}

} // namespace

void W_ControlWnd::SwitchOffIdleTEQItems() {
    const int link = G_V.G_nCom, cur = G_V.G_nID, curSid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || cur < 0 || cur >= kModuleIDs || curSid < 0 || curSid >= kOutputs)
        return;
    const int group = G_Module[link][cur].B_GroupIndex[curSid];
    if (group >= kMaxGroups) return;
    const int members = std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers);
    for (int k = 0; k < members; ++k) {
        const tgroupmember& member = G_GroupMember[group][k];
        // The ranges are tested first because id indexes G_Module in the same condition.
        if (member.id >= kModuleIDs || member.sid >= kOutputs || G_Module[link][member.id].I_Style != 19)
            continue;
        SwitchOffMember(link, member.id, member.sid);
    }
}
