#include "zolemu/serial_module.h"

#include "ctrl_zol/command_frame.h"
#include "frame_parser.h"
#include "posix_io.h"
#include "zolemu/s_command_device.h"

#include <algorithm>
#include <asm/termbits.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zolemu {

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr int kRgbhvQuietMs = 20; // a text command is complete after this much silence
constexpr uint8_t kSubMasterIdentify = 0x19;
constexpr uint8_t kSubVersion = 0xFF;
constexpr uint8_t kSubBoardState = 0x6D;
constexpr uint8_t kSubSubIdStyle = 0x15;
constexpr uint8_t kSubParameter = 0x83;
constexpr uint8_t kSubRelease = 0x17;
constexpr uint8_t kSubBaudRate = 0x1A;
constexpr int kBaudRates[11] = {14400, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kRateAckDelayMs = 200; // the acknowledgement of a rate change comes at the new rate

Bytes Ack(uint8_t status) {
    return {0x00, 0xFF, 0x5A, 0xA5, status};
}

bool SixByteAck(uint8_t style) {
    return (style & 0x80) || style == 17 || style == 19;
}

// Rate code of the Winbond loader for a line rate; -1 for rates without one.
int LoaderRateCode(int baud) {
    static const std::map<int, int> codes = {{4800, 0xB5},  {9600, 0xB4},  {19200, 0xB3},
                                             {38400, 0xB2}, {57600, 0xB1}, {115200, 0xB0}};
    auto it = codes.find(baud);
    return it == codes.end() ? -1 : it->second;
}

// Version reply: the text entries then the acknowledgement, as long as the PC reads for the style.
Bytes VersionReply(const ChainModule& m) {
    const int low = m.style & 0x7F;
    size_t length = 25;
    size_t ackAt = 20;
    if (low == 8 || low == 9 || low == 11) {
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
    r[3] = static_cast<uint8_t>(~address);
    r[4] = static_cast<uint8_t>(length - 7);
    r[5] = static_cast<uint8_t>(~r[4]);
    r[6] = m.boardState;
    return r;
}

// Parameter block read: head, zero data, acknowledgement, in the old, new or style-20 layout.
Bytes ParameterReply(const ReceivedFrame& f) {
    const size_t n = f.data.size();
    if (n < 7 || f.data[1] != 0x52) return Ack(1);
    size_t length = 0, head = 0;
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

struct Scheduled {
    Clock::time_point due;
    Bytes bytes;
    size_t sent = 0;
};

} // namespace

struct SerialModule::Impl {
    explicit Impl(Options o) : baud(o.baud), role(o.role) {}

    // ---- under mu ----
    std::mutex mu;
    std::condition_variable cv;
    int baud;
    LineRole role;
    std::vector<ChainModule> modules;
    int master = -1;
    std::optional<Bytes> masterReply;
    uint8_t ackStatus = 1;
    Handler handler;
    RateChange rateChange = RateChange::Follow;
    bool sCommands = false;
    int boxAddress = 1;
    int boxDelayMs = 0;
    std::deque<Bytes> texts;
    int loaderAnswer = -1;
    std::vector<LineChunk> chunks;
    std::vector<LineFrame> frames;
    size_t bytesReceived = 0;
    int lineBaud = 0;

    // ---- I/O thread ----
    int lineFd = -1;  // pty master or the accepted connection
    int slaveFd = -1; // kept open so the line never hangs up between the PC's opens
    int listenFd = -1;
    bool tcp = false;
    int wakeFd = -1;
    std::thread thread;
    bool stop = false; // under mu
    FrameParser parser{kChannelSerial};
    int parserBaud = -1;
    Bytes boxPending;
    Clock::time_point textDue{};
    int loaderState = 0;
    std::deque<Scheduled> out;

    ~Impl() { Shutdown(); }

    void Shutdown() {
        {
            std::lock_guard lock(mu);
            stop = true;
        }
        if (wakeFd >= 0) Wake(wakeFd);
        if (thread.joinable()) thread.join();
        for (int* fd : {&lineFd, &slaveFd, &listenFd, &wakeFd})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
    }

    bool StartThread() {
        wakeFd = MakeWakeFd();
        if (wakeFd < 0) return false;
        thread = std::thread([this] { Loop(); });
        return true;
    }

    int ReadLineBaud() const {
        if (tcp || lineFd < 0) return 0;
        termios2 t{};
        if (ioctl(lineFd, TCGETS2, &t) != 0) return 0;
        return static_cast<int>(t.c_ospeed);
    }

    void Send(const Bytes& bytes, int delayMs) {
        if (bytes.empty()) return;
        Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
        if (!out.empty()) due = std::max(due, out.back().due);
        out.push_back(Scheduled{due, bytes, 0});
    }

    void Echo(const uint8_t* bytes, size_t count) {
        Scheduled s;
        s.due = out.empty() ? Clock::now() : out.back().due;
        s.bytes.assign(bytes, bytes + count);
        out.push_back(std::move(s));
    }

    void Flush() {
        const auto now = Clock::now();
        while (!out.empty() && out.front().due <= now && lineFd >= 0) {
            Scheduled& s = out.front();
            const uint8_t* p = s.bytes.data() + s.sent;
            const size_t left = s.bytes.size() - s.sent;
            const ssize_t n = tcp ? ::send(lineFd, p, left, MSG_NOSIGNAL) : ::write(lineFd, p, left);
            if (n <= 0) break;
            s.sent += static_cast<size_t>(n);
            if (s.sent < s.bytes.size()) break;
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
            const auto now = Clock::now();
            auto until = [&](Clock::time_point t) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count();
                timeout = std::min<int>(timeout, static_cast<int>(std::max<long long>(ms, 0)) + 1);
            };
            if (!out.empty()) until(out.front().due);
            if (!boxPending.empty() && textDue != Clock::time_point{}) until(textDue);
            pollfd p[3];
            int n = 0;
            p[n++] = {wakeFd, POLLIN, 0};
            const int lineAt = lineFd >= 0 ? n : -1;
            if (lineFd >= 0) p[n++] = {lineFd, POLLIN, 0};
            const int listenAt = listenFd >= 0 ? n : -1;
            if (listenFd >= 0) p[n++] = {listenFd, POLLIN, 0};
            if (poll(p, static_cast<nfds_t>(n), timeout) < 0 && errno != EINTR) return;
            if (p[0].revents & POLLIN) DrainWake(wakeFd);
            if (listenAt >= 0 && (p[listenAt].revents & POLLIN)) {
                const int fd = AcceptTcp(listenFd);
                if (fd >= 0) {
                    if (lineFd >= 0) close(lineFd);
                    lineFd = fd;
                    boxPending.clear();
                }
            }
            if (lineAt >= 0 && (p[lineAt].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t got = ::read(lineFd, buf, sizeof buf);
                if (got > 0) {
                    OnBytes(buf, static_cast<size_t>(got));
                } else if (tcp && got == 0) {
                    close(lineFd);
                    lineFd = -1;
                }
            }
            if (!boxPending.empty() && textDue != Clock::time_point{} && Clock::now() >= textDue)
                AnswerText();
        }
    }

    void OnBytes(const uint8_t* bytes, size_t count) {
        const int rate = ReadLineBaud();
        std::unique_lock lock(mu);
        chunks.push_back({rate, Bytes(bytes, bytes + count)});
        bytesReceived += count;
        lineBaud = rate;
        cv.notify_all();
        const LineRole r = role;
        if (r == LineRole::Loopback) {
            lock.unlock();
            Echo(bytes, count);
            return;
        }
        const bool understood = tcp || baud == 0 || rate == baud;
        if (r == LineRole::Modules) {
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
        case LineRole::RgbhvSwitcher:
            boxPending.insert(boxPending.end(), bytes, bytes + count);
            textDue = Clock::now() + std::chrono::milliseconds(kRgbhvQuietMs);
            break;
        default:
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
            parser = FrameParser(kChannelSerial);
            parserBaud = rate;
        }
        parser.SetSCommands(takeS ? FrameParser::SFrames::Mixed : FrameParser::SFrames::None);
        for (const ReceivedFrame& f : parser.Feed(bytes, count)) {
            if (!f.valid) continue;
            Handler h;
            {
                std::lock_guard lock(mu);
                frames.push_back({rate, f});
                cv.notify_all();
                h = handler;
            }
            // The PC sets its new rate right after writing a rate change; on a pseudo-terminal the frame may
            // be read after that, so it is taken at any rate.
            const bool rateChange =
                f.group == ctrl_zol::kGroupExtended && !f.data.empty() && f.data[0] == kSubBaudRate;
            if (!understood && !rateChange) continue;
            std::optional<Reply> reply = h ? h(f) : std::nullopt;
            if (!reply) {
                std::lock_guard lock(mu);
                reply = BuiltIn(f);
            }
            if (reply) Send(reply->bytes, reply->delayMs);
        }
    }

    const ChainModule* Module(int id) const {
        for (const ChainModule& m : modules)
            if (m.id == id) return &m;
        return nullptr;
    }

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
            Bytes r = {static_cast<uint8_t>(m->subModules.size())};
            r.insert(r.end(), m->subModules.begin(), m->subModules.end());
            const Bytes ack = Ack(1);
            r.insert(r.end(), ack.begin(), ack.end());
            return ReplyOf(r);
        }
        if (extended && sub == kSubParameter) return ReplyOf(ParameterReply(f));
        if (extended && sub == kSubRelease) return ReplyOf(Ack(1));
        if (extended && sub == kSubBaudRate && f.data.size() >= 2 && f.data[1] <= 10) {
            if (rateChange == RateChange::Ignore) return std::nullopt;
            if (rateChange == RateChange::Follow) baud = kBaudRates[f.data[1]];
            Reply r = ReplyOf(Ack(ackStatus));
            if (SixByteAck(m->style)) r.bytes.push_back(0);
            r.delayMs = kRateAckDelayMs;
            return r;
        }
        Bytes ack = Ack(ackStatus);
        if (SixByteAck(m->style)) ack.push_back(0);
        return ReplyOf(ack);
    }

    // ---- Winbond loader (under mu) ----
    void OnLoaderByte(uint8_t byte, int rate) {
        switch (loaderState) {
        case 0:
            if (byte == 0x55) {
                Send({0x55}, 0);
                loaderState = 1;
            }
            break;
        case 1:
            loaderState = byte == 0x00 ? 2 : 0;
            break;
        case 2: {
            const int own = LoaderRateCode(rate);
            const int answer = loaderAnswer >= 0 ? loaderAnswer : own;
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
            while (start < boxPending.size() && boxPending[start] != 0x33 && boxPending[start] != 0x55)
                ++start;
            boxPending.erase(boxPending.begin(), boxPending.begin() + static_cast<std::ptrdiff_t>(start));
            if (boxPending.size() < 6) return;
            const Bytes f(boxPending.begin(), boxPending.begin() + 6);
            const bool probe = f[0] == 0x33 && f[1] == 0xCC;
            const bool change = f[0] == 0x55 && f[1] == 0xAA;
            if (!probe && !change) {
                boxPending.erase(boxPending.begin());
                continue;
            }
            boxPending.erase(boxPending.begin(), boxPending.begin() + 6);
            const bool mine = f[4] == boxAddress && static_cast<uint8_t>(f[4] + f[5]) == 0xFF;
            const bool rs485 = r == LineRole::Rs485Switcher;
            if (probe && mine && ((rs485 && f[2] == 1 && f[3] == 1) || (!rs485 && f[2] == 0 && f[3] == 0))) {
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
        if (texts.empty()) return;
        Send(texts.front(), boxDelayMs);
        texts.pop_front();
    }
};

SerialModule::SerialModule(Options options) : impl_(std::make_unique<Impl>(options)) {}

SerialModule::~SerialModule() {
    Stop();
}

std::string SerialModule::OpenSerial() {
    if (impl_->thread.joinable()) return "";
    std::string path;
    const int fd = OpenPtyMaster(path);
    if (fd < 0) return "";
    impl_->lineFd = fd;
    impl_->slaveFd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (!impl_->StartThread()) return "";
    return path;
}

std::string SerialModule::ListenTcp() {
    if (impl_->thread.joinable()) return "";
    std::mt19937 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string address = RandomLoopbackAddress(rng);
        const int fd = zolemu::ListenTcp(address, ctrl_zol::kDataPort);
        if (fd < 0) continue;
        impl_->listenFd = fd;
        impl_->tcp = true;
        if (!impl_->StartThread()) return "";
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
    return impl_->lineBaud;
}

void SerialModule::AddModule(ChainModule module) {
    std::lock_guard lock(impl_->mu);
    impl_->modules.push_back(std::move(module));
}

void SerialModule::SetMaster(int id) {
    std::lock_guard lock(impl_->mu);
    impl_->master = id;
}

void SerialModule::SetMasterReply(std::vector<uint8_t> raw) {
    std::lock_guard lock(impl_->mu);
    impl_->masterReply = std::move(raw);
}

void SerialModule::SetAckStatus(uint8_t status) {
    std::lock_guard lock(impl_->mu);
    impl_->ackStatus = status;
}

void SerialModule::SetHandler(Handler handler) {
    std::lock_guard lock(impl_->mu);
    impl_->handler = std::move(handler);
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
    impl_->boxDelayMs = ms;
}

void SerialModule::QueueText(std::vector<uint8_t> reply) {
    std::lock_guard lock(impl_->mu);
    impl_->texts.push_back(std::move(reply));
}

void SerialModule::SetLoaderRateAnswer(int byte) {
    std::lock_guard lock(impl_->mu);
    impl_->loaderAnswer = byte;
}

std::vector<LineChunk> SerialModule::Chunks() {
    std::lock_guard lock(impl_->mu);
    return impl_->chunks;
}

std::vector<LineFrame> SerialModule::Frames() {
    std::lock_guard lock(impl_->mu);
    return impl_->frames;
}

std::vector<uint8_t> SerialModule::Received(int baud) {
    std::lock_guard lock(impl_->mu);
    std::vector<uint8_t> all;
    for (const LineChunk& c : impl_->chunks)
        if (baud < 0 || c.baud == baud) all.insert(all.end(), c.bytes.begin(), c.bytes.end());
    return all;
}

bool SerialModule::WaitFrames(size_t n, int timeoutMs) {
    std::unique_lock lock(impl_->mu);
    return impl_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return impl_->frames.size() >= n; });
}

bool SerialModule::WaitBytes(size_t n, int timeoutMs) {
    std::unique_lock lock(impl_->mu);
    return impl_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return impl_->bytesReceived >= n; });
}

void SerialModule::ClearRecords() {
    std::lock_guard lock(impl_->mu);
    impl_->chunks.clear();
    impl_->frames.clear();
    impl_->bytesReceived = 0;
}

} // namespace zolemu
