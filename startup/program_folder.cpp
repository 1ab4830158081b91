/*
 * Finds the running program's folder through /proc/self/exe, falling back to the current directory
 * if that fails.
 */
#include "startup/program_folder.h"

#include <filesystem>

std::string ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path().string();
    return std::filesystem::current_path(ec).string();
}
