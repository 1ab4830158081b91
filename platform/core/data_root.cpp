// Windows-shaped paths onto the local data root.
#include "platform/data_root.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_rootMutex;
std::string g_root; // empty until first asked or set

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
    std::lock_guard lock(g_rootMutex);
    if (g_root.empty()) g_root = DefaultRoot();
    return g_root;
}

void SetDataRoot(const std::string& folder) {
    std::lock_guard lock(g_rootMutex);
    g_root = WithSlashes(folder);
    while (g_root.size() > 1 && g_root.back() == '/')
        g_root.pop_back();
}

std::string DataPath(std::string_view windowsPath) {
    std::string p = WithSlashes(windowsPath);
    const std::string root = GetDataRoot();
    const bool drive = p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
    if (drive) return root + (p.size() > 2 && p[2] == '/' ? "" : "/") + p.substr(2);
    if (!windowsPath.empty() && windowsPath[0] == '\\') return root + p;
    return p;
}

bool IsSafeNameComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}
