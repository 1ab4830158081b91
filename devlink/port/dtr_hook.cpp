// The hook that sees every DTR change of a serial port.
#include <atomic>

#include "ctrl_zol/port/serial_port.h"

namespace ctrl_zol::port {

namespace {
std::atomic<DtrHook> g_dtrHook{nullptr};
} // namespace

void SetDtrHook(DtrHook hook) {
    g_dtrHook.store(hook, std::memory_order_release);
}

DtrHook GetDtrHook() {
    return g_dtrHook.load(std::memory_order_acquire);
}

} // namespace ctrl_zol::port
