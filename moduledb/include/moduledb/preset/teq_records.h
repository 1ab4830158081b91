// The TEQ-8000 records of one module output: the group header, a meter and a label, packed, with every
// 16-bit field high byte first, in memory as on the wire.
#pragma once

#include "ctrl_zol/win_types.h"
#include "moduledb/preset/preset_work_areas.h"

// In their own namespace: the module table's image meter settings already hold the name tmeter.
namespace teq {

// A big-endian 16-bit field.
struct be16 {
    BYTE hi, lo;
    operator int() const { return (hi << 8) | lo; }
    be16& operator=(int v) {
        hi = static_cast<BYTE>((v >> 8) & 0xFF);
        lo = static_cast<BYTE>(v & 0xFF);
        return *this;
    }
};

struct tteqheader {
    be16 HeaderLength; // 156
    be16 LabelLength;  // 51
    be16 MeterLength;  // 17
    BYTE ResolutionCode;
    BYTE Byte7, Byte8;
    union { // the window count
        be16 GroupCount;
        be16 WindowCount;
    };
    be16 Tolmeter;
    union { // meter items of each group
        be16 MetersPerGroup[kTEQMaxWindows];
        be16 MetersPerWindow[kTEQMaxWindows];
    };
    BYTE UsedBoard; // bit n: board n carries meters
    BYTE Bytes142[3];
    BYTE Byte145;
    union { // bits 2-3, ballistics: 0 VU, 4 PPM, 8 EBU-D
        BYTE Options;
        BYTE Ballistics;
    };
    union {
        BYTE BackColor[3];
        BYTE BackColour[3];
    };
    union {
        BYTE ScaleColor[3];
        BYTE ScaleColour[3];
    };
    union {
        BYTE TextColor[3];
        BYTE TextColour[3];
    };
};

struct tmeter {
    BYTE control; // bit 7 shown, bit 6 alarm, bits 0-2 kind
    BYTE MeterID;
    be16 X, Y, W, H;
    be16 ZVU;
    BYTE source, source2;
    BYTE MPHigh, MPLow;
    union { // alarm reaction counter
        BYTE ReactionCounter;
        BYTE AlarmCount;
    };
};

struct tlabel {
    BYTE control; // bit 7 shown, bit 3 right scale, bit 2 left scale, bits 0-1 board
    BYTE LabelID;
    be16 X, Y, W;
    BYTE Byte8;
    BYTE FontSize;
    BYTE FC[3], BC[3];
    char text[33];
    union { // bits 0-3: box height code
        BYTE HeightByte;
        BYTE BMP_BK_Size;
    };
    union { // ballistics bank: 0, 1 or 2
        BYTE BallisticsBank;
        BYTE LevelUnreadable;
    };
};

static_assert(sizeof(tteqheader) == kTEQHeaderSize);
static_assert(sizeof(tmeter) == kTEQMeterSize);
static_assert(sizeof(tlabel) == kTEQLabelSize);

} // namespace teq

// Meter kinds (tmeter::control bits 0-2).
constexpr int kMeterBar = 0;
constexpr int kMeterPhase = 2;
constexpr int kMeterAnalog = 3;

// The records over a window's or a preset's bytes.
inline teq::tteqheader& TEQHeader(BYTE* p) {
    return *reinterpret_cast<teq::tteqheader*>(p);
}
inline const teq::tteqheader& TEQHeader(const BYTE* p) {
    return *reinterpret_cast<const teq::tteqheader*>(p);
}
inline teq::tmeter& TEQMeter(BYTE* p) {
    return *reinterpret_cast<teq::tmeter*>(p);
}
inline const teq::tmeter& TEQMeter(const BYTE* p) {
    return *reinterpret_cast<const teq::tmeter*>(p);
}
inline teq::tlabel& TEQLabel(BYTE* p) {
    return *reinterpret_cast<teq::tlabel*>(p);
}
inline const teq::tlabel& TEQLabel(const BYTE* p) {
    return *reinterpret_cast<const teq::tlabel*>(p);
}
