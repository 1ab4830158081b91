// The 17 bytes of an image's signal block, read and written field by field (little-endian words).
#pragma once

#include "moduledb/tables/module_table.h"

enum SignalField {
    kHStart,
    kHTotal,
    kVStart,
    kWidth,
    kHeight,
    kGainRed,
    kGainGreen,
    kGainBlue,
    kSignalFields
};
constexpr int kColourSpaceByte = 16;

inline int SignalValue(const tsignaloffset& b, SignalField f) {
    return b.Bytes[2 * f] | (b.Bytes[2 * f + 1] << 8);
}
inline void SetSignalValue(tsignaloffset& b, SignalField f, int value) {
    b.Bytes[2 * f] = BYTE(value & 0xFF);
    b.Bytes[2 * f + 1] = BYTE((value >> 8) & 0xFF);
}
