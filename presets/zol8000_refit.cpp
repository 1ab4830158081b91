// ZOL-8000 refit arithmetic: clock box, aspect-locked windows, stored preset windows.
#include "presets/zol8000_refit.h"

#include <algorithm>

#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "presets/preset_layout.h"

namespace {

constexpr int kWideWidthMax = 1280, kTallHeightMax = 900;

int Round(int v) {
    // Clamping before the cast matters: -5 would otherwise wrap to 65531 as a WORD, while here it
    // becomes 0.
    WORD w = static_cast<WORD>(std::clamp(v, 0, 0xFFFF));
    return RoundWndSize(&w);
}

// value / from x to in extended precision, truncated.
int Scale(int value, int from, int to) {
    // Scale(100, 1920, 1280) is 66.67 and gives 66. from must not be 0; RefitStoredZol8000Preset
    // checks the old sizes before it gets here.
    return static_cast<int>(static_cast<long double>(value) / from * to);
}

bool IsOneOf(int v, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}
// Sub-types in which only the even windows get a place. LayoutBox then counts windows in pairs.
bool Paired(int subType) {
    return IsOneOf(subType, {2, 3, 4, 5, 6, 7, 10, 12, 18, 20, 64, 65});
}
// Consulted for layout 3 only: these sub-types get rows of the full capped height instead of half
// the output.
bool SingleRow(int subType) {
    return IsOneOf(subType, {0, 2, 3, 4, 8, 10, 12, 16, 18, 20, 64, 65});
}

// The place of window i in the three layouts; false for a parked odd window of a paired sub-type.
bool LayoutBox(StoredPresetKind kind, int i, int n, int subType, int W, int H, PixelBox* box) {
    const bool paired = Paired(subType);
    const int hc = G_ProductMode == 2 ? H : std::min(H, kTallHeightMax);
    // The false result makes RefitStoredZol8000Preset store the window as 2 by 1 pixels at 0, 0.
    if (paired && (i & 1)) return false;
    // In a paired sub-type windows 0, 2 and 4 become slots 0, 1 and 2, and with n = 6 the last
    // slot is 5 / 2 = 2.
    const int slot = paired ? i / 2 : i;
    const int lastSlot = paired ? (n - 1) / 2 : n - 1;
    if (kind == StoredPresetKind::Layout3) {
        // Two columns, filled left to right. On 1920 x 1080 with half-height rows, slot 3 is in
        // row 1 on the right: 960 to 1920 across and 540 to 1080 down.
        const int row = slot / 2, rowH = SingleRow(subType) ? hc : H / 2;
        box->left = (slot & 1) ? W / 2 : 0;
        box->right = (slot & 1) ? W : W / 2;
        box->top = row * rowH;
        box->bottom = box->top + rowH;
        return true;
    }
    // The split is cut down to a multiple of 16. For W = 1920, layout 1 gives 1290, then 1280;
    // layout 2 gives 630, then 624.
    const int split =
        static_cast<int>((kind == StoredPresetKind::Layout1 ? 0.671875 : 0.328125) * W) / 16 * 16;
    int mainLeft = 0, mainRight = split, columnLeft = split, columnRight = W;
    if (kind == StoredPresetKind::Layout1) {
        // In product mode 2 a main window wider than 1280 is overlapped by the column, which
        // starts 16 pixels further left.
        if (G_ProductMode == 2 && split >= 1281) columnLeft -= 16;
    } else {
        // Outside product mode 2 the main window gives up 16 pixels when it would exceed 1280. For
        // W = 1920 the split 624 leaves 1296, so the edge moves to 640 and the main window is 1280
        // wide.
        const int edge = split + (W - split >= 1281 && G_ProductMode != 2 ? 16 : 0);
        mainLeft = edge;
        mainRight = W;
        columnLeft = 0;
        columnRight = edge;
    }
    if (slot == 0) {
        *box = {mainLeft, 0, mainRight, hc};
        return true;
    }
    const int rowH = H / 3;
    *box = {columnLeft, (slot - 1) * rowH, columnRight, slot * rowH};
    // The last column window runs down to the output's lower edge. With H = 1000 a row is 333, so
    // slot 3 ends at 1000 instead of 999; if slot 2 is the last, it takes both lower thirds. A
    // lone column window keeps its one third.
    if (slot == lastSlot && n >= (paired ? 5 : 3)) box->bottom = H;
    return true;
}

} // namespace

int RefitLabelHeight(int sizeIndex) {
    // An index outside the table counts as no label height.
    return sizeIndex >= 0 && sizeIndex < 5 ? G_LabelFontHeight[sizeIndex] : 0;
}

// Scales the box in steps whose order matters: scale, round the sides, make room for the label,
// then enforce the minimum size. Heights are scaled on the output less 4 pixels, so both old and
// new height must exceed 4.
PixelBox RefitClockBox(const PixelBox& box, int oldW, int oldH, int newW, int newH, int label) {
    // 1.
    PixelBox b{Scale(box.left, oldW, newW), Scale(box.top, oldH - 4, newH - 4), Scale(box.right, oldW, newW),
               Scale(box.bottom, oldH - 4, newH - 4)};
    // 2.
    b.left = Round(b.left);
    b.right = Round(b.right);
    if (box.left + box.right == oldW) b.right = newW;
    // 3.
    if (b.bottom + label > newH - 4) {
        // Moves the box up without changing its height. With newH = 1080, label 20 and bottom 1070
        // the label would end at 1090, past 1076, so top drops by 14 and bottom becomes 1056.
        b.top -= b.bottom + label - (newH - 4);
        b.bottom = newH - 4 - label;
    }
    // 4.
    if (b.right - b.left < 112) b.right = b.left + 112;
    if (b.bottom - b.top < 17) b.bottom = b.top + 17;
    return b;
}

// Brings the window to 16:9 or 4:3. Border and label are taken off before the ratio is applied and
// added back after it, so the ratio holds for the picture and not for the whole window.
WindowRect FitAspectLockedWindow(WindowRect w, int border, int label, bool wide, int W, int H) {
    const int p = wide ? 9 : 3, q = wide ? 16 : 4;
    const float f = wide ? 1.7777778f : 1.3333334f;
    const int w2 = Round(w.width);
    // Tests whether the height that follows from the width would pass 900, a limit product mode 2
    // does not have, or the output. A 4:3 window 1600 wide needs 1200, so on a 1080 output its
    // height must lead.
    const bool heightDecides =
        (border + p * ((w.width - border) / q) + label > kTallHeightMax && G_ProductMode != 2) ||
        border + p * (w2 / q) + label > H;
    if (heightDecides) {
        // Width follows from the height. For 16:9 with 600 available, both t and the width are
        // 1066, and the height becomes 9 * 1066 / 16 = 599, so truncation can cost a pixel.
        const int avail = w.height - border - label;
        const int t = static_cast<int>(static_cast<float>(avail) * f);
        w.width = border + (q * avail) / p;
        w.height = border + label + (p * t) / q;
    } else {
        // Height follows from the width, with a picture height of at least 116. The width is
        // rounded first and the height computed from the rounded value, so rounding does not spoil
        // the ratio.
        const int a = std::max((p * (w.width - border)) / q, 116);
        w.width = Round(border + (q * a) / p);
        w.height = border + label + (p * (w.width - border)) / q;
    }
    // The size is final here; a window that passes the lower or right edge is only moved.
    if (w.y + w.height > H) w.y = H - w.height;
    if (w.x + w.width > W) w.x = W - w.width;
    return w;
}

StoredPresetKind StoredPresetKindOf(const std::string& name) {
    // Without ".GP" in the name, find returns npos and the whole name is compared. The comparison
    // is case-sensitive, so "Layout1" counts as Other.
    const std::string base = name.substr(0, name.find(".GP"));
    if (base == "layout1") return StoredPresetKind::Layout1;
    if (base == "layout2") return StoredPresetKind::Layout2;
    if (base == "layout3") return StoredPresetKind::Layout3;
    return StoredPresetKind::Other;
}

bool RefitStoredZol8000Preset(std::vector<BYTE>& file, const StoredPresetRefit& r) {
    const auto layout = ReadPresetLayout(file, true, r.windows, 38, 90);
    // Checked before any arithmetic, since the old sizes are divisors below, the height as oldH -
    // 4.
    if (!layout || r.oldW <= 0 || r.oldH <= 4 || r.newW <= 0 || r.newH <= 4) return false;
    const int W = r.newW, H = r.newH, Wo = r.oldW, Ho = r.oldH;
    // All changes go to a copy that replaces the caller's file only at the end, so a false result
    // leaves that file untouched.
    std::vector<BYTE> f = file;
    // The header follows four leading bytes, hence the "4 +" in the word positions below. The
    // pointer is valid only while f is not resized.
    BYTE* h = f.data() + 4;
    h[3] = r.code;
    // The clock box.
    const int clockLabel = (h[36] & 1) ? RefitLabelHeight(h[37] & 7) : 0;
    auto word = [&](std::size_t at) { return PresetWordAt(f, at, true); };
    const PixelBox clock =
        RefitClockBox({word(4 + 20), word(4 + 22), word(4 + 24), word(4 + 26)}, Wo, Ho, W, H, clockLabel);
    PutPresetWordAt(f, 4 + 20, clock.left, true);
    PutPresetWordAt(f, 4 + 22, clock.top, true);
    PutPresetWordAt(f, 4 + 24, clock.right, true);
    PutPresetWordAt(f, 4 + 26, clock.bottom, true);
    const bool labelsCounted = h[6] != 0;
    const bool backFullScreen = h[2] == 0x84;
    const int fullScreenImage = h[5];
    for (int i = 0; i < r.windows; ++i) {
        const std::size_t at = layout->RecordAt(i);
        const int x = word(at + 2), y = word(at + 4), width = word(at + 6), height = word(at + 8);
        PixelBox b;
        if (r.kind == StoredPresetKind::Other) {
            // Other presets keep their proportions: each edge becomes a fraction of the old output
            // and is laid out on the new one. x = 480 of 1920 is 0.25, so a quarter of the new
            // width.
            RECT rect{};
            RateToRect(double(x) / Wo, double(y) / Ho, double(x + width) / Wo, double(y + height) / Ho, W, H,
                       &rect);
            AlignRectToHardware(r.link, r.id, &rect, rect.right - rect.left, rect.bottom - rect.top, 0, 0);
            b = {rect.left, rect.top, rect.right, rect.bottom};
        } else if (!LayoutBox(r.kind, i, r.windows, r.subType, W, H, &b)) {
            // A parked partner window.
            PutPresetWordAt(f, at + 2, 0, true);
            PutPresetWordAt(f, at + 4, 0, true);
            PutPresetWordAt(f, at + 6, 2, true);
            PutPresetWordAt(f, at + 8, 1, true);
            continue;
        }
        b.left = Round(b.left);
        b.right = Round(b.right);
        // A window that touched the right edge must still touch it; rounding alone could leave a
        // gap.
        if (x + width == Wo) b.right = W;
        // Comes after the edge rule, so the limit of 1280 by 900 wins and a wide window may end
        // short of the right edge.
        if (labelsCounted && G_ProductMode != 2) {
            b.right = std::min(b.right, b.left + kWideWidthMax);
            b.bottom = std::min(b.bottom, b.top + kTallHeightMax);
        }
        const BYTE aspect = f[at + 88];
        // Bit 7 marks a locked ratio and the low four bits choose it: 0 for 4:3, 1 for 16:9. The
        // named layouts and the full-screen window keep their boxes as they are.
        if (r.kind == StoredPresetKind::Other && !(backFullScreen && i == fullScreenImage) &&
            (aspect & 0x80) && (aspect & 0x0F) <= 1) {
            const int label = (f[at + 44] & 1) ? RefitLabelHeight(f[at + 45] & 0x0F) : 0;
            const int w = b.right - b.left;
            // The width leads: 640 gives 480 at 4:3 or 360 at 16:9, plus the label height.
            const int hh = ((aspect & 0x0F) == 0 ? w / 4 * 3 : w / 16 * 9) + label;
            b.bottom = b.top + hh;
            // A window too low for the output is moved up at the same height, which keeps the
            // ratio just set.
            if (b.bottom > H) {
                b.top = H - hh;
                b.bottom = H;
            }
        }
        PutPresetWordAt(f, at + 2, b.left, true);
        PutPresetWordAt(f, at + 4, b.top, true);
        PutPresetWordAt(f, at + 6, b.right - b.left, true);
        PutPresetWordAt(f, at + 8, b.bottom - b.top, true);
    }
    // Drops whatever follows the last window record. The length must be settled before the file is
    // sealed.
    f.resize(layout->RecordAt(r.windows));
    SealPresetFile(f, true);
    file = std::move(f);
    return true;
}
