// Golden byte images written as "offset: hex bytes" runs, with every byte not named 0, and a check that
// reports each differing offset.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

namespace golden {

// Runs look like "4: 02 / 45: 10 10 10 / 200: 00 00 01 00"; a quoted run ("38: 'Clock'") gives the
// characters of the text.
inline std::vector<BYTE> Image(int size, const std::string& runs) {
    std::vector<BYTE> out(static_cast<size_t>(size), 0);
    std::stringstream all(runs);
    std::string run;
    while (std::getline(all, run, '/')) {
        const auto colon = run.find(':');
        if (colon == std::string::npos) continue;
        size_t at = std::stoul(run.substr(0, colon));
        std::string rest = run.substr(colon + 1);
        const auto q = rest.find('\'');
        if (q != std::string::npos) {
            const auto end = rest.find('\'', q + 1);
            for (char c : rest.substr(q + 1, end - q - 1))
                out.at(at++) = static_cast<BYTE>(c);
            continue;
        }
        std::stringstream bytes(rest);
        std::string hex;
        while (bytes >> hex)
            out.at(at++) = static_cast<BYTE>(std::stoul(hex, nullptr, 16));
    }
    return out;
}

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
