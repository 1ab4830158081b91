// What a preset file's name says about it, and the check of an older-family file's CRC trailer.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

enum class PresetFileKind {
    NewFamily, // binary, read by the module database's loader
    Older,     // binary with the 5-byte CRC trailer, decoded into the older work area
    Text,      // INI
};

// "Latest", or "Latest" and a four-character extension, at the end of the path (with case). A path
// shorter than ten characters is looked at from its start.
bool IsLatestPresetPath(const std::string& path);

// The kind of `path` for a module of `family` and board class `boardClass` while group `groupIndex`
// (0-based) is current.
PresetFileKind ChoosePresetFileKind(const std::string& path, int family, int groupIndex, int boardClass);

// True when the file image passes: without a version-1 trailer on a board of class 0, or with a trailer
// whose CRC-16 (high byte first) matches the bytes in front of it. A file shorter than five bytes fails.
bool PresetTrailerPasses(const BYTE* bytes, int size, int boardClass);
