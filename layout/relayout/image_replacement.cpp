// Re-placement of an output's image windows after a re-layout.
#include "layout/image_replacement.h"

#include <algorithm>
#include <iterator>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "layout/image_size_limits.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

constexpr DWORD kToBackFullScreenDate = 0x20120531;
constexpr DWORD kOSDLabelDate = 0x20070723;
constexpr DWORD kFrameByteDate = 0x20070628;
constexpr int kCascadeImage = 4;

bool WindowGroup(const tmodule& m, int output) {
    // A group index at or past kMaxGroups counts as no group, and the test keeps it from indexing
    // the table.
    const int g = m.B_GroupIndex[output];
    return g < kMaxGroups && G_GroupLayoutFullScreen[g] == 1;
}

// Image slot of the k-th window: type 17 follows its layer order, from the bottom in a window group.
int SlotOf(const tmodule& m, const BYTE* order, int output, int k, int count) {
    // Other types use k itself as the slot. For type 17 in a window group the order is reversed:
    // with four images, k = 0 reads entry 3. The entry is not range-checked here; the caller does
    // that.
    if (m.I_Style != 17) return k;
    return order[WindowGroup(m, output) ? count - 1 - k : k];
}

// The label bands of a box: L1 below the image, L2 and the frame width w2 of the minimum size.
struct tlabelbands {
    int L1 = 0, L2 = 0, w2 = 0;
};

int Scaled(double v, int Rh, int H) {
    // Turns output pixels into canvas pixels, rounded to nearest: 25 rows with Rh = 540 and H =
    // 1080 give 12.5, which becomes 13. H must not be 0.
    return static_cast<int>(v * Rh / H + 0.5);
}

// Step 7: the label allowances; raises the box height where the label needs it.
tlabelbands LabelBands(int link, int module, const timage& im, const RECT& R, int W, int H, bool fit,
                       RECT& box) {
    const tmodule& m = G_Module[link][module];
    const int family = m.I_Style & 0x7F, type = m.I_Style;
    const int lsz = im.I_LabelSize & 0x0F;
    const int font = LabelHeight(G_LabelFontHeight, lsz);
    // Modules with an older OSD date use the plain font height; T serves family 15 and type 20,
    // while the other bands use font.
    const int T = ModuleOSDDate(link, module) < kOSDLabelDate ? LabelHeight(G_LabelHeightPlain15, lsz) : font;
    const int Rh = R.Height(), Rw = R.Width();
    const bool labelOn = (im.I_Flags & 1) != 0;
    const tinputsize& lim = im.I_InputSize;
    tlabelbands b;
    if (im.I_Flags != 0 && (family == 13 || family == 14 || family == 18) && m.BoardVariant != 1)
        b.L1 = Scaled(font, Rh, H);
    // Grows the box downward and never shrinks it; the top edge stays where it is.
    auto raiseTo = [&box](int h) {
        if (box.bottom - box.top <= h) box.bottom = box.top + h;
    };
    // With bit 0x80 the label becomes an allowance on top of the image limits. Without it no band
    // is kept, and the box itself is made tall enough for the text, the first label value and 6
    // more rows.
    if (labelOn && (family == 15 || type == 20)) {
        if (im.I_LabelSize & 0x80)
            b.L1 = Scaled(T + 6, Rh, H);
        else
            raiseTo(Scaled(T + im.I_LabelValues[0] + 6, Rh, H));
    }
    // The minimum height applies to the image alone, so the band L1 is added to it. This step also
    // runs for a fitted box.
    raiseTo(lim.I_MinHD + b.L1);

    // The assignments to L2 replace one another, so the last that applies wins: type 17 with a
    // zero size limit drops the band, and product mode 2 then sets its own value.
    if (family != 15) b.L2 = Scaled(font, Rh, H);
    if (type == 17 && labelOn) b.L2 = Scaled(font, Rh, H);
    if (type == 17 && m.B_SizeLimit[0] == 0) b.L2 = 0;
    if (G_ProductMode == 2 && !(im.I_Border & 0x80)) {
        // The low six bits are the border width, counted for both sides: a border of 4 gives 8
        // output pixels, or 4 on a canvas half as wide as the output.
        const int w2 = 2 * (im.I_Border & 0x3F);
        b.L2 = Scaled(font + w2, Rh, H);
        b.w2 = static_cast<int>(static_cast<double>(Rw) * w2 / W + 0.5);
        if (m.B_SizeLimit[0] == 0) b.L2 = b.w2 = 0;
    }
    // A fitted box is left out, since widening or raising it for the label would change its
    // proportions.
    if (!fit && labelOn && (family == 13 || family == 14 || family == 18 || type == 17)) {
        raiseTo(lim.I_MinHD + b.L2);
        if (box.right - box.left <= lim.I_MinWD + b.w2) box.right = box.left + lim.I_MinWD + b.w2;
    }
    return b;
}

// Step 8: the box held to the limits and the canvas; true when it passed a maximum.
bool ClampToLimits(int link, int module, const tinputsize& lim, const tlabelbands& b, const RECT& computed,
                   bool fit, int forceSend, int cw, int ch, RECT& box) {
    // Measured on the box before the label raised it, so growth for the label alone does not count
    // as a change. A forced send counts only for a fitted image.
    const bool changed = computed.bottom - computed.top > lim.I_HD2 + b.L1 ||
                         computed.right - computed.left > lim.I_WD2 || (fit && forceSend == 1);
    if (box.bottom - box.top >= lim.I_HD2 + b.L1) box.bottom = box.top + lim.I_HD2 + b.L1;
    if (box.right - box.left >= lim.I_WD2) box.right = box.left + lim.I_WD2;
    // The minimum width comes after the maximum, so it wins where the two conflict.
    if (box.right - box.left <= lim.I_MinWD + b.w2) box.right = box.left + lim.I_MinWD + b.w2;
    // A box past the bottom slides up with its height kept. One taller than the canvas gets a
    // negative top here, before ClampImageRect sees it.
    if (box.bottom > ch) {
        box.top -= box.bottom - ch;
        box.bottom = ch;
    }
    ClampImageRect(link, module, &box, cw, ch);
    return changed;
}

// Step 9: the rates of the box, then its left and right aligned to the hardware grid.
void StoreAligned(int link, int module, int output, int slot, const RECT& box, int cw, int ch) {
    tmodule& m = G_Module[link][module];
    timage& im = m.B_Image[output][slot];
    const int W = m.B_OutputSize[output].width, H = m.B_OutputSize[output].height;
    // The rates carry the box from canvas pixels to output pixels: stored against cw x ch, then
    // read back against W x H, because the alignment works in output pixels.
    SetImageRates(link, module, slot, box.left, box.top, box.right, box.bottom, cw, ch, output);
    RECT hw{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               W, H, &hw);
    // Noted before the alignment, which may move the right edge; a type 17 image that touched the
    // output's edge is put back on it below.
    const bool rightAtW = hw.right == W;
    int label = 0;
    GetLabelHeight(link, module, output * kImagesPerOutput + slot, &label);
    // The label height is taken off, so the alignment is given the height of the image without its
    // label.
    AlignRectToHardware(link, module, &hw, hw.right - hw.left, hw.bottom - hw.top - label,
                        m.I_Style == 18 && m.B_SubType == 0xC0 ? 1 : 0,
                        m.B_GeometryFlags[output * kImagesPerOutput + slot]);
    // Odd slots are the right-hand windows of a 2 x 2 in slot order; at this width they are held
    // to the output's right edge.
    if (m.I_Style == 18 && m.B_SubType == 64 && (slot & 1) && W == 1680) hw.right = 1680;
    if (m.I_Style == 17 && rightAtW) hw.right = W;
    SetImageRatesX(link, module, slot, hw, W, output);
}

// Step 12: the full-screen restore box of the Ostrell cascade image held to its limits.
void ClampRestoreBox(int link, int module, int output, int slot, int cw, int ch) {
    timage& im = G_Module[link][module].B_Image[output][slot];
    const tinputsize& lim = im.I_InputSize;
    RECT r{};
    RateToRect(im.I_SavedRate[0], im.I_SavedRate[1], im.I_SavedRate[2], im.I_SavedRate[3], cw, ch, &r);
    // std::clamp needs its lower bound not above the upper one, so the upper bound is raised to
    // the minimum where the limits cross. The minimum then wins.
    r.bottom = r.top + std::clamp<int>(r.bottom - r.top, lim.I_MinHD, std::max(lim.I_MinHD, lim.I_HD2));
    r.right = r.left + std::clamp<int>(r.right - r.left, lim.I_MinWD, std::max(lim.I_MinWD, lim.I_WD2));
    if (r.bottom > ch) {
        r.top -= r.bottom - ch;
        r.bottom = ch;
    }
    // The size is divided by below, so an empty canvas leaves the saved rates as they were.
    if (cw <= 0 || ch <= 0) return;
    im.I_SavedRate[0] = static_cast<double>(r.left) / cw;
    im.I_SavedRate[1] = static_cast<double>(r.top) / ch;
    im.I_SavedRate[2] = static_cast<double>(r.right) / cw;
    im.I_SavedRate[3] = static_cast<double>(r.bottom) / ch;
}

// Reads the goal rates as they stand at the call. ReplaceImageWindows uses it before the clamping
// and again after the aligned rates are stored, and the two boxes can differ.
RECT BoxOfRates(const timage& im, int cw, int ch) {
    RECT r{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               cw, ch, &r);
    return r;
}

} // namespace

// Each open image takes one of three paths: the full canvas, the whole client area, or a box that
// is limited, aligned and stored as rates before the window moves. The first two paths leave out
// the limits and the alignment. The indexes are not checked here, so the caller must pass valid
// ones.
void ReplaceImageWindows(W_ControlWnd* window, int link, int module, int output, const RECT& R, int forceSend,
                         int fillFullScreen) {
    tmodule& m = G_Module[link][module];
    const int W = m.B_OutputSize[output].width, H = m.B_OutputSize[output].height;
    // Both sizes are divisors in the label scaling, so an output without a size is left alone.
    if (W <= 0 || H <= 0) return;
    const SIZE canvas = CanvasSizeOf(link, module, output);
    const int cw = canvas.cx, ch = canvas.cy;
    const int type = m.I_Style, family = type & 0x7F;
    const DWORD bios = ModuleBIOSDate(link, module);
    const bool newerToBack = bios >= kToBackFullScreenDate;
    RECT client{};
    window->GetClientRect(&client);
    const int count = std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
    // Each placement sent raises its image in the list, so the list is read once before.
    BYTE order[kImagesPerOutput];
    std::copy(std::begin(m.B_LayerOrder), std::begin(m.B_LayerOrder) + kImagesPerOutput, order);
    for (int k = 0; k < count; ++k) {
        const int slot = SlotOf(m, order, output, k, count);
        // A layer order entry may name a slot beyond the image count; it is passed over before the
        // window table is indexed.
        if (slot < 0 || slot >= count) continue;
        W_ImageWnd* wnd = G_pImageWnd[link][module][output][slot];
        if (!wnd) continue;
        timage& im = m.B_Image[output][slot];
        if (!im.I_IsOpen) {
            wnd->ShowWindow(SW_HIDE);
            continue;
        }
        // Set for the whole placement and cleared at the end of the loop body. No path below
        // leaves the body early, and a new one would have to clear it as well.
        wnd->m_IsPlacing = 1;
        const bool cascade = type == 18 && slot == kCascadeImage && (m.B_DVIFullScreen & 1);
        // Besides the image's own full-screen flag, product mode 2 with a new enough BIOS covers
        // the canvas when the module is full screen and this output is not set to the back.
        const bool coverFull =
            im.I_IsFullScreen || (G_ProductMode == 2 && newerToBack && m.B_FullScreenToBack[output] == 0 &&
                                  m.B_FullScreen[0] == 1);
        // Takes an image of product mode 2 out of the whole-client case below. A newer BIOS goes
        // by the module's full-screen state, an older one by the image's own flag.
        const bool pm2Exception =
            G_ProductMode == 2 && (newerToBack ? m.B_FullScreen[0] != 1 : !im.I_IsFullScreen);
        if (fillFullScreen == 1 && coverFull) {
            wnd->MoveWindow(0, 0, cw, ch, TRUE);
        } else {
            const bool fit = (im.I_AspectMode & 0x80) != 0;
            // Fitting has to come before the goal rates are read, so that the computed box is the
            // fitted one.
            if (fit)
                FitImageToAspect(link, module, slot, im.I_AspectX, im.I_AspectY, client.left, client.top,
                                 client.right, client.bottom, output);
            const RECT computed = BoxOfRates(im, cw, ch);
            // Families 8, 9 and 11 go by the full-screen flag alone. For the others an image in a
            // window group must also be marked to the back to fill the client area.
            const bool wholeClient = (family == 8 || family == 9 || family == 11)
                                         ? im.I_IsFullScreen != 0
                                         : (im.I_IsFullScreen || G_ProductMode == 2) && !pm2Exception &&
                                               (im.I_ToBack || !WindowGroup(m, output));
            if (wholeClient) {
                wnd->MoveWindow(client, TRUE);
            } else {
                RECT box = computed;
                const tlabelbands bands = LabelBands(link, module, im, R, W, H, fit, box);
                const bool changed =
                    ClampToLimits(link, module, im.I_InputSize, bands, computed, fit, forceSend, cw, ch, box);
                StoreAligned(link, module, output, slot, box, cw, ch);
                // The cascade image fills the canvas although its box has just been stored, so its
                // rates and its window rectangle differ on this path.
                if ((m.B_SubType & 0x80) && cascade) {
                    wnd->ModifyStyle(0, WS_THICKFRAME);
                    wnd->MoveWindow(0, 0, cw, ch, TRUE);
                    wnd->ModifyStyle(WS_THICKFRAME, 0);
                } else {
                    if ((type == 18 && !(m.B_SubType & 0x80)) ||
                        (family == 15 && bios >= kFrameByteDate && (m.ModuleOptionBits() & 0x40)))
                        wnd->ModifyStyle(WS_THICKFRAME, 0);
                    // Geometry is applied when the box passed a maximum or a fitted one was
                    // forced, and not while the control window keeps the module's resolution.
                    if (changed && window->m_KeepModuleResolution == 0)
                        wnd->ApplyGeometry(link, module, slot, 0, output, 0);
                    // The window goes to the rates as stored after clamping and alignment, not to
                    // the earlier computed box.
                    wnd->MoveWindow(BoxOfRates(im, cw, ch), TRUE);
                }
            }
        }
        // Runs after whichever path was taken, so the box to return to stays within the limits
        // even while the cascade image fills the canvas.
        if (cascade) ClampRestoreBox(link, module, output, slot, cw, ch);
        wnd->Invalidate(TRUE);
        wnd->m_IsPlacing = 0;
        wnd->m_IsPlaced = 1;
    }
}
