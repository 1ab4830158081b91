// The BMP reader and writer.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "moduledb/bitmap/bitmap_image.h"

namespace {

// Thrown inside DecodeOrThrow and turned into a false result by Decode. The text is a string
// literal at each throw, so the pointer outlives the unwinding.
struct BmpError {
    const char* text;
};

// Assembled byte by byte, so neither the alignment of p nor the byte order of the machine matters.
DWORD Le32(const BYTE* p) {
    return DWORD{p[0]} | (DWORD{p[1]} << 8) | (DWORD{p[2]} << 16) | (DWORD{p[3]} << 24);
}
WORD Le16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

void Put32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// One channel of a 16-bit pixel: its bits moved to the top of a byte (5 bits x 8 for 5-5-5).
struct ChannelMask {
    DWORD mask = 0;
    int shift = 0;
    int bits = 0;
    // Finds the lowest set bit and the length of the unbroken run above it, looking at the low 16
    // bits only: 0x7C00 gives shift 10 and 5 bits. A zero mask ends with bits 0, which From
    // rejects.
    static ChannelMask Of(DWORD mask) {
        ChannelMask c;
        c.mask = mask;
        while (c.shift < 16 && !(mask & (1u << c.shift)))
            ++c.shift;
        while (c.shift + c.bits < 16 && (mask & (1u << (c.shift + c.bits))))
            ++c.bits;
        return c;
    }
    // With 5-5-5 red, v = 0x7FFF gives 31 and then 31 << 3 = 248; a 6-bit green of 63 gives 63 <<
    // 2 = 252. Channels wider than 8 bits lose their low bits instead.
    BYTE Take(unsigned v) const {
        const unsigned value = (v & mask) >> shift;
        return static_cast<BYTE>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
    }
};

// The 5-5-5 layout unless the file gives three usable masks of its own.
struct ChannelMasks {
    ChannelMask red = ChannelMask::Of(0x7C00);
    ChannelMask green = ChannelMask::Of(0x3E0);
    ChannelMask blue = ChannelMask::Of(0x1F);
    static ChannelMasks From(DWORD r, DWORD g, DWORD b) {
        ChannelMasks m;
        const ChannelMask cr = ChannelMask::Of(r), cg = ChannelMask::Of(g), cb = ChannelMask::Of(b);
        // The mask must equal the run that Of found, so one with a gap fails: 0x0A00 gives shift 9
        // and 1 bit, which rebuilds only 0x0200.
        auto usable = [](const ChannelMask& c) {
            return c.bits > 0 && c.mask <= 0xFFFF && c.mask == (((1u << c.bits) - 1) << c.shift);
        };
        // All three masks are taken or none, and they may not overlap; otherwise the 5-5-5
        // defaults stay.
        if (usable(cr) && usable(cg) && usable(cb) && !(r & g) && !(g & b) && !(r & b)) {
            m.red = cr;
            m.green = cg;
            m.blue = cb;
        }
        return m;
    }
};

// Run-length coded rows (RLE8 when nibbles is false, RLE4 otherwise); the end of the file ends the data.
// Returns the number of leading stored rows that may hold pixels.
int DecodeRle(std::FILE* f, CBmpImage& image, bool nibbles) {
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // Positions saturate just past the image: nothing is written there, and nothing overflows.
    auto clampX = [width](long v) { return static_cast<int>(v > width ? width : v); };
    auto clampY = [height](long v) { return static_cast<int>(v > height ? height : v); };
    int x = 0;
    int y = 0;
    int rows = 0;
    // Call before writing a run, while y is still its row. Rows passed over by a line end or a
    // jump count only once a later row is touched, and a y saturated at height is not counted.
    auto touch = [&rows, &y, height] {
        if (y < height && y + 1 > rows) rows = y + 1;
    };
    for (;;) {
        // Data comes in byte pairs. A non-zero first byte repeats the second that many times; a
        // zero first byte makes the second a command: end of row, end of image, jump, or a literal
        // run of that length.
        const int count = std::getc(f);
        if (count == EOF) return rows;
        const int value = std::getc(f);
        if (value == EOF) return rows;
        if (count != 0) {
            touch();
            for (int i = 0; i < count; ++i) {
                // RLE4 alternates the two nibbles, high one first: count 5 with value 0x12 writes
                // 1, 2, 1, 2, 1.
                const int index = !nibbles ? value : (i & 1) ? (value & 0x0F) : (value >> 4);
                image.WriteIndex(x, y, index);
                x = clampX(x + 1L);
            }
            continue;
        }
        switch (value) {
        case 0:
            x = 0;
            y = clampY(y + 1L);
            break;
        case 1:
            return rows;
        case 2: {
            const int dx = std::getc(f);
            if (dx == EOF) return rows;
            const int dy = std::getc(f);
            if (dy == EOF) return rows;
            // A jump only moves the position. Skipped pixels keep the zero that Allocate gave
            // them.
            x = clampX(static_cast<long>(x) + dx);
            y = clampY(static_cast<long>(y) + dy);
            break;
        }
        default: {
            const int n = value;
            const int bytes = nibbles ? (n + 1) / 2 : n;
            int b = 0;
            touch();
            for (int i = 0; i < n; ++i) {
                // In RLE4 one byte serves two pixels, so a new one is fetched at even i only.
                if (!nibbles || (i & 1) == 0) {
                    b = std::getc(f);
                    if (b == EOF) return rows;
                }
                const int index = !nibbles ? b : (i & 1) ? (b & 0x0F) : (b >> 4);
                image.WriteIndex(x, y, index);
                x = clampX(x + 1L);
            }
            // Literal runs are padded to an even number of bytes. Five RLE4 pixels take 3 bytes,
            // so one more is read and dropped; without this the following pairs would be out of
            // step.
            if ((bytes & 1) && std::getc(f) == EOF) return rows;
            break;
        }
        }
    }
}

// Reads what the file holds of n bytes (a short file leaves the rest zero) and returns how many rows of
// the given stride hold data, so that later passes cost no more than the file's own size.
std::size_t ReadRows(std::FILE* f, void* p, std::size_t n, std::size_t stride) {
    const std::size_t got = std::fread(p, 1, n, f);
    // Rounds up so that a partly read last row counts: 20 bytes at stride 8 give (20 + 7) / 8 = 3
    // rows.
    return (got + stride - 1) / stride;
}

// Top-down files: stored row i becomes row height - 1 - i. Only the first `filled` rows hold data.
void ReverseRows(BYTE* bits, int stride, int height, int filled) {
    const std::size_t size = static_cast<std::size_t>(stride);
    // When the filled rows fit in the other half, source and target rows cannot overlap, so each
    // is moved and its old place cleared. With height 10 and 3 filled, rows 0, 1, 2 go to 9, 8, 7
    // and the empty rows are never touched.
    if (filled <= height - filled) {
        for (int i = 0; i < filled; ++i) {
            BYTE* from = bits + static_cast<std::size_t>(i) * size;
            std::memcpy(bits + static_cast<std::size_t>(height - 1 - i) * size, from, size);
            std::memset(from, 0, size);
        }
        return;
    }
    std::vector<BYTE> tmp(size);
    // Otherwise rows are swapped in pairs from the outside in; the middle row of an odd height
    // stays where it is.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        BYTE* a = bits + static_cast<std::size_t>(top) * stride;
        BYTE* b = bits + static_cast<std::size_t>(bottom) * stride;
        std::memcpy(tmp.data(), a, tmp.size());
        std::memcpy(a, b, tmp.size());
        std::memcpy(b, tmp.data(), tmp.size());
    }
}

} // namespace

bool CBmpCodec::Decode(std::FILE* file) {
    if (!file) return false;
    try {
        DecodeOrThrow(file);
        return true;
    } catch (const BmpError& e) {
        // Drops a partly decoded image, so a failed call leaves no pixels behind, only the error
        // text.
        Release();
        SetLastError(e.text);
        return false;
    }
}

// Works strictly forward through the stream: headers, colour table, pixels. Allocate must come
// before the colour table, since the table and the rows are read straight into its block. A pixel
// section that is too short is no error; what is missing stays zero.
void CBmpCodec::DecodeOrThrow(std::FILE* f) {
    const long start = std::ftell(f);
    BYTE fileHeader[kBmpFileHeaderSize];
    if (std::fread(fileHeader, 1, sizeof fileHeader, f) != sizeof fileHeader) throw BmpError{"Not a BMP"};
    // Without the "BM" mark the stream is taken to begin at the information header, so reading
    // goes back to the starting position, which needs a seekable stream.
    const bool hasFileHeader = fileHeader[0] == 'B' && fileHeader[1] == 'M';
    DWORD offBits = 0;
    if (hasFileHeader)
        offBits = Le32(fileHeader + 10);
    else if (start < 0 || std::fseek(f, start, SEEK_SET) != 0)
        throw BmpError{"Not a BMP"};

    // Information header: 40 bytes, a 12-byte core header, or a longer one of which the first 40 count.
    BYTE info[kBmpInfoHeaderSize];
    const std::size_t got = std::fread(info, 1, sizeof info, f);
    // 64 bits wide, so that negating a height of -2147483648 below cannot overflow before the
    // range check.
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitCount = 0;
    DWORD compression = 0;
    DWORD clrUsed = 0;
    ChannelMasks masks;
    const DWORD headerSize = got >= 4 ? Le32(info) : 0;
    const bool core = got >= 12 && headerSize == 12;
    if (core) {
        width = Le16(info + 4);
        height = Le16(info + 6);
        bitCount = Le16(info + 10);
        // The read above may have run past a core header. Going back got - 12 bytes, 28 after a
        // full 40-byte read, puts the position at the colour table.
        if (std::fseek(f, -static_cast<long>(got - 12), SEEK_CUR) != 0)
            throw BmpError{"Error reading BMP info"};
    } else {
        if (got != sizeof info || headerSize < 40) throw BmpError{"Error reading BMP info"};
        width = static_cast<std::int32_t>(Le32(info + 4));
        height = static_cast<std::int32_t>(Le32(info + 8));
        bitCount = Le16(info + 14);
        compression = Le32(info + 16);
        clrUsed = Le32(info + 32);
        DWORD skip = headerSize - 40;
        // 16-bit bit fields: the masks follow the first 40 bytes (inside a longer header or after this one).
        if (bitCount == 16 && compression == 3 && (headerSize >= 52 || headerSize == 40)) {
            BYTE m[12];
            if (std::fread(m, 1, sizeof m, f) == sizeof m)
                masks = ChannelMasks::From(Le32(m), Le32(m + 4), Le32(m + 8));
            // The 12 mask bytes are already consumed: a 108-byte header leaves 108 - 52 = 56 to
            // skip, a 40-byte one nothing.
            skip = headerSize >= 52 ? headerSize - 52 : 0;
        }
        if (skip > 0 && std::fseek(f, static_cast<long>(skip), SEEK_CUR) != 0)
            throw BmpError{"Error reading BMP info"};
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        throw BmpError{"Error reading BMP info"};
    // A negative height marks a top-down file: rows are turned round after reading.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > kBmpMaxDimension || height > kBmpMaxDimension)
        throw BmpError{"Can't allocate memory"};

    // 16-bit and 32-bit files are stored as 24-bit images, so from here on bitCount describes the
    // file and m_head.biBitCount the image.
    if (!Allocate(static_cast<int>(width), static_cast<int>(height), bitCount > 8 ? 24 : bitCount))
        throw BmpError{"Can't allocate memory"};

    // Colour table: no more entries than the file states, and never more than the image's table.
    if (RGBQUAD* table = PaletteData()) {
        const DWORD capacity = m_head.biClrUsed;
        DWORD entries = capacity;
        if (core) {
            if (hasFileHeader && offBits >= kBmpFileHeaderSize + 12u) {
                // A core header has no colour count, so it is worked out from the gap before the
                // pixels: 48 bytes at 3 bytes an entry are 16 colours.
                const DWORD room = (offBits - kBmpFileHeaderSize - 12u) / 3u;
                if (room < entries) entries = room;
            }
        } else if (clrUsed != 0 && clrUsed < entries) {
            entries = clrUsed;
        }
        const std::size_t entrySize = core ? 3 : 4;
        for (DWORD i = 0; i < entries; ++i) {
            BYTE e[4] = {0, 0, 0, 0};
            // A short table is no error; the entries not read stay zero.
            if (std::fread(e, 1, entrySize, f) != entrySize) break;
            table[i] = RGBQUAD{e[0], e[1], e[2], core ? BYTE{0} : e[3]};
        }
    }

    // The pixel offset counts from where the BMP began, so an image inside a longer stream works
    // too. Without a file header the pixels are read from where the colour table ended.
    if (hasFileHeader && std::fseek(f, start + static_cast<long>(offBits), SEEK_SET) != 0)
        throw BmpError{"Error reading BMP info"};

    const std::size_t stride = static_cast<std::size_t>(m_nEffWidth);
    const std::size_t imageSize = stride * static_cast<std::size_t>(height);
    std::size_t filled = 0; // leading stored rows that hold data
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
        // At these depths the file's rows have the same 4-byte alignment as the image's, so they
        // are read in place with no conversion.
        if (compression == 0)
            filled = ReadRows(f, m_pBits, imageSize, stride);
        else if (compression == 1 || compression == 2)
            filled = static_cast<std::size_t>(DecodeRle(f, *this, compression == 2));
        else
            throw BmpError{"compression type not supported"};
        break;
    case 16:
    case 32: {
        if (bitCount == 16 && compression != 0 && compression != 3) throw BmpError{"unknown compression"};
        if (bitCount == 32 && compression != 3) throw BmpError{"unknown compression"};
        // 16-bit rows are padded to 4 bytes: width 5 gives (5 + 1) / 2 * 4 = 12 for 10 bytes of
        // pixels.
        const std::size_t fileStride = bitCount == 16 ? static_cast<std::size_t>((width + 1) / 2) * 4
                                                      : static_cast<std::size_t>(width) * 4;
        // A separate buffer is needed because the file's rows differ in length from the 24-bit
        // rows. Nothing between here and the free may throw, or the buffer would leak.
        BYTE* rows = static_cast<BYTE*>(std::calloc(fileStride, static_cast<std::size_t>(height)));
        if (!rows) throw BmpError{"can't allocate memory"};
        filled = ReadRows(f, rows, fileStride * static_cast<std::size_t>(height), fileStride);
        for (std::size_t y = 0; y < filled; ++y) {
            const BYTE* src = rows + y * fileStride;
            BYTE* dst = m_pBits + y * stride;
            for (std::int64_t x = 0; x < width; ++x) {
                if (bitCount == 32) {
                    std::memcpy(dst + 3 * x, src + 4 * x, 3);
                    continue;
                }
                const unsigned v = Le16(src + 2 * x);
                dst[3 * x + 0] = masks.blue.Take(v);
                dst[3 * x + 1] = masks.green.Take(v);
                dst[3 * x + 2] = masks.red.Take(v);
            }
        }
        std::free(rows);
        break;
    }
    case 24:
        if (compression != 0) throw BmpError{"unknown compression"};
        filled = ReadRows(f, m_pBits, imageSize, stride);
        break;
    default:
        break;
    }
    // Comes after every decoding path, since each fills rows in stored order and counts them from
    // row 0.
    if (topDown) ReverseRows(m_pBits, m_nEffWidth, static_cast<int>(height), static_cast<int>(filled));
}

bool CBmpCodec::Encode(std::FILE* file) {
    if (!file || !m_pDib) return false;
    const DWORD paletteSize = static_cast<DWORD>(GetPaletteSize());
    // Header, colour table and pixel rows lie in one block, so a single write covers them. That
    // header is the copy inside the block, not m_head, so changes to m_head must have gone through
    // StoreHeaderInDib first.
    const DWORD dibSize = kBmpInfoHeaderSize + paletteSize + m_head.biSizeImage;
    BYTE header[kBmpFileHeaderSize] = {'B', 'M'};
    Put32(header + 2, dibSize + kBmpFileHeaderSize);
    Put32(header + 10, kBmpFileHeaderSize + kBmpInfoHeaderSize + paletteSize);
    std::fwrite(header, 1, sizeof header, file);
    std::fwrite(m_pDib, 1, dibSize, file);
    return true;
}
