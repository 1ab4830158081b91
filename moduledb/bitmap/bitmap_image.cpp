/*
 * Keeps an image in one zeroed block: information header, colour table, then pixel rows. m_head is
 * the working copy of that header and m_pBits points at the rows inside the block. A non-null
 * m_pOwner means the block is borrowed and must not be freed or have its header rewritten here.
 * Reading and writing go through a temporary CBmpCodec that takes the block over or shares it, and
 * the pixel methods address stored rows, turning palette indexes into colours and back.
 */
#include "moduledb/bitmap/bitmap_image.h"

#include <cstdlib>
#include <cstring>

namespace {

// Writes field by field in little-endian order, so struct padding and the machine's byte order
// don't matter. The order of the calls is the layout: nine 4-byte and two 2-byte fields fill 40
// bytes.
void StoreHeader(BYTE* block, const BITMAPINFOHEADER& h) {
    BYTE* p = block;
    auto put16 = [&p](unsigned v) {
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
        p += 2;
    };
    auto put32 = [&p](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<BYTE>(v >> (8 * i));
        p += 4;
    };
    put32(h.biSize);
    put32(static_cast<std::uint32_t>(h.biWidth));
    put32(static_cast<std::uint32_t>(h.biHeight));
    put16(h.biPlanes);
    put16(h.biBitCount);
    put32(h.biCompression);
    put32(h.biSizeImage);
    put32(static_cast<std::uint32_t>(h.biXPelsPerMeter));
    put32(static_cast<std::uint32_t>(h.biYPelsPerMeter));
    put32(h.biClrUsed);
    put32(h.biClrImportant);
}

} // namespace

// Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, 16 bytes.
std::int64_t DibRowStride(std::int64_t width, int bitCount) {
    return ((width * bitCount + 31) / 32) * 4;
}

CBmpImage::CBmpImage() = default;

// The result of Load cannot be returned from here; after a failure the object is simply empty.
CBmpImage::CBmpImage(const std::string& path, int type) {
    Load(path, type);
}

CBmpImage::~CBmpImage() {
    Release();
}

// If the file cannot be opened, the present image stays as it was and no error text is set.
bool CBmpImage::Load(const std::string& path, int type) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool ok = ReadStream(file, type);
    std::fclose(file);
    return ok;
}

bool CBmpImage::Save(const std::string& path, int type) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = WriteStream(file, type);
    std::fclose(file);
    return ok;
}

bool CBmpImage::ReadStream(std::FILE* file, int type) {
    if (type != 0) {
        SetLastError("Unsupported operation for this format");
        return false;
    }
    CBmpCodec codec;
    // Hands the type and background index to the codec along with the old image; the second
    // TakeOver brings them back with the new one. The old image is gone from here on, even if
    // decoding fails.
    codec.TakeOver(*this);
    if (codec.Decode(file)) {
        TakeOver(codec);
        return true;
    }
    SetLastError(codec.GetLastError());
    Release();
    return false;
}

bool CBmpImage::WriteStream(std::FILE* file, int type) {
    if (type != 0) {
        SetLastError("Unsupported operation for this format");
        return false;
    }
    CBmpCodec codec;
    // Borrows the block without copying pixels; as m_pOwner is then set, the codec's destructor
    // leaves it alone.
    codec.ShareFrom(*this);
    return codec.Encode(file);
}

// Returns the new block, or null with the object left empty, as the old image is released before
// the checks. The depth is rounded up to 1, 4, 8 or 24, so callers must use m_head.biBitCount and
// not the depth they asked for.
BYTE* CBmpImage::Allocate(int width, int height, int bitCount) {
    Release();
    if (width <= 0 || height <= 0 || width > kBmpMaxDimension || height > kBmpMaxDimension) return nullptr;
    if (bitCount <= 1)
        bitCount = 1;
    else if (bitCount <= 4)
        bitCount = 4;
    else if (bitCount <= 8)
        bitCount = 8;
    else
        bitCount = 24;

    const std::int64_t stride = DibRowStride(width, bitCount);
    const std::int64_t imageSize = stride * height;
    const int colors = bitCount <= 8 ? 1 << bitCount : 0;
    m_head = BITMAPINFOHEADER{};
    m_head.biWidth = width;
    m_head.biHeight = height;
    m_head.biBitCount = static_cast<WORD>(bitCount);
    m_head.biSizeImage = static_cast<DWORD>(imageSize);
    m_head.biClrUsed = static_cast<DWORD>(colors);
    m_nEffWidth = static_cast<int>(stride);

    // For 10 x 10 at 4 bits the stride is 8, so 16 * 4 = 64 bytes of colours and 80 of pixels
    // follow the header.
    const std::size_t total =
        kBmpInfoHeaderSize + static_cast<std::size_t>(colors) * 4 + static_cast<std::size_t>(imageSize);
    m_pDib = static_cast<BYTE*>(std::calloc(total, 1));
    if (!m_pDib) {
        m_head = BITMAPINFOHEADER{};
        m_nEffWidth = 0;
        return nullptr;
    }
    StoreHeader(m_pDib, m_head);
    m_pBits = m_pDib + kBmpInfoHeaderSize + colors * 4;
    m_pOwner = nullptr;
    return m_pDib;
}

// Call after changing m_head, or the block and whatever is written from it keep the old values. A
// borrowed block is left alone, since it must match its owner's m_head.
void CBmpImage::StoreHeaderInDib() {
    if (m_pDib && !m_pOwner) StoreHeader(m_pDib, m_head);
}

// Can be called repeatedly, as the pointers are cleared. Type and background index survive it.
void CBmpImage::Release() {
    if (m_pDib && !m_pOwner) std::free(m_pDib);
    m_pDib = nullptr;
    m_pBits = nullptr;
    m_pOwner = nullptr;
    m_head = BITMAPINFOHEADER{};
    m_nEffWidth = 0;
}

// Does nothing once an image is held, so it has to run before Allocate or after Release.
void CBmpImage::CopySettings(const CBmpImage& other) {
    if (m_pDib) return;
    m_nType = other.m_nType;
    SetProgress(other.GetProgress());
    SetEscape(other.GetEscape());
    m_nBkgndIndex = other.m_nBkgndIndex;
}

// The live progress and escape flags stay with this object: a worker may be polled through them.
void CBmpImage::TakeOver(CBmpImage& other) {
    if (&other == this) return;
    Release();
    m_nType = other.m_nType;
    m_nBkgndIndex = other.m_nBkgndIndex;
    m_head = other.m_head;
    m_nEffWidth = other.m_nEffWidth;
    m_pDib = other.m_pDib;
    m_pBits = other.m_pBits;
    m_pOwner = other.m_pOwner;
    // The pointers are cleared before Release, which would otherwise free the block that now
    // belongs to this object.
    other.m_pDib = nullptr;
    other.m_pOwner = nullptr;
    other.Release();
}

// The other image must keep its block for as long as this one uses it; nothing here notices when
// it is released.
void CBmpImage::ShareFrom(const CBmpImage& other) {
    if (&other == this) return;
    Release();
    CopySettings(other);
    m_head = other.m_head;
    m_nEffWidth = other.m_nEffWidth;
    m_pDib = other.m_pDib;
    m_pBits = other.m_pBits;
    m_pOwner = other.m_pDib ? &other : nullptr;
}

// Null without an image and for 24-bit images, whose colour count is 0; the palette methods rely
// on this check.
RGBQUAD* CBmpImage::PaletteData() const {
    if (!m_pDib || m_head.biClrUsed == 0) return nullptr;
    return reinterpret_cast<RGBQUAD*>(m_pDib + kBmpInfoHeaderSize);
}

// The source must hold at least the smaller of count and the table's size.
void CBmpImage::CopyPalette(const RGBQUAD* colors, int count) {
    RGBQUAD* table = PaletteData();
    if (!table || !colors || count <= 0) return;
    const int n = count < static_cast<int>(m_head.biClrUsed) ? count : static_cast<int>(m_head.biClrUsed);
    std::memcpy(table, colors, static_cast<std::size_t>(n) * sizeof(RGBQUAD));
}

DWORD CBmpImage::PaletteColor(int index) const {
    const RGBQUAD* table = PaletteData();
    if (!table || index < 0 || index >= static_cast<int>(m_head.biClrUsed)) return 0;
    const RGBQUAD& q = table[index];
    return (DWORD{q.rgbRed} << 16) | (DWORD{q.rgbGreen} << 8) | q.rgbBlue;
}

void CBmpImage::SetPaletteEntry(int index, BYTE red, BYTE green, BYTE blue) {
    RGBQUAD* table = PaletteData();
    if (!table || index < 0 || index >= static_cast<int>(m_head.biClrUsed)) return;
    table[index] = RGBQUAD{blue, green, red, 0};
}

// Guards every pixel access below. It is false without an image, so the methods behind it need no
// null check.
bool CBmpImage::Inside(int x, int y) const {
    return m_pDib && x >= 0 && y >= 0 && x < m_head.biWidth && y < m_head.biHeight;
}

int CBmpImage::ReadIndex(int x, int y) const {
    if (!Inside(x, y)) return m_nBkgndIndex >= 0 ? m_nBkgndIndex : 0;
    const BYTE* row = m_pBits + static_cast<std::size_t>(y) * m_nEffWidth;
    switch (m_head.biBitCount) {
    case 8:
        return row[x];
    case 4:
        // Even x is in the high nibble: x = 5 reads the low half of byte 2.
        return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 1:
        // The leftmost pixel is the top bit: x = 10 is byte 1, shifted down by 7 - 2 = 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    default:
        return 0;
    }
}

// Positions outside are ignored, which DecodeRle relies on. Below 8 bits only the pixel's own bits
// change and its neighbours in the byte are kept.
void CBmpImage::WriteIndex(int x, int y, int index) {
    if (!Inside(x, y)) return;
    BYTE* row = m_pBits + static_cast<std::size_t>(y) * m_nEffWidth;
    switch (m_head.biBitCount) {
    case 8:
        row[x] = static_cast<BYTE>(index);
        break;
    case 4: {
        BYTE& b = row[x >> 1];
        if (x & 1)
            b = static_cast<BYTE>((b & 0xF0) | (index & 0x0F));
        else
            b = static_cast<BYTE>((b & 0x0F) | ((index & 0x0F) << 4));
        break;
    }
    case 1: {
        const BYTE mask = static_cast<BYTE>(1u << (7 - (x & 7)));
        BYTE& b = row[x >> 3];
        b = (index & 1) ? static_cast<BYTE>(b | mask) : static_cast<BYTE>(b & ~mask);
        break;
    }
    default:
        break;
    }
}

DWORD CBmpImage::ReadColor(int x, int y) const {
    if (!Inside(x, y)) return m_nBkgndIndex >= 0 ? PaletteColor(m_nBkgndIndex) : 0;
    if (m_head.biBitCount == 24) {
        const BYTE* p = m_pBits + static_cast<std::size_t>(y) * m_nEffWidth + static_cast<std::size_t>(x) * 3;
        // Bytes are stored blue, green, red and returned as 0xRRGGBB.
        return (DWORD{p[2]} << 16) | (DWORD{p[1]} << 8) | p[0];
    }
    return PaletteColor(ReadIndex(x, y));
}

void CBmpImage::WriteColor(int x, int y, DWORD color) {
    if (!Inside(x, y)) return;
    if (m_head.biBitCount == 24) {
        BYTE* p = m_pBits + static_cast<std::size_t>(y) * m_nEffWidth + static_cast<std::size_t>(x) * 3;
        p[0] = static_cast<BYTE>(color);
        p[1] = static_cast<BYTE>(color >> 8);
        p[2] = static_cast<BYTE>(color >> 16);
        return;
    }
    // The palette is never extended, so reading the pixel back may give a different colour.
    WriteIndex(x, y, NearestPaletteIndex(color));
}
