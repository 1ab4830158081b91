#include "emulator_fixture.h"
#include <memory>

#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace lifecycle_tests {

using namespace zolemu;
using namespace zolemu_test;
using Clock = std::chrono::steady_clock;

namespace {

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

} // namespace

TEST(Lifecycle, TwoEmulatorsOnTheirOwnAutomaticAddresses) {
    Emulator a, b;
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    ASSERT_NE(a.Address(), b.Address());
    for (const Emulator* e : {&a, &b})
        EXPECT_EQ(e->Address().rfind("127.", 0), 0u) << e->Address();
    a.SetAckStatus(0);
    b.SetAckStatus(0xFF);
    RawClient ca, cb;
    ASSERT_TRUE(ca.ConnectTcp(a.Address(), 20036));
    ASSERT_TRUE(cb.ConnectTcp(b.Address(), 20036));
    ASSERT_TRUE(ca.Send(Frame(0x16, {1}, 1)));
    ASSERT_TRUE(cb.Send(Frame(0x26, {2}, 2)));
    EXPECT_EQ(ca.Read(5, kWaitMs), Ack(0));
    EXPECT_EQ(cb.Read(5, kWaitMs), Ack(0xFF));
    ASSERT_TRUE(a.WaitFrames(1, kWaitMs));
    ASSERT_TRUE(b.WaitFrames(1, kWaitMs));
    EXPECT_EQ(a.Frames().size(), 1u);
    EXPECT_EQ(a.Frames()[0].id, 1);
    EXPECT_EQ(b.Frames()[0].id, 2);
}

TEST(Lifecycle, FixedAddressInUseFailsToStart) {
    Emulator a;
    ASSERT_TRUE(a.Start());
    Emulator::Options same;
    same.address = a.Address();
    Emulator b(same);
    EXPECT_FALSE(b.Start());
    EXPECT_TRUE(b.Address().empty());
}

TEST(Lifecycle, StopReturnsQuicklyWithLinksOpenAndRepliesPending) {
    auto emu = std::make_unique<Emulator>();
    ASSERT_TRUE(emu->Start());
    RawClient data, check, tty;
    ASSERT_TRUE(data.ConnectTcp(emu->Address(), 20036));
    ASSERT_TRUE(check.ConnectTcp(emu->Address(), 20037));
    ASSERT_TRUE(tty.OpenTty(emu->OpenSerial()));
    Reply late = ReplyOf({1});
    late.delayMs = 10000;
    emu->QueueReply(late);
    ASSERT_TRUE(data.Send(Frame(0x05, {1}, 1)));
    ASSERT_TRUE(emu->WaitFrames(1, kWaitMs));
    ASSERT_TRUE(data.Send({0x55, 0xAA, 0x05})); // a frame left half sent

    auto t = Clock::now();
    emu->Stop();
    EXPECT_LT(MsSince(t), 500);
    EXPECT_EQ(data.WaitEnd(kWaitMs), 0);
    EXPECT_EQ(check.WaitEnd(kWaitMs), 0);
    emu->Stop(); // twice is harmless
    t = Clock::now();
    emu.reset();
    EXPECT_LT(MsSince(t), 500);
}

TEST(Lifecycle, DestructorOfARunningEmulatorReturnsQuickly) {
    RawClient data;
    auto emu = std::make_unique<Emulator>();
    ASSERT_TRUE(emu->Start());
    ASSERT_TRUE(data.ConnectTcp(emu->Address(), 20036));
    emu->SetSilent(true);
    ASSERT_TRUE(data.Send(Frame(0x05, {1}, 1)));
    ASSERT_TRUE(emu->WaitFrames(1, kWaitMs)); // accepted: a connection still queued is reset
    const auto t = Clock::now();
    emu.reset();
    EXPECT_LT(MsSince(t), 500);
    EXPECT_EQ(data.WaitEnd(kWaitMs), 0);
}

TEST(Lifecycle, StartsAgainAfterStop) {
    Emulator emu;
    ASSERT_TRUE(emu.Start());
    const std::string first = emu.Address();
    EXPECT_TRUE(emu.Start()); // already listening
    EXPECT_EQ(emu.Address(), first);
    emu.Stop();
    ASSERT_TRUE(emu.Start());
    RawClient data;
    ASSERT_TRUE(data.ConnectTcp(emu.Address(), 20036));
    ASSERT_TRUE(data.Send(Frame(0x05, {1}, 1)));
    EXPECT_EQ(data.Read(5, kWaitMs), Ack(1));
}

TEST(Lifecycle, NeverStartedEmulatorStopsAtOnce) {
    Emulator emu;
    emu.Stop();
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_FALSE(emu.WaitFrames(1, 10));
}

TEST(Lifecycle, StopFromTheHandlerDoesNotHang) {
    Emulator emu;
    ASSERT_TRUE(emu.Start());
    emu.SetHandler([&emu](const ReceivedFrame&) -> std::optional<Reply> {
        emu.Stop();
        return std::nullopt;
    });
    RawClient data;
    ASSERT_TRUE(data.ConnectTcp(emu.Address(), 20036));
    ASSERT_TRUE(data.Send(Frame(0x05, {1}, 1)));
    EXPECT_EQ(data.WaitEnd(kWaitMs), 0);
}

TEST(Lifecycle, IdleEmulatorDoesNotSpin) {
    Emulator emu;
    ASSERT_TRUE(emu.Start());
    RawClient data;
    ASSERT_TRUE(data.ConnectTcp(emu.Address(), 20036));
    ASSERT_TRUE(emu.WaitDataConnection(kWaitMs));
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    getrusage(RUSAGE_SELF, &after);
    const auto us = [](const rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000LL + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
    };
    EXPECT_LT(us(after) - us(before), 30000);
}

TEST(Lifecycle, SettingsAndRecordsFromManyThreadsWhileFramesFlow) {
    Emulator emu;
    ASSERT_TRUE(emu.Start());
    RawClient data;
    ASSERT_TRUE(data.ConnectTcp(emu.Address(), 20036));
    std::atomic<bool> done{false};
    std::thread meddler([&] {
        int i = 0;
        while (!done.load(std::memory_order_acquire)) {
            emu.SetAckStatus(1);
            emu.SetExtraAckByte(false);
            emu.SetHandler(nullptr);
            (void)emu.Frames();
            (void)emu.KeepAliveAnswers();
            (void)emu.SendKeepAlive(0, 17);
            if (++i % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    constexpr int kFrames = 200;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(data.Send(Frame(0x05, {static_cast<uint8_t>(i)}, 0)));
        ASSERT_EQ(data.Read(5, kWaitMs), Ack(1)) << i;
    }
    done.store(true, std::memory_order_release);
    meddler.join();
    ASSERT_TRUE(emu.WaitFrames(kFrames, kWaitMs));
    const auto frames = emu.Frames();
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(frames[static_cast<size_t>(i)].data[0], static_cast<uint8_t>(i));
}

TEST(Lifecycle, RefusesAddressesOutsideLoopback) {
    for (const char* address : {"0.0.0.0", "10.0.0.1", "not an address"}) {
        Emulator::Options options;
        options.address = address;
        Emulator emu(options);
        EXPECT_FALSE(emu.Start()) << address;
    }
    // Another address is taken from the loopback device only, and never the wildcard.
    Emulator::Options wildcard;
    wildcard.address = "0.0.0.0";
    wildcard.onLoopbackDevice = true;
    Emulator emu(wildcard);
    EXPECT_FALSE(emu.Start());
}

} // namespace lifecycle_tests
