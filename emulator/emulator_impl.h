// Private state of the emulator. Sockets and the pseudo-terminal belong to the I/O loop; the public
// operations reach them through loop.Run(). Recording and answering settings are under `mu`.
#pragma once

#include "frame_parser.h"
#include "io_loop.h"
#include "zolemu/emulator.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <random>

namespace zolemu {

enum class LinkKind { Data, Check, Serial };

struct Link {
    Link(LinkKind k, int f) : kind(k), fd(f), parser(k == LinkKind::Serial ? kChannelSerial : kChannelData) {}
    LinkKind kind;
    int fd;
    FrameParser parser;
    Outbox out;
    std::vector<uint8_t> answerBytes; // watchdog link: bytes not yet forming a 5-byte answer
    bool closed = false;
    bool hungUp = false; // pseudo-terminal with no slave open
};

struct Emulator::Impl : IoLoop::Client {
    Impl(Emulator& self, Options o);

    // ---- I/O loop (event_loop.cpp) ----
    void Watches(std::vector<IoLoop::Watch>& watches, Clock::time_point& next) override;
    void AfterPass(Clock::time_point now) override;
    void Closing() override { CloseAll(); }
    bool Listen();
    void CloseAll();
    void Accept(int listener, LinkKind kind);
    Link& AddLink(LinkKind kind, int fd);
    void ReadLink(Link& link);
    void HandleFrame(Link& link, const ReceivedFrame& frame);
    void Schedule(Link& link, const Reply& reply);
    void Flush(Link& link, Clock::time_point now);
    void CloseLink(Link& link, bool reset);
    void Sweep();
    Link* Current(LinkKind kind);
    void Record(std::vector<ReceivedFrame> frames);
    void KeepAliveDue(Clock::time_point now);

    // Loop-owned state.
    Emulator& self;
    Options options;
    int dataListener = -1, checkListener = -1;
    std::list<Link> links;
    Link* serial = nullptr;
    std::string serialPath;
    std::vector<uint8_t> keepAlive; // empty: no automatic keep-alive
    std::chrono::milliseconds keepAlivePeriod{0};
    int keepAliveLeft = -1; // keep-alives still to send; -1 without end
    Clock::time_point nextKeepAlive{};
    std::mt19937 rng{std::random_device{}()};
    std::array<bool, 16> withoutTrailing{}; // by module ID, for every link's parser

    // Recording and answering.
    std::mutex mu;
    std::condition_variable cv;
    std::string address;
    std::vector<std::vector<uint8_t>> answers;
    std::deque<Reply> queue;
    Handler handler;
    uint8_t ackStatus = 1;
    bool extraAckByte = false;
    bool silent = false;
    int openData = 0, openCheck = 0, acceptedData = 0;

    IoLoop loop{*this}; // last: it stops before the state above goes
};

} // namespace zolemu
