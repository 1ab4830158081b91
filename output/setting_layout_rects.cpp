// The fixed layouts of the Setting Layout dialogs as fractions of the output.
#include <initializer_list>

#include "moduledb/tables/module_table.h"
#include "output/setting_layout.h"

namespace {

// Computes each image's rectangle as left, top, right and bottom fractions of the output. One
// function sets a large image beside a column of small ones; the other fills one row or column of
// a 4 by 4 grid. Entries the grid skips keep what the caller put there.
constexpr double kLargeRight = 0.7496339678;
constexpr double kThird = 0.333333333; // the stored value, not one third

bool In(int m, std::initializer_list<int> modes) {
    for (int v : modes)
        if (m == v) return true;
    return false;
}

void Set(double* r, double l, double t, double rr, double b) {
    r[0] = l, r[1] = t, r[2] = rr, r[3] = b;
}

} // namespace

void LayoutRects16x9(int s, int n, double (*rects)[4]) {
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (i == s) {
            Set(rects[i], 0, 0, kLargeRight, 1.0);
            continue;
        }
        // The third small image ends at exactly 1.0, since 3 * kThird falls short.
        Set(rects[i], kLargeRight, k * kThird, 1.0, k == 2 ? 1.0 : (k + 1) * kThird);
        ++k;
    }
}

void LayoutRectsGrid(const tmodule& m, int s, int n, double (*rects)[4]) {
    // Layouts 0 to 3 are rows, higher ones columns: 5 is column 1, from 0.25 to 0.5 across.
    const bool row = s < 4;
    const int rc = row ? s : s - 4;
    const int mode = m.B_OutputMode[0];
    for (int i = 0; i < n; ++i) {
        if (i == 4 && m.I_Style == 18) continue;
        double* r = rects[i];
        if (row)
            Set(r, i * 0.25, rc * 0.25, (i + 1) * 0.25, (rc + 1) * 0.25);
        else
            Set(r, rc * 0.25, i * 0.25, (rc + 1) * 0.25, (i + 1) * 0.25);
        // x is the grid column in both arrangements.
        const int x = row ? i : rc;
        if (x == 2 && In(mode, {20, 26, 27, 28})) r[0] = 0.505747;
        if (x == 2 && In(mode, {9, 31, 33, 34})) r[2] = 0.755;
        if (row && i % 2 == 1 && In(mode, {14, 35, 40})) r[2] += 0.01;
        if (x % 2 == 1 && In(mode, {38, 39})) r[2] += 0.01;
    }
}
