/*
 * Parsing and checksumming of HEX record text share one digit-pair reader, which takes a malformed
 * character as zero instead of failing.
 */
#include "firmware/hex_records.h"

#include <cstdio>

int HexDigitValue(char c) {
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

int HexByteAt(const std::string& text, size_t at) {
    if (at + 1 >= text.size()) return 0;
    return HexDigitValue(text[at]) * 16 + HexDigitValue(text[at + 1]);
}

bool ParseHexRecordText(MCURecordText& record, const std::string& line) {
    if (line.size() < 9) return false;
    const int count = HexByteAt(line, 1);
    // The 9 is the colon plus four digit pairs, so a count of 16 needs 41 characters; the checksum
    // pair is neither required nor checked.
    if (line.size() < 9 + 2 * static_cast<size_t>(count)) return false;
    record.count = count;
    record.address = HexByteAt(line, 3) * 256 + HexByteAt(line, 5);
    record.type = HexByteAt(line, 7);
    record.text = line.substr(9, 2 * static_cast<size_t>(count));
    return true;
}

bool AppendRecordChecksum(std::string& text) {
    const size_t bytes = text.size() / 2;
    if (bytes > 4) {
        int zeros = 0;
        for (size_t i = 4; i < bytes; ++i)
            zeros += HexByteAt(text, 2 * i) == 0 ? 1 : 0;
        if (zeros >= 64) return false;
    }
    int sum = 0;
    for (size_t i = 0; i < bytes; ++i)
        sum += HexByteAt(text, 2 * i);
    char digits[3];
    // The outer modulo maps 256 to 0: a sum of 512 gives "00", where "100" would be cut to "10" by
    // the buffer.
    std::snprintf(digits, sizeof digits, "%02X", (256 - sum % 256) % 256);
    text += digits;
    return true;
}
