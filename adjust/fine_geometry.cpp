// The fine adjustment dialogs' geometry rules.
#include "adjust/fine_geometry.h"

#include "imagewnd/image_canvas.h"
#include "imagewnd/image_placement_send.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/old_firmware_caps.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Turns a box from a fine adjustment dialog into stored image rates, a moved window and a
// placement sent to the module. ApplyRectWithLimits drives the work: it bounds the box and stores
// it as fractions of the output, then the half-size, alignment, aspect and narrow-window rules
// correct those fractions where they apply. The rules share the image record in G_Module, so each
// starts from what the one before it stored. SendImagePosition runs last and reads the final
// rates.
constexpr DWORD kHalfSizeDate = 0x20050819;
constexpr DWORD kOSDLabelDate = 0x20070723;

// A label height from a five-entry table; an index beyond it gives none.
int Label5(const int (&table)[5], int index) {
    return index >= 0 && index < 5 ? table[index] : 0;
}

// The rates are fractions, so the same image can be measured in output pixels or in canvas pixels
// by passing a different w and h.
RECT WindowRect(const timage& im, int w, int h) {
    RECT r{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               w, h, &r);
    return r;
}

// The family-13 label reserve kept under the window on the wire.
int LabelReserve(const tmodule& m, const timage& im) {
    return (m.I_Style & 0x7F) == 13 && (im.I_Flags & 1) ? Label5(G_LabelFontHeight, im.I_LabelSize & 7) : 0;
}

// The canvas the module record keeps for the output, less the control window's frame.
SIZE CanvasSize(const tmodule& m, int output) {
    const RECT& c = m.B_CanvasRect[output];
    return {c.right + m.B_CanvasOddWidth[output] - c.left - G_LeftOffset - G_RightOffset,
            c.bottom + m.B_CanvasOddHeight[output] - c.top - G_TopOffset - G_FrameHeight};
}

// Board class 1 always has the flag. Class 0 has it only outside simulation, and there, as in the
// other classes, it takes an early firmware date or family 18.
bool HalfSizeFlag(const tmodule& m, int link, int id) {
    const int family = m.I_Style & 0x7F;
    const bool old = ModuleBIOSDate(link, id) < kHalfSizeDate;
    switch (m.B_BoardClass) {
    case 0:
        return G_SimulationMode == 0 && (old || family == 18);
    case 1:
        return true;
    default:
        return family == 13 ? old : old || family == 18;
    }
}

// Narrow windows of HD boards before April 2006: a low window at most f of the canvas wide, a narrow
// one at most g of it high (460 / H where the output height has no fraction of its own).
void NarrowOldHDWindow(const FineTarget& t, int W, int H, SIZE canvas) {
    tmodule& m = G_Module[t.link][t.id];
    timage& im = m.B_Image[t.output][t.image];
    const int family = m.I_Style & 0x7F;
    // The HD set without the HD option (bit 6 of the upper board), as the image windows' rule has it.
    if (!((family == 13 || family == 18) && B_HDOption(m, 0) == 0 && m.B_HDBoard() == 1 &&
          ModuleBIOSDate(t.link, t.id) < kOldFirmwareDate))
        return;
    RECT q = WindowRect(im, canvas.cx, canvas.cy);
    const int lr = LabelReserve(m, im);
    const double f = W > 1280 ? 0.4 : 0.5;
    // The height limit is given in output lines and scaled to the canvas. Without a label, 288
    // lines of a 1080-line output on a 540-pixel canvas become 144 pixels.
    if (q.bottom - q.top <= static_cast<int>((lr + 288.0) * canvas.cy / H) &&
        q.right - q.left > canvas.cx * f) {
        im.I_CropGoalRightRate = im.I_CropGoalLeftRate + f;
        // The width has just changed, and the height rule below depends on it, so the window is
        // measured again.
        q = WindowRect(im, canvas.cx, canvas.cy);
    }
    double g = OldFirmwareHeightCap(H);
    if (g == 0) g = 460.0 / H;
    if (q.right - q.left <= static_cast<int>(336.0 * canvas.cx / W) && q.bottom - q.top > canvas.cy * g)
        im.I_CropGoalBottomRate = im.I_CropGoalTopRate + g;
}

} // namespace

// The width in pixels against which rates are turned into positions. Two output modes of families
// 13 and 18 use 1360 in place of the stored output width.
int FineBasisWidth(const FineTarget& t) {
    const tmodule& m = G_Module[t.link][t.id];
    const int family = m.I_Style & 0x7F, mode = m.B_OutputMode[t.output];
    if ((family == 13 || family == 18) && (mode == 9 || mode == 31)) return 1360;
    return m.B_OutputSize[t.output].width;
}

// Measures the image on the given basis, lets the hardware alignment adjust the rectangle in
// place, and stores only the horizontal rates again. The vertical rates keep their values.
void AlignImageXRates(const FineTarget& t, int basis) {
    tmodule& m = G_Module[t.link][t.id];
    const int H = m.B_OutputSize[t.output].height, W = m.B_OutputSize[t.output].width;
    const int index = t.output * kImagesPerOutput + t.image;
    RECT p = WindowRect(m.B_Image[t.output][t.image], basis, H);
    int lh = 0;
    GetLabelHeight(t.link, t.id, index, &lh);
    // The label height is taken off, so the alignment gets the height of the picture without its
    // label.
    AlignRectToHardware(t.link, t.id, &p, p.right - p.left, p.bottom - p.top - lh,
                        m.I_Style == 18 && m.B_SubType == 0xC0, m.B_GeometryFlags[index]);
    // An odd-numbered image on a 1680-wide output is held to the right edge, whatever the
    // alignment made of that side.
    if (m.I_Style == 18 && m.B_SubType == 0x40 && (t.image & 1) && W == 1680) p.right = 1680;
    SetImageRatesX(t.link, t.id, t.image, p, W, t.output);
}

// Four-window families send the rectangle with the trims, then the OSD position if asked, and stop
// there. The others send the label reserve and a mark for the Position dialog, and family 13 adds
// its meter when that is on. The window pointer may be null, in which case only the placement goes
// out.
void SendImagePosition(const FineTarget& t, int basis, bool withOSD) {
    tmodule& m = G_Module[t.link][t.id];
    timage& im = m.B_Image[t.output][t.image];
    RECT w{};
    ModuleRateToRect(t.link, t.id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, basis, m.B_OutputSize[t.output].height, &w);
    W_ImageWnd* wnd = G_pImageWnd[t.link][t.id][t.output][t.image];
    if (IsFourWindowFamily(m.I_Style)) {
        SendImagePlacement(t.link, t.id, t.output, t.image,
                           {w, RECT{im.TrimLeft(), im.TrimTop(), im.TrimRight(), im.TrimBottom()}});
        if (withOSD && wnd) wnd->SendOSDPosition(w);
        return;
    }
    SendImagePlacement(t.link, t.id, t.output, t.image,
                       {w, {}, LabelReserve(m, im), t.dialog == FineDialog::Position});
    if ((m.I_Style & 0x7F) == 13 && meter::IsMeterOn(im) == 1 && wnd) wnd->SendMeter(im.I_Meter.Bytes[0]);
}

// Applies the requested box and returns the one really stored, in output pixels, which may differ
// from the request. The size is limited first, then the position, and only then are the rates
// written, because the later rules read the rates and not r. The caller passes valid indexes,
// since they are used here unchecked.
RECT ApplyRectWithLimits(const FineTarget& t, RECT r, const FineSizeLimits& sizeLimits, FineApply apply) {
    const bool sizeApply = apply == FineApply::SizeDialog;
    tmodule& m = G_Module[t.link][t.id];
    timage& im = m.B_Image[t.output][t.image];
    const int family = m.I_Style & 0x7F, type = m.I_Style;
    const int W = m.B_OutputSize[t.output].width, H = m.B_OutputSize[t.output].height;
    W_ImageWnd* wnd = G_pImageWnd[t.link][t.id][t.output][t.image];
    // Size tracking stays off while the code below moves the window itself, and is switched on
    // again at the end.
    if (wnd) wnd->m_IsSizeTracking = 0;
    ClampImageRect(t.link, t.id, &r, W, H);
    // A canvas of no size (the main window minimised) takes its limits from the output.
    const SIZE canvas = CanvasSize(m, t.output);
    const bool noCanvas = canvas.cx <= 0 || canvas.cy <= 0;
    const int cw = noCanvas ? W : canvas.cx, ch = noCanvas ? H : canvas.cy;
    const bool labelOn = im.I_Flags & 1;

    int lr = 0;
    if (im.I_Flags != 0 && (family == 13 || family == 14 || family == 18))
        lr = Label5(G_LabelFontHeight, im.I_LabelSize & 15);
    if (m.B_HDBoard() == 1 || (!sizeApply && type == 18 && t.image != 4 && r.bottom - r.top > 600)) lr = 0;
    // Bit 7 of the border byte switches the margin off and the low six bits hold its width: 0x05
    // gives 5, 0x85 gives 0.
    const int margin15 = (im.I_Border & 0x80) ? 0 : im.I_Border & 0x3F;
    if (sizeApply && family == 15 && m.B_HDBoard() != 1 && labelOn &&
        ModuleOSDDate(t.link, t.id) >= kOSDLabelDate)
        lr = Label5(G_LabelFontHeight, im.I_LabelSize & 15) + margin15 +
             ((im.I_LabelSize & 0x80) ? 0 : im.I_LabelValues[0]);
    else if (family == 15 && m.B_HDBoard() != 1 && labelOn && (im.I_LabelSize & 0x80))
        lr = Label5(im.I_Flags == 1 ? G_LabelHeightPlain15 : G_LabelHeightExtras15, im.I_LabelSize & 15);
    // The least height that still holds the label, its extra value and the border. It stays 0 for
    // other families, and then the two tests against it change nothing.
    int mh = 0;
    if (family == 15 && labelOn && !(im.I_LabelSize & 0x80)) {
        const int marginMask = t.dialog == FineDialog::Size ? 0x3F : 0x7F;
        mh = Label5(G_LabelHeightPlain15, im.I_LabelSize & 15) + im.I_LabelValues[0] +
             ((im.I_Border & 0x80) ? 0 : im.I_Border & marginMask);
    }

    const tinputsize& lim = im.I_InputSize;
    // The record's limits count canvas pixels and are scaled to the output here. A limit of 480 on
    // a 960-pixel canvas becomes 960 on a 1920-pixel output. The divisors cannot be zero or
    // negative while the output size is positive, because of the noCanvas fallback.
    int maxW = lim.I_WD2 * W / cw, maxH = lim.I_HD2 * H / ch;
    const int minW = lim.I_MinWD * W / cw, minH = lim.I_MinHD * H / ch;
    if (type == 17 && G_ProductMode == 2) {
        maxW = W;
        maxH = H;
    }
    // Only the height limit comes from the caller here; the width limit stays the scaled one.
    if (t.dialog == FineDialog::Size) maxH = sizeLimits.maxHeight;

    // This label height is added to the minimum, while lr is added to the maximum. An image with a
    // locked aspect gets none.
    int lm = 0;
    if (!(im.I_AspectMode & 0x80) && labelOn) {
        if (family == 13 || family == 14 || family == 18) lm = Label5(G_LabelFontHeight, im.I_LabelSize & 15);
        if (family == 15 && (im.I_LabelSize & 0x80))
            lm = Label5(ModuleOSDDate(t.link, t.id) >= kOSDLabelDate ? G_LabelFontHeight
                                                                     : G_LabelHeightTableOld,
                        im.I_LabelSize & 15);
    }

    // Both sizes are taken once, before any edge moves. If a box meets the maximum and the minimum
    // test together, the minimum is applied last and wins.
    const int h = r.bottom - r.top, w = r.right - r.left;
    if (h >= lr + maxH) r.bottom = r.top + lr + maxH;
    if (h <= lm + minH) r.bottom = r.top + lm + minH;
    if (w >= maxW) r.right = r.left + maxW;
    if (w <= minW) r.right = r.left + minW;
    // The Size dialog's own apply holds the label minimum before moving the box up inside the output.
    if (sizeApply && r.bottom - r.top <= mh) r.bottom = r.top + mh;
    if (r.bottom > H) {
        // Moves the box up with its height unchanged: 500 to 1100 on a 1080-line output becomes
        // 480 to 1080.
        r.top = H - (r.bottom - r.top);
        r.bottom = H;
    }
    if (!sizeApply && r.bottom - r.top <= mh) r.bottom = r.top + mh;
    SetImageRates(t.link, t.id, t.image, r.left, r.top, r.right, r.bottom, W, H, t.output);

    const bool fourWindow = IsFourWindowFamily(m.I_Style);
    // Used as it stands when the image window or its parent does not exist.
    RECT client{0, 0, cw, ch};
    if (wnd && wnd->GetParent()) wnd->GetParent()->GetClientRect(&client);
    if (!fourWindow) {
        RECT p = WindowRect(im, W, H);
        if (m.B_HDBoard() == 0 && HalfSizeFlag(m, t.link, t.id) && family != 18) {
            // The fine dialogs size a box from its top left: the half limit moves the right and bottom edges.
            LimitRectToHalf(1, W, H, &p);
            SetImageRates(t.link, t.id, t.image, p.left, p.top, p.right, p.bottom, W, H, t.output);
        }
        // Follows the half limit, which may have moved the right edge off an aligned position.
        AlignImageXRates(t, W);
        if (im.I_AspectMode & 0x80) {
            FitImageToAspect(t.link, t.id, t.image, im.I_AspectX, im.I_AspectY, client.left, client.top,
                             client.right, client.bottom, t.output);
            // The aspect fit rewrites the rates, so the alignment has to be repeated, this time on
            // the basis width of the output mode.
            AlignImageXRates(t, FineBasisWidth(t));
        }
    } else if (im.I_AspectMode & 0x80) {
        FitImageToAspectScaled(t.link, t.id, t.image, im.I_AspectX, im.I_AspectY, 0, 0, W, H, t.output);
    }

    NarrowOldHDWindow(t, W, H, SIZE{cw, ch});
    if (wnd && !noCanvas) {
        wnd->MoveWindow(WindowRect(im, cw, ch), TRUE);
        wnd->UpdateOutputWindows(t.link, t.id);
    }
    // The Size dialog's own apply sends the full placement.
    FineTarget send = t;
    // A copy is changed, since t belongs to the caller. Position is the value that sets the mark
    // in SendImagePosition.
    if (sizeApply) send.dialog = FineDialog::Position;
    SendImagePosition(send, W, true);
    // Measured from the record after all the rules, so the dialog can show the size that was kept.
    const RECT shown = WindowRect(im, W, H);
    if (wnd) {
        wnd->Invalidate(TRUE);
        wnd->m_IsSizeTracking = 1;
        if (family != 17 && family != 18 && !noCanvas) wnd->CommitOutputGeometry();
        wnd->m_DragHandle = 0;
    }
    return shown;
}
