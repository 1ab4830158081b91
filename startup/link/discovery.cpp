// UDP discovery of network modules, and the ARP cache flush for the modules about to be contacted.
//
// One thread does the whole search: the reply socket is polled up to the 1.5 s deadline instead of
// being closed under a blocked receive by a second thread.
#include "startup/discovery.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "ctrl_zol/port/udp_socket.h"
#include "moduledb/helpers.h"

// The reply socket of the search under way, -1 otherwise. DiscoverModules sets it once the bind
// has succeeded, and its finish lambda puts -1 back on each return after that.
int G_BroadcastSocket = -1;

namespace {

// Upper limit for the flush: with 501 or more neighbour rows FreeIPTable deletes nothing.
constexpr int kTableRows = 500;
constexpr int kTableBytes = 12028; // row count + 500 rows of 24 bytes, as reserved
constexpr int kRowBytes = 24;

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// One entry of the kernel's table. The address stays in network byte order; the hardware address
// is cut to 8 bytes, and stays all zero when the kernel reports none.
struct NeighbourRow {
    int ifindex = 0;
    in_addr address{};
    BYTE hardware[8] = {};
};

// A netlink route socket; -1 when none could be had.
int OpenRouteSocket() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return -1;
    // Without this time-out a recv with no answer would block the search for good. After 1 s
    // ReadNeighbours gives up with false, and DeleteNeighbour simply returns.
    timeval tv{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The IPv4 neighbour table; false when it could not be read.
bool ReadNeighbours(int fd, std::vector<NeighbourRow>& rows) {
    struct {
        nlmsghdr header;
        ndmsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ndmsg));
    request.header.nlmsg_type = RTM_GETNEIGH;
    // The dump flag asks for the whole table, which comes as a series of messages closed by
    // NLMSG_DONE. One recv may hold only part of them, hence the outer loop.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ndm_family = AF_INET;
    if (::send(fd, &request, request.header.nlmsg_len, 0) < 0) return false;

    std::vector<char> buffer(32768);
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        // A time-out, an error or an empty read makes the whole table unread. Rows gathered so far
        // stay in the vector, so the caller must look at the result before using them.
        if (n <= 0) return false;
        int left = static_cast<int>(n);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(h, left);
             h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type == NLMSG_DONE) return true;
            if (h->nlmsg_type == NLMSG_ERROR) return false;
            if (h->nlmsg_type != RTM_NEWNEIGH) continue;
            auto* nd = static_cast<ndmsg*>(NLMSG_DATA(h));
            if (nd->ndm_family != AF_INET) continue;
            NeighbourRow row;
            row.ifindex = nd->ndm_ifindex;
            bool haveAddress = false;
            // The bytes left for attributes after the ndmsg; RTA_NEXT lowers the count as it
            // steps, and RTA_OK ends the loop when no full attribute remains.
            int attrLeft = static_cast<int>(RTM_PAYLOAD(h));
            for (auto* a =
                     reinterpret_cast<rtattr*>(reinterpret_cast<char*>(nd) + NLMSG_ALIGN(sizeof(ndmsg)));
                 RTA_OK(a, attrLeft); a = RTA_NEXT(a, attrLeft)) {
                const auto len = RTA_PAYLOAD(a);
                if (a->rta_type == NDA_DST && len == sizeof(in_addr)) {
                    std::memcpy(&row.address, RTA_DATA(a), sizeof(in_addr));
                    haveAddress = true;
                } else if (a->rta_type == NDA_LLADDR) {
                    // The attribute's length comes from the kernel and depends on the link type,
                    // so the copy is bounded by the 8 bytes of the row.
                    std::memcpy(row.hardware, RTA_DATA(a), std::min<size_t>(len, sizeof row.hardware));
                }
            }
            // A row without a destination could be neither matched nor deleted, as both go by the
            // address.
            if (haveAddress) rows.push_back(row);
        }
    }
}

// The entry is named by interface index and address, so the same address on another interface
// needs a request of its own. The answer is read after each request so that it does not queue up
// in the socket.
void DeleteNeighbour(int fd, const NeighbourRow& row) {
    struct {
        nlmsghdr header;
        ndmsg body;
        char attributes[RTA_SPACE(sizeof(in_addr))];
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ndmsg));
    request.header.nlmsg_type = RTM_DELNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
    request.header.nlmsg_seq = 2;
    request.body.ndm_family = AF_INET;
    request.body.ndm_ifindex = row.ifindex;
    auto* a =
        reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&request) + NLMSG_ALIGN(request.header.nlmsg_len));
    a->rta_type = NDA_DST;
    a->rta_len = RTA_LENGTH(sizeof(in_addr));
    std::memcpy(RTA_DATA(a), &row.address, sizeof(in_addr));
    // The length first covered header and body only, which is where the attribute had to start;
    // now it takes in the attribute as well: 16 + 12 = 28 bytes, plus 4 + 4 for the address, makes
    // 36.
    request.header.nlmsg_len = NLMSG_ALIGN(request.header.nlmsg_len) + RTA_LENGTH(sizeof(in_addr));
    if (::send(fd, &request, request.header.nlmsg_len, 0) < 0) return;
    char answer[1024];
    ::recv(fd, answer, sizeof answer, 0); // the acknowledgement; a refusal is ignored
}

// Compares in host byte order, the order of the caller's list. Address 0 is refused because unused
// slots of that list hold 0 and would match it.
bool Contacted(const NeighbourRow& row, std::span<const DWORD> addresses) {
    const DWORD address = ntohl(row.address.s_addr);
    return address != 0 && std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

} // namespace

// Removes the ARP entries of the listed addresses so that the next contact resolves them anew. It
// is best effort: without a socket or a complete table it only writes its trace lines.
void FreeIPTable(std::span<const DWORD> addresses) {
    Trace("FreeIPTable");
    const int fd = OpenRouteSocket();
    std::vector<NeighbourRow> rows;
    const bool read = fd >= 0 && ReadNeighbours(fd, rows);
    // Serves the trace only, which shows at least 12028: 10 rows need 4 + 240 = 244 and are traced
    // as 12028, while 502 rows are traced as 12052.
    const int needed = 4 + kRowBytes * static_cast<int>(rows.size());
    Trace("GetIpNetTable nSize" + std::to_string(needed > kTableBytes ? needed : kTableBytes) + " ");
    if (read && static_cast<int>(rows.size()) <= kTableRows) {
        // An entry whose hardware address begins with 0xCD is kept even when its address is
        // listed.
        for (const NeighbourRow& row : rows)
            if (row.hardware[0] != 0xCD && Contacted(row, addresses)) DeleteNeighbour(fd, row);
    }
    if (fd >= 0) ::close(fd);
    Trace("free(pMib) ");
    Trace("free(pMib) OK");
}

// Sends one query from a socket of its own on a port the system picks. The broadcast option has to
// be set first, or the system refuses the send to 255.255.255.255. Returns 1 only when all 7 bytes
// went out.
BOOL SendBroadcast() {
    ctrl_zol::port::UdpSocket s;
    if (!s.Open() || !s.SetBroadcast(true) || !s.Bind("0.0.0.0", 0)) return 0;
    static const char kTag[7] = {'K', 'O', 'R', 'V', 'A', 'N', 'E'};
    return s.SendTo("255.255.255.255", kDiscoveryPort, kTag, sizeof kTag) == static_cast<int>(sizeof kTag);
}

// Only the start of the datagram counts, so longer replies match too. The length is tested before
// each comparison, which keeps a short datagram from matching.
bool IsDiscoveryReply(const BYTE* bytes, int count) {
    if (count >= 7 && std::memcmp(bytes, "KORVANE", 7) == 0) return true;
    return count >= 5 && (std::memcmp(bytes, "KOR8K", 5) == 0 || std::memcmp(bytes, "TEQ8K", 5) == 0);
}

// Appends the modules that answer to linkIP, in host byte order. Slot 0 is not used, the list
// starts at slot 1 and a 0 ends it, so the array needs kDiscoveryMaxAddresses + 1 elements.
// Addresses already there are kept.
DiscoveryResult DiscoverModules(DWORD* linkIP, int listenMs) {
    FreeIPTable({linkIP + 1, kDiscoveryMaxAddresses});
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kDiscoveryNoSocket;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kDiscoveryReplyPort);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // The bind comes before the queries so that a quick reply waits in the socket instead of being
    // lost.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return kDiscoveryNoSocket;
    }
    G_BroadcastSocket = fd;
    auto finish = [fd](DiscoveryResult r) {
        ::close(fd);
        G_BroadcastSocket = -1;
        return r;
    };
    for (int i = 0; i < 3; ++i)
        if (!SendBroadcast()) return finish(kDiscoverySendFailed);

    int stored = 0;
    while (stored < kDiscoveryMaxAddresses && linkIP[stored + 1])
        ++stored;
    // One deadline covers all receives. With a listenMs of 1500 and 400 ms gone, the next poll
    // waits 1100 ms at the longest, so steady traffic cannot stretch the search.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(listenMs);
    for (int attempt = 0; attempt < kDiscoveryMaxReceives; ++attempt) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            // Cancels the loop's increment, so an interrupted poll does not use up one of the
            // receives.
            --attempt;
            continue;
        }
        if (ready <= 0) break;
        BYTE buffer[1024] = {};
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n =
            ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        // A foreign datagram is dropped but counts as one of the kDiscoveryMaxReceives attempts.
        if (n < 0 || !IsDiscoveryReply(buffer, static_cast<int>(n))) continue;
        const DWORD address = ntohl(from.sin_addr.s_addr);
        bool known = false;
        for (int i = 1; i <= 9; ++i)
            if (linkIP[i] == address) known = true;
        // With the list full, replies are still read and dropped until the time or the attempts
        // run out.
        if (known || stored >= kDiscoveryMaxAddresses) continue;
        linkIP[++stored] = address;
    }
    return finish(kDiscoveryDone);
}
