// The image's audio meters on the module: the 8000-line command with the record's meter values, or the
// older command with the meters placed in output pixels beside or inside the window by layout 0-6.
#include <algorithm>

#include "imagewnd/image_wnd.h"
#include "imagewnd/meter_8000_send.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/meter_fields.h"

namespace {

// The external meter board without meters of its own (the options that grey Meter12).
bool MeterBoardWithoutMeters(const tmodule& m) {
    return I_MeterFlag1(m) == 0 && (I_MeterFlag3(m) == 1 || I_MeterFlag4(m) == 1);
}

// Bit 7 of the border byte makes the width 0; otherwise the low six bits give 0 to 63 pixels. So
// 0x05 gives 5 and 0x85 gives 0.
int BorderPixels(const timage& im) {
    return (im.I_Border & 0x80) ? 0 : im.I_Border & 0x3F;
}

struct MeterX {
    int x1, x2;
};

// The two horizontal meter positions, relative to the area's left edge; false for a layout past 6.
bool LayoutPositions(int layout, const RECT& area, int w, int b, int posX, MeterX* out) {
    const int inner = area.right - area.left;
    switch (layout) {
    case 0: {
        // posX is a percentage of the area's width. The result is first held back so that both
        // meters and the right border fit, then held to the left border, which wins in a narrow
        // area. With inner 640, w 20, b 4 and posX 100, 640 is cut to 596 and x2 becomes 616.
        const int x1 = std::max(std::min(posX * inner / 100, inner - 2 * w - b), b);
        *out = {x1, x1 + w};
        return true;
    }
    // Layouts 1 and 6 place meters left of the area, so their positions are negative, and the
    // border is not counted.
    case 1:
        *out = {-2 * w, -w};
        return true;
    case 2:
        *out = {inner, inner + w};
        return true;
    case 3:
        *out = {b, b + w};
        return true;
    case 4:
        *out = {inner - 2 * w - b, inner - w - b};
        return true;
    case 5:
        *out = {b, inner - w - b};
        return true;
    case 6:
        *out = {-w, inner};
        return true;
    default:
        return false;
    }
}

} // namespace

// Returns 0 without sending when meters are disabled, there is no device IO, the image takes no
// meters or the layout is unknown; otherwise it returns the result of the command.
int W_ImageWnd::SendMeter(int layout) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    if (I_MetersEnabled(m) == 0 || NoDeviceIO()) return 0;
    const int family = m.I_Style & 0x7F;
    if (family == 13 && MeterBoardWithoutMeters(m)) return 0;
    if (m.I_Style == 18 && m_Image == 4) return 0;
    CZOL_Net& net = G_ZOLNet[m_Link];
    const auto on = static_cast<char>(meter::IsMeterOn(im));

    // These modules get the record's values as stored: the layout argument has no effect and the
    // stored offset is not rewritten.
    if (G_ProductMode == 2 || G_ProductMode == 3 || family == 15)
        return SendMeter8000(m_Link, m_ModuleID, m_Image, StoredMeter8000Values(m, im, m_Output));
    if (m.I_Style == 18)
        return net.RUV_SetMeter_8000(m_ModuleID, m_Image, meter::Level0VU(im), 0, meter::Width8000(im), 0, on,
                                     0, 0, 0, static_cast<char>(meter::OstrellBallistics(im)),
                                     meter::OstrellGroup(im), meter::OstrellChannel(im), 0, 0);

    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    const bool fullScreen = m.B_FullScreen[0] == 1;
    RECT area{};
    if (fullScreen) {
        // A 1392 x 1050 output counts as 1400 wide, so layout 2 puts its first meter at 1400.
        area.right = W == 1392 && H == 1050 ? 1400 : W;
        area.bottom = H;
    } else {
        ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate,
                         im.I_CropGoalRightRate, im.I_CropGoalBottomRate, W, H, &area);
    }
    const int w = meter::Width(im), b = BorderPixels(im);
    MeterX x{};
    // An unknown layout leaves before the offset is stored, so it changes neither the record nor
    // the module.
    if (!LayoutPositions(layout, area, w, b, meter::PosX(im), &x)) return 0;
    // Both positions share one int, x1 in the low 16 bits and x2 in the high ones. The mask keeps
    // the sign bits of a negative x1 out of x2's half: -40 and -20 are stored as 0xFFECFFD8.
    meter::Offset(im) =
        static_cast<int>((static_cast<unsigned>(x.x1) & 0xFFFFu) | (static_cast<unsigned>(x.x2) << 16));

    const int height = area.bottom - area.top;
    // An area less than 40 pixels high ends 3 pixels earlier: top 100 and bottom 130 give 127.
    const int lower = height < 40 ? area.bottom - 3 : area.bottom;
    int vertical = meter::Meter1PosYPx(im);
    if (W == 1280 && H == 1024 && !fullScreen) {
        int label = 0;
        // The label height is asked for by an image index that runs on across the outputs.
        GetLabelHeight(m_Link, m_ModuleID, m_Output * kImagesPerOutput + m_Image, &label);
        if (height - label <= 291 || area.right - area.left < 337) {
            // The meters end above line 460 less the border.
            const int limit = 460 - b - meter::HeightPx(im) - area.top;
            // The limit can only lower the stored position. With border 4, meter height 200 and
            // area top 100 it is 156; a negative limit counts as 0.
            vertical = std::min(vertical, std::max(limit, 0));
        }
    }
    // The lowest bit of the channel set picks the pair: bytes 0 and 1, or bytes 2 and 3.
    const BYTE* pair = meter::Channels(im) + 2 * (meter::ChannelSet(im) & 1);
    return net.RUV_SetMeter(m_ModuleID, m_Image, meter::ZeroVU(im), meter::Source(im), 0, pair[0], pair[1],
                            static_cast<unsigned char>(w), vertical, x.x1, area.top + b, lower, x.x2 + b, on);
}
