// The broadcast search inside a pair of namespaces: what goes out, what is kept from the replies.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "netns_pair.h"
#include "startup/discovery.h"

namespace discovery_tests {

using netns_test::NetnsPair;

namespace {

// One emulated module: the address it answers from and the exact bytes it sends.
struct Responder {
    std::string address;
    std::string payload;
    bool everyDatagram = false; // answer each discovery datagram, not only the first
};

// One datagram as the modules' side received it, with the destination address it was sent to, so
// that a test can tell a broadcast from a directed send.
struct Seen {
    std::string payload;
    std::string destination;
    int port = 0;
};

// The modules' side: listens on 60528 and answers from each responder's own address.
class FarModules {
  public:
    // The addresses are added before the thread starts because Answer binds to them. The
    // constructor then waits up to 2 seconds (200 steps of 10 ms) for the listening socket, so
    // that a search started right afterwards does not lose its first datagram.
    FarModules(NetnsPair& ns, std::vector<Responder> responders) : m_responders(std::move(responders)) {
        for (const Responder& r : m_responders)
            ns.Ip(false, "addr add " + r.address + "/24 dev b0");
        m_join = ns.StartIn(false, [this] { Serve(); });
        for (int i = 0; i < 200 && !m_ready; ++i)
            usleep(10000);
    }
    // The thread uses the members, so it must have ended before they are destroyed. Its poll of 20
    // ms bounds how long it takes to see the flag.
    ~FarModules() {
        m_stop = true;
        m_join();
    }
    // Returns a copy under the lock, since the thread may still be appending while a test looks at
    // the list.
    std::vector<Seen> Datagrams() {
        std::lock_guard lk(m_mu);
        return m_seen;
    }

  private:
    void Serve() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(kDiscoveryPort);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            // Also set on failure, so the constructor does not sit out its full wait; the tests
            // then see no datagrams and no replies.
            m_ready = true;
            return;
        }
        m_ready = true;
        int count = 0;
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            // The short timeout is there to look at m_stop again regularly; a blocking receive
            // would keep the destructor waiting.
            if (::poll(&p, 1, 20) <= 0) continue;
            char data[2048];
            char control[256];
            sockaddr_in from{};
            iovec io{data, sizeof data};
            msghdr m{};
            m.msg_name = &from;
            m.msg_namelen = sizeof from;
            m.msg_iov = &io;
            m.msg_iovlen = 1;
            // recvfrom would give only the sender. The destination of a datagram arrives as
            // ancillary data, which IP_PKTINFO switches on and which needs this separate buffer.
            m.msg_control = control;
            m.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(fd, &m, 0);
            if (n < 0) continue;
            Seen s;
            s.payload.assign(data, static_cast<size_t>(n));
            for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                    const auto* info = reinterpret_cast<const in_pktinfo*>(CMSG_DATA(c));
                    char text[INET_ADDRSTRLEN];
                    inet_ntop(AF_INET, &info->ipi_addr, text, sizeof text);
                    s.destination = text;
                }
            s.port = kDiscoveryPort;
            {
                // The lock covers only the append, so a test reading the list is not held up while
                // the replies go out.
                std::lock_guard lk(m_mu);
                m_seen.push_back(s);
            }
            ++count;
            // Replies leave in the order of the list, and the tests rely on this for the arrival
            // order. The first datagram is answered by every responder, later ones only by those
            // with everyDatagram set.
            for (const Responder& r : m_responders)
                if (count == 1 || r.everyDatagram) Answer(r, from);
        }
        ::close(fd);
    }

    // Binds to the responder's own address before sending, because the search identifies a module
    // by the source address of its reply.
    static void Answer(const Responder& r, const sockaddr_in& pc) {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, r.address.c_str(), &local.sin_addr);
        ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in to = pc;
        // The reply goes to the PC's address but to the fixed reply port, whatever port the search
        // was sent from.
        to.sin_port = htons(kDiscoveryReplyPort);
        ::sendto(s, r.payload.data(), r.payload.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ::close(s);
    }

    std::vector<Responder> m_responders;
    std::function<void()> m_join;
    std::atomic<bool> m_ready{false}, m_stop{false};
    std::mutex m_mu;
    std::vector<Seen> m_seen;
};

DWORD Host(const std::string& dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted.c_str(), &a);
    return ntohl(a.s_addr);
}

// Every test gets fresh namespaces and a zeroed linkIP. Searches within one test share linkIP, so
// what is in it beforehand is input to the search as well as its result.
class Discovery : public ::testing::Test {
  protected:
    void SetUp() override {
        if (ns.Refused()) GTEST_SKIP() << ns.Why();
        ASSERT_TRUE(ns.Ok()) << ns.Why();
    }
    // One search from the PC's namespace; its duration in ms.
    long Search(DiscoveryResult* result) {
        // A steady clock, so that a change of the system time during the search cannot distort the
        // measured duration.
        const auto t0 = std::chrono::steady_clock::now();
        ns.RunIn(true, [&] { *result = DiscoverModules(linkIP); });
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    NetnsPair ns;
    DWORD linkIP[15] = {};
};

} // namespace

TEST_F(Discovery, ThreeTagsGoOutAndTaggedRepliesAreKeptOnceInArrivalOrder) {
    FarModules far(ns, {
                           {"10.9.0.20", "KORVANE", true}, // answers all three: stored once
                           {"10.9.0.21", "KOR8K", false},
                           {"10.9.0.22", "KORV", false}, // first letters only: ignored
                           {"10.9.0.23", "TEQ8K", false},
                           {"10.9.0.24", "KORVANE and more", false},
                           {"10.9.0.25", "HELLO", false},
                       });
    // Starts as a failure value, so that only the search itself can produce kDiscoveryDone.
    DiscoveryResult r = kDiscoveryNoSocket;
    const long ms = Search(&r);
    ASSERT_EQ(r, kDiscoveryDone);
    // The replies arrive almost at once, yet the search must still run its full time of about 1.5
    // seconds, because later modules could answer.
    EXPECT_GE(ms, 1400);
    EXPECT_LT(ms, 6000);

    const auto seen = far.Datagrams();
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.payload, "KORVANE"); // 7 bytes, no terminating zero
        EXPECT_EQ(s.destination, "255.255.255.255");
    }
    EXPECT_EQ(linkIP[0], 0u);
    // Results start at slot 1, and ignored replies leave no gap: .22 is dropped, so .23 follows
    // .21 directly in slot 3.
    EXPECT_EQ(linkIP[1], Host("10.9.0.20"));
    EXPECT_EQ(linkIP[1], 0x0A090014u); // first octet in the high byte
    EXPECT_EQ(linkIP[2], Host("10.9.0.21"));
    EXPECT_EQ(linkIP[3], Host("10.9.0.23"));
    EXPECT_EQ(linkIP[4], Host("10.9.0.24"));
    for (int i = 5; i < 15; ++i)
        EXPECT_EQ(linkIP[i], 0u) << i;
}

TEST_F(Discovery, ThirtyModulesGiveTheFirstTenAddresses) {
    std::vector<Responder> modules;
    // Addresses .100 to .129, each answering once. Slot i must therefore hold .(99 + i): .100 in
    // slot 1 up to .109 in slot 10, with the other twenty replies dropped.
    for (int i = 0; i < 30; ++i)
        modules.push_back({"10.9.0." + std::to_string(100 + i), "KOR8K", false});
    FarModules far(ns, modules);
    DiscoveryResult r = kDiscoveryNoSocket;
    Search(&r);
    ASSERT_EQ(r, kDiscoveryDone);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(linkIP[i], Host("10.9.0." + std::to_string(99 + i))) << i;
    for (int i = 11; i < 15; ++i)
        EXPECT_EQ(linkIP[i], 0u);
}

TEST_F(Discovery, NoAnswerTakesAboutOneAndAHalfSecondsAndFindsNothing) {
    FarModules far(ns, {});
    DiscoveryResult r = kDiscoveryNoSocket;
    const long ms = Search(&r);
    EXPECT_EQ(r, kDiscoveryDone);
    EXPECT_GE(ms, 1400);
    EXPECT_LT(ms, 6000);
    EXPECT_EQ(linkIP[1], 0u);
    // Three datagrams go out even when nobody answers, so the number sent does not depend on
    // replies.
    EXPECT_EQ(far.Datagrams().size(), 3u);
}

TEST_F(Discovery, ABusyReplyPortEndsTheSearchAndNoRouteFailsTheSend) {
    // Port 60102 taken in the PC's namespace.
    DiscoveryResult r = kDiscoveryDone;
    // The socket that occupies the port must be opened inside this call, as ports are separate for
    // each namespace, and it must stay open until the search has returned.
    ns.RunIn(true, [&] {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(kDiscoveryReplyPort);
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        r = DiscoverModules(linkIP);
        ::close(s);
    });
    EXPECT_EQ(r, kDiscoveryNoSocket);
    // Without a route for the broadcast the datagrams cannot be sent.
    ASSERT_TRUE(ns.Ip(true, "route del default dev a0"));
    // Taking the link down also removes the route of its own subnet, so no path is left for the
    // broadcast.
    ASSERT_TRUE(ns.Ip(true, "link set a0 down"));
    ns.RunIn(true, [&] { r = DiscoverModules(linkIP); });
    EXPECT_EQ(r, kDiscoverySendFailed);
}

// A reply counts when it begins with a whole tag: "KORVANEx" passes, while "TEQ8" is one character
// short and "korvane" differs in case.
TEST(DiscoveryTags, OnlyTheThreeTagsCount) {
    struct Case {
        std::string bytes;
        bool accepted;
    } cases[] = {{"KORVANE", true}, {"KORVANEx", true}, {"KOR8K", true},    {"TEQ8K", true},
                 {"TEQ8", false},   {"KORV", false},    {"korvane", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(
            IsDiscoveryReply(reinterpret_cast<const BYTE*>(c.bytes.data()), static_cast<int>(c.bytes.size())),
            c.accepted)
            << c.bytes;
}

// The ARP cache flush, only ever inside the PC's namespace: the entries of the addresses about to be
// contacted go (on every interface), those of hardware 0xCD and of every other address stay.
TEST_F(Discovery, FlushRemovesOnlyTheEntriesOfTheAddressesContacted) {
    // A second interface lets the same address have an entry on two links, which shows that the
    // flush is not tied to one device.
    ASSERT_TRUE(ns.Ip(true, "link add c0 type veth peer name c1"));
    ASSERT_TRUE(ns.Ip(true, "link set c0 up"));
    // The entries cover the separate reasons to go or stay: .50 is contacted and on two
    // interfaces, .51 is contacted but its hardware address starts with cd, and .52 to .54 are not
    // contacted and differ in state, hardware and interface.
    ASSERT_TRUE(ns.Ip(true, "neigh add 10.9.0.50 lladdr 02:00:00:00:00:50 dev a0 nud permanent"));
    ASSERT_TRUE(ns.Ip(true, "neigh add 10.9.0.50 lladdr 02:00:00:00:01:50 dev c0 nud permanent"));
    ASSERT_TRUE(ns.Ip(true, "neigh add 10.9.0.51 lladdr cd:00:00:00:00:51 dev a0 nud permanent"));
    ASSERT_TRUE(ns.Ip(true, "neigh add 10.9.0.52 lladdr 00:11:22:33:44:52 dev a0 nud stale"));
    ASSERT_TRUE(ns.Ip(true, "neigh add 10.9.0.53 lladdr cd:ff:ff:ff:ff:53 dev a0 nud reachable"));
    ASSERT_TRUE(ns.Ip(true, "neigh add 10.9.0.54 lladdr 02:00:00:00:00:54 dev c0 nud reachable"));
    const DWORD contacted[] = {0x0A090032, 0, 0x0A090033, 0x0A090037}; // .50, none, .51, .55 (no entry)
    const auto has = [&](const std::string& entry) {
        return ns.IpOutput(true, "neigh show").find(entry) != std::string::npos;
    };

    // Without the privilege to change the table nothing changes.
    ns.RunIn(true, [&] {
        // Drops root for this thread alone (the raw call does not reach the other threads).
        ASSERT_EQ(::syscall(SYS_setresuid, 65534, 65534, 65534), 0);
        FreeIPTable(contacted);
    });
    EXPECT_TRUE(has("10.9.0.50 dev a0 ")) << ns.IpOutput(true, "neigh show");
    EXPECT_TRUE(has("10.9.0.50 dev c0 ")) << ns.IpOutput(true, "neigh show");

    // No address to contact: nothing goes.
    ns.RunIn(true, [] { FreeIPTable({}); });
    EXPECT_TRUE(has("10.9.0.50 dev a0 ")) << ns.IpOutput(true, "neigh show");

    ns.RunIn(true, [&] { FreeIPTable(contacted); });
    const std::string table = ns.IpOutput(true, "neigh show");
    // No device is named here, so an entry left on either a0 or c0 fails the check.
    EXPECT_FALSE(has("10.9.0.50 ")) << table;
    for (const char* kept :
         {"10.9.0.51 dev a0 ", "10.9.0.52 dev a0 ", "10.9.0.53 dev a0 ", "10.9.0.54 dev c0 "})
        EXPECT_TRUE(has(kept)) << kept << " in\n" << table;
}

// The search flushes only what it already holds: the entries of addresses it has not been given stay.
TEST_F(Discovery, TheSearchLeavesTheEntriesOfOtherAddresses) {
    ASSERT_TRUE(ns.Ip(true, "neigh add 10.9.0.60 lladdr 02:00:00:00:00:60 dev a0 nud permanent"));
    ASSERT_TRUE(ns.Ip(true, "neigh add 10.9.0.61 lladdr 02:00:00:00:00:61 dev a0 nud permanent"));
    // 0x3D is 61. With this address in slot 1 before the search, its entry must go, while .60,
    // which is in no slot, keeps its entry although it is equally permanent.
    linkIP[1] = 0x0A09003D; // .61, found before
    DiscoveryResult r = kDiscoveryNoSocket;
    Search(&r);
    EXPECT_EQ(r, kDiscoveryDone);
    const std::string table = ns.IpOutput(true, "neigh show");
    EXPECT_NE(table.find("10.9.0.60 "), std::string::npos) << table;
    EXPECT_EQ(table.find("10.9.0.61 "), std::string::npos) << table;
}

} // namespace discovery_tests
