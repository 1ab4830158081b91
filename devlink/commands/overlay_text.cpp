// Text lengths of the label and clock overlays: single-byte strings and 16-bit strings.
#include "overlay_support.h"

#include <cstring>

namespace ctrl_zol::commands {

std::size_t OverlayTextLength(const char* text, std::size_t limit, bool wide, std::size_t wideLimit) {
    if (text == nullptr) return 0;
    if (wide && wideLimit != 0) {
        // 16-bit text: read by character up to its 16-bit zero, never past the characters counted.
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        for (std::size_t i = 0; i < wideLimit; ++i)
            if (bytes[2 * i] == 0 && bytes[2 * i + 1] == 0) return 2 * i + 1;
    }
    return strnlen(text, limit);
}

void PutText(std::vector<uint8_t>& out, const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(static_cast<uint8_t>(text[i]));
}

} // namespace ctrl_zol::commands
