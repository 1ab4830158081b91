// Intel HEX lines for the firmware tests: a record with its checksum, and the big-endian numbers of
// the block images.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace firmware_test {

// ":" count, address, type, data, checksum, then "\n".
inline std::string HexLine(int address, int type, const std::vector<int>& data) {
    char head[16];
    std::snprintf(head, sizeof head, ":%02X%04X%02X", int(data.size()), address, type);
    std::string line = head;
    int sum = int(data.size()) + (address >> 8) + (address & 0xFF) + type;
    for (int b : data) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        line += two;
        sum += b;
    }
    char check[3];
    std::snprintf(check, sizeof check, "%02X", (256 - sum % 256) % 256);
    return line + check + "\n";
}

inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

} // namespace firmware_test
