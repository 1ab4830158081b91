// The console binary starts on the offscreen platform and reaches the connection
// choice; its start-up trace lines are read by a trace viewer of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_dir.h"
#include "console_process.h"
#include "trace_viewer.h"

namespace console_binary_tests {

namespace {

class ConsoleRun {
  public:
    ConsoleRun() {
        ::chmod(runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        viewer = std::make_unique<TraceViewer>();
    }
    ~ConsoleRun() { Stop(); }

    // Starts the console placed in the program folder, from there, in a process group of its own.
    void Start(const std::string& platform) {
        const std::string console = ConsoleIn(program.path());
        ASSERT_FALSE(console.empty());
        pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            if (::chdir(program.path().c_str()) != 0) ::_exit(120);
            setenv("QUILLON_DATA_ROOT", data.path().c_str(), 1);
            setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
            ::execl(console.c_str(), console.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(pid, pid);
    }
    bool WaitLine(const std::string& line, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (viewer->Has(line)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool Running() {
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
    }
    void Stop() {
        if (pid <= 0) return;
        ::kill(-pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        pid = -1;
    }

    TempDir program, data, runtime;
    pid_t pid = -1;
    std::unique_ptr<TraceViewer> viewer;
};

} // namespace

TEST(ConsoleBinary, StartsOnTheOffscreenPlatformUpToTheConnectionChoice) {
    ConsoleRun run;
    run.Start("offscreen");
    EXPECT_TRUE(run.WaitLine("*******G_GUI_DisplayNx 4", 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(run.Running()); // waiting in Communication Modes
    EXPECT_TRUE(std::filesystem::is_directory(run.data.path() + "/Korvane_ZOL/Temporary"));
    EXPECT_TRUE(std::filesystem::exists(run.program.path() + "/LocalSystemInfo.inf"));
}

// The console sees only a loopback interface: it runs in the tests' own network namespace, so its
// detection never reaches (nor flushes ARP entries of) this machine's network.
TEST(ConsoleBinary, RunsInANetworkNamespaceWithLoopbackOnly) {
    ConsoleRun run;
    run.Start("offscreen");
    ASSERT_TRUE(run.WaitLine("*******G_GUI_DisplayNx 4", 30000));
    std::ifstream dev("/proc/" + std::to_string(run.pid) + "/net/dev");
    std::vector<std::string> interfaces;
    for (std::string line; std::getline(dev, line);)
        if (const size_t colon = line.find(':'); colon != std::string::npos) {
            const size_t from = line.find_first_not_of(' ');
            interfaces.push_back(line.substr(from, colon - from));
        }
    EXPECT_EQ(interfaces, std::vector<std::string>{"lo"});
}

} // namespace console_binary_tests
