// The gamma scale: the values shown and the 90 curves, the curves checked against Python's math.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "adjust/gamma_scale.h"

namespace gamma_scale_tests {
namespace {

// The text does not follow the curve exactly: position 22 shows 0.998 although its table is the
// identity, and reads 1.000 when the second argument is true.
TEST(GammaScale, ShowsTheValuesOfTheScale) {
    const std::pair<int, const char*> cases[] = {
        {1, "0.523"}, {21, "0.977"}, {22, "0.998"}, {23, "1.000"}, {90, "5.000"}};
    for (auto [p, text] : cases)
        EXPECT_EQ(GammaText(p), text) << p;
    EXPECT_EQ(GammaText(22, true), "1.000") << "the channel radios' plain formula";
}

TEST(GammaScale, Positions22And23AreTheIdentity) {
    // By the script's formula below, 22 gives int(80.29) = 80, so g = 10 and the exponent is 1 /
    // (0.5 + 0.5) = 1. Position 23 would truncate 79.78 to 79 and bend the curve, hence its fixed
    // 80.
    for (int p : {22, 23}) {
        BYTE table[256];
        GammaCurve(p, table);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(table[i], i) << "position " << p << " entry " << i;
    }
}

// Every position's table against the same formula in Python (math.log10 and **).
TEST(GammaScale, EveryCurveEqualsPython) {
    const char* script = R"(python3 -c '
import math
for p in range(1, 91):
    k = 80 if p == 23 else int((math.log10(100 - p) - 1) * 90) & 0xFF
    g = 90 - k
    print(" ".join(str(int(255 * (i / 255) ** (1 / (0.05 * g + 0.5)))) for i in range(256)))
')";
    FILE* p = popen(script, "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    // A missing python3 shows here, not at popen, which only starts the shell.
    ASSERT_EQ(pclose(p), 0);
    std::istringstream lines(out);
    std::string line;
    int position = 0;
    while (std::getline(lines, line)) {
        ++position;
        BYTE table[256];
        GammaCurve(position, table);
        std::ostringstream mine;
        for (int i = 0; i < 256; ++i)
            mine << (i ? " " : "") << int(table[i]);
        ASSERT_EQ(mine.str(), line) << "position " << position;
    }
    // Without this count, empty or shortened output would pass, since the loop compares just the
    // lines it gets.
    EXPECT_EQ(position, 90);
}

} // namespace
} // namespace gamma_scale_tests
