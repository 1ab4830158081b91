// Picture files shown in windows (the splash and the About box): the size fields of a BMP file's
// header, and the picture drawn at a display size into a 1024 x 768 memory context for painting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dc.h"

// The signed 32-bit value at `at`, low byte first; the caller checks that four bytes are there.
std::int32_t ReadInt32LE(const std::vector<char>& bytes, std::size_t at);

// Decodes the file's bytes into *picture and draws the whole picture, stretched to width x height,
// at (0, 0) of a new memory context *memDC with a 1024 x 768 bitmap *bitmap selected into it.
// False, with nothing made, when the bytes do not decode.
bool LoadPictureIntoMemoryDC(const std::vector<char>& bytes, int width, int height,
                             std::unique_ptr<CBitmap>* picture, std::unique_ptr<CDC>* memDC,
                             std::unique_ptr<CBitmap>* bitmap);
