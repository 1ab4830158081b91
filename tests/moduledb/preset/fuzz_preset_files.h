// One input of the preset file fuzz targets: the binary preset loader and the older-family decoder.
#pragma once

#include <cstddef>
#include <cstdint>

// Byte 0 picks the module type, product mode, output and apply flag; byte 1 the window count; the rest
// is the file.
int FuzzLoadPresetFile(const uint8_t* data, size_t size);
// Byte 0 picks the family and output mode; the rest is the older-family file image.
int FuzzDecodePresetZOL4(const uint8_t* data, size_t size);
