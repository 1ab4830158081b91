/*
 * Decodes picture bytes, keeps them as a 32-bit bitmap and stretches that onto a second bitmap
 * selected into a new memory DC, all three handed to the caller.
 */
#include "platform/picture_file.h"

#include <QImage>

// Starts from the highest byte, so 2C 01 00 00 gives 300. Four bytes must exist from at onwards;
// this is not checked.
std::int32_t ReadInt32LE(const std::vector<char>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return static_cast<std::int32_t>(v);
}

bool LoadPictureIntoMemoryDC(const std::vector<char>& bytes, int width, int height,
                             std::unique_ptr<CBitmap>* picture, std::unique_ptr<CDC>* memDC,
                             std::unique_ptr<CBitmap>* bitmap, SIZE surface) {
    QImage image;
    // Both failure exits come before the output pointers are touched.
    if (surface.cx <= 0 || surface.cy <= 0) return false;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))) return false;
    *picture = std::make_unique<CBitmap>();
    (*picture)->Image() = image.convertToFormat(QImage::Format_RGB32);
    *memDC = std::make_unique<CDC>();
    (*memDC)->CreateCompatibleDC(nullptr);
    *bitmap = std::make_unique<CBitmap>();
    (*bitmap)->CreateCompatibleBitmap(memDC->get(), surface.cx, surface.cy);
    (*memDC)->SelectObject(bitmap->get());
    CDC source;
    source.CreateCompatibleDC(nullptr);
    source.SelectObject(picture->get());
    // The whole picture is scaled to width by height, which is independent of the surface's size.
    const SIZE size = (*picture)->GetSize();
    (*memDC)->StretchBlt(0, 0, width, height, &source, 0, 0, size.cx, size.cy);
    return true;
}
