/*
 * Holds the shared buffers in which presets of the module families are built, and converts manual
 * video mode entries between their stored bytes and VModeEntry. An entry is a fixed-size record
 * behind a 4-byte head, with its numbers stored high byte first. VModeEntryOf and PutVModeEntry
 * mirror each other, so a changed offset must change in both. SealVModeImage has to run after the
 * last PutVModeEntry, because it stores a checksum over the entries.
 */
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/preset/preset_file_image.h"

#include <cstring>

#include "ctrl_zol/crc16.h"

BYTE G_PresetFileImage[kPresetFileImageSize];

tpresetzol8000 G_PresetZOL8000;
BYTE G_PresetBrennic[kBrennicBlockSize];
tpresetostrell G_PresetOstrell;
tpresetruv8001 G_PresetRUV8001;
tpresetruv8004 G_PresetRUV8004;
tpresetteq8000 G_PresetTEQ8000;

BYTE G_ManualVModeImage[kModuleIDs][kManualVModeSize];

// Clears the six family work areas only; G_PresetFileImage and G_ManualVModeImage keep their
// contents.
void ClearPresetWorkAreas() {
    std::memset(&G_PresetZOL8000, 0, sizeof G_PresetZOL8000);
    std::memset(G_PresetBrennic, 0, sizeof G_PresetBrennic);
    std::memset(&G_PresetOstrell, 0, sizeof G_PresetOstrell);
    std::memset(&G_PresetRUV8001, 0, sizeof G_PresetRUV8001);
    std::memset(&G_PresetRUV8004, 0, sizeof G_PresetRUV8004);
    std::memset(&G_PresetTEQ8000, 0, sizeof G_PresetTEQ8000);
}

// Stores the low 16 bits of value: 0x1234 becomes 34 12 with littleEndian set and 12 34 without.
void SetPresetWord(BYTE* at, int value, bool littleEndian) {
    const auto lo = static_cast<BYTE>(value & 0xFF);
    const auto hi = static_cast<BYTE>((value >> 8) & 0xFF);
    at[0] = littleEndian ? lo : hi;
    at[1] = littleEndian ? hi : lo;
}

bool ManualVModeDefined(int id, int entry) {
    if (id < 0 || id >= kModuleIDs || entry < 0 || entry >= kManualVModeEntries) return false;
    // An entry counts as defined only by these two kind values, so a zeroed image has no defined
    // entries. Entry 2 starts at byte 68.
    const BYTE kind = G_ManualVModeImage[id][4 + 32 * entry];
    return kind == 0xFF || kind == 0xFE;
}

tsize ManualVModeSize(int id, int entry) {
    if (!ManualVModeDefined(id, entry)) return {0, 0};
    const PresetFields f(G_ManualVModeImage[id] + 4 + 32 * entry, false);
    return {f.U16(5), f.U16(7)};
}

namespace {

WORD Word(const BYTE* p) {
    return static_cast<WORD>(p[0] << 8 | p[1]);
}
void PutWord(BYTE* p, unsigned v) {
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v);
}

} // namespace

VModeEntry VModeEntryOf(const BYTE* image, int entry) {
    const BYTE* p = image + 4 + kVModeEntrySize * entry;
    VModeEntry e;
    e.kind = p[0];
    e.clockKHz = DWORD(p[1]) << 24 | DWORD(p[2]) << 16 | DWORD(p[3]) << 8 | p[4];
    e.width = Word(p + 5), e.height = Word(p + 7);
    e.hFrequency = Word(p + 9), e.refresh = Word(p + 11);
    e.hTotal = Word(p + 13), e.hSync = Word(p + 15), e.hBackPorch = Word(p + 17);
    e.vTotal = Word(p + 19), e.vSync = Word(p + 21), e.vBackPorch = Word(p + 23);
    e.vPolarity = p[25], e.hPolarity = p[26];
    std::memcpy(e.pll, p + 27, sizeof e.pll);
    return e;
}

void PutVModeEntry(BYTE* image, int entry, const VModeEntry& e) {
    BYTE* p = image + 4 + kVModeEntrySize * entry;
    p[0] = e.kind;
    // The clock goes out as two 16-bit halves, high half first: 148500 (0x00024414) is stored as
    // 00 02 44 14.
    PutWord(p + 1, e.clockKHz >> 16);
    PutWord(p + 3, e.clockKHz & 0xFFFF);
    PutWord(p + 5, e.width), PutWord(p + 7, e.height);
    PutWord(p + 9, e.hFrequency), PutWord(p + 11, e.refresh);
    PutWord(p + 13, e.hTotal), PutWord(p + 15, e.hSync), PutWord(p + 17, e.hBackPorch);
    PutWord(p + 19, e.vTotal), PutWord(p + 21, e.vSync), PutWord(p + 23, e.vBackPorch);
    p[25] = e.vPolarity, p[26] = e.hPolarity;
    std::memcpy(p + 27, e.pll, sizeof e.pll);
}

// Fills the head: the size of the whole image, then the CRC of the bytes from 4 on. The head
// itself stays outside the checksum.
void SealVModeImage(BYTE* image) {
    PutWord(image, kManualVModeSize);
    PutWord(image + 2, static_cast<unsigned>(ctrl_zol::CRC16(image + 4, kManualVModeSize - 4)));
}
