#include "ctrl_zol/host_hooks.h"

#include <mutex>

namespace ctrl_zol {

namespace {

std::mutex& HooksMutex() {
    static std::mutex m;
    return m;
}

HostHooks& Hooks() {
    static HostHooks hooks;
    return hooks;
}

} // namespace

void SetHostHooks(const HostHooks& hooks) {
    std::lock_guard lock(HooksMutex());
    Hooks() = hooks;
}

HostHooks GetHostHooks() {
    std::lock_guard lock(HooksMutex());
    return Hooks();
}

} // namespace ctrl_zol
