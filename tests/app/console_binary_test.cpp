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
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_dir.h"
#include "trace_viewer.h"

namespace {

class ConsoleRun {
  public:
    ConsoleRun() {
        ::chmod(runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        viewer = std::make_unique<TraceViewer>();
    }
    ~ConsoleRun() { Stop(); }

    // Starts argv in the program folder, in a process group of its own.
    void Start(const std::vector<std::string>& argv, const std::string& platform) {
        pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            if (::chdir(program.path().c_str()) != 0) ::_exit(120);
            setenv("QUILLON_DATA_ROOT", data.path().c_str(), 1);
            setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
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
    run.Start({QUILLON_CONSOLE}, "offscreen");
    EXPECT_TRUE(run.WaitLine("*******G_GUI_DisplayNx 4", 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(run.Running()); // waiting in Communication Modes
    EXPECT_TRUE(std::filesystem::is_directory(run.data.path() + "/Korvane_ZOL/Temporary"));
    EXPECT_TRUE(std::filesystem::exists(run.program.path() + "/LocalSystemInfo.inf"));
}
