// The emulator on its I/O loop: the listeners, the links and the pseudo-terminal it names to the poll set.
#include "emulator_impl.h"
#include "posix_io.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace zolemu {

namespace {

constexpr auto kHangUpRecheck = std::chrono::milliseconds(20);
constexpr size_t kAnswerSize = 5;
constexpr int kAutoAttempts = 64;

} // namespace

Emulator::Impl::Impl(Emulator& e, Options o) : self(e), options(std::move(o)) {}

// Opens both listeners on one address or neither. In automatic mode a port in use leads to another
// random address, up to 64 times; a fixed address gets a single attempt.
bool Emulator::Impl::Listen() {
    if (dataListener >= 0) return true; // already listening
    const bool automatic = options.address == "auto";
    for (int attempt = 0; attempt < (automatic ? kAutoAttempts : 1); ++attempt) {
        const std::string addr = automatic ? RandomLoopbackAddress(rng) : options.address;
        const int data = ListenTcp(addr, options.dataPort, options.onLoopbackDevice);
        if (data < 0) {
            if (errno == EADDRINUSE) continue;
            return false;
        }
        const int check = ListenTcp(addr, options.checkPort, options.onLoopbackDevice);
        if (check < 0) {
            // close() may overwrite errno, so the reason is saved before the data listener is
            // given up.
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
    // CloseLink only marks the links; this removes them. The serial pointer refers into the list
    // and must be cleared with it.
    Sweep();
    serial = nullptr;
    serialPath.clear();
    for (int* fd : {&dataListener, &checkListener}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

Link* Emulator::Impl::Current(LinkKind kind) {
    // Searches from the newest link, because a peer may reconnect before its old link has been
    // seen to close.
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        if (it->kind == kind && !it->closed) return &*it;
    return nullptr;
}

Link& Emulator::Impl::AddLink(LinkKind kind, int fd) {
    // The list keeps its elements in place, which lets `serial` and the poll callbacks hold
    // pointers to a link while others come and go.
    Link& link = links.emplace_back(kind, fd);
    for (uint8_t id = 0; id < withoutTrailing.size(); ++id)
        link.parser.SetWithoutTrailing(id, withoutTrailing[id]);
    return link;
}

void Emulator::Impl::Accept(int listener, LinkKind kind) {
    // Takes every waiting connection in one go, until AcceptTcp has no more to give.
    for (;;) {
        const int fd = AcceptTcp(listener);
        if (fd < 0) return;
        AddLink(kind, fd);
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
    for (auto& f : received)
        self.RecordFrame(std::move(f));
}

// Picks the reply from three sources in turn: the queue, the handler, the plain acknowledgement.
// Silent mode ends it before any of them.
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
            // The handler is copied and called outside the lock, so it may itself use operations
            // that take mu, such as SetAckStatus; the mutex is not recursive.
            h = handler;
        }
    }
    if (!reply && h) reply = h(frame);
    self.Answered();
    if (!reply) {
        std::lock_guard lk(mu);
        reply = ReplyOf(AckBytes(ackStatus, extraAckByte ? std::optional<uint8_t>(0) : std::nullopt));
    }
    // Must be set before the parser looks at further input, as the raw bytes may already be in the
    // buffer behind this frame.
    if (reply->rawFollows > 0) link.parser.ExpectRaw(reply->rawFollows);
    Schedule(link, *reply);
}

// Flushes right away instead of waiting for the next pass. That may close the link, so callers
// that go on using it must check `closed`.
void Emulator::Impl::Schedule(Link& link, const Reply& reply) {
    if (link.closed) return;
    const auto now = Clock::now();
    link.out.Schedule(reply, now);
    Flush(link, now);
}

void Emulator::Impl::Flush(Link& link, Clock::time_point now) {
    if (link.closed) return;
    const bool serialLine = link.kind == LinkKind::Serial;
    switch (link.out.Flush(link.fd, !serialLine, now)) {
    case Outbox::Result::Open:
        break;
    case Outbox::Result::Close:  // a serial line stays; only network links are dropped
    case Outbox::Result::Failed: // on a serial line: nobody on the slave side, the bytes are dropped
        if (!serialLine) CloseLink(link, false);
        break;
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
                // The stream keeps no message borders: 12 bytes received give two answers, and the
                // last 2 bytes wait for more.
                while (link.answerBytes.size() >= kAnswerSize) {
                    answers.emplace_back(link.answerBytes.begin(), link.answerBytes.begin() + kAnswerSize);
                    link.answerBytes.erase(link.answerBytes.begin(), link.answerBytes.begin() + kAnswerSize);
                }
                cv.notify_all();
                continue;
            }
            self.RecordBytes(0, buf, static_cast<size_t>(n));
            link.parser.Push(buf, static_cast<size_t>(n));
            // Frames are taken one by one, since HandleFrame may call ExpectRaw and so change how
            // the rest of the same buffer is split.
            while (auto f = link.parser.Next()) {
                Record({*f});
                // A damaged frame is recorded but gets no reply.
                if (f->valid || f->rawData) HandleFrame(link, *f);
                // The reply may have closed the link, and its descriptor is then -1.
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

// Closes the descriptor but leaves the entry in the list until Sweep, so that loops over `links`
// and references held by callers stay valid. A repeated call does nothing, which keeps the open
// counts right.
void Emulator::Impl::CloseLink(Link& link, bool reset) {
    if (link.closed) return;
    if (!reset && link.kind != LinkKind::Serial) {
        // Unread input would turn close() into a reset: take it in first.
        uint8_t buf[4096];
        ssize_t n;
        while ((n = read(link.fd, buf, sizeof buf)) > 0)
            if (link.kind == LinkKind::Data) {
                self.RecordBytes(0, buf, static_cast<size_t>(n));
                // Frames found at this point are recorded without being answered.
                Record(link.parser.Feed(buf, static_cast<size_t>(n)));
            }
    }
    // Whatever the parser still yields at the end of the stream goes into the record too, before
    // the link counts as closed.
    Record(link.parser.Finish());
    if (reset)
        CloseWithReset(link.fd);
    else
        close(link.fd);
    link.fd = -1;
    link.closed = true;
    link.out.Clear();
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
    if (Link* link = Current(LinkKind::Check)) {
        // With a count of 2, two keep-alives go out and the third due time ends the schedule. The
        // count falls only while a watchdog link is open.
        if (keepAliveLeft == 0) {
            keepAlive.clear(); // the watchdog has stopped
            return;
        }
        if (keepAliveLeft > 0) --keepAliveLeft;
        Schedule(*link, ReplyOf(keepAlive));
    }
    // Reckoned from now rather than from the missed due time, so a late pass does not cause a
    // burst.
    nextKeepAlive = now + keepAlivePeriod;
}

// Names the descriptors to poll and lowers `next` to the earliest time something is due: a
// keep-alive, a delayed reply or the recheck of a hung-up terminal.
void Emulator::Impl::Watches(std::vector<IoLoop::Watch>& watches, Clock::time_point& next) {
    if (dataListener >= 0)
        watches.push_back({dataListener, POLLIN, [this](short) { Accept(dataListener, LinkKind::Data); }});
    if (checkListener >= 0)
        watches.push_back({checkListener, POLLIN, [this](short) { Accept(checkListener, LinkKind::Check); }});
    const auto now = Clock::now();
    if (!keepAlive.empty()) next = std::min(next, nextKeepAlive);
    for (auto& link : links) {
        if (link.closed) continue;
        next = std::min(next, link.out.NextDue());
        if (link.hungUp) {
            // A pseudo-terminal with no slave open reports a hang-up at once: look again shortly.
            link.hungUp = false;
            // Leaving the terminal out of this poll set for 20 ms keeps the loop from spinning on
            // the hang-up.
            next = std::min(next, now + kHangUpRecheck);
            continue;
        }
        Link* l = &link;
        // POLLOUT is asked for only while output is stuck; a socket with room would otherwise wake
        // the loop continually.
        const short events = static_cast<short>(POLLIN | (link.out.WaitingForRoom() ? POLLOUT : 0));
        watches.push_back({link.fd, events, [this, l](short ev) {
                               // An earlier callback may have closed this link after the poll set
                               // was built, and the Flush below may close it as well, hence the
                               // second check.
                               if (l->closed) return;
                               if (ev & POLLOUT) Flush(*l, Clock::now());
                               if (l->closed || !(ev & (POLLIN | POLLERR | POLLHUP))) return;
                               ReadLink(*l);
                               if (l->kind == LinkKind::Serial && (ev & POLLHUP) && !(ev & POLLIN))
                                   l->hungUp = true;
                           }});
    }
}

void Emulator::Impl::AfterPass(Clock::time_point now) {
    KeepAliveDue(now);
    for (auto& link : links)
        Flush(link, now);
    // Removal waits until here because the callbacks hold plain pointers to links.
    Sweep();
}

} // namespace zolemu
