/*
 * Plays whatever sits at the far end of a serial line or TCP connection: a chain of modules, a
 * plain loopback, a boot loader, switch boxes or a custom LineDevice, chosen by the role. The I/O
 * loop reads the line, records the bytes with their rate and passes them to the code of the
 * current role, which puts its answers in the outbox. Passes of the loop send them when due.
 * Setters work from other threads under the mutex, so the loop gives it up before it calls a
 * handler or a device's OnBytes.
 */
#include "zolemu/serial_module.h"

#include "ctrl_zol/command_frame.h"
#include "frame_parser.h"
#include "io_loop.h"
#include "posix_io.h"
#include "zolemu/flash_store.h"
#include "zolemu/s_command_device.h"

#include <algorithm>
#include <asm/termbits.h>
#include <cctype>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zolemu {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kRgbhvQuietMs = 20; // a text command is complete after this much silence

// "I*O" and a command letter, one or two digits each: the box answers at once.
bool IsSwitchCommand(const std::vector<uint8_t>& text) {
    // Moves past one or two digits and tells whether there was at least one; a third digit is left
    // and makes the next test fail.
    auto digits = [&](size_t& i) {
        const size_t from = i;
        while (i < text.size() && i - from < 2 && std::isdigit(text[i]))
            ++i;
        return i > from;
    };
    size_t i = 0;
    if (!digits(i) || i >= text.size() || text[i] != '*') return false;
    ++i;
    // "3*12A" passes: 3, the star, 12, and one last character. "3*12" fails because nothing
    // follows the digits, and the box then waits for silence.
    return digits(i) && i + 1 == text.size() && !std::isdigit(text[i]);
}
constexpr uint8_t kSubMasterIdentify = 0x19;
constexpr uint8_t kSubVersion = 0xFF;
constexpr uint8_t kSubBoardState = 0x6D;
constexpr uint8_t kSubSubIdStyle = 0x15;
constexpr uint8_t kSubParameter = 0x83;
constexpr uint8_t kSubRelease = 0x17;
constexpr uint8_t kSubBaudRate = 0x1A;
constexpr uint8_t kSubCheckModule = 0x10;
constexpr uint8_t kSubFile = 0x10;
constexpr uint8_t kSubAny = 0x82;
constexpr uint8_t kSubEEPROMDefault = 0x75;
// Indexed by the rate code in the frame: code 6 is 9600 and code 10 is 115200.
constexpr int kBaudRates[11] = {14400, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kRateAckDelayMs = 200; // the acknowledgement of a rate change comes at the new rate

Bytes Ack(uint8_t status) {
    return {0x00, 0xFF, 0x5A, 0xA5, status};
}

bool SixByteAck(uint8_t style) {
    // These styles get a zero byte after the five of the acknowledgement.
    return (style & 0x80) || style == 17 || style == 19;
}

// Rate code of the Winbond loader for a line rate; -1 for rates without one.
int LoaderRateCode(int baud) {
    static const std::map<int, int> codes = {{4800, 0xB5},  {9600, 0xB4},  {19200, 0xB3},
                                             {38400, 0xB2}, {57600, 0xB1}, {115200, 0xB0}};
    auto it = codes.find(baud);
    return it == codes.end() ? -1 : it->second;
}

// A frame of the module's files or memory: file operations, parameter reads and writes.
bool IsStoreFrame(const ReceivedFrame& f) {
    return f.group == ctrl_zol::kGroupExtended && !f.data.empty() &&
           (f.data[0] == kSubFile || f.data[0] == kSubParameter || f.data[0] == kSubAny);
}

// The chip (sub-ID) a family-20 chip command addresses, -1 for any other frame.
int ChipOf(const ReceivedFrame& f) {
    if (f.group != ctrl_zol::kGroupExtended || f.data.empty()) return -1;
    // A file operation has the same first byte, so the exact size and the 04 are what mark this as
    // a chip check.
    if (f.data[0] == kSubCheckModule && f.data.size() == 6 && f.data[1] == 0x04) return f.data[5];
    if (f.data[0] == kSubEEPROMDefault && f.data.size() == 2) return f.data[1];
    return -1;
}

// Version reply: the text entries then the acknowledgement, as long as the PC reads for the style.
Bytes VersionReply(const ChainModule& m) {
    // The top bit of the style does not change the layout.
    const int low = m.style & 0x7F;
    size_t length = 25;
    // By default 20 characters of text and 5 bytes of acknowledgement. Longer text is cut where
    // the acknowledgement begins, and shorter text is filled with spaces.
    size_t ackAt = 20;
    if (low == 8 || low == 9 || low == 11) {
        // One byte short of a whole acknowledgement: it still begins at 20, and the copy loop
        // below leaves out its last byte, the status.
        length = 24;
    } else if (low == 13) {
        length = 45;
        ackAt = 40;
    } else if (low == 14) {
        length = 40;
        ackAt = 35;
    } else if (low == 15 || low == 16) {
        length = 85;
        ackAt = 80;
    }
    Bytes r(length, ' ');
    for (size_t i = 0; i < ackAt && i < m.biosText.size(); ++i)
        r[i] = static_cast<uint8_t>(m.biosText[i]);
    const Bytes ack = Ack(1);
    for (size_t i = 0; i < ack.size() && ackAt + i < length; ++i)
        r[ackAt + i] = ack[i];
    return r;
}

// Board state reply: 55 AA A ~A N ~N state, 13 bytes for the 8000 series and RUV-8004, else 7.
Bytes BoardStateReply(const ChainModule& m, uint8_t address) {
    const bool longForm = (m.style >= 17 && m.style <= 20) || (m.style & 0x7F) == 15;
    const size_t length = longForm ? 13 : 7;
    Bytes r(length, 0);
    r[0] = 0x55;
    r[1] = 0xAA;
    r[2] = address;
    // N counts the bytes beyond the first seven: the long form has 06 F9 here, the short one 00
    // FF.
    r[3] = static_cast<uint8_t>(~address);
    r[4] = static_cast<uint8_t>(length - 7);
    r[5] = static_cast<uint8_t>(~r[4]);
    r[6] = m.boardState;
    return r;
}

// Parameter block read: head, zero data, acknowledgement, in the old, new or style-20 layout.
Bytes ParameterReply(const ReceivedFrame& f) {
    const size_t n = f.data.size();
    // Anything that is not a read request (52), such as a write, gets the bare acknowledgement.
    if (n < 7 || f.data[1] != 0x52) return Ack(1);
    size_t length = 0, head = 0;
    // Seven data bytes carry a one-byte length; longer requests carry two, low byte first. With
    // eight data bytes, 00 02 asks for 512, and the reply has 15 + 512 + 5 = 532 bytes.
    if (n == 7) {
        length = f.data[6];
        head = 13;
    } else {
        length = static_cast<size_t>(f.data[6] | (f.data[7] << 8));
        head = n >= 9 ? 16 : 15;
    }
    Bytes r(head + length, 0);
    r[0] = 0x55;
    r[1] = 0xAA;
    r[2] = f.address;
    r[3] = static_cast<uint8_t>(~f.address);
    const Bytes ack = Ack(1);
    r.insert(r.end(), ack.begin(), ack.end());
    return r;
}

} // namespace

struct SerialModule::Impl : IoLoop::Client {
    Impl(SerialModule& s, Options o) : self(s), baud(o.baud), role(o.role) {}

    SerialModule& self;

    // ---- under mu ----
    std::mutex mu;
    // 0 stands for a device that understands any rate.
    int baud;
    LineRole role;
    std::vector<ChainModule> modules;
    int master = -1;
    // When set, sent as it is in place of the answer built from the master's entry.
    std::optional<Bytes> masterReply;
    uint8_t ackStatus = 1;
    Handler handler;
    FlashStore* store = nullptr;
    RateChange rateChange = RateChange::Follow;
    bool sCommands = false;
    int boxAddress = 1;
    int boxDelayMs = 0;
    std::deque<Bytes> texts;
    // Negative means that the loader answers with the code of the line's actual rate.
    int loaderAnswer = -1;
    int lineBaud = 0;
    unsigned lineFlags = 0;

    // ---- I/O loop (set before it starts) ----
    int lineFd = -1;  // pty master or the accepted connection
    int slaveFd = -1; // kept open so the line never hangs up between the PC's opens
    int listenFd = -1;
    bool tcp = false;
    FrameParser parser{kChannelSerial};
    int parserBaud = -1;
    // Bytes of a box command not yet complete; used by the loop only.
    Bytes boxPending;
    // When the collected text counts as complete; the zero time means that none is waiting.
    Clock::time_point textDue{};
    int loaderState = 0;
    // Unlike its neighbours guarded by mu, since SetDevice() may replace it while the loop runs.
    std::shared_ptr<LineDevice> device;
    Clock::time_point nextTick{}; // of a device that speaks unasked
    Outbox out;

    IoLoop loop{*this}; // last: it stops before the state above goes

    ~Impl() override { Shutdown(); }

    void Shutdown() {
        // The loop ends before the descriptors it polls are closed; a second call finds them all
        // at -1 and does nothing.
        loop.Stop();
        for (int* fd : {&lineFd, &slaveFd, &listenFd})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
    }

    int ReadLineBaud() const {
        if (tcp || lineFd < 0) return 0;
        // The master end shows the settings the PC made on the slave. termios2 holds the rate as a
        // plain number; its header clashes with termios.h, so the two cannot be included together.
        termios2 t{};
        if (ioctl(lineFd, TCGETS2, &t) != 0) return 0;
        return static_cast<int>(t.c_ospeed);
    }

    unsigned ReadLineFlags() const {
        termios2 t{};
        // 0 also stands for a TCP line or settings that could not be read.
        if (tcp || lineFd < 0 || ioctl(lineFd, TCGETS2, &t) != 0) return 0;
        return t.c_cflag;
    }

    // The bytes the PC wrote reach the master end a moment later: whatever comes within a short
    // settling time still counts as written before.
    void DeliverPending() {
        constexpr int kSettleMs = 10;
        for (;;) {
            int waiting = 0;
            while (lineFd >= 0 && ioctl(lineFd, FIONREAD, &waiting) == 0 && waiting > 0)
                OnLine(POLLIN);
            if (lineFd < 0) return;
            pollfd p{lineFd, POLLIN, 0};
            if (poll(&p, 1, kSettleMs) <= 0 || !(p.revents & POLLIN)) return;
        }
    }

    int ReadLineDataBits() const {
        termios2 t{};
        if (tcp || lineFd < 0 || ioctl(lineFd, TCGETS2, &t) != 0) return 0;
        switch (t.c_cflag & CSIZE) {
        case CS5:
            return 5;
        case CS6:
            return 6;
        case CS7:
            return 7;
        default:
            return 8;
        }
    }

    void Send(const Bytes& bytes, int delayMs) {
        // An empty answer means silence and is not queued.
        if (bytes.empty()) return;
        Reply r = ReplyOf(bytes);
        r.delayMs = delayMs;
        out.Schedule(r, Clock::now());
    }

    void Echo(const uint8_t* bytes, size_t count) {
        out.Schedule(ReplyOf(Bytes(bytes, bytes + count)), Clock::now());
    }

    void Flush() {
        if (lineFd >= 0 && out.Flush(lineFd, tcp, Clock::now()) == Outbox::Result::Failed) out.Clear();
    }

    // The device that speaks unasked, when the line has one.
    std::shared_ptr<LineDevice> TickingDevice() {
        std::lock_guard lock(mu);
        // The caller gets its own reference, so the device lives through OnTick() even if
        // SetDevice() replaces it meanwhile.
        return role == LineRole::Device && device && device->TickMs() > 0 ? device : nullptr;
    }

    void Watches(std::vector<IoLoop::Watch>& watches, Clock::time_point& next) override {
        next = std::min(next, out.NextDue());
        if (const std::shared_ptr<LineDevice> d = TickingDevice()) {
            // The first tick comes one whole period after the device is first seen here.
            if (nextTick == Clock::time_point{})
                nextTick = Clock::now() + std::chrono::milliseconds(d->TickMs());
            next = std::min(next, nextTick);
        }
        // Without this the loop could sleep past the end of the quiet time that completes a text
        // command.
        if (!boxPending.empty() && textDue != Clock::time_point{}) next = std::min(next, textDue);
        if (lineFd >= 0)
            watches.push_back({lineFd, static_cast<short>(POLLIN | (out.WaitingForRoom() ? POLLOUT : 0)),
                               [this](short ev) { OnLine(ev); }});
        if (listenFd >= 0) watches.push_back({listenFd, POLLIN, [this](short) { OnAccept(); }});
    }

    void AfterPass(Clock::time_point now) override {
        const std::shared_ptr<LineDevice> d = TickingDevice();
        if (d && now >= nextTick) {
            // Counted from now and not from the missed time, so a late pass gives one tick and not
            // a burst of them.
            nextTick = now + std::chrono::milliseconds(d->TickMs());
            Send(d->OnTick(ReadLineBaud()), 0);
        }
        Flush();
        if (!boxPending.empty() && textDue != Clock::time_point{} && now >= textDue) AnswerText();
        // A second time, because AnswerText() may just have queued an answer that is due already.
        Flush();
    }

    void Closing() override { out.Clear(); }

    void OnAccept() {
        const int fd = AcceptTcp(listenFd);
        if (fd < 0) return;
        // The newest connection takes over the line, and a half-received box command of the old
        // one is dropped.
        if (lineFd >= 0) close(lineFd);
        lineFd = fd;
        boxPending.clear();
    }

    void OnLine(short ev) {
        if (ev & POLLOUT) Flush();
        // A hang-up or an error leads to a read as well: on TCP its result of 0 is what shows that
        // the peer has closed. The listener stays open, so the PC can connect again.
        if (!(ev & (POLLIN | POLLHUP | POLLERR))) return;
        uint8_t buf[4096];
        const ssize_t got = ::read(lineFd, buf, sizeof buf);
        if (got > 0) {
            OnBytes(buf, static_cast<size_t>(got));
            Flush();
        } else if (tcp && got == 0) {
            close(lineFd);
            lineFd = -1;
        }
    }

    void OnBytes(const uint8_t* bytes, size_t count) {
        // The line settings are taken when the bytes are read, so they are those of this moment,
        // which need not be those at the time of writing.
        const int rate = ReadLineBaud();
        const unsigned flags = ReadLineFlags();
        // Recorded before any test of rate or role, so noise shows up in the records too.
        self.RecordBytes(rate, bytes, count);
        std::unique_lock lock(mu);
        lineBaud = rate;
        lineFlags = flags;
        const LineRole r = role;
        if (r == LineRole::Loopback) {
            // An echo does not depend on the rate and needs none of the guarded state.
            lock.unlock();
            Echo(bytes, count);
            return;
        }
        // A TCP connection has no rate, so all that comes over it is understood.
        const bool understood = tcp || baud == 0 || rate == baud;
        if (r == LineRole::Modules) {
            // OnModuleBytes() takes mu itself, and locking a std::mutex twice in one thread would
            // hang or worse.
            lock.unlock();
            OnModuleBytes(bytes, count, rate, understood);
            return;
        }
        if (!understood) return; // noise at a rate the device does not understand
        switch (r) {
        case LineRole::WinbondLoader:
            for (size_t i = 0; i < count; ++i)
                OnLoaderByte(bytes[i], rate);
            break;
        case LineRole::Device: {
            const std::shared_ptr<LineDevice> d = device;
            // Released first, so that the device's code may call back into this object's setters.
            lock.unlock();
            if (d) Send(d->OnBytes(bytes, count, rate, ReadLineDataBits()), 0);
            break;
        }
        case LineRole::Ax11015BootMenu:
            break; // recorded only
        case LineRole::RgbhvSwitcher:
            // Each new piece sets the due time again. "3*1" waits 20 ms; if "2A" follows within
            // that time, the text is a whole switch command and is due at once.
            boxPending.insert(boxPending.end(), bytes, bytes + count);
            textDue =
                Clock::now() + std::chrono::milliseconds(IsSwitchCommand(boxPending) ? 0 : kRgbhvQuietMs);
            break;
        default:
            // The remaining boxes use six-byte frames; the role tells OnBoxBytes() which of them
            // is meant.
            boxPending.insert(boxPending.end(), bytes, bytes + count);
            OnBoxBytes(r);
            break;
        }
    }

    // ---- modules ----
    // Frames at any rate are recorded (what the PC sent); only those at the device's rate are answered.
    void OnModuleBytes(const uint8_t* bytes, size_t count, int rate, bool understood) {
        bool takeS = false;
        {
            std::lock_guard lock(mu);
            takeS = sCommands;
        }
        if (rate != parserBaud) {
            // A frame begun at another rate cannot be completed, so its bytes go with the old
            // parser. The s-command mode is set afterwards, as the new parser does not have it
            // yet.
            parser = FrameParser(kChannelSerial);
            parserBaud = rate;
        }
        parser.SetSCommands(takeS ? FrameParser::SFrames::Mixed : FrameParser::SFrames::None);
        parser.Push(bytes, count);
        // Taken one by one, because the answer to a frame can call ExpectRaw() and so change how
        // the bytes after it are cut.
        while (std::optional<ReceivedFrame> next = parser.Next()) {
            const ReceivedFrame& f = *next;
            // Data after a handler's answer (a file's bytes) comes back as one raw record for the handler.
            if (f.rawData) {
                Handler h;
                FlashStore* st = nullptr;
                {
                    std::lock_guard lock(mu);
                    h = handler;
                    st = store;
                }
                // Raw data is offered to the handler and then to the store; there is no built-in
                // answer to it. Either may ask for another raw block in its reply.
                std::optional<Reply> reply = h ? h(f) : std::nullopt;
                if (!reply && st) reply = st->Answer(f);
                if (reply && reply->rawFollows > 0) parser.ExpectRaw(reply->rawFollows);
                if (reply && !reply->bytes.empty()) out.Schedule(*reply, Clock::now());
                continue;
            }
            if (!f.valid) continue;
            Handler h;
            FlashStore* st = nullptr;
            {
                // Recorded with its rate before it is decided whether the module can hear it.
                ReceivedFrame recorded = f;
                recorded.baud = rate;
                self.RecordFrame(std::move(recorded));
                std::lock_guard lock(mu);
                h = handler;
                st = store;
            }
            // The PC sets its new rate right after writing a rate change; on a pseudo-terminal the frame may
            // be read after that, so it is taken at any rate.
            const bool rateChange =
                f.group == ctrl_zol::kGroupExtended && !f.data.empty() && f.data[0] == kSubBaudRate;
            const int chip = ChipOf(f);
            std::optional<int> chipBaud;
            {
                // For a module with chip rates, the chip's own rate decides and not that of the
                // line. With rates {9600, -1}, chip 0 answers only at 9600, chip 1 is refused with
                // status 0 at any rate, and chip 2, past the end of the list, reads as 0 and stays
                // silent at 9600.
                std::lock_guard lock(mu);
                const ChainModule* m = Module(f.id);
                if (m && chip >= 0 && !m->chipBauds.empty())
                    chipBaud = chip < static_cast<int>(m->chipBauds.size()) ? m->chipBauds[size_t(chip)] : 0;
            }
            if (chipBaud) {
                if (*chipBaud < 0) { // the board says the chip is missing
                    out.Schedule(ReplyOf(Ack(0)), Clock::now());
                    continue;
                }
                if (*chipBaud != rate) continue; // no such chip, or not at this rate
            } else if (!understood && !rateChange) {
                continue;
            }
            // The handler comes first, then the store for frames of its kind, then the built-in
            // answer. A reply without bytes still counts as one: it keeps the later ones from
            // being tried, and nothing is sent.
            std::optional<Reply> reply = h ? h(f) : std::nullopt;
            if (!reply && st && IsStoreFrame(f)) reply = st->Answer(f);
            self.Answered();
            if (!reply) {
                // BuiltIn() reads the guarded settings and may change baud, so it runs under the
                // lock, unlike the handler.
                std::lock_guard lock(mu);
                reply = BuiltIn(f);
            }
            if (reply && reply->rawFollows > 0) parser.ExpectRaw(reply->rawFollows);
            if (reply && !reply->bytes.empty()) out.Schedule(*reply, Clock::now());
        }
    }

    const ChainModule* Module(int id) const {
        for (const ChainModule& m : modules)
            if (m.id == id) return &m;
        return nullptr;
    }

    // Makes the answer of a well-behaved module; no value means silence, as for an ID that is not
    // in the chain.
    std::optional<Reply> BuiltIn(const ReceivedFrame& f) {
        if (f.sCommand) {
            if (!Module(f.id)) return std::nullopt;
            return ReplyOf(SReplyBytes(ackStatus));
        }
        const bool extended = f.group == ctrl_zol::kGroupExtended;
        const uint8_t sub = f.data.empty() ? 0 : f.data[0];
        if (f.address == 0xFF && extended && sub == kSubMasterIdentify) {
            if (masterReply) return ReplyOf(*masterReply);
            const ChainModule* m = Module(master);
            if (!m) return std::nullopt;
            // ID and style, then the five bytes of the acknowledgement: seven in all.
            Bytes r = {m->id, m->style};
            const Bytes ack = Ack(ackStatus);
            r.insert(r.end(), ack.begin(), ack.end());
            return ReplyOf(r);
        }
        if (f.id == 0x0F) return std::nullopt; // other broadcasts are not answered
        const ChainModule* m = Module(f.id);
        if (!m) return std::nullopt;
        // The per-ID probe: without data, or with one data byte 00 (the serial-only class).
        if (f.group == ctrl_zol::kGroupProbe && (f.data.empty() || (f.data.size() == 1 && f.data[0] == 0))) {
            // 55 AA A ~A N ~N s s, padded to the 13 bytes the PC reads.
            Bytes data = {m->style, m->style, 0, 0, 0, 0};
            return ReplyOf(ctrl_zol::BuildCommandFrame(f.address, data.data(), data.size(), 0));
        }
        if (extended && sub == kSubVersion) return ReplyOf(VersionReply(*m));
        if (extended && sub == kSubBoardState) return ReplyOf(BoardStateReply(*m, f.address));
        if (extended && sub == kSubSubIdStyle) {
            // The number of entries goes first, so two of them make 1 + 2 + 5 = 8 bytes.
            Bytes r = {static_cast<uint8_t>(m->subModules.size())};
            r.insert(r.end(), m->subModules.begin(), m->subModules.end());
            const Bytes ack = Ack(1);
            r.insert(r.end(), ack.begin(), ack.end());
            return ReplyOf(r);
        }
        if (extended && sub == kSubParameter) return ReplyOf(ParameterReply(f));
        // A refused chip answers with status 0; for the others the general acknowledgement at the
        // end applies.
        if (!m->chipBauds.empty() && sub == kSubEEPROMDefault && ChipOf(f) == m->refusedChip)
            return ReplyOf(Ack(0));
        if (extended && sub == kSubRelease) return ReplyOf(Ack(1));
        // A code above 10 has no entry in the rate table and gets the general acknowledgement
        // below.
        if (extended && sub == kSubBaudRate && f.data.size() >= 2 && f.data[1] <= 10) {
            if (rateChange == RateChange::Ignore) return std::nullopt;
            // Follow takes the new rate at once: after code 9, ordinary frames have to come at
            // 57600. A mode other than Follow and Ignore acknowledges but leaves the rate as it
            // is.
            if (rateChange == RateChange::Follow) baud = kBaudRates[f.data[1]];
            Reply r = ReplyOf(Ack(ackStatus));
            if (SixByteAck(m->style)) r.bytes.push_back(0);
            r.delayMs = kRateAckDelayMs;
            return r;
        }
        // Any other frame to a known ID is acknowledged with the status that was set.
        Bytes ack = Ack(ackStatus);
        if (SixByteAck(m->style)) ack.push_back(0);
        return ReplyOf(ack);
    }

    // ---- Winbond loader (under mu) ----
    void OnLoaderByte(uint8_t byte, int rate) {
        // The start of the conversation is 55, 00 and a rate code. At 9600 the PC sends 55 and
        // gets 55 back, sends 00 without an answer, then B4 and gets B4.
        switch (loaderState) {
        case 0:
            if (byte == 0x55) {
                Send({0x55}, 0);
                loaderState = 1;
            }
            break;
        case 1:
            // Any byte but 00 starts the exchange over.
            loaderState = byte == 0x00 ? 2 : 0;
            break;
        case 2: {
            const int own = LoaderRateCode(rate);
            const int answer = loaderAnswer >= 0 ? loaderAnswer : own;
            // A set answer goes out whatever code the PC sent; otherwise only the code that
            // matches the line's rate is answered.
            if (answer >= 0 && (loaderAnswer >= 0 || byte == own)) Send({static_cast<uint8_t>(answer)}, 0);
            loaderState = 3;
            break;
        }
        default:
            break; // the rest is recorded only
        }
    }

    // ---- DVI and RS485 boxes (under mu) ----
    void OnBoxBytes(LineRole r) {
        for (;;) {
            size_t start = 0;
            // Skips to a byte that can begin a frame, so noise before it does no harm.
            while (start < boxPending.size() && boxPending[start] != 0x33 && boxPending[start] != 0x55)
                ++start;
            boxPending.erase(boxPending.begin(), boxPending.begin() + static_cast<std::ptrdiff_t>(start));
            // The rest of the frame comes with a later read; what is here stays in boxPending.
            if (boxPending.size() < 6) return;
            const Bytes f(boxPending.begin(), boxPending.begin() + 6);
            const bool probe = f[0] == 0x33 && f[1] == 0xCC;
            const bool change = f[0] == 0x55 && f[1] == 0xAA;
            if (!probe && !change) {
                // Only the first byte is dropped, since the real frame may begin within these six.
                boxPending.erase(boxPending.begin());
                continue;
            }
            boxPending.erase(boxPending.begin(), boxPending.begin() + 6);
            // The address is followed by its complement: address 1 comes as 01 FE, which adds up
            // to FF.
            const bool mine = f[4] == boxAddress && static_cast<uint8_t>(f[4] + f[5]) == 0xFF;
            const bool rs485 = r == LineRole::Rs485Switcher;
            // The third and fourth bytes say which kind of box is sought: 01 01 for RS485, 00 00
            // for DVI.
            if (probe && mine && ((rs485 && f[2] == 1 && f[3] == 1) || (!rs485 && f[2] == 0 && f[3] == 0))) {
                // At address 1 the RS485 box answers 33 CC 01 FE 01 FE and the DVI box 33 CC 01 FE
                // 00 FF.
                const uint8_t a = static_cast<uint8_t>(boxAddress);
                Send({0x33, 0xCC, a, static_cast<uint8_t>(~a), static_cast<uint8_t>(rs485 ? 0x01 : 0x00),
                      static_cast<uint8_t>(rs485 ? 0xFE : 0xFF)},
                     boxDelayMs);
            } else if (change && rs485 && f[2] == boxAddress && static_cast<uint8_t>(f[2] + f[3]) == 0xFF) {
                Send({'O', 'K'}, boxDelayMs);
            }
        }
    }

    // ---- RGBHV box ----
    void AnswerText() {
        std::lock_guard lock(mu);
        boxPending.clear();
        textDue = {};
        // Each command uses up one queued text, whatever it says; with none left the box is
        // silent.
        if (texts.empty()) return;
        Send(texts.front(), boxDelayMs);
        texts.pop_front();
    }
};

SerialModule::SerialModule(Options options) : impl_(std::make_unique<Impl>(*this, options)) {}

SerialModule::~SerialModule() {
    Stop();
}

std::string SerialModule::OpenSerial() {
    // One object serves one line, serial or TCP; a second open returns an empty string.
    if (impl_->lineFd >= 0 || impl_->listenFd >= 0) return "";
    std::string path;
    const int fd = OpenPtyMaster(path);
    if (fd < 0) return "";
    // Stored before the loop starts, because the loop uses both descriptors without a lock.
    impl_->lineFd = fd;
    impl_->slaveFd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (!impl_->loop.Start()) return "";
    return path;
}

std::string SerialModule::ListenTcp(int port) {
    if (impl_->lineFd >= 0 || impl_->listenFd >= 0) return "";
    std::mt19937 rng{std::random_device{}()};
    // The port may be taken on one address, so up to 20 random ones are tried; the caller learns
    // from the result which one it was.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string address = RandomLoopbackAddress(rng);
        // The qualified name reaches the free function; the member of the same name would hide it.
        const int fd = zolemu::ListenTcp(address, port > 0 ? port : ctrl_zol::kDataPort);
        if (fd < 0) continue;
        impl_->listenFd = fd;
        impl_->tcp = true;
        if (!impl_->loop.Start()) return "";
        return address;
    }
    return "";
}

void SerialModule::Stop() {
    impl_->Shutdown();
}

void SerialModule::SetBaud(int baud) {
    std::lock_guard lock(impl_->mu);
    impl_->baud = baud;
}

void SerialModule::SetRole(LineRole role) {
    std::lock_guard lock(impl_->mu);
    impl_->role = role;
}

int SerialModule::LineBaud() {
    std::lock_guard lock(impl_->mu);
    // The rate when bytes last arrived, not the present setting; 0 before the first ones.
    return impl_->lineBaud;
}

void SerialModule::AddModule(ChainModule module) {
    std::lock_guard lock(impl_->mu);
    impl_->modules.push_back(std::move(module));
}

void SerialModule::SetMaster(int id) {
    std::lock_guard lock(impl_->mu);
    // Looked up when the PC asks, so the master may be set before its module is added.
    impl_->master = id;
}

void SerialModule::SetMasterReply(std::vector<uint8_t> raw) {
    std::lock_guard lock(impl_->mu);
    impl_->masterReply = std::move(raw);
}

void SerialModule::SetAckStatus(uint8_t status) {
    std::lock_guard lock(impl_->mu);
    // Applies to s-command replies, the master's answer, rate changes and general
    // acknowledgements; version, state and parameter replies keep status 1.
    impl_->ackStatus = status;
}

void SerialModule::SetHandler(Handler handler) {
    std::lock_guard lock(impl_->mu);
    impl_->handler = std::move(handler);
}

void SerialModule::ShareStore(FlashStore* store) {
    std::lock_guard lock(impl_->mu);
    // The store is not owned and has to stay alive as long as the loop may use it.
    impl_->store = store;
}

void SerialModule::SetRateChange(RateChange mode) {
    std::lock_guard lock(impl_->mu);
    impl_->rateChange = mode;
}

void SerialModule::SetSCommands(bool on) {
    std::lock_guard lock(impl_->mu);
    impl_->sCommands = on;
}

void SerialModule::SetBoxAddress(int address) {
    std::lock_guard lock(impl_->mu);
    impl_->boxAddress = address;
}

void SerialModule::SetBoxReplyDelay(int ms) {
    std::lock_guard lock(impl_->mu);
    // Also delays the queued texts, counted from the moment the command is complete.
    impl_->boxDelayMs = ms;
}

void SerialModule::QueueText(std::vector<uint8_t> reply) {
    std::lock_guard lock(impl_->mu);
    impl_->texts.push_back(std::move(reply));
}

void SerialModule::SetDevice(std::shared_ptr<LineDevice> device) {
    std::lock_guard lock(impl_->mu);
    impl_->device = std::move(device);
    // Setting a device also switches the role, without which it would get no bytes.
    impl_->role = LineRole::Device;
}

void SerialModule::DeliverPending() {
    // Run on the loop, which owns the descriptor and the parser state.
    impl_->loop.Run([this] { impl_->DeliverPending(); });
}

void SerialModule::ControlLinePulse() {
    impl_->loop.Run([this] {
        // Bytes written before the pulse have to reach the device before it. For RomLoader, an
        // earlier CR delivered after the pulse would count as a reset.
        impl_->DeliverPending();
        std::shared_ptr<LineDevice> d;
        {
            std::lock_guard lock(impl_->mu);
            d = impl_->device;
        }
        if (d) d->OnPulse();
    });
}

unsigned SerialModule::LineFlags() {
    std::lock_guard lock(impl_->mu);
    return impl_->lineFlags;
}

void SerialModule::SendBootMenu(std::vector<uint8_t> backlog, std::string menu, int menuAfterMs) {
    // The lambda holds references to the parameters, so it has to finish before this function
    // returns. The menu's delay counts from the call, not from the end of the backlog.
    impl_->loop.Run([&] {
        impl_->Send(backlog, 0);
        impl_->Send(Bytes(menu.begin(), menu.end()), menuAfterMs);
    });
}

void SerialModule::SetLoaderRateAnswer(int byte) {
    std::lock_guard lock(impl_->mu);
    // A negative value brings back the code that belongs to the line's rate.
    impl_->loaderAnswer = byte;
}

} // namespace zolemu
