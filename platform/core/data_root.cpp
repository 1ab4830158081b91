// Windows-shaped paths onto the local data root.
#include "platform/data_root.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

// Function-local, so that a static initialiser elsewhere may ask for the root before this file's
// statics are made.
std::mutex& RootMutex() {
    static std::mutex mutex;
    return mutex;
}
std::string& Root() {
    static std::string root; // empty until first asked or set
    return root;
}

// A variable that is set but empty counts as unset, and the next choice is tried.
std::string DefaultRoot() {
    if (const char* env = std::getenv("QUILLON_DATA_ROOT"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quillon-g";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/quillon-g";
}

std::string WithSlashes(std::string_view p) {
    std::string s(p);
    for (auto& c : s)
        if (c == '\\') c = '/';
    return s;
}

} // namespace

std::string GetDataRoot() {
    std::lock_guard lock(RootMutex());
    std::string& root = Root();
    // The environment is read on the first request and the answer kept, so later changes to it
    // have no effect. Setting an empty folder brings the default back on the next request.
    if (root.empty()) root = DefaultRoot();
    return root;
}

void SetDataRoot(const std::string& folder) {
    std::lock_guard lock(RootMutex());
    std::string& root = Root();
    root = WithSlashes(folder);
    // Callers append paths that begin with "/", so "/srv/q/" is stored as "/srv/q"; the size test
    // keeps a lone "/".
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
}

// An empty result means no objection; otherwise it is the message for the user.
std::string DataRootRefusal(const std::string& folder) {
    namespace fs = std::filesystem;
    std::string given = WithSlashes(folder);
    while (given.size() > 1 && given.back() == '/')
        given.pop_back();
    std::error_code ec;
    // weakly_canonical resolves links and dots in the part that exists, so a folder not yet
    // created can be checked, and a link to the home folder is compared as the home folder itself.
    const fs::path p = fs::weakly_canonical(fs::absolute(fs::path(given), ec), ec);
    const std::string stop = "\nThe program deletes folders inside its data folder and does not start with "
                             "this one: give it a folder of its own (QUILLON_DATA_ROOT).";
    if (given.empty() || ec) return "The data folder \"" + folder + "\" cannot be found." + stop;
    const std::string text = "The data folder \"" + p.string() + "\" ";
    if (p == p.root_path()) return text + "is the root folder." + stop;
    const char* h = std::getenv("HOME");
    const fs::path home = h && *h ? fs::weakly_canonical(fs::path(h), ec) : fs::path();
    // Without a usable HOME the two checks below cannot be made, and the folder is accepted.
    if (ec || home.empty()) return {};
    if (p == home) return text + "is the home folder." + stop;
    auto inHome = home.begin();
    // Compares whole components: with home "/home/u", "/home" runs out while still matching and is
    // refused, but "/home/us" differs at its last component and is accepted.
    for (auto i = p.begin(); i != p.end(); ++i, ++inHome)
        if (inHome == home.end() || *inHome != *i) return {};
    return text + "holds the home folder \"" + home.string() + "\"." + stop;
}

std::string DataPath(std::string_view windowsPath) {
    std::string p = WithSlashes(windowsPath);
    const std::string root = GetDataRoot();
    const bool drive = p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
    // Every drive letter maps to the same root: "D:\a\b" becomes root + "/a/b", and "C:a" gets the
    // missing slash.
    if (drive) return root + (p.size() > 2 && p[2] == '/' ? "" : "/") + p.substr(2);
    // Tests the original text, because p has lost its backslashes by now. A local path starting
    // with "/" therefore passes through without the root.
    if (!windowsPath.empty() && windowsPath[0] == '\\') return root + p;
    return p;
}

std::string DriveDataPath(std::string_view localPath) {
    const std::string p = WithSlashes(localPath);
    const std::string root = GetDataRoot();
    // Anything outside the root gives an empty string; the root itself gives "C:\".
    if (p.compare(0, root.size(), root) != 0) return {};
    std::string rest = p.substr(root.size());
    if (!rest.empty() && rest[0] != '/') return {}; // "/srv/qx" is not inside "/srv/q"
    if (!rest.empty()) rest.erase(0, 1);
    for (auto& c : rest)
        if (c == '/') c = '\\';
    return "C:\\" + rest;
}

std::uint32_t GetLogicalDrives() {
    // Bit 0 stands for A, so C is bit 2 and the mask is 4; it must agree with
    // GetLogicalDriveStrings.
    return 1u << ('C' - 'A');
}

std::vector<std::string> GetLogicalDriveStrings() {
    return {"C:\\"};
}

bool IsSafeNameComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The unsigned cast lets bytes from 0x80 up pass; as signed chars they would be negative and
    // look like control characters.
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// No separator is added, so folder must end in "/". When nothing matches or the folder cannot be
// listed, the name comes back as given.
std::string PathInAnyCase(const std::string& folder, const std::string& name) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < name.size(); ++i)
            same = std::tolower(static_cast<unsigned char>(entry[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) return folder + entry;
    }
    return folder + name;
}
