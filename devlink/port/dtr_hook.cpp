// The hooks that see the DTR changes, the DTR and RTS changes, the rate changes and the framing
// requests of a serial port.
#include <atomic>

#include "ctrl_zol/port/serial_port.h"

namespace ctrl_zol::port {

namespace {
std::atomic<DtrHook> g_dtrHook{nullptr};
std::atomic<ModemLineHook> g_lineHook{nullptr};
std::atomic<RateHook> g_rateHook{nullptr};
std::atomic<FramingHook> g_framingHook{nullptr};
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

void SetRateHook(RateHook hook) {
    g_rateHook.store(hook, std::memory_order_release);
}

RateHook GetRateHook() {
    return g_rateHook.load(std::memory_order_acquire);
}

void SetFramingHook(FramingHook hook) {
    g_framingHook.store(hook, std::memory_order_release);
}

FramingHook GetFramingHook() {
    return g_framingHook.load(std::memory_order_acquire);
}

} // namespace ctrl_zol::port
