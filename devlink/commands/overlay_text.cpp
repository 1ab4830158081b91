// Text lengths of the label and clock overlays: single-byte strings and 16-bit strings.
#include "overlay_support.h"

#include <cstring>

namespace ctrl_zol::commands {

std::size_t OverlayTextLength(const char* text, std::size_t limit, bool wide, std::size_t wideLimit) {
    if (text == nullptr) return 0;
    const std::size_t length = strnlen(text, limit);
    if (!wide || wideLimit == 0) return length;
    // Bytes past the first zero byte are read only when that zero is the high byte of a 16-bit
    // first character; otherwise the 16-bit zero can only begin at the terminator.
    const std::size_t span = strnlen(text, 2 * wideLimit);
    if (span != 1) return (span % 2 == 0 && span < 2 * wideLimit) ? span + 1 : length;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 1; i < wideLimit; ++i) {
        if (bytes[2 * i] == 0 && bytes[2 * i + 1] == 0) return 2 * i + 1;
    }
    return length;
}

void PutText(std::vector<uint8_t>& out, const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(static_cast<uint8_t>(text[i]));
}

} // namespace ctrl_zol::commands
