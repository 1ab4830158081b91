/*
 * Holds a fixed index table and a function that doubles each ampersand in a menu text, so that the
 * menu shows it instead of marking a shortcut key.
 */
#include "moduledb/text_helpers.h"

#include <cstring>

const int G_ModeNameIndex[65] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 17, 0,  15, 26,
                                 14, 15, 16, 17, 18, 21, 22, 19, 20, 23, 24, 25, 28, 27, 29, 30, 31,
                                 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62};

// The result lies in one static buffer that the next call overwrites. Null text, or a utf16 value
// other than 0 and 1, gives an empty text. At most 32 bytes are read, 64 after doubling, so the
// zeroed remainder terminates the result. "A&B" becomes "A&&B".
const BYTE* EscapeMenuText(const BYTE* text, int utf16) {
    static BYTE buffer[256];
    std::memset(buffer, 0, sizeof buffer);
    if (!text) return buffer;
    if (utf16 == 0) {
        std::size_t out = 0;
        for (int i = 0; i < 32 && text[i] != 0; ++i) {
            buffer[out++] = text[i];
            if (text[i] == '&') buffer[out++] = '&';
        }
    } else if (utf16 == 1) {
        std::size_t out = 0;
        for (int i = 0; i < 16; ++i) {
            const BYTE lo = text[2 * i], hi = text[2 * i + 1];
            if (lo == 0 && hi == 0) break;
            buffer[out++] = lo;
            buffer[out++] = hi;
            if (lo == 0x26 && hi == 0) {
                buffer[out++] = lo;
                buffer[out++] = hi;
            }
        }
    }
    return buffer;
}
