/*
 * Converts picture and clock boxes between pixels and stored rates, and fits them to aspect
 * ratios, size limits and the hardware grid. FitImageToAspect and FitImageToAspectScaled read an
 * image's rates, take off the label room, size the picture from its width and the aspect, apply
 * the limits, clamp the box and write the rates back. The first works in output pixels, the second
 * in canvas pixels. Module data comes from G_Module, and the overloads without a link take it from
 * G_V. Rounding and meter room also depend on G_ProductMode.
 */
#include "moduledb/image_geometry.h"

#include <algorithm>

#include "moduledb/desktop_scheme.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

int G_LeftOffset = 0;
int G_OSMajorVersion = 6;
int G_IsStyledScheme = 0;
int G_TopOffset = 0;
int G_RightOffset = 0;
int G_HorzMargin = 0;
int G_VertMargin = 0;
int G_FrameHeight = 0;
int G_ScreenWidth = 0;
int G_ScreenHeight = 0;

// Label heights for family 15, looked up by label size. The second table applies when I_Flags has
// bits set besides bit 0.
const int G_LabelHeightPlain15[5] = {25, 37, 52, 57, 76};
const int G_LabelHeightExtras15[5] = {22, 34, 45, 51, 62};

namespace {

bool ValidSlot(int link, int id) {
    return link >= 0 && link < kLinkSlots && id >= 0 && id < kModuleIDs;
}

bool ValidImage(int link, int id, int output, int image) {
    return ValidSlot(link, id) && output >= 0 && output < kOutputs && image >= 0 && image < kImagesPerOutput;
}

int Family(const tmodule& m) {
    return m.I_Style & 0x7F;
}
// The fit functions send a type outside this range down the same path as the old families.
bool ValidType(const tmodule& m) {
    return m.I_Style >= 0 && m.I_Style <= 254;
}
bool IsOldFamily(int family) {
    return family == 8 || family == 9 || family == 11;
}
bool IsNewFamily(int family) {
    return family == 13 || family == 15 || family == 16 || family == 17 || family == 18;
}
bool IsSecondVariantFamily(const tmodule& m) {
    const int f = Family(m);
    return (f == 13 || f == 15 || f == 16 || f == 18) && m.BoardVariant != 0;
}

int Trunc(double v) {
    return static_cast<int>(v);
}

// Older families keep a box at least a sixth of the area wide or high, at the aspect a:b.
void ApplyOldFamilyMinimum(int family, int W, int H, double a, double b, int& w, int& h) {
    if (!IsOldFamily(family)) return;
    if (w <= W / 6) {
        w = W / 6;
        h = std::min(Trunc(w / a * b), H);
    } else if (h <= H / 6) {
        h = H / 6;
        w = std::min(Trunc(h / b * a), W);
    }
}

// x rounded to a multiple of step: remainders above `down` go up, the others down.
int RoundTo(int x, int step, int down) {
    // With step 16 and down 8, 40 has remainder 8 and gives 32, while 41 has remainder 9 and gives
    // 48.
    const int r = x % step;
    return r > down ? x - r + step : x - r;
}

int RoundWnd(int w) {
    // The clamp comes before the cast, so a negative or large width cannot wrap round in the WORD.
    WORD v = static_cast<WORD>(std::clamp(w, 0, 0xFFFF));
    return RoundWndSize(&v);
}

int CeilDiv(int x, int y) {
    // Rounds a part up to a whole: 61 over 30 gives 3, and 60 over 30 gives 2.
    const int q = x / y;
    return x % y > 0 ? q + 1 : q;
}

const tmodule& ModuleAt(int link, int id) {
    static tmodule empty; // zero-initialised as a static (Clang 14 crashes on `static const tmodule empty{}`)
    // An invalid slot yields a shared blank module, so callers can read fields without a check of
    // their own.
    return ValidSlot(link, id) ? G_Module[link][id] : empty;
}

// Right-edge (or bottom-edge) push of ClampImageRect: the first rule that fits.
int PushedStart(const tmodule& m, bool oldFirmware, int oldSize, int size, bool vertical) {
    const int family = Family(m);
    if (!oldFirmware && IsNewFamily(family) && m.BoardVariant == 0) return size - oldSize;
    if (oldSize > size / 2 && !IsOldFamily(family) && ValidType(m) && !IsSecondVariantFamily(m)) {
        if (vertical && IsNewFamily(family)) return size - oldSize;
        return size - size / 2;
    }
    // Without this case an old-family span longer than the axis would get a negative start.
    if (oldSize > size && IsOldFamily(family)) return 0;
    return size - oldSize;
}

// Meter room at the right of a window, in output pixels.
int MeterRoom(int a, int b, int n) {
    int first = 0, second = 0;
    if (G_ProductMode == 2) {
        if (a & 0x38)
            first = 6 * n + 34;
        else if (a & 0x07)
            first = 3 * n + 22;
        if ((a & 0xC0) || (b & 0x01))
            second = 6 * n + 34;
        else if (b & 0x0E)
            second = 3 * n + 22;
        return first + second;
    }
    if (a & 0x40)
        first = 6 * n + 48;
    else if (a & 0x80)
        first = 5 * n + 44;
    else if (b & 0x01)
        first = 4 * n + 40;
    else if (b & 0x02)
        first = 3 * n + 36;
    else if (b & 0x04)
        first = 2 * n + 32;
    else if (b & 0x08)
        first = 2 * n + 28;
    if (b & 0x20)
        second = 6 * n + 48;
    else if (b & 0x10)
        second = 5 * n + 44;
    else if (b & 0x08)
        second = 4 * n + 40;
    else if (b & 0x04)
        second = 3 * n + 36;
    else if (b & 0x02)
        second = 2 * n + 32;
    else if (b & 0x01)
        second = 2 * n + 28;
    return first + second;
}

// Moves the box up so that it ends at `limit` when it reaches past it.
void EndAt(RECT& box, int limit) {
    if (box.bottom >= limit) {
        const int shift = box.bottom - limit;
        box.top -= shift;
        box.bottom -= shift;
    }
}

// Ostrell wide rounding: the 16-pixel width is past the hardware's plain range.
bool WideRounding(BYTE options, int w16, int a, int b) {
    // The product is the height that belongs to the width w16, and bit 0 of options switches this
    // height test off. At 4:3 a width of 640 gives 480, which is over 460.
    return (!(options & 0x01) && w16 * b / a > 460) || w16 > 816;
}

} // namespace

// Adding 0.5 before truncation rounds positive values to the nearest pixel, so rates made from
// whole pixels of the same area lead back to those pixels.
void RateToRect(double left, double top, double right, double bottom, int width, int height, RECT* out) {
    out->left = Trunc(width * left + 0.5);
    out->top = Trunc(height * top + 0.5);
    out->right = Trunc(width * right + 0.5);
    out->bottom = Trunc(height * bottom + 0.5);
}

void SetImageRates(int link, int id, int image, int left, int top, int right, int bottom, int width,
                   int height, int output) {
    // The size check also keeps the divisions below from dividing by zero.
    if (!ValidImage(link, id, output, image) || width <= 0 || height <= 0) return;
    timage& im = G_Module[link][id].B_Image[output][image];
    im.I_CropGoalLeftRate = static_cast<double>(left) / width;
    im.I_CropGoalTopRate = static_cast<double>(top) / height;
    im.I_CropGoalRightRate = static_cast<double>(right) / width;
    im.I_CropGoalBottomRate = static_cast<double>(bottom) / height;
}

// Sets the horizontal rates alone; the top and bottom rates stay as they were.
void SetImageRatesX(int link, int id, int image, const RECT& rect, int width, int output) {
    if (!ValidImage(link, id, output, image) || width <= 0) return;
    timage& im = G_Module[link][id].B_Image[output][image];
    im.I_CropGoalLeftRate = static_cast<double>(rect.left) / width;
    im.I_CropGoalRightRate = static_cast<double>(rect.right) / width;
}

void SetModuleRates(int link, int id, int n, int left, int top, int right, int bottom, int width,
                    int height) {
    if (!ValidSlot(link, id) || n < 0 || n >= kOutputs || width <= 0 || height <= 0) return;
    double* r = G_Module[link][id].B_Clock[n].ClockRate;
    r[0] = static_cast<double>(left) / width;
    r[1] = static_cast<double>(top) / height;
    r[2] = static_cast<double>(right) / width;
    r[3] = static_cast<double>(bottom) / height;
}

void SetModuleRatesX(int link, int id, int n, const RECT& rect, int width) {
    if (!ValidSlot(link, id) || n < 0 || n >= kOutputs || width <= 0) return;
    double* r = G_Module[link][id].B_Clock[n].ClockRate;
    r[0] = static_cast<double>(rect.left) / width;
    r[2] = static_cast<double>(rect.right) / width;
}

// Top and bottom move by the same amount, so the height is kept. Left and right have separate
// offsets, so the width changes when those differ.
void RectMinusOffset(RECT* out, POINT origin, const RECT& in) {
    out->left = in.left - origin.x - G_LeftOffset;
    out->top = in.top - origin.y - G_TopOffset;
    out->right = in.right - origin.x - G_RightOffset;
    out->bottom = in.bottom - origin.y - G_TopOffset;
}

void KeepClockBoxMinimum(RECT* box, int minWidth, bool labelOn, int label) {
    constexpr int kClockPartMinHeight = 17;
    // The right edge stays and the box grows to the left: 50 to 120 with a minimum of 100 becomes
    // 20 to 120.
    if (box->right - box->left < minWidth) box->left = box->right - minWidth;
    if (labelOn) {
        if (box->bottom - box->top - label < kClockPartMinHeight)
            box->bottom = box->top + kClockPartMinHeight;
        if (box->bottom - label < box->top) box->bottom += label;
    } else if (box->bottom - box->top < kClockPartMinHeight) {
        box->bottom = box->top + kClockPartMinHeight;
    }
}

// Moves the box without changing its size, so the box should already be no larger than the area.
void KeepRectInside(RECT* rect, int maxX, int maxY) {
    // The size is taken first because the edges are overwritten below.
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (rect->left < 0) {
        rect->left = 0;
        rect->right = w;
    } else if (rect->right > maxX) {
        rect->right = maxX;
        rect->left = maxX - w;
    }
    if (rect->top < 0) {
        rect->top = 0;
        rect->bottom = h;
    } else if (rect->bottom > maxY) {
        rect->bottom = maxY;
        rect->top = maxY - h;
    }
}

namespace {

// One axis of ClampImageRect: the span [*start, *end) of length `size` brought inside 0..limit,
// then widened to `minimum` when it is shorter. Returns 1 when it changed.
int ClampSpan(const tmodule& m, bool oldFirmware, LONG* start, LONG* end, int size, int limit, int minimum,
              bool vertical) {
    int changed = 0;
    if (*start < 0) {
        *start = 0;
        *end = size;
        changed = 1;
    } else if (*end > limit) {
        *end = limit;
        *start = PushedStart(m, oldFirmware, size, limit, vertical);
        changed = 1;
    }
    if (size < minimum) {
        *end = *start + minimum;
        if (*end > limit) {
            *end = limit;
            *start = limit - size;
        }
        changed = 1;
    }
    return changed;
}

} // namespace

int ClampImageRect(RECT* rect, int width, int height) {
    return ClampImageRect(G_V.G_nCom, G_V.G_nID, rect, width, height);
}

int ClampImageRect(int link, int id, RECT* rect, int width, int height) {
    const tmodule& m = ModuleAt(link, id);
    // The date holds its parts as hex digits with the year on top, so a plain comparison puts
    // dates in order. In simulation mode the firmware does not count as old.
    const bool oldFirmware = ModuleBIOSDate(link, id) < 0x20050819u && G_SimulationMode == 0;
    const int oldW = rect->right - rect->left, oldH = rect->bottom - rect->top;
    // The smallest span is 1/32 of the width and 1/64 of the height: 32 by 12 in an area of 1024
    // by 768.
    const int changedX = ClampSpan(m, oldFirmware, &rect->left, &rect->right, oldW, width, width / 32, false);
    const int changedY =
        ClampSpan(m, oldFirmware, &rect->top, &rect->bottom, oldH, height, height / 64, true);
    return changedX | changedY;
}

void LimitClockRect(int link, int id, RECT* rect, int maxW, int maxH) {
    if (!ValidSlot(link, id)) return;
    const tsize out0 = G_Module[link][id].B_OutputSize[0];
    const int w0 = out0.width, h0 = out0.height - 8;
    if (w0 <= 0 || h0 <= 0) return; // no valid output mode
    int limitW = maxW, limitH = maxH;
    // Older firmware gets limits scaled by the size of output 0: maxW = 1000 with an output width
    // of 1920 allows 1000 * 960 / 1920 = 500.
    if (ModuleBIOSDate(link, id) <= 0x20060426u) {
        limitW = maxW * 960 / w0;
        limitH = maxH * 1024 / h0;
    }
    if (rect->right - rect->left > limitW) rect->right = rect->left + limitW;
    if (rect->bottom - rect->top > limitH) rect->bottom = rect->top + limitH;
    // The minimum is applied after the maximum and so wins if the two conflict. Multiplying before
    // dividing keeps the precision: 960 * 32 / 1920 = 16.
    const int minW = maxW * 32 / w0, minH = maxH * 20 / h0;
    if (rect->right - rect->left < minW) rect->right = rect->left + minW;
    if (rect->bottom - rect->top < minH) rect->bottom = rect->top + minH;
}

// The edge that belongs to the dragged handle gives way and the opposite one stays. With width
// 1000 and the left handle, a box from 100 to 800 becomes 300 to 800. A handle that does not move
// an axis leaves that axis uncut, so dragging the top edge does not limit the width.
void LimitRectToHalf(int handle, int width, int height, RECT* rect) {
    if (rect->right - rect->left > width / 2) {
        if (handle == kHandleBottomRight || handle == kHandleTopRight || handle == kHandleRight)
            rect->right = rect->left + width / 2;
        else if (handle == kHandleBottomLeft || handle == kHandleTopLeft || handle == kHandleLeft)
            rect->left = rect->right - width / 2;
    }
    if (rect->bottom - rect->top > height / 2) {
        if (handle == kHandleBottomRight || handle == kHandleBottomLeft || handle == kHandleBottom)
            rect->bottom = rect->top + height / 2;
        else if (handle == kHandleTopRight || handle == kHandleTopLeft || handle == kHandleTop)
            rect->top = rect->bottom - height / 2;
    }
}

void SnapRectToGrid30(int handle, int aspectX, int aspectY, RECT* rect, int width, int height) {
    const WORD stepX = static_cast<WORD>(width / 30), stepY = static_cast<WORD>(height / 30);
    auto snap = [](WORD size, WORD step) -> WORD {
        // An exact half goes down: with step 30, 75 gives (75 + 14) / 30 = 2 steps or 60, while 76
        // gives 3 steps or 90.
        const WORD half = static_cast<WORD>(step / 2);
        if (size % step < half) return static_cast<WORD>(size / step * step);
        return static_cast<WORD>((size + half - 1) / step * step);
    };
    // An area narrower than 30 pixels has step 0; skipping it avoids a division by zero in snap.
    if (stepX > 0) rect->right = rect->left + snap(static_cast<WORD>(rect->right - rect->left), stepX);
    if (stepY > 0) rect->bottom = rect->top + snap(static_cast<WORD>(rect->bottom - rect->top), stepY);

    const int a = aspectX, b = aspectY;
    if (a <= 0 || b <= 0) return; // no aspect to follow
    // The size is read again because the snapping above has moved the edges.
    WORD w = static_cast<WORD>(rect->right - rect->left), h = static_cast<WORD>(rect->bottom - rect->top);
    switch (handle) {
    case kHandleBottomRight:
    case kHandleTopRight:
    case kHandleRight:
        // The width stays on the grid and the height follows from whole aspect units: 100 wide at
        // 16:9 holds 6 units, so the height is 54.
        rect->bottom = rect->top + Trunc(static_cast<float>(w) / static_cast<float>(a)) * b;
        break;
    case kHandleBottomLeft:
    case kHandleTopLeft:
    case kHandleLeft:
        // The width goes up to a whole number of aspect units and the right edge stays fixed: 100
        // at 16:9 becomes 112, with a height of 63.
        w = static_cast<WORD>(CeilDiv(w, a) * a);
        rect->left = rect->right - w;
        rect->bottom = rect->top + w / a * b;
        break;
    case kHandleBottom:
        h = static_cast<WORD>(CeilDiv(h, b) * b);
        rect->bottom = rect->top + h;
        rect->right = rect->left + h / b * a;
        break;
    case kHandleTop:
        h = static_cast<WORD>(CeilDiv(h, b) * b);
        // The bottom edge stays fixed here, whereas the bottom handle keeps the top edge.
        rect->top = rect->bottom - h;
        rect->right = rect->left + h / b * a;
        break;
    default:
        break;
    }
}

void AlignRectToHardware(RECT* rect, int w, int h, int kind, BYTE flags) {
    AlignRectToHardware(G_V.G_nCom, G_V.G_nID, rect, w, h, kind, flags);
}

void AlignRectToHardware(int link, int id, RECT* rect, int w, int h, int kind, BYTE flags) {
    if (G_ProductMode == 3) return;
    // Bit 0 of flags raises the height bound from 460 to 560; the width bound of 824 holds either
    // way.
    const bool big = w > 824 || (!(flags & 0x01) && h > 460) || ((flags & 0x01) && h > 560);
    const bool wide = kind == 1 && (flags & 0x80) && big;
    if (G_ProductMode == 2) {
        if (rect->left % 2 != 0) rect->left += 1;
        if (wide) {
            rect->right = rect->left + RoundTo(w, 8, 4);
        } else if (w % 2 != 0 && rect->right < ModuleAt(link, id).B_OutputSize[0].width) {
            rect->right = rect->left + w + 1;
        } else {
            rect->right = rect->left + w / 2 * 2;
        }
        return;
    }
    rect->left = RoundTo(rect->left, 16, 8);
    // The right edge is counted from the rounded left edge: left 41 and w = 120 give left 48,
    // width 112 and right 160.
    rect->right = rect->left + (wide ? RoundTo(w, 32, 16) : RoundTo(w, 16, 8));
}

void GetLabelHeight(int id, int imageIndex, int* out) {
    GetLabelHeight(G_V.G_nCom, id, imageIndex, out);
}

void GetLabelHeight(int link, int id, int imageIndex, int* out) {
    *out = 0;
    if (!ValidSlot(link, id) || imageIndex < 0 || imageIndex >= kOutputs * kImagesPerOutput) return;
    const tmodule& m = G_Module[link][id];
    // The index runs through the images of output 0, then those of output 1 and so on; the range
    // check above covers this split.
    const timage& im = m.B_Image[imageIndex / kImagesPerOutput][imageIndex % kImagesPerOutput];
    if (!(im.I_Flags & 1)) return;
    const int family = Family(m), size = im.I_LabelSize & 15;
    if (family == 13 || family == 14 || m.I_Style == 18) *out = LabelHeight(G_LabelFontHeight, size);
    // Family 15 shows its label room by bit 7 of I_LabelSize, and its border is added to the
    // height.
    if (family == 15 && (im.I_LabelSize & 0x80)) *out = LabelHeight(G_LabelFontHeight, size) + im.I_Border;
}

void FitImageToAspect(int link, int id, int image, int aspectX, int aspectY, int canvasLeft, int canvasTop,
                      int canvasRight, int canvasBottom, int output) {
    if (!ValidImage(link, id, output, image)) return;
    tmodule& m = G_Module[link][id];
    const timage& im = m.B_Image[output][image];
    const int a = aspectX, b = aspectY;
    const int cw = canvasRight - canvasLeft, ch = canvasBottom - canvasTop;
    const int W = m.B_OutputSize[output].width, H = m.B_OutputSize[output].height;
    const int W0 = m.B_OutputSize[0].width, H0 = m.B_OutputSize[0].height;
    // These values are divisors or sizes below, so a zero in one of them leaves the stored rates
    // untouched.
    if (a <= 0 || b <= 0 || cw <= 0 || ch <= 0 || W <= 0 || H <= 0 || W0 <= 0 || H0 <= 0) return;

    const int type = m.I_Style, family = Family(m);
    const bool valid = ValidType(m), old = IsOldFamily(family) || !valid;
    const int size = im.I_LabelSize & 15;
    const BYTE options = m.B_GeometryFlags[output * kImagesPerOutput + image];
    const bool wideOption = type == 18 && (options & 0x80);

    RECT r;
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               W, H, &r);

    // Label room L and label offset o.
    int L = 0, o = 0;
    if ((family == 13 || family == 14 || family == 18) && im.I_Flags != 0)
        L = LabelHeight(G_LabelFontHeight, size);
    if (family == 15 && (im.I_Flags & 1) && (im.I_LabelSize & 0x80))
        L = (im.I_Flags & 0xFE) == 0 ? LabelHeight(G_LabelHeightPlain15, size)
                                     : LabelHeight(G_LabelHeightExtras15, size);
    const int labelMode = m.B_SizeLimit[0];
    if (type == 17 && (im.I_Flags & 1) && labelMode == 1) L = LabelHeight(G_LabelFontHeight, size);
    if (type == 17 && labelMode == 1 && !(im.I_Border & 0x80)) o = (im.I_Border & 15) * 2;
    // The group index is compared with kMaxGroups before it indexes the layout table. A group laid
    // out full screen in mode 1 gets no label room or offset.
    const int group = m.B_GroupIndex[output];
    if (G_ProductMode == 1 && type == 17 && group < kMaxGroups && G_GroupLayoutFullScreen[group] == 1)
        L = o = 0;
    // Label room is taken off at the bottom and meter room at the right further down, so that the
    // aspect applies to the picture alone.
    r.bottom -= L;

    // Meter room M.
    int M = 0;
    const int meterA = im.I_MeterWordA, meterB = im.I_MeterWordB;
    // Meter room needs bit 7 of the second meter word set and bit 6 clear, besides a new enough
    // firmware.
    if (valid && !IsOldFamily(family) && ModuleBIOSDate(link, id) >= 0x20060420u && !(meterB & 0x40) &&
        (meterB & 0x80))
        M = MeterRoom(meterA, meterB, im.I_Meter.Bytes[1]);
    r.right -= M;
    const RECT r2 = r;
    // Just the width is taken from the stored box; the height is worked out from the aspect.
    int w = r2.right - r2.left, h = 0;

    // Limits in output pixels.
    const tinputsize& lim = im.I_InputSize;
    // The limits are in canvas pixels and are scaled to output 0: a limit of 400 on a canvas 800
    // wide with an output 1600 wide gives 800.
    const int maxW = Trunc(static_cast<double>(lim.I_WD2) * W0 / cw);
    int maxH = Trunc(static_cast<double>(lim.I_HD2) * H0 / ch);
    const int minW = Trunc(static_cast<double>(lim.I_MinWD) * W0 / cw);
    const int minH = Trunc(static_cast<double>(lim.I_MinHD) * H0 / ch);
    if (type == 18 && (m.B_SubType & 0x7F) == 0x40) maxH = std::min(maxH, 600);

    // Finds the size for the largest allowed height. With 4:3, maxH = 610, no label or offset and
    // a 16-pixel grid, w starts at 813 and rounds to 816; its height of 612 is over the limit, so
    // w drops to 800 and h becomes 600.
    auto heightRule = [&] {
        w = Trunc(static_cast<double>(maxH - o - L) * a / b) + o;
        if (w / 16 * 16 / a * b < 128) w += 16;
        w = RoundWnd(w);
        if ((w - o) * b / a + o + L > maxH) w -= 16;
        h = (w - o) * b / a + o + L;
    };

    // Size from the aspect.
    if (type == 17) {
        // The height gets a floor of 64 in mode 2 and 128 otherwise, and the width is then derived
        // again from it.
        h = std::max((w - o) * b / a, G_ProductMode == 2 ? 64 : 128);
        w = RoundWnd(a * h / b + o);
        if ((w - o) / a * b < minH) w = RoundWnd(w + 16);
        h = (w - o) * b / a + o + L;
        if (h > maxH) heightRule();
    } else if (old) {
        // The height is cut to the output first, and the width then follows from the cut height so
        // that the aspect holds.
        h = std::min(Trunc(static_cast<double>(w) / a * b), H);
        w = Trunc(static_cast<double>(h) / b * a);
    } else {
        h = b * w / a;
        const int w16 = w / 16 * 16;
        if (wideOption) {
            // Remainders up to 16 go down and larger ones up: 656 gives 640, and 657 gives 672.
            if (WideRounding(options, w16, a, b)) w = (w + 15) / 32 * 32;
            h = b * w / a;
        }
        if (h + L > maxH) {
            w = Trunc(static_cast<double>(maxH - L) * a / b);
            if (wideOption) {
                // Rounds down here, since rounding up could bring the height back over maxH.
                if (WideRounding(options, w16, a, b)) w = w / 32 * 32;
            } else {
                w = w / 16 * 16;
            }
            h = b * w / a;
        }
        if ((family == 13 || family == 14) && m.BoardVariant == 0 && m.B_OutputMode[output] == 1) {
            if (h >= maxH) {
                h = maxH;
                w = a * h / b;
                h = maxH + L;
            }
        } else if (h >= maxH) {
            heightRule();
        }
    }

    RECT box{};
    if (!old) {
        if (h <= minH && im.I_IsOpen == 1) {
            const int hh = std::min(minH, maxH);
            w = RoundWnd(Trunc(static_cast<double>(hh) / b * a));
            if (w / 16 * 16 / a * b < minH) w += 16;
            h = Trunc(static_cast<double>(w) / a * b);
            if (w > W / 2) w = W / 2;
        } else if (w <= minW) {
            w = minW;
            h = std::min({Trunc(static_cast<double>(w) / a * b), maxH, H / 2});
        }
        box = {r2.left, r2.top, r2.left + w, r2.top + h};
        if ((family == 13 || family == 14 || family == 18) && im.I_Flags != 0 && box.bottom + L > H) {
            if (w <= maxW)
                box.top = H - h;
            else if (h <= maxH)
                box.top = H - h - L;
            box.bottom = box.top + h;
        }
    } else {
        ApplyOldFamilyMinimum(family, W, H, a, b, w, h);
        box = {r2.left, r2.top, r2.left + w, r2.top + h};
    }

    // For type 17 the aspect step has already counted L in h.
    if (type != 17) box.bottom += L;
    // A labelled picture placed to end at H reaches H + L once its label is added, and is moved up
    // by L here.
    EndAt(box, H);
    ClampImageRect(link, id, &box, W, H);
    // The meter room goes back on, so the stored rates cover picture and meters together.
    SetImageRates(link, id, image, box.left, box.top, box.right + M, box.bottom, W, H, output);
}

void FitImageToAspectScaled(int link, int id, int image, int aspectX, int aspectY, int canvasLeft,
                            int canvasTop, int canvasRight, int canvasBottom, int output) {
    if (!ValidImage(link, id, output, image)) return;
    tmodule& m = G_Module[link][id];
    const timage& im = m.B_Image[output][image];
    const int a = aspectX, b = aspectY;
    const int cw = canvasRight - canvasLeft, ch = canvasBottom - canvasTop;
    const int outH = m.B_OutputSize[output].height;
    if (a <= 0 || b <= 0 || cw <= 0 || ch <= 0 || outH <= 0) return;

    const int family = Family(m);
    const bool valid = ValidType(m), old = IsOldFamily(family) || !valid;
    const bool labelled = (family == 13 || family == 14 || family == 18) && im.I_Flags != 0;

    RECT r;
    ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, cw, ch, &r);
    // The label height is in output pixels and is scaled to the canvas: 24 on a canvas 540 high
    // with an output of 1080 gives 12.
    const int L = labelled ? LabelHeight(G_LabelFontHeight, im.I_LabelSize & 15) * ch / outH : 0;
    r.bottom -= L;
    const RECT r2 = r;
    int w = r2.right - r2.left, h = 0;
    const tinputsize& lim = im.I_InputSize;
    // The limits are used as they stand, because this function already works in canvas pixels.
    const int maxW = lim.I_WD2, maxH = lim.I_HD2, minW = lim.I_MinWD, minH = lim.I_MinHD;

    if (!old) {
        h = w * b / a;
        if ((family == 13 || family == 14 || family == 18) && m.BoardVariant == 0 &&
            m.B_OutputMode[output] == 1) {
            if (h >= maxH) {
                h = maxH;
                w = a * h / b;
                h += L;
            }
        } else if (h >= maxH + L) {
            h = maxH + L;
            w = a * h / b;
        }
    } else {
        h = std::min(Trunc(static_cast<double>(w) / a * b), ch);
        w = Trunc(static_cast<double>(h) / b * a);
    }

    RECT box{};
    if (!old) {
        if (h <= minH && im.I_IsOpen == 1) {
            const int hh = std::min(minH, maxH);
            w = Trunc(static_cast<double>(hh) / b * a);
            if (w / 16 * 16 / a * b < minH) w += 16;
            h = Trunc(static_cast<double>(w) / a * b);
            if (w > cw / 2) w = cw / 2;
        } else if (w <= minW) {
            w = minW;
            h = std::min({Trunc(static_cast<double>(w) / a * b), maxH, ch / 2});
        }
        box = {r2.left, r2.top, r2.left + w, r2.top + h};
        const int label24 = Trunc(24.0 * ch / outH);
        if (labelled && box.bottom + label24 > ch && !(w > maxW && h > maxH)) {
            box.top = w > maxW ? ch - h - label24 : ch - h;
            box.bottom = box.top + h;
        }
    } else {
        ApplyOldFamilyMinimum(family, cw, ch, a, b, w, h);
        box = {r2.left, r2.top, r2.left + w, r2.top + h};
    }

    // A box that reaches the canvas bottom moves up by the label height, which makes room for the
    // label added when the rates are stored.
    if (box.bottom >= ch) {
        box.top -= L;
        box.bottom -= L;
    }
    ClampImageRect(link, id, &box, cw, ch);
    SetImageRates(link, id, image, box.left, box.top, box.right, box.bottom + L, cw, ch, output);
}

void FitCanvasToAspect(int link, int id, float aspectX, float aspectY, RECT* rect, int screenWidth) {
    if (!ValidSlot(link, id)) return;
    const tmodule& m = G_Module[link][id];
    // The grid is a thirtieth of the screen width: 1024 gives a step of 34.
    const int step = static_cast<WORD>(screenWidth / 30);
    const float a = aspectX, b = aspectY;
    const int ia = Trunc(a), ib = Trunc(b);
    if (step == 0 || ia <= 0 || ib <= 0) return; // no grid or no aspect: nothing to fit

    // Widths go down to the grid after the margin is taken off: 1000 with a margin of 10 and step
    // 34 gives 29 * 34 = 986.
    const int maxW = (m.CanvasMaxWidth - G_HorzMargin) / step * step;
    const int maxH = m.CanvasMaxHeight - G_VertMargin;
    const int minW = (m.CanvasMinWidth - G_HorzMargin) / step * step;
    const int minH = m.CanvasMinHeight - G_VertMargin;
    int width = rect->right - rect->left, height = rect->bottom - rect->top;
    // Both values describe the box as passed in and are not updated when the width or height
    // changes below.
    const float hForW = width / a * b, wForH = height / b * a;
    bool fromA = false;

    auto heightFirst = [&](int hh) {
        height = hh;
        // The width follows from whole aspect units in the height: 540 at 16:9 holds 60 units, so
        // the width is 960.
        width = Trunc(Trunc(height / b) * a);
    };
    if (width >= maxW) {
        // Takes the largest whole number of aspect units within the limit: 986 at 16:9 gives 61
        // units or 976, and the height set at the end is then 549.
        width = Trunc(static_cast<float>(maxW / ia) * a);
        fromA = true;
    } else if (static_cast<float>(maxH) < hForW) {
        heightFirst(Trunc(static_cast<float>(maxH / ib) * b));
    }
    if (width < minW) {
        // Rounds the units up, since rounding down could fall below the minimum.
        width = Trunc(static_cast<float>(CeilDiv(minW, ia)) * a);
        fromA = true;
    } else if (static_cast<float>(minH) > hForW) {
        heightFirst(Trunc(static_cast<float>(CeilDiv(minH, ib)) * b));
    } else if (static_cast<float>(maxW) < wForH) {
        width = Trunc(static_cast<float>(maxW / ia) * a);
        fromA = true;
    }
    // Runs when the width was set by a limit. Otherwise heightFirst has set both sides, or the box
    // keeps its size.
    if (fromA) height = Trunc(Trunc(width / a) * b);
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
}

int HasNonPrintable(const char* text) {
    if (text == nullptr) return 0;
    // Looks at no more than 32 characters, so a text that fills its field without a closing zero
    // is not read past that.
    for (int i = 0; i < 32 && text[i] != 0; ++i) {
        // Plain char may be signed; the cast makes bytes from 0x80 up count as large values and so
        // as not printable.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F) return 1;
    }
    return 0;
}
