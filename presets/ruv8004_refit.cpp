// RUV-8004 refit arithmetic: window edges within the image's canvas limits, and the whole file.
#include "presets/ruv8004_refit.h"

#include <cstdint>

#include "moduledb/helpers.h"
#include "moduledb/tables/name_tables.h"
#include "presets/preset_layout.h"
#include "presets/zol8000_refit.h"

namespace {

// Rescales a stored RUV-8004 preset from one output size to another, in memory. RefitRuvPreset
// works on a copy of the file: it sets the mode code, refits the clock box in the header, passes
// each window record with its own limits to RefitRuvWindowRecord, and hands the copy back once it
// is sealed. Edges are 16-bit words, high byte first. The limits must be in output pixels, which
// CanvasToOutput yields from canvas sizes.
constexpr int kTextAllowance[5] = {25, 37, 52, 57, 76};
constexpr int kOtherAllowance[5] = {22, 34, 45, 51, 62};
constexpr int kHeaderBytesUsed = 48, kRecordLength = 153;

int From(const int (&table)[5], int index) {
    return index >= 0 && index < 5 ? table[index] : 0;
}
int Word(const BYTE* p) {
    return p[0] << 8 | p[1];
}
void Put(BYTE* p, int v) {
    p[0] = static_cast<BYTE>(v >> 8 & 0xFF);
    p[1] = static_cast<BYTE>(v & 0xFF);
}
int Scale(int value, int from, int to) {
    // The quotient stays fractional until the product is cut to int; an integer division would
    // turn an edge smaller than from into 0. From 1920 to 1280, 960 becomes 640. A zero from is
    // ruled out by RefitRuvPreset.
    return static_cast<int>(static_cast<long double>(value) / from * to);
}
int Round(int v) {
    WORD w = static_cast<WORD>(v & 0xFFFF);
    return RoundWndSize(&w);
}
int Diff(int a, int b) {
    // Compared as signed 16-bit, so a bottom above the top counts as negative and is raised to the
    // minimum.
    return static_cast<int16_t>(a - b);
}

} // namespace

int CanvasToOutput(int value, int outputSize, int areaSize) {
    return areaSize > 0 ? value * outputSize / areaSize : 0;
}

void RefitRuvWindowRecord(BYTE* r, int Wo, int Ho, int W, int H, const RuvWindowLimits& lim) {
    // 1, 2.
    const int oldRight = Word(r + 6);
    int left = Round(Scale(Word(r + 2), Wo, W)), top = Scale(Word(r + 4), Ho, H);
    int right = Round(Scale(oldRight, Wo, W)), bottom = Scale(Word(r + 8), Ho, H);
    if (oldRight == Wo) right = W;
    // 3.
    Put(r + 2, left);
    Put(r + 4, top);
    // 5.
    const bool labelShown = r[34] & 1, sizeSet = r[35] & 0x80, aspectLock = r[152] & 0x80;
    const int sizeIndex = r[35] & 0x0F;
    int lmax = 0, lmin = 0;
    if (lim.family15 && !lim.audioOptP && labelShown && sizeSet)
        lmax = From((r[34] & 0xFE) == 0 ? kTextAllowance : kOtherAllowance, sizeIndex);
    if (!aspectLock && labelShown && sizeSet)
        lmin = From(lim.newLabelTable ? G_LabelFontHeight : G_LabelHeightTableOld, sizeIndex);
    // 6.
    if (Diff(bottom, top) >= lim.maxH + lmax) bottom = top + lim.maxH + lmax;
    if (Diff(right, left) >= lim.maxW) right = left + lim.maxW;
    // The minimum comes after the maximum and so wins where the two conflict. Left and top stay;
    // right and bottom move.
    if (Diff(bottom, top) <= lim.minH + lmin) bottom = top + lim.minH + lmin;
    if (Diff(right, left) <= lim.minW) right = left + lim.minW;
    // 7.
    right = Round(right);
    Put(r + 6, right);
    Put(r + 8, bottom);
    // 8.
    if (!aspectLock) return;
    const int label = labelShown && sizeSet ? From(G_LabelFontHeight, r[35] & 7) : 0;
    const int w = right - left, h = bottom - top;
    if (w <= 10 || h <= 10) return;
    // The height now follows from the width and replaces the limited one: 640 wide gives 480 with
    // a low nibble of 0, else 360, plus the label.
    bottom = top + ((r[152] & 0x0F) == 0 ? w * 3 / 4 : w * 9 / 16) + label;
    Put(r + 8, bottom);
}

bool RefitRuvPreset(std::vector<BYTE>& file, BYTE code, int Wo, int Ho, int W, int H,
                    const std::vector<RuvWindowLimits>& limits) {
    const int windows = static_cast<int>(limits.size());
    const auto layout = ReadPresetLayout(file, true, windows, kHeaderBytesUsed, kRecordLength);
    if (!layout || Wo <= 0 || Ho <= 4 || W <= 0 || H <= 4) return false;
    // The copy ends after the last record; the caller's file is untouched by the false return
    // above.
    std::vector<BYTE> f(file.begin(), file.begin() + static_cast<long>(layout->RecordAt(windows)));
    BYTE* h = f.data() + 4;
    h[4] = code;
    const int clockLabel = (h[46] & 1) ? RefitLabelHeight(h[47] & 7) : 0;
    const PixelBox box =
        RefitClockBox({Word(h + 30), Word(h + 32), Word(h + 34), Word(h + 36)}, Wo, Ho, W, H, clockLabel);
    Put(h + 30, box.left);
    Put(h + 32, box.top);
    Put(h + 34, box.right);
    Put(h + 36, box.bottom);
    for (int i = 0; i < windows; ++i)
        RefitRuvWindowRecord(f.data() + layout->RecordAt(i), Wo, Ho, W, H, limits[std::size_t(i)]);
    SealPresetFile(f, true);
    file = std::move(f);
    return true;
}
