// Conversion time of a background picture: a 1920 x 1200 24-bit bitmap (direct row copy) and a
// 4000 x 3000 24-bit bitmap (decoded and drawn at 1600 x 1200).
//   background_picture_bench [iterations]     (default 10)
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "params/background_picture_file.h"

namespace {

// Builds 24-bit bitmaps in memory and times their conversion to picture files. Bitmap24 pads each
// row to a multiple of four bytes, so 1920 x 1200 gives 54 + 5760 * 1200 = 6912054 bytes.
// MillisPerConversion parses the header once, outside the timed loop, and returns the mean.
std::vector<char> Bitmap24(std::int32_t w, std::int32_t h) {
    const std::uint32_t row = (std::uint32_t(w) * 3 + 3) / 4 * 4, size = 54 + row * std::uint32_t(h);
    // The zero fill also supplies the header fields not set below, among them compression, where 0
    // means uncompressed.
    std::vector<char> f(size, 0);
    f[0] = 'B';
    f[1] = 'M';
    const std::uint32_t offset = 54, info = 40;
    const std::uint16_t planes = 1, bits = 24;
    std::memcpy(f.data() + 2, &size, 4);
    std::memcpy(f.data() + 10, &offset, 4);
    std::memcpy(f.data() + 14, &info, 4);
    std::memcpy(f.data() + 18, &w, 4);
    std::memcpy(f.data() + 22, &h, 4);
    std::memcpy(f.data() + 26, &planes, 2);
    std::memcpy(f.data() + 28, &bits, 2);
    for (std::size_t i = 54; i < f.size(); ++i)
        f[i] = char(i * 7);
    return f;
}

double MillisPerConversion(const std::vector<char>& file, int iterations) {
    const auto header = background_picture::ReadBitmapHeader(file);
    if (!header) std::abort();
    std::size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    // The sizes are summed so that the results are used. The check below needs at least one
    // iteration, since an empty sum aborts.
    for (int i = 0; i < iterations; ++i)
        bytes += background_picture::ConvertBitmapToPictureFile(file, *header).value().size();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    if (bytes == 0) std::abort();
    return spent.count() / iterations;
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 10;
    std::printf("1920 x 1200 direct:  %.1f ms\n", MillisPerConversion(Bitmap24(1920, 1200), iterations));
    std::printf("4000 x 3000 stretch: %.1f ms\n", MillisPerConversion(Bitmap24(4000, 3000), iterations));
    return 0;
}
