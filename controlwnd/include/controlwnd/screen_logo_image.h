// The module's screen-logo image (a 256-colour palette and run-length rows) and the working BMP files
// of its conversion.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

constexpr unsigned kScreenLogoHeadSize = 785;          // length, 1, 00 00 00 05, width, height, palette
constexpr unsigned long kScreenLogoMaxLength = 457976; // largest image the module takes
constexpr int kLogoSurfaceWidth = 1920, kLogoSurfaceHeight = 1200;
constexpr std::size_t kLogoPictureFileMax = 256u << 20; // largest picture file read
constexpr const char* kTrueColorLogoName = "Screenlogo_24b.bmp";
constexpr const char* kPaletteLogoName = "Screenlogo_8b.bmp";

// The logo size of a box in output pixels: the width down to a multiple of 16, both bounded to the
// conversion surface.
SIZE ScreenLogoSize(const RECT& box);

// The worst-case image length of a logo of that size, without the four trailing zero bytes.
std::size_t ScreenLogoCapacity(int width, int height);

// The image of a width x height index map (rows top to bottom) with its palette (256 red, green, blue
// triples), followed by four zero bytes; bytes 0-3 hold the image length without them.
std::vector<unsigned char> EncodeScreenLogo(const unsigned char* indexes, int width, int height,
                                            const unsigned char (&palette)[768]);

// A 24-bit BMP file of width x height: "BM" header, 3780 pixels per metre, then the rows as given
// (bottom row first, blue, green, red, without padding: the width is a multiple of 16).
std::vector<unsigned char> TrueColorBmpFile(int width, int height, const std::vector<unsigned char>& rows);

// The message that refuses a file to upload: "It isn't Bitmap !!..." without the "BM" type, "BMP BitCount
// isn't 256 color!!..." when it is not 8 bits per pixel; empty for an 8-bit BMP file.
std::string PaletteBmpError(const std::vector<char>& file);

// The colour table of a BMP file's bytes as red, green, blue triples (the rest zero): (pixel offset -
// 54) / 4 entries, bounded to 0..256 and to the bytes present. Returns the number of entries read.
int BmpFilePalette(const std::vector<char>& file, unsigned char (&palette)[768]);
