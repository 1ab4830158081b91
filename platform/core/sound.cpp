/*
 * Passes a beep to the installed hook, or else rings the terminal on standard error, if there is
 * one, and sleeps for the beep's length.
 */
#include "platform/sound.h"

#include <unistd.h>

#include <mutex>

#include "platform/clock.h"

namespace {

std::mutex g_mutex;
BeepHook g_hook;

} // namespace

BOOL Beep(DWORD frequency, DWORD ms) {
    BeepHook hook;
    {
        std::lock_guard lock(g_mutex);
        // Copied so that it runs unlocked: a hook may call SetBeepHook without a deadlock.
        hook = g_hook;
    }
    if (hook) {
        hook(frequency, ms);
        return 1;
    }
    if (::isatty(STDERR_FILENO)) {
        const char bell = '\a';
        if (::write(STDERR_FILENO, &bell, 1) != 1) return 0;
    }
    Sleep(ms);
    return 1;
}

void SetBeepHook(BeepHook hook) {
    std::lock_guard lock(g_mutex);
    g_hook = std::move(hook);
}
