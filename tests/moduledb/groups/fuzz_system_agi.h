// One input of the System.agi loader fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzLoadSystemAgi(const uint8_t* data, size_t size);
