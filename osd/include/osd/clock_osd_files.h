// The analog clock's face files: per clock size a 24-bit and an 8-bit bitmap and the run-length clock
// picture, and the five pictures combined into "KV-RUV-ClockBMP.OSD" for the firmware update.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_gui_types.h"

class CBmpImage;

constexpr int kClockSizeCount = 5;
constexpr int kClockSizes[kClockSizeCount] = {192, 224, 256, 320, 384};
constexpr const char* kClockBundleName = "KV-RUV-ClockBMP.OSD";
constexpr DWORD kClockBundleFirstOffset = 21;
constexpr std::size_t kClockPictureHeadSize = 8 + 768;

// The bare file names of clock size `index` (0..4).
std::string ClockTrueColorName(int index); // "ClockBMP192x192_24b.bmp"
std::string ClockPaletteName(int index);   // "ClockBMP192x192_8b.bmp"
std::string ClockPictureName(int index);   // "KV-RUV-Clock192.OSD"
// The per-size files lie in the temporary folder, the bundle in the data folder.
std::string ClockTempPath(const std::string& name);
std::string ClockBundlePath();

// The 24-bit BMP of an n x n canvas: pixel(x, y) is the canvas colour (y = 0 the top row); rowDone(k)
// after stored row k.
std::vector<unsigned char> ClockTrueColorBmp(int n, const std::function<COLORREF(int, int)>& pixel,
                                             const std::function<void(int)>& rowDone = {});

// One row of palette indexes as (index, count) pairs of at most 255, closed by (0, 0).
void AppendClockRow(const unsigned char* indexes, int width, std::vector<unsigned char>* out);

// The clock picture of an 8-bit image: width, height (little-endian), 768 palette bytes red, green,
// blue, then the rows from the top of the picture. Empty when the image is not 8 bits per pixel.
std::vector<unsigned char> ClockPictureOf(const CBmpImage& image);

// An OSD pack of pictures: their count, their big-endian start offsets (the first 1 + 4 x count),
// then the pictures one after another.
std::vector<unsigned char> OsdBitmapPack(const std::vector<std::vector<unsigned char>>& pictures);
// The clock file: the pack of the five pictures.
std::vector<unsigned char>
ClockBundle(const std::array<std::vector<unsigned char>, kClockSizeCount>& pictures);

// Checks of an 8-bit file before it is read: the palette (bfOffBits - 54) / 4 within 256 entries and
// the rows within the file. Empty when it is sound, else what is wrong.
std::string ClockPaletteFileError(const std::vector<char>& file);

// Writes bytes to path anew; false when the file cannot be written.
bool WriteClockFile(const std::string& path, const std::vector<unsigned char>& bytes);
// Reads a whole file; false when it does not open or is larger than kClockFileMax.
constexpr std::size_t kClockFileMax = 64u << 20;
bool ReadClockFile(const std::string& path, std::vector<char>* bytes);
