/*
 * Tells text presets from two binary layouts by the path's ending, the module family and the board
 * class, and checks the trailer of loaded preset bytes. A path without a listed extension, the
 * group's own .GP ending, .NND or a Latest name is text. For the others, ChoosePresetFileKind lets
 * family and board class pick the binary layout. PresetTrailerPasses works on the bytes and the
 * board class alone.
 */
#include "presets/preset_file_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "moduledb/helpers.h"

namespace {

constexpr std::array<const char*, 28> kBinaryExtensions = {
    ".N04", ".N08", ".N09", ".N0B", ".N0D", ".N1D", ".N2D", ".N3D", ".N4D", ".N5D",
    ".N6D", ".N7D", ".NAD", ".NBD", ".NCD", ".NDD", ".NED", ".NFD", ".NGD", ".NHD",
    ".N0I", ".N1I", ".N2I", ".N3I", ".N4I", ".N5I", ".N6I", ".N7I"};

constexpr int kTrailerSize = 5;

std::string Tail(const std::string& path, size_t n) {
    return path.size() >= n ? path.substr(path.size() - n) : path;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

std::string GroupText(int groupIndex) {
    char text[16];
    // Group numbers in file names start at 1, so index 0 gives .GP1.
    std::snprintf(text, sizeof text, ".GP%d", groupIndex + 1);
    return text;
}

} // namespace

bool IsLatestPresetPath(const std::string& path) {
    const size_t n = path.size();
    // Ten characters back is where Latest starts when a four-character extension follows, as in
    // Latest.N04.
    const size_t before = n >= 10 ? n - 10 : 0;
    if (path.compare(before, 6, "Latest") == 0) return true;
    return n >= 6 && path.compare(n - 6, 6, "Latest") == 0;
}

PresetFileKind ChoosePresetFileKind(const std::string& path, int family, int groupIndex, int boardClass) {
    const std::string four = Tail(path, 4);
    const std::string group = GroupText(groupIndex);
    const bool groupFile = SameIgnoringCase(Tail(path, group.size()), group);
    const bool special = groupFile || four == ".NND" || IsLatestPresetPath(path);
    const bool listed = std::any_of(kBinaryExtensions.begin(), kBinaryExtensions.end(),
                                    [&](const char* e) { return four == e; });
    if (!listed && !special) return PresetFileKind::Text;
    const bool newFamily = family == 13 || family >= 15;
    // A board of class 2 or 3 keeps its group presets in the module layout, whatever its family.
    const bool moduleLayout = groupFile && (boardClass == 2 || boardClass == 3);
    return (newFamily && special) || moduleLayout ? PresetFileKind::NewFamily : PresetFileKind::Older;
}

bool PresetTrailerPasses(const BYTE* bytes, int size, int boardClass) {
    if (bytes == nullptr || size < kTrailerSize) return false;
    const BYTE* t = bytes + size - kTrailerSize;
    const bool versionOne = t[0] == 0x5A && t[1] == 0xA5 && t[2] == 0x01;
    // Without the 5A A5 01 mark, board class 0 passes unchecked; other classes still need a
    // matching CRC.
    if (!versionOne && boardClass == 0) return true;
    const int crc = CRC16(bytes, size - kTrailerSize);
    // The CRC covers what precedes the trailer and is stored high byte first: 0x12AB sits as 12,
    // AB.
    return ((crc >> 8) & 0xFF) == t[3] && (crc & 0xFF) == t[4];
}
