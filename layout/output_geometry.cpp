// The first derivation of a module output's geometry.
#include "layout/output_geometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "layout/image_size_limits.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

constexpr int kFirstCustomMode = 51; // mode indexes 51..60: custom entries 0..9 of the module ID
constexpr int kLastCustomMode = 60;
constexpr int kFullHDMode = 19; // 1920 x 1080, 16:9

int Trunc(double v) {
    return static_cast<int>(v);
}

// Size and aspect of the output from its mode index. A mode without an aspect (a custom entry
// never defined, or one side 0) keeps the aspect the output holds.
void DeriveOutputSize(int module, tmodule& m, int output) {
    const int index = m.B_OutputMode[output];
    tsize size{};
    taspect aspect{};
    if (index >= kFirstCustomMode && index <= kLastCustomMode) {
        size = ManualVModeSize(module, index - kFirstCustomMode);
        const int g = std::gcd(size.width, size.height);
        if (g > 0) aspect = {size.width / g, size.height / g};
    } else {
        int row = index >= 0 && index < kOutputModeCount ? index : 0;
        if (G_ProductMode == 3 && (m.B_SubType == 'y' || m.B_SubType == 'z')) row = kFullHDMode;
        size = G_OutputModeSize[row];
        aspect = G_OutputModeAspect[row];
    }
    m.B_OutputSize[output] = size;
    if (aspect.x > 0 && aspect.y > 0) m.B_OutputAspect[output] = aspect;
}

// Outer size limits of the control window for the module: the canvas fills at most the screen
// width or height at the output's aspect, and at least a third of it.
void DeriveWindowSizeLimits(tmodule& m, int output) {
    const taspect aspect = m.B_OutputAspect[output];
    const double ax = aspect.x, ay = aspect.y;
    const double sh = G_ScreenHeight;
    const int ncw = G_HorzMargin, nch = G_VertMargin;
    const double hF = G_ScreenWidth / ax * ay; // the height that fills the screen width
    if (hF <= sh) {
        m.CanvasMaxHeight = Trunc(hF);
        m.CanvasMaxWidth = static_cast<int>(std::lround((hF - nch) / ay * ax)) + ncw;
        m.CanvasMinWidth = Trunc(hF / 3 / ay * ax + ncw);
        m.CanvasMinHeight = Trunc(hF) / 3 + nch;
        return;
    }
    m.CanvasMaxWidth = Trunc((sh - nch) / ay * ax) + ncw;
    m.CanvasMaxHeight = G_ScreenHeight;
    const int t = G_ScreenHeight / 3;
    m.CanvasMinHeight = aspect.y * (t / aspect.y) + 2 * nch;
    m.CanvasMinWidth = Trunc(t / ay * ax) + ncw;
    if (m.CanvasMinWidth <= 320 && m.B_OutputSize[output].width == 768) {
        m.CanvasMinHeight = t + nch + 280;
        m.CanvasMinWidth = Trunc((t + 280) / ay * ax) + ncw;
    }
}

// The first canvas: half the screen width at the output's aspect (half the screen height, or the
// minimum, when that is too tall or too wide), centred on the screen and snapped to the grid.
RECT FirstCanvas(const tmodule& m, int output) {
    const int sw = G_ScreenWidth, sh = G_ScreenHeight;
    const int ax = m.B_OutputAspect[output].x, ay = m.B_OutputAspect[output].y;
    const int h1 = sw / 2 / ax * ay, w1 = sh / 2 / ay * ax;
    int width = sw / 2, height = h1;
    if (h1 > sh) {
        height = std::max(sh / 2, m.CanvasMinHeight);
        width = height / ay * ax;
    } else if (w1 > sw) {
        width = std::max(sw / 2, m.CanvasMinWidth);
        height = width / ax * ay;
    }
    RECT r;
    r.left = (sw - width) / 2;
    r.top = (sh - height) / 2;
    r.right = r.left + width;
    r.bottom = r.top + height;
    SnapRectToGrid30(kHandleBottomRight, ax, ay, &r, sw, sh);
    return r;
}

} // namespace

void StoreOutputWindowRect(tmodule& m, int output, const RECT& r) {
    const int oddWidth = r.Width() % 2 != 0 ? 1 : 0;
    const int oddHeight = r.Height() % 2 != 0 ? 1 : 0;
    m.B_CanvasOddWidth[output] = oddWidth;
    m.B_CanvasOddHeight[output] = oddHeight;
    RECT& window = m.B_CanvasRect[output];
    window.left = r.left - G_LeftOffset;
    window.top = r.top - G_TopOffset;
    window.right = r.right - oddWidth + G_RightOffset;
    window.bottom = r.bottom - oddHeight + G_FrameHeight;
}

void DeriveOutputGeometry(int link, int module, int keep, int output) {
    if (link < 1 || link >= kLinkSlots || module < 0 || module >= kModuleIDs || output < 0 ||
        output >= kOutputs)
        return;
    tmodule& m = G_Module[link][module];
    const int halfSize = HalfSizeRule(link, module);
    if (keep == 0) DeriveOutputSize(module, m, output);
    taspect& aspect = m.B_OutputAspect[output];
    if (aspect.x <= 0 || aspect.y <= 0) aspect = {1, 1}; // no aspect held: square
    DeriveWindowSizeLimits(m, output);
    const RECT canvas = FirstCanvas(m, output);
    StoreOutputWindowRect(m, output, canvas);
    DeriveImageSizeLimits(link, module, output, canvas, halfSize);
    DeriveSignalSizeLimits(link, module, output, canvas);
    m.B_InputOffset[output][3] = 0; // the fourth word of the output's window offsets
}
