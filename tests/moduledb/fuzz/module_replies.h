// One input of the module reply fuzz target: the bytes a module sends back on a serial line.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzModuleReplies(const uint8_t* data, size_t size);
