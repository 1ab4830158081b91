// The hooks that see every DTR change, and every DTR and RTS change, of a serial port.
#include <atomic>

#include "ctrl_zol/port/serial_port.h"

namespace ctrl_zol::port {

namespace {
std::atomic<DtrHook> g_dtrHook{nullptr};
std::atomic<ModemLineHook> g_lineHook{nullptr};
} // namespace

void SetDtrHook(DtrHook hook) {
    g_dtrHook.store(hook, std::memory_order_release);
}

DtrHook GetDtrHook() {
    return g_dtrHook.load(std::memory_order_acquire);
}

void SetModemLineHook(ModemLineHook hook) {
    g_lineHook.store(hook, std::memory_order_release);
}

ModemLineHook GetModemLineHook() {
    return g_lineHook.load(std::memory_order_acquire);
}

} // namespace ctrl_zol::port
