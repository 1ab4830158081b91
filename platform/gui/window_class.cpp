// Registered window classes.
#include <map>
#include <mutex>

#include "platform/window_class.h"

namespace {

std::mutex g_classMutex;
// Map nodes do not move on insertion and nothing here erases, so pointers to names and classes
// stay valid after the lock is released.
std::map<std::string, WindowClass> g_classes;

} // namespace

BOOL RegisterWindowClass(const WindowClass& windowClass) {
    if (windowClass.name.empty()) return FALSE;
    std::lock_guard lock(g_classMutex);
    // Registering a name again overwrites the entry in place, which holders of its pointer will
    // see.
    g_classes[windowClass.name] = windowClass;
    return TRUE;
}

const char* AfxRegisterWndClass(UINT style, HCURSOR cursor, const COLORREF* background, UINT iconId) {
    WindowClass c;
    c.style = style;
    c.cursor = cursor;
    c.eraseBackground = background != nullptr;
    if (background) c.background = *background;
    c.iconId = iconId;
    // Equal attributes build the same name and share one entry. The "-" keeps no background apart
    // from black, which is "0".
    c.name = "Afx:" + std::to_string(style) + ":" + std::to_string(reinterpret_cast<std::uintptr_t>(cursor)) +
             ":" + (background ? std::to_string(*background) : std::string("-")) + ":" +
             std::to_string(iconId);
    std::lock_guard lock(g_classMutex);
    return g_classes.emplace(c.name, c).first->first.c_str();
}

const WindowClass* FindWindowClass(const std::string& name) {
    std::lock_guard lock(g_classMutex);
    const auto it = g_classes.find(name);
    return it == g_classes.end() ? nullptr : &it->second;
}
