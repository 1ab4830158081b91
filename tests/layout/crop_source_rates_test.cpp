// The crop source of an image slot stored as rates of the area it was measured in.
#include <gtest/gtest.h>

#include "layout/crop_source_rates.h"
#include "moduledb/tables/module_table.h"

namespace crop_source_rates_tests {

namespace {

// Runs SetCropSourceRates on a cleared module table and reads the image record back: a flat slot
// number picks output and image, and pixel edges are divided by the width and height of the area
// they were measured in. The second test pins inputs that must leave the record alone.
constexpr int kLink = 1;

TEST(CropSourceRates, StoresTheSlotOfOutputAndImage) {
    ClearModuleTable();
    // The slot is output * kImagesPerOutput + image. 20 / 200 and 10 / 100 give 0.1, 120 / 200 and
    // 60 / 100 give 0.6.
    SetCropSourceRates(kLink, 3, 2 * kImagesPerOutput + 5, 20, 10, 120, 60, 200, 100);
    const timage& im = G_Module[kLink][3].B_Image[2][5];
    EXPECT_DOUBLE_EQ(im.I_CropSourceLeftRate, 0.1);
    EXPECT_DOUBLE_EQ(im.I_CropSourceTopRate, 0.1);
    EXPECT_DOUBLE_EQ(im.I_CropSourceRightRate, 0.6);
    EXPECT_DOUBLE_EQ(im.I_CropSourceBottomRate, 0.6);
    EXPECT_DOUBLE_EQ(G_Module[kLink][3].B_Image[0][5].I_CropSourceRightRate, 0.0) << "output 0 untouched";
}

TEST(CropSourceRates, AnEmptyAreaOrASlotOutsideTheTableChangesNothing) {
    ClearModuleTable();
    timage& im = G_Module[kLink][0].B_Image[0][1];
    // The seed of 1 exposes a write, because 10 / 100 would store 0.1.
    im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
    SetCropSourceRates(kLink, 0, 1, 0, 0, 10, 10, 0, 100);
    SetCropSourceRates(kLink, 0, 1, 0, 0, 10, 10, 100, 0);
    SetCropSourceRates(kLink, 0, kOutputs * kImagesPerOutput, 0, 0, 10, 10, 100, 100);
    SetCropSourceRates(kLink, 0, -1, 0, 0, 10, 10, 100, 100);
    SetCropSourceRates(kLinkSlots, 0, 1, 0, 0, 10, 10, 100, 100);
    EXPECT_DOUBLE_EQ(im.I_CropSourceRightRate, 1.0);
    EXPECT_DOUBLE_EQ(im.I_CropSourceBottomRate, 1.0);
}

} // namespace

} // namespace crop_source_rates_tests
