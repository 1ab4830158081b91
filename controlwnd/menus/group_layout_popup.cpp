// Which N x N group layouts leave room for their windows on the current output.
#include "controlwnd/group_layout_popup.h"

#include <algorithm>
#include <set>

#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Must stay in ascending order, because FirstShortStep stops at the first size that fails and
// greys all larger ones.
constexpr int kSteps[] = {4, 5, 6, 7, 8, 10};

UINT LayoutOf(int n) {
    switch (n) {
    case 4:
        return kLayout4x4;
    case 5:
        return kLayout5x5;
    case 6:
        return kLayout6x6;
    case 7:
        return kLayout7x7;
    case 8:
        return kLayout8x8;
    default:
        return kLayout10x10;
    }
}

struct Greys {
    std::set<UINT> ids;
    void Add(UINT id) { ids.insert(id); }
    // N and every larger N x N item; with 4 also 3x4.
    void FromStep(int n) {
        for (int s : kSteps)
            if (s >= n) Add(LayoutOf(s));
        if (n <= 4) Add(kLayout3x4);
    }
    void All() {
        Add(kLayout3x3), Add(kLayout4x3);
        FromStep(4);
    }
    // The first step N for which height / N is below the minimum.
    void FirstShortStep(int height, int minimum) {
        // For height 768 and minimum 124, 768 / 6 is 128 and fits, but 768 / 7 is 109, so 7x7, 8x8
        // and 10x10 are greyed.
        for (int n : kSteps)
            if (height / n < minimum) {
                FromStep(n);
                return;
            }
    }
};

void Kind1(const GroupLayoutScan& s, const GroupLayoutOutput& o, Greys& g) {
    if (s.hd) {
        if (o.width0 <= 800) g.Add(kLayout3x4), g.Add(kLayout4x3), g.Add(kLayout4x4);
        if (o.width0 <= 1024) g.Add(kLayout5x5);
        if (o.width0 <= 1440) g.Add(kLayout6x6), g.Add(kLayout8x8), g.Add(kLayout10x10);
        if (o.width0 < 1920) g.Add(kLayout7x7);
        g.Add(kLayout8x8), g.Add(kLayout10x10);
    }
    // The base of 124 grows by 6 for a flagged label and by 36 for HD. With a label height of 20
    // and no HD the minimum is 150: a height of 1080 allows 7 rows (154) but not 8 (135).
    const int b = s.f + (s.labelFlag && s.hd ? 166 : s.hd ? 160 : s.labelFlag ? 130 : 124);
    g.FirstShortStep(o.height, b);
}

void Kind2(const GroupLayoutScan& s, const GroupLayoutOutput& o, Greys& g) {
    if (o.width0 == 800) g.Add(kLayout5x5), g.Add(kLayout6x6), g.Add(kLayout7x7);
    if (o.width0 <= 1024) g.Add(kLayout8x8);
    if (o.width0 <= 1440) g.Add(kLayout10x10);
    const bool mode2 = o.productMode == 2;
    const int hmin = mode2 ? s.w + s.meterM + 64 : s.w + 128;
    const int wmin = mode2 ? s.meterM + s.meterK + 140 : 144;
    const auto fails = [&](int n, int h) { return o.height / n < h || o.width / n < wmin; };
    // A size fails if either its row height or its column width is too small. At 1920 x 1080
    // outside mode 2, with s.w 0, the minimum is 144 x 128: 8x8 gives 240 x 135 and fits, 10x10
    // gives a height of 108 and does not.
    if (fails(3, hmin)) {
        g.All();
        return;
    }
    if (fails(4, hmin)) {
        g.Add(kLayout4x3);
        g.FromStep(4);
        return;
    }
    for (int n : {5, 6, 7, 8})
        if (fails(n, hmin)) g.Add(LayoutOf(n));
    if (fails(10, s.w + 128)) g.Add(kLayout10x10);
}

void Kind3(const GroupLayoutScan& s, const GroupLayoutOutput& o, Greys& g) {
    if (o.width0 == 800) g.Add(kLayout6x6), g.Add(kLayout7x7), g.Add(kLayout8x8), g.Add(kLayout10x10);
    if (o.width0 == 1024) g.Add(kLayout10x10);
    int base = 120;
    if (s.cascade) base = o.width <= 1120 ? 160 : o.width <= 1328 ? 184 : o.width <= 1600 ? 220 : 264;
    // The label height is added only once it reaches past the cascade's extra height. With a
    // cascade at width 1300 the base is 184, and a label of 20 is ignored since 140 < 184; without
    // a cascade the result is 140.
    const int j = base + (s.g + 120 < base ? 0 : s.g);
    g.FirstShortStep(o.height, j);
}

} // namespace

void GroupLayoutMeters(const tmodule& m, int* meterK, int* meterM) {
    *meterK = *meterM = 0;
    for (int i = 0; i < 4; ++i) {
        const timage& im = m.B_Image[0][i];
        if (m.I_Style == 17 && m.I_ModuleOSDOn == 1) *meterM = std::max(*meterM, 2 * (im.I_Border & 0x0F));
        const int flags = im.I_MeterWordB, bars = im.I_MeterWordA, u = im.I_Meter.Bytes[1];
        // Only meters with bit 7 set and bit 6 clear take up room.
        if (!(flags & 0x80) || (flags & 0x40)) continue;
        // Each of the two parts adds a wide (6u + 34) or a narrow (3u + 22) strip, the wide one
        // taking precedence. With u = 2, a wide first and a narrow second part give 46 + 28 = 74.
        int s = (bars & 0x38) ? 6 * u + 34 : (bars & 0x07) ? 3 * u + 22 : 0;
        if ((bars & 0xC0) || (flags & 0x01))
            s += 6 * u + 34;
        else if (flags & 0x0E)
            s += 3 * u + 22;
        *meterK = std::max(*meterK, s);
    }
}

int GroupLabelHeight(int labelSize) {
    // Low nibbles above 4 share the last entry used: 0x87 reads entry 4.
    return G_LabelFontHeight[std::min(labelSize & 0x0F, 4)];
}

std::vector<UINT> GroupLayoutGreys(const GroupLayoutScan& scan, const GroupLayoutOutput& out,
                                   bool* greyPosition0) {
    Greys g;
    *greyPosition0 = false;
    int kind = scan.kind;
    if (kind == 1) Kind1(scan, out, g);
    if (kind == 2) Kind2(scan, out, g);
    if (kind == 3) {
        Kind3(scan, out, g);
        // The current module can raise kind 3 to kind 4, which greys every layout on top of what
        // Kind3 added.
        if (out.currentType18Bit7Clear) kind = 4;
    }
    if (kind == 4) {
        *greyPosition0 = out.currentType18Bit6;
        g.All();
    }
    return {g.ids.begin(), g.ids.end()};
}
