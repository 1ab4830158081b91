// Serial port by termios: exclusive open, raw 8 data bits without parity, any rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ctrl_zol::port {

// COM n: the device named by QUILLON_COMn when set, else /dev/ttyS(n-1).
std::string ComDevicePath(int comPort);

enum class Parity { None, Odd, Even };

// Position of a stream of serial transfers (the byte offset that writes advance).
struct SerialTransfer {
    uint64_t Offset = 0;
};

class SerialPort {
  public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device exclusively (a second open fails) and makes it raw; false on failure.
    bool Open(const std::string& path);
    bool OpenCom(int comPort) { return Open(ComDevicePath(comPort)); }
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }

    // Sets the rate (any value, by the custom-speed interface) and 8 data bits, and clears parity
    // unless told not to; stop bits and flow control stay as they are.
    bool SetRate(int baud, bool noParity = true);
    int GetRate() const; // output rate as set, 0 when unknown
    // Parity and stop bits (1 or 2) on the open line; rate and character size stay as they are. False
    // when the line did not take them (some kernels keep no parity on a pseudo-terminal).
    bool SetFraming(Parity parity, int stopBits);
    bool SetDTR(bool on);
    bool SetRTS(bool on);    // false on a line without modem control (a pseudo-terminal)
    int BytesUnsent() const; // bytes still in the output queue

    int BytesWaiting() const;                    // bytes in the input queue
    bool WaitInput(int timeoutMs) const;         // true when input is queued within the time
    int ReadQueued(void* data, std::size_t max); // what is queued now, at most max; 0 when none, -1 on error
    // Reads `count` bytes unless `timeoutMs` passes first; bytes read.
    int Read(void* data, std::size_t count, int timeoutMs);
    // Writes `count` bytes unless `timeoutMs` passes first; bytes written (0 on failure).
    int Write(const void* data, std::size_t count, int timeoutMs);
    bool Purge(); // drops input and output queues

  private:
    int m_fd = -1;
};

// DTR changes: SetDTR hands each change to this hook (when set) before the modem-control ioctl, so
// tests can record the pulses on a pseudo-terminal, which has no DTR line. Thread-safe.
using DtrHook = void (*)(int fd, bool on);
void SetDtrHook(DtrHook hook);
DtrHook GetDtrHook();

// Both modem-control lines: SetDTR and SetRTS hand each change to this hook too (when set), in the
// order they happen, before the ioctl. Thread-safe.
enum class ModemLine { DTR, RTS };
using ModemLineHook = void (*)(int fd, ModemLine line, bool on);
void SetModemLineHook(ModemLineHook hook);
ModemLineHook GetModemLineHook();
// Framing changes: SetFraming hands each request to this hook (when set) before the ioctl, so tests
// can record it on a pseudo-terminal that keeps no parity. Thread-safe.
using FramingHook = void (*)(int fd, Parity parity, int stopBits);
void SetFramingHook(FramingHook hook);
FramingHook GetFramingHook();

// Rate changes: SetRate hands the new rate to this hook (when set) before it applies it, so a test
// can have its device take the bytes written at the old rate first (a pseudo-terminal changes the
// rate of bytes still unread). Thread-safe.
using RateHook = void (*)(int fd, int baud);
void SetRateHook(RateHook hook);
RateHook GetRateHook();

// Baud-rate table of the serial detections, index 0 to 10.
constexpr int kBaudTable[11] = {14400, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

} // namespace ctrl_zol::port
