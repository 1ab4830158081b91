// Tiling rules of the small grids (3x3, 3x4, 4x3, 4x4) and the two kinds of 2 x 2.
#include <algorithm>
#include <initializer_list>

#include "layout/group_grid_rules.h"
#include "moduledb/helpers.h"

namespace {

bool OneOf(int v, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

// The argument is the type without bit 7; callers mask it with 0x7F first.
bool OlderFamily(int family) {
    return family == 8 || family == 9 || family == 11;
}

// The fixed columns of the older families on a 1360 x 768 output (the last overlaps the third).
constexpr double k1360Left[4] = {0, 0.246875, 0.49375, 0.68};
constexpr double k1360Right[4] = {0.246875, 0.49375, 0.753125, 1.0};

// Snapped quarter columns of the other families; the last ends at 1.0.
void QuarterColumns(const GridCell& c, int col, GridRates& g) {
    // Neighbouring cells compute their common edge from the same product, so they meet exactly.
    // The last column is set to 1.0 and not snapped, and so reaches the edge at any width.
    g.l = SnapEdge(static_cast<int>(c.W * col * 0.25)) / static_cast<double>(c.W);
    g.r = col < 3 ? SnapEdge(static_cast<int>(c.W * (col + 1) * 0.25)) / static_cast<double>(c.W) : 1.0;
}

void OlderQuarterColumns(const GridCell& c, int col, bool fixed1360, GridRates& g) {
    // Even with the fixed table, family 8 keeps true quarters in columns 1 and 3, so its column 1
    // runs from 0.25 to 0.5 rather than from 0.246875 to 0.49375.
    const bool plain = !fixed1360 || ((c.type & 0x7F) == 8 && (col == 1 || col == 3));
    g.l = plain ? col * 0.25 : k1360Left[col];
    g.r = plain ? (col + 1) * 0.25 : k1360Right[col];
}

// B(0) and B(1) of the older families' thirds by output width.
void ThirdOffsets(int W, double& b0, double& b1) {
    // A width that is not listed keeps both offsets at zero and so gets unshifted inner edges.
    b0 = b1 = 0;
    if (W == 1024) b0 = 0.003, b1 = 0.00554;
    if (W == 1280) b0 = -0.0009375, b1 = -0.005;
    if (W == 1360) b0 = 0.00117, b1 = 0.0008823;
    if (W == 1920) b0 = 0.0016667, b1 = 0.00333333;
}

// Serves the older families in both 3x3 and 3x4. Rows are quarters and wrap after four in either
// case; only the column step differs.
GridRates OlderThirds(const GridCell& c, double step) {
    const int col = c.n % 3, row = (c.n / 3) % 4;
    double b0 = 0, b1 = 0;
    ThirdOffsets(c.W, b0, b1);
    // A shifts the left edges and B the right ones. B of a column equals A of the next, so
    // neighbours still meet. The last column is pulled in by 0.02: with a step of 0.34 it ends at
    // 1.02 - 0.02 = 1.0.
    const double A[3] = {0, b0, b1}, B[3] = {b0, b1, -0.02};
    return {col * step + A[col], row * 0.25, (col + 1) * step + B[col], (row + 1) * 0.25};
}

// Here col counts edges rather than cells: 1 is the line between the first and second columns.
double SnappedThird(const GridCell& c, int col) {
    return SnapEdge(static_cast<int>(c.W * col * 0.333333)) / static_cast<double>(c.W);
}

// The right edges of the thirds outside product mode 2: snapped, the last on the 16-pixel grid.
double ThirdRight(const GridCell& c, int col) {
    if (col <= 1) return SnappedThird(c, col + 1);
    // A width that is no multiple of 16 ends at the last full 16 pixels: 1366 gives 1360 / 1366,
    // about 0.9956.
    return c.W % 16 == 0 ? 1.0 : (c.W / 16 * 16) / static_cast<double>(c.W);
}

// Cuts the edge down to a whole pixel row and returns its share of the height. Hc must not be
// zero, so the callers test it first. With Hc = 1080, the first third is 359.99964, which becomes
// 359 / 1080.
double WindowRow(int Hc, double edge) {
    return static_cast<unsigned short>(edge) / static_cast<double>(Hc);
}

} // namespace

// The fraction is dropped and the value narrowed to 16 bits before RoundWndSize gets its address,
// so edges must stay within the range of a WORD.
int SnapEdge(double pixels) {
    WORD v = static_cast<WORD>(static_cast<int>(pixels));
    return RoundWndSize(&v);
}

// Rows are plain quarters and wrap after 16 cells; only the columns depend on family, width and
// output mode.
GridRates Tile4x4(const GridCell& c) {
    const int col = c.n % 4, row = (c.n / 4) % 4;
    GridRates g{0, row * 0.25, 0, (row + 1) * 0.25};
    if (OlderFamily(c.type & 0x7F))
        OlderQuarterColumns(c, col, c.W == 1360 || OneOf(c.modeIndex, {9, 31}), g);
    else
        QuarterColumns(c, col, g);
    return g;
}

GridRates Tile4x3(const GridCell& c) {
    const int col = c.n % 4, row = (c.n / 4) % 3;
    GridRates g{0, row * 0.33333, 0, (row + 1) * 0.33333};
    if (OlderFamily(c.type & 0x7F)) {
        // Unlike in Tile4x4, a width of 1360 does not bring in the fixed columns here; only output
        // modes 9 and 31 do.
        OlderQuarterColumns(c, col, OneOf(c.modeIndex, {9, 31}), g);
    } else {
        QuarterColumns(c, col, g);
        // Three rows of 0.33333 stop at 0.99999, so the last one is closed at 1.0. The older
        // families keep the unrounded step.
        if (row == 2) g.b = 1.0;
    }
    return g;
}

GridRates Tile3x3(const GridCell& c) {
    if (OlderFamily(c.type & 0x7F)) return OlderThirds(c, 0.34);
    const int col = c.n % 3, row = (c.n / 3) % 3;
    GridRates g{col * 0.333333, row * 0.333333, 0, 0};
    // Product mode 2 snaps both sides of the inner column edges. In the other modes only the right
    // edges go through ThirdRight, and the left ones stay at plain thirds.
    if (c.productMode == 2) {
        if (col >= 1) g.l = SnappedThird(c, col);
        g.r = col <= 1 ? SnappedThird(c, col + 1) : 1.0;
        // With a known window height the inner row edges fall on whole pixel rows; without one the
        // rows stay at fixed thirds, the last still ending at 1.0.
        if (c.Hc > 0) {
            if (row >= 1) g.t = WindowRow(c.Hc, c.Hc * row * 0.333333);
            g.b = row <= 1 ? WindowRow(c.Hc, (row + 1) * 0.333333 * c.Hc) : 1.0;
        } else {
            g.b = row <= 1 ? g.t + 0.33333 : 1.0;
        }
        return g;
    }
    g.r = ThirdRight(c, col);
    g.b = row == 2 ? 1.0 : g.t + 0.33333;
    return g;
}

GridRates Tile3x4(const GridCell& c) {
    if (OlderFamily(c.type & 0x7F)) return OlderThirds(c, 0.333333);
    const int col = c.n % 3, row = (c.n / 3) % 4;
    GridRates g{col * 0.3333, row * 0.25, 0, (row + 1) * 0.25};
    // Product mode 2 returns before the window height is looked at, so its rows remain exact
    // quarters.
    if (c.productMode == 2) {
        if (col >= 1) g.l = SnappedThird(c, col);
        g.r = col <= 1 ? SnappedThird(c, col + 1) : 1.0;
        return g;
    }
    g.r = ThirdRight(c, col);
    if (c.Hc > 0) {
        // Only inner edges are moved to pixel rows: row 0 keeps its top at 0 and row 3 its bottom
        // at 1.0.
        if (row >= 1) g.t = WindowRow(c.Hc, c.Hc * row * 0.25);
        if (row <= 2) g.b = WindowRow(c.Hc, (row + 1) * 0.25 * c.Hc);
    }
    return g;
}

GridRates TilePlain2x2(const GridCell& c) {
    const int col = c.n % 2, row = (c.n / 2) % 2;
    GridRates g{col * 0.5, row * 0.5, (col + 1) * 0.5, (row + 1) * 0.5};
    // These are separate tests, so the shifts can add up: a 1360 wide output in mode 20 starts its
    // right column at 0.5 - 0.005 - 0.005 = 0.49.
    if (col == 1 && c.productMode != 2) {
        if ((c.W == 1680 || OneOf(c.modeIndex, {33, 34})) && (c.type == 17 || c.type == 18)) g.r += 0.0015;
        if (c.W == 1392 || OneOf(c.modeIndex, {20, 26, 27, 28})) g.l -= 0.005;
        if (c.W == 1360 || OneOf(c.modeIndex, {9, 31})) g.l -= 0.005;
    }
    return g;
}

// Finds the largest picture of the wanted aspect that fits the default size and half the output,
// then sets one corner of the window on the centre of the output. The label height is added to the
// window but not to the picture.
GridRates TileAspect2x2(const GridCell& c, int aspect, int defaultWidth, int defaultHeight, int label) {
    // Lines of picture for every 16 pixels of width, which is 12 for 4:3 and 9 for 16:9.
    const int D = aspect == 1 ? 12 : 9;
    const int E = std::min(c.W / 2, defaultWidth);
    // Whole 16-pixel units only. On a 1920 wide output with a default of 816 x 465, E is 816, and
    // 51 * 9 gives 459 lines at 16:9.
    int cy = (E / 16) * D;
    if (defaultHeight < cy) cy = defaultHeight;
    int a = E;
    // The height is the tighter limit, so the width is worked back from it in whole units. At 4:3
    // the 612 lines for 816 pixels are capped at 465; 465 * 16 / 12 = 620 holds 38 units, giving
    // 608 x 456.
    if (cy < ((E + 7) / 16) * D) {
        const int g = (cy * 16 / D) / 16;
        a = g * 16;
        cy = g * D;
    }
    int Q = cy;
    if (c.H / 2 < cy + label) {
        // A label taller than half the output leaves no room rather than wrapping.
        const int room = std::max(0, c.H / 2 - label);
        // Half the output limits the picture once the label is taken off. With a height of 768, a
        // label of 24 and 16:9, room is 360, so the window becomes 640 wide with 360 lines of
        // picture.
        a = room / D * 16;
        Q = aspect == 1 ? a * 3 / 4 : a * 9 / 16;
    }
    const double A = static_cast<double>(a) / c.W, B = static_cast<double>(label + Q) / c.H;
    // The four cells share the centre point and grow outwards, so any space left over lies around
    // the outside. A fifth image takes the first place again.
    switch (c.n % 4) {
    case 0:
        return {0.5 - A, 0.5 - B, 0.5, 0.5};
    case 1:
        return {0.5, 0.5 - B, 0.5 + A, 0.5};
    case 2:
        return {0.5 - A, 0.5, 0.5, 0.5 + B};
    default:
        return {0.5, 0.5, 0.5 + A, 0.5 + B};
    }
}
