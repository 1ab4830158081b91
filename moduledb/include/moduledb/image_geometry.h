// Image and clock geometry: rates to pixels and back, canvas coordinates, and the placement,
// size, aspect, grid and alignment rules of the hardware. No state of their own.
#pragma once

#include "ctrl_zol/win_types.h"

// Control-window frame offsets and margins in canvas pixels, set when the control window is laid out.
extern int G_LeftOffset;
extern int G_TopOffset;
// Major version of the operating system the frame offsets were measured on (5 or 6).
extern int G_OSMajorVersion;
extern int G_RightOffset;
extern int G_HorzMargin;  // both side frames together
extern int G_VertMargin;  // caption, menu and frames together
extern int G_FrameHeight; // bottom frame

// Primary screen size in pixels.
extern int G_ScreenWidth;
extern int G_ScreenHeight;

// Label heights of the RUV-8004 small-label form (LabelSize bit 0x80): plain, and with extras.
extern const int G_LabelHeightPlain15[5];
extern const int G_LabelHeightExtras15[5];

// Drag handle codes of an image window.
enum : int {
    kHandleBottomRight = 1,
    kHandleBottomLeft = 2,
    kHandleTopRight = 4,
    kHandleTopLeft = 8,
    kHandleBottom = 16,
    kHandleRight = 32,
    kHandleTop = 64,
    kHandleLeft = 128,
    kHandleNone = 255,
};

// Each edge = trunc(size x rate + 0.5).
void RateToRect(double left, double top, double right, double bottom, int width, int height, RECT* out);

// Window rates of image [output][image] from pixels of a width x height area; nothing for a size of 0.
void SetImageRates(int link, int id, int image, int left, int top, int right, int bottom, int width,
                   int height, int output);
void SetImageRatesX(int link, int id, int image, const RECT& rect, int width, int output);
// Rates of clock entry n.
void SetModuleRates(int link, int id, int n, int left, int top, int right, int bottom, int width, int height);
void SetModuleRatesX(int link, int id, int n, const RECT& rect, int width);

// A window's screen rectangle to canvas coordinates (origin = the control window's screen rectangle).
void RectMinusOffset(RECT* out, POINT origin, const RECT& in);

// Moves the box back inside 0..maxX x 0..maxY, keeping its size.
void KeepRectInside(RECT* rect, int maxX, int maxY);

// The smallest clock box: at least minWidth wide, widened to the left (0: no minimum width); with the
// label on, the clock part above its band of `label` lines at least 17 high, else the whole box.
void KeepClockBoxMinimum(RECT* box, int minWidth, bool labelOn, int label);

// Keeps an image box on a width x height output of the current module; 1 when the box changed.
int ClampImageRect(RECT* rect, int width, int height);
// The same for module id of a given link.
int ClampImageRect(int link, int id, RECT* rect, int width, int height);

// Size limits of a clock box on a maxW x maxH canvas.
void LimitClockRect(int link, int id, RECT* rect, int maxW, int maxH);

// A dragged box at most half the output, the dragged edges giving way.
void LimitRectToHalf(int handle, int width, int height, RECT* rect);

// Snaps a dragged box to a 30 x 30 grid of the output, then to the aspect by the dragged handle.
void SnapRectToGrid30(int handle, int aspectX, int aspectY, RECT* rect, int width, int height);

// Hardware alignment of the left edge and the width w (kind 1: Ostrell 0xC0 boards; flags: ImageOptions).
void AlignRectToHardware(RECT* rect, int w, int h, int kind, BYTE flags);
void AlignRectToHardware(int link, int id, RECT* rect, int w, int h, int kind, BYTE flags);

// Label height in output lines of image index (output x 8 + image) of module id on the current link.
void GetLabelHeight(int id, int imageIndex, int* out);
void GetLabelHeight(int link, int id, int imageIndex, int* out);

// Fits image [output][image] to aspectX:aspectY in output pixels and stores its rates; the canvas
// rectangle gives the scale of the image size limits.
void FitImageToAspect(int link, int id, int image, int aspectX, int aspectY, int canvasLeft, int canvasTop,
                      int canvasRight, int canvasBottom, int output);
// The same fit in canvas pixels.
void FitImageToAspectScaled(int link, int id, int image, int aspectX, int aspectY, int canvasLeft,
                            int canvasTop, int canvasRight, int canvasBottom, int output);

// Fits the control-window canvas rectangle (left and top fixed) to the aspect within the module's limits.
void FitCanvasToAspect(int link, int id, float aspectX, float aspectY, RECT* rect, int screenWidth);

// 1 when a byte below 0x20 or from 0x7F up occurs among the first 32 characters before the terminator.
int HasNonPrintable(const char* text);
