// The transfer window of a module's main controller.
#pragma once

#include "ctrl_zol/czol_net.h"

namespace ctrl_zol {

// The window's base address: 4 bytes, big-endian, at address 14 of the controller (chip 8).
bool ReadWindowBase(CZOL_Net& net, int id, unsigned& base);

} // namespace ctrl_zol
