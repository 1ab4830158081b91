// The boot service of the AX11015 network controller.
#include "startup/ax11015_boot.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "moduledb/helpers.h"

namespace {

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// Writes the high byte first, the order network headers use, whatever the byte order of the PC:
// 0x01020304 becomes 1, 2, 3, 4.
void Put32(BYTE* at, DWORD v) {
    at[0] = static_cast<BYTE>(v >> 24);
    at[1] = static_cast<BYTE>(v >> 16);
    at[2] = static_cast<BYTE>(v >> 8);
    at[3] = static_cast<BYTE>(v);
}

// Option code, length 4, value.
BYTE* Option32(BYTE* at, BYTE code, DWORD v) {
    // Uses six bytes and returns the position behind them, so that calls can be chained. The
    // caller must have room for them.
    at[0] = code;
    at[1] = 4;
    Put32(at + 2, v);
    return at + 6;
}

// The board shares the first three octets of the PC's address and differs in the last: pc
// 0x0A000007 with host 50 gives 0x0A000032. This takes a network with a 24-bit mask for granted,
// as does the mask in the offer.
DWORD BoardAddress(DWORD pc, BYTE host) {
    return (pc & 0xFFFFFF00u) | host;
}

// Addresses and ports are kept in host order throughout this code and are converted only here and
// where a received address is read.
sockaddr_in SocketAddress(DWORD address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(address);
    return a;
}

} // namespace

// Returns an empty name when the list cannot be read or no interface has this address. The name is
// copied into a string because the list that owns it is freed before the return.
std::string InterfaceOf(DWORD address) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::string name;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before the family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr) == address) {
            name = i->ifa_name;
            break;
        }
    }
    ::freeifaddrs(list);
    return name;
}

// Lists the IPv4 addresses of interfaces that are up, without loopback (127), up to
// kMaxPCAddresses. The result is empty when the system gives no list.
std::vector<DWORD> PCAddresses() {
    std::vector<DWORD> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i && out.size() < kMaxPCAddresses; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        const DWORD a = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        if ((a >> 24) == 127) continue;
        out.push_back(a);
    }
    ::freeifaddrs(list);
    return out;
}

// Accepts a BOOTP request (first byte 1) from Ethernet hardware with 6-byte addresses. The length
// 240 is the fixed header of 236 bytes plus the 4-byte cookie. out may be null for a mere check
// and is left untouched when the result is false.
bool ParseBootRequest(const BYTE* bytes, int count, BootRequest* out) {
    if (!bytes || count < 240 || bytes[0] != 1 || bytes[1] != 1 || bytes[2] != 6) return false;
    if (out) {
        out->transactionId = static_cast<DWORD>(bytes[4]) << 24 | static_cast<DWORD>(bytes[5]) << 16 |
                             static_cast<DWORD>(bytes[6]) << 8 | bytes[7];
        std::memcpy(out->clientHardware, bytes + 28, sizeof out->clientHardware);
    }
    return true;
}

// Builds the answer to one parsed request. The transaction ID and the hardware address are
// returned unchanged, since a client uses them to recognise its own offer. Fields not written stay
// zero from the memset, which also ends the file name copied without its terminator.
void BuildDHCPOffer(DWORD pc, BYTE host, BYTE kind, const BootRequest& request, BYTE (&out)[kDhcpOfferSize]) {
    std::memset(out, 0, sizeof out);
    const DWORD net = pc & 0xFFFFFF00u;
    out[0] = 2;
    out[1] = 1;
    out[2] = 6;
    Put32(out + 4, request.transactionId);
    Put32(out + 16, BoardAddress(pc, host));
    Put32(out + 20, pc);
    std::memcpy(out + 28, request.clientHardware, sizeof request.clientHardware);
    // Kind 1 selects the first boot file, every other value the second.
    const char* file = kind == 1 ? "KV-HYD2x2v-CB.bin" : "KV-Ostrell4x1v-CB.bin";
    std::memcpy(out + 108, file, std::strlen(file));
    static const BYTE kCookie[4] = {99, 130, 83, 99};
    std::memcpy(out + 236, kCookie, 4);
    // The options follow the cookie, starting with message type 2, an offer. They take 62 bytes
    // with the end mark 255, so the buffer needs at least 302.
    BYTE* o = out + 240;
    *o++ = 53;
    *o++ = 1;
    *o++ = 2;
    o = Option32(o, 54, pc);
    o = Option32(o, 1, 0xFFFFFF00u);
    o = Option32(o, 3, net | 154);
    o = Option32(o, 6, net | 254);
    o = Option32(o, 7, pc);
    o = Option32(o, 44, net | 240);
    // Times are in seconds: the lease lasts 172800, two days, and both the renewal and the
    // rebinding time are 86400, one day.
    o = Option32(o, 51, 172800);
    o = Option32(o, 58, 86400);
    o = Option32(o, 59, 86400);
    *o++ = 13;
    *o++ = 2;
    *o++ = 0;
    *o++ = 102;
    *o = 255;
}

// Sends one offer through a socket of its own and closes it on each path. The result is 1 only
// when the whole datagram was handed to the network; it does not tell whether the board received
// it.
BOOL SendDHCPOffer(DWORD pc, BYTE host, BYTE kind, const BootRequest& request) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    auto fail = [fd](const char* what) {
        Trace(std::string("DHCP ") + what + ": " + std::strerror(errno));
        ::close(fd);
        return 0;
    };
    const int on = 1;
    // Without this option the system refuses to send to the broadcast address.
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return fail("broadcast");
    // The offer stays on the network of the PC's address.
    const std::string device = InterfaceOf(pc);
    if (device.empty()) {
        // InterfaceOf reports failure by an empty name only, so an error code is set here for fail
        // to print.
        errno = EADDRNOTAVAIL;
        return fail("interface");
    }
    if (::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, device.c_str(),
                     static_cast<socklen_t>(device.size())) != 0)
        return fail("interface");
    // Binding to the PC's own address and the server port makes the offer carry both as its
    // source. Linux normally grants ports below 1024 only to privileged programs, so this step can
    // fail for an ordinary user.
    const sockaddr_in local = SocketAddress(pc, kDhcpServerPort);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return fail("bind port 67");

    const DWORD board = BoardAddress(pc, host);
    char line[96];
    std::snprintf(line, sizeof line, "DHCP send IP Address %u.%u.%u.%u to  AX11015", board >> 24,
                  (board >> 16) & 0xFF, (board >> 8) & 0xFF, board & 0xFF);
    Trace(line);
    BYTE offer[kDhcpOfferSize];
    BuildDHCPOffer(pc, host, kind, request, offer);
    // Broadcast, because the board does not have the offered address yet.
    const sockaddr_in to = SocketAddress(INADDR_BROADCAST, kDhcpClientPort);
    const ssize_t n = ::sendto(fd, offer, sizeof offer, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
    if (n != static_cast<ssize_t>(sizeof offer)) {
        Trace("DHCP send IP Error");
        return 0;
    }
    return 1;
}

// The socket belongs to the caller and stays open. A null packet, a length of 0 or less, or a
// partial send gives 0.
BOOL SendAX11015Packet(int s, const BYTE* packet, int length, DWORD pc, BYTE host, int port) {
    if (s < 0 || !packet || length <= 0) return 0;
    const sockaddr_in to = SocketAddress(BoardAddress(pc, host), port);
    const ssize_t n = ::sendto(s, packet, static_cast<size_t>(length), 0,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n == length ? 1 : 0;
}

BOOL RevAX11015Ack(int s, WORD block, DWORD pc, BYTE host, int port, int timeoutMs) {
    if (s < 0) return 0;
    // Only the chip's acknowledgement of this very block ends the wait; anything else is dropped and
    // the wait goes on until the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The remaining time is worked out anew in each round, so dropped packets do not extend the
    // wait: with 500 ms and a stray packet after 200, the next poll waits at most 300. A timeout
    // of 0 returns 0 without reading the socket.
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return 0;
        pollfd p{s, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        // A signal that interrupts the wait is not a failure; the loop goes on with the time that
        // is left.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return 0;
        BYTE buffer[1024];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n =
            ::recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        // The buffer is larger than the 4 bytes expected, so a longer datagram shows its greater
        // length and is dropped instead of being cut to fit. A failed receive gives -1 and is
        // dropped by the same test.
        if (n != 4 || ntohl(from.sin_addr.s_addr) != BoardAddress(pc, host) || ntohs(from.sin_port) != port)
            continue;
        // The block number is sent high byte first: bytes 1 and 2 mean block 258. An
        // acknowledgement repeated for an earlier block does not match and is skipped.
        const WORD acked = static_cast<WORD>(buffer[2] << 8 | buffer[3]);
        if (acked != block) continue;
        Trace("RevAX11015Ack OK " + std::to_string(block));
        return 1;
    }
}
