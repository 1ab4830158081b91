// The rectangle record that commands take: four 32-bit edges (some commands carry a width and a
// height in `right` and `bottom`).
#pragma once

#include <cstdint>

namespace ctrl_zol {

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

} // namespace ctrl_zol
