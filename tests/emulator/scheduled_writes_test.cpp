// The writes every device schedules on the one I/O loop: a reply waits its delay, leaves in its chunks with
// the gap between them, and the next reply never overtakes it, on a network board, a serial module and an
// s-command device alike.
#include "emulator_fixture.h"
#include "zolemu/emulator.h"
#include "zolemu/s_command_device.h"
#include "zolemu/serial_module.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace scheduled_writes_tests {

using namespace zolemu_test;

namespace {

using Clock = std::chrono::steady_clock;

// A device answering every frame with `reply`, and a client on its line.
struct Device {
    std::function<void(zolemu::Reply)> answer;
    std::function<bool(RawClient&)> connect;
    Bytes frame; // a frame the device takes
    std::shared_ptr<void> keep;
};

Device NetworkBoard() {
    auto emu = std::make_shared<zolemu::Emulator>();
    Device d;
    d.keep = emu;
    d.answer = [emu](zolemu::Reply r) { emu->SetHandler([r](const zolemu::ReceivedFrame&) { return r; }); };
    d.connect = [emu](RawClient& c) { return emu->Start() && c.ConnectTcp(emu->Address(), 20036); };
    d.frame = Frame(0x2F, {0x82, 0x01});
    return d;
}

Device SerialLine() {
    zolemu::SerialModuleOptions o;
    o.baud = 0;
    auto line = std::make_shared<zolemu::SerialModule>(o);
    Device d;
    d.keep = line;
    d.answer = [line](zolemu::Reply r) { line->SetHandler([r](const zolemu::ReceivedFrame&) { return r; }); };
    d.connect = [line](RawClient& c) {
        const std::string path = line->OpenSerial();
        return !path.empty() && c.OpenTty(path);
    };
    d.frame = Frame(0x2F, {0x82, 0x01});
    return d;
}

Device SCommandLine() {
    auto dev = std::make_shared<zolemu::SCommandDevice>();
    Device d;
    d.keep = dev;
    d.answer = [dev](zolemu::Reply r) { dev->SetHandler([r](const zolemu::ReceivedFrame&) { return r; }); };
    d.connect = [dev](RawClient& c) {
        const std::string path = dev->OpenSerial();
        return !path.empty() && c.OpenTty(path);
    };
    d.frame = {0x55, 0xAA, 0x10, 0xEF, 0x02, 0x00, 0x04, 0x01}; // module 1, code 4, one parameter
    return d;
}

struct Kind {
    const char* name;
    Device (*make)();
};

void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.name;
}

class ScheduledWrites : public ::testing::TestWithParam<Kind> {};

TEST_P(ScheduledWrites, DelayChunksAndGapsInOrder) {
    Device d = GetParam().make();
    zolemu::Reply r;
    r.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    r.chunks = {3, 3};
    r.delayMs = 300;
    r.gapMs = 200;
    d.answer(r);
    RawClient client;
    ASSERT_TRUE(d.connect(client));
    const auto start = Clock::now();
    ASSERT_TRUE(client.Send(d.frame));
    ASSERT_TRUE(client.Send(d.frame)); // the second reply queues behind the first
    std::vector<std::pair<long, Bytes>> arrivals;
    Bytes all;
    while (all.size() < 18) {
        Bytes got = client.ReadSome(3000);
        if (got.empty()) break;
        const long ms = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        arrivals.emplace_back(ms, got);
        all.insert(all.end(), got.begin(), got.end());
    }
    ASSERT_EQ(all, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_GE(arrivals.size(), 3u);
    EXPECT_GE(arrivals.front().first, 280) << "the delay";
    EXPECT_EQ(arrivals.front().second, (Bytes{1, 2, 3})) << "the first chunk alone";
    EXPECT_GE(arrivals.back().first, 280 + 2 * 180) << "two gaps at least";
}

const Kind kKinds[] = {
    {"NetworkBoard", NetworkBoard}, {"SerialModule", SerialLine}, {"SCommandDevice", SCommandLine}};

INSTANTIATE_TEST_SUITE_P(Devices, ScheduledWrites, ::testing::ValuesIn(kKinds),
                         [](const auto& param) { return std::string(param.param.name); });

// A serial module's handler may answer with bytes that follow unframed: they come back to it as one raw
// record, and the frames after them are frames again.
TEST(SerialModuleRawData, BytesAfterAnAnswerReachTheHandlerAsOneRecord) {
    zolemu::SerialModuleOptions o;
    o.baud = 0;
    zolemu::SerialModule line(o);
    std::mutex mu; // the handler runs on the line's thread
    std::vector<Bytes> raw;
    int frames = 0;
    line.SetHandler([&](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
        std::lock_guard lock(mu);
        if (f.rawData) {
            raw.push_back(f.data);
            return zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0x01});
        }
        ++frames;
        zolemu::Reply r = zolemu::ReplyOf({0x00, 0xFF, 0x5A, 0xA5, 0x01});
        r.rawFollows = 4;
        return r;
    });
    RawClient c;
    const std::string path = line.OpenSerial();
    ASSERT_TRUE(!path.empty() && c.OpenTty(path));
    ASSERT_TRUE(c.Send(Frame(0x2F, {0x10, 0x00})));
    EXPECT_EQ(c.Read(5, 2000).size(), 5u);
    ASSERT_TRUE(c.Send({0x55, 0xAA, 0x01, 0x02}));
    EXPECT_EQ(c.Read(5, 2000).size(), 5u);
    ASSERT_TRUE(c.Send(Frame(0x2F, {0x10, 0x00})));
    EXPECT_EQ(c.Read(5, 2000).size(), 5u);
    line.Stop();
    std::lock_guard lock(mu);
    EXPECT_EQ(raw, std::vector<Bytes>{(Bytes{0x55, 0xAA, 0x01, 0x02})}) << "sync bytes inside the data too";
    EXPECT_EQ(frames, 2);
}

} // namespace

} // namespace scheduled_writes_tests
