// The display name of the current output's output mode.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"

namespace {

constexpr int kHeaderSize = 185;
// Room for the largest file a read can deliver (the reply buffer of the link object).
constexpr int kLatestBufferSize = 32768;

std::string ResolutionNameOfIndex(int index) {
    // An index outside the mode table gives an empty name, not an error.
    if (index < 0 || index >= kOutputModeCount) return {};
    return G_ResolutionName[G_ModeNameIndex[index]];
}

// The output mode that the module's "Latest" file names (header byte 28); a failed read gives code 0.
std::string LatestModeName(int link, int id) {
    std::vector<char> buffer(kLatestBufferSize, 0);
    int length = kLatestBufferSize;
    char name[] = "Latest";
    G_ZOLNet[link].PLOX_ReadWriteFile(id, 1, name, buffer.data(), &length, 0);
    BYTE header[kHeaderSize] = {};
    // The first two bytes hold a big-endian length: 01 07 means 263, which is cut to the 185 bytes
    // of the header. When nothing was read it is 0, and the header stays zero.
    const int stored = (static_cast<BYTE>(buffer[0]) << 8) | static_cast<BYTE>(buffer[1]);
    std::memcpy(header, buffer.data(), static_cast<size_t>(std::min(stored, kHeaderSize)));
    const int index = OutputModeIndexOfCode(header[28]);
    return ResolutionNameOfIndex(index < 0 ? 0 : index);
}

} // namespace

// Modes 51 to 60 are entries 0 to 9 and are shown as 1 to 10. Mode 53 is entry 2, its record
// starts at 4 + 64 = 68, and it is named "Custom define3".
std::string CustomModeName(int id, int v) {
    if (id < 0 || id >= kModuleIDs || v < 51 || v > 60) return {};
    const int entry = v - 51;
    const tsize size = ManualVModeSize(id, entry);
    const PresetFields f(G_ManualVModeImage[id] + 4 + 32 * entry, false);
    char text[96];
    // The rate is stored in tenths of a hertz and rounded up, so 599 shows as 60. An undefined
    // entry shows 0.
    std::snprintf(text, sizeof text, "Custom define%d %dx%d (%dHz)", v - 50, size.width, size.height,
                  ManualVModeDefined(id, entry) ? (f.U16(11) + 9) / 10 : 0);
    return text;
}

// Clears the text first, so an index out of range or an unknown mode leaves it empty. Link 0 is
// refused as well.
void GetOutputModeName(std::string* out) {
    if (!out) return;
    out->clear();
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    const tmodule& m = G_Module[link][id];
    const int v = m.B_OutputMode[sid];
    // Tested before the subtype, so custom modes get their own name on each kind of module.
    if (v >= 51 && v <= 60) {
        *out = CustomModeName(id, v);
        return;
    }
    switch (m.B_SubType) {
    case 121:
    case 122:
        if (v - 2 >= 0 && v - 2 < static_cast<int>(std::size(G_SDIFormatName))) *out = G_SDIFormatName[v - 2];
        return;
    // With bit 0x20 set the name comes from the tables; otherwise each call reads a file from the
    // module over the link.
    case 120:
        *out = (m.BrennicOptions() & 0x20) ? ResolutionNameOfIndex(v) : LatestModeName(link, id);
        return;
    default:
        *out = ResolutionNameOfIndex(v);
        return;
    }
}
