/*
 * Creates and copies PC folder trees, restricts copies to approved destinations, and reads
 * checksums from mirrored or backed-up module files. CopyFolderTree asks IsApprovedDestination at
 * each level, which accepts the data root and the folders registered through ApproveUserFolder.
 * The two checksum readers build a folder from the current link and the module tables, then share
 * ReadChecksum. The approved list is guarded by a mutex.
 */
#include "moduledb/mirror/pc_folders.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"

namespace fs = std::filesystem;

int G_CopiedFileCount = 0;

namespace {

// A path must be shorter than this, so 259 characters is the longest MakeFolderPath accepts.
constexpr std::size_t kMaxPath = 260;

std::mutex g_approvedLock;
std::vector<fs::path> g_approved;
std::function<void(int)> g_copyProgress;

std::string Format(const char* pattern, int a, int b = 0, int c = 0) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// Failure is reported as an empty path, which Below and the approval functions treat as no match.
fs::path Resolved(const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) return {};
    return p;
}

// Compares whole components, so "/data/ab" is not below "/data/a", while a folder does count as
// below itself.
bool Below(const fs::path& inner, const fs::path& outer) {
    if (outer.empty() || inner.empty()) return false;
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue; // trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The stored checksum of a file image: bytes 2 and 3 as they lie, or the canonical form for the
// little-endian families.
bool ReadChecksum(const std::string& path, int type, WORD* checksum, BYTE* member) {
    // Only a regular file: reading a folder of that name would throw.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<BYTE> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool little = type == 18 || type == 20;
    if (checksum) {
        if (little) {
            // The checksum of the little-endian types is computed over the whole image instead of
            // being read from it.
            WORD crc = 0;
            CalcSystemAgiCrcLE(image.data(), static_cast<int>(image.size()), static_cast<BYTE>(type), &crc);
            *checksum = crc;
        } else if (image.size() >= 4) {
            *checksum = static_cast<WORD>(image[2] | (image[3] << 8));
        } else {
            *checksum = 0;
        }
    }
    if (member) {
        const std::size_t lengthAt = little ? 4 : 5;
        // When the image is too short to hold the length byte, member is left untouched, so the
        // caller should initialise it.
        if (image.size() > lengthAt) {
            const std::size_t h = image[lengthAt];
            // The six bytes start at the length value plus 6: a length of 10 selects bytes 16 to
            // 21, with 0 for those past the end.
            for (std::size_t i = 0; i < 6; ++i)
                member[i] = h + 6 + i < image.size() ? image[h + 6 + i] : 0;
        }
    }
    return true;
}

} // namespace

// Zeros are ignored, and a tie goes to the value seen first: 5, 7, 7, 5 followed by zeros gives 5.
// If every entry is zero the result is 0.
int MostFrequentValue(const WORD values[60], WORD* out) {
    WORD copy[60];
    std::memcpy(copy, values, sizeof copy);
    WORD distinct[60];
    WORD counts[60];
    int n = 0;
    for (int i = 0; i < 60; ++i) {
        if (copy[i] == 0) continue;
        distinct[n] = copy[i];
        counts[n] = 1;
        for (int j = i + 1; j < 60; ++j)
            if (copy[j] == copy[i]) {
                ++counts[n];
                // Counted duplicates are zeroed in the working copy so that the outer loop does
                // not count them again.
                copy[j] = 0;
            }
        ++n;
    }
    WORD best = 0;
    int bestCount = 0;
    for (int i = 0; i < n; ++i)
        if (counts[i] > bestCount) {
            bestCount = counts[i];
            best = distinct[i];
        }
    if (out) *out = best;
    return 1;
}

// Refuses a tab, space or dot at either end, and the listed characters anywhere. Interior spaces
// and dots are allowed.
int IsValidFolderName(const char* name) {
    if (!name || !*name) return 0;
    const std::size_t length = std::strlen(name);
    auto edge = [](char c) { return c == '\t' || c == ' ' || c == '.'; };
    if (edge(name[0]) || edge(name[length - 1])) return 0;
    for (const char* p = name; *p; ++p)
        if (std::strchr("\"*/:<>?\\|", *p)) return 0;
    return 1;
}

// Returns 0 on success, 1 for a path that breaks the rules and 2 when a folder is not there after
// trying to create it. With checkOnly set the disk is not touched.
int MakeFolderPath(const char* path, int checkOnly) {
    if (!path || path[0] != '/') return 1;
    const std::size_t length = std::strlen(path);
    if (length >= kMaxPath) return 1;
    if (length == 1) return (checkOnly || IsDirectory("/")) ? 0 : 2;

    // The data root stands for the system drive: its own components (a user's "~/.local/share" among
    // them) are the platform's, not folder names the rules check.
    std::size_t start = 1;
    const std::string& root = G_DataRoot;
    // The slash after the root is required, so a root of "/data" does not match "/data2/x".
    if (root.size() > 1 && length > root.size() && std::strncmp(path, root.c_str(), root.size()) == 0 &&
        path[root.size()] == '/') {
        if (!checkOnly) {
            std::error_code ec;
            std::filesystem::create_directories(root, ec);
            if (!IsDirectory(root)) return 2;
        }
        start = root.size() + 1;
    }
    // Works through the path from left to right: "/a/b" makes "/a" and then "/a/b". Folders
    // already made stay when a later component is refused.
    while (start <= length) {
        std::size_t end = start;
        while (end < length && path[end] != '/')
            ++end;
        // The loop runs up to and including length so that a trailing slash reaches this test.
        if (end == length && start == length) return 1; // a trailing '/'
        const std::string component(path + start, end - start);
        if (!IsValidFolderName(component.c_str())) return 1;
        if (!checkOnly) {
            const std::string sofar(path, end);
            // The result of mkdir is not needed, since it also fails for an existing folder; the
            // directory test that follows decides.
            mkdir(sofar.c_str(), 0777);
            if (!IsDirectory(sofar)) return 2;
        }
        start = end + 1;
    }
    return 0;
}

// Stores the resolved path, so later comparisons do not depend on links or dots in the spelling. A
// folder that cannot be resolved is not added.
void ApproveUserFolder(const std::string& folder) {
    const fs::path p = Resolved(folder);
    if (p.empty()) return;
    std::lock_guard<std::mutex> hold(g_approvedLock);
    g_approved.push_back(p);
}

void ClearApprovedFolders() {
    std::lock_guard<std::mutex> hold(g_approvedLock);
    g_approved.clear();
}

bool IsApprovedDestination(const std::string& folder) {
    const fs::path p = Resolved(folder);
    if (p.empty()) return false;
    // Anything under the data root is accepted without having been registered.
    if (!G_DataRoot.empty() && Below(p, Resolved(G_DataRoot))) return true;
    std::lock_guard<std::mutex> hold(g_approvedLock);
    for (const fs::path& a : g_approved)
        if (Below(p, a)) return true;
    return false;
}

void SetFolderCopyProgress(std::function<void(int count)> progress) {
    g_copyProgress = std::move(progress);
}

// The destination must end with a slash because entry names are appended directly; the source gets
// its slash here. Returns 0 if the destination is refused, the source cannot be opened or an entry
// fails, though the remaining entries are still tried.
int CopyFolderTree(std::string source, std::string destination, std::string name, BYTE mode) {
    static_cast<void>(name);
    if (!IsApprovedDestination(destination)) return 0;
    source += '/';
    std::error_code ec;
    fs::directory_iterator it(source, ec);
    if (ec) return 0;
    // The entries are collected before any copying, so the set is not affected by files created
    // during the copy, and sorting fixes the order.
    std::vector<fs::directory_entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });

    int result = 1;
    for (const fs::directory_entry& entry : entries) {
        const std::string entryName = entry.path().filename().string();
        // Mode 2 leaves out any entry called "Backup" in any letter case, at every level.
        if (mode == 2 && strcasecmp(entryName.c_str(), "Backup") == 0) continue;
        std::error_code e;
        // Linked folders are not followed: a link may lead back up the tree.
        if (entry.is_directory(e) && !entry.is_symlink(e)) {
            mkdir((destination + entryName).c_str(), 0777);
            if (!CopyFolderTree(source + entryName, destination + entryName + "/", entryName, mode))
                result = 0;
            continue;
        }
        if (!entry.is_regular_file(e)) continue;
        {
            std::ifstream in(entry.path(), std::ios::binary | std::ios::ate);
            // The stream is opened at its end, so tellg gives the size; empty and unreadable files
            // are skipped without making the result 0.
            if (!in || in.tellg() < 1) continue;
        }
        if (!fs::copy_file(entry.path(), destination + entryName, fs::copy_options::overwrite_existing, e) ||
            e) {
            result = 0;
            continue;
        }
        if (mode == 1 || mode == 2) {
            // The counter runs on through the recursive calls and is not reset here, so a caller
            // wanting a fresh count must clear it first.
            ++G_CopiedFileCount;
            if (g_copyProgress) g_copyProgress(G_CopiedFileCount);
        }
    }
    return result;
}

// Modes 1 and 2 name the folder after the link's IP number, highest byte first; other modes use
// the link number, so link 3 gives "COM_3".
std::string BackupLinkFolderName() {
    if (G_CommMode == 1 || G_CommMode == 2) {
        const int link = G_V.G_nCom;
        const DWORD ip = link >= 0 && link < static_cast<int>(std::size(G_LinkIP)) ? G_LinkIP[link] : 0;
        char text[32];
        std::snprintf(text, sizeof text, "IP%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF,
                      (ip >> 8) & 0xFF, ip & 0xFF);
        return text;
    }
    return Format("COM_%d", G_V.G_nCom);
}

// The current link must be at least 1 here, although the tables also have a slot 0.
bool ReadSystemAgiTag(int id, int sid, const std::string& fileName, WORD* checksum, BYTE* member) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs)
        return false;
    const tmodule& r = G_Module[link][id];
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(r.I_Style), static_cast<BYTE>(id), static_cast<BYTE>(sid), &folder);
    return ReadChecksum(folder + fileName, r.I_Style, checksum, member);
}

bool ReadBackupFileCrc(int id, int sid, const std::string& root, const std::string& fileName, WORD* checksum,
                       bool addLinkFolder) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs)
        return false;
    const tmodule& r = G_Module[link][id];
    unsigned long bios = 0;
    G_ZOLNet[link].GetBIOSver(id, &bios);
    std::string folder = root;
    // The link folder name has no leading slash, so root must end with one when it is added. The
    // model folder brings its own slashes.
    if (addLinkFolder) folder += BackupLinkFolderName();
    // The backup is a copy of the mirror: the model folder is the mirror's, link number included.
    folder +=
        ModuleTempFolderName(link, r.I_Style, r.B_SubType, r.B_SubIdCount, static_cast<DWORD>(bios), id, sid);
    return ReadChecksum(folder + fileName, r.I_Style, checksum, nullptr);
}
