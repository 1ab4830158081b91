// The point record that the window commands take (output positions and sizes).
#pragma once

#include <cstdint>

namespace ctrl_zol {

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

} // namespace ctrl_zol
