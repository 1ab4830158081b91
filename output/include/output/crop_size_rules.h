// The arithmetic of the crop size dialog in crop mode: the smallest crop, the slider steps, the
// zero-size repair, the whole-source frame, the window edges and the clamps of typed values. Crop
// units are source pixels on a source of the output's size W x H.
#pragma once

#include <string>

#include "platform/geometry_types.h"

// What the smallest crop depends on.
struct CropMinimumInputs {
    bool type17 = false;    // ZOL-8000 rules
    int productMode = 0;    // G_ProductMode
    int border = 0;         // the image's border byte: bit 7 off, bits 0-5 width
    bool labelLine = false; // the module's labels take their own line (LabelMode 1)
    bool labelOn = false;   // bit 0 of the image's label flags
    int labelSize = 0;      // the image's label size byte (low 4 bits: the size code)
    bool lockAspect = false;
    int aspectX = 0, aspectY = 0;
    int W = 0, H = 0; // the output
    int w = 0, h = 0; // the image window in output pixels
};

struct CropSize {
    int width = 0, height = 0;
};

// The smallest crop width and height in crop units. A window of no width or height counts as 1 pixel;
// an aspect number of 0 leaves the lock out.
CropSize CropMinimumSize(const CropMinimumInputs& in);

// The step of the L and R sliders: 16 output pixels of the window at its scale, W x 16 / w, at least 1
// (a window of no width counts as 1 pixel).
int CropHorizontalStep(int W, int w);
// Product mode 2: both steps are the display scale divisor, 1 read as 2.
int ProductMode2Step(int displayNx);

// An edge pair of zero size made one unit wide: lo = 0 gives hi = 1, lo at or past `size` gives
// size - 1 .. size, else hi = lo + 1. Pairs of some size are kept.
void RepairZeroSize(double* lo, double* hi, int size);

// Where the whole, uncropped source lies on the output at the window's present scale, as fractions
// of the output; from the window in output pixels and the crop in crop units (after the repair).
struct SourceFrame {
    double left = 0, top = 0, width = 1, height = 1;
};
SourceFrame WholeSourceFrame(const RECT& window, double L, double T, double R, double B, int W, int H);

// A new window edge on the output: outside product mode 2 snapped to 16 pixels (remainders 9 to 15
// round up, 0 to 8 down); in product mode 2 rounded to the nearest pixel (`round`, Update) or cut
// (OK), then down to even. Kept in 16 bits as the module's words are.
int WindowEdge(double v, int productMode, bool round);

// Typed crop values clamped in the dialog's order: L, T >= 0; R <= W; L <= W - minW; B <= H;
// T <= H - minH; R >= L + minW; B >= T + minH; L <= R - minW; T <= B - minH.
void ClampTypedCrop(double* L, double* T, double* R, double* B, int W, int H, CropSize minimum);

// Edit text of a percentage: only digits and at most one point (the empty text passes).
bool IsNumberText(const std::string& text);

// Safe-area edges: a whole percentage of a stored word on the 0 to 4095 scale, trunc(word x
// 0.024420025 + 0.5) with the factor and product in single precision; the word of a percentage,
// trunc(percent x 40.95 + 0.5) with 40.95 in single precision.
int SafeAreaPercent(int word);
int SafeAreaWord(double percent);
