// The port-I/O library "io" stands in here: PortOut and PortIn reach the 16550 UART registers of a
// serial port that a job claimed at an I/O base, and the register device maps them onto the port
// layer (line settings, modem lines, queues, the data register), so the frames go over any serial
// device, USB adapters included. No raw port I/O, no privilege.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ctrl_zol/parallel_device.h"
#include "ctrl_zol/port/serial_port.h"

namespace ctrl_zol::port {

// 16550 registers from the base, and the values the flash programmer's set-up writes (the values of
// <linux/serial_reg.h>).
enum : uint16_t { kUartData = 0, kUartIer = 1, kUartFcr = 2, kUartLcr = 3, kUartMcr = 4, kUartLsr = 5 };
constexpr uint8_t kLcrDlab = 0x80;        // divisor latch access
constexpr uint8_t kLcr8E1 = 0x1B;         // 8 data bits, even parity, 1 stop bit
constexpr uint8_t kFcrClearBoth14 = 0xC7; // FIFOs on, both cleared, 14-byte trigger
constexpr uint8_t kMcrDtrRtsOut2 = 0x0B;  // DTR, RTS, OUT2
constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrTransmitEmpty = 0x20; // transmitter holding register empty
constexpr int kUartClockRate = 115200;      // the rate of divisor 1

// The standard I/O base of COM 1 to 4; any other port counts as COM1.
uint16_t ComIoBase(int comPort);

// The registers of one open serial port at `base` (the port stays the caller's and must outlive
// this). A repeated status read with no input waiting waits up to 1 ms for it, so a count of polls
// is a time on any machine.
class UartRegisters : public ParallelDevice {
  public:
    UartRegisters(SerialPort& port, uint16_t base);
    bool ReadPort(uint16_t port, uint8_t& value) override;
    bool WritePort(uint16_t port, uint8_t value) override;
    bool Close() override;

  private:
    void ApplyLineControl();

    SerialPort* m_port;
    uint16_t m_base;
    uint8_t m_lcr = 0, m_dll = 0, m_dlm = 0, m_ier = 0, m_mcr = 0;
    bool m_lastWasStatus = false;
};

// "LoadPortIoDll": 0 when PortOut and PortIn can be used, 1 when not (tests install a loader that
// says no; an empty loader restores the default, which says yes).
int LoadPortIoDll();
void SetPortIoLoader(std::function<bool()> loader);

// The device behind I/O addresses base to base+7 until released.
void ClaimPortIo(uint16_t base, std::shared_ptr<ParallelDevice> device);
void ReleasePortIo(uint16_t base);

// One byte to the I/O address; nothing when no device holds it.
void PortOut(uint16_t port, uint8_t value);
// One byte from the I/O address (the low 8 bits are the register); 0xFF when no device holds it.
int PortIn(uint16_t port);

} // namespace ctrl_zol::port
