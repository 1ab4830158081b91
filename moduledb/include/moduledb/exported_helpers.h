// The twelve functions the program exports for other programs (libQuillonHelpers.so): monitors, display
// mode, window-box arithmetic, ping and the trace line. C++ linkage: the exported names encode the
// argument types, so the argument lists are fixed.
#pragma once

#include <cstdint>

#include "ctrl_zol/win_types.h"

#define QUILLON_EXPORT __attribute__((visibility("default")))

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

// A box: right and bottom are absolute; width and height are kept beside them.
struct WRect {
    std::int32_t left;
    std::int32_t right;
    std::int32_t top;
    std::int32_t bottom;
    std::int32_t width;
    std::int32_t height;
};

constexpr int kMaxMonitors = 20;

struct monitorinfo {
    std::int32_t count;
    std::int32_t virtualleft;
    std::int32_t virtualtop;
    std::int32_t virtualwidth;
    std::int32_t virtualheight;
    std::int32_t framewidth;
    std::int32_t frameheight;
    std::int32_t captionheight;
    std::int32_t menuheight;
    char device[kMaxMonitors][32];
    WRect rect[kMaxMonitors];
    std::int32_t frequency[kMaxMonitors];
    std::int32_t bitsperpixel[kMaxMonitors];
    BYTE primary[kMaxMonitors];
    HMONITOR hmonitor[kMaxMonitors];
};

// Display-change results.
constexpr long DISP_CHANGE_SUCCESSFUL = 0;
constexpr long DISP_CHANGE_FAILED = -1;

// Edge codes of the box functions: 0 left, 1 top, 2 right, 3 bottom, 4 top-left, 5 top-right,
// 6 bottom-right, 7 bottom-left, 8 none.

QUILLON_EXPORT int getmonitor_info(monitorinfo* info);
QUILLON_EXPORT long Set_Screen(unsigned char* device, int x, int y, int width, int height, int frequency,
                               int bitsPerPixel);
QUILLON_EXPORT void rateAtoN(int edge, int mode, WRect* box);
QUILLON_EXPORT void rateNto43(int edge, int mode, WRect* box, int a, int b, int c, int d, int e, int f);
QUILLON_EXPORT void size16x(int edge, WRect* box);
QUILLON_EXPORT void ZOL4size16x(int edge, int divisor, int dividend, WRect* box);
QUILLON_EXPORT void checkposition(WRect* box, int maxX, int maxY);
QUILLON_EXPORT void checksize(int edge, WRect* box);
QUILLON_EXPORT void GetVideoWndSize(double left, double top, double right, double bottom, POINT size,
                                    RECT* out);
QUILLON_EXPORT void GetImageWndSize(double left, double top, double right, double bottom, POINT size,
                                    RECT* out);
QUILLON_EXPORT unsigned long JRP_PingIP(const char* address);
QUILLON_EXPORT void JRP_TRACE_DATA(const char* text);
