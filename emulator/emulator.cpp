/*
 * Carries out the emulator's public operations on the state in Impl. What touches sockets, links
 * or the keep-alive schedule runs on the I/O loop through loop.Run, while settings and recorded
 * answers are reached under mu. The waiting functions sleep on the condition variable that the
 * loop notifies when a network link opens or closes or an answer arrives.
 */
#include "emulator_impl.h"
#include "posix_io.h"

#include "ctrl_zol/command_frame.h"

#include <cerrno>

namespace zolemu {

// Gives the 5-byte form, mark and status, or the 6-byte form with the extra byte at the end.
std::vector<uint8_t> AckBytes(uint8_t status, std::optional<uint8_t> extra) {
    std::vector<uint8_t> ack(std::begin(ctrl_zol::kAckMark), std::end(ctrl_zol::kAckMark));
    ack.push_back(status);
    if (extra) ack.push_back(*extra);
    return ack;
}

Reply ReplyOf(std::vector<uint8_t> bytes) {
    Reply r;
    r.bytes = std::move(bytes);
    return r;
}

Emulator::Emulator(Options options) : impl_(std::make_unique<Impl>(*this, std::move(options))) {}

Emulator::~Emulator() {
    Stop();
}

bool Emulator::Start() {
    if (!impl_->loop.Start()) return false;
    bool ok = false;
    // errno belongs to a thread, so the loop's value has to be carried across in a variable.
    int err = 0;
    impl_->loop.Run([&] {
        ok = impl_->Listen();
        err = errno;
    });
    if (!ok) errno = err; // the reason, for the caller's thread
    return ok;
}

std::string Emulator::Address() const {
    std::lock_guard lk(impl_->mu);
    return impl_->address;
}

// A second call returns the same path, since the pseudo-terminal is opened once and then kept. An
// empty string means that the loop or the terminal could not be opened.
std::string Emulator::OpenSerial() {
    if (!impl_->loop.Start()) return "";
    std::string path;
    impl_->loop.Run([&] {
        if (!impl_->serial) {
            const int fd = OpenPtyMaster(impl_->serialPath);
            if (fd < 0) return;
            impl_->serial = &impl_->AddLink(LinkKind::Serial, fd);
        }
        path = impl_->serialPath;
    });
    return path;
}

void Emulator::Stop() {
    impl_->loop.Stop(); // the loop closes every socket and the pseudo-terminal as it ends
}

void Emulator::SetAckStatus(uint8_t status) {
    std::lock_guard lk(impl_->mu);
    impl_->ackStatus = status;
}

void Emulator::SetExtraAckByte(bool on) {
    std::lock_guard lk(impl_->mu);
    impl_->extraAckByte = on;
}

// Queued replies go out in order, one per frame handled, and take precedence over the handler. In
// silent mode they stay queued.
void Emulator::QueueReply(Reply r) {
    std::lock_guard lk(impl_->mu);
    impl_->queue.push_back(std::move(r));
}

void Emulator::SetHandler(Handler handler) {
    std::lock_guard lk(impl_->mu);
    impl_->handler = std::move(handler);
}

void Emulator::SetSilent(bool on) {
    std::lock_guard lk(impl_->mu);
    impl_->silent = on;
}

void Emulator::SetFramesWithoutTrailing(uint8_t id, bool on) {
    impl_->loop.Run([&] {
        // Remembered in the table too, so that AddLink can pass the setting to links opened later.
        // The mask keeps the index within the 16 entries.
        impl_->withoutTrailing[id & 0x0F] = on;
        for (auto& link : impl_->links)
            link.parser.SetWithoutTrailing(id, on);
    });
}

void Emulator::DropDataLink(bool reset) {
    impl_->loop.Run([&] {
        if (Link* link = impl_->Current(LinkKind::Data)) impl_->CloseLink(*link, reset);
    });
}

void Emulator::DropCheckLink(bool reset) {
    impl_->loop.Run([&] {
        if (Link* link = impl_->Current(LinkKind::Check)) impl_->CloseLink(*link, reset);
    });
}

void Emulator::SendRaw(std::vector<uint8_t> bytes, int channel) {
    impl_->loop.Run([&] {
        Link* link = nullptr;
        // kChannelData means the network link alone and kChannelSerial the serial line alone.
        // Another value prefers the network and falls back on the serial line. With no link found
        // the bytes are dropped.
        if (channel != kChannelSerial) link = impl_->Current(LinkKind::Data);
        if (!link && channel != kChannelData) link = impl_->serial;
        if (link) impl_->Schedule(*link, ReplyOf(std::move(bytes)));
    });
}

bool Emulator::SendKeepAlive(uint8_t id, uint8_t style) {
    bool sent = false;
    impl_->loop.Run([&] {
        if (Link* link = impl_->Current(LinkKind::Check)) {
            impl_->Schedule(*link, ReplyOf({id, style}));
            // Schedule tries to write at once and closes the link if that fails, so an open link
            // here means the write met no error, not that the peer has read it.
            sent = !link->closed;
        }
    });
    return sent;
}

void Emulator::SetAutoKeepAlive(uint8_t id, uint8_t style, int periodMs, int count) {
    impl_->loop.Run([&] {
        Impl& d = *impl_;
        d.keepAlive.clear();
        // The old schedule is already cleared, so a period of zero or less switches the keep-alive
        // off.
        if (periodMs <= 0) return;
        d.keepAlive = {id, style};
        d.keepAlivePeriod = std::chrono::milliseconds(periodMs);
        d.keepAliveLeft = count;
        d.nextKeepAlive = Clock::now();
    });
}

std::vector<std::vector<uint8_t>> Emulator::KeepAliveAnswers() {
    std::lock_guard lk(impl_->mu);
    return impl_->answers;
}

bool Emulator::WaitKeepAliveAnswers(size_t n, int timeoutMs) {
    std::unique_lock lk(impl_->mu);
    // n is compared with the whole record, not with what arrives after the call: with 3 answers
    // recorded, waiting for 3 returns at once.
    return impl_->cv.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                              [&] { return impl_->answers.size() >= n; });
}

bool Emulator::WaitDataConnection(int timeoutMs) {
    std::unique_lock lk(impl_->mu);
    return impl_->cv.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return impl_->openData > 0; });
}

bool Emulator::WaitCheckConnection(int timeoutMs) {
    std::unique_lock lk(impl_->mu);
    return impl_->cv.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return impl_->openCheck > 0; });
}

int Emulator::DataConnectionCount() {
    std::lock_guard lk(impl_->mu);
    // Counts accepted connections and does not fall when one closes, so a reconnect shows as an
    // increase.
    return impl_->acceptedData;
}

} // namespace zolemu
