// The PLOX family's OSD text source (the image's own lines, or a Marcato's routed source) and the
// OSD position sent after a geometry change.
#include <algorithm>

#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"

namespace {

// Finds where the OSD lines of families 8, 9 and 11 come from and turns their grid cell into
// output pixels. OSDSourceOf asks RoutedSource first and falls back to the image's own lines;
// OSDOffset converts the result against the window rectangle. SendOSDPosition refreshes the label,
// sends the position and then has SendOSDText fit and send the lines.
constexpr int kRouterSources = 10;
constexpr int kGridCells = 10;

bool OsdFamily(const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    return family == 8 || family == 9 || family == 11;
}

} // namespace

int RoutedSource(const tmodule& m, int output, int image) {
    if ((m.I_Style & 0x7F) != 11 || output < 0 || output >= kOutputs || image < 0 ||
        image >= kImagesPerOutput)
        return -1;
    // Even images show their own VGA input, odd ones a fixed source behind the first eight: image
    // 1 gives 8, image 3 gives 9, and image 5 would give 10, which is out of range and becomes -1.
    const int source = image % 2 == 0 ? m.B_Image[output][image].I_VgaInput : image / 2 + 8;
    return source >= 0 && source < kRouterSources ? source : -1;
}

OSDSource OSDSourceOf(const tmodule& m, int output, int image) {
    OSDSource s{};
    const int routed = RoutedSource(m, output, image);
    if (routed >= 0) {
        for (int k = 0; k < 4; ++k)
            s.lines[k] = m.RouterSourceOSD[routed][k];
        s.column = m.RouterOSDx[routed];
        s.row = m.RouterOSDy[routed];
        s.sizeCode = m.RouterOSDSize[routed];
        s.colour1 = m.RouterOSDFontColor[routed];
        s.colour2 = m.RouterOSDFontBackGroundColor[routed];
        // Tells SendOSDText to fit this copy and leave the image's stored lines alone.
        s.routed = true;
        return s;
    }
    const timage& im = m.B_Image[output][image];
    for (int k = 0; k < 4; ++k)
        s.lines[k] = im.OSDString[k];
    s.column = im.I_LabelValues[0];
    s.row = im.I_LabelValues[1];
    s.sizeCode = im.I_LabelSize;
    // For these families the two I_LabelPos values are the text and background colour arguments,
    // whereas the label families send I_LabelPos[0] as a position.
    s.colour1 = im.I_LabelPos[0];
    s.colour2 = im.I_LabelPos[1];
    return s;
}

// The text's cell on the window's 10 x 10 grid, in output pixels from the window's top-left corner;
// cells of a tenth of the window, as the library's grid form places the text.
POINT OSDOffset(const OSDSource& s, const RECT& r) {
    const int column = std::clamp(s.column, 0, kGridCells - 1), row = std::clamp(s.row, 0, kGridCells - 1);
    // The tenth is cut to whole pixels before it is multiplied: a width of 645 gives cells of 64,
    // so column 3 starts at 192.
    return POINT{column * static_cast<int>((r.right - r.left) * 0.1),
                 row * static_cast<int>((r.bottom - r.top) * 0.1)};
}

void W_ImageWnd::SendOSDPosition(RECT rect) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    bool toBack = false;
    for (int k = 0; k < std::min<int>(m.B_ImageCount[m_Output], kImagesPerOutput); ++k)
        toBack = toBack || m.B_Image[m_Output][k].I_ToBack != 0;
    // A label already marked dirty is not refreshed again; RefreshLabelPlacement sets that mark
    // itself. An output in full screen with an image sent to the back is skipped as well.
    if (!(m.B_FullScreen[m_Output] == 1 && toBack) && im.I_LabelDirty != 1) RefreshLabelPlacement(0);
    if (family == 13 || family == 15 || family == 16 || m.I_Style == 17 || m.I_Style == 18) return;
    if (!OsdFamily(m) || !(im.I_Flags & 1)) return;
    const POINT d = OSDOffset(OSDSourceOf(m, m_Output, m_Image), rect);
    if (!NoDeviceIO()) {
        const int* origin = m.B_InputOffset[m_Output];
        // The horizontal input offset counts double and the vertical one once. LayoutOSDLines uses
        // the same sum, and the two must agree or the text would jump between a move and a resend.
        G_ZOLNet[m_Link].PLOX_Set_OSDPos1(m_ModuleID, m_Image, rect.left + 2 * origin[0] + d.x,
                                          rect.top + origin[1] + d.y);
    }
    SendOSDText(m_Link, m_ModuleID, m_Image);
}

void W_ImageWnd::SendOwnOSDPosition() {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    RECT r{};
    ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, m.B_OutputSize[m_Output].width, m.B_OutputSize[m_Output].height,
                     &r);
    SendOSDPosition(r);
}
