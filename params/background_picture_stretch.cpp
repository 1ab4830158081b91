/*
 * Turns a bitmap accepted by ReadBitmapHeader into picture file bytes, either by copying its rows
 * or by drawing it at StretchSize into a memory device context and reading the pixels back. An
 * empty result means the picture could not be loaded.
 */
#include "params/background_picture_file.h"
#include "platform/picture_file.h"

namespace background_picture {

std::optional<std::vector<std::uint8_t>> ConvertBitmapToPictureFile(const std::vector<char>& file,
                                                                    const BitmapHeader& header) {
    if (TakesDirectPath(header)) return ConvertDirect(file, header);
    const Size size = StretchSize(header.width, header.height);
    std::unique_ptr<CBitmap> picture, bitmap;
    // Declared after the bitmaps so that it is destroyed before them.
    std::unique_ptr<CDC> memDC;
    if (!LoadPictureIntoMemoryDC(file, size.width, size.height, &picture, &memDC, &bitmap,
                                 SIZE{kMaxWidth, kMaxHeight}))
        return std::nullopt;
    picture.reset();
    std::vector<std::uint8_t> out = EmptyPictureFile(size.width, size.height);
    // Runs on across rows without a reset, since output rows have no padding.
    std::uint8_t* dst = out.data() + kFileHeaderSize;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x, dst += 3) {
            const COLORREF c = memDC->GetPixel(x, y);
            dst[0] = GetRValue(c);
            dst[1] = GetGValue(c);
            dst[2] = GetBValue(c);
        }
    return out;
}

} // namespace background_picture
