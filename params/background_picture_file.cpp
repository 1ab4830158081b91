/*
 * Checks a BMP file's headers and builds the picture file from it: a short header, then top-down
 * rows of red, green and blue bytes without padding. ReadBitmapHeader has to accept a file first,
 * because ConvertDirect trusts its numbers and checks no bounds itself. TakesDirectPath picks the
 * bitmaps that can be copied as they are, and StretchSize gives the output size for the rest.
 */
#include "params/background_picture_file.h"

#include <algorithm>

namespace background_picture {
namespace {

// Reads low byte first. The cast keeps a char of 0x80 or more from spreading its sign into the
// upper bits.
std::uint32_t U32(const std::vector<char>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}

int U16(const std::vector<char>& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

constexpr std::size_t kHeadersSize = 54; // the 14-byte file header and a 40-byte info header
constexpr std::uint32_t kUncompressed = 0, kBitFields = 3;

} // namespace

bool IsBitmap(const std::vector<char>& file) {
    return file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
}

std::optional<BitmapHeader> ReadBitmapHeader(const std::vector<char>& file) {
    if (!IsBitmap(file) || file.size() < kHeadersSize) return std::nullopt;
    BitmapHeader h;
    h.width = static_cast<std::int32_t>(U32(file, 18));
    // Held in 64 bits so that negating -2147483648 cannot overflow; the INT32_MAX test below then
    // turns that height away.
    const std::int64_t height = static_cast<std::int32_t>(U32(file, 22));
    h.bitCount = U16(file, 28);
    h.pixelOffset = U32(file, 10);
    if (h.width <= 0 || height == 0) return std::nullopt;
    const std::int64_t rows = height < 0 ? -height : height;
    if (rows > INT32_MAX) return std::nullopt;
    h.height = static_cast<std::int32_t>(rows);
    h.topDown = height < 0;
    const std::uint64_t size = file.size();
    if (h.pixelOffset < kHeadersSize || h.pixelOffset > size) return std::nullopt;
    const std::uint32_t compression = U32(file, 30);
    // The direct path copies 24-bit rows whatever the compression field says.
    if (compression == kUncompressed || compression == kBitFields || h.bitCount == 24) {
        // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4
        // gives 16 bytes.
        const std::uint64_t rowBytes = (std::uint64_t(h.width) * std::uint64_t(h.bitCount) + 31) / 32 * 4;
        const std::uint64_t room = size - h.pixelOffset;
        // Dividing the room avoids a product that could overflow. A bit count of 0 makes rowBytes
        // 0 and must skip the division.
        if (rowBytes != 0 && std::uint64_t(rows) > room / rowBytes) return std::nullopt;
    } else if (h.pixelOffset == size) {
        return std::nullopt;
    }
    return h;
}

bool TakesDirectPath(const BitmapHeader& header) {
    return header.bitCount == 24 && header.width <= kMaxWidth && header.height <= kMaxHeight;
}

// A height within the limit is kept and only the width is capped. A taller picture is scaled by
// its capped width, then by its height if it is still too tall.
Size StretchSize(std::int32_t width, std::int32_t height) {
    const std::int64_t w = width, h = height;
    std::int64_t k = std::min<std::int64_t>(w, kMaxWidth);
    std::int64_t l = h > kMaxHeight ? k * h / w : h;
    if (l > kMaxHeight) {
        k = w * kMaxHeight / h;
        l = kMaxHeight;
    }
    if (k > kMaxWidth) {
        l = h * kMaxWidth / w;
        k = kMaxWidth;
    }
    return {static_cast<int>(k), static_cast<int>(l)};
}

// The count n is the pixel bytes plus 4, stored low byte first, while width and height go high
// byte first. For 2 by 2 pixels n is 16 and the file starts 10 00 00 00 00 02 00 02 in hex.
std::vector<std::uint8_t> EmptyPictureFile(int width, int height) {
    const std::uint32_t n = std::uint32_t(width) * std::uint32_t(height) * 3 + 4;
    std::vector<std::uint8_t> out(kFileHeaderSize + n - 4, 0);
    for (int i = 0; i < 4; ++i)
        out[std::size_t(i)] = std::uint8_t(n >> (8 * i));
    out[4] = std::uint8_t(width >> 8);
    out[5] = std::uint8_t(width);
    out[6] = std::uint8_t(height >> 8);
    out[7] = std::uint8_t(height);
    return out;
}

std::vector<std::uint8_t> ConvertDirect(const std::vector<char>& file, const BitmapHeader& header) {
    const int w = header.width, h = header.height;
    std::vector<std::uint8_t> out = EmptyPictureFile(w, h);
    const std::size_t rowBytes = (std::size_t(w) * 3 + 3) / 4 * 4;
    for (int y = 0; y < h; ++y) {
        // Without topDown the file holds the bottom row first: with h = 3, output row 0 comes from
        // file row 2.
        const int fileRow = header.topDown ? y : h - 1 - y;
        const char* src = file.data() + header.pixelOffset + std::size_t(fileRow) * rowBytes;
        std::uint8_t* dst = out.data() + kFileHeaderSize + std::size_t(y) * std::size_t(w) * 3;
        for (int x = 0; x < w; ++x, src += 3, dst += 3) {
            dst[0] = static_cast<std::uint8_t>(src[2]);
            dst[1] = static_cast<std::uint8_t>(src[1]);
            dst[2] = static_cast<std::uint8_t>(src[0]);
        }
    }
    return out;
}

} // namespace background_picture
