// The zol-emulator program: options, what it prints, answering, and ending on a signal.
#include "emulator_fixture.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zolemu_test;

// A program start or exit under a sanitizer on a loaded machine may take seconds.
constexpr int kStartMs = 20000;

namespace {

class Program {
  public:
    explicit Program(std::vector<std::string> args) {
        args.insert(args.begin(), ZOL_EMULATOR_PROGRAM);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }

    // The next line of output that contains `text`, or "" when none comes in time.
    std::string LineWith(const std::string& text, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                if (line.find(text) != std::string::npos) return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
            char buf[512];
            const ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) return "";
            buffer_.append(buf, static_cast<size_t>(n));
        }
    }

    // Exit status after the signal (or none), -1 if the program has not ended in time.
    int WaitExit(int timeoutMs, int sig = 0) {
        if (sig) kill(pid_, sig);
        for (int waited = 0; waited <= timeoutMs; waited += 10) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

std::string AddressIn(const std::string& line) {
    const auto at = line.find("127.");
    return at == std::string::npos ? "" : line.substr(at, line.find(' ', at) - at);
}

} // namespace

TEST(Program, AnswersWithTheChosenStatusAndEndsOnSignals) {
    for (int sig : {SIGTERM, SIGINT}) {
        Program p({"--address", "auto", "--ack-status", "0xFF", "--keep-alive", "2,17", "--serial"});
        const std::string listening = p.LineWith("listening on", kStartMs);
        ASSERT_NE(listening.find("ports 20036 (data) and 20037 (watchdog)"), std::string::npos) << listening;
        const std::string serial = p.LineWith("serial port /dev/", kWaitMs);
        ASSERT_FALSE(serial.empty());
        RawClient data;
        ASSERT_TRUE(data.ConnectTcp(AddressIn(listening), 20036)) << listening;
        ASSERT_TRUE(data.Send(Frame(0x26, {0xF0, 0x20}, 0x10)));
        EXPECT_EQ(data.Read(5, kWaitMs), Ack(0xFF));
        EXPECT_NE(p.LineWith("data frame ID 2 group 6: 55 AA 26 D9 02 FD F0 20 10", kWaitMs), "");
        RawClient check;
        ASSERT_TRUE(check.ConnectTcp(AddressIn(listening), 20037));
        EXPECT_EQ(check.Read(2, kWaitMs), (Bytes{2, 17}));
        RawClient tty;
        ASSERT_TRUE(tty.OpenTty(serial.substr(serial.find("/dev/"))));
        ASSERT_TRUE(tty.Send(Frame(0x16, {0x01}, 0x01)));
        EXPECT_EQ(tty.Read(5, kWaitMs), Ack(0xFF));
        EXPECT_EQ(p.WaitExit(kStartMs, sig), 0) << sig;
        EXPECT_EQ(data.WaitEnd(kWaitMs), 0);
    }
}

TEST(Program, RejectsBadOptions) {
    for (auto args : std::vector<std::vector<std::string>>{{"--ack-status", "256"},
                                                           {"--ack-status", "x"},
                                                           {"--keep-alive", "2"},
                                                           {"--keep-alive", "2,"},
                                                           {"--bogus"},
                                                           {"--address"}}) {
        Program p(args);
        EXPECT_EQ(p.WaitExit(kStartMs), 2) << args[0];
    }
}

TEST(Program, ListensOnLoopbackAddressesOnly) {
    for (const char* address : {"10.1.2.3.4", "0.0.0.0", "192.168.1.1"}) {
        Program p({"--address", address});
        EXPECT_EQ(p.WaitExit(kStartMs), 1) << address;
    }
}
