// The tiling rules of the group grids: the window rates of the n-th placed image of a grid, as
// fractions of the member's output. No state; the grid commands walk the members and call these.
#pragma once

struct GridRates {
    double l = 0, t = 0, r = 0, b = 0;
};

// What a rule knows of the image it places.
struct GridCell {
    int n = 0;         // running counter over the whole command
    int image = 0;     // the image's index on its output
    int W = 0, H = 0;  // the member's output
    int modeIndex = 0; // output mode index of the member's output
    int type = 0;      // module type code (family = type & 0x7F)
    int productMode = 0;
    int Hc = 0; // the control window's height less its vertical frame (3x3, 3x4)
};

// A pixel edge through the hardware rounding (RoundWndSize of the product mode).
int SnapEdge(double pixels);

GridRates Tile4x4(const GridCell& c);
GridRates Tile4x3(const GridCell& c);
GridRates Tile3x3(const GridCell& c);
GridRates Tile3x4(const GridCell& c);
GridRates TilePlain2x2(const GridCell& c);

// "2x2  ( 4:3 )" (aspect 1) and "2x2  ( 16:9 )" (aspect 2) for a default window size and a label
// height: the four windows meet at the centre of the output, label strip included.
GridRates TileAspect2x2(const GridCell& c, int aspect, int defaultWidth, int defaultHeight, int label);

// The large grids' common rule: nc columns of step sc, the row counter advanced by the caller.
GridRates TileCommon(const GridCell& c, int nc, double sc, int row, double sr);

// The plain path's grids with their right-edge adjustments: 8x8, 6x6, and 10x10 with n columns of
// step s chosen by the width of the current output.
GridRates TilePlain8x8(const GridCell& c);
GridRates TilePlain6x6(const GridCell& c);
GridRates TilePlain10x10(const GridCell& c, int n, double s);
// The audio strip of the plain path: image i four across in the row of member position m.
GridRates TileAudioStrip(int image, int position);
