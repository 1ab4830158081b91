/*
 * Decides whether a file name may be used for a module file or a PC file, and joins an accepted
 * module name to its mirror folder. MirrorFilePath applies the name rules first, then resolves
 * links on disk to confirm that the result lies directly in that folder.
 */
#include "moduledb/mirror/mirror_file_names.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The stem ends at the first dot and loses trailing spaces, so "con .txt" is tested as "CON" and
// counts as reserved.
bool IsReservedDeviceName(const std::string& name) {
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

} // namespace

bool IsSafeModuleFileName(const std::string& name) {
    if (name.empty() || name.size() > static_cast<std::size_t>(kModuleFileNameMax)) return false;
    if (name.front() == '.' || name.back() == '.' || name.back() == ' ') return false;
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || std::strchr("<>:\"/\\|?*", c) != nullptr) return false;
    return !IsReservedDeviceName(name);
}

// Slashes and backslashes pass here, so a whole path can be tested as well as a bare name.
bool IsRefusedPcFileName(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) return true;
    return false;
}

bool MirrorFilePath(const std::string& folder, const std::string& name, std::string* out) {
    if (folder.empty() || !IsSafeModuleFileName(name)) return false;
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::path(trimmed), ec);
    if (ec) return false;
    // A name that is already a link (even a dangling one) could lead anywhere: refused.
    if (fs::is_symlink(fs::symlink_status(fs::path(trimmed) / name, ec))) return false;
    // Resolving folder and file separately exposes a name that leads elsewhere: the parent must
    // equal the resolved folder. out is written only after this check.
    const fs::path full = fs::weakly_canonical(fs::path(trimmed) / name, ec);
    if (ec || full.parent_path() != base || full.filename() != name) return false;
    *out = (trimmed == "/" ? trimmed : trimmed + "/") + name;
    return true;
}
