// The geometry hub: stored rates fitted to the hardware and the size limits, the window placed on
// the canvas and the position sent with the module's placement command.
#include <algorithm>
#include <cstdio>

#include "controlwnd/control_wnd.h"
#include "controlwnd/satellite_windows.h"
#include "imagewnd/crop/crop_support.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_placement_send.h"
#include "imagewnd/image_size_limits.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/old_firmware_caps.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Takes one image from stored rates to a window on the canvas and a placement command for the
// module. ApplyGeometry first fits the rates to the hardware and to a locked aspect, then works in
// canvas pixels to apply size limits, label and border reserves and the old-firmware caps. Changed
// boxes go back into the rates, which are the shared state between the steps, and are read out
// again before the next one. The window is moved next, and the device command comes last, behind
// several conditions that end the call early.
constexpr DWORD kType20PlacedDate = 0x20071127;
constexpr DWORD kOSDLabelDate = 0x20070723;

// Adds a half and cuts toward zero, which rounds to nearest for values from zero up: 12.5 gives
// 13. Negative values do not round that way: -1.6 gives -1.
int Rnd(double x) {
    return static_cast<int>(x + 0.5);
}

RECT GoalRect(const timage& im, int w, int h) {
    RECT r{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               w, h, &r);
    return r;
}

// Steps of the hardware fit that the aspect fit repeats: alignment, the 1680 rule, x rates stored.
void HardwareFit(int link, int id, int output, int image, int W, int H, W_ImageWnd& self) {
    tmodule& m = G_Module[link][id];
    RECT d = GoalRect(m.B_Image[output][image], W, H);
    self.m_DragHandle = kHandleNone;
    int label = 0;
    // The label height is taken off the height given to the alignment, not off the rectangle
    // itself.
    GetLabelHeight(link, id, output * kImagesPerOutput + image, &label);
    AlignRectToHardware(link, id, &d, d.right - d.left, d.bottom - d.top - label,
                        m.I_Style == 18 && m.B_SubType == 0xC0,
                        m.B_GeometryFlags[output * kImagesPerOutput + image]);
    // For odd image numbers the right edge is pinned to the output width, whatever the alignment
    // made of it.
    if (m.I_Style == 18 && m.B_SubType == 0x40 && (image & 1) && W == 1680) d.right = 1680;
    // A one-shot request: the box becomes a square whose side is the height cut down to a multiple
    // of 16, so 300 gives 288. The flag is cleared here, so a second fit in the same call keeps
    // the result.
    if (self.m_DeriveWidth) {
        const int s = (d.bottom - d.top) / 16 * 16;
        d.right = d.left + s;
        d.bottom = d.top + s;
        self.m_DeriveWidth = 0;
    }
    SetImageRatesX(link, id, image, d, W, output);
}

void Trace(const char* text) {
    TraceDataEx(0, text, 0, nullptr, 0);
}

} // namespace

// Returns 0 when no command goes out, otherwise the result of a send. The window to move is looked
// up from the arguments, but m_IsHeld, m_CanvasOnly and the parent come from the object the call
// is made on, so the two should belong to the same module and output.
int W_ImageWnd::ApplyGeometry(int link, int id, int image, int bRaise, int output, int) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[output][image];
    W_ImageWnd* wnd = G_pImageWnd[link][id][output][image];
    if (m_IsHeld || !im.I_IsOpen) return 0;
    const int type = m.I_Style, family = type & 0x7F, sub = m.B_SubType;
    const DWORD bios = ModuleBIOSDate(link, id);
    if (type == 18 && (sub & 0x80) && image == 4 && (m.B_DVIFullScreen & 1)) return 0;
    if (type == 20 && bios < kType20PlacedDate) return 0;
    const int W = m.B_OutputSize[output].width, H = m.B_OutputSize[output].height;
    const SIZE canvas = CanvasSizeOf(link, id, output);
    const int cw = canvas.cx, ch = canvas.cy;
    // The output size is a divisor in the reserves below, and an empty canvas would collapse the
    // window, so neither may pass.
    if (W <= 0 || H <= 0 || cw <= 0 || ch <= 0) {
        char text[96];
        std::snprintf(text, sizeof text, "CWnd geometry skipped: output %d x %d, canvas %d x %d", W, H, cw,
                      ch);
        Trace(text);
        return 0;
    }
    if (wnd && (G_ProductMode != 2 || bRaise == 1)) wnd->BringToTop(0);
    if (m.I_IsDualMonitor() == 1) {
        DualMonitorPress(0, 0, 0);
        return 0;
    }

    const bool fourWindow = IsFourWindowFamily(type);
    RECT client{};
    if (m_pParent) m_pParent->GetClientRect(&client);
    const bool aspectLock = (im.I_AspectMode & 0x80) != 0;
    if (!fourWindow) {
        // The aspect fit can move edges off the hardware grid, which is why the hardware fit runs
        // before it and again after it. Four-window families skip the hardware fit.
        HardwareFit(link, id, output, image, W, H, *this);
        if (aspectLock) {
            FitImageToAspect(link, id, image, im.I_AspectX, im.I_AspectY, client.left, client.top,
                             client.right, client.bottom, output);
            HardwareFit(link, id, output, image, W, H, *this);
        }
    } else if (aspectLock && !im.I_IsFullScreen && !m.I_IsSplitScreenLayout() && !m.I_IsVgaRouterLayout() &&
               !m.I_IsFullScreenLayout()) {
        FitImageToAspect(link, id, image, im.I_AspectX, im.I_AspectY, client.left, client.top, client.right,
                         client.bottom, output);
    }

    // From here v is in canvas pixels, while label, border and firmware sizes are in output pixels
    // and must be scaled by ch / H or cw / W.
    RECT v = GoalRect(im, cw, ch);
    bool fit = false;
    const int fullScreen = m.B_FullScreen[output];
    // An image that is itself full screen is left out, since the limits would shrink it; type 20
    // and the four-window families do not use them here either.
    if (!fourWindow && !(fullScreen == 1 && im.I_IsFullScreen == 1) && (fullScreen == 0 || fullScreen == 1) &&
        type != 20) {
        tinputsize& lim = im.I_InputSize;
        // When this is false the limits already stored in I_InputSize are used as they stand.
        const bool derive = (family == 13 || family == 15 || family == 18) &&
                            ((B_HDOption(m, output) == 1 && m.I_DetectSignal == 1) ||
                             (family == 15 && m.B_HDBoard() == 0) || type == 18);
        if (derive) {
            RECT s = client;
            if (m_pParent) m_pParent->ClientToScreen(&s);
            SnapRectToGrid30(1, m.B_OutputAspect[0].x, m.B_OutputAspect[0].y, &s, G_ScreenWidth,
                             G_ScreenHeight);
            const int sw = s.right - s.left, sh = s.bottom - s.top;
            if (type == 18 && image == 4 && (sub & 0x80)) {
                ComputeImageSizeLimits(m, output, image, sw, sh, 0);
            } else {
                unsigned char types[8] = {};
                bool ok = true;
                // In simulation no device is asked and the signal types stay zero. Otherwise a
                // busy parent or a failed read leaves the earlier limits in place, so the image is
                // still held to some size.
                if (G_SimulationMode == 0) {
                    ok = !(m_pParent && (m_pParent->m_IsGroupBusy || m_pParent->m_IsAdjustDialogOpen ||
                                         m_pParent->m_bGroupLayoutBusy)) &&
                         G_ZOLNet[link].RUV_Check_SignalType(id, types, 0) != 0;
                }
                if (ok) ComputeImageSizeLimits(m, output, image, sw, sh, image < 4 ? types[image] : 0);
            }
        }
        const int labelOn = im.I_Flags & 1;
        const int osd = ModuleOSDDate(link, id) >= kOSDLabelDate;
        const int T = osd ? LabelHeight(G_LabelFontHeight, im.I_LabelSize & 15)
                          : LabelHeight(G_LabelHeightPlain15, im.I_LabelSize & 15);
        const int labelFull = LabelHeight(G_LabelFontHeight, im.I_LabelSize & 15);
        // A is the label's share of the canvas height. A 20 pixel label with H 1080 and ch 540
        // gives 10.
        int A = 0, minH = 0;
        if (labelOn && (family == 13 || family == 14 || family == 18) && m.B_HDBoard() != 1)
            A = Rnd(double(labelFull) * ch / H);
        if ((family == 15 || type == 20) && labelOn) {
            // With bit 0x80 set, the label strip is added to the smallest video height. Without
            // it, A stays 0 and the smallest height follows from the label and its first value
            // alone.
            if (im.I_LabelSize & 0x80) {
                A = Rnd((T + 6.0) * ch / H);
                minH = lim.I_MinHD + A;
            } else {
                minH = Rnd((T + double(im.I_LabelValues[0]) + 6) * ch / H);
            }
        } else {
            minH = lim.I_MinHD + A;
        }
        int B = 0, E = 0;
        // The low six bits are the border width, doubled for two opposite sides. A width of 5
        // gives k 10, and with cw 960 and W 1920 that makes E 5. Bit 0x80 turns the reserve off.
        const int k = 2 * (im.I_Border & 0x3F);
        if (!aspectLock && labelOn && (family == 13 || family == 14 || family == 18 || type == 17)) {
            B = Rnd(double(labelFull) * ch / H);
            if (type == 17 && !(im.I_Border & 0x80)) B = Rnd((labelFull + double(k)) * ch / H);
            if ((G_ProductMode == 1 || G_ProductMode == 2) && !(im.I_Border & 0x80)) {
                B = Rnd((labelFull + double(k)) * ch / H);
                E = Rnd(double(cw) * k / W);
            }
            if (type == 17 && m.B_SubType == meter::kSideMeterSubType && meter::AtSide(im))
                E += Rnd(double(cw) * meter::SideWidth(im) / W);
            if ((G_ProductMode == 1 || G_ProductMode == 2) && m.I_ModuleOSDOn == 0) B = E = 0;
            // Besides growing the box, fit is remembered for the command part: in product mode 2
            // it lets a placement through even when m_CanvasOnly is set.
            if (v.bottom - v.top <= lim.I_MinHD + B) {
                v.bottom = v.top + lim.I_MinHD + B;
                fit = true;
            }
        }
        RECT r = v;
        const int h = v.bottom - v.top, w = v.right - v.left;
        // The tests use the size v had, and a later one overwrites an earlier one. Should the
        // limits cross, the largest height wins over the smallest, but the smallest width wins
        // over the largest. Left and top stay fixed.
        if (h <= minH) r.bottom = v.top + minH;
        if (h > lim.I_HD2 + A) r.bottom = v.top + lim.I_HD2 + A;
        if (w >= lim.I_WD2) r.right = v.left + lim.I_WD2;
        if (w <= lim.I_MinWD + E) r.right = v.left + lim.I_MinWD + E;
        // A box grown past the lower edge is moved up with its height kept: top 500 and bottom 560
        // on a canvas of 540 become 480 and 540.
        if (r.bottom > ch) {
            r.top -= r.bottom - ch;
            r.bottom = ch;
        }
        char text[128];
        std::snprintf(text, sizeof text, "Size limite I_WD2 %d I_MinWD %d I_HD2 %d I_MinHD %d ", lim.I_WD2,
                      lim.I_MinWD, lim.I_HD2, lim.I_MinHD);
        Trace(text);
        ClampImageRect(link, id, &r, cw, ch);
        SetImageRates(link, id, image, r.left, r.top, r.right, r.bottom, cw, ch, output);
        // Rates taken from whole canvas pixels can be off the hardware grid, so they are fitted
        // once more and v is read back from the result.
        HardwareFit(link, id, output, image, W, H, *this);
        v = GoalRect(im, cw, ch);
    }

    if ((family == 13 || family == 18) && B_HDOption(m, 0) == 0 && m.B_HDBoard() == 1 &&
        bios < kOldFirmwareDate) {
        const int k = (im.I_Flags & 1) && (family == 13 || family == 14)
                          ? LabelHeight(G_LabelFontHeight, im.I_LabelSize & 15)
                          : 0;
        // A low image has its width capped, and a narrow one its height. With ch 540, H 1080 and
        // no label, low means up to 144 canvas pixels. The narrow test comes second and sees the
        // width after the first cap.
        if (v.bottom - v.top <= static_cast<int>((k + 288.0) * ch / H)) {
            const double f = W <= 1280 ? 0.5 : 0.4;
            if (v.right - v.left > cw * f) {
                im.I_CropGoalRightRate = im.I_CropGoalLeftRate + f;
                v = GoalRect(im, cw, ch);
            }
        }
        if (v.right - v.left <= static_cast<int>(336.0 * cw / W)) {
            const double f = OldFirmwareHeightCap(H);
            if (f > 0 && v.bottom - v.top > ch * f) {
                im.I_CropGoalBottomRate = im.I_CropGoalTopRate + f;
                v = GoalRect(im, cw, ch);
            }
        }
    }

    if (wnd) {
        // The full-screen image fills the client area while v and the stored rates keep its normal
        // box.
        if (fullScreen == 1 && m.B_FullScreenImage[output] == image) {
            wnd->MoveWindow(client, TRUE);
        } else {
            wnd->MoveWindow(v, TRUE);
        }
    }
    if (G_ProductMode != 2 && G_ProductMode != 3 && m_pParent && m_pParent->m_pModuleLayoutWnd)
        m_pParent->m_pModuleLayoutWnd->SelectModule(link, id);
    Redraw();
    Invalidate(TRUE);
    // Skipped during construction, when sibling windows may not exist yet.
    if (!m_IsCreating) UpdateOutputWindows(link, id);
    m_IsFullHeight = (v.bottom - v.top) >= im.I_InputSize.I_HD2 ? 1 : 0;

    // Device command.
    if (type == 18 && (sub & 0xC0) == 0) return 0;
    // Here the box travels in the keying block of image 0 on output 0, whichever image was asked
    // for. Rates become ten-thousandths, so 0.25 is 2500, and the clamp keeps them within a WORD.
    // They are stored even if the block is off and nothing is sent.
    if (G_ProductMode == 3 && (sub == 'y' || sub == 'z')) {
        timage& first = m.B_Image[0][0];
        const double rates[4] = {first.I_CropGoalLeftRate, first.I_CropGoalTopRate, first.I_CropGoalRightRate,
                                 first.I_CropGoalBottomRate};
        for (int i = 0; i < 4; ++i)
            first.I_ROI.SetWord(4 + i, static_cast<WORD>(std::clamp(rates[i], 0.0, 1.0) * 10000));
        if (first.I_ROI.on != 1) return 0;
        return SendKeyingBlock(link, id, first.I_ROI);
    }
    if (m_CanvasOnly && !(G_ProductMode == 2 && fit)) return 0;
    const bool noIO = m_pParent && m_pParent->m_NoDeviceIO;
    const bool deferred = m_pParent && m_pParent->m_DeferWindowSend;
    RECT d = GoalRect(im, W, H);
    ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, W, H, &d);
    if (fourWindow) {
        if (bRaise == 1 && wnd) {
            wnd->BringWindowToTop();
            wnd->Redraw();
        }
        // m_DeferWindowSend is not consulted on this path; it holds back just the other families
        // below.
        if (noIO) return 0;
        const int result = SendImagePlacement(
            link, id, output, image,
            {d, RECT{im.I_InputArea[0], im.I_InputArea[1], im.I_InputArea[2], im.I_InputArea[3]}, 0, true,
             static_cast<char>(bRaise)});
        if (!m.I_IsVgaRouterLayout() && !m.I_IsFullScreenLayout() && family != 13 && family != 15)
            RefreshLabelPlacement(0);
        return result;
    }
    if (noIO || deferred || family == 14) return 0;
    // Family 13 gives up the label strip at the bottom of the video box; the window rectangle
    // itself is unchanged.
    const int k = family == 13 && (im.I_Flags & 1) ? LabelHeight(G_LabelFontHeight, im.I_LabelSize & 15) : 0;
    int result = SendImagePlacement(link, id, output, image, {d, {}, k, true, 1, m_IsAspectDetectPass});
    if (family == 13 && im.I_MeterWordA == 1) result = SendMeter(im.I_Meter.Bytes[0]);
    return result;
}
