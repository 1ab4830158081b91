/*
 * Does the arithmetic of cropping: the smallest crop, scroll steps, the frame of the whole source
 * around a window, edge alignment, limits for typed values and safe-area conversion. The functions
 * keep no state and don't call each other.
 */
#include "output/crop_size_rules.h"

#include <algorithm>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/name_tables.h"

CropSize CropMinimumSize(const CropMinimumInputs& in) {
    // Both sizes are divisors below, so zero or negative ones become 1.
    const int w = std::max(1, in.w), h = std::max(1, in.h);
    int minW = 96, minH = 80;
    if (in.type17) {
        const int extra = (!(in.border & 0x80) && in.labelLine) ? (in.border & 0x3F) * 2 : 0;
        minW = 128;
        minH = 116;
        int s = 16;
        if (in.productMode == 2) {
            minW = 132 + extra;
            minH = 64 + extra;
            s = 2;
        }
        const int a = in.aspectX, b = in.aspectY;
        if (in.lockAspect && a > 0 && b > 0) {
            // Grows the minimum to the locked aspect in whole steps of s. With 16:9, no border and
            // s = 16, 128 x 116 gives t = 116 and t2 = 192; its height of 108 is too low, so the
            // result is 208 x 117.
            const int t = std::max(minW / a * b, minH);
            int t2 = t / b * a;
            if ((t2 / s * s - extra) / a * b + extra < minH) t2 += s;
            minW = t2 / s * s;
            minH = (minW - extra) / a * b + extra;
        }
    }
    // Converts from window to source pixels: 96 in a window 400 wide over a source of 800 becomes
    // 192.
    minW = minW * in.W / w;
    if (in.labelOn && in.labelLine) minH += LabelHeight(G_LabelFontHeight, in.labelSize & 0x0F);
    minH = h >= 128 ? minH * in.H / h : minH * in.H / 128;
    return {minW, minH};
}

// Sixteen window pixels in source units: a source of 1920 in a window of 960 gives 32.
int CropHorizontalStep(int W, int w) {
    return std::max(1, W * 16 / std::max(1, w));
}

int ProductMode2Step(int displayNx) {
    return displayNx == 1 ? 2 : std::max(1, displayNx);
}

// Opens an empty span by one unit, inwards at the far end: 100 and 100 of size 100 become 99 and
// 100.
void RepairZeroSize(double* lo, double* hi, int size) {
    if (*hi != *lo) return;
    if (*lo == 0) {
        *hi = 1;
    } else if (*lo >= size) {
        *lo = size - 1;
        *hi = size;
    } else {
        *hi = *lo + 1;
    }
}

SourceFrame WholeSourceFrame(const RECT& window, double L, double T, double R, double B, int W, int H) {
    const double w = std::max(1L, static_cast<long>(window.right - window.left));
    const double h = std::max(1L, static_cast<long>(window.bottom - window.top));
    const double l = L / W, r = R / W, t = T / H, b = B / H;
    SourceFrame f;
    // A window 400 wide showing a quarter to three quarters of the source implies a whole width of
    // 800, starting 200 left of the window. R must differ from L, and B from T.
    f.width = (w / (r - l)) / W;
    f.height = (h / (b - t)) / H;
    f.left = (window.left - l * w / (r - l)) / W;
    f.top = (window.top - t * h / (b - t)) / H;
    return f;
}

int WindowEdge(double v, int productMode, bool round) {
    if (productMode == 2) {
        const int n = static_cast<int>(round ? v + 0.5 : v) & 0xFFFF;
        return n & ~1;
    }
    int n = static_cast<int>(v) & 0xFFFF;
    // Remainders above 8 go up and the rest go down: 25 becomes 32, but 24 becomes 16. The round
    // argument matters in product mode 2 alone.
    if (n % 16 > 8) n += 7;
    return n / 16 * 16;
}

void ClampTypedCrop(double* L, double* T, double* R, double* B, int W, int H, CropSize minimum) {
    const int mw = minimum.width, mh = minimum.height;
    if (*L < 0) *L = 0;
    if (*T < 0) *T = 0;
    if (*R > W) *R = W;
    // The start is pulled back first, then the end pushed out: with W 1000 and a minimum of 100,
    // 950 to 960 becomes 900 to 1000.
    if (*L > W - mw) *L = W - mw;
    if (*B > H) *B = H;
    if (*T > H - mh) *T = H - mh;
    if (*R < *L + mw) *R = *L + mw;
    if (*B < *T + mh) *B = *T + mh;
    if (*L > *R - mw) *L = *R - mw;
    if (*T > *B - mh) *T = *B - mh;
}

bool IsNumberText(const std::string& text) {
    int points = 0;
    for (const char c : text) {
        if (c == '.') {
            if (++points > 1) return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    // Empty text and a lone point also pass.
    return true;
}

// Maps 0 to 4095 onto 0 to 100 percent, rounded; SafeAreaWord goes the other way.
int SafeAreaPercent(int word) {
    const float percent = static_cast<float>(word) * 0.024420025f;
    return static_cast<int>(percent + 0.5);
}

int SafeAreaWord(double percent) {
    return static_cast<int>(percent * 40.95f + 0.5);
}
