// The "Latest" a module holds from the factory, for the modules whose start-up needs one.
#pragma once

#include <cstdint>
#include <vector>

namespace zolemu {

// An RUV-8001 output's preset (little-endian, sealed with its length and CRC): output mode code 2
// (1024 x 768) with four windows in a 2 x 2 layout.
std::vector<uint8_t> FactoryLatestRUV8001();

} // namespace zolemu
