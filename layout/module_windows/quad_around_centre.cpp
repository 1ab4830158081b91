// The centred 2 x 2: each window in one quadrant against the centre of the output, at its native,
// 4:3 or 16:9 size.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_wnd.h"
#include "layout/module_windows.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"

namespace {

// The hex digits hold year, month and day in that order, so a plain integer comparison puts two
// such values in date order.
constexpr DWORD kOSDLabelDate = 0x20070723;

// Width f and height B of one window in output pixels for the size mode, on a grid of 16 or 32.
void AspectSize(int sizeMode, bool grid32, int K, int e, int& f, int& B) {
    // Modes other than 1 and 2 take the width K and leave B as the caller set it.
    f = K;
    if (sizeMode != 1 && sizeMode != 2) return;
    const int num = sizeMode == 1 ? 3 : 9, den = sizeMode == 1 ? 4 : 16;
    if (grid32) {
        // The width is cut to a multiple of 32 first, and if the height limit e bites, the width
        // is worked back from the height. Mode 1 with K = 816 and e = 465: f0 = 800 wants 600
        // rows, B is held to 465, f becomes 620 cut to 608, and B ends at 456.
        const int f0 = (K / 32) * 32;
        B = std::min(num * f0 / den, e);
        if (B < num * f0 / den) {
            f = ((den * B / num) / 32) * 32;
            B = num * f / den;
        } else {
            f = f0;
        }
        return;
    }
    const int step = sizeMode == 1 ? 12 : 9; // height of a 16-pixel width step
    B = std::min((K / 16) * step, e);
    // Adding 7 tolerates a width up to 8 pixels past a 16-pixel step. In mode 2, K = 820 gives 459
    // on both sides and stays 820; K = 825 compares 459 with 468, so the width is worked back to
    // 816.
    if (B < ((K + 7) / 16) * step) {
        f = ((den * B / num) / 16) * 16;
        B = num * f / den;
    }
}

} // namespace

// Returns null for an index out of range as well as for an empty slot, so callers need one test
// for both.
W_ImageWnd* ModuleImageWnd(int link, int module, int output, int image) {
    if (link < 0 || link >= kLinkSlots || module < 0 || module >= kModuleIDs || output < 0 ||
        output >= kOutputs || image < 0 || image >= kImagesPerOutput)
        return nullptr;
    return G_pImageWnd[link][module][output][image];
}

RECT SnappedClientRect(CWnd* window, int link, int module) {
    RECT r{};
    window->GetClientRect(&r);
    window->ClientToScreen(&r);
    // The aspect comes from output 0 of the module, whichever output the caller is working on.
    const taspect& a = G_Module[link][module].B_OutputAspect[0];
    SnapRectToGrid30(kHandleBottomRight, a.x, a.y, &r, G_ScreenWidth, G_ScreenHeight);
    return r;
}

// The tests combine: type 18, bit 0x80 of the subtype, image index 4 and bit 0 of B_DVIFullScreen.
// The quad placement skips such a window, so it takes up no quadrant.
bool IsFifthWindow(const tmodule& m, int image) {
    return m.I_Style == 18 && (m.B_SubType & 0x80) && image == 4 && (m.B_DVIFullScreen & 1);
}

// Height of the label band in output pixels, or 0 when bit 0 of the image flags is off. The low
// four bits of I_LabelSize pick the size; for family 15 its bit 0x80 must also be set for a band
// to count.
int LayoutLabelHeight(int link, int module, int output, int image) {
    const tmodule& m = G_Module[link][module];
    const timage& im = m.B_Image[output][image];
    const int family = m.I_Style & 0x7F, type = m.I_Style, lsz = im.I_LabelSize & 0x0F;
    if (!(im.I_Flags & 1)) return 0;
    if (family == 13 || family == 14 || type == 17 || type == 18)
        return type == 18 && m.B_SizeLimit[0] == 0 ? 0 : LabelHeight(G_LabelFontHeight, lsz);
    if (family == 15 && (im.I_LabelSize & 0x80))
        return LabelHeight(
            ModuleOSDDate(link, module) < kOSDLabelDate ? G_LabelHeightPlain15 : G_LabelFontHeight, lsz);
    return 0;
}

// Nothing is moved here: the result is written as goal rates, fractions of the output size, into
// the image table. The counter belongs to the caller and goes up once per placed window, so
// passing the same one for several modules continues with the next quadrant.
void W_ControlWnd::PlaceQuadAroundCentre(int module, int output, int sizeMode, int* counter) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || module < 0 || module >= kModuleIDs || output < 0 ||
        output >= kOutputs || counter == nullptr)
        return;
    ShowWaitCursor();
    const int group = G_CurGroup.current;
    // In a circular group a module outside the chain of the current module is left untouched. If
    // no chain can be read, placement goes on.
    if (group < kMaxGroups && (G_GroupCircular[group] & 1) && m_pOption) {
        CascadeChain chain{};
        if (m_pOption->GetCircularChain(G_V.G_nID, &chain) &&
            std::find(chain.begin(), chain.end(), module) == chain.end())
            return;
    }
    const int cur = G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs ? G_V.G_nID : module;
    const RECT canvas = SnappedClientRect(this, link, cur);
    const int Cw = canvas.Width(), Ch = canvas.Height();

    tmodule& m = G_Module[link][module];
    const int type = m.I_Style, family = type & 0x7F, sub = m.B_SubType;
    const int W = m.B_OutputSize[output].width, H = m.B_OutputSize[output].height;
    if (type == 19 || type == 20 || W <= 0 || H <= 0 || Cw <= 0 || Ch <= 0) return;
    const int count = std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
    // At these widths the split lies left of the true middle: 1392 / 2 = 696 is cut to 688, which
    // leaves 704 to its right. The 16 pixels are added to right-hand windows alone.
    const int gap = sizeMode == 0 && (W == 1392 || W == 1360) && !(type == 18 && sub >= 64) ? 16 : 0;
    bool hdFlag = false;
    for (int i = 0; i < count; ++i)
        if (!IsFifthWindow(m, i) && (m.B_GeometryFlags[output * kImagesPerOutput + i] & 0x80)) hdFlag = true;
    const bool grid32 = hdFlag && sub == 0xC0 && (W > 1631 || H > 919);

    for (int i = 0; i < count; ++i) {
        if (IsFifthWindow(m, i)) continue;
        W_ImageWnd* wnd = ModuleImageWnd(link, module, output, i);
        timage& im = m.B_Image[output][i];
        int dw = wnd ? wnd->m_DefaultWidth : 816, dh = wnd ? wnd->m_DefaultHeight : 465;
        if (type == 18 && sub == 64) dh = 600;
        int e = dh;
        if (type == 18) {
            // The limits are kept in canvas pixels and scaled to output pixels here: 408 on a
            // canvas 960 wide becomes 816 on an output 1920 wide.
            dw = std::min(dw, im.I_InputSize.I_WD2 * W / Cw);
            e = std::min(dh, im.I_InputSize.I_HD2 * H / Ch);
        }
        int K = std::min(dw, W / 2), B = H / 2;
        const bool keepsHalf = type == 18 && (sub & 0x80) && i == 4 && !(m.B_DVIFullScreen & 1);
        if ((sizeMode == 0 || sizeMode == 3) && !keepsHalf) {
            K = dw;
            B = e;
        }
        int f = K;
        AspectSize(sizeMode, grid32, K, e, f, B);
        // A closed image is passed over before the counter moves, so it leaves no hole in the
        // quad; mode 3 places closed images too.
        if (!im.I_IsOpen && sizeMode != 3) continue;

        if (wnd) wnd->m_IsCropMode = 0;
        // Clears the fit-to-aspect bit; with it set, ReplaceImageWindows would fit the image again
        // instead of using the rates stored below.
        im.I_AspectMode &= 0x7F;
        int P = LayoutLabelHeight(link, module, output, i);
        int U = std::min(W / 2, f);
        if (grid32) U &= ~31;
        int c = B;
        const int room = std::max(0, H / 2 - P);
        // Image and label must share half the height. With H = 1080 and P = 30 the room is 510;
        // mode 1 turns that into a width of 680, cut to 672, and a height of 504.
        if (H / 2 < B + P) {
            if (sizeMode == 0 || sizeMode == 3) {
                c = room;
            } else if (sizeMode == 1 || sizeMode == 2) {
                const int x = sizeMode == 1 ? room * 4 / 3 : room * 16 / 9;
                const int step = type == 18 && sub == 0xC0 ? 32 : 16;
                U = (x / step) * step;
                c = sizeMode == 1 ? U * 3 / 4 : U * 9 / 16;
            }
        }
        if (family == 15 && sizeMode == 0 && m.BoardVariant == 0 && B < P + c) P = 0;

        const int v = W / 2;
        double h = static_cast<double>((v / 16) * 16) / W;
        if (grid32)
            h = W == 1392 || (sizeMode == 0 && W == 1440) ? static_cast<double>(((v + 16) / 32) * 32) / W
                                                          : static_cast<double>((v / 32) * 32) / W;
        const double width = static_cast<double>(U) / W, wide = static_cast<double>(U + gap) / W;
        const double height = static_cast<double>(P + c) / H;
        // 0 is top left, 1 top right, 2 bottom left and 3 bottom right. Each window keeps one
        // corner on the split point and grows outward from it.
        const int q = *counter % 4;
        ++*counter;
        double& left = im.I_CropGoalLeftRate;
        double& top = im.I_CropGoalTopRate;
        double& right = im.I_CropGoalRightRate;
        double& bottom = im.I_CropGoalBottomRate;
        left = q == 0 || q == 2 ? h - width : h;
        right = q == 0 || q == 2 ? h : h + wide;
        top = q < 2 ? 0.5 - height : 0.5;
        bottom = q < 2 ? 0.5 : 0.5 + height;
        if (q == 3 && sizeMode == 0 && h * W + U > W) right = 1;
        // Right-hand windows of this subtype reach the output's right edge whatever width was
        // worked out.
        if (type == 18 && sub == 64 && (q == 1 || q == 3)) right = 1;
    }
}
