// The AX11015 boot loader's side of the boot service: BOOTREQUEST, read request, acknowledgements.
#include "zolemu/ax11015_chip.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace zolemu {

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// The BOOTP server and client ports, then the TFTP port where a read request is first sent.
constexpr int kServerPort = 67;
constexpr int kClientPort = 68;
constexpr int kFilePort = 69;
// A TFTP data block carrying fewer bytes than this is the last one.
constexpr size_t kBlockData = 512;

sockaddr_in At(const std::string& address, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (address.empty())
        a.sin_addr.s_addr = htonl(INADDR_ANY);
    else
        inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    return a;
}

// A UDP socket bound to address:port (on `device` when given); -1 on failure.
int Bound(const std::string& address, int port, const std::string& device, bool broadcast) {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    // These options must be set before bind to take effect on it.
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Without this option the system refuses to send to 255.255.255.255.
    if (broadcast) ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (!device.empty() && ::setsockopt(s, SOL_SOCKET, SO_BINDTODEVICE, device.c_str(),
                                        static_cast<socklen_t>(device.size())) != 0) {
        ::close(s);
        return -1;
    }
    const sockaddr_in a = At(address, port);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// The send result is dropped; as with any UDP datagram, a loss shows only as a missing answer.
void SendTo(int s, const Bytes& bytes, const sockaddr_in& to) {
    ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// A TFTP acknowledgement is opcode 4 and the block number, high byte first: block 258 gives 0 4 1
// 2.
Bytes Ack(int block) {
    return {0, 4, static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)};
}

} // namespace

// Start opens the sockets and runs the sessions on one worker thread, which shares its results
// with the caller's thread. The mutex guards the fields from why to sessionsDone, and changed
// wakes the waiting calls. The descriptors need no lock because they are set before the worker
// starts and closed after it is joined.
struct Ax11015Chip::Impl {
    explicit Impl(Options o) : options(std::move(o)) {}
    ~Impl() { Stop(); }

    const Options options;
    std::mutex mu;
    std::condition_variable changed;
    std::string why;
    // For each block number, the actions for its first, second and later receipts, used together
    // with the counts in receipts.
    std::map<int, std::vector<AckAction>> actions;
    std::map<int, int> receipts;
    int requestsSent = 0;
    std::vector<ChipDatagram> replies, blocks;
    Bytes image;
    int requestPort = 0;
    int sessionsDone = 0;

    int bootFd = -1, fileFd = -1, otherFd = -1;
    std::atomic<bool> stop{false};
    std::thread worker;

    // Must not be called while a worker is running, since assigning to a joinable thread ends the
    // program. After Stop it can run again, but the image, counts and recorded datagrams carry
    // over.
    bool Start() {
        bootFd = Bound("", kClientPort, options.device, true);
        const std::string from = options.requestFrom.empty() ? options.address : options.requestFrom;
        fileFd = Bound(from, options.requestPort, "", false);
        // Port 0 lets the system choose. A failure here does not stop the start; the OtherAddress
        // action then sends nothing.
        otherFd = Bound(options.otherAddress, 0, "", false);
        if (bootFd < 0 || fileFd < 0) {
            std::lock_guard lock(mu);
            why = std::string("chip sockets: ") + std::strerror(errno);
            Close();
            return false;
        }
        // Reads the port back, because a configured port of 0 is replaced by one the system picks.
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(fileFd, reinterpret_cast<sockaddr*>(&a), &len);
        {
            std::lock_guard lock(mu);
            requestPort = options.sendFileRequest ? ntohs(a.sin_port) : 0;
        }
        stop = false;
        worker = std::thread([this] { Run(); });
        return true;
    }

    // The order matters: the worker uses the sockets until it is joined, so they are closed last.
    // Its receives wait at most 20 ms, so it soon sees the flag. A second call finds nothing left
    // to do.
    void Stop() {
        stop = true;
        if (worker.joinable()) worker.join();
        Close();
    }

    void Close() {
        for (int* fd : {&bootFd, &fileFd, &otherFd})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    // Builds a BOOTP request: operation 1, Ethernet with 6-byte addresses, the transaction id high
    // byte first at offset 4 and the hardware address at 28. At 236 come the four cookie bytes,
    // option 53 with value 1 (discover) and the end mark.
    Bytes BootRequest() const {
        Bytes b(300, 0);
        b[0] = 1;
        b[1] = 1;
        b[2] = 6;
        for (int i = 0; i < 4; ++i)
            b[4 + i] = static_cast<uint8_t>(options.transactionId >> (24 - 8 * i));
        std::copy(options.mac.begin(), options.mac.end(), b.begin() + 28);
        const uint8_t tail[] = {99, 130, 83, 99, 53, 1, 1, 255};
        std::copy(std::begin(tail), std::end(tail), b.begin() + 236);
        return b;
    }

    // One datagram waiting on fd within ms, or nothing.
    static bool Receive(int fd, int ms, ChipDatagram* out) {
        pollfd p{fd, POLLIN, 0};
        // A wait of 0 only looks whether something is queued; time-outs and errors both count as
        // nothing.
        if (::poll(&p, 1, ms) <= 0) return false;
        // Longer datagrams are cut to this size.
        Bytes b(2048);
        sockaddr_in f{};
        socklen_t len = sizeof f;
        const ssize_t n = ::recvfrom(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&f), &len);
        if (n < 0) return false;
        b.resize(static_cast<size_t>(n));
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &f.sin_addr, text, sizeof text);
        *out = {std::move(b), text, ntohs(f.sin_port)};
        return true;
    }

    // Asks until a reply names the server; false when stopped.
    bool AwaitReply(uint32_t* server) {
        // Already due, so the first request goes out at once and later ones follow at the set
        // interval.
        auto next = Clock::now();
        while (!stop) {
            if (Clock::now() >= next) {
                SendTo(bootFd, BootRequest(), At("255.255.255.255", kServerPort));
                std::lock_guard lock(mu);
                ++requestsSent;
                next = Clock::now() + std::chrono::milliseconds(options.requestEveryMs);
            }
            ChipDatagram d;
            if (!Receive(bootFd, 20, &d)) continue;
            const Bytes& b = d.bytes;
            // 240 bytes cover the fixed BOOTP part and the cookie, so the offsets read below
            // exist; operation 2 marks a reply.
            if (b.size() < 240 || b[0] != 2) continue;
            // Both numbers are sent high byte first. The server address is at offsets 20 to 23: C0
            // A8 01 02 gives 0xC0A80102.
            const uint32_t xid = uint32_t(b[4]) << 24 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 8 | b[7];
            if (xid != options.transactionId) continue;
            *server = uint32_t(b[20]) << 24 | uint32_t(b[21]) << 16 | uint32_t(b[22]) << 8 | b[23];
            std::lock_guard lock(mu);
            // b refers into d, so every field has to be read before this move.
            replies.push_back(std::move(d));
            changed.notify_all();
            return true;
        }
        return false;
    }

    // Each receipt of a block uses up one action; after the list ends the answer is a plain Ack.
    // With the list {Skip}, the first receipt is ignored and the repeat is acknowledged.
    AckAction ActionFor(int block) {
        std::lock_guard lock(mu);
        const int n = receipts[block]++;
        const auto it = actions.find(block);
        if (it == actions.end() || n >= static_cast<int>(it->second.size())) return AckAction::Ack;
        return it->second[static_cast<size_t>(n)];
    }

    // Blocks until the image is complete or the server falls silent.
    void Transfer() {
        auto last = Clock::now();
        while (!stop && Clock::now() - last < std::chrono::milliseconds(options.sessionIdleMs)) {
            ChipDatagram reply;
            // Collects repeated boot replies without waiting, so the file blocks are not held up.
            // They do not extend the idle time.
            if (Receive(bootFd, 0, &reply) && reply.bytes.size() >= 240 && reply.bytes[0] == 2) {
                std::lock_guard lock(mu);
                replies.push_back(std::move(reply));
            }
            ChipDatagram d;
            if (!Receive(fileFd, 20, &d)) continue;
            last = Clock::now();
            const Bytes b = d.bytes;
            // Acknowledgements go to the port the block came from, because a TFTP server answers
            // from a port other than 69.
            const sockaddr_in server = At(d.from, d.fromPort);
            {
                std::lock_guard lock(mu);
                // Recorded before the checks below, so repeated and malformed datagrams are kept
                // too.
                blocks.push_back(d);
                changed.notify_all();
            }
            if (b.size() < 4 || b[0] != 0 || b[1] != 3) continue;
            const int block = b[2] << 8 | b[3];
            // Numbering starts at 1; block 0 would give an offset before the start of the image.
            if (block == 0) continue;
            const size_t data = b.size() - 4;
            {
                std::lock_guard lock(mu);
                // Placed by number, so block 3 starts at 1024 and a repeat overwrites the same
                // bytes. Blocks that were passed over leave zeros.
                const size_t at = static_cast<size_t>(block - 1) * kBlockData;
                if (image.size() < at + data) image.resize(at + data);
                std::copy(b.begin() + 4, b.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
            }
            const AckAction action = ActionFor(block);
            switch (action) {
            case AckAction::Ack:
                SendTo(fileFd, Ack(block), server);
                break;
            case AckAction::Skip:
                break;
            case AckAction::Lower:
                SendTo(fileFd, Ack(block - 1), server);
                break;
            case AckAction::StaleThenAck:
                SendTo(fileFd, Ack(block - 1), server);
                SendTo(fileFd, Ack(block), server);
                break;
            case AckAction::OtherAddress:
                if (otherFd >= 0) SendTo(otherFd, Ack(block), server);
                break;
            }
            // A short block ends the transfer, unless it was skipped: the loop then stays to
            // receive it again. A file that is an exact multiple of 512 bytes ends with an empty
            // block.
            if (data < kBlockData && action != AckAction::Skip) return;
        }
    }

    // A session counts as done even if its transfer ended through silence; one stopped while
    // waiting for a reply does not count.
    void Run() {
        for (int session = 0; session < options.sessions && !stop; ++session) {
            uint32_t server = 0;
            if (!AwaitReply(&server)) break;
            if (options.sendFileRequest) {
                // The read request is opcode 1, the file name, a zero, the mode "octet" and
                // another zero.
                Bytes rrq{0, 1};
                rrq.insert(rrq.end(), options.fileName.begin(), options.fileName.end());
                rrq.push_back(0);
                for (char c : std::string("octet"))
                    rrq.push_back(static_cast<uint8_t>(c));
                rrq.push_back(0);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(kFilePort);
                // AwaitReply built the address in host order, so it is turned back into network
                // order here.
                to.sin_addr.s_addr = htonl(server);
                // Sent from fileFd, so the server's blocks come back to the socket that Transfer
                // reads.
                SendTo(fileFd, rrq, to);
                Transfer();
            }
            std::lock_guard lock(mu);
            ++sessionsDone;
            changed.notify_all();
        }
    }
};

Ax11015Chip::Ax11015Chip(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Defined here, where Impl is complete, as unique_ptr requires; destroying Impl stops and joins
// the worker.
Ax11015Chip::~Ax11015Chip() = default;

bool Ax11015Chip::Start() {
    return impl_->Start();
}
void Ax11015Chip::Stop() {
    impl_->Stop();
}
std::string Ax11015Chip::Why() const {
    std::lock_guard lock(impl_->mu);
    return impl_->why;
}
// Replaces the block's list but not its receipt count, so set it before the block first arrives.
void Ax11015Chip::SetAckActions(int block, std::vector<AckAction> actions) {
    std::lock_guard lock(impl_->mu);
    impl_->actions[block] = std::move(actions);
}
int Ax11015Chip::BootRequestsSent() {
    std::lock_guard lock(impl_->mu);
    return impl_->requestsSent;
}
// Returns a copy made under the lock, so the caller can keep it while the worker adds more.
std::vector<ChipDatagram> Ax11015Chip::Replies() {
    std::lock_guard lock(impl_->mu);
    return impl_->replies;
}
std::vector<ChipDatagram> Ax11015Chip::Blocks() {
    std::lock_guard lock(impl_->mu);
    return impl_->blocks;
}
std::vector<uint8_t> Ax11015Chip::Image() {
    std::lock_guard lock(impl_->mu);
    return impl_->image;
}
// Gives 0 before a successful Start and when no file request is to be sent.
int Ax11015Chip::RequestPort() {
    std::lock_guard lock(impl_->mu);
    return impl_->requestPort;
}
// Waits for the total since construction to reach n, not for n further sessions; false means the
// time ran out.
bool Ax11015Chip::WaitSessions(int n, int timeoutMs) {
    std::unique_lock lock(impl_->mu);
    return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return impl_->sessionsDone >= n; });
}
// Returns true at once if a reply was recorded earlier.
bool Ax11015Chip::WaitReply(int timeoutMs) {
    std::unique_lock lock(impl_->mu);
    return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return !impl_->replies.empty(); });
}

} // namespace zolemu
