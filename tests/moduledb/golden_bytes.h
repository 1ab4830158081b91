// Golden byte images written as "offset: hex bytes" runs, with every byte not named 0, and a check that
// reports each differing offset.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

namespace golden {

// Runs look like "4: 02 / 45: 10 10 10 / 200: 00 00 01 00"; quoted text ("38: 'Clock'") gives its
// characters.
inline std::vector<BYTE> Image(int size, const std::string& runs) {
    std::vector<BYTE> out(static_cast<size_t>(size), 0);
    std::stringstream all(runs);
    std::string run;
    // Runs are split at '/' before quotes are looked at, so quoted text cannot hold a slash. A
    // piece without a colon is skipped.
    while (std::getline(all, run, '/')) {
        const auto colon = run.find(':');
        if (colon == std::string::npos) continue;
        // The offset is read as decimal but the bytes as hex: "45: 10 10" sets bytes 45 and 46 to
        // 16.
        size_t at = std::stoul(run.substr(0, colon));
        const std::string rest = run.substr(colon + 1);
        for (size_t i = 0; i < rest.size();) {
            if (rest[i] == ' ') {
                ++i;
            } else if (rest[i] == '\'') {
                const auto end = rest.find('\'', i + 1);
                // at() throws once a run goes past the end of the image, so a wrong offset ends
                // the test instead of writing outside it.
                for (size_t j = i + 1; j < end; ++j)
                    out.at(at++) = static_cast<BYTE>(rest[j]);
                i = end + 1;
            } else {
                // After the last byte of a run the search gives npos, so the end of the run is
                // used.
                const auto end = std::min(rest.find_first_of(" '", i), rest.size());
                out.at(at++) = static_cast<BYTE>(std::stoul(rest.substr(i, end - i), nullptr, 16));
                i = end;
            }
        }
    }
    return out;
}

// got must hold at least want.size() bytes, as its length is not passed. Each differing byte is
// counted, but only the first 12 are listed.
inline ::testing::AssertionResult Same(const std::vector<BYTE>& want, const BYTE* got) {
    std::ostringstream diff;
    int bad = 0;
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i] && bad++ < 12)
            diff << " [" << i << "] want " << int(want[i]) << " got " << int(got[i]) << ";";
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " bytes differ:" << diff.str();
}

} // namespace golden
