// The settings of a wall's module line beyond its ID and style: what the module answers about its
// firmware dates, sub-type, board state and options, and the modules it lists behind it.
#pragma once

#include "zolemu/board.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolemu {

struct ModuleSettings {
    uint32_t date = 0x20090115; // every firmware date word of the module
    std::optional<int> subType, boardState;
    std::vector<std::string> options;
    int subIds = 0;                   // the module lists this many of the modules after it on its board
    std::vector<uint8_t> signals;     // the signal-type bytes of windows 0-3 the signal query answers
    std::vector<uint8_t> state;       // the state block the state query answers
    std::vector<ChipBytes> registers; // chip register bytes the module answers to register reads
};

// One "NAME VALUE" pair of a module line; false with `error` set when the name or the value is wrong.
bool TakeModuleSetting(const std::string& name, const std::string& value, ModuleSettings& s,
                       std::string& error);

// The version text, board state byte and chip bytes of `m` (its ID and style set) from the settings.
bool ApplyModuleSettings(const ModuleSettings& s, BoardModule& m, std::string& error);

// A number of a wall line (decimal or 0x hex) within [low, high].
bool ParseNumber(const std::string& text, int low, int high, int& out);

// "MM/DD/YYYY" of a date word 0xYYYYMMDD.
std::string DateText(uint32_t date);

} // namespace zolemu
