#include "raw_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace zolemu_test {

namespace {

using Clock = std::chrono::steady_clock;

int Remaining(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

RawClient::~RawClient() {
    Close();
}

bool RawClient::ConnectTcp(const std::string& address, int port) {
    Close();
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) return false;
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        Close();
        return false;
    }
    return true;
}

bool RawClient::OpenTty(const std::string& path) {
    Close();
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0) {
        Close();
        return false;
    }
    cfmakeraw(&tio);
    return tcsetattr(fd_, TCSANOW, &tio) == 0;
}

void RawClient::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool RawClient::Send(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

Bytes RawClient::Read(size_t count, int timeoutMs) {
    Bytes got;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, Remaining(end)) <= 0) break;
        uint8_t buf[4096];
        const ssize_t n = read(fd_, buf, std::min(sizeof buf, count - got.size()));
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

Bytes RawClient::ReadSome(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return {};
    uint8_t buf[4096];
    const ssize_t n = read(fd_, buf, sizeof buf);
    return n > 0 ? Bytes(buf, buf + n) : Bytes{};
}

int RawClient::WaitEnd(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, Remaining(end)) <= 0) return -1;
        uint8_t buf[256];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n == 0) return 0;
        if (n < 0) return errno;
    }
}

Bytes Frame(uint8_t address, const Bytes& data, uint8_t trailing) {
    const auto n = static_cast<uint8_t>(data.size());
    Bytes frame;
    frame.reserve(data.size() + 7);
    for (uint8_t b : {uint8_t{0x55}, uint8_t{0xAA}, address, static_cast<uint8_t>(0xFF - address), n,
                      static_cast<uint8_t>(0xFF - n)})
        frame.push_back(b);
    for (uint8_t b : data)
        frame.push_back(b);
    frame.push_back(trailing);
    return frame;
}

} // namespace zolemu_test
