// RECT and POINT are the library's shared window types.
#pragma once

#include "ctrl_zol/win_types.h"
