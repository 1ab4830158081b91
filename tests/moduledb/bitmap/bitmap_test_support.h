// Shared pieces of the bitmap tests: outside tools, hex texts, small images.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "moduledb/bitmap/bitmap_image.h"

namespace bmptest {

inline const char* kPython = "/usr/bin/python3";
inline const char* kConvert = "/usr/bin/convert";

// The outside references come with the install step: without them the comparisons fail.
inline const char* kToolsMissing =
    "python3, python3-pil or imagemagick is not installed (cmake/debian-packages.txt)";

inline bool ToolsPresent() {
    if (access(kPython, X_OK) != 0 || access(kConvert, X_OK) != 0 || access("/usr/bin/identify", X_OK) != 0)
        return false;
    return std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
}

// A script beside these tests.
inline std::string ScriptPath(const char* name) {
    return (std::filesystem::path(QUILLON_SOURCE_DIR) / "tests/moduledb/bitmap" / name).string();
}

// Runs a shell command and returns its standard output; *ok tells whether it ended with 0.
inline std::string RunCommand(const std::string& command, bool* ok) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        *ok = false;
        return out;
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = pclose(p);
    *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

inline std::vector<unsigned char> FromHex(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The picture's colours as R, G, B bytes, rows top first (stored rows are bottom first).
inline std::vector<unsigned char> TopDownRgb(const CBmpImage& image) {
    std::vector<unsigned char> out;
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const DWORD c = image.ReadColor(x, y);
            out.push_back(static_cast<unsigned char>(c >> 16));
            out.push_back(static_cast<unsigned char>(c >> 8));
            out.push_back(static_cast<unsigned char>(c));
        }
    return out;
}

inline std::string Hex(const std::vector<unsigned char>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace bmptest
