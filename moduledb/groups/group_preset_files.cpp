/*
 * Reads and writes the files that describe a group preset: an INI file with the resolution mode
 * and a path for each member, and a binary file with an output mode and fixed-size name fields. It
 * also builds the file name of a member and tests whether a given path is that file. Relative
 * locations depend on the global data root and folder, so these must be set first.
 */
#include "moduledb/groups/group_preset_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "moduledb/mirror/mirror_file_names.h"
#include "moduledb/tables/globals.h"
#include "platform/data_root.h"
#include "platform/profile_ini.h"

namespace {

constexpr const char* kGroupInfo = "Group Info";
constexpr const char* kResolutionKey = "Resolution mode";
constexpr const char* kLoadPathKey = "Load File Path";
constexpr DWORD kValueBuffer = 256; // 255 characters and the NUL
// Default handed to the INI reader, so that a missing key can be told from one with an empty
// value.
constexpr const char* kMissing = "\x01";

std::string IdSection(int id) {
    return "ID" + std::to_string(id);
}

// Returns kMissing when the section or key is absent; callers compare against it.
std::string ReadValue(const std::string& path, const char* section, const char* key) {
    char value[kValueBuffer];
    GetPrivateProfileString(section, key, kMissing, value, kValueBuffer, path.c_str());
    return value;
}

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The casts matter because tolower is undefined for negative char values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// An empty value counts as present; value is left alone when the key is missing.
bool ReadGroupResolutionMode(const std::string& path, std::string* value) {
    const std::string v = ReadValue(path, kGroupInfo, kResolutionKey);
    if (v == kMissing) return false;
    *value = v;
    return true;
}

// A missing key and an empty value both give an empty string here, unlike the resolution mode.
std::string ReadGroupMemberPath(const std::string& path, int id) {
    const std::string v = ReadValue(path, IdSection(id).c_str(), kLoadPathKey);
    if (v == kMissing || v.empty()) return {};
    return DataPath(v);
}

void WriteGroupResolutionMode(const std::string& path, int mode) {
    WritePrivateProfileString(kGroupInfo, kResolutionKey, std::to_string(mode).c_str(), path.c_str());
}

void WriteGroupMemberPath(const std::string& path, int id, const std::string& memberPath) {
    WritePrivateProfileString(IdSection(id).c_str(), kLoadPathKey, memberPath.c_str(), path.c_str());
}

// The result has the form group_id.extension, for example Hall_3.ext for group Hall and id 3.
std::string GroupMemberFilePath(const std::string& groupName, int id, const std::string& extension) {
    return G_DataRoot + G_DataFolder + "/" + groupName + "_" + std::to_string(id) + "." + extension;
}

bool IsGroupMemberFile(const std::string& path, const std::string& groupName, int id,
                       const std::string& extension) {
    namespace fs = std::filesystem;
    if (groupName.empty() || extension.empty()) return false;
    // Normalising resolves "." and ".." in the text alone, without touching the disk, so different
    // spellings of one folder compare equal.
    const fs::path given = fs::path(DataPath(path)).lexically_normal();
    const fs::path folder = fs::path(G_DataRoot + G_DataFolder).lexically_normal();
    // The folder must match exactly, while the file name may differ in case. A trailing slash in
    // the data folder would make this comparison fail.
    if (given.parent_path() != folder) return false;
    return SameNoCase(given.filename().string(), groupName + "_" + std::to_string(id) + "." + extension);
}

// Returns false, with out unchanged, only if the file cannot be opened. A short file is accepted.
bool ReadN1GGroupFile(const std::string& path, int maxBytes, tn1ggroupfile* out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::vector<BYTE> bytes(static_cast<std::size_t>(std::max(maxBytes, 0)), 0);
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // Bytes beyond what was read count as 0, so a truncated file gives mode 0 or shortened and
    // empty names.
    auto at = [&](int i) -> BYTE { return i >= 0 && static_cast<std::size_t>(i) < n ? bytes[i] : 0; };
    *out = {};
    // The mode is signed: a byte of 0xFF is read as -1.
    out->outputMode = static_cast<signed char>(at(kN1GModeOffset));
    for (int id = 0; id < kModuleIDs; ++id) {
        std::string& name = out->names[id];
        // A name ends at its first zero byte or at the end of its field, so a full field needs no
        // terminator.
        for (int k = 0; k < kN1GNameField; ++k) {
            const BYTE c = at(kN1GNameOffset + kN1GNameField * id + k);
            if (c == 0) break;
            name.push_back(static_cast<char>(c));
        }
    }
    return true;
}

bool N1GMemberPath(const std::string& folder, const std::string& name, std::string* out) {
    // The name has to pass this test before it is joined to the folder; out stays unchanged when
    // it does not.
    if (name.empty() || !IsSafeModuleFileName(name)) return false;
    return MirrorFilePath(folder, name, out);
}
