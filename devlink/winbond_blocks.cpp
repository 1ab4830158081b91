// Reading the Winbond loader blocks from their configuration file.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ctrl_zol/winbond_blocks.h"

namespace ctrl_zol {

namespace {

// Returns -1 for anything but a hexadecimal digit. The cast to unsigned char is needed because
// tolower is undefined for negative values.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

// One byte token: one or two hexadecimal digits, optionally after "0x".
bool ParseByte(std::string token, unsigned char& out) {
    // The prefix is removed only when something follows it; a bare "0x" stays and fails at the
    // 'x'.
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) token = token.substr(2);
    if (token.empty() || token.size() > 2) return false;
    int value = 0;
    for (char c : token) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        value = value * 16 + d;
    }
    out = static_cast<unsigned char>(value);
    return true;
}

} // namespace

// Fills a local object and moves it to the caller only after every check, so a failed parse leaves
// out unchanged. The blocks may come in any order, but each heading only once.
bool ParseWinbondLoaderBlocks(const std::string& text, WinbondLoaderBlocks& out) {
    WinbondLoaderBlocks blocks;
    bool seen[3] = {false, false, false};
    int current = -1;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream tokens(line);
        std::string token;
        while (tokens >> token) {
            if (token.size() == 8 && token.rfind("[block", 0) == 0 && token[7] == ']') {
                // "[block2]" gives index 1. "[block0]" gives -1 and "[block4]" gives 3, and both
                // are refused.
                current = token[6] - '1';
                if (current < 0 || current > 2 || seen[current]) return false;
                seen[current] = true;
                continue;
            }
            unsigned char byte = 0;
            // A byte ahead of the first heading belongs to no block and makes the text invalid.
            if (current < 0 || !ParseByte(token, byte)) return false;
            blocks.block[current].push_back(byte);
        }
    }
    // Each block must have exactly its expected size; a surplus byte fails just as a missing one
    // does.
    for (int i = 0; i < 3; ++i)
        if (blocks.block[i].size() != kWinbondBlockSizes[i]) return false;
    out = std::move(blocks);
    return true;
}

// A non-empty environment variable wins, then the folder of the running executable, then the
// current directory if that link cannot be read.
std::string WinbondLoaderBlocksPath() {
    if (const char* path = std::getenv("QUILLON_WINBOND_BLOCKS"); path && *path) return path;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "winbond-loader-blocks.txt";
    return (exe.parent_path() / "winbond-loader-blocks.txt").string();
}

// An unreadable file and a malformed one both give false.
bool LoadWinbondLoaderBlocks(WinbondLoaderBlocks& out) {
    std::ifstream file(WinbondLoaderBlocksPath(), std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    return ParseWinbondLoaderBlocks(text.str(), out);
}

} // namespace ctrl_zol
