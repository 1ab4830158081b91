// The three fixed blocks of the Winbond loader handshake, read from their configuration file.
#pragma once

#include <string>
#include <vector>

namespace ctrl_zol {

constexpr std::size_t kWinbondBlockSizes[3] = {109, 109, 107};

struct WinbondLoaderBlocks {
    std::vector<unsigned char> block[3];
};

// Parses a blocks file: "[block1]" .. "[block3]" sections of hexadecimal bytes ("5c" or "0x5C"), '#' starts
// a comment. True only when all three blocks hold exactly their sizes.
bool ParseWinbondLoaderBlocks(const std::string& text, WinbondLoaderBlocks& out);

// Where the library looks for the file: $QUILLON_WINBOND_BLOCKS, else "winbond-loader-blocks.txt" in the
// folder of the running program.
std::string WinbondLoaderBlocksPath();

// Reads and parses the file at WinbondLoaderBlocksPath().
bool LoadWinbondLoaderBlocks(WinbondLoaderBlocks& out);

} // namespace ctrl_zol
