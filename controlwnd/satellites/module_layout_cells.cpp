// The cells of the module layout window: a miniature of each module's first output.
#include <algorithm>
#include <cmath>
#include <string>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/paint/image_colours.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"

namespace {

// Paints one cell of the layout grid into the window's memory context. DrawCell turns the size of
// the module's first output into a small box with similar proportions, fills it, and picks one of
// three painters by I_Style: meter windows, four quadrants of images, or stacked images. For
// stacked images BackToFrontSlot supplies the drawing order, so later images cover earlier ones.
// The label goes on last and stays readable above the contents.
constexpr COLORREF kGray = RGB(128, 128, 128), kYellow = RGB(255, 255, 0), kDarkBlue = RGB(10, 10, 80);

// Big-endian: bytes 0x01 and 0x2C give 300.
int Word(const BYTE* p) {
    return (p[0] << 8) | p[1];
}

// Drops the top bit of the style, so 139 and 11 belong to the same family. Code that compares
// I_Style directly does not get this folding.
int Family(const tmodule& m) {
    return m.I_Style & 0x7F;
}

bool OldFamily(const tmodule& m) {
    const int f = Family(m);
    return f == 8 || f == 9 || f == 11;
}

// Forces a value into the valid image slots before it is used as an index.
int Slot(int v) {
    return std::clamp(v, 0, kImagesPerOutput - 1);
}

} // namespace

// The shown number is one above the id, and each layout flag that is set adds its own suffix: id 0
// with the split-screen flag gives "1: Layout 3".
std::string ModuleLayoutLabel(const tmodule& m, int id) {
    std::string label = std::to_string(id + 1);
    if (m.I_IsSplitScreenLayout() == 1) label += ": Layout 3";
    if (m.I_IsFullScreenLayout() == 1) label += ": Layout 4";
    if (m.I_IsVgaRouterLayout() == 1) label += ": Layout 5";
    if (m.I_IsDualMonitor() == 1) label += ": Layout 7";
    return label;
}

// Returns the image to draw at a given step, where step 0 is the rearmost. Steps from 4 up map to
// the slot of the same number; below that, the first rule that applies decides.
int BackToFrontSlot(const tmodule& m, int output, int step) {
    if (step >= 4) return Slot(step);
    // 1. An image of the first output sent to the back, with its pair.
    for (int i0 = 0; i0 < 4; ++i0) {
        if (m.B_Image[0][i0].I_ToBack != 1) continue;
        if (step == 0) return i0;
        // The exclusive or finds the partner within a pair: 0 with 1, and 2 with 3.
        if (step == 1) return i0 ^ 1;
        // Steps 2 and 3 take the other pair, in the order given by that pair's series.
        if (i0 < 2) return m.B_WndSeries_Slave2[step - 2] == 2 ? 2 : 3;
        return m.B_WndSeries_Slave1[step - 2] != 0 ? 1 : 0;
    }
    // 2. The series of the older families.
    if (OldFamily(m)) {
        const bool slave1First = m.B_SlaveSeries[1] == 1;
        const int* first = slave1First ? m.B_WndSeries_Slave1 : m.B_WndSeries_Slave2;
        const int* second = slave1First ? m.B_WndSeries_Slave2 : m.B_WndSeries_Slave1;
        // The pair named first fills steps 0 and 1, the other fills 2 and 3.
        return Slot(step < 2 ? first[step] : second[step - 2]);
    }
    // 3. Back to front, the top image last.
    const int c = std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
    const int top = m.B_WndTop_ZOL4x[output];
    // Without a valid top image the order is simply descending: three images give 2, 1, 0.
    if (top < 0 || top >= c) return Slot(c - 1 - step);
    if (step == c - 1) return top;
    int k = 0;
    // Counts down through the slots, leaving out the top image, which is kept for the last step.
    // With 3 images and top 1 the steps give 2, 0, 1.
    for (int p = c - 1; p >= 0; --p) {
        if (p == top) continue;
        if (k++ == step) return p;
    }
    return top;
}

// Two nested one-pixel frames make a border two pixels thick that grows inward, so the outer size
// stays as given.
void W_ModuleLayoutWnd::Outline(int left, int top, int width, int height, COLORREF colour) {
    CBrush brush(colour);
    m_MemDC.FrameRect(RECT{left, top, left + width, top + height}, &brush);
    m_MemDC.FrameRect(RECT{left + 1, top + 1, left + width - 1, top + height - 1}, &brush);
}

// The first colour is the outermost ring and the next two lie inside it, so the pointer must lead
// to at least three colours.
void W_ModuleLayoutWnd::Rings(int left, int top, int width, int height, const BYTE (*colours)[3]) {
    for (int k = 0; k < 3; ++k) {
        CBrush brush(RGB(colours[k][0], colours[k][1], colours[k][2]));
        m_MemDC.FrameRect(RECT{left + k, top + k, left + width - k, top + height - k}, &brush);
    }
}

void W_ModuleLayoutWnd::DrawCell(int id, int column, int row) {
    if (id < 0 || id >= kModuleIDs) return;
    const tmodule& m = G_Module[m_nCom][id];
    // The floor of 1 avoids a division by zero while a grid has no columns or rows.
    const int cw = m_GridWidth[m_nCom] / std::max(m_Columns[m_nCom], 1);
    const int ch = m_GridHeight[m_nCom] / std::max(m_Rows[m_nCom], 1);
    const int W = m.B_OutputSize[0].width, H = m.B_OutputSize[0].height;
    // 1. Aspect terms.
    int a = W, b = H;
    // The general rule would give 16 by 8 for this size (k is 128, and 1080 / 128 is 8), so its
    // terms are set by hand.
    if (W == 2048 && H == 1080) {
        a = 17;
        b = 9;
    } else if (W > 20) {
        // Scales the width down to about 16 units: 1920 by 1080 has k 120 and becomes 16 by 9. The
        // test above keeps k from being zero.
        const int k = W / 16;
        a = W / k;
        b = H / k;
    }
    // 2. The box; an output without a size gives an empty box.
    RECT box{cw * column + 1, ch * row + 1, cw * column + 1, ch * row + 1};
    if (a > 0 && b > 0) {
        const double H1 = double(cw - 2 * a) * b / a, W1 = double(ch - 2 * b) * a / b;
        const int n = static_cast<int>(H1 / b);
        int w, h;
        // A cell of 200 by 150 at 16 by 9 has H1 94.5 and n 10, so the box is 160 by 94, starting
        // 21 from the left of the cell and 29 from its top.
        if (H1 < cw) {
            w = a * n;
            h = static_cast<int>(H1);
            box.left = cw * column + static_cast<int>((cw - a * n) / 2.0) + 1;
            box.top = ch * row + (ch - h) / 2 + 1;
        } else {
            w = static_cast<int>(W1);
            h = static_cast<int>(W1 * b / a);
            box.left = cw * column + static_cast<int>((cw - a * n) / 2.0) + (cw - w) / 2 + 1;
            box.top = ch * row + 1;
        }
        box.right = box.left + w;
        box.bottom = box.top + h;
    }
    // 3.
    const int w = box.right - box.left, h = box.bottom - box.top;
    if (w > 2 && h > 2)
        m_MemDC.FillSolidRect(RECT{box.left, box.top, box.right - 2, box.bottom - 2},
                              id == G_V.G_nID ? kDarkBlue : RGB(0, 0, 0));
    // 4. Contents by type.
    const bool layoutPending = G_pControlWnd && G_pControlWnd->m_bStartingUp == 1;
    if (w > 0 && h > 0) {
        if (m.I_Style == 19 && !layoutPending)
            DrawTEQ(m, m_nCom, id, box);
        else if (m.I_Style == 20)
            DrawType20(m, box);
        else
            DrawImages(m, box);
    }
    // 5. The module label.
    const std::string label = ModuleLayoutLabel(m, id);
    m_MemDC.SetTextColor(RGB(80, 80, 220));
    m_MemDC.SetBkColor(kDarkBlue);
    m_MemDC.SetBkMode(OPAQUE);
    m_MemDC.TextOut(box.left, box.top, label);
}

// Centres each number vertically in its half and places it near the middle of its quadrant: a box
// 160 wide puts the numbers 36 and 116 from the left.
void W_ModuleLayoutWnd::DrawQuadrantNumbers(RECT box) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    m_MemDC.SetTextColor(kGray);
    m_MemDC.SetBkColor(kDarkBlue);
    const int cy = m_MemDC.GetTextExtent(std::string("1")).cy;
    const int x1 = box.left + w / 4 - 4, x2 = box.left + 3 * (w / 4) - 4;
    const int y1 = box.top + (h / 2 - cy) / 2, y2 = y1 + 2 * (h / 4);
    m_MemDC.TextOut(x1, y1, "1");
    m_MemDC.TextOut(x2, y1, "2");
    m_MemDC.TextOut(x1, y2, "3");
    m_MemDC.TextOut(x2, y2, "4");
}

namespace {

void Cross(CDC& dc, RECT box) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    dc.FillSolidRect(box.left, box.top + h / 2 - 2, w - 2, 1, kGray);
    dc.FillSolidRect(box.left + w / 2 - 2, box.top - 2, 1, h, kGray);
}

} // namespace

void W_ModuleLayoutWnd::DrawTEQ(const tmodule& m, int link, int id, RECT box) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    Cross(m_MemDC, box);
    // Starts at 0 so that, if the call leaves it unset, the older mask rule below applies.
    unsigned long date = 0;
    G_ZOLNet[link].GetBIOSver(id, &date);
    const int subIDs = std::clamp<int>(m.B_SubIdCount, 0, kOutputs);
    for (int j = 0; j < kOutputs; ++j) {
        // Newer modules use the first B_SubIdCount outputs. Older ones go by the mask, stopping at
        // the first clear bit, and skip an output whose B_TEQInNSid entry names another one.
        if (date > 0x20080101u) {
            if (j >= subIDs) break;
        } else {
            if (!(m.B_SubIdMask & (1 << j))) break;
            if (m.B_TEQInNSid[j] != j) continue;
        }
        const int Wj = m.B_OutputSize[j].width, Hj = m.B_OutputSize[j].height;
        if (Wj <= 0 || Hj <= 0) continue; // an output without a size draws no meters
        const AnalogMeterWindow* first = G_pTEQMeterWnd[link][id][j][0].get();
        if (!first) continue;
        // The window count comes from the preset header of the output's first window; the clamp
        // keeps the index inside the array.
        const int count = std::clamp(Word(first->m_PresetHeader.data() + 9), 0, kTEQMaxWindows);
        // Outputs fill the quadrants row by row: 0 and 1 on top, 2 and 3 below.
        const int x0 = box.left + (j % 2) * w / 2, y0 = box.top + (j / 2) * h / 2;
        CBrush yellow(kYellow);
        for (int k = 0; k < count; ++k) {
            const AnalogMeterWindow* mw = G_pTEQMeterWnd[link][id][j][k].get();
            if (!mw) break;
            const BYTE* label = mw->m_LabelInfo.data();
            const BYTE* meter = mw->m_MeterInfo.data();
            // The label size is capped at 4 because it indexes the label height table.
            const int X = Word(label + 2), Wl = Word(label + 6), size = std::min<int>(label[9], 4);
            const int Y = Word(meter + 4), Hm = Word(meter + 8);
            // Multiplying before dividing keeps the precision in integers: X 960 on an output 1920
            // wide, in a box 160 wide, gives 40.
            const int left = x0 + X * w / 2 / Wj, top = y0 + Y * h / 2 / Hj;
            const int width = Wl * w / 2 / Wj, height = (Hm + G_TEQLabelHeight[size]) * h / 2 / Hj;
            m_MemDC.FrameRect(RECT{left, top, left + width, top + height}, &yellow);
        }
    }
    DrawQuadrantNumbers(box);
}

void W_ModuleLayoutWnd::DrawType20(const tmodule& m, RECT box) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    Cross(m_MemDC, box);
    const int outputs = std::clamp<int>(m.B_SubIdCount, 0, kOutputs);
    CBrush yellow(kYellow);
    for (int j = 0; j < outputs; ++j) {
        const int x0 = box.left + (j % 2) * w / 2, y0 = box.top + (j / 2) * h / 2;
        const int images = std::clamp<int>(m.B_ImageCount[j], 0, kImagesPerOutput);
        for (int i = 0; i < images; ++i) {
            const timage& im = m.B_Image[j][i];
            // The crop rates are fractions of one quadrant less 2 pixels: in a box 160 wide, a
            // rate of 0.5 gives 39.
            const int l = static_cast<int>((w / 2 - 2) * im.I_CropGoalLeftRate);
            const int t = static_cast<int>((h / 2 - 2) * im.I_CropGoalTopRate);
            const int r = static_cast<int>((w / 2 - 2) * im.I_CropGoalRightRate);
            const int b = static_cast<int>((h / 2 - 2) * im.I_CropGoalBottomRate);
            m_MemDC.FrameRect(RECT{x0 + l, y0 + t, x0 + r, y0 + b}, &yellow);
            Rings(x0 + l, y0 + t, r - l, b - t, im.I_BorderColor);
        }
    }
    DrawQuadrantNumbers(box);
}

void W_ModuleLayoutWnd::DrawImages(const tmodule& m, RECT box) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    const int family = Family(m);
    const bool rings = family == 13 || family == 15 || family == 16 || m.I_Style == 17 || m.I_Style == 20;
    // Outputs are drawn as long as their mask bits are set without a gap; the first clear bit ends
    // the loop.
    for (int j = 0; j < std::min<int>(m.B_SubIdCount, kOutputs) && (m.B_SubIdMask & (1 << j)); ++j) {
        const int steps = std::clamp<int>(m.B_ImageCount[j], 0, kImagesPerOutput);
        for (int k = 0; k < steps; ++k) {
            const int p = BackToFrontSlot(m, j, k);
            // The older families take their images from output 0 whichever output is being drawn.
            const timage& im = m.B_Image[OldFamily(m) ? 0 : j][p];
            if (im.I_IsOpen != 1) continue;
            if (m.I_Style == 18 && (m.B_DVIFullScreen & 1) && p == 4) continue;
            // Starts as the full box less 2 pixels, matching the area filled by DrawCell; the crop
            // rates replace it unless the image is full screen.
            int l = 0, t = 0, r = w - 2, b = h - 2;
            if (!im.I_IsFullScreen) {
                l = static_cast<int>((w - 2) * im.I_CropGoalLeftRate);
                t = static_cast<int>((h - 2) * im.I_CropGoalTopRate);
                r = static_cast<int>((w - 2) * im.I_CropGoalRightRate);
                b = static_cast<int>((h - 2) * im.I_CropGoalBottomRate);
            }
            const int x = box.left + l, y = box.top + t;
            // Border by type: even slots of family 11 show the colour of their VGA input, types
            // with stored border colours get the three rings, slot 4 of style 18 is yellow, and
            // the rest use a fixed colour per slot.
            if (family == 11 && p % 2 == 0)
                Outline(x, y, r - l, b - t, G_VgaInputColour[std::clamp(im.I_VgaInput, 0, 9)]);
            else if (rings || (m.I_Style == 18 && p < 4))
                Rings(x, y, r - l, b - t, im.I_BorderColor);
            else if (m.I_Style == 18 && p == 4)
                Outline(x, y, r - l, b - t, kYellow);
            else
                Outline(x, y, r - l, b - t, G_WindowColour[Slot(p)]);
        }
    }
}
