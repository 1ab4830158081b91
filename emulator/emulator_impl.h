// Private state of the emulator. Sockets and the pseudo-terminal belong to the I/O thread; the
// public operations reach them through RunOnLoop(). Recording and answering settings are under `mu`.
#pragma once

#include "frame_parser.h"
#include "zolemu/emulator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <random>
#include <thread>

namespace zolemu {

using Clock = std::chrono::steady_clock;

enum class LinkKind { Data, Check, Serial };

struct Segment {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
    bool closeAfter = false;
};

struct Link {
    Link(LinkKind k, int f) : kind(k), fd(f), parser(k == LinkKind::Serial ? kChannelSerial : kChannelData) {}
    LinkKind kind;
    int fd;
    FrameParser parser;
    std::vector<uint8_t> out;         // ready to write
    std::deque<Segment> scheduled;    // due later, in order
    Clock::time_point lastDue{};      // replies on one link never overtake each other
    std::vector<uint8_t> answerBytes; // watchdog link: bytes not yet forming a 5-byte answer
    bool closed = false;
    bool closeWhenFlushed = false; // a reply asked for the link to close after its bytes
    bool hungUp = false;           // pseudo-terminal with no slave open
};

struct Emulator::Impl {
    explicit Impl(Options o);

    // ---- I/O thread (event_loop.cpp) ----
    void EnsureLoop();
    void RunOnLoop(const std::function<void()>& task);
    void Loop();
    void RunTasks();
    bool Listen();
    void CloseAll();
    void Accept(int listener, LinkKind kind);
    void ReadLink(Link& link);
    void HandleFrame(Link& link, const ReceivedFrame& frame);
    void Schedule(Link& link, const Reply& reply);
    void ReleaseDue(Clock::time_point now);
    void Flush(Link& link);
    void CloseLink(Link& link, bool reset);
    void Sweep();
    Link* Current(LinkKind kind);
    void Record(std::vector<ReceivedFrame> frames);
    void KeepAliveDue(Clock::time_point now);

    // Loop-owned state.
    Options options;
    int dataListener = -1, checkListener = -1;
    std::list<Link> links;
    Link* serial = nullptr;
    std::string serialPath;
    std::vector<uint8_t> keepAlive; // empty: no automatic keep-alive
    std::chrono::milliseconds keepAlivePeriod{0};
    Clock::time_point nextKeepAlive{};
    std::mt19937 rng{std::random_device{}()};

    // Thread and task hand-over.
    int wakeFd;
    std::mutex lifeMu; // Start/Stop
    std::thread thread;
    std::atomic<std::thread::id> loopId{};
    std::mutex taskMu;
    std::condition_variable taskCv;
    std::deque<const std::function<void()>*> tasks;
    uint64_t tasksDone = 0, tasksPosted = 0;
    bool loopActive = false;
    bool stopRequested = false;

    // Recording and answering.
    std::mutex mu;
    std::condition_variable cv;
    std::string address;
    std::vector<ReceivedFrame> frames;
    std::vector<std::vector<uint8_t>> answers;
    std::deque<Reply> queue;
    Handler handler;
    uint8_t ackStatus = 1;
    bool extraAckByte = false;
    bool silent = false;
    int openData = 0, openCheck = 0, acceptedData = 0;
};

} // namespace zolemu
