// The clock face's colour reduction on its worker thread (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "moduledb/bitmap/octree_quantizer.h"
#include "osd/clock_reduction.h"

namespace clock_reduction_tests {

namespace {

// The colours depend on x and y alone, so two calls with the same n give identical images.
void Face(CBmpImage& image, int n) {
    image.Allocate(n, n, 24);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            image.WriteColor(x, y,
                             DWORD((x * 5) & 255) << 16 | DWORD((y * 3) & 255) << 8 | DWORD((x ^ y) & 255));
}

} // namespace

TEST(ClockReduction, TheWorkerReducesWhileTheCallerOnlyWaitsAndTheResultIsTheSameAsInline) {
    CBmpImage image, inline_;
    Face(image, 192);
    Face(inline_, 192);
    // One palette serves both images, so any difference between them comes from the reduction
    // itself.
    COctreeQuantizer quantizer(256, 7);
    ASSERT_TRUE(quantizer.AddImageColors(image.GetDib()));
    RGBQUAD palette[256] = {};
    quantizer.BuildPalette(palette);
    std::vector<int> seen;
    // seen has no lock, which relies on the callback running on the waiting thread.
    const bool reduced = ReduceOnWorker(image, palette, [&](int progress) {
        seen.push_back(progress);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    ASSERT_TRUE(reduced);
    ASSERT_FALSE(seen.empty());
    // Progress stays within 0 to 99 and may repeat but never fall.
    for (std::size_t k = 0; k < seen.size(); ++k) {
        EXPECT_GE(seen[k], 0);
        EXPECT_LE(seen[k], 99);
        if (k > 0) {
            EXPECT_GE(seen[k], seen[k - 1]);
        }
    }
    ASSERT_TRUE(inline_.ReduceColorDepth(8, true, palette, 256));
    ASSERT_EQ(image.GetBitCount(), 8);
    // Must hold before the memcmp, which reads this many bytes from both images.
    ASSERT_EQ(image.GetHeader().biSizeImage, inline_.GetHeader().biSizeImage);
    EXPECT_EQ(std::memcmp(image.GetBits(), inline_.GetBits(), image.GetHeader().biSizeImage), 0);
}

TEST(ClockReduction, AnImageThatCannotBeReducedEndsTheWaitWithFalse) {
    CBmpImage image;
    image.Allocate(8, 8, 1); // fewer bits than the reduction's
    RGBQUAD palette[256] = {};
    int waits = 0;
    // A failed reduction must also end the wait, or this call would never return. The image keeps
    // its 1-bit format.
    EXPECT_FALSE(ReduceOnWorker(image, palette, [&](int) { ++waits; }));
    EXPECT_EQ(image.GetBitCount(), 1);
}

} // namespace clock_reduction_tests
