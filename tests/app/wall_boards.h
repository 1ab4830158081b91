// The boards of a shipped wall started for a console run: the first two, the links Set IP takes,
// with their addresses in the program INI.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "zolemu/board.h"
#include "zolemu/wall.h"

namespace wall_boards {

constexpr int kSetIpLinks = 2;

// The address as the program INI keeps it: the dotted octets as one number.
inline std::string IniAddress(const std::string& dotted) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(dotted.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    return std::to_string(static_cast<int>(a << 24 | b << 16 | c << 8 | d));
}

// The wall's first two boards started, with keep-alives, and their addresses in the program INI as
// the typed addresses Set IP takes.
inline ::testing::AssertionResult StartSetIpBoards(zolemu::WallParse& wall, const std::string& dataRoot,
                                                   std::vector<std::unique_ptr<zolemu::Board>>* boards) {
    std::ostringstream ini;
    ini << "[AllDVI]\nS_Use_nCommMode=1\n";
    for (size_t b = 0; b < wall.boards.size() && b < kSetIpLinks; ++b) {
        wall.boards[b].keepAliveMs = 1000;
        boards->push_back(std::make_unique<zolemu::Board>(wall.boards[b]));
        if (!boards->back()->Start()) return ::testing::AssertionFailure() << wall.boards[b].address;
        ini << "S_Use_IP" << b + 1 << "=" << IniAddress(wall.boards[b].address) << "\n";
    }
    std::ofstream(dataRoot + "/Korvane_ZOL/JRPInitialdata.ini") << ini.str();
    return ::testing::AssertionSuccess();
}

} // namespace wall_boards
