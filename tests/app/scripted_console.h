// The console run by a UI script as a process, against emulated modules: what the script says, the
// run (offscreen, a data root of the test's own, no serial ports but those given) and the file
// commands a module received.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console_process.h"
#include "ctrl_zol/command_frame.h"
#include "zolemu/emulator.h"

namespace scripted_console {

constexpr int kSeenExit = 139810 & 0xFF;
// Once the control window is shown the script closes it, which ends the program.
inline const char* const kCloseControlWindow = "window \" Korvane Quillon-G - \" close\n";
inline const char* const kClosedControlWindow = "window  Korvane Quillon-G -  close";

// Runs the console placed in programDir with the script until it ends (at most `limit`); the exit
// status, -1 if killed; *log gets what the script's log recorded.
inline int RunScripted(const std::string& programDir, const std::string& dataRoot, const std::string& script,
                       const std::vector<std::pair<std::string, std::string>>& env, std::string* log,
                       std::chrono::seconds limit = std::chrono::seconds(120)) {
    const std::string scriptFile = programDir + "/script.txt", logFile = programDir + "/ui.log";
    std::ofstream(scriptFile) << script;
    std::filesystem::remove(logFile);
    std::vector<ConsoleEnv> all = {
        {"QUILLON_DATA_ROOT", dataRoot},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"QUILLON_UI_SCRIPT", scriptFile},
        {"QUILLON_UI_LOG", logFile},
    };
    for (int n = 1; n <= 10; ++n)
        all.push_back({"QUILLON_COM" + std::to_string(n), "/nonexistent/quillon-com"});
    for (const auto& [key, value] : env)
        all.push_back({key, value});
    const int status = RunConsoleProcess(programDir, all, limit);
    std::ifstream f(logFile);
    std::stringstream s;
    s << f.rdbuf();
    *log = s.str();
    return status;
}

// The program INI's form of an address: the 32-bit value in decimal.
inline std::string IniAddress(const std::string& dotted) {
    uint32_t ip = 0;
    std::istringstream in(dotted);
    for (std::string part; std::getline(in, part, '.');)
        ip = ip << 8 | uint32_t(std::stoul(part));
    return std::to_string(ip);
}

// "op name" of a file command (op 0 writes a file, op 1 loads one the module holds); empty for any
// other frame.
inline std::string FileOp(const zolemu::ReceivedFrame& f) {
    if (!f.valid || f.rawData || f.group != ctrl_zol::kGroupExtended || f.data.size() < 5 ||
        f.data[0] != 0x10)
        return {};
    const size_t n = std::min<size_t>(f.data[2], f.data.size() - 5);
    return std::to_string(f.data[1]) + " " +
           std::string(f.data.begin() + 5, f.data.begin() + 5 + static_cast<long>(n));
}

// The file commands module `id` received.
inline std::vector<std::string> FileOps(zolemu::Emulator& emu, int id = 0) {
    std::vector<std::string> ops;
    for (const auto& f : emu.Frames())
        if (f.id == id && !FileOp(f).empty()) ops.push_back(FileOp(f));
    return ops;
}

} // namespace scripted_console
