// The module's background picture file (".osd"): a u32 little-endian length N of what follows, the
// width and height as u16 big-endian, then W x H x 3 bytes of red, green, blue from the top row
// down. Made from the bytes of a Windows bitmap file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace background_picture {

constexpr int kMaxWidth = 1920;
constexpr int kMaxHeight = 1200;
constexpr std::size_t kFileHeaderSize = 8;

// What the converter takes from a bitmap's file and info headers.
struct BitmapHeader {
    std::int32_t width = 0;
    std::int32_t height = 0; // rows, always positive; topDown for a negative header height
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t pixelOffset = 0;
};

// True when the bytes begin with "BM".
bool IsBitmap(const std::vector<char>& file);

// The header of a bitmap whose pixel area lies within the file; nothing for a file shorter than its
// headers, a width or height of 0 (or a width below 0), or a pixel area past the end of the file.
std::optional<BitmapHeader> ReadBitmapHeader(const std::vector<char>& file);

// 24 bits per pixel and at most 1920 x 1200: the file's rows are copied; every other bitmap is drawn.
bool TakesDirectPath(const BitmapHeader& header);

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// The size a bitmap is drawn at on the stretch path: squeezed to 1920 wide when only the width is
// too large, otherwise scaled down to fit 1920 x 1200 keeping its aspect ratio (truncating).
Size StretchSize(std::int32_t width, std::int32_t height);

// An empty picture file of width x height: the length word, the size, and zeroed pixels.
std::vector<std::uint8_t> EmptyPictureFile(int width, int height);

// The direct path: a 24-bit bitmap's rows in picture order, blue-green-red turned into red-green-blue.
std::vector<std::uint8_t> ConvertDirect(const std::vector<char>& file, const BitmapHeader& header);

// The whole conversion of a file whose header ReadBitmapHeader gave; the stretch path decodes the
// picture and draws it at its StretchSize on a 1920 x 1200 surface (nearest pixel). Nothing when
// the picture does not decode.
std::optional<std::vector<std::uint8_t>> ConvertBitmapToPictureFile(const std::vector<char>& file,
                                                                    const BitmapHeader& header);

} // namespace background_picture
