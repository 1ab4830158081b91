// Tiling rules of the large grids: the common snapped grid of the strip and main paths, and the
// plain path's unsnapped grids with their right-edge adjustments by output mode and width.
#include <algorithm>
#include <initializer_list>

#include "layout/group_grid_rules.h"

namespace {

// True when v is one of the listed values; the tiling rules use it for their lists of output
// modes.
bool OneOf(int v, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

// The counter fills a row from left to right and wraps back to the top after n * n cells: with n =
// 8, cell 70 lands in column 6 of row 0.
GridRates PlainCell(const GridCell& c, int n, double s) {
    const int col = c.n % n, row = (c.n / n) % n;
    return {col * s, row * s, (col + 1) * s, (row + 1) * s};
}

} // namespace

// The column follows from the cell counter, but the row comes from the caller, which counts the
// rows and wraps them itself.
GridRates TileCommon(const GridCell& c, int nc, double sc, int row, double sr) {
    const int col = c.n % nc;
    GridRates g;
    // Both inner edges are whole pixels put through SnapEdge and divided back by the width. A
    // cell's right edge is computed from the same product as its neighbour's left edge, so the two
    // meet exactly.
    g.l = SnapEdge(static_cast<int>(c.W * col * sc)) / static_cast<double>(c.W);
    g.t = row * sr;
    // The last column is not snapped and ends at nc * sc, for instance 7 * 0.142857 = 0.999999.
    g.r = col <= nc - 2 ? SnapEdge(static_cast<int>(c.W * (col + 1) * sc)) / static_cast<double>(c.W)
                        : (col + 1) * sc;
    g.b = (row + 1) * sr;
    return g;
}

// The checks run in order and a later match overwrites g.r, so width 1680 has the last word on
// columns 3 and 4 whatever the output mode.
GridRates TilePlain8x8(const GridCell& c) {
    constexpr double S = 0.125;
    GridRates g = PlainCell(c, 8, S);
    const int col = c.n % 8, x = c.modeIndex;
    const double l = col * S;
    // Column 2 ends at 0.25 + 0.15 = 0.40 while column 3 still starts at 0.375, so the two windows
    // overlap by 0.025 of the width.
    if ((col == 2 || col == 6) && OneOf(x, {14, 35})) g.r = l + 0.15;
    if (col == 3 && OneOf(x, {20, 26, 27, 28})) g.r = l + 0.12;
    if ((c.n & 1) && OneOf(x, {2, 32})) g.r = l + 0.126;
    // Here the left edges move and the right edges stay: column 2 runs from 0.2588 to 0.375.
    if (OneOf(x, {9, 31})) {
        if (col == 2) g.l = 0.2588;
        if (col == 4) g.l = 0.50588;
        if (col == 7) g.l = 0.882353;
    }
    if ((col == 2 || col == 6) && OneOf(x, {38, 39})) g.r = l + 0.135;
    if (c.W == 1680 && col == 3) g.r = l + 0.1265;
    if (c.W == 1680 && col == 4) g.r = l + 0.1295;
    return g;
}

GridRates TilePlain6x6(const GridCell& c) {
    constexpr double S = 0.16667;
    GridRates g = PlainCell(c, 6, S);
    const int col = c.n % 6, W = c.W;
    const double l = col * S;
    if ((col == 1 || col == 4) && (W == 800 || W == 1280)) g.r = l + 0.17667;
    // This one trims instead of widening: column 1 ends at 0.33334 - 0.01 = 0.32334, short of
    // column 2's start at 0.33334.
    if ((col == 1 || col == 4) && (W == 1024 || W == 1600)) g.r = (col + 1) * 0.16667 - 0.01;
    if (col == 3 && W == 1360) g.r = l + 0.17667;
    if ((col & 1) && W == 1392) g.r = l + 0.17667;
    if ((col & 1) && W == 1680) g.r = l + 0.16817;
    return g;
}

// n is 8, 9 or 10 with a matching step s, both picked by RunPlainPath from the output width.
GridRates TilePlain10x10(const GridCell& c, int n, double s) {
    GridRates g = PlainCell(c, n, s);
    const int col = c.n % n, x = c.modeIndex;
    const double l = col * s;
    if ((c.n % 8 == 2 || c.n % 8 == 6) && OneOf(x, {14, 35})) g.r = (c.n % 8) * 0.125 + 0.15;
    if (c.W == 1680 && (c.n & 1)) g.r = col * 0.1 + 0.1015;
    if (col == 4 && OneOf(x, {0, 24})) g.r = (col + 1) * s + 0.015625;
    if (OneOf(c.n % 10, {1, 4, 8}) && OneOf(x, {20, 26, 27, 28})) g.r = l + s - 0.01142857;
    if ((c.n % 10) % 2 == 1 && OneOf(x, {9, 31})) g.r = (col + 1) * s + 0.011713;
    return g;
}

// The image picks the column and the member's position the row, so each member gets a row of its
// own. The fifth member wraps back to row 0, and four rows reach down to 0.625.
GridRates TileAudioStrip(int image, int position) {
    const int row = position % 4;
    return {image * 0.25, row * 0.15625, (image + 1) * 0.25, (row + 1) * 0.15625};
}
