// In-memory device-independent bitmaps: the BMP reader and writer, pixel and palette access, and the
// reduction to 1, 4 or 8 bits per pixel with optional error diffusion.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ctrl_zol/win_types.h"

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// The 40-byte information header, as it lies at the start of a DIB block (little-endian on disk).
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

constexpr int kBmpInfoHeaderSize = 40;
constexpr int kBmpFileHeaderSize = 14;
// Largest width and height an image may have; larger headers are refused before anything is allocated.
constexpr std::int64_t kBmpMaxDimension = 16384;

// Row stride in bytes of a DIB: rows padded to 4 bytes, computed without overflow.
std::int64_t DibRowStride(std::int64_t width, int bitCount);

class CBmpImage {
  public:
    CBmpImage();
    CBmpImage(const std::string& path, int type);
    virtual ~CBmpImage();
    CBmpImage(const CBmpImage&) = delete;
    CBmpImage& operator=(const CBmpImage&) = delete;

    bool Load(const std::string& path, int type);
    bool Save(const std::string& path, int type);
    bool ReadStream(std::FILE* file, int type);
    bool WriteStream(std::FILE* file, int type);

    bool IsValid() const { return m_pDib != nullptr; }
    // Frees the old DIB and makes a new one; the colour table and the rows are zero-filled.
    BYTE* Allocate(int width, int height, int bitCount);
    void Release();
    void TakeOver(CBmpImage& other);
    void ShareFrom(const CBmpImage& other);
    void CopySettings(const CBmpImage& other);

    // The DIB block: information header, colour table, rows (bottom row of the picture first).
    BYTE* GetDib() const { return m_pDib; }
    const BITMAPINFOHEADER& GetHeader() const { return m_head; }
    int GetWidth() const { return m_head.biWidth; }
    int GetHeight() const { return m_head.biHeight; }
    int GetBitCount() const { return m_head.biBitCount; }
    int GetStride() const { return m_nEffWidth; }
    BYTE* GetBits() const { return m_pBits; }
    const std::string& GetLastError() const { return m_szLastError; }
    void SetLastError(const std::string& text) { m_szLastError = text.substr(0, 255); }

    // Progress (0-99, percent of rows reduced) and the escape flag, shared with a worker thread.
    int GetProgress() const { return m_nProgress.load(std::memory_order_acquire); }
    void SetProgress(int value) { m_nProgress.store(value, std::memory_order_release); }
    int GetEscape() const { return m_nEscape.load(std::memory_order_acquire); }
    void SetEscape(int value) { m_nEscape.store(value, std::memory_order_release); }
    int GetBackgroundIndex() const { return m_nBkgndIndex; }
    void SetBackgroundIndex(int index) { m_nBkgndIndex = index; }

    // Colour table.
    int GetPaletteSize() const { return static_cast<int>(m_head.biClrUsed) * 4; }
    RGBQUAD* PaletteData() const;
    void CopyPalette(const RGBQUAD* colors, int count);
    DWORD PaletteColor(int index) const;
    void SetPaletteEntry(int index, BYTE red, BYTE green, BYTE blue);

    // Pixels in stored row order (y = 0 is the first stored row); outside the image reads give the
    // background and writes are ignored. Colours are 0x00RRGGBB.
    int ReadIndex(int x, int y) const;
    void WriteIndex(int x, int y, int index);
    DWORD ReadColor(int x, int y) const;
    void WriteColor(int x, int y, DWORD color);

    int NearestPaletteIndex(DWORD color) const;
    void SetStandardPalette();
    void LimitImportantColors(int count);
    bool ReduceColorDepth(int bitCount, bool errorDiffusion, const RGBQUAD* palette, int important);

  protected:
    bool Inside(int x, int y) const;
    // Writes the header copy back into the DIB block after a change.
    void StoreHeaderInDib();

    BYTE* m_pDib = nullptr;
    BITMAPINFOHEADER m_head;
    int m_nEffWidth = 0;
    BYTE* m_pBits = nullptr;
    const CBmpImage* m_pOwner = nullptr;
    int m_nType = 0;
    std::string m_szLastError;
    std::atomic<int> m_nProgress{0};
    std::atomic<int> m_nEscape{0};
    int m_nBkgndIndex = -1;
};

// The BMP reader and writer; a short-lived instance does one file read or write.
class CBmpCodec : public CBmpImage {
  public:
    bool Decode(std::FILE* file);
    bool Encode(std::FILE* file);

  private:
    void DecodeOrThrow(std::FILE* file);
};
