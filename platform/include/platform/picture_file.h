// Picture files shown or converted by windows (the splash, the About box, the screen logo): the size
// fields of a BMP file's header, and the picture drawn at a display size into a memory context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dc.h"

// The signed 32-bit value at `at`, low byte first; the caller checks that four bytes are there.
std::int32_t ReadInt32LE(const std::vector<char>& bytes, std::size_t at);

// Decodes the file's bytes into *picture and draws the whole picture, stretched to width x height,
// at (0, 0) of a new memory context *memDC with a black surface-size bitmap *bitmap selected into it
// (1024 x 768 unless given). Scaling takes the nearest source pixel, so every pixel drawn is a colour
// of the picture. False, with nothing made, when the bytes do not decode.
bool LoadPictureIntoMemoryDC(const std::vector<char>& bytes, int width, int height,
                             std::unique_ptr<CBitmap>* picture, std::unique_ptr<CDC>* memDC,
                             std::unique_ptr<CBitmap>* bitmap, SIZE surface = {1024, 768});
