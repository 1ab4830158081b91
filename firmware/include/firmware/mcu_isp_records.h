// The fixed command records of the MCU boot loader, sent as they stand in table order.
#pragma once

#include <string>
#include <vector>

extern const std::vector<std::string> G_MCUIspOpen;
extern const std::vector<std::string> G_MCUIspErase1;
extern const std::vector<std::string> G_MCUIspErase2;
extern const std::vector<std::string> G_MCUIspEraseUsed;
extern const std::vector<std::string> G_MCUIspHexEnd;
extern const std::vector<std::string> G_MCUIspConfig;
