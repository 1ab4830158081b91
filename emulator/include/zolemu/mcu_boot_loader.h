// The serial boot loader of an 8051-type MCU, on a serial line: entered by the preamble
// FF FF FF E0 E0 E0 FF FF FF at 57600 baud, synchronised by 'U' at 9600 baud with 8 data bits, then
// Intel HEX records sent without line ends, each echoed (a one-byte record with two more characters)
// and answered "." CR LF; data records are written into a flash model. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "zolemu/line_device.h"

namespace zolemu {

enum class McuBootFault { None, NoEcho, WrongEcho, Silent };

class McuBootLoader : public LineDevice {
  public:
    static constexpr size_t kFlashBytes = 0x1E00;

    // anyRatePreamble: the preamble is taken at whatever rate it is read (the command line, where no
    // test hook has the line delivered before the PC's switch to 9600 baud).
    explicit McuBootLoader(bool anyRatePreamble = false) : m_anyRatePreamble(anyRatePreamble) {}

    // From record `fromRecord` (0: the first) on, the answers have `fault`.
    void SetFault(McuBootFault fault, int fromRecord);
    std::vector<uint8_t> OnBytes(const uint8_t* bytes, size_t count, int baud, int dataBits) override;

    bool Entered() const;                     // the preamble came at 57600 baud
    bool Synchronised() const;                // a 'U' came at 9600 baud, 8 data bits
    std::vector<std::string> Records() const; // every record received, in order
    std::vector<uint8_t> Flash() const;       // 0x0000 to 0x1DFF; 0xFF where no data record wrote

  private:
    std::vector<uint8_t> Record(const std::string& record);

    mutable std::mutex m_mu;
    bool m_anyRatePreamble;
    McuBootFault m_fault = McuBootFault::None;
    int m_faultFrom = 0;
    std::vector<uint8_t> m_recent;
    bool m_entered = false, m_synced = false;
    std::string m_record;
    std::vector<std::string> m_records;
    std::vector<uint8_t> m_flash = std::vector<uint8_t>(kFlashBytes, 0xFF);
};

} // namespace zolemu
