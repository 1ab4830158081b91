// The image size limits of an output: first derivation (D) and re-layout (R).
#include "layout/image_size_limits.h"

#include <algorithm>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"

namespace {

int Trunc(double v) {
    return static_cast<int>(v);
}

constexpr DWORD kWindowGroupWidthDate = 0x20111101;

bool OlderFamily(int family) {
    return family == 8 || family == 9 || family == 11;
}

// The four-window rules: the older families, and in a re-layout also a type out of range.
bool FourWindowRules(const tmodule& m, bool relayout) {
    return OlderFamily(m.I_Style & 0x7F) || (relayout && (m.I_Style < 0 || m.I_Style >= 255));
}

// Type 18 by exact type in a derivation, by family in a re-layout.
bool Type18(const tmodule& m, bool relayout) {
    return relayout ? (m.I_Style & 0x7F) == 18 : m.I_Style == 18;
}

// Family 17 in a re-layout: the whole canvas in product mode 2, and in product mode 1 for a window
// group (output 0's group) on firmware after 0x20111101.
bool Family17WholeCanvas(int link, int module, const tmodule& m) {
    if (G_ProductMode == 2) return true;
    if (G_ProductMode != 1) return false;
    const int group = m.B_GroupIndex[0];
    return group < kMaxGroups && G_GroupLayoutFullScreen[group] == 1 &&
           ModuleBIOSDate(link, module) > kWindowGroupWidthDate;
}

// Window-size mode 1: the fixed window sizes of the second board variant.
bool FixedSizes(const tmodule& m) {
    return m.BoardVariant == 1;
}

// Halvard 4H and 2H2U.
bool Halvard4H(const tmodule& m) {
    return m.B_SubType == 64 || m.B_SubType == 65;
}

// Families whose window-size mode 0 sizes the windows by the video standard of their inputs.
bool SizedBySignal(const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    return (family == 13 || family == 15 || family == 18) && m.BoardVariant == 0;
}

// Width reference Wr (for I_WD2) and minimum-width reference Qw (for I_MinWD).
struct treference {
    int max;
    int min;
};

treference WidthReference(const tmodule& m, const tcanvasscale& c, bool relayout) {
    const int family = m.I_Style & 0x7F;
    if (family == 13 && FixedSizes(m)) return {480, 128};
    if (family == 15 && FixedSizes(m)) return {512, 128};
    if (family == 17)
        return Halvard4H(m) ? treference{960, relayout ? 70 : 60} : treference{640, relayout ? 72 : 64};
    if (m.I_Style == 18) return {std::min(816, c.Rw), 64};
    if (m.I_Style == 20) return {c.Rw, 64};
    return {480, 64};
}

// Height reference Qh (for I_HD2) and Z (for I_MinHD).
treference HeightReference(const tmodule& m, int image, int W, bool relayout) {
    const int family = m.I_Style & 0x7F;
    if (family == 13 && FixedSizes(m)) return {300, 80};
    if (family == 15 && FixedSizes(m)) return {382, 80};
    if (family == 17)
        return Halvard4H(m) ? treference{600, relayout ? 32 : 24} : treference{450, relayout ? 64 : 58};
    if (family == 18 && image == 4) return {300, W <= 1120 ? 80 : W <= 1328 ? 92 : W <= 1600 ? 110 : 132};
    if (family == 18 || m.I_Style == 20) return {300, 60};
    return {300, 124};
}

// Output-independent facts of the module that both limit passes read.
struct tlimitrules {
    bool relayout;
    bool wholeCanvas17; // family 17 in a re-layout: product mode 2 or a newer window group
};

void WidthLimits(const tmodule& m, const tcanvasscale& c, int W, int halfSize, const tlimitrules& r,
                 tinputsize& lim) {
    const int family = m.I_Style & 0x7F;
    const treference ref = WidthReference(m, c, r.relayout);
    lim.I_WD2 = W == 800 ? c.Rw : CanvasScaled(static_cast<double>(ref.max) * c.cw, c.kW);
    lim.I_MinWD = CanvasScaled(static_cast<double>(ref.min) * c.cw, c.kW);

    if (r.relayout && FourWindowRules(m, true)) {
        lim.I_WD2 = c.cw / 2;
        lim.I_MinWD = lim.I_WD2 / 8;
    } else if (family == 13 && FixedSizes(m)) {
        if (B_HDOption(m, 0) != 1) lim.I_MinWD = lim.I_WD2 / 8;
    } else if (family == 15 && FixedSizes(m)) {
        if (W == 800 || W == 1024) lim.I_WD2 = c.cw;
    } else if (family == 17) {
        if (m.B_SizeLimit[0] == 0 || r.wholeCanvas17 || W <= 1280) lim.I_WD2 = c.cw;
    } else if (Type18(m, r.relayout) || m.I_Style == 20) {
        lim.I_WD2 = c.Rw;
    } else {
        if (halfSize) {
            lim.I_WD2 = c.cw / 2;
            if (SizedBySignal(m)) lim.I_WD2 = 408 * c.cw / (W / 2);
        }
        lim.I_MinWD = c.cw * 64 / W;
    }
}

void HeightLimits(const tmodule& m, int output, int image, const tcanvasscale& c, int W, int H, int halfSize,
                  const tlimitrules& r, tinputsize& lim) {
    const int family = m.I_Style & 0x7F;
    const treference ref = HeightReference(m, image, W, r.relayout);
    lim.I_HD2 = CanvasScaled(static_cast<double>(ref.max) * c.ch, c.kH);
    lim.I_MinHD = CanvasScaled(static_cast<double>(ref.min) * c.ch, c.kH);

    if (FourWindowRules(m, r.relayout)) {
        lim.I_HD2 = c.ch / 2;
        lim.I_MinHD = lim.I_HD2 / 8;
    } else if (!r.relayout && family == 12 && W == 1920) {
        lim.I_HD2 = Trunc(lim.I_WD2 * 0.48333332);
    } else if (r.relayout && family == 13 && !FixedSizes(m)) {
        lim.I_HD2 = (m.B_VideoStandard[output] == 0 ? 230 : 280) * c.ch / (H / 2);
    } else if (family == 13 && FixedSizes(m)) {
        if (B_HDOption(m, 0) != 1) lim.I_MinHD = c.ch * 96 / H;
    } else if (family == 15 && FixedSizes(m)) {
        if (H == 600 || H == 720 || H == 768) lim.I_HD2 = c.ch;
    } else if (family == 17) {
        if (m.B_SizeLimit[0] == 0 || G_ProductMode == 2 || r.wholeCanvas17 || H <= 768) lim.I_HD2 = c.ch;
    } else if (Type18(m, r.relayout) || m.I_Style == 20) {
        lim.I_HD2 = c.Rh;
    } else if (r.relayout) {
        lim.I_HD2 = Trunc(c.ch * lim.I_CanvasScale);
        lim.I_MinHD = c.ch * ref.min / H;
    } else {
        if (halfSize) {
            lim.I_HD2 = c.ch / 2;
            if (SizedBySignal(m)) lim.I_HD2 = (m.B_VideoStandard[output] == 0 ? 230 : 280) * c.ch / (H / 2);
        } else if (H == 600) {
            lim.I_HD2 = c.ch;
        }
        lim.I_MinHD = ref.min * c.ch / H;
    }
    if (!r.relayout) lim.I_CanvasScale = c.ch > 0 ? static_cast<double>(lim.I_HD2) / c.ch : 0;
}

} // namespace

int HalfSizeRule(int link, int module) {
    if (G_SimulationMode == 1) return 0;
    const tmodule& m = G_Module[link][module];
    if (ModuleBIOSDate(link, module) < 0x20050819u) return 1;
    return (m.I_Style & 0x7F) == 18 || m.BoardVariant == 0 ? 1 : 0;
}

tcanvasscale OutputCanvasScale(int link, int module, int output, const RECT& canvas) {
    const tmodule& m = G_Module[link][module];
    return CanvasScale(canvas, m.B_CanvasOddWidth[output], m.B_CanvasOddHeight[output],
                       m.B_OutputSize[output].width, m.B_OutputSize[output].height);
}

tcanvasscale CanvasScale(const RECT& canvas, int oddWidth, int oddHeight, int W, int H) {
    tcanvasscale c;
    c.Rw = canvas.Width();
    c.Rh = canvas.Height();
    c.cw = c.Rw - oddWidth;
    c.ch = c.Rh - oddHeight;
    const int halfW = W == 1360 || W == 1366 ? 683 : W / 2;
    if (halfW > 0) c.kW = 1.0 / halfW;
    if (H / 2 > 0) c.kH = 1.0 / (H / 2);
    return c;
}

void DeriveImageSizeLimits(int link, int module, int output, const RECT& canvas, int halfSize,
                           LimitVariant variant) {
    tmodule& m = G_Module[link][module];
    const int W = m.B_OutputSize[output].width, H = m.B_OutputSize[output].height;
    if (W / 2 <= 0 || H / 2 <= 0) return; // an output without a size keeps its limits
    const tcanvasscale c = OutputCanvasScale(link, module, output, canvas);
    const bool relayout = variant == LimitVariant::Relayout;
    const tlimitrules rules{relayout,
                            relayout && (m.I_Style & 0x7F) == 17 && Family17WholeCanvas(link, module, m)};
    const int count = std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i) {
        tinputsize& lim = m.B_Image[output][i].I_InputSize;
        WidthLimits(m, c, W, halfSize, rules, lim);
        HeightLimits(m, output, i, c, W, H, halfSize, rules, lim);
    }
}
