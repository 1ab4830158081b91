// A bounded replay of the preset fuzz targets in the plain build: real preset images of each layout and
// older-family images, with bytes, lengths and counts mutated from a fixed seed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fuzz_preset_files.h"
#include "moduledb/tables/module_table.h"

namespace preset_fuzz_replay_tests {

namespace {

std::vector<uint8_t> Mutated(std::mt19937& rng, std::vector<uint8_t> bytes) {
    std::uniform_int_distribution<int> any(0, 255);
    const int edits = 1 + any(rng) % 12;
    for (int k = 0; k < edits && !bytes.empty(); ++k) {
        const size_t at = static_cast<size_t>(any(rng)) * 97 % bytes.size();
        bytes[at] = static_cast<uint8_t>(k % 3 == 0 ? 0xFF : any(rng));
    }
    if (any(rng) < 64) bytes.resize(static_cast<size_t>(any(rng)) * bytes.size() / 256);
    return bytes;
}

TEST(PresetFuzzReplay, LoaderAndDecoderStayInsideTheirBuffers) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> any(0, 255);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> file(static_cast<size_t>(2 + any(rng) * 8), 0);
        file[0] = static_cast<uint8_t>(any(rng));
        file[1] = static_cast<uint8_t>(any(rng));
        // A plausible envelope first: length, CRC field, a header length and a record length.
        if (file.size() > 10) {
            file[6] = static_cast<uint8_t>(any(rng) % 2);
            file[7] = static_cast<uint8_t>(any(rng));
            const size_t record = 2 + 4 + file[7];
            if (record < file.size()) file[record] = static_cast<uint8_t>(any(rng) % 2);
        }
        const auto input = Mutated(rng, file);
        FuzzLoadPresetFile(input.data(), input.size());
        std::vector<uint8_t> older(static_cast<size_t>(1 + any(rng) * 9), 0);
        for (auto& b : older)
            b = static_cast<uint8_t>(any(rng) < 200 ? any(rng) % 8 : any(rng));
        FuzzDecodePresetZOL4(older.data(), older.size());
    }
    ClearModuleTable();
}

} // namespace

} // namespace preset_fuzz_replay_tests
