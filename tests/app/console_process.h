// The console binary as a child process, placed in a folder of its own, with its own environment.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

struct ConsoleEnv {
    std::string key, value;
    bool replace = true; // false: a value the test run already has wins
};

// QUILLON_CONSOLE placed in `folder` (a hard link, a copy across file systems): the console's own
// folder is where its executable lies. The path of the placed program; empty when it failed.
inline std::string ConsoleIn(const std::string& folder) {
    const std::filesystem::path placed = std::filesystem::path(folder) / "Quillon-G-D104";
    std::error_code ec;
    if (std::filesystem::exists(placed, ec)) return placed.string();
    std::filesystem::create_hard_link(QUILLON_CONSOLE, placed, ec);
    if (ec) std::filesystem::copy_file(QUILLON_CONSOLE, placed, ec);
    return ec ? std::string() : placed.string();
}

// Starts the console placed in programDir, with workDir as current directory and env set, and waits
// for its end, at most `limit`. Returns the exit status, -1 when it had to be killed or did not exit
// normally.
inline int RunConsoleProcess(const std::string& programDir, const std::string& workDir,
                             const std::vector<ConsoleEnv>& env, std::chrono::seconds limit) {
    const std::string program = ConsoleIn(programDir);
    if (program.empty()) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        if (::chdir(workDir.c_str()) != 0) ::_exit(120);
        for (const auto& e : env)
            setenv(e.key.c_str(), e.value.c_str(), e.replace ? 1 : 0);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The console started from its own folder, as a user does.
inline int RunConsoleProcess(const std::string& programDir, const std::vector<ConsoleEnv>& env,
                             std::chrono::seconds limit) {
    return RunConsoleProcess(programDir, programDir, env, limit);
}
