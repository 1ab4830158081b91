/*
 * Drives device I/O from one thread and paces the replies written to a line. Outbox turns a reply
 * into timed segments; a segment that is due moves to ready_, from which Write() feeds the
 * descriptor until it is full or nothing is left. A pass of Loop() asks the client for descriptors
 * and the next deadline, polls, calls the ready handlers, runs queued tasks and then AfterPass().
 * Other threads hand work in through Run(); taskMu_ guards the queue and the running flags,
 * lifeMu_ the thread object.
 */
#include "io_loop.h"
#include "posix_io.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zolemu {

namespace {

constexpr long long kLongestWaitMs = 60000;

} // namespace

void Outbox::Schedule(const Reply& reply, Clock::time_point now) {
    auto due = std::max(now + std::chrono::milliseconds(std::max(reply.delayMs, 0)), lastDue_);
    if (reply.bytes.empty()) {
        if (reply.closeAfter) scheduled_.push_back({due, {}, true});
        return;
    }
    // With 10 bytes, chunks {3, 4}, delay 100 and gap 20, the segments are 3 bytes at 100 ms, 4 at
    // 120 and the remaining 3 at 140. lastDue_ then stands at 140, so a following reply with no
    // delay starts there at the earliest.
    const auto gap = std::chrono::milliseconds(std::max(reply.gapMs, 0));
    size_t pos = 0;
    auto push = [&](size_t size) {
        const auto from = reply.bytes.begin() + static_cast<std::ptrdiff_t>(pos);
        scheduled_.push_back({due, {from, from + static_cast<std::ptrdiff_t>(size)}});
        pos += size;
        lastDue_ = due;
        due += gap;
    };
    for (size_t chunk : reply.chunks)
        if (chunk > 0 && pos < reply.bytes.size()) push(std::min(chunk, reply.bytes.size() - pos));
    if (pos < reply.bytes.size()) push(reply.bytes.size() - pos);
    if (reply.closeAfter) scheduled_.back().closeAfter = true;
}

Outbox::Result Outbox::Flush(int fd, bool socket, Clock::time_point now) {
    Result result = Write(fd, socket);
    while (result == Result::Open && !scheduled_.empty() && scheduled_.front().due <= now) {
        Segment& s = scheduled_.front();
        ready_.insert(ready_.end(), s.bytes.begin(), s.bytes.end());
        // Set before Write(), which reports Close once ready_ is empty; a reply without bytes thus
        // closes the line right here.
        if (s.closeAfter) closeWhenFlushed_ = true;
        scheduled_.pop_front();
        result = Write(fd, socket);
    }
    return result;
}

Outbox::Result Outbox::Write(int fd, bool socket) {
    while (!ready_.empty()) {
        const ssize_t n = socket ? send(fd, ready_.data(), ready_.size(), MSG_NOSIGNAL)
                                 : write(fd, ready_.data(), ready_.size());
        if (n > 0) {
            ready_.erase(ready_.begin(), ready_.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Result::Open; // poll() waits for room
        ready_.clear();
        return Result::Failed;
    }
    if (closeWhenFlushed_) {
        closeWhenFlushed_ = false;
        return Result::Close;
    }
    return Result::Open;
}

Clock::time_point Outbox::NextDue() const {
    return scheduled_.empty() ? Clock::time_point::max() : scheduled_.front().due;
}

void Outbox::Clear() {
    scheduled_.clear();
    ready_.clear();
    closeWhenFlushed_ = false;
}

IoLoop::IoLoop(Client& client) : client_(client), wakeFd_(MakeWakeFd()) {}

IoLoop::~IoLoop() {
    Stop();
    std::lock_guard life(lifeMu_);
    if (thread_.joinable()) thread_.join();
    if (wakeFd_ >= 0) close(wakeFd_);
}

bool IoLoop::Start() {
    if (wakeFd_ < 0) return false;
    std::lock_guard life(lifeMu_);
    {
        std::lock_guard lk(taskMu_);
        if (active_) return true;
    }
    if (thread_.joinable()) thread_.join(); // a loop told to stop from its own thread
    {
        std::lock_guard lk(taskMu_);
        active_ = true;
        stopRequested_ = false;
    }
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void IoLoop::Stop() {
    {
        std::lock_guard lk(taskMu_);
        if (!active_) return;
        stopRequested_ = true;
    }
    Wake(wakeFd_);
    if (OnLoopThread()) return; // the loop ends after this pass
    std::thread t;
    {
        std::lock_guard life(lifeMu_);
        // Moved out and joined without lifeMu_, so that a task calling Start() cannot block the
        // join.
        t = std::move(thread_);
    }
    if (t.joinable()) t.join();
}

bool IoLoop::OnLoopThread() const {
    return loopId_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void IoLoop::Run(const std::function<void()>& task) {
    if (OnLoopThread()) {
        task();
        return;
    }
    std::unique_lock lk(taskMu_);
    if (!active_) {
        task(); // no I/O thread: the caller owns the state, serialised by taskMu_
        return;
    }
    // The queue holds a pointer to the caller's task, valid because the caller waits below. Tasks
    // run in order, so ticket 6 is done once tasksDone_ reaches 6.
    tasks_.push_back(&task);
    const uint64_t ticket = ++tasksPosted_;
    Wake(wakeFd_);
    taskCv_.wait(lk, [&] { return tasksDone_ >= ticket; });
}

void IoLoop::RunTasks(std::unique_lock<std::mutex>& lk) {
    while (!tasks_.empty()) {
        auto* task = tasks_.front();
        tasks_.pop_front();
        // Unlocked, so that the task may call Stop(), which takes taskMu_, and other threads can
        // post meanwhile.
        lk.unlock();
        (*task)();
        lk.lock();
        ++tasksDone_;
        taskCv_.notify_all();
    }
}

void IoLoop::Loop() {
    loopId_.store(std::this_thread::get_id(), std::memory_order_release);
    std::vector<Watch> watches;
    std::vector<pollfd> fds;
    for (;;) {
        watches.clear();
        auto next = Clock::time_point::max();
        client_.Watches(watches, next);
        fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
        for (const Watch& w : watches)
            fds.push_back({w.fd, w.events, 0});
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            // Rounded up: 0.4 ms left gives a timeout of 1, where rounding down to 0 would spin
            // until the event is due.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, kLongestWaitMs));
        }
        poll(fds.data(), fds.size(), timeout);

        // Drained before the tasks run: a task posted later leaves its wake-up for the next poll()
        // instead of losing it.
        if (fds[0].revents) DrainWake(wakeFd_);
        for (size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents) watches[i - 1].ready(fds[i].revents);
        {
            std::unique_lock lk(taskMu_);
            RunTasks(lk);
        }
        client_.AfterPass(Clock::now());

        std::unique_lock lk(taskMu_);
        if (stopRequested_) {
            // Callers may still be waiting in Run(). taskMu_ stays held from the empty queue
            // through Closing() to active_ = false, so a later Run() finds no thread and takes the
            // caller's path.
            RunTasks(lk);
            client_.Closing();
            active_ = false;
            loopId_.store(std::thread::id{}, std::memory_order_release);
            return;
        }
    }
}

} // namespace zolemu
