// Hex fields of the engineering tools.
#pragma once

#include <string>

// The value of a text of hex digits of either case; false when a character is no hex digit.
inline bool ParseHexDigits(const std::string& text, unsigned long* value) {
    unsigned long v = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return false;
        v = v * 16 + unsigned(d);
    }
    *value = v;
    return true;
}
