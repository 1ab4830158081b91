// The "io" library's port reads and writes on the registers of claimed serial ports.
#include "ctrl_zol/port/port_io.h"

#include <map>
#include <mutex>
#include <utility>

namespace ctrl_zol::port {

namespace {

constexpr uint8_t kFcrClearReceive = 0x02;
constexpr uint8_t kFcrClearTransmit = 0x04;
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kLcrParity = 0x08;
constexpr uint8_t kLcrEvenParity = 0x10;
constexpr uint8_t kLcrTwoStopBits = 0x04;
constexpr uint8_t kLsrTransmitterIdle = 0x40;
constexpr int kWriteTimeoutMs = 2000;
constexpr int kStatusWaitMs = 1;

// Devices by the base address they were claimed at, and the optional loader; mu guards both.
struct Claims {
    std::mutex mu;
    std::map<uint16_t, std::shared_ptr<ParallelDevice>> byBase;
    std::function<bool()> loader;
};

Claims& TheClaims() {
    static Claims c;
    return c;
}

// Returns the device whose eight-register window holds the port, or null. The shared pointer keeps
// the device alive during the access even if ReleasePortIo removes the claim meanwhile, and the
// lock is not held during device I/O.
std::shared_ptr<ParallelDevice> Holder(uint16_t port) {
    Claims& c = TheClaims();
    std::lock_guard lock(c.mu);
    // The entry before upper_bound has the nearest base at or below the port. With only 0x3F8
    // claimed, 0x3FD lies 5 above it and matches, while 0x400 lies 8 above and gets null.
    auto it = c.byBase.upper_bound(port);
    if (it == c.byBase.begin()) return nullptr;
    --it;
    return port - it->first < 8 ? it->second : nullptr;
}

} // namespace

uint16_t ComIoBase(int comPort) {
    switch (comPort) {
    case 2:
        return 0x2F8;
    case 3:
        return 0x3E8;
    case 4:
        return 0x2E8;
    default:
        return 0x3F8;
    }
}

// The SerialPort is borrowed, not owned: it must outlive this object, or Close must be called
// first.
UartRegisters::UartRegisters(SerialPort& port, uint16_t base) : m_port(&port), m_base(base) {}

bool UartRegisters::ReadPort(uint16_t port, uint8_t& value) {
    if (!m_port || port < m_base || port - m_base >= 8) return false;
    const uint16_t reg = static_cast<uint16_t>(port - m_base);
    // While the DLAB bit is set, the first two registers reach the divisor bytes instead of the
    // data and interrupt-enable registers.
    const bool dlab = m_lcr & kLcrDlab;
    const bool status = reg == kUartLsr;
    // Only a status read directly after another status read counts as polling, so the first one
    // answers without waiting.
    const bool repeated = status && m_lastWasStatus;
    m_lastWasStatus = status;
    switch (reg) {
    case kUartData:
        if (dlab) {
            value = m_dll;
        } else {
            uint8_t b = 0;
            // An empty queue reads as 0, just like a received zero byte; the data-ready status bit
            // tells them apart.
            value = m_port->ReadQueued(&b, 1) == 1 ? b : 0;
        }
        return true;
    case kUartIer:
        value = dlab ? m_dlm : m_ier;
        return true;
    case kUartLcr:
        value = m_lcr;
        return true;
    case kUartMcr:
        value = m_mcr;
        return true;
    case kUartLsr: {
        // A poll that found nothing the last time gives the line a moment.
        if (repeated && m_port->BytesWaiting() == 0) m_port->WaitInput(kStatusWaitMs);
        value = 0;
        if (m_port->BytesWaiting() > 0) value |= kLsrDataReady;
        if (m_port->BytesUnsent() == 0) value |= kLsrTransmitEmpty | kLsrTransmitterIdle;
        return true;
    }
    default:
        value = 0;
        return true;
    }
}

bool UartRegisters::WritePort(uint16_t port, uint8_t value) {
    if (!m_port || port < m_base || port - m_base >= 8) return false;
    const uint16_t reg = static_cast<uint16_t>(port - m_base);
    const bool dlab = m_lcr & kLcrDlab;
    m_lastWasStatus = false;
    switch (reg) {
    case kUartData:
        if (dlab) {
            m_dll = value;
            return true;
        }
        // Waits for the port to take the byte, and returns false if that does not happen within
        // the limit.
        return m_port->Write(&value, 1, kWriteTimeoutMs) == 1;
    case kUartIer:
        (dlab ? m_dlm : m_ier) = value;
        return true;
    case kUartFcr:
        // Purge flushes both directions, so either clear bit empties both queues.
        if (value & (kFcrClearReceive | kFcrClearTransmit)) m_port->Purge();
        return true;
    case kUartLcr:
        m_lcr = value;
        // The two divisor bytes arrive in separate writes while DLAB is set. Applying them only
        // when it is cleared avoids setting a rate from a half-written divisor.
        if (!(value & kLcrDlab)) ApplyLineControl();
        return true;
    case kUartMcr:
        m_mcr = value;
        m_port->SetDTR(value & kMcrDtr);
        m_port->SetRTS(value & kMcrRts); // a pseudo-terminal has no RTS line
        return true;
    default:
        return true;
    }
}

// The divisor and the line control as the port layer's rate and framing (8 data bits always: the
// word length of the programmer's link).
void UartRegisters::ApplyLineControl() {
    // Low byte 0x80 and high byte 0x01 give 384. A divisor of 0 skips the rate change, which also
    // avoids dividing by zero, while the framing is still applied.
    const int divisor = m_dll | m_dlm << 8;
    if (divisor > 0) m_port->SetRate(kUartClockRate / divisor, false);
    const Parity parity = !(m_lcr & kLcrParity)      ? Parity::None
                          : (m_lcr & kLcrEvenParity) ? Parity::Even
                                                     : Parity::Odd;
    m_port->SetFraming(parity, (m_lcr & kLcrTwoStopBits) ? 2 : 1);
}

// Detaches from the port without closing it; later reads and writes return false.
bool UartRegisters::Close() {
    m_port = nullptr;
    return true;
}

// Returns 0 when the loader succeeds or none is set, and 1 when it returns false. The loader runs
// outside the lock, so it may call ClaimPortIo, which takes the same mutex.
int LoadPortIoDll() {
    Claims& c = TheClaims();
    std::function<bool()> loader;
    {
        std::lock_guard lock(c.mu);
        loader = c.loader;
    }
    return !loader || loader() ? 0 : 1;
}

void SetPortIoLoader(std::function<bool()> loader) {
    Claims& c = TheClaims();
    std::lock_guard lock(c.mu);
    c.loader = std::move(loader);
}

void ClaimPortIo(uint16_t base, std::shared_ptr<ParallelDevice> device) {
    Claims& c = TheClaims();
    std::lock_guard lock(c.mu);
    c.byBase[base] = std::move(device);
}

void ReleasePortIo(uint16_t base) {
    Claims& c = TheClaims();
    std::lock_guard lock(c.mu);
    c.byBase.erase(base);
}

void PortOut(uint16_t port, uint8_t value) {
    if (auto d = Holder(port)) d->WritePort(port, value);
}

int PortIn(uint16_t port) {
    // Stays 0xFF when no device claims the address or the device refuses the read.
    uint8_t value = 0xFF;
    if (auto d = Holder(port)) d->ReadPort(port, value);
    return value;
}

} // namespace ctrl_zol::port
