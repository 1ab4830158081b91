// The commits of a body move and of a frame drag: the canvas rectangles to rates, the hardware fit
// and the module's placement commands.
#include <algorithm>

#include "commit_scope.h"
#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/module_window_read.h"
#include "imagewnd/old_firmware_caps.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Both dates pack year, month and day as hex digits in that order, so a plain integer comparison
// against a module's date sorts them by calendar.
constexpr DWORD kHalfLimitDate = 0x20050819;
constexpr DWORD kOSDLabelDate = 0x20070723;

// The cast drops the fraction toward zero, so adding 0.5 rounds to the nearest only for values
// that are not negative: 2.5 gives 3, while -1.2 gives 0. The callers pass label heights scaled to
// the canvas.
int Rnd(double x) {
    return static_cast<int>(x + 0.5);
}

// The stored goal rates are the one record of where an image sits. Canvas, client and output
// rectangles are rebuilt from them here at whatever size the caller passes, so a rectangle taken
// before a rate change is stale afterwards.
RECT RatesOn(const timage& im, int w, int h) {
    RECT r{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               w, h, &r);
    return r;
}

// Alignment of image i's output-pixel rectangle to the hardware and its x rates stored.
void AlignAndStoreX(int link, int id, int out, int i) {
    // Works from the rates already stored, at output size, because the alignment counts in output
    // pixels. The caller must therefore have stored the image's new rates first.
    tmodule& m = G_Module[link][id];
    const int W = m.B_OutputSize[out].width;
    RECT d = RatesOn(m.B_Image[out][i], W, m.B_OutputSize[out].height);
    int label = 0;
    // Label heights and geometry flags are numbered across outputs: image i of output `out` is out
    // * kImagesPerOutput + i. The label's height comes off the rectangle's height, so the
    // alignment is given the picture's height alone.
    GetLabelHeight(link, id, out * kImagesPerOutput + i, &label);
    AlignRectToHardware(link, id, &d, d.right - d.left, d.bottom - d.top - label,
                        m.I_Style == 18 && m.B_SubType == 0xC0,
                        m.B_GeometryFlags[out * kImagesPerOutput + i]);
    // Runs after the alignment and overrides its right edge: images 1, 3 and so on of this
    // sub-type end exactly at the edge of a 1680-wide output.
    if (m.I_Style == 18 && m.B_SubType == 0x40 && (i & 1) && W == 1680) d.right = 1680;
    SetImageRatesX(link, id, i, d, W, out);
}

// The resize commit's half-size flag by board class, firmware date and family.
bool HalfLimit(int link, int id) {
    // Board class 1 has the limit whatever its firmware. Class 0 has it only outside simulation,
    // and then for old firmware or family 18. For the remaining classes the two last lines come to
    // the same test, old firmware or family 18, without asking about simulation.
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const bool old = ModuleBIOSDate(link, id) < kHalfLimitDate;
    if (m.B_BoardClass == 1) return true;
    if (m.B_BoardClass == 0) return G_SimulationMode == 0 && (old || family == 18);
    if (family == 13 || family == 18) return old || family == 18;
    return old;
}

// A group shown full screen keeps the clock windows of its family-15 members over the images.
void RaiseGroupClocks(int group) {
    // Both low bits of ClockFlags must be set; a value of 1 or 2 alone leaves the clock window
    // where it is in the stacking.
    ForEachGroupMember(group, [](int link, int id, int sid) {
        const tmodule& g = G_Module[link][id];
        if ((g.I_Style & 0x7F) != 15 || (g.B_Clock[sid].ClockFlags & 3) != 3) return;
        if (W_ClockWnd* w = G_pClockWnd[link][id][sid]) w->BringWindowToTop();
    });
}

} // namespace

// Takes the final window rectangles as input: the rates of the moved images are stored first, then
// this window is put back from its rates, then the module is told. Several images may get new
// rates, but the placement command goes out for m_Image alone.
void W_ImageWnd::CommitMove() {
    // Stands before the size check, so that the early return also gives the panel back.
    CommitScope scope(*this);
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const bool fourWindow = IsFourWindowFamily(m.I_Style);
    const SIZE canvas = CanvasExtent();
    const int cw = canvas.cx, ch = canvas.cy;
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    if (cw <= 0 || ch <= 0 || W <= 0 || H <= 0) return; // no size to take rates of
    // The count comes from the module record and indexes arrays of kImagesPerOutput entries, so it
    // is bounded before the loops use it.
    const int count = std::clamp<int>(m.B_ImageCount[m_Output], 0, kImagesPerOutput);
    const bool toBack = GroupFullScreenToBack(OutputGroup(m, m_Output));
    for (int i = 0; i < count; ++i) {
        const timage& o = m.B_Image[m_Output][i];
        W_ImageWnd* w = G_pImageWnd[m_Link][m_ModuleID][m_Output][i];
        if (!w || o.I_IsOpen != 1) continue;
        // A four-window image is judged by its own full-screen flag. Elsewhere the output's flag
        // decides, except that images which are not full screen still count when the group keeps
        // its full-screen picture at the back. A skipped image keeps its stored rates, so a
        // full-screen window is not recorded as an ordinary placement.
        const bool moved = fourWindow ? o.I_IsFullScreen == 0
                                      : m.B_FullScreen[m_Output] == 0 || (o.I_IsFullScreen == 0 && toBack);
        if (!moved) continue;
        RECT r = w->CanvasRectOfWindow();
        const int before = r.right - r.left;
        ClampImageRect(m_Link, m_ModuleID, &r, cw, ch);
        // A changed width means the first pass reshaped the rectangle, so the limits are applied
        // once more to the new shape.
        if (r.right - r.left != before) ClampImageRect(m_Link, m_ModuleID, &r, cw, ch);
        // Rates are fractions of the canvas and carry over to the output: a left edge at 320 on a
        // 1280-wide canvas is 0.25, which is 480 on a 1920-wide output.
        SetImageRates(m_Link, m_ModuleID, i, r.left, r.top, r.right, r.bottom, cw, ch, m_Output);
        if (!fourWindow) AlignAndStoreX(m_Link, m_ModuleID, m_Output, i);
    }
    InvalidateCanvas();
    RECT client{};
    if (CWnd* parent = GetParent()) parent->GetClientRect(&client);
    // The window goes where the stored rates say, not where the mouse left it, so the user sees
    // the clamped and aligned place.
    MoveWindow(RatesOn(im, client.right, client.bottom), TRUE);
    Redraw();
    UpdateWindow();
    SelectInLayoutWindow(m_Link, m_ModuleID);

    CZOL_Net& net = G_ZOLNet[m_Link];
    // Without device access the records and windows are still updated; the placement commands are
    // what is held back.
    const bool noIO = m_pParent && m_pParent->m_NoDeviceIO;
    if (fourWindow) {
        RECT source{}, window{};
        ModuleRateToRect1366(m_Link, m_ModuleID, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                             im.I_CropSourceRightRate, im.I_CropSourceBottomRate, W, H, &source);
        ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate,
                         im.I_CropGoalRightRate, im.I_CropGoalBottomRate, W, H, &window);
        if (!noIO) {
            const int* off = m.B_InputOffset[m_Output];
            net.PLOX_Set_PosCrop(
                m_ModuleID, m_Image, m.B_VideoStandard[0], POINT{W, H}, source, window,
                RECT{off[0], off[1], off[2], off[3]},
                RECT{im.I_InputArea[0], im.I_InputArea[1], im.I_InputArea[2], im.I_InputArea[3]}, 1);
        }
        SendOSDPosition(window);
        const int g = OutputGroup(m, m_Output);
        if (GroupFullScreen(g) && G_IsSystem_agi == 1 && G_LinkInUse[m_Link] == 1) RaiseGroupClocks(g);
    } else if (!noIO) {
        MoveCommitDevice(m_Image);
    }
    // All open images are repainted, the unmoved ones too, since a move can cover or uncover parts
    // of its neighbours.
    for (int i = 0; i < count; ++i)
        if (W_ImageWnd* w = G_pImageWnd[m_Link][m_ModuleID][m_Output][i];
            w && m.B_Image[m_Output][i].I_IsOpen)
            w->Invalidate(TRUE);
}

// Move commit step 4: the window value, the placement (with the module's own rectangle read back in
// product mode 2) and the full-screen image kept on top behind the group.
void W_ImageWnd::MoveCommitDevice(int image) {
    // Shared by the move and the resize commit for modules outside the four-window family. The
    // placement is derived from the stored rates and not from the window, so the rates must be
    // final before this is called.
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][image];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int family = m.I_Style & 0x7F;
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    net.RUV_Insidevari(m_ModuleID, image, 2, im.I_DisplayValue);
    if ((family == 13 || m.I_Style == 18) && im.I_MeterWordA == 1) net.PLOX_Ali_FadeTime(m_ModuleID, 1);
    if (G_ProductMode == 2 && ModuleBIOSDate(m_Link, m_ModuleID) >= kPositionReadBackDate) {
        RECT d{}, crop{};
        ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate,
                         im.I_CropGoalRightRate, im.I_CropGoalBottomRate, W, H, &d);
        ModuleRateToRect(m_Link, m_ModuleID, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                         im.I_CropSourceRightRate, im.I_CropSourceBottomRate, W, H, &crop);
        const int* off = m.B_InputOffset[0];
        // The stored mode indexes a table of kOutputModeCount codes; a value outside it is sent as
        // code 0.
        const int mode = m.B_OutputMode[m_Output] >= 0 && m.B_OutputMode[m_Output] < kOutputModeCount
                             ? G_OutputModeCode[m.B_OutputMode[m_Output]]
                             : 0;
        net.Tessel_Set_VideoPos(m_ModuleID, image, m.B_VideoStandard[m_Output], mode, d.left, d.top, d.right,
                                d.bottom, off[0], off[1], off[2], off[3], 0, crop.left, crop.top, crop.right,
                                crop.bottom, static_cast<unsigned char>(m_Output), im.I_SDAspect,
                                im.I_HDAspect, m_IsAspectDetectPass, im.PCAspectPair());
        // Must follow the placement command: it asks the module where the window ended up, which
        // may differ from what was sent.
        const ModuleWindowRect r = ReadModuleWindowRect(m_Link, m_ModuleID, image, W, H);
        m_DetectedAspectX = r.aspectX;
        m_DetectedAspectY = r.aspectY;
        // The module's rectangle replaces the stored rates only when both aspect values came back
        // non-zero, the image is not full screen and the rectangle is inside the output. The
        // window then follows the new rates. A rectangle outside the output is traced and the
        // stored rates stand; a zero aspect value changes nothing.
        if (m_DetectedAspectX && m_DetectedAspectY && !im.I_IsFullScreen && r.inside) {
            SetGoalRatesFromModuleWindow(im, r, W, H);
            const SIZE c = CanvasExtent();
            MoveWindow(RatesOn(im, c.cx, c.cy), TRUE);
        } else if (m_DetectedAspectX && m_DetectedAspectY && !r.inside) {
            TraceUnusedModuleWindow(r, image);
        }
    } else {
        ApplyGeometry(m_Link, m_ModuleID, image, 1, m_Output, 0);
    }
    // Comes after the placement so that the full-screen image is restacked last. The output's own
    // fade time is sent here too, which replaces the value of 1 that may have been sent above.
    if (GroupFullScreenToBack(OutputGroup(m, m_Output)) && m.B_FullScreen[m_Output] == 1) {
        net.ZOL_BringToTop(m_ModuleID, StackModeCode(m, m_Output), m.B_FullScreenImage[m_Output], 0);
        net.PLOX_Ali_FadeTime(m_ModuleID, m.B_FadeTime);
    }
    if (family == 13 && im.I_MeterWordA == 1) SendMeter(im.I_Meter.Bytes[0]);
}

// The rates are rewritten several times on the way, in canvas pixels and in output pixels by
// turns. Each pass starts from what the one before stored, so the passes can't be reordered
// freely. The window and the module take their place from the last result.
void W_ImageWnd::CommitResize() {
    CommitScope scope(*this);
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    const int type = m.I_Style, family = type & 0x7F;
    const bool fourWindow = IsFourWindowFamily(type);
    const SIZE canvas = CanvasExtent();
    const int cw = canvas.cx, ch = canvas.cy;
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    if (cw <= 0 || ch <= 0 || W <= 0 || H <= 0) return; // an output without a size keeps its geometry
    RECT client{};
    if (CWnd* parent = GetParent()) parent->GetClientRect(&client);
    const bool half = HalfLimit(m_Link, m_ModuleID);
    const bool aspectLock = (im.I_AspectMode & 0x80) != 0;

    // 3, 4. The canvas rectangle to rates, then the output-pixel rules.
    RECT r = CanvasRectOfWindow();
    SetImageRates(m_Link, m_ModuleID, m_Image, r.left, r.top, r.right, r.bottom, cw, ch, m_Output);
    if (aspectLock) MoveWindow(RatesOn(im, client.right, client.bottom), TRUE);
    if (!fourWindow) {
        // The half-size limit is counted in output pixels, so the rates are turned into an output
        // rectangle, limited and stored again with W and H as the scale. Using cw and ch here
        // would give wrong fractions.
        RECT p = RatesOn(im, W, H);
        if (m.B_HDBoard() == 0 && half && family != 18) {
            LimitRectToHalf(m_DragHandle, W, H, &p);
            SetImageRates(m_Link, m_ModuleID, m_Image, p.left, p.top, p.right, p.bottom, W, H, m_Output);
        }
        AlignAndStoreX(m_Link, m_ModuleID, m_Output, m_Image);
        // Fitting to the aspect can move the x edges off the positions the first alignment gave
        // them, so the alignment is repeated after it.
        if (aspectLock) {
            FitImageToAspect(m_Link, m_ModuleID, m_Image, im.I_AspectX, im.I_AspectY, client.left, client.top,
                             client.right, client.bottom, m_Output);
            AlignAndStoreX(m_Link, m_ModuleID, m_Output, m_Image);
        }
    }

    // 5. The limits once more on the canvas, then the old-firmware caps.
    const tinputsize& lim = im.I_InputSize;
    // Taken from the rates and not from r, so that the half limit, alignment and aspect fit above
    // are kept.
    RECT v = RatesOn(im, cw, ch);
    const bool labelOn = (im.I_Flags & 1) != 0;
    const int font = LabelHeight(G_LabelFontHeight, im.I_LabelSize & 15);
    // Ah is room for the label on top of the picture's height limits; L is a least height for the
    // whole window. Both are in canvas pixels: a font height of 24 on a 1200-high output is 12 on
    // a 600-high canvas.
    int Ah = 0, L = 0;
    if (labelOn && (family == 13 || family == 14 || type == 17 || type == 18))
        Ah = Rnd(double(font) * ch / H);
    // Family 15 uses one or the other. With bit 0x80 of the label size set, the label adds to the
    // height limits. Without it Ah stays 0 and the window must merely be tall enough for the
    // label: a height of 20, an offset of 4 and the 6 extra make 30 output pixels, or 15 on a
    // half-scale canvas.
    if (family == 15 && labelOn) {
        if (im.I_LabelSize & 0x80) {
            Ah = Rnd(double(font) * ch / H);
        } else {
            const int hl = ModuleOSDDate(m_Link, m_ModuleID) >= kOSDLabelDate
                               ? font
                               : LabelHeight(G_LabelHeightPlain15, im.I_LabelSize & 15);
            L = Rnd((hl + double(im.I_LabelValues[0]) + 6) * ch / H);
        }
    }
    if (!fourWindow) {
        // The left and top edges stay and the right or bottom edge gives way. The later lines win,
        // so a minimum overrides a maximum: with I_MinHD 50, Ah 0 and L 60, a height of 40 becomes
        // 50 and then 60.
        if (v.right - v.left > lim.I_WD2) v.right = v.left + lim.I_WD2;
        if (v.bottom - v.top > lim.I_HD2 + Ah) v.bottom = v.top + lim.I_HD2 + Ah;
        if (v.bottom - v.top < lim.I_MinHD + Ah) v.bottom = v.top + lim.I_MinHD + Ah;
        if (v.bottom - v.top < L) v.bottom = v.top + L;
    }
    // The minimum heights above can push the bottom edge past the canvas, so the clamp has to come
    // after them.
    ClampImageRect(m_Link, m_ModuleID, &v, cw, ch);
    if ((family == 13 || family == 15 || family == 18) && B_HDOption(m, 0) == 0 && m.B_HDBoard() == 1 &&
        ModuleBIOSDate(m_Link, m_ModuleID) < kOldFirmwareDate) {
        const int k = labelOn && (family == 13 || family == 14) ? font : 0;
        // A low window may not be wide as well. On an 800 by 600 canvas for a 1600 by 1200 output
        // without a label, a height of up to 144 caps the width at 0.4 of the canvas, 320 pixels.
        if (v.bottom - v.top <= static_cast<int>((k + 288.0) * ch / H)) {
            const double f = W <= 1280 ? 0.5 : 0.4;
            if (v.right - v.left > cw * f) v.right = v.left + static_cast<int>(cw * f + 0.5);
        }
        // Looks at the width after the cap above, so a window just narrowed can have its height
        // capped too. In the same example the threshold is 168 pixels. A cap of 0 means that this
        // output height has none.
        if (v.right - v.left <= static_cast<int>(336.0 * cw / W)) {
            const double f = OldFirmwareHeightCap(H);
            if (f > 0 && v.bottom - v.top > ch * f) v.bottom = v.top + static_cast<int>(ch * f + 0.5);
        }
    }
    SetImageRates(m_Link, m_ModuleID, m_Image, v.left, v.top, v.right, v.bottom, cw, ch, m_Output);
    // Aligned again because the rates just stored come from canvas pixels, which undoes the
    // earlier alignment.
    if (!fourWindow) AlignAndStoreX(m_Link, m_ModuleID, m_Output, m_Image);
    MoveWindow(RatesOn(im, cw, ch), TRUE);
    Redraw();
    Invalidate(TRUE);

    // 6. The module.
    if (m_pParent && m_pParent->m_NoDeviceIO) return;
    const int sub = m.B_SubType;
    // These sub-types take the whole placement from the stored rates in one call and leave before
    // the label and stacking steps.
    if (G_ProductMode == 3 && (sub == 'y' || sub == 'z')) {
        ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, m_Output, 0);
        return;
    }
    if (fourWindow) {
        RECT source{}, window{};
        ModuleRateToRect1366(m_Link, m_ModuleID, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                             im.I_CropSourceRightRate, im.I_CropSourceBottomRate, W, H, &source);
        ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate,
                         im.I_CropGoalRightRate, im.I_CropGoalBottomRate, W, H, &window);
        const int* off = m.B_InputOffset[m_Output];
        G_ZOLNet[m_Link].PLOX_Set_PosCrop(
            m_ModuleID, m_Image, m.B_VideoStandard[0], POINT{W, H}, source, window,
            RECT{off[0], off[1], off[2], off[3]},
            RECT{im.I_InputArea[0], im.I_InputArea[1], im.I_InputArea[2], im.I_InputArea[3]}, 1);
        RefreshLabelPlacement(0);
        SendOSDText(m_Link, m_ModuleID, m_Image);
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
    } else {
        BringToTop(family == 15 || family == 17 || family == 18 ? 0 : 1);
        MoveCommitDevice(m_Image);
    }
    if (family != 17 && family != 18) CommitOutputGeometry();
}
