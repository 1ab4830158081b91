/*
 * Stores a crop rectangle on an image record as fractions of the source size, and copies
 * rectangles through pointers that may be null.
 */
#include "layout/crop_source_rates.h"

#include "moduledb/tables/globals.h"

void SetCropSourceRates(int link, int module, int imageSlot, int left, int top, int right, int bottom,
                        int width, int height) {
    if (link < 0 || link >= kLinkSlots || module < 0 || module >= kModuleIDs || imageSlot < 0 ||
        imageSlot >= kOutputs * kImagesPerOutput || width <= 0 || height <= 0)
        return;
    timage& im = G_Module[link][module].B_Image[imageSlot / kImagesPerOutput][imageSlot % kImagesPerOutput];
    // The cast comes before the division to keep the fraction: 480 of 1920 gives 0.25, not integer
    // 0.
    im.I_CropSourceLeftRate = static_cast<double>(left) / width;
    im.I_CropSourceTopRate = static_cast<double>(top) / height;
    im.I_CropSourceRightRate = static_cast<double>(right) / width;
    im.I_CropSourceBottomRate = static_cast<double>(bottom) / height;
}

RECT* RectAssign(RECT* target, const RECT* source) {
    if (target && source) *target = *source;
    return target;
}
