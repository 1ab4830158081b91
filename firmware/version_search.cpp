/*
 * Finds a version text inside a firmware image in a single forward pass and loads such images from
 * disk. A file that cannot be opened gives an empty vector, in which the search finds nothing.
 */
#include "firmware/version_search.h"

#include <fstream>
#include <iterator>

std::string FindVersionInFile(const std::vector<uint8_t>& bytes, const std::string& sixth,
                              const std::string& seventh) {
    size_t i = 0;
    int b = 0;
    auto next = [&] {
        if (i >= bytes.size()) return false;
        b = bytes[i++];
        return true;
    };
    auto in = [&](const std::string& set) { return set.find(static_cast<char>(b)) != std::string::npos; };
    while (next()) {
        if (b != 'V') continue;
        const size_t at = i - 1;
        // The pattern is V, any byte, a dot, any two bytes, a dot, then one byte from each set:
        // "V1.02.37" matches with "3" and "7".
        if (!next() || !next() || b != '.') continue;
        if (!next() || !next() || !next() || b != '.') continue;
        if (!next() || !in(sixth)) continue;
        if (!next() || !in(seventh)) continue;
        std::string text;
        // Takes up to 19 bytes from the V on, fewer at the end of the data.
        for (size_t k = at; k < bytes.size() && k < at + 19; ++k)
            text += static_cast<char>(bytes[k]);
        return text;
    }
    return {};
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
