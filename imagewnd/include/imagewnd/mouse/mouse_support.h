// Timers and cursors of the image windows' mouse handling.
#pragma once

#include "ctrl_zol/win_types.h"

// Timers of an image window (the control window's 3591 and 3592 are its own).
constexpr UINT kResizeTimer = 3586;
constexpr UINT kCropBandTimer = 3588;
constexpr UINT kBlinkTimer = 3590;
constexpr UINT kGroupLayerTimer = 3591;
constexpr UINT kPanRestoreTimer = 3592;

// The program's cursors by number.
constexpr UINT kCursorCropBand = 148;
constexpr UINT kCursorNotAllowed = 149;
constexpr UINT kCursorMove = 153;
constexpr UINT kCursorAfterDrag = 186;
constexpr UINT kCursorPan = 204;
constexpr UINT kCursorSwap = 234;
constexpr UINT kCursorCanvas = 390;
constexpr UINT kCursorMeterCorner = 30989;

// The drag handle (kHandle*) of a sizing hit-test code (HTLEFT .. HTBOTTOMRIGHT); kHandleNone for
// any other code.
int HandleOfHit(UINT hit);

// The band and minimum crop of a crop band commit, in window pixels: the band corners as drawn
// (start, end), the window size w x h and the output size W x H. False when the window is too
// small for a crop (6 pixels or less) or the output has no size.
struct tcropband {
    POINT start, end;
};
bool FitCropBand(POINT start, POINT end, int w, int h, int W, int H, tcropband* out);

// One pan step of a crop source (l, t, r, b) in window pixels of a cw x ch window, moved by the
// mouse offset (dx, dy) and held inside the window.
RECT PanSourceRect(RECT source, int dx, int dy, int cw, int ch);
// The same in product mode 3 (rates 0..10000): the source of that width and height moved by
// trunc(cw x dx / 250), trunc(ch x dy / 250), held inside 0..10000.
RECT PanSourceRate(RECT source, int dx, int dy, int cw, int ch);

// The dual-monitor split of one window (rates l, t, r, b): which module shows it and with what.
struct tdualsplit {
    bool left = false, right = false;
    double leftGoal[4] = {}, leftSource[4] = {}, rightGoal[4] = {}, rightSource[4] = {};
};
tdualsplit SplitDualRates(double l, double t, double r, double b);
