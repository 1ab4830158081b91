#include "zolemu/s_command_device.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "frame_parser.h"
#include "posix_io.h"

namespace zolemu {

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

FrameParser SOnlyParser() {
    FrameParser parser(kChannelSerial);
    parser.SetSCommands(FrameParser::SFrames::Only);
    return parser;
}

struct Pending {
    Clock::time_point due;
    Bytes bytes;
};

} // namespace

Bytes SReplyBytes(uint8_t status, const Bytes& data) {
    const size_t length = data.size() + 5;
    Bytes r(length + 2, 0);
    r[0] = static_cast<uint8_t>(length & 0xFF);
    r[1] = static_cast<uint8_t>(length >> 8);
    std::copy(data.begin(), data.end(), r.begin() + 2);
    const uint8_t ack[5] = {0x00, 0xFF, 0x5A, 0xA5, status};
    std::copy(ack, ack + 5, r.end() - 5);
    return r;
}

struct SCommandDevice::Impl {
    std::mutex mu;
    std::condition_variable cv;
    uint8_t status = 1;
    Handler handler;
    std::vector<SCommand> commands;
    Bytes received;
    bool stop = false;

    // I/O thread only.
    int lineFd = -1;
    int slaveFd = -1;
    int wakeFd = -1;
    std::thread thread;
    FrameParser parser = SOnlyParser();
    std::deque<Pending> out;

    ~Impl() { Shutdown(); }

    void Shutdown() {
        {
            std::lock_guard lock(mu);
            stop = true;
        }
        if (wakeFd >= 0) Wake(wakeFd);
        if (thread.joinable()) thread.join();
        for (int* fd : {&lineFd, &slaveFd, &wakeFd})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
    }

    void Schedule(Bytes bytes, int delayMs) {
        if (bytes.empty()) return;
        Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
        if (!out.empty()) due = std::max(due, out.back().due);
        out.push_back({due, std::move(bytes)});
    }

    void Answer(const SReply& r) {
        if (r.split == 0 || r.split >= r.bytes.size()) {
            Schedule(r.bytes, r.delayMs);
            return;
        }
        const auto cut = r.bytes.begin() + static_cast<std::ptrdiff_t>(r.split);
        Schedule(Bytes(r.bytes.begin(), cut), r.delayMs);
        Schedule(Bytes(cut, r.bytes.end()), r.gapMs);
    }

    // Answers every whole s-command frame the bytes complete; bytes that begin none are skipped.
    void Cut(const uint8_t* bytes, size_t count) {
        for (const ReceivedFrame& f : parser.Feed(bytes, count)) {
            if (!f.valid) continue;
            SCommand c;
            c.raw = f.raw;
            c.id = f.id;
            c.n = static_cast<uint16_t>(f.data.size());
            c.code = f.data[0];
            c.params.assign(f.data.begin() + 1, f.data.end());
            Handler h;
            uint8_t st = 1;
            {
                std::lock_guard lock(mu);
                commands.push_back(c);
                cv.notify_all();
                h = handler;
                st = status;
            }
            std::optional<SReply> r = h ? h(c) : std::nullopt;
            Answer(r ? *r : SReply{SReplyBytes(st), 0, 0, 0});
        }
    }

    void Flush() {
        const auto now = Clock::now();
        while (!out.empty() && out.front().due <= now) {
            Pending& p = out.front();
            const ssize_t n = ::write(lineFd, p.bytes.data(), p.bytes.size());
            if (n <= 0) return;
            p.bytes.erase(p.bytes.begin(), p.bytes.begin() + n);
            if (!p.bytes.empty()) return;
            out.pop_front();
        }
    }

    void Loop() {
        uint8_t buf[4096];
        for (;;) {
            {
                std::lock_guard lock(mu);
                if (stop) return;
            }
            Flush();
            int timeout = 50;
            if (!out.empty()) {
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(out.front().due - Clock::now())
                        .count();
                timeout = std::clamp<int>(static_cast<int>(ms) + 1, 0, 50);
            }
            pollfd p[2] = {{wakeFd, POLLIN, 0}, {lineFd, POLLIN, 0}};
            if (poll(p, 2, timeout) < 0 && errno != EINTR) return;
            if (p[0].revents & POLLIN) DrainWake(wakeFd);
            if (p[1].revents & POLLIN) {
                const ssize_t got = ::read(lineFd, buf, sizeof buf);
                if (got > 0) {
                    {
                        std::lock_guard lock(mu);
                        received.insert(received.end(), buf, buf + got);
                        cv.notify_all();
                    }
                    Cut(buf, static_cast<size_t>(got));
                }
            }
        }
    }
};

SCommandDevice::SCommandDevice() : impl_(std::make_unique<Impl>()) {}

SCommandDevice::~SCommandDevice() {
    Stop();
}

std::string SCommandDevice::OpenSerial() {
    if (impl_->thread.joinable()) return "";
    std::string path;
    const int fd = OpenPtyMaster(path);
    if (fd < 0) return "";
    impl_->lineFd = fd;
    impl_->slaveFd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    impl_->wakeFd = MakeWakeFd();
    if (impl_->wakeFd < 0) return "";
    impl_->thread = std::thread([this] { impl_->Loop(); });
    return path;
}

void SCommandDevice::Stop() {
    impl_->Shutdown();
}

void SCommandDevice::SetStatus(uint8_t status) {
    std::lock_guard lock(impl_->mu);
    impl_->status = status;
}

void SCommandDevice::SetHandler(Handler handler) {
    std::lock_guard lock(impl_->mu);
    impl_->handler = std::move(handler);
}

std::vector<SCommand> SCommandDevice::Commands() {
    std::lock_guard lock(impl_->mu);
    return impl_->commands;
}

std::vector<uint8_t> SCommandDevice::Received() {
    std::lock_guard lock(impl_->mu);
    return impl_->received;
}

bool SCommandDevice::WaitCommands(size_t n, int timeoutMs) {
    std::unique_lock lock(impl_->mu);
    return impl_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return impl_->commands.size() >= n; });
}

bool SCommandDevice::WaitBytes(size_t n, int timeoutMs) {
    std::unique_lock lock(impl_->mu);
    return impl_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return impl_->received.size() >= n; });
}

void SCommandDevice::ClearRecords() {
    std::lock_guard lock(impl_->mu);
    impl_->commands.clear();
    impl_->received.clear();
}

} // namespace zolemu
