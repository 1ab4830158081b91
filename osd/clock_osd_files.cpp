// The clock face files: names, the 24-bit bitmap, the run-length clock picture and the bundle.
#include "osd/clock_osd_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "controlwnd/screen_logo_image.h"
#include "moduledb/bitmap/bitmap_image.h"
#include "moduledb/tables/globals.h"

namespace {

// Names the clock files and converts between pixels and their byte formats. ClockTrueColorBmp
// makes a bitmap from a pixel callback, ClockPictureOf turns an 8-bit image into run-length rows,
// and ClockBundle joins such pictures behind a table of offsets. The picture's sizes are written
// low byte first, the bundle's offsets high byte first. An index outside the size table is clamped
// to the nearest size, so a name is always formed.
int SizeOf(int index) {
    return kClockSizes[std::clamp(index, 0, kClockSizeCount - 1)];
}

// Low byte first: 384 is written as 80 01 00 00.
void PutLE32(std::vector<unsigned char>* out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        out->push_back(static_cast<unsigned char>(v >> (8 * k)));
}

// High byte first: 21 is written as 00 00 00 15.
void PutBE32(std::vector<unsigned char>* out, std::uint32_t v) {
    for (int k = 3; k >= 0; --k)
        out->push_back(static_cast<unsigned char>(v >> (8 * k)));
}

// The caller makes sure that four bytes follow the offset. The unsigned cast keeps bytes from 0x80
// up from being sign-extended.
std::uint32_t LE32(const std::vector<char>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(b[at + std::size_t(k)]);
    return v;
}

} // namespace

std::string ClockTrueColorName(int index) {
    const int n = SizeOf(index);
    return "ClockBMP" + std::to_string(n) + "x" + std::to_string(n) + "_24b.bmp";
}

std::string ClockPaletteName(int index) {
    const int n = SizeOf(index);
    return "ClockBMP" + std::to_string(n) + "x" + std::to_string(n) + "_8b.bmp";
}

std::string ClockPictureName(int index) {
    return "KV-RUV-Clock" + std::to_string(SizeOf(index)) + ".OSD";
}

std::string ClockTempPath(const std::string& name) {
    // No separator is added between the root and the folder, so one of the two must bring it.
    return G_DataRoot + G_TempFolder + "/" + name;
}

std::string ClockBundlePath() {
    return G_DataRoot + G_DataFolder + "/" + kClockBundleName;
}

std::vector<unsigned char> ClockTrueColorBmp(int n, const std::function<COLORREF(int, int)>& pixel,
                                             const std::function<void(int)>& rowDone) {
    std::vector<unsigned char> rows;
    rows.reserve(std::size_t(n) * std::size_t(n) * 3);
    for (int k = 0; k < n; ++k) {
        // BMP rows run from the bottom up: with n = 192 the first row stored is y = 191.
        const int y = n - 1 - k;
        for (int x = 0; x < n; ++x) {
            // Each pixel is stored as blue, green, red, the order of a 24-bit BMP.
            const COLORREF c = pixel(x, y);
            rows.push_back(GetBValue(c));
            rows.push_back(GetGValue(c));
            rows.push_back(GetRValue(c));
        }
        if (rowDone) rowDone(k);
    }
    return TrueColorBmpFile(n, n, rows);
}

// Writes value and count pairs, closed by a pair of zeros: 5 5 5 9 becomes 05 03 09 01 00 00. A
// run has at least one pixel, so a count of 0 can only mean the end of the row.
void AppendClockRow(const unsigned char* indexes, int width, std::vector<unsigned char>* out) {
    for (int x = 0; x < width;) {
        const unsigned char v = indexes[x];
        int run = 1;
        // The count must fit in a byte: 300 equal pixels become runs of 255 and 45.
        while (x + run < width && run < 255 && indexes[x + run] == v)
            ++run;
        out->push_back(v);
        out->push_back(static_cast<unsigned char>(run));
        x += run;
    }
    out->push_back(0);
    out->push_back(0);
}

std::vector<unsigned char> ClockPictureOf(const CBmpImage& image) {
    std::vector<unsigned char> out;
    // Callers take the empty result as failure.
    if (!image.IsValid() || image.GetBitCount() != 8) return out;
    const int width = image.GetWidth(), height = image.GetHeight();
    // One pair per pixel and one closing pair per row at worst.
    out.reserve(kClockPictureHeadSize + 2 * (std::size_t(width) + 1) * std::size_t(height));
    PutLE32(&out, std::uint32_t(width));
    PutLE32(&out, std::uint32_t(height));
    unsigned char palette[768] = {};
    // The palette size is in bytes, four per entry. A shorter palette leaves the rest black, and
    // the picture still carries all 768 bytes.
    const int entries = std::min(256, image.GetPaletteSize() / 4);
    const RGBQUAD* table = image.PaletteData();
    for (int k = 0; table && k < entries; ++k) {
        palette[3 * k] = table[k].rgbRed;
        palette[3 * k + 1] = table[k].rgbGreen;
        palette[3 * k + 2] = table[k].rgbBlue;
    }
    out.insert(out.end(), std::begin(palette), std::end(palette));
    // Stored rows run from the bottom of the picture: the last one is the top.
    for (int y = height - 1; y >= 0; --y)
        AppendClockRow(image.GetBits() + std::size_t(y) * std::size_t(image.GetStride()), width, &out);
    return out;
}

std::vector<unsigned char> OsdBitmapPack(const std::vector<std::vector<unsigned char>>& pictures) {
    std::vector<unsigned char> out;
    // The count is a single byte, so a pack can describe at most 255 pictures.
    out.push_back(static_cast<unsigned char>(pictures.size()));
    // Offsets count from the start of the pack, past the count byte and the table. Two pictures of
    // 10 and 20 bytes get offsets 9 and 19.
    std::uint32_t offset = 1 + 4 * std::uint32_t(pictures.size());
    for (const auto& p : pictures) {
        PutBE32(&out, offset);
        offset += std::uint32_t(p.size());
    }
    for (const auto& p : pictures)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<unsigned char>
ClockBundle(const std::array<std::vector<unsigned char>, kClockSizeCount>& pictures) {
    // Stops the build when the number of sizes changes without the header constant; five sizes
    // give 21.
    static_assert(kClockBundleFirstOffset == 1 + 4 * kClockSizeCount);
    return OsdBitmapPack({pictures.begin(), pictures.end()});
}

// Returns an empty string for an acceptable file, otherwise the reason for refusing it.
std::string ClockPaletteFileError(const std::vector<char>& file) {
    // The 54-byte minimum also covers every header read below.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return "not a BMP file";
    const std::uint32_t offBits = LE32(file, 10);
    const std::int32_t width = std::int32_t(LE32(file, 18));
    const std::int32_t height = std::int32_t(LE32(file, 22));
    const unsigned bitCount = static_cast<unsigned char>(file[28]) | static_cast<unsigned char>(file[29])
                                                                         << 8;
    if (bitCount != 8 || LE32(file, 30) != 0) return "not an uncompressed 8-bit BMP";
    // Pixels starting at 1078 leave room for exactly 256 entries; 1082 would mean 257 and is
    // refused.
    if (offBits < 54 || (offBits - 54) / 4 > 256) return "palette of more than 256 entries";
    if (width <= 0 || height == 0 || width > kBmpMaxDimension || height > kBmpMaxDimension ||
        height < -kBmpMaxDimension)
        return "bad picture size";
    // Computed in 64 bits so that neither the product nor the negated height of a top-down bitmap
    // overflows.
    const std::uint64_t rows =
        std::uint64_t(DibRowStride(width, 8)) * std::uint64_t(height < 0 ? -std::int64_t(height) : height);
    if (std::uint64_t(offBits) + rows > file.size()) return "rows past the end of the file";
    return "";
}

bool WriteClockFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The flush is part of the result, so an error while buffered data is written is reported too.
    return out && out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())) &&
           out.flush();
}

bool ReadClockFile(const std::string& path, std::vector<char>* bytes) {
    // Opened at the end so that tellg gives the size, which is checked before memory is taken for
    // it.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > kClockFileMax) return false;
    bytes->resize(static_cast<std::size_t>(size));
    in.seekg(0);
    // An empty file reads successfully and gives an empty vector, so callers that need content
    // must test for it.
    return static_cast<bool>(in.read(bytes->data(), size));
}
