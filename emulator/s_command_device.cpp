/*
 * Plays a device that understands only s-commands, on a pseudo-terminal. The I/O loop reads the
 * line, records the bytes, cuts them into frames and schedules one reply for each valid frame: the
 * handler's if it gives one, otherwise an empty reply with the set status. Replies wait in the
 * outbox until they are due and the line has room. The handler and the status may be changed from
 * other threads under the mutex; the rest belongs to the loop while it runs.
 */
#include "zolemu/s_command_device.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "frame_parser.h"
#include "io_loop.h"
#include "posix_io.h"

namespace zolemu {

namespace {

using Bytes = std::vector<uint8_t>;

FrameParser SOnlyParser() {
    FrameParser parser(kChannelSerial);
    parser.SetSCommands(FrameParser::SFrames::Only);
    return parser;
}

} // namespace

Bytes SReplyBytes(uint8_t status, const Bytes& data) {
    // The length counts the data and the 5 acknowledgement bytes but not itself, low byte first.
    // No data with status 1 gives 05 00 00 FF 5A A5 01; 300 data bytes give 305, sent as 31 01.
    const size_t length = data.size() + 5;
    Bytes r(length + 2, 0);
    r[0] = static_cast<uint8_t>(length & 0xFF);
    r[1] = static_cast<uint8_t>(length >> 8);
    std::copy(data.begin(), data.end(), r.begin() + 2);
    const uint8_t ack[5] = {0x00, 0xFF, 0x5A, 0xA5, status};
    std::copy(ack, ack + 5, r.end() - 5);
    return r;
}

struct SCommandDevice::Impl : IoLoop::Client {
    explicit Impl(SCommandDevice& s) : self(s) {}

    SCommandDevice& self;
    std::mutex mu;
    uint8_t status = 1;
    Handler handler;

    // I/O loop (set before it starts).
    int lineFd = -1;
    int slaveFd = -1;
    FrameParser parser = SOnlyParser();
    Outbox out;

    IoLoop loop{*this}; // last: it stops before the state above goes

    ~Impl() override { Shutdown(); }

    void Shutdown() {
        // The loop goes first, so that no pass uses a closed descriptor. Setting each one to -1
        // lets Stop() and the destructors call this one after the other.
        loop.Stop();
        for (int* fd : {&lineFd, &slaveFd})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
    }

    // Answers every whole s-command frame the bytes complete; bytes that begin none are skipped.
    void Cut(const uint8_t* bytes, size_t count) {
        for (const ReceivedFrame& f : parser.Feed(bytes, count)) {
            if (!f.valid) continue;
            self.RecordFrame(f);
            Handler h;
            uint8_t st = 1;
            {
                // Both are copied so that the handler runs without the lock and may itself call
                // SetStatus() or SetHandler().
                std::lock_guard lock(mu);
                h = handler;
                st = status;
            }
            std::optional<Reply> r = h ? h(f) : std::nullopt;
            self.Answered();
            out.Schedule(r ? *r : ReplyOf(SReplyBytes(st)), Clock::now());
        }
    }

    void Flush() {
        // After a failed write the queued replies are dropped rather than tried again on each
        // pass.
        if (out.Flush(lineFd, false, Clock::now()) == Outbox::Result::Failed) out.Clear();
    }

    void Watches(std::vector<IoLoop::Watch>& watches, Clock::time_point& next) override {
        // Brings the next wake-up forward to the time of the earliest delayed reply. POLLOUT is
        // asked for only while output is stuck, since a writable line would otherwise end each
        // poll at once.
        next = std::min(next, out.NextDue());
        watches.push_back({lineFd, static_cast<short>(POLLIN | (out.WaitingForRoom() ? POLLOUT : 0)),
                           [this](short ev) { OnLine(ev); }});
    }

    void AfterPass(Clock::time_point) override { Flush(); }
    void Closing() override { out.Clear(); }

    void OnLine(short ev) {
        if (ev & POLLOUT) Flush();
        if (!(ev & POLLIN)) return;
        uint8_t buf[4096];
        const ssize_t got = ::read(lineFd, buf, sizeof buf);
        if (got <= 0) return;
        // The rate is recorded as 0, because this device does not look at the line settings.
        self.RecordBytes(0, buf, static_cast<size_t>(got));
        Cut(buf, static_cast<size_t>(got));
        Flush();
    }
};

SCommandDevice::SCommandDevice() : impl_(std::make_unique<Impl>(*this)) {}

SCommandDevice::~SCommandDevice() {
    Stop();
}

std::string SCommandDevice::OpenSerial() {
    if (impl_->lineFd >= 0) return "";
    std::string path;
    const int fd = OpenPtyMaster(path);
    if (fd < 0) return "";
    impl_->lineFd = fd;
    // Holding the slave side open keeps the master from seeing a hang-up when the PC closes its
    // end.
    impl_->slaveFd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (!impl_->loop.Start()) return "";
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

} // namespace zolemu
