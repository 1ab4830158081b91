/*
 * Packs a flag byte, three parameter bytes and four 16-bit values into a 12-byte block; the key
 * overload splits the key and forwards.
 */
#include "moduledb/tables/safe_area_payload.h"

#include <cstring>

#include "moduledb/tables/module_table.h"

void SafeAreaPayload(BYTE flags, const BYTE* param, const short values[4], BYTE out[12]) {
    out[0] = flags;
    std::memcpy(out + 1, param, 3);
    for (int k = 0; k < 4; ++k) {
        // The unsigned copy gives negatives a plain bit pattern: -2 becomes 0xFFFE, stored high
        // byte first as FF, FE.
        const auto word = static_cast<unsigned short>(values[k]);
        out[4 + 2 * k] = static_cast<BYTE>(word >> 8);
        out[5 + 2 * k] = static_cast<BYTE>(word & 0xFF);
    }
}

void SafeAreaPayload(const tcropkey& key, BYTE out[12]) {
    SafeAreaPayload(key.Bytes[0], key.Bytes + 1, key.Values, out);
}
