// The text of an INI file as lines, with the encoding and line ends it came with.
#pragma once

#include <string>
#include <vector>

namespace platform_detail {

enum class ProfileEncoding { Bytes, Utf8Bom, Utf16Le };

struct ProfileText {
    std::vector<std::string> lines; // without their line ends; UTF-16 files as UTF-8
    std::string eol = "\r\n";       // new files get Windows line endings
    ProfileEncoding encoding = ProfileEncoding::Bytes;
};

// Lines end at CR LF, LF or CR; the first line end found is the one lines are written with.
// A UTF-8 mark is dropped, a UTF-16LE file (with its mark) is decoded. False when the file cannot
// be opened.
bool LoadProfileText(const std::string& path, ProfileText& text);
// Writes every line with the file's line end, in the file's encoding and with its mark.
bool SaveProfileText(const std::string& path, const ProfileText& text);

} // namespace platform_detail
