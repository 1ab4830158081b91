// One image's placement to its module.
#include "imagewnd/image_placement_send.h"

#include "imagewnd/image_canvas.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

// Sends one image's window and source crop to its module. The window comes from the caller in
// output pixels, while the crop is worked out here from the stored source rates. Four-window
// families take a single PLOX_Set_PosCrop; the others get the display value first and then the
// video position.
int SendImagePlacement(int link, int id, int output, int image, const PlacementSend& send) {
    tmodule& m = G_Module[link][id];
    const timage& im = m.B_Image[output][image];
    const int W = m.B_OutputSize[output].width, H = m.B_OutputSize[output].height;
    CZOL_Net& net = G_ZOLNet[link];
    const RECT& d = send.window;
    if (IsFourWindowFamily(m.I_Style)) {
        RECT crop{};
        ModuleRateToRect1366(link, id, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                             im.I_CropSourceRightRate, im.I_CropSourceBottomRate, W, H, &crop);
        const int* off = m.B_InputOffset[output];
        return net.PLOX_Set_PosCrop(id, image, m.B_VideoStandard[0], POINT{W, H}, crop, d,
                                    RECT{off[0], off[1], off[2], off[3]}, send.sourceOffsets, send.raise);
    }
    int result = net.RUV_Insidevari(id, image, 2, im.I_DisplayValue);
    // With videoPos off, the display value is the whole command and its result is returned;
    // otherwise the position's result replaces it.
    if (!send.videoPos) return result;
    RECT crop{};
    ModuleRateToRect(link, id, im.I_CropSourceLeftRate, im.I_CropSourceTopRate, im.I_CropSourceRightRate,
                     im.I_CropSourceBottomRate, W, H, &crop);
    const int* off = m.B_InputOffset[0];
    // A stored mode outside the table sends 0 instead of reading past the array.
    const int mode = m.B_OutputMode[output] >= 0 && m.B_OutputMode[output] < kOutputModeCount
                         ? G_OutputModeCode[m.B_OutputMode[output]]
                         : 0;
    // The reserve moves just the bottom edge sent: bottom 600 with reserve 20 goes out as 580.
    return net.Tessel_Set_VideoPos(id, image, m.B_VideoStandard[output], mode, d.left, d.top, d.right,
                                   d.bottom - send.labelReserve, off[0], off[1], off[2], off[3], 0, crop.left,
                                   crop.top, crop.right, crop.bottom, static_cast<unsigned char>(output),
                                   im.I_SDAspect, im.I_HDAspect, send.aspectPass, im.PCAspectPair());
}
