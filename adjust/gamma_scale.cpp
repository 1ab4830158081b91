// The gamma scale: the shown value and the drawn curve of a position.
#include "adjust/gamma_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Converts a gamma position into its shown number and its 256-entry curve. Position 23 is the
// neutral point of both.
double GammaValue(int p, bool plain) {
    if (p == 22 && !plain) return 0.9983;
    if (p > 22) return (p - 23) * 0.0597 + 1;
    return p * 0.02273 + 0.5;
}

std::string GammaText(int p, bool plain) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", GammaValue(p, plain));
    return text;
}

void GammaCurve(int position, BYTE table[256]) {
    const int p = std::clamp(position, 1, 90);
    // At 23 the formula would truncate to 79. The fixed 80 gives g = 10 and an exponent of 1, a
    // straight line.
    const int k = p == 23 ? 80 : BYTE(std::trunc((std::log10(100.0 - p) - 1) * 90));
    const int g = 90 - k;
    const double exponent = 1 / (0.05 * g + 0.5);
    for (int i = 0; i < 256; ++i)
        table[i] = BYTE(std::trunc(255 * std::pow(i / 255.0, exponent)));
}
