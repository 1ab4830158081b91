// JRP_PingIP: one ICMP echo to a dotted IPv4 address.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "moduledb/exported_helpers.h"

namespace {

// Result codes in the form the callers know them.
constexpr unsigned long kErrorAccessDenied = 5;
constexpr unsigned long kErrorGenFailure = 31;
constexpr unsigned long kErrorInvalidParameter = 87;
constexpr unsigned long kErrorNetworkUnreachable = 1231;
constexpr unsigned long kErrorHostUnreachable = 1232;
constexpr unsigned long kErrorTimeout = 1460;

constexpr int kReplyWaitMs = 1000;
constexpr int kMaxHops = 128;

// Maps the errno of a failed socket call to the result codes above; unlisted errors become the
// general failure.
unsigned long FromErrno(int error) {
    switch (error) {
    case EPERM:
    case EACCES:
        return kErrorAccessDenied;
    case ENETUNREACH:
        return kErrorNetworkUnreachable;
    case EHOSTUNREACH:
        return kErrorHostUnreachable;
    default:
        return kErrorGenFailure;
    }
}

// Internet checksum: adds the data as 16-bit words, high byte first, and returns the complement.
// The checksum field itself must be zero while this runs.
std::uint16_t Checksum(const unsigned char* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (size & 1) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    // Carries are added back in until the sum fits 16 bits: 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// Owns the descriptor and closes it on each return path of the ping. Copying is forbidden because
// two owners would close the same descriptor twice; -1 is accepted and not closed.
class Socket {
  public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

  private:
    int m_fd;
};

// An unprivileged ICMP datagram socket where the system allows one, else a raw socket (root).
int OpenIcmpSocket(bool* raw, int* error) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        *raw = false;
        return fd;
    }
    // If this attempt fails too, its errno is the one reported, not that of the datagram attempt.
    fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        *raw = true;
        return fd;
    }
    *error = errno;
    return -1;
}

} // namespace

// Returns 1 when the target answered, 0xFFFFFFFF for a null or empty address, and otherwise one of
// the error codes. The call blocks for up to about a second.
unsigned long JRP_PingIP(const char* address) {
    if (!address || address[0] == '\0') return 0xFFFFFFFFul;
    // At most 19 characters of text; anything longer is not an address.
    char text[20] = {};
    // The bounded length reads at most 20 characters, so a result of 20 means the text does not
    // fit with its NUL.
    const std::size_t length = strnlen(address, sizeof text);
    if (length >= sizeof text) return kErrorInvalidParameter;
    std::memcpy(text, address, length);
    in_addr target{};
    // Accepts dotted decimal only; host names are not looked up.
    if (inet_pton(AF_INET, text, &target) != 1) return kErrorInvalidParameter;

    bool raw = false;
    int error = 0;
    Socket sock(OpenIcmpSocket(&raw, &error));
    if (sock.fd() < 0) return FromErrno(error);
    const int ttl = kMaxHops;
    // The result is ignored: if the limit cannot be set, the echo goes out with the system's
    // default.
    setsockopt(sock.fd(), IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);

    const std::uint16_t id = static_cast<std::uint16_t>(getpid() & 0xFFFF);
    // The low clock bits vary from call to call, which helps to tell a late reply to an earlier
    // ping from the current one.
    const std::uint16_t sequence =
        static_cast<std::uint16_t>(std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFF);
    unsigned char request[16] = {ICMP_ECHO, 0, 0, 0};
    request[4] = static_cast<unsigned char>(id >> 8);
    request[5] = static_cast<unsigned char>(id);
    request[6] = static_cast<unsigned char>(sequence >> 8);
    request[7] = static_cast<unsigned char>(sequence);
    std::memcpy(request + 8, "QuillonG", 8);
    // Must come after identifier, sequence and payload are in place and while bytes 2 and 3 are
    // still zero.
    const std::uint16_t sum = Checksum(request, sizeof request);
    request[2] = static_cast<unsigned char>(sum >> 8);
    request[3] = static_cast<unsigned char>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    if (sendto(sock.fd(), request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
        return FromErrno(errno);

    // The deadline is fixed once, so interrupts and unrelated packets use up the waiting time
    // instead of restarting it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Less than a full millisecond left is cut to 0 and counts as a timeout.
        if (left.count() <= 0) return kErrorTimeout;
        pollfd p{sock.fd(), POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return ready == 0 ? kErrorTimeout : FromErrno(errno);
        unsigned char reply[1500];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            recvfrom(sock.fd(), reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return FromErrno(errno);
        }
        // Packets from other hosts must not end the wait.
        if (from.sin_addr.s_addr != target.s_addr) continue;
        std::size_t offset = 0;
        if (raw) {
            if (got < 20) continue;
            // A raw socket delivers the IP header too. Its low nibble counts 4-byte words: 0x45
            // gives 5 * 4 = 20 bytes to skip.
            offset = static_cast<std::size_t>(reply[0] & 0x0F) * 4;
        }
        // The fields read below need a whole 8-byte ICMP header.
        if (static_cast<std::size_t>(got) < offset + 8) continue;
        const unsigned char* icmp = reply + offset;
        // Pinging the local machine through a raw socket can also deliver the request itself; the
        // type test drops it.
        if (icmp[0] != ICMP_ECHOREPLY) continue;
        const std::uint16_t replySequence = static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
        // The kernel sets the identifier of a datagram socket; a raw socket sees every echo reply.
        const std::uint16_t replyId = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
        if (replySequence != sequence || (raw && replyId != id)) continue;
        return 1;
    }
}
