// Size limits of an image: single-precision factors of the output size, products in double.
#include "imagewnd/image_size_limits.h"

#include <algorithm>
#include <initializer_list>

#include "layout/image_size_limits.h"
#include "moduledb/tables/globals.h"

namespace {

// Derives the smallest and largest canvas size of an image from the canvas, the output size and
// the signal type, and writes them to its I_InputSize. Output sizes that are not listed leave the
// earlier limit standing. The call also updates the slot's geometry flags, which the hardware
// alignment reads later.
bool OneOf(int v, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}
int Rnd(double x) {
    return static_cast<int>(x + 0.5);
}
// 2 / n or 128 / n as the single-precision constant; 1360 uses 1366.
double Factor(float k, int n) {
    return static_cast<double>(k / static_cast<float>(n == 1360 ? 1366 : n));
}

} // namespace

void ComputeImageSizeLimits(tmodule& m, int output, int image, int sw, int sh, int t, SizeLimitList list) {
    const bool drag = list == SizeLimitList::FrameDrag;
    tinputsize& lim = m.B_Image[output][image].I_InputSize;
    const int W = m.B_OutputSize[output].width, H = m.B_OutputSize[output].height;
    const int sub = m.B_SubType;
    const bool type18 = m.I_Style == 18;
    if (type18 && image == 4 && (sub & 0x80)) {
        // This image may fill the canvas. With W 1920, sw 960 and no odd bit, the smallest width
        // is 960 * 128 / 1920 = 64. The odd bits are read here, not updated.
        lim.I_WD2 = sw;
        lim.I_HD2 = sh;
        if (OneOf(W, {800, 1024, 1280, 1360, 1366, 1392, 1440, 1600, 1680, 1920}))
            lim.I_MinWD = static_cast<int>((sw - m.B_CanvasOddWidth[output]) * Factor(128.0f, W));
        const int k = W <= 1120 ? 80 : W <= 1328 ? 92 : W <= 1600 ? 110 : 132;
        if (H / 2) lim.I_MinHD = static_cast<int>((sh - m.B_CanvasOddHeight[output]) * double(k) / (H / 2));
        return;
    }
    // Limits are scaled from an even size: 961 is remembered as odd and counted as 960.
    m.B_CanvasOddHeight[output] = sh & 1;
    m.B_CanvasOddWidth[output] = sw & 1;
    const int w = sw - m.B_CanvasOddWidth[output], h = sh - m.B_CanvasOddHeight[output];
    const int mh = OneOf(t, {0x1C, 0x20, 0x24, 0x28, 0x2C}) ? 90 : OneOf(t, {0x10, 0x14, 0x18}) ? 151 : 80;
    if (!type18 && B_HDOption(m, output) == 1 && OneOf(H, {720, 768, 800, 900, 1024, 1050, 1080, 1200}))
        lim.I_MinHD = Rnd(h * double(mh) * Factor(2.0f, H));
    if (!(((m.I_Style & 0x7F) == 15 && m.B_HDBoard() == 0) || type18)) return;
    double Q = 408.0, G = 232.5;
    BYTE& standard = m.B_GeometryFlags[output * kImagesPerOutput + image];
    const int z = G_NoSignalSizeReferto;
    // Order matters, as later tests override earlier ones. For type 18, sub 0x40 and t 0, the
    // second test sets the flags to 1, then the third raises G to 300 and adds 0x80, giving 0x81.
    if (NTSCLike(t) || (t == 0 && z == 0)) {
        G = type18 ? 230.0 : 232.5;
        standard = 0;
    }
    if (PALLike(t) || (t == 0 && z == 1) || (type18 && !(sub & 0x80))) {
        G = 280.0;
        standard = 1;
    }
    if (type18 && (sub & 0x7F) == 0x40 && (HighDefinition(t) || t == 0)) {
        Q = 480.0;
        G = sub == 0x40 ? 300.0 : 270.0;
        standard |= 0x80;
    }
    if (type18 && !drag && (t == 1 || t == 2)) standard |= 0x40;
    // At this width the limit is the whole canvas, not a scaled Q.
    if (W == 800)
        lim.I_WD2 = sw;
    else if (OneOf(W, {1024, 1280, 1360, 1366, 1392, 1440, 1600, 1680, 1920}) || (drag && W == 2048))
        lim.I_WD2 = Rnd(w * Q * Factor(2.0f, W));
    if (OneOf(H, {600, 720, 768, 800, 900, 1024, 1050, 1080, 1200})) lim.I_HD2 = Rnd(h * G * Factor(2.0f, H));
}
