// The hook that sees every framing request of a serial port.
#include <atomic>

#include "ctrl_zol/port/serial_port.h"

namespace ctrl_zol::port {

namespace {
std::atomic<FramingHook> g_framingHook{nullptr};
} // namespace

void SetFramingHook(FramingHook hook) {
    g_framingHook.store(hook, std::memory_order_release);
}

FramingHook GetFramingHook() {
    return g_framingHook.load(std::memory_order_acquire);
}

} // namespace ctrl_zol::port
