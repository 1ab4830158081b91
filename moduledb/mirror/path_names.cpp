/*
 * Accepts a single folder or file name of 1 to 255 bytes without separators, colons or control
 * characters.
 */
#include "moduledb/mirror/path_names.h"

bool IsSafePathComponent(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return true;
}
