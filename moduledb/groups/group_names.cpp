/*
 * Converts group names between separate arrays and one packed byte table. The table's first byte
 * tells its form: 0 holds a single name, 1 holds a list of length bytes followed by the texts
 * without gaps. Text positions are not stored, so both directions must add up the same lengths in
 * the same order.
 */
#include <algorithm>
#include <cstring>

#include "moduledb/groups/group_table.h"

char G_GroupName[kGroupNameCount][kGroupNameSize];
BYTE G_GroupNameLen[kGroupNameCount];
BYTE G_GroupNameTable[kGroupNameTableSize];

namespace {

constexpr int kKindOffset = 0;
constexpr int kSingleLengthOffset = 1;
constexpr int kSingleNameOffset = 3;
constexpr int kLengthsOffset = 23;
constexpr int kTextSize = kGroupNameTableSize - kGroupNameTextOffset; // 247

// Bytes of a name: the low seven bits of its length byte, at most one name's size.
int NameBytes(BYTE length) {
    return std::min<int>(length & 0x7F, kGroupNameSize);
}

} // namespace

// Returns the raw length byte for the single form, otherwise the kind. An unknown kind leaves the
// names empty.
BYTE UnpackGroupNames() {
    std::memset(G_GroupNameLen, 0, sizeof G_GroupNameLen);
    std::memset(G_GroupName, 0, sizeof G_GroupName);
    BYTE kind = G_GroupNameTable[kKindOffset];
    if (kind == 0) {
        BYTE length = G_GroupNameTable[kSingleLengthOffset];
        int n = NameBytes(length);
        G_GroupNameLen[0] = static_cast<BYTE>((length & 0x80) | n);
        std::memcpy(G_GroupName[0], G_GroupNameTable + kSingleNameOffset, n);
        return length;
    }
    if (kind != 1) return kind;
    int text = 0;
    for (int i = 0; i < kGroupNameCount; ++i) {
        BYTE length = G_GroupNameTable[kLengthsOffset + i];
        int n = NameBytes(length);
        G_GroupNameLen[i] = static_cast<BYTE>((length & 0x80) | n);
        if (n == 0) continue;
        // A name running past the table is cut: at text position 240, a 20-byte name gets the last
        // 7 bytes.
        int copy = std::clamp(kTextSize - text, 0, n);
        std::memcpy(G_GroupName[i], G_GroupNameTable + kGroupNameTextOffset + text, copy);
        text += n;
    }
    return kind;
}

int PackGroupNames() {
    std::memset(G_GroupNameTable + kLengthsOffset, 0, kGroupNameCount);
    std::memset(G_GroupNameTable + kGroupNameTextOffset, 0, 120);
    int text = 0;
    for (int i = 0; i < kGroupNameCount; ++i) {
        G_GroupNameTable[kLengthsOffset + i] = G_GroupNameLen[i];
        int n = NameBytes(G_GroupNameLen[i]);
        if (n == 0) continue;
        if (text + n > kTextSize) {
            // No room left in the body: the name is stored empty.
            G_GroupNameTable[kLengthsOffset + i] &= 0x80;
            continue;
        }
        // A skipped name uses no space, so a shorter one after it may still fit.
        std::memcpy(G_GroupNameTable + kGroupNameTextOffset + text, G_GroupName[i], n);
        text += n;
    }
    G_GroupNameTable[kKindOffset] = 1;
    return kGroupNameCount;
}
