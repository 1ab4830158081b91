// The I/O thread: one poll() over the listeners, the links, the pseudo-terminal and a wake-up fd.
#include "emulator_impl.h"
#include "posix_io.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zolemu {

namespace {

constexpr auto kHangUpRecheck = std::chrono::milliseconds(20);
constexpr size_t kAnswerSize = 5;
constexpr int kAutoAttempts = 64;

} // namespace

Emulator::Impl::Impl(Options o) : options(std::move(o)), wakeFd(MakeWakeFd()) {}

void Emulator::Impl::EnsureLoop() {
    std::lock_guard life(lifeMu);
    {
        std::lock_guard lk(taskMu);
        if (loopActive) return;
    }
    if (thread.joinable()) thread.join(); // a loop told to stop from its own handler
    {
        std::lock_guard lk(taskMu);
        loopActive = true;
        stopRequested = false;
    }
    thread = std::thread([this] { Loop(); });
}

void Emulator::Impl::RunOnLoop(const std::function<void()>& task) {
    if (loopId.load(std::memory_order_acquire) == std::this_thread::get_id()) {
        task();
        return;
    }
    std::unique_lock lk(taskMu);
    if (!loopActive) {
        task(); // no I/O thread: the caller owns the state, serialised by taskMu
        return;
    }
    tasks.push_back(&task);
    const uint64_t ticket = ++tasksPosted;
    Wake(wakeFd);
    taskCv.wait(lk, [&] { return tasksDone >= ticket; });
}

void Emulator::Impl::RunTasks() {
    std::unique_lock lk(taskMu);
    while (!tasks.empty()) {
        auto* task = tasks.front();
        tasks.pop_front();
        lk.unlock();
        (*task)();
        lk.lock();
        ++tasksDone;
        taskCv.notify_all();
    }
}

bool Emulator::Impl::Listen() {
    if (dataListener >= 0) return true; // already listening
    const bool automatic = options.address == "auto";
    for (int attempt = 0; attempt < (automatic ? kAutoAttempts : 1); ++attempt) {
        const std::string addr = automatic ? RandomLoopbackAddress(rng) : options.address;
        const int data = ListenTcp(addr, options.dataPort);
        if (data < 0) {
            if (errno == EADDRINUSE) continue;
            return false;
        }
        const int check = ListenTcp(addr, options.checkPort);
        if (check < 0) {
            const int err = errno;
            close(data);
            if (err == EADDRINUSE) continue;
            return false;
        }
        dataListener = data;
        checkListener = check;
        std::lock_guard lk(mu);
        address = addr;
        return true;
    }
    return false;
}

void Emulator::Impl::CloseAll() {
    for (auto& link : links)
        CloseLink(link, false);
    Sweep();
    serial = nullptr;
    serialPath.clear();
    for (int* fd : {&dataListener, &checkListener}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

Link* Emulator::Impl::Current(LinkKind kind) {
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        if (it->kind == kind && !it->closed) return &*it;
    return nullptr;
}

void Emulator::Impl::Accept(int listener, LinkKind kind) {
    for (;;) {
        const int fd = AcceptTcp(listener);
        if (fd < 0) return;
        links.emplace_back(kind, fd);
        if (kind == LinkKind::Check)
            nextKeepAlive = Clock::now(); // a new watchdog link hears from us at once
        std::lock_guard lk(mu);
        if (kind == LinkKind::Data) {
            ++openData;
            ++acceptedData;
        } else {
            ++openCheck;
        }
        cv.notify_all();
    }
}

void Emulator::Impl::Record(std::vector<ReceivedFrame> received) {
    if (received.empty()) return;
    std::lock_guard lk(mu);
    for (auto& f : received)
        frames.push_back(std::move(f));
    cv.notify_all();
}

void Emulator::Impl::HandleFrame(Link& link, const ReceivedFrame& frame) {
    std::optional<Reply> reply;
    Handler h;
    {
        std::lock_guard lk(mu);
        if (silent) return;
        if (!queue.empty()) {
            reply = std::move(queue.front());
            queue.pop_front();
        } else {
            h = handler;
        }
    }
    if (!reply && h) reply = h(frame);
    if (!reply) {
        std::lock_guard lk(mu);
        reply = ReplyOf(AckBytes(ackStatus, extraAckByte ? std::optional<uint8_t>(0) : std::nullopt));
    }
    if (reply->rawFollows > 0) link.parser.ExpectRaw(reply->rawFollows);
    Schedule(link, *reply);
}

void Emulator::Impl::Schedule(Link& link, const Reply& reply) {
    if (link.closed) return;
    if (reply.bytes.empty()) {
        if (reply.closeAfter)
            link.scheduled.push_back(
                {std::max(Clock::now() + std::chrono::milliseconds(std::max(reply.delayMs, 0)), link.lastDue),
                 {},
                 true});
        ReleaseDue(Clock::now());
        return;
    }
    const auto now = Clock::now();
    auto due = std::max(now + std::chrono::milliseconds(std::max(reply.delayMs, 0)), link.lastDue);
    const auto gap = std::chrono::milliseconds(std::max(reply.gapMs, 0));
    size_t pos = 0;
    auto push = [&](size_t size) {
        link.scheduled.push_back({due,
                                  {reply.bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                                   reply.bytes.begin() + static_cast<std::ptrdiff_t>(pos + size)}});
        pos += size;
        link.lastDue = due;
        due += gap;
    };
    for (size_t chunk : reply.chunks)
        if (chunk > 0 && pos < reply.bytes.size()) push(std::min(chunk, reply.bytes.size() - pos));
    if (pos < reply.bytes.size()) push(reply.bytes.size() - pos);
    if (reply.closeAfter) link.scheduled.back().closeAfter = true;
    ReleaseDue(now);
}

void Emulator::Impl::ReleaseDue(Clock::time_point now) {
    for (auto& link : links) {
        // Each due segment is written on its own so that chunks leave as separate segments.
        while (!link.closed && !link.scheduled.empty() && link.scheduled.front().due <= now) {
            auto& bytes = link.scheduled.front().bytes;
            link.out.insert(link.out.end(), bytes.begin(), bytes.end());
            if (link.scheduled.front().closeAfter) link.closeWhenFlushed = true;
            link.scheduled.pop_front();
            Flush(link);
        }
    }
}

void Emulator::Impl::Flush(Link& link) {
    if (!link.closed && link.out.empty() && link.closeWhenFlushed) {
        if (link.kind == LinkKind::Serial)
            link.closeWhenFlushed = false; // a serial line stays; only network links are dropped
        else
            CloseLink(link, false);
        return;
    }
    while (!link.closed && !link.out.empty()) {
        const ssize_t n = link.kind == LinkKind::Serial
                              ? write(link.fd, link.out.data(), link.out.size())
                              : send(link.fd, link.out.data(), link.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            link.out.erase(link.out.begin(), link.out.begin() + n);
            if (link.out.empty() && link.closeWhenFlushed) {
                Flush(link);
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return; // poll() waits for room
        if (link.kind == LinkKind::Serial) {
            link.out.clear(); // nobody on the slave side; drop the bytes
            return;
        }
        CloseLink(link, false);
    }
}

void Emulator::Impl::ReadLink(Link& link) {
    uint8_t buf[4096];
    for (;;) {
        const ssize_t n = read(link.fd, buf, sizeof buf);
        if (n > 0) {
            if (link.kind == LinkKind::Check) {
                link.answerBytes.insert(link.answerBytes.end(), buf, buf + n);
                std::lock_guard lk(mu);
                while (link.answerBytes.size() >= kAnswerSize) {
                    answers.emplace_back(link.answerBytes.begin(), link.answerBytes.begin() + kAnswerSize);
                    link.answerBytes.erase(link.answerBytes.begin(), link.answerBytes.begin() + kAnswerSize);
                }
                cv.notify_all();
                continue;
            }
            link.parser.Push(buf, static_cast<size_t>(n));
            while (auto f = link.parser.Next()) {
                Record({*f});
                if (f->valid || f->rawData) HandleFrame(link, *f);
                if (link.closed) return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (link.kind == LinkKind::Serial) {
            link.hungUp = true; // EIO: the slave side is closed
            return;
        }
        CloseLink(link, false); // end of stream or error
        return;
    }
}

void Emulator::Impl::CloseLink(Link& link, bool reset) {
    if (link.closed) return;
    if (!reset && link.kind != LinkKind::Serial) {
        // Unread input would turn close() into a reset: take it in first.
        uint8_t buf[4096];
        ssize_t n;
        while ((n = read(link.fd, buf, sizeof buf)) > 0)
            if (link.kind == LinkKind::Data) Record(link.parser.Feed(buf, static_cast<size_t>(n)));
    }
    Record(link.parser.Finish());
    if (reset)
        CloseWithReset(link.fd);
    else
        close(link.fd);
    link.fd = -1;
    link.closed = true;
    link.scheduled.clear();
    link.out.clear();
    std::lock_guard lk(mu);
    if (link.kind == LinkKind::Data)
        --openData;
    else if (link.kind == LinkKind::Check)
        --openCheck;
    cv.notify_all();
}

void Emulator::Impl::Sweep() {
    links.remove_if([](const Link& l) { return l.closed; });
}

void Emulator::Impl::KeepAliveDue(Clock::time_point now) {
    if (keepAlive.empty() || now < nextKeepAlive) return;
    if (Link* link = Current(LinkKind::Check)) Schedule(*link, ReplyOf(keepAlive));
    nextKeepAlive = now + keepAlivePeriod;
}

void Emulator::Impl::Loop() {
    loopId.store(std::this_thread::get_id(), std::memory_order_release);
    std::vector<pollfd> fds;
    std::vector<Link*> owners;
    for (;;) {
        fds.clear();
        owners.clear();
        auto add = [&](int fd, short events, Link* owner) {
            fds.push_back({fd, events, 0});
            owners.push_back(owner);
        };
        add(wakeFd, POLLIN, nullptr);
        if (dataListener >= 0) add(dataListener, POLLIN, nullptr);
        if (checkListener >= 0) add(checkListener, POLLIN, nullptr);
        auto now = Clock::now();
        auto next = keepAlive.empty() ? Clock::time_point::max() : nextKeepAlive;
        for (auto& link : links) {
            if (link.hungUp) {
                next = std::min(next, now + kHangUpRecheck);
                continue;
            }
            add(link.fd, static_cast<short>(POLLIN | (link.out.empty() ? 0 : POLLOUT)), &link);
            if (!link.scheduled.empty()) next = std::min(next, link.scheduled.front().due);
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
        }
        poll(fds.data(), fds.size(), timeout);

        for (size_t i = 0; i < fds.size(); ++i) {
            const short ev = fds[i].revents;
            if (ev == 0) continue;
            if (fds[i].fd == wakeFd) {
                DrainWake(wakeFd);
            } else if (fds[i].fd == dataListener && !owners[i]) {
                Accept(dataListener, LinkKind::Data);
            } else if (fds[i].fd == checkListener && !owners[i]) {
                Accept(checkListener, LinkKind::Check);
            } else if (Link* link = owners[i]; link && !link->closed) {
                if (ev & POLLOUT) Flush(*link);
                if (!link->closed && (ev & (POLLIN | POLLERR | POLLHUP))) {
                    ReadLink(*link);
                    if (link->kind == LinkKind::Serial && (ev & POLLHUP) && !(ev & POLLIN))
                        link->hungUp = true;
                }
            }
        }
        for (auto& link : links)
            if (link.hungUp && owners.end() == std::find(owners.begin(), owners.end(), &link))
                link.hungUp = false; // look again on the next pass
        RunTasks();
        now = Clock::now();
        KeepAliveDue(now);
        ReleaseDue(now);
        Sweep();

        std::unique_lock lk(taskMu);
        if (stopRequested) {
            while (!tasks.empty()) {
                auto* task = tasks.front();
                tasks.pop_front();
                lk.unlock();
                (*task)();
                lk.lock();
                ++tasksDone;
                taskCv.notify_all();
            }
            CloseAll();
            loopActive = false;
            loopId.store(std::thread::id{}, std::memory_order_release);
            return;
        }
    }
}

} // namespace zolemu
