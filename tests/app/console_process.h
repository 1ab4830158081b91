// The console binary as a child process in a folder of its own, with its own environment.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

struct ConsoleEnv {
    std::string key, value;
    bool replace = true; // false: a value the test run already has wins
};

// Starts QUILLON_CONSOLE in workDir with env set and waits for its end, at most `limit`. Returns
// the exit status, -1 when it had to be killed or did not exit normally.
inline int RunConsoleProcess(const std::string& workDir, const std::vector<ConsoleEnv>& env,
                             std::chrono::seconds limit) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        if (::chdir(workDir.c_str()) != 0) ::_exit(120);
        for (const auto& e : env)
            setenv(e.key.c_str(), e.value.c_str(), e.replace ? 1 : 0);
        ::execl(QUILLON_CONSOLE, QUILLON_CONSOLE, static_cast<char*>(nullptr));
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
