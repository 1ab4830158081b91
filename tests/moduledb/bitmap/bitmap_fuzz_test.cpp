// A bounded replay of the BMP reader fuzz target: mutated files of every depth and compression.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <random>

#include "fuzz_bmp_reader.h"
#include "moduledb/bitmap/bitmap_image.h"

namespace bitmap_fuzz_tests {

namespace {

std::vector<uint8_t> Encode(CBmpImage& image) {
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    image.WriteStream(out, 0);
    std::fclose(out);
    std::vector<uint8_t> bytes(buffer, buffer + length);
    std::free(buffer);
    return bytes;
}

// A reader between two guard blocks.
struct GuardedImage {
    std::array<uint8_t, 64> before;
    CBmpImage image;
    std::array<uint8_t, 64> after;
};

// Decodes bytes: the pixel count of a decoded image, 0 when refused, -1 when the reader's answer and
// its state disagree, the size is out of bounds or the reader wrote outside its object.
long Decode(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> input = bytes; // exactly the input's size
    std::FILE* f = fmemopen(input.empty() ? nullptr : input.data(), input.size(), "rb");
    if (!f) return 0;
    auto g = std::make_unique<GuardedImage>();
    g->before.fill(0xA5);
    g->after.fill(0xA5);
    const bool ok = g->image.ReadStream(f, 0);
    std::fclose(f);
    auto intact = [](const std::array<uint8_t, 64>& a) {
        return std::all_of(a.begin(), a.end(), [](uint8_t b) { return b == 0xA5; });
    };
    if (!intact(g->before) || !intact(g->after) || ok != g->image.IsValid()) return -1;
    if (!ok) return 0;
    const long w = g->image.GetWidth(), h = g->image.GetHeight();
    if (w < 1 || h < 1 || w > kBmpMaxDimension || h > kBmpMaxDimension) return -1;
    return w * h;
}

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (int bits : {1, 4, 8, 24}) {
        CBmpImage image;
        image.Allocate(7, 5, bits);
        image.SetStandardPalette();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                image.WriteColor(x, y, static_cast<DWORD>(x * 0x332211 + y * 0x112233));
        seeds.push_back(Encode(image));
    }
    // RLE8 and RLE4 bodies, 16 and 32 bits, and a core header, built on the 8-bit seed.
    std::vector<uint8_t> rle = seeds[2];
    rle[30] = 1;
    rle.resize(14 + 40 + 1024);
    for (uint8_t b : {3, 5, 0, 3, 1, 2, 3, 0, 0, 2, 1, 1, 0, 0, 4, 9, 0, 1})
        rle.push_back(b);
    seeds.push_back(rle);
    std::vector<uint8_t> rle4 = seeds[1];
    rle4[30] = 2;
    rle4.resize(14 + 40 + 64);
    for (uint8_t b : {5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 1, 1, 2, 0x77, 0, 1})
        rle4.push_back(b);
    seeds.push_back(rle4);
    std::vector<uint8_t> deep = seeds[3];
    deep[28] = 16;
    seeds.push_back(deep);
    deep[28] = 32;
    deep[30] = 3;
    seeds.push_back(deep);
    std::vector<uint8_t> core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0,   32,  0,   0,    0, 12, 0, 0,    0, 2, 0,
                                 2,   0,   1, 0, 1, 0, 0, 0, 0, 255, 255, 255, 0x40, 0, 0,  0, 0x80, 0, 0, 0};
    seeds.push_back(core);
    return seeds;
}

TEST(BmpReaderFuzz, MutatedFilesAreHandled) {
    const auto seeds = Seeds();
    for (const auto& s : seeds) {
        FuzzBmpReader(s.data(), s.size());
        EXPECT_GT(Decode(s), 0) << "every seed decodes";
    }
    int decoded = 0;
    std::mt19937 rnd(20261216);
    // Header fields worth hitting: sizes, offsets, widths, heights, depths, compressions, colour counts.
    const int hot[] = {2, 10, 11, 14, 18, 19, 21, 22, 23, 25, 28, 30, 46, 47, 48};
    for (int i = 0; i < 6000; ++i) {
        std::vector<uint8_t> input = seeds[rnd() % seeds.size()];
        const int edits = 1 + static_cast<int>(rnd() % 6);
        for (int e = 0; e < edits && !input.empty(); ++e) {
            switch (rnd() % 5) {
            case 0:
                input[rnd() % input.size()] = static_cast<uint8_t>(rnd());
                break;
            case 1:
                input[hot[rnd() % std::size(hot)] % input.size()] = static_cast<uint8_t>(rnd());
                break;
            case 2:
                input[hot[rnd() % std::size(hot)] % input.size()] ^= static_cast<uint8_t>(1u << (rnd() % 8));
                break;
            case 3:
                input.resize(rnd() % (input.size() + 1));
                break;
            default:
                input.insert(input.begin() + static_cast<long>(rnd() % (input.size() + 1)),
                             static_cast<uint8_t>(rnd()));
                break;
            }
        }
        FuzzBmpReader(input.data(), input.size());
        const long pixels = Decode(input);
        ASSERT_GE(pixels, 0) << "input " << i;
        decoded += pixels > 0;
    }
    EXPECT_GT(decoded, 600) << "the replay reaches the pixel decoders";
}

} // namespace

} // namespace bitmap_fuzz_tests
