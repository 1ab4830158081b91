// The chip register writes among the frames a device received: parameter-block writes with their data,
// and the chip-specific commands (decoder, ASIC, main-board and upper-board FPGA, 2310).
#pragma once

#include "zolemu/recorder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolemu {

struct ChipWrite {
    uint8_t id = 0;      // module ID of the frame (15: every module)
    std::string command; // "RUV_8000_Parameter", "Adj_7114", "ASIC_WriteByte", "FPGA_WriteData",
                         // "RUV_OSD_TopBoard_FPGA", "RUV_HD_Adjustment"
    uint8_t chip = 0;    // chip code: the parameter block's, or the command's own (0 to 4)
    uint8_t process = 0; // the parameter block's page byte, or the command's process
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const ChipWrite&) const = default;
};

// Every chip write in the frames, in order. A parameter-block write whose data came unframed after its
// head takes the data record that follows it.
std::vector<ChipWrite> ChipWrites(const std::vector<ReceivedFrame>& frames);

// One frame's chip-specific write (none for parameter blocks, whose data may follow the frame).
std::optional<ChipWrite> ChipCommand(const ReceivedFrame& frame);

} // namespace zolemu
