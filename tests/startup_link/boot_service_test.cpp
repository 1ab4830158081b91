// The network-chip boot service: the DHCP offer on the wire, decoded by tshark, and the block
// transfer against a boot loader in the far namespace.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/dhcp_capture.h"
#include "common/temp_dir.h"
#include "netns_pair.h"
#include "startup/ax11015_boot.h"

namespace boot_service_tests {

using dhcp_capture::Dissect;
using dhcp_capture::HaveTshark;
using dhcp_capture::WritePcap;
using netns_test::kPcAddressValue;
using netns_test::NetnsPair;

namespace {

using Bytes = std::vector<uint8_t>;

// The transaction number and the six hardware bytes all differ from each other, so a swapped or
// shifted byte in an offer shows up at once in the comparisons.
BootRequest Request() {
    BootRequest r;
    r.transactionId = 0xCAFEBABE;
    const BYTE mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::memcpy(r.clientHardware, mac, sizeof mac);
    return r;
}

// A UDP socket bound to address:port, receiving broadcasts.
int Bound(const char* address, int port) {
    // A port of 0 leaves the choice to the kernel, which is how the tests on the PC's side get
    // their sending socket.
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &a.sin_addr);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        // On a failed bind the descriptor is already closed, so the caller has only -1 to test and
        // nothing to release.
        return -1;
    }
    return s;
}

// Waits up to timeoutMs for one datagram. A timeout and a poll or receive error both give an empty
// vector, and so would a datagram without bytes. `from` is written only once poll has reported
// something, so after a timeout it keeps the caller's value.
Bytes ReceiveOne(int s, int timeoutMs, sockaddr_in* from = nullptr) {
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return {};
    // Room for far more than the 516 bytes of a block packet; recvfrom cuts a longer datagram down
    // to the buffer without an error.
    Bytes b(2048);
    sockaddr_in f{};
    socklen_t len = sizeof f;
    const ssize_t n = ::recvfrom(s, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&f), &len);
    if (from) *from = f;
    b.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return b;
}

// Reads four bytes with the highest first: C0 A8 0A 4D gives 0xC0A80A4D. The casts come before the
// shifts because a byte of 0x80 or more shifted by 24 would not fit a signed int. The caller must
// make sure that at + 3 lies inside the vector.
uint32_t Get32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

} // namespace

TEST(DhcpOffer, FieldsByOffset) {
    BYTE offer[kDhcpOfferSize];
    BuildDHCPOffer(0xC0A80A05, 77, 1, Request(), offer); // 192.168.10.5
    const Bytes b(offer, offer + kDhcpOfferSize);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[2], 6);
    EXPECT_EQ(Get32(b, 4), 0xCAFEBABE); // the request's transaction
    EXPECT_EQ(Get32(b, 12), 0u);
    EXPECT_EQ(Get32(b, 16), 0xC0A80A4Du); // 192.168.10.77
    EXPECT_EQ(Get32(b, 20), 0xC0A80A05u);
    EXPECT_EQ(b[28], 0x02);
    EXPECT_EQ(b[33], 0x55);
    // The third argument selects the boot file: 1 gives this name, while 0 and 2, tried at the end
    // of the test, both give the other one.
    EXPECT_STREQ(reinterpret_cast<const char*>(offer + 108), "KV-HYD2x2v-CB.bin");
    const Bytes cookie{99, 130, 83, 99};
    EXPECT_EQ(Bytes(b.begin() + 236, b.begin() + 240), cookie);
    // Each option is a tag, a length and that many bytes. Option 51 holds 0, 2, 163, 0, which is
    // 0x0002A300 or 172800 seconds; options 58 and 59 hold 0x00015180, 86400 seconds. Tag 255 ends
    // the list and two zero bytes fill it up.
    const Bytes options{53, 1,   2,   54,  4,   192, 168, 10,  5,   1,  4,   255, 255, 255, 0,   3,
                        4,  192, 168, 10,  154, 6,   4,   192, 168, 10, 254, 7,   4,   192, 168, 10,
                        5,  44,  4,   192, 168, 10,  240, 51,  4,   0,  2,   163, 0,   58,  4,   0,
                        1,  81,  128, 59,  4,   0,   1,   81,  128, 13, 2,   0,   102, 255, 0,   0};
    // The comparison runs to the end of the packet, so it also fixes the size: 240 bytes before
    // the options and 64 of options make 304.
    EXPECT_EQ(Bytes(b.begin() + 240, b.end()), options);

    // The same buffer is filled again, so the string compare also needs the new name to be
    // terminated properly over the old one.
    BuildDHCPOffer(0xC0A80A05, 77, 0, Request(), offer);
    EXPECT_STREQ(reinterpret_cast<const char*>(offer + 108), "KV-Ostrell4x1v-CB.bin");
    BuildDHCPOffer(0xC0A80A05, 77, 2, Request(), offer);
    EXPECT_STREQ(reinterpret_cast<const char*>(offer + 108), "KV-Ostrell4x1v-CB.bin");
}

TEST(DhcpOffer, RequestsAreRecognised) {
    // A request reduced to the bytes the parser is tested on. Bytes 4 to 7 are 01 00 00 09, and
    // the parsed number 0x01000009 shows that they are read highest first.
    Bytes request(300, 0);
    request[0] = 1;
    request[1] = 1;
    request[2] = 6;
    request[4] = 0x01;
    request[7] = 0x09;
    request[28] = 0xAA;
    BootRequest r;
    ASSERT_TRUE(ParseBootRequest(request.data(), static_cast<int>(request.size()), &r));
    EXPECT_EQ(r.transactionId, 0x01000009u);
    EXPECT_EQ(r.clientHardware[0], 0xAA);
    request[0] = 2; // a reply, not a request
    EXPECT_FALSE(ParseBootRequest(request.data(), static_cast<int>(request.size()), &r));
    EXPECT_FALSE(ParseBootRequest(request.data(), 100, &r));
}

// GoogleTest builds a new fixture for each test, so addresses and links that one test adds to its
// pair of namespaces do not reach the next. Where the pair is refused the test is skipped; any
// other failure to build it is an error.
class BootService : public ::testing::Test {
  protected:
    void SetUp() override {
        if (ns.Refused()) GTEST_SKIP() << ns.Why();
        ASSERT_TRUE(ns.Ok()) << ns.Why();
    }
    NetnsPair ns;
};

// The receiver runs in the far namespace (false) and the sender in the PC's (true). The received
// payload is then checked twice: by size and sender here, and field by field through an
// independent decoder.
TEST_F(BootService, TheOfferOnTheWireAsTsharkDecodesIt) {
    Bytes seen;
    sockaddr_in from{};
    std::atomic<bool> listening{false};
    auto join = ns.StartIn(false, [&] {
        const int s = Bound("0.0.0.0", kDhcpClientPort);
        // Set even when the bind failed, since the main thread would otherwise wait forever. In
        // that case `seen` stays empty and the size check reports it.
        listening = true;
        if (s >= 0) {
            seen = ReceiveOne(s, 8000, &from);
            ::close(s);
        }
    });
    // A UDP datagram sent before the receiver is bound is simply lost, so the offer must wait for
    // this flag.
    while (!listening)
        usleep(5000);
    usleep(50000);
    BOOL sent = 0;
    ns.RunIn(true, [&] { sent = SendDHCPOffer(kPcAddressValue, 77, 1, Request()); });
    // `seen` and `from` are written by the other thread without a lock; they may be read only
    // after this join.
    join();
    ASSERT_TRUE(sent);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kDhcpOfferSize));
    EXPECT_EQ(ntohs(from.sin_port), kDhcpServerPort);
    EXPECT_EQ(ntohl(from.sin_addr.s_addr), kPcAddressValue);

    ASSERT_TRUE(HaveTshark()) << "tshark is not installed (cmake/debian-packages.txt)";
    TempDir dir;
    const std::string pcap = dir.path() + "/offer.pcap";
    WritePcap(pcap, kPcAddressValue, seen);
    const std::vector<std::string> fields = {"dhcp.type",
                                             "dhcp.id",
                                             "dhcp.ip.your",
                                             "dhcp.ip.server",
                                             "dhcp.hw.mac_addr",
                                             "dhcp.file",
                                             "dhcp.option.dhcp",
                                             "dhcp.option.dhcp_server_id",
                                             "dhcp.option.subnet_mask",
                                             "dhcp.option.router",
                                             "dhcp.option.domain_name_server",
                                             "dhcp.option.log_server",
                                             "dhcp.option.netbios_over_tcpip_name_server",
                                             "dhcp.option.ip_address_lease_time",
                                             "dhcp.option.renewal_time_value",
                                             "dhcp.option.rebinding_time_value",
                                             "dhcp.option.boot_file_size"};
    auto d = Dissect(pcap, fields);
    EXPECT_EQ(d["dhcp.type"], "2");
    EXPECT_EQ(d["dhcp.id"], "0xcafebabe");
    EXPECT_EQ(d["dhcp.ip.your"], "10.9.0.77");
    EXPECT_EQ(d["dhcp.ip.server"], "10.9.0.1");
    EXPECT_EQ(d["dhcp.hw.mac_addr"], "02:11:22:33:44:55");
    EXPECT_EQ(d["dhcp.file"], "KV-HYD2x2v-CB.bin");
    EXPECT_EQ(d["dhcp.option.dhcp"], "2");
    EXPECT_EQ(d["dhcp.option.dhcp_server_id"], "10.9.0.1");
    EXPECT_EQ(d["dhcp.option.subnet_mask"], "255.255.255.0");
    EXPECT_EQ(d["dhcp.option.router"], "10.9.0.154");
    EXPECT_EQ(d["dhcp.option.domain_name_server"], "10.9.0.254");
    EXPECT_EQ(d["dhcp.option.log_server"], "10.9.0.1");
    EXPECT_EQ(d["dhcp.option.netbios_over_tcpip_name_server"], "10.9.0.240");
    EXPECT_EQ(d["dhcp.option.ip_address_lease_time"], "172800");
    EXPECT_EQ(d["dhcp.option.renewal_time_value"], "86400");
    EXPECT_EQ(d["dhcp.option.rebinding_time_value"], "86400");
    EXPECT_EQ(d["dhcp.option.boot_file_size"], "102");
}

TEST_F(BootService, AnAddressThePcDoesNotHoldIsRefused) {
    // Starts as success, so that only the call itself can turn it into the refusal expected below.
    BOOL sent = 1;
    ns.RunIn(true, [&] { sent = SendDHCPOffer(0x0A090063, 77, 1, Request()); }); // 10.9.0.99
    EXPECT_FALSE(sent);
}

TEST_F(BootService, OnlyTheAcknowledgementOfTheBlockSentEndsTheWait) {
    // Both addresses must exist on the far interface before the thread starts, because a socket
    // can be bound only to an address its namespace holds.
    ASSERT_TRUE(ns.Ip(false, "addr add 10.9.0.77/24 dev b0"));
    ASSERT_TRUE(ns.Ip(false, "addr add 10.9.0.78/24 dev b0"));
    constexpr int kBoardPort = 3000;
    constexpr int kQuickMs = 400; // an ignored datagram leaves the wait running to this deadline
    // What the boot loader sends back for one packet: datagrams from an address and a port (0: its
    // own board port).
    struct Datagram {
        Bytes bytes;
        const char* from = "10.9.0.77";
        int port = 0;
    };
    // `result` is what the wait must return for `block`: 1 when an acknowledgement ended it, 0
    // when the deadline passed.
    struct Case {
        WORD block;
        std::vector<Datagram> answer;
        int result;
    };
    // An acknowledgement is four bytes: 0, 4 and the block number, high byte first. Each case has
    // its own block number, so an answer belonging to one case cannot satisfy the wait of another.
    const std::vector<Case> cases = {
        {7, {{{0, 4, 0, 7}}}, 1},
        {8, {{{0, 4, 0, 7}}, {{0, 4, 0, 8}}}, 1},      // a stale one first: dropped, the right one ends it
        {9, {{{0, 4, 0, 8}}}, 0},                      // only a lower number: no acknowledgement
        {10, {{{0, 4, 0, 11}}}, 0},                    // a higher number
        {11, {{{0, 4, 0, 11, 0}}}, 0},                 // five bytes
        {12, {{{0, 4, 0, 12}, "10.9.0.78"}}, 0},       // another address
        {13, {{{0, 4, 0, 13}, "10.9.0.77", 3001}}, 0}, // another port of the board
        {14, {{{0, 4, 0, 14}, "10.9.0.78"}, {{0, 4, 0, 14}}}, 1},
    };
    std::vector<Bytes> packets;
    std::atomic<bool> ready{false};
    // The two sides move in step: the board's thread answers a case only after its packet has
    // come, and the PC's side sends the next packet only after its wait has ended. Both walk
    // `cases` in the same order.
    auto join = ns.StartIn(false, [&] {
        const int s = Bound("10.9.0.77", kBoardPort);
        ready = true;
        for (const Case& c : cases) {
            sockaddr_in pc{};
            // The PC's socket has a port picked by the kernel, so the answers go to the address
            // and port this packet came from.
            Bytes p = ReceiveOne(s, 8000, &pc);
            // Without a packet for 8 seconds the loop gives up, which leaves `packets` short and
            // fails the count after the join. The five cases that run to the deadline take only
            // 400 ms each and stay far below that.
            if (p.empty()) break;
            packets.push_back(p);
            for (const Datagram& d : c.answer) {
                // Only a datagram from the board's address with port 0 goes out through the socket
                // on port 3000. Others get a short-lived socket, so that their source address or
                // port really differs.
                const bool own = std::strcmp(d.from, "10.9.0.77") == 0 && d.port == 0;
                const int out = own ? s : Bound(d.from, d.port);
                ::sendto(out, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&pc), sizeof pc);
                if (!own) ::close(out);
            }
        }
        ::close(s);
    });
    while (!ready)
        usleep(5000);

    std::vector<int> results, want;
    ns.RunIn(true, [&] {
        const int s = Bound(netns_test::kPcAddress, 0);
        for (const Case& c : cases) {
            want.push_back(c.result);
            // A block packet is 0, 3, the block number with the high byte first, then 512 data
            // bytes, here filled with the low byte of the number.
            Bytes packet{0, 3, static_cast<uint8_t>(c.block >> 8), static_cast<uint8_t>(c.block)};
            packet.resize(4 + 512, static_cast<uint8_t>(c.block));
            if (!SendAX11015Packet(s, packet.data(), static_cast<int>(packet.size()), kPcAddressValue, 77,
                                   kBoardPort)) {
                // -1 is neither of the two expected results, so a failed send cannot pass for a
                // wait that ran out.
                results.push_back(-1);
                continue;
            }
            results.push_back(RevAX11015Ack(s, c.block, kPcAddressValue, 77, kBoardPort, kQuickMs));
        }
        ::close(s);
    });
    join();
    EXPECT_EQ(results, want);
    ASSERT_EQ(packets.size(), cases.size());
    // Entry 1 is the packet of block 8, checked as it arrived: 4 header bytes and 512 data bytes
    // make 516.
    EXPECT_EQ(packets[1][0], 0);
    EXPECT_EQ(packets[1][1], 3);
    EXPECT_EQ(packets[1][3], 8);
    EXPECT_EQ(packets[1].size(), 516u);
}

TEST_F(BootService, TheAddressesOfUpInterfacesWithoutLoopback) {
    ASSERT_TRUE(ns.Ip(true, "addr add 10.9.5.1/24 dev lo"));
    ASSERT_TRUE(ns.Ip(true, "link add q0 type veth peer name q1"));
    ASSERT_TRUE(ns.Ip(true, "addr add 10.9.6.1/24 dev q0")); // q0 stays down
    std::vector<DWORD> seen;
    std::string lo, pair;
    ns.RunIn(true, [&] {
        seen = PCAddresses();
        lo = InterfaceOf(0x0A090501);
        pair = InterfaceOf(kPcAddressValue);
    });
    // Sorted because the order in which interfaces are listed is not part of what is tested;
    // 0x0A090001 comes before 0x0A090501.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<DWORD>{kPcAddressValue, 0x0A090501}));
    EXPECT_EQ(lo, "lo");
    EXPECT_FALSE(pair.empty());
    EXPECT_NE(pair, "lo");

    // Twelve more addresses, .10 to .21, on top of the two already found make 14, more than the
    // list may hold, so the result must stop at kMaxPCAddresses.
    for (int i = 10; i < 22; ++i)
        ASSERT_TRUE(ns.Ip(true, "addr add 10.9.7." + std::to_string(i) + "/24 dev lo"));
    ns.RunIn(true, [&] { seen = PCAddresses(); });
    EXPECT_EQ(seen.size(), kMaxPCAddresses);
}

TEST_F(BootService, NoAcknowledgementWithinSevenSeconds) {
    BOOL r = 1;
    long ms = 0;
    ns.RunIn(true, [&] {
        const int s = Bound(netns_test::kPcAddress, 0);
        const auto t0 = std::chrono::steady_clock::now();
        // No deadline is passed, so the default one applies, and nothing ever sends to this
        // socket.
        r = RevAX11015Ack(s, 1, kPcAddressValue, 77, 3000);
        ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                .count());
        ::close(s);
    });
    EXPECT_FALSE(r);
    // The lower limit allows 100 ms of timer tolerance below seven seconds; the upper one leaves
    // room for a loaded machine.
    EXPECT_GE(ms, 6900);
    EXPECT_LT(ms, 12000);
}

} // namespace boot_service_tests
