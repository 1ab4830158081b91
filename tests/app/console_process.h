// The console binary as a child process, placed in a folder of its own, with its own environment.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// The console driven by a UI script from programDir: `script` written beside it, its data root, the
// offscreen platform, no COM port to scan, then `extra`; at most 120 s. The exit status as
// RunConsoleProcess gives it; the script's log in *log.
inline int RunScriptedConsole(const std::string& programDir, const std::string& dataRoot,
                              const std::string& script, const std::vector<ConsoleEnv>& extra,
                              std::string* log) {
    const std::string scriptFile = programDir + "/script.txt", logFile = programDir + "/ui.log";
    std::ofstream(scriptFile) << script;
    std::vector<ConsoleEnv> all = {
        {"QUILLON_DATA_ROOT", dataRoot},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"QUILLON_UI_SCRIPT", scriptFile},
        {"QUILLON_UI_LOG", logFile},
    };
    for (int n = 1; n <= 10; ++n)
        all.push_back({"QUILLON_COM" + std::to_string(n), "/nonexistent/quillon-com"});
    all.insert(all.end(), extra.begin(), extra.end());
    const int status = RunConsoleProcess(programDir, all, std::chrono::seconds(120));
    std::ifstream f(logFile);
    std::stringstream s;
    s << f.rdbuf();
    *log = s.str();
    return status;
}
