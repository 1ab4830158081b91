// One input of the BMP reader fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzBmpReader(const uint8_t* data, size_t size);
