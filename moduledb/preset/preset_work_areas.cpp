#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/preset/preset_file_image.h"

#include <cstring>

BYTE G_PresetFileImage[kPresetFileImageSize];

tpresetzol8000 G_PresetZOL8000;
BYTE G_PresetBrennic[kBrennicBlockSize];
tpresetostrell G_PresetOstrell;
tpresetruv8001 G_PresetRUV8001;
tpresetruv8004 G_PresetRUV8004;
tpresetteq8000 G_PresetTEQ8000;

BYTE G_ManualVModeImage[kModuleIDs][kManualVModeSize];

void ClearPresetWorkAreas() {
    std::memset(&G_PresetZOL8000, 0, sizeof G_PresetZOL8000);
    std::memset(G_PresetBrennic, 0, sizeof G_PresetBrennic);
    std::memset(&G_PresetOstrell, 0, sizeof G_PresetOstrell);
    std::memset(&G_PresetRUV8001, 0, sizeof G_PresetRUV8001);
    std::memset(&G_PresetRUV8004, 0, sizeof G_PresetRUV8004);
    std::memset(&G_PresetTEQ8000, 0, sizeof G_PresetTEQ8000);
}

void SetPresetWord(BYTE* at, int value, bool littleEndian) {
    const auto lo = static_cast<BYTE>(value & 0xFF);
    const auto hi = static_cast<BYTE>((value >> 8) & 0xFF);
    at[0] = littleEndian ? lo : hi;
    at[1] = littleEndian ? hi : lo;
}

bool ManualVModeDefined(int id, int entry) {
    if (id < 0 || id >= kModuleIDs || entry < 0 || entry >= kManualVModeEntries) return false;
    const BYTE kind = G_ManualVModeImage[id][4 + 32 * entry];
    return kind == 0xFF || kind == 0xFE;
}

tsize ManualVModeSize(int id, int entry) {
    if (!ManualVModeDefined(id, entry)) return {0, 0};
    const PresetFields f(G_ManualVModeImage[id] + 4 + 32 * entry, false);
    return {f.U16(5), f.U16(7)};
}
