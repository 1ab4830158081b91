#include "moduledb/hardware_version_text.h"

#include <algorithm>

namespace {

// The part of `text` from `start` with `length` characters; empty when it starts outside the text,
// and stopped at the end of the text.
std::string Part(const std::string& text, long start, long length) {
    const long size = static_cast<long>(text.size());
    if (start < 0 || start >= size || length <= 0) return {};
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(std::min(length, size - start)));
}

long Find(const std::string& text, const char* marker) {
    const size_t at = text.find(marker);
    return at == std::string::npos ? -1 : static_cast<long>(at);
}

} // namespace

HardwareVersionParts SplitHardwareVersionText(const std::string& text) {
    const long size = static_cast<long>(text.size());
    const long m = Find(text, "MB");
    const long u = Find(text, "UB");
    HardwareVersionParts p;
    // Where the CB part ends: before "MB", else before "UB", else at the end.
    const long cbEnd = m >= 0 ? m - 1 : u >= 0 ? u - 1 : size;
    p.cb = Part(text, 3, cbEnd - 3);
    p.mb = m >= 0 ? Part(text, m + 3, (u > m ? u - 1 : size) - m - 3) : std::string();
    p.ub = u >= 0 ? Part(text, u + 3, size - u - 3) : std::string();
    return p;
}
