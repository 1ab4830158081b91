/*
 * Runs one input through the BMP reader and feeds what comes out to the writer, the quantiser and
 * the depth reduction. Refused and oversized inputs return 0 early, while a broken expectation
 * calls abort, so that a fuzz driver sees a crash.
 */
#include "fuzz_bmp_reader.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "moduledb/bitmap/bitmap_image.h"
#include "moduledb/bitmap/octree_quantizer.h"

// Decodes the input; a decoded image is written, read back, quantised and reduced when it is small.
int FuzzBmpReader(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so reading past it is caught.
    std::vector<uint8_t> input(data, data + size);
    std::FILE* f = fmemopen(input.empty() ? nullptr : input.data(), input.size(), "rb");
    if (!f) return 0;
    CBmpImage image;
    const bool ok = image.ReadStream(f, 0);
    std::fclose(f);
    // A failed read must leave the image invalid, and a successful one valid.
    if (ok != image.IsValid()) std::abort();
    if (!ok) return 0;
    const int w = image.GetWidth(), h = image.GetHeight();
    if (w < 1 || h < 1 || w > kBmpMaxDimension || h > kBmpMaxDimension) std::abort();
    image.ReadColor(0, 0);
    image.ReadColor(w - 1, h - 1);
    if (static_cast<long>(w) * h > 4096) return 0;

    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    if (!out) return 0;
    if (!image.WriteStream(out, 0)) std::abort();
    // Closing comes first: open_memstream guarantees buffer and length only after a flush or
    // close.
    std::fclose(out);
    std::FILE* back = fmemopen(buffer, length, "rb");
    CBmpImage again;
    if (!back || !again.ReadStream(back, 0)) std::abort();
    std::fclose(back);
    std::free(buffer);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (again.ReadColor(x, y) != image.ReadColor(x, y)) std::abort();

    COctreeQuantizer quantizer(16, 5);
    if (!quantizer.AddImageColors(image.GetDib())) std::abort();
    RGBQUAD palette[256] = {};
    quantizer.BuildPalette(palette);
    // A 1-bit image is left out because 4 bits would be a deeper target.
    if (image.GetBitCount() >= 4) image.ReduceColorDepth(4, true, palette, 16);
    return 0;
}
