// The screen-logo image: run-length coding of the index map, and the working BMP files.
#include "controlwnd/screen_logo_image.h"

#include <algorithm>

namespace {

// Converts the screen logo between its forms: palette indexes into a run-length coded image with a
// header and a palette, pixel rows into a 24-bit BMP file, and an 8-bit BMP file into its palette.
// Numbers are written and read byte by byte, lowest first, so the result does not depend on the
// machine's byte order. PaletteBmpError should pass a file before BmpFilePalette reads it, as the
// latter tests only the length.
void Put16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

void Put32(unsigned char* p, unsigned long v) {
    Put16(p, static_cast<unsigned>(v & 0xFFFF));
    Put16(p + 2, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

// The caller must make sure that four bytes exist at the position. The cast to unsigned char keeps
// bytes above 127 from being sign-extended into the sum.
unsigned long Le32(const std::vector<char>& b, std::size_t at) {
    unsigned long v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}

} // namespace

SIZE ScreenLogoSize(const RECT& box) {
    const int w = std::clamp(static_cast<int>(box.right - box.left), 0, kLogoSurfaceWidth);
    const int h = std::clamp(static_cast<int>(box.bottom - box.top), 0, kLogoSurfaceHeight);
    // The width is rounded down to a multiple of 16, so 100 becomes 96 and anything under 16
    // becomes 0. An inverted box gives 0 as well.
    return SIZE{w / 16 * 16, h};
}

// Worst case, in which no two neighbours are equal: two bytes per pixel plus the two-byte row end.
// A 16 by 2 image needs 2 * 34 = 68 bytes after the head.
std::size_t ScreenLogoCapacity(int width, int height) {
    return kScreenLogoHeadSize + std::size_t(height) * (2 * std::size_t(width) + 2);
}

// Each run is stored as value, then length, and runs never cross a row. The row 7 7 7 9 becomes 7
// 3 9 1 0 0. A run has a length of at least 1, so the pair 0 0 can only be a row end.
std::vector<unsigned char> EncodeScreenLogo(const unsigned char* indexes, int width, int height,
                                            const unsigned char (&palette)[768]) {
    std::vector<unsigned char> image(ScreenLogoCapacity(width, height) + 4, 0);
    unsigned char* out = image.data() + kScreenLogoHeadSize;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = indexes + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width;) {
            int n = 1;
            // The length must fit one byte, so 300 equal pixels become runs of 255 and 45.
            while (x + n < width && n < 255 && row[x + n] == row[x])
                ++n;
            *out++ = row[x];
            *out++ = static_cast<unsigned char>(n);
            x += n;
        }
        *out++ = 0;
        *out++ = 0;
    }
    const auto total = static_cast<unsigned long>(out - image.data());
    Put32(image.data(), total);
    image[4] = 1;
    image[8] = 5; // bytes 5-8: 00 00 00 05
    Put32(image.data() + 9, static_cast<unsigned long>(width));
    Put32(image.data() + 13, static_cast<unsigned long>(height));
    std::copy(std::begin(palette), std::end(palette), image.begin() + 17);
    // The stored total leaves out the four zero bytes that are kept after the data.
    image.resize(total + 4);
    return image;
}

// No row padding is added. BMP rows are multiples of 4 bytes, so the width should be a multiple of
// 4, which holds for widths from ScreenLogoSize.
std::vector<unsigned char> TrueColorBmpFile(int width, int height, const std::vector<unsigned char>& rows) {
    const unsigned long imageSize =
        static_cast<unsigned long>(width) * static_cast<unsigned long>(height) * 3;
    std::vector<unsigned char> b(54 + imageSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(&b[2], imageSize + 54);
    Put32(&b[10], 54);
    Put32(&b[14], 40);
    Put32(&b[18], static_cast<unsigned long>(width));
    Put32(&b[22], static_cast<unsigned long>(height));
    Put16(&b[26], 1);
    Put16(&b[28], 24);
    Put32(&b[34], imageSize);
    Put32(&b[38], 3780);
    Put32(&b[42], 3780);
    // Surplus input is cut off; missing input leaves zero bytes, which show as black.
    std::copy_n(rows.begin(), std::min<std::size_t>(rows.size(), imageSize), b.begin() + 54);
    return b;
}

// An empty result means the file is accepted. The size tests come before the byte reads, so a
// short file gets a message too.
std::string PaletteBmpError(const std::vector<char>& file) {
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') return "It isn't Bitmap !!...";
    if (file.size() < 30 ||
        (static_cast<unsigned char>(file[28]) | (static_cast<unsigned char>(file[29]) << 8)) != 8)
        return "BMP BitCount isn't 256 color!!...";
    return "";
}

int BmpFilePalette(const std::vector<char>& file, unsigned char (&palette)[768]) {
    std::fill(std::begin(palette), std::end(palette), 0);
    if (file.size() < 14) return 0;
    const unsigned long offset = Le32(file, 10);
    // The colour table is taken to fill the space between the 54 header bytes and the pixel data:
    // an offset of 1078 gives 1024 / 4 = 256 entries, 118 gives 16.
    const unsigned long stated = offset > 54 ? (offset - 54) / 4 : 0;
    const std::size_t present = file.size() > 54 ? (file.size() - 54) / 4 : 0;
    const int count = static_cast<int>(std::min<unsigned long>({stated, 256ul, present}));
    for (int i = 0; i < count; ++i) {
        const std::size_t at = 54 + 4 * std::size_t(i);
        // BMP stores blue, green, red and a spare byte; the palette wants red, green, blue.
        palette[3 * i] = static_cast<unsigned char>(file[at + 2]);
        palette[3 * i + 1] = static_cast<unsigned char>(file[at + 1]);
        palette[3 * i + 2] = static_cast<unsigned char>(file[at]);
    }
    return count;
}
