// The named faults of zol-emulator, each seen by the library: a CZOL_Net on the data link of the program
// started with the fault's option; the stopping watchdog on an in-process board.
#include "devlink/test_support.h"
#include "library_link.h"
#include "program.h"
#include "zolemu/board.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace faults_tests {

namespace {

using devlink_test::HookLog;
using zolemu_test::Command;
using Clock = std::chrono::steady_clock;

const HWND kOptionWnd = devlink_test::FakeWindow(0x7102);
const zolemu_test::Bytes kPing = {0x82, 0x01}; // an acknowledged command of module 2

long MsSince(Clock::time_point t) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Pairs command-line options with the reaction expected of the library. The test starts a program
// of its own for each case, so no frame count carries over from one case to the next.
struct FaultCase {
    const char* name;
    std::vector<std::string> options;    // with --module, the board greets the data link
    std::function<void(CZOL_Net&)> seen; // what the library sees
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase; without it a failure would print the struct's raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

const FaultCase kFaults[] = {
    {"SilentAfterTwoFrames",
     {"--silent-after", "2"},
     [](CZOL_Net& net) {
         EXPECT_EQ(Command(net, 2, kPing), 1);
         EXPECT_EQ(Command(net, 2, kPing), 1);
         // The first two answers use up the count, so this wait runs out after 1000 ms and returns
         // 0. Silence alone does not take the link offline.
         EXPECT_EQ(Command(net, 2, kPing, kReplyAck, 1000), 0) << "the third waits in vain";
         EXPECT_EQ(net.IsOnline(), 1);
     }},
    {"LateAnswers",
     {"--late", "1500"},
     [](CZOL_Net& net) {
         const auto start = Clock::now();
         // The 5000 ms limit has to exceed the 1500 ms delay, or the wait would end with 0 first;
         // the lower bound of 1400 leaves 100 ms for timing differences.
         EXPECT_EQ(Command(net, 2, kPing, kReplyAck, 5000), 1);
         EXPECT_GE(MsSince(start), 1400);
     }},
    {"RefusedAcknowledgements",
     {"--refuse-acks"},
     [](CZOL_Net& net) {
         // A refusal returns -1, unlike the 0 of a wait that ends without an acknowledgement.
         EXPECT_EQ(Command(net, 2, kPing), -1);
         EXPECT_EQ(net.m_AckStatus, -1);
         EXPECT_EQ(net.AckErrorCounter, 1);
     }},
    {"Garbage",
     {"--garbage"},
     [](CZOL_Net& net) {
         const auto start = Clock::now();
         EXPECT_EQ(Command(net, 2, kPing, kReplyAck, 5000), 0);
         // Zero is also what a timeout returns, so the time tells the two apart: an unusable reply
         // ends the wait well before the 5000 ms run out.
         EXPECT_LT(MsSince(start), 4000) << "an answer came, but no acknowledgement";
         EXPECT_EQ(net.AckErrorCounter, 1);
     }},
    {"LengthOverTheLimit",
     {"--long-length", "--module", "2,17"},
     [](CZOL_Net& net) {
         zolemu_test::Bytes back;
         EXPECT_EQ(zolemu_test::ReadFile(net, 2, "Latest", back), 0);
         EXPECT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 0));
         // Asserted, because the next line indexes the first box.
         ASSERT_EQ(HookLog::Get().Boxes().size(), 1u);
         EXPECT_EQ(HookLog::Get().Boxes()[0].text, "Read Data Error Length>2048");
         EXPECT_EQ(net.IsOnline(), 0);
     }},
    {"DroppedDataLink",
     {"--drop-after", "2"},
     [](CZOL_Net& net) {
         EXPECT_EQ(Command(net, 2, kPing), 1);
         EXPECT_EQ(Command(net, 2, kPing), 1);
         // The close is not the reply to a command, so the test waits for the posted event before
         // it looks at the online state.
         EXPECT_TRUE(HookLog::Get().WaitPost(ctrl_zol::kMsgLinkEvent, 4)) << "the board closed the link";
         EXPECT_EQ(net.IsOnline(), 0);
     }},
};

class Faults : public ::testing::TestWithParam<FaultCase> {
  protected:
    void SetUp() override { HookLog::Get().Install(); }
    // The net and the program are locals of the test body and are destroyed before this runs, so
    // the hooks are still installed while they go.
    void TearDown() override { HookLog::Get().Uninstall(); }
};

TEST_P(Faults, TheLibrarySeesTheFault) {
    std::vector<std::string> args = {"--address", "auto", "--quiet"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    zolemu_test::Program program(args);
    const std::string address =
        zolemu_test::AddressIn(program.LineWith("listening on", zolemu_test::kStartMs));
    ASSERT_FALSE(address.empty());
    CZOL_Net net;
    net.SetOption_m_hWnd(kOptionWnd);
    net.m_Style[2] = 17;
    const auto& options = GetParam().options;
    // The option and its value are separate arguments, so a whole-string match finds it. Only
    // LengthOverTheLimit passes it; the other cases expect no identification before the first
    // reply.
    const bool greeted = std::find(options.begin(), options.end(), "--module") != options.end();
    ASSERT_TRUE(zolemu_test::OpenDataLink(net, address, greeted));
    GetParam().seen(net);
}

// The name becomes the last part of the test's name, as in
// Named/Faults.TheLibrarySeesTheFault/Garbage, so it must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Named, Faults, ::testing::ValuesIn(kFaults),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FaultOptions, EachHasItsLineOfHelp) {
    zolemu_test::Program program({"--help"});
    for (const char* option : {"--silent-after N", "--late MS", "--refuse-acks", "--garbage", "--long-length",
                               "--drop-after N", "--watchdog-stops-after N"})
        EXPECT_NE(program.LineWith(option, zolemu_test::kStartMs), "") << option;
}

TEST(WatchdogFault, TheKeepAliveStopsAfterItsCountAndTheLinkStaysOpen) {
    zolemu::BoardSetup setup;
    setup.address = "auto";
    setup.modules.resize(1);
    setup.modules[0].id = 2;
    setup.modules[0].style = 17;
    setup.keepAliveMs = 100;
    setup.faults.watchdogStopsAfter = 3;
    zolemu::Board board(setup);
    ASSERT_TRUE(board.Start());
    CZOL_Net net;
    net.m_IP = board.Emu().Address();
    net.m_ConnectToPcID = 2;
    net.m_ToPCStyle = 17;
    ASSERT_TRUE(net.m_CheckSocket.Connect(net.m_IP.c_str(), ctrl_zol::kCheckPort));
    net.m_CheckSocket.SetReplyType(kReceiveFixed, 2);
    net.m_CheckSocket.StartThread(&net);
    // Once the thread runs, the checks are EXPECTs and not ASSERTs, so a failed one still reaches
    // the ShutDown at the end.
    EXPECT_TRUE(board.Emu().WaitKeepAliveAnswers(3, devlink_test::kWaitMs)) << "the library answers each";
    // 1000 ms is ten periods of 100 ms, ample time for a fourth keep-alive if the board had not
    // stopped at three.
    EXPECT_FALSE(board.Emu().WaitKeepAliveAnswers(4, 1000)) << "then none comes to answer";
    EXPECT_EQ(board.Emu().KeepAliveAnswers().size(), 3u);
    EXPECT_TRUE(board.Emu().WaitCheckConnection(0));
    net.m_CheckSocket.ShutDown();
}

} // namespace

} // namespace faults_tests
