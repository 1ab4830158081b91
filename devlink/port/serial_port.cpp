/*
 * Drives a Linux terminal device as a raw serial port through one owned non-blocking descriptor,
 * m_fd, which is -1 while closed. Open locks the device and switches it to raw mode; SetRate and
 * SetFraming then set speed, character size, parity and stop bits. Reads and writes take what the
 * driver has or accepts at once, and the waiting is done with poll against a tick-based limit. A
 * registered hook runs before the ioctl that makes the change, so it sees a request even if that
 * change then fails.
 */
#include "ctrl_zol/port/serial_port.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "ctrl_zol/port/clock.h"

namespace ctrl_zol::port {

std::string ComDevicePath(int comPort) {
    // COM3 looks for QUILLON_COM3 first and otherwise becomes /dev/ttyS2, because the device
    // numbers start at 0. An empty variable counts as unset.
    const std::string var = "QUILLON_COM" + std::to_string(comPort);
    if (const char* p = std::getenv(var.c_str()); p && *p) return p;
    return "/dev/ttyS" + std::to_string(comPort - 1);
}

SerialPort::~SerialPort() {
    Close();
}

bool SerialPort::Open(const std::string& path) {
    Close();
    // O_NONBLOCK keeps open from waiting for a carrier and later reads from blocking; O_NOCTTY
    // keeps the device from becoming the controlling terminal.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // flock keeps out other processes even when TIOCEXCL does not (privileged openers).
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        return false;
    }
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0) {
        close(fd);
        return false;
    }
    // Raw input and output; character size, parity and rate are SetRate's.
    t.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL ignores the modem status lines, so a cable without carrier detect still works; CREAD
    // enables the receiver.
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (ioctl(fd, TCSETS2, &t) != 0) {
        close(fd);
        return false;
    }
    // Stored only after every step has succeeded, so a failed Open leaves the object closed.
    m_fd = fd;
    return true;
}

void SerialPort::Close() {
    if (m_fd >= 0) {
        // Exclusive mode belongs to the terminal, not to this descriptor, and would stay on if
        // another descriptor kept the device open.
        ioctl(m_fd, TIOCNXCL);
        close(m_fd);
    }
    m_fd = -1;
}

// With noParity false the current parity stays, which lets SetFraming's choice survive a later
// rate change.
bool SerialPort::SetRate(int baud, bool noParity) {
    termios2 t{};
    if (m_fd < 0 || baud <= 0 || ioctl(m_fd, TCGETS2, &t) != 0) return false;
    if (RateHook hook = GetRateHook()) hook(m_fd, baud);
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | CSIZE);
    if (noParity) t.c_cflag &= ~static_cast<tcflag_t>(PARENB);
    // BOTHER takes the speed from c_ospeed as a plain number, so rates without a Bxxx constant,
    // such as 250000, can be requested.
    t.c_cflag |= BOTHER | CS8;
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD << IBSHIFT); // input rate follows the output rate
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    return ioctl(m_fd, TCSETS2, &t) == 0;
}

int SerialPort::GetRate() const {
    termios2 t{};
    if (m_fd < 0 || ioctl(m_fd, TCGETS2, &t) != 0) return 0;
    return static_cast<int>(t.c_ospeed);
}

bool SerialPort::SetFraming(Parity parity, int stopBits) {
    if (FramingHook hook = GetFramingHook(); hook && m_fd >= 0) hook(m_fd, parity, stopBits);
    termios2 t{};
    if (m_fd < 0 || (stopBits != 1 && stopBits != 2) || ioctl(m_fd, TCGETS2, &t) != 0) return false;
    const tcflag_t bits = PARENB | PARODD | CSTOPB;
    tcflag_t want = 0;
    if (parity != Parity::None) want |= PARENB;
    if (parity == Parity::Odd) want |= PARODD;
    if (stopBits == 2) want |= CSTOPB;
    t.c_cflag = (t.c_cflag & ~bits) | want;
    // A driver may accept the call yet drop bits it cannot provide, so the settings are read back
    // and compared. Odd parity with two stop bits must come back with PARENB, PARODD and CSTOPB
    // all set.
    if (ioctl(m_fd, TCSETS2, &t) != 0 || ioctl(m_fd, TCGETS2, &t) != 0) return false;
    return (t.c_cflag & bits) == want;
}

// Returns 0 when the output queue is empty, and also when the port is closed or the query fails.
int SerialPort::BytesUnsent() const {
    int n = 0;
    if (m_fd < 0 || ioctl(m_fd, TIOCOUTQ, &n) != 0) return 0;
    return n;
}

bool SerialPort::SetDTR(bool on) {
    if (DtrHook hook = GetDtrHook(); hook && m_fd >= 0) hook(m_fd, on);
    if (ModemLineHook hook = GetModemLineHook(); hook && m_fd >= 0) hook(m_fd, ModemLine::DTR, on);
    int bit = TIOCM_DTR;
    return m_fd >= 0 && ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool SerialPort::SetRTS(bool on) {
    if (ModemLineHook hook = GetModemLineHook(); hook && m_fd >= 0) hook(m_fd, ModemLine::RTS, on);
    int bit = TIOCM_RTS;
    return m_fd >= 0 && ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

int SerialPort::BytesWaiting() const {
    int n = 0;
    if (m_fd < 0 || ioctl(m_fd, FIONREAD, &n) != 0) return 0;
    return n;
}

bool SerialPort::WaitInput(int timeoutMs) const {
    if (BytesWaiting() > 0) return true;
    int r = -1;
    if (m_fd >= 0) {
        pollfd p{m_fd, POLLIN, 0};
        while ((r = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
        }
        // poll also wakes for a hang-up or an error, so the queue is checked again before input is
        // reported.
        if (r > 0 && BytesWaiting() > 0) return true;
    }
    // Closed, hung up or failed: still take the time, so callers polling in a loop do not spin.
    if (r != 0) SleepMs(timeoutMs);
    return false;
}

int SerialPort::ReadQueued(void* data, std::size_t max) {
    if (m_fd < 0) return -1;
    if (max == 0) return 0;
    for (;;) {
        ssize_t n = read(m_fd, data, max);
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        // Both an empty queue and EIO, which a pseudo-terminal gives once its other side has
        // closed, count as no data; other errors return -1.
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EIO) ? 0 : -1;
    }
}

// Collects up to count bytes and returns how many arrived, so a short result means the time ran
// out or a read failed.
int SerialPort::Read(void* data, std::size_t count, int timeoutMs) {
    auto p = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    const uint32_t start = TickCount();
    while (done < count) {
        int n = ReadQueued(p + done, count - done);
        if (n < 0) break;
        done += static_cast<std::size_t>(n);
        if (done >= count) break;
        // Measured from the start of the call, so arriving bytes do not extend the limit.
        int left = timeoutMs - static_cast<int>(TickDistance(TickCount(), start));
        if (left <= 0) break;
        pollfd pf{m_fd, POLLIN, 0};
        // Each wait is at most 5 ms, after which the queue is read again even if poll reported
        // nothing.
        poll(&pf, 1, left < 5 ? left : 5);
    }
    return static_cast<int>(done);
}

// Returns the bytes the driver accepted, which may still be waiting to go out. The time limit is
// checked only when the driver takes nothing, so steady progress is not cut off.
int SerialPort::Write(const void* data, std::size_t count, int timeoutMs) {
    if (m_fd < 0) return 0;
    auto p = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    const uint32_t start = TickCount();
    while (done < count) {
        ssize_t n = write(m_fd, p + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
        int left = timeoutMs - static_cast<int>(TickDistance(TickCount(), start));
        if (left <= 0) break;
        pollfd pf{m_fd, POLLOUT, 0};
        poll(&pf, 1, left);
    }
    return static_cast<int>(done);
}

bool SerialPort::Purge() {
    // TCIOFLUSH discards received bytes not yet read as well as written bytes not yet sent.
    return m_fd >= 0 && ioctl(m_fd, TCFLSH, TCIOFLUSH) == 0;
}

} // namespace ctrl_zol::port
