/*
 * Accepts a text whose bytes all lie in 32 to 127; an empty one passes.
 */
#include "presets/plain_ascii_name.h"

int IsPlainAsciiName(const std::string& text) {
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code > 127) return 0;
    }
    return 1;
}
