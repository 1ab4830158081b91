/*
 * Creates a starter preset named "New Group" for the first output of each group on a module.
 * CreateNewGroupFile refreshes the leaders in B_TEQInNSid, then builds one prefixed file per
 * leader. It either writes these into a preset folder and opens a meter window for each, or packs
 * them into one container sent through G_ZOLNet. BuildNewGroupPreset also leaves its result in the
 * shared G_PresetTEQ8000, which ShowMeterWindow reads, so the window must be opened before the
 * next preset is built.
 */
#include "moduledb/groups/new_group_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../preset/preset_file_support.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr int kMeterRecord = 51; // the work area keeps these 51-byte items in its `label` slots
constexpr int kLabelRecord = 17; // and the 17-byte items in its `meter` slots
constexpr int kLabelRecords = 32;
// Must hold the two-byte total and one file of kNewGroupFileSize per leader.
constexpr int kContainerSize = 10240;

void PutBE(BYTE* p, int v) {
    p[0] = static_cast<BYTE>((v >> 8) & 0xFF);
    p[1] = static_cast<BYTE>(v & 0xFF);
}

bool ValidModule(int link, int id) {
    return link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs;
}

int OutputCount(const tmodule& m) {
    return std::min<int>(m.B_SubIdCount, kOutputs);
}

// Each output points at the first output of its group.
void RebuildGroupLeaders(tmodule& m) {
    // Entries past the output count keep 0xFF. With groups 3, 5, 3 the leaders become 0, 1, 0.
    std::fill(std::begin(m.B_TEQInNSid), std::end(m.B_TEQInNSid), 0xFF);
    const int n = OutputCount(m);
    for (int i = 0; i < n; ++i) {
        int first = i;
        for (int j = 0; j < i; ++j)
            if (m.B_GroupIndex[j] == m.B_GroupIndex[i]) {
                first = j;
                break;
            }
        m.B_TEQInNSid[i] = static_cast<BYTE>(first);
    }
}

// The prefixed file of the group led by output g: length and CRC, then the body.
std::vector<BYTE> PrefixedGroupFile(int link, int id, int g) {
    std::vector<BYTE> file(kNewGroupFileSize, 0);
    const int n = BuildNewGroupPreset(link, id, g, file.data() + 4);
    // The length word counts the four prefix bytes too, while the CRC covers the body alone.
    PutBE(file.data(), n + 4);
    PutBE(file.data() + 2, CRC16(file.data() + 4, n));
    return file;
}

void ShowMeterWindow(int link, int id, int i) {
    if (G_pControlWndServices == nullptr) return;
    auto& slot = G_pTEQMeterWnd[link][id][i][0];
    if (slot) slot->DestroyWindow();
    slot = G_pControlWndServices->CreateAnalogMeterWnd(link, id, i, 0);
    if (!slot) return;
    AnalogMeterWindow& w = *slot;
    w.m_PresetHeader.fill(0);
    w.m_LabelInfo.fill(0);
    w.m_MeterInfo.fill(0);
    std::memcpy(w.m_PresetHeader.data(), G_PresetTEQ8000.header, kTEQHeaderSize);
    std::memcpy(w.m_LabelInfo.data(), G_PresetTEQ8000.label[0], kMeterRecord);
    const PresetFields h(G_PresetTEQ8000.header, false);
    // The item count comes from the header just built, and the clamp bounds the copy below.
    const int labels = std::clamp(h.U16(13), 0, kTEQMaxMeters);
    std::memcpy(w.m_MeterInfo.data(), G_PresetTEQ8000.meter[0], static_cast<size_t>(labels) * kLabelRecord);
    const tmodule& m = G_Module[link][id];
    w.InitWindow();
    w.RescaleMeterInfo(m.B_OutputSize[i].width, m.B_OutputSize[i].height, 1);
    w.ShowWindow(m.B_GroupIndex[i] == G_CurGroup.current);
}

} // namespace

int BuildNewGroupPreset(int link, int id, int g, BYTE* body) {
    // Clearing comes first, so that an invalid module or output still gives a blank body of the
    // full size.
    std::memset(body, 0, kNewGroupBodySize);
    if (!ValidModule(link, id) || g < 0 || g >= kOutputs) return kNewGroupBodySize;
    const tmodule& m = G_Module[link][id];

    std::memset(&G_PresetTEQ8000, 0, sizeof G_PresetTEQ8000);
    BYTE* h = G_PresetTEQ8000.header;
    PutBE(h, kTEQHeaderSize);
    PutBE(h + 2, kMeterRecord);
    PutBE(h + 4, kLabelRecord);
    h[6] = 2;
    h[7] = 27;
    PutBE(h + 9, 1);
    PutBE(h + 11, kLabelRecords);
    PutBE(h + 13, kLabelRecords);
    // Sets one bit per output led by g; the scan can start at g because a leader is the lowest
    // output of its group. Outputs 0 and 2 in one group give 0x05.
    for (int k = g; k < OutputCount(m); ++k)
        if (m.B_TEQInNSid[k] == g) h[141] |= static_cast<BYTE>(1 << k);

    BYTE* meter = G_PresetTEQ8000.label[0];
    meter[0] = static_cast<BYTE>(0x80 | g);
    PutBE(meter + 4, 205);
    PutBE(meter + 6, 256);
    PutBE(meter + 10, 0xFFFF);
    meter[12] = 0xFF;
    meter[15] = 0xFF;
    // Ten bytes are the nine characters and the closing zero.
    std::memcpy(meter + 16, "New Group", 10);

    // Fills the records in pairs. For k = 3 and odd = 1 this is record 7: its position word is 16
    // * 3 + 8 = 56 and byte 12 is 0x23. Record numbers stay below 32, so they do not run into g,
    // which starts at bit 6 of byte 1.
    for (int k = 0; k < kLabelRecords / 2; ++k)
        for (int odd = 0; odd < 2; ++odd) {
            BYTE* r = G_PresetTEQ8000.meter[2 * k + odd];
            r[0] = 0xC0;
            r[1] = static_cast<BYTE>((g << 6) | (2 * k + odd));
            PutBE(r + 2, 16 * k + 8 * odd);
            PutBE(r + 6, 6);
            PutBE(r + 8, 200);
            PutBE(r + 10, 635);
            r[12] = static_cast<BYTE>(odd ? (k | 0x20) : k);
            r[14] = 230;
            r[15] = 25;
            r[16] = 2;
        }

    std::memcpy(body, h, kTEQHeaderSize);
    // The size is read back from the header, so the records that follow start where the header
    // says this item ends.
    const int s = std::min(PresetFields(h, false).U16(2), kMeterRecord);
    std::memcpy(body + kTEQHeaderSize, meter, static_cast<size_t>(s));
    BYTE* labels = body + kTEQHeaderSize + s;
    for (int k = 0; k < kLabelRecords; ++k)
        std::memcpy(labels + k * kLabelRecord, G_PresetTEQ8000.meter[k], kLabelRecord);
    return kTEQHeaderSize + s + kLabelRecords * kLabelRecord;
}

int CreateNewGroupFile(int link, int id, int mode) {
    mode &= 0xFF;
    // An unknown mode is handed back unchanged. Mode 1 returns the output count, and mode 0 the
    // result of the last transfer call.
    if (mode != 0 && mode != 1) return mode;
    if (!ValidModule(link, id)) return 0;
    tmodule& m = G_Module[link][id];
    // Must run before the presets are built, since both the leader tests and the output mask read
    // B_TEQInNSid.
    RebuildGroupLeaders(m);
    const int n = OutputCount(m);

    if (mode == 1) {
        for (int i = 0; i < n; ++i) {
            if (m.B_TEQInNSid[i] != i) continue;
            const std::vector<BYTE> file = PrefixedGroupFile(link, id, i);
            const std::string folder = PresetMirrorFolder(link, id, 0);
            MakePresetFolders(folder);
            char name[32];
            // File names count groups from one: group index 0 gives Latest.GP1.
            std::snprintf(name, sizeof name, "Latest.GP%d", 1 + m.B_GroupIndex[i]);
            WritePresetFile(folder + name, file.data(), static_cast<int>(file.size()));
            ShowMeterWindow(link, id, i);
        }
        return n;
    }

    std::vector<BYTE> container(kContainerSize, 0);
    int total = 0;
    for (int i = 0; i < n; ++i) {
        if (m.B_TEQInNSid[i] != i) continue;
        const std::vector<BYTE> file = PrefixedGroupFile(link, id, i);
        // The first two bytes stay free for the total, which is known after the loop and does not
        // count itself.
        std::memcpy(container.data() + 2 + total, file.data(), file.size());
        total += static_cast<int>(file.size());
    }
    PutBE(container.data(), total);
    CZOL_Net& net = G_ZOLNet[link];
    char name[] = "Latest";
    int length = total + 2;
    // A failed transfer shows a message, and the call below is still made.
    if (!net.PLOX_ReadWriteFile(id, 10, name, reinterpret_cast<char*>(container.data()), &length, 0))
        ShowPresetMessage("Error", "save failure", kPresetMbIconExclamation);
    int none = 0;
    return net.PLOX_ReadWriteFile(id, 7, name, nullptr, &none, 0);
}
