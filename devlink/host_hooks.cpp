/*
 * Keeps the process-wide host callbacks: a mutex-guarded struct copied in and out whole, and a
 * separate atomic hook that BlockingStep calls when set.
 */
#include "ctrl_zol/host_hooks.h"

#include <atomic>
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

std::atomic<BlockingStepHook> g_blockingStep{nullptr};

} // namespace

void SetHostHooks(const HostHooks& hooks) {
    std::lock_guard lock(HooksMutex());
    Hooks() = hooks;
}

// Returning a copy lets callers run a hook after the lock is released.
HostHooks GetHostHooks() {
    std::lock_guard lock(HooksMutex());
    return Hooks();
}

void SetBlockingStepHook(BlockingStepHook hook) {
    g_blockingStep.store(hook, std::memory_order_release);
}

void BlockingStep() {
    if (BlockingStepHook hook = g_blockingStep.load(std::memory_order_acquire)) hook();
}

} // namespace ctrl_zol
