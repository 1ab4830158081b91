// The crop band commit (the band becomes the crop source and the window shrinks to it) and the pan
// of the picture inside its window.
#include <algorithm>

#include "commit_scope.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/mouse/mouse_support.h"
#include "imagewnd/stacking/stacking_support.h"
#include "layout/crop_source_rates.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"

namespace {

// The two rectangles that are sent together: which part of the input is shown, and where on the
// output it appears.
struct tplacement {
    RECT source, window;
};

// The crop source in input pixels (the 1366 map for the four-window family and type 17) and the
// window in output pixels.
tplacement PlacementOf(int link, int id, const tmodule& m, const timage& im, int W, int H) {
    // Both rectangles come from stored rates, so the crop source and the goal must be stored
    // before this is called.
    tplacement p{};
    if (IsFourWindowFamily(m.I_Style) || m.I_Style == 17)
        ModuleRateToRect1366(link, id, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                             im.I_CropSourceRightRate, im.I_CropSourceBottomRate, W, H, &p.source);
    else
        ModuleRateToRect(link, id, im.I_CropSourceLeftRate, im.I_CropSourceTopRate, im.I_CropSourceRightRate,
                         im.I_CropSourceBottomRate, W, H, &p.source);
    ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, W, H, &p.window);
    return p;
}

// Output size, offsets and input area are read from the module's record here, so a caller supplies
// just the placement and the raise flag. The crop commit passes 1 for it and the pan passes 0.
void SendPosCrop(int link, int id, int out, int image, const tplacement& p, char raise) {
    const tmodule& m = G_Module[link][id];
    const timage& im = m.B_Image[out][image];
    const int* off = m.B_InputOffset[out];
    G_ZOLNet[link].PLOX_Set_PosCrop(
        id, image, m.B_VideoStandard[0], POINT{m.B_OutputSize[out].width, m.B_OutputSize[out].height},
        p.source, p.window, RECT{off[0], off[1], off[2], off[3]},
        RECT{im.I_InputArea[0], im.I_InputArea[1], im.I_InputArea[2], im.I_InputArea[3]}, raise);
}

} // namespace

// Two sets of rates change in turn: the band becomes the crop source, the window shrinks to the
// band, and the goal is then taken from the shrunken window. The module's placement is built after
// both, so source and window match.
void W_ImageWnd::CommitCropBand() {
    CommitScope scope(*this);
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    const int type = m.I_Style, family = type & 0x7F;
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    Sleep(50);
    m_IsCropMode = 0;
    m_IsBanding = 0;
    // Read before the window is moved: the band's points are relative to this rectangle, and its
    // size is the scale for the crop source.
    const RECT wr = CanvasRectOfWindow();
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    tcropband band{};
    const bool crop = FitCropBand(m_BandStart, m_BandEnd, w, h, W, H, &band);
    // The clean-up of both ways out. It zeroes the band's points, so it must not run before
    // FitCropBand has turned them into `band`.
    const auto endBand = [&] {
        Invalidate(TRUE);
        m_BandStart = m_BandEnd = POINT{};
        m_IsCropWnd = 0;
        m.B_QuickCropMode = 0;
        if (m_pParent && m_pParent->m_pOption) m_pParent->m_pOption->m_CropFlag = 0;
    };
    if (!crop) { // a window too small for the frame allowance, or an output without a size
        endBand();
        return;
    }
    SetCropSourceRates(m_Link, m_ModuleID, m_ImageSlot, band.start.x, band.start.y, band.end.x, band.end.y, w,
                       h);
    // The band's corner is added to the old window corner, so the selected picture stays in place:
    // a window at left 200 with a band from 50 to 250 becomes a window at 250, 200 wide.
    MoveWindow(wr.left + band.start.x, wr.top + band.start.y, band.end.x - band.start.x,
               band.end.y - band.start.y, TRUE);
    UpdateOutputWindows(m_Link, m_ModuleID);
    const SIZE canvas = CanvasExtent();
    // Read a second time because the window has just moved; wr would store the goal of the
    // uncropped window.
    const RECT r = CanvasRectOfWindow();
    SetImageRates(m_Link, m_ModuleID, m_Image, r.left, r.top, r.right, r.bottom, canvas.cx, canvas.cy,
                  m_Output);
    const tplacement p = PlacementOf(m_Link, m_ModuleID, m, im, W, H);
    if (im.I_Flags & 1) SendOSDPosition(p.window);
    endBand();
    if (family != 15) RefreshLabelPlacement(0);

    if (!(m_pParent && m_pParent->m_NoDeviceIO)) {
        // Type 17 has a crop command of its own that takes the source rectangle alone; the others
        // get source and window in one command.
        if (type == 17)
            G_ZOLNet[m_Link].ZOL_8000_Crop(m_ModuleID, m_Image, p.source,
                                           static_cast<unsigned char>(im.I_IsCrop));
        else
            SendPosCrop(m_Link, m_ModuleID, m_Output, m_Image, p, 1);
        if (family != 17) SendOSDText(m_Link, m_ModuleID, m_Image);
    }
    const int group = OutputGroup(m, m_Output);
    const bool toBack = GroupFullScreenToBack(group);
    if (toBack)
        BringToTop(0);
    else
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
    if (family != 17 && family != 18) CommitOutputGeometry();
    m_IsSizeTracking = 1;
    Invalidate(TRUE);
    // Done last, after this output's own restacking: each group member showing an image full
    // screen has that image's window raised in layer order. The image number is checked before it
    // indexes the window table.
    if (toBack)
        ForEachGroupMember(group, [](int link, int id, int sid) {
            const tmodule& g = G_Module[link][id];
            const int image = g.B_FullScreenImage[sid];
            if (g.B_FullScreen[sid] == 1 && image >= 0 && image < kImagesPerOutput)
                if (W_ImageWnd* fs = G_pImageWnd[link][id][sid][image]) fs->RaiseInLayerOrder(0);
        });
}

// Shifts the crop source by the distance from m_PanStart and leaves the goal rates alone, so the
// window keeps its place while the picture moves inside it.
void W_ImageWnd::PanCrop(int x, int y) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    const int dx = x - m_PanStart.x, dy = y - m_PanStart.y;
    RECT c{};
    GetClientRect(&c);
    const int cw = c.right, ch = c.bottom;
    const bool noIO = m_pParent && m_pParent->m_NoDeviceIO;
    CZOL_Net& net = G_ZOLNet[m_Link];
    // In this mode the source rates are handled as whole numbers: they are cast to LONG, panned
    // and written straight back, without the pixel maps used below. Fractions are lost in the
    // cast.
    if (G_ProductMode == 3) {
        const RECT s{static_cast<LONG>(im.I_CropSourceLeftRate), static_cast<LONG>(im.I_CropSourceTopRate),
                     static_cast<LONG>(im.I_CropSourceRightRate),
                     static_cast<LONG>(im.I_CropSourceBottomRate)};
        const RECT n = PanSourceRate(s, dx, dy, cw, ch);
        im.I_CropSourceLeftRate = n.left;
        im.I_CropSourceTopRate = n.top;
        im.I_CropSourceRightRate = n.right;
        im.I_CropSourceBottomRate = n.bottom;
        // Sent to the window's own module on its own link.
        if (!noIO)
            net.ZOL_8000_Crop(m_ModuleID, m_Image, n, static_cast<unsigned char>(m.B_Image[0][0].I_IsCrop));
        return;
    }
    // A client area without a size gives no scale for turning pixels into rates.
    if (cw <= 0 || ch <= 0) return;
    RECT s{};
    // The source is mapped to the client size so that it has the same unit as dx and dy: on a
    // client 400 wide, a source from 0.25 to 0.75 is 100 to 300, and a drag counts in those
    // pixels.
    ModuleRateToRect(m_Link, m_ModuleID, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                     im.I_CropSourceRightRate, im.I_CropSourceBottomRate, cw, ch, &s);
    const RECT n = PanSourceRect(s, dx, dy, cw, ch);
    SetCropSourceRates(m_Link, m_ModuleID, m_ImageSlot, n.left, n.top, n.right, n.bottom, cw, ch);
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    // Built again from the rates just stored, at output size; n is in client pixels and can't be
    // sent.
    tplacement p{};
    ModuleRateToRect1366(m_Link, m_ModuleID, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                         im.I_CropSourceRightRate, im.I_CropSourceBottomRate, W, H, &p.source);
    ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, W, H, &p.window);
    if (!noIO) {
        if (m.I_Style == 17)
            net.ZOL_8000_Crop(m_ModuleID, m_Image, p.source, static_cast<unsigned char>(im.I_IsCrop));
        else
            SendPosCrop(m_Link, m_ModuleID, m_Output, m_Image, p, 0);
    }
    if (GroupFullScreenToBack(OutputGroup(m, m_Output)))
        BringToTop(0);
    else
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
    if (!m.I_IsSplitScreenLayout() && !m.I_IsVgaRouterLayout() && !m.I_IsFullScreenLayout())
        SendOwnOSDPosition();
    Redraw();
}
