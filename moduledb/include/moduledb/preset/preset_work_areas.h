// Preset work areas of the newer families: the loaded preset as the loader split it, one file at a time,
// and the readers of their fields in each family's byte order.
#pragma once

#include "ctrl_zol/win_types.h"
#include "moduledb/tables/module_table.h"

constexpr int kZOL8000HeaderSize = 100;
constexpr int kOstrellHeaderSize = 16;
constexpr int kRUV8001HeaderSize = 20;
constexpr int kRUV8004HeaderSize = 135;
constexpr int kWindowRecordSize = 112; // ZOL-8000, Ostrell and RUV-8001
constexpr int kRUV8004RecordSize = 184;
constexpr int kBrennicBlockSize = 185;     // the longest Brennic block the format holds
constexpr int kBrennicDefaultLength = 184; // the block built while the module gave no length
constexpr int kTEQHeaderSize = 156;
constexpr int kTEQLabelSize = 51;
constexpr int kTEQMeterSize = 17;
constexpr int kTEQMaxWindows = 64;
constexpr int kTEQMaxMeters = 256;

// Header and one window record per image slot of the output.
template <int HeaderSize, int RecordSize> struct tpresetarea {
    BYTE header[HeaderSize];
    BYTE window[kImagesPerOutput][RecordSize];
};

using tpresetzol8000 = tpresetarea<kZOL8000HeaderSize, kWindowRecordSize>;
using tpresetostrell = tpresetarea<kOstrellHeaderSize, kWindowRecordSize>;
using tpresetruv8001 = tpresetarea<kRUV8001HeaderSize, kWindowRecordSize>;
using tpresetruv8004 = tpresetarea<kRUV8004HeaderSize, kRUV8004RecordSize>;

// The TEQ-8000 preset: header, then label items and meter items, each kind packed in file order.
struct tpresetteq8000 {
    BYTE header[kTEQHeaderSize];
    BYTE label[kTEQMaxWindows][kTEQLabelSize];
    BYTE meter[kTEQMaxMeters][kTEQMeterSize];
};

extern tpresetzol8000 G_PresetZOL8000;          // type 17: big-endian
extern BYTE G_PresetBrennic[kBrennicBlockSize]; // type 17 in product mode 3: one flat block, big-endian
extern tpresetostrell G_PresetOstrell;          // type 18: little-endian
extern tpresetruv8001 G_PresetRUV8001;          // type 20: little-endian (safe-area words big-endian)
extern tpresetruv8004 G_PresetRUV8004; // families 15, 16 and the others without their own: big-endian
extern tpresetteq8000 G_PresetTEQ8000; // type 19: big-endian

// Every work area back to zero.
void ClearPresetWorkAreas();

// Reads the fields of one header or record in a family's byte order.
class PresetFields {
  public:
    PresetFields(const BYTE* bytes, bool littleEndian) : p_(bytes), le_(littleEndian) {}
    int U8(int at) const { return p_[at]; }
    int S8(int at) const { return static_cast<signed char>(p_[at]); }
    int U16(int at) const { return le_ ? U16LE(at) : U16BE(at); }
    int S16(int at) const { return static_cast<short>(U16(at)); }
    int U16BE(int at) const { return (p_[at] << 8) | p_[at + 1]; }
    int U16LE(int at) const { return p_[at] | (p_[at + 1] << 8); }
    const BYTE* At(int at) const { return p_ + at; }

  private:
    const BYTE* p_;
    bool le_;
};

// Writes a 16-bit value back into a record in a family's byte order.
void SetPresetWord(BYTE* at, int value, bool littleEndian);

// The program's copy of each module's manual video mode file ("KV-ZOL8000-MANUAL-VMODE.inf"),
// one 324-byte big-endian image per module ID: length, CRC, ten 32-byte timing entries from byte 4.
constexpr int kManualVModeSize = 324;
constexpr int kManualVModeEntries = 10;
extern BYTE G_ManualVModeImage[kModuleIDs][kManualVModeSize];
// Panel width and height of custom mode entry (0..9) of a module ID; 0 x 0 for an empty entry.
tsize ManualVModeSize(int id, int entry);
// True when custom mode entry (0..9) of a module ID holds a timing: kind byte 0xFF (standard CRT
// timing) or 0xFE (reduced blanking); any other kind is an empty entry.
bool ManualVModeDefined(int id, int entry);

// One timing entry of a manual video mode image (32 bytes from 4 + 32 * entry, big-endian).
constexpr BYTE kVModeCRT = 0xFF, kVModeReducedBlanking = 0xFE; // the kinds; any other: empty
constexpr BYTE kVModeNegative = 0xFF, kVModePositive = 0;      // sync polarities
constexpr int kVModeEntrySize = 32;
struct VModeEntry {
    BYTE kind = 0;
    DWORD clockKHz = 0;
    WORD width = 0, height = 0;
    WORD hFrequency = 0; // 0.1 kHz
    WORD refresh = 0;    // 0.1 Hz
    WORD hTotal = 0, hSync = 0, hBackPorch = 0;
    WORD vTotal = 0, vSync = 0, vBackPorch = 0;
    BYTE vPolarity = 0, hPolarity = 0;
    BYTE pll[5] = {};
    bool Defined() const { return kind == kVModeCRT || kind == kVModeReducedBlanking; }
};
VModeEntry VModeEntryOf(const BYTE* image, int entry);
void PutVModeEntry(BYTE* image, int entry, const VModeEntry& e);
// The image's length (324) and CRC16 over bytes 4 to 323, big-endian.
void SealVModeImage(BYTE* image);
