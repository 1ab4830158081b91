// The I/O thread of every emulated device: one poll() over the descriptors its owner names on each pass
// and a wake-up fd; the owner's public operations run on the loop thread through Run(). Writes of a line
// go through an Outbox, which schedules them with a delay and in chunks.
#pragma once

#include "zolemu/emulator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zolemu {

using Clock = std::chrono::steady_clock;

// The scheduled writes of one line. Replies never overtake each other; each due segment is written on
// its own, so that chunks leave as separate writes.
class Outbox {
  public:
    enum class Result {
        Open,   // written, or waiting for room
        Close,  // a reply asked for the line to close after its bytes, and they are out
        Failed, // the write failed (peer gone)
    };

    void Schedule(const Reply& reply, Clock::time_point now);
    // Writes what is due by `now` to fd (send() on a socket, write() otherwise).
    Result Flush(int fd, bool socket, Clock::time_point now);
    bool WaitingForRoom() const { return !ready_.empty(); }
    Clock::time_point NextDue() const; // time_point::max() when nothing is scheduled
    void Clear();

  private:
    struct Segment {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
        bool closeAfter = false;
    };
    Result Write(int fd, bool socket);

    std::deque<Segment> scheduled_;
    std::vector<uint8_t> ready_;
    Clock::time_point lastDue_{};
    bool closeWhenFlushed_ = false;
};

class IoLoop {
  public:
    struct Watch {
        int fd;
        short events;
        std::function<void(short revents)> ready;
    };

    class Client {
      public:
        virtual ~Client() = default;
        // The descriptors to poll on this pass; lowers `next` to the time of the next timed event.
        virtual void Watches(std::vector<Watch>& watches, Clock::time_point& next) = 0;
        // After the events and tasks of a pass: timers, due writes, clean-up.
        virtual void AfterPass(Clock::time_point now) = 0;
        // The loop ends (Stop): close what the loop owns.
        virtual void Closing() = 0;
    };

    explicit IoLoop(Client& client);
    ~IoLoop();
    IoLoop(const IoLoop&) = delete;
    IoLoop& operator=(const IoLoop&) = delete;

    bool Start(); // starts the thread unless it runs; false when no wake-up fd could be made
    // Ends the thread and waits for it; from the loop thread itself, the loop ends after this pass.
    void Stop();
    // Runs the task on the loop thread and waits for it; with no thread, on the caller's.
    void Run(const std::function<void()>& task);
    bool OnLoopThread() const;

  private:
    void Loop();
    void RunTasks(std::unique_lock<std::mutex>& lk);

    Client& client_;
    int wakeFd_;
    std::mutex lifeMu_; // Start and Stop
    std::thread thread_;
    std::atomic<std::thread::id> loopId_{};
    std::mutex taskMu_;
    std::condition_variable taskCv_;
    std::deque<const std::function<void()>*> tasks_;
    uint64_t tasksDone_ = 0, tasksPosted_ = 0;
    bool active_ = false;
    bool stopRequested_ = false;
};

} // namespace zolemu
