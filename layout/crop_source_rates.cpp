// The crop source rates of an image.
#include "layout/crop_source_rates.h"

#include "moduledb/tables/module_table.h"

void SetCropSourceRates(int link, int ID, int imageIndex, int left, int top, int right, int bottom, int W,
                        int H) {
    if (link < 0 || link >= kLinkSlots || ID < 0 || ID >= kModuleIDs) return;
    if (imageIndex < 0 || imageIndex >= kOutputs * kImagesPerOutput || W <= 0 || H <= 0) return;
    timage& im = G_Module[link][ID].B_Image[imageIndex / kImagesPerOutput][imageIndex % kImagesPerOutput];
    im.I_CropSourceLeftRate = static_cast<double>(left) / W;
    im.I_CropSourceTopRate = static_cast<double>(top) / H;
    im.I_CropSourceRightRate = static_cast<double>(right) / W;
    im.I_CropSourceBottomRate = static_cast<double>(bottom) / H;
}
