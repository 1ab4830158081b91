// A device that takes over a serial line of zolemu::SerialModule (LineRole::Device): the bytes the PC
// sent reach it in order, and what it returns goes back on the line. A pseudo-terminal has no control
// lines: the test's port hook passes a DTR pulse on with SerialModule::ControlLinePulse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zolemu {

class LineDevice {
  public:
    virtual ~LineDevice() = default;
    // Bytes received at the line's rate and character size; returns the answer (empty: none).
    virtual std::vector<uint8_t> OnBytes(const uint8_t* bytes, size_t count, int baud, int dataBits) = 0;
    // A DTR pulse, after every byte the PC wrote before it was delivered.
    virtual void OnPulse() {}
    // A device that speaks unasked (a greeting once the PC is at its rate, a text after a restart) is
    // asked every TickMs() milliseconds, with the line's rate then, what goes out (0: never asked).
    virtual int TickMs() const { return 0; }
    virtual std::vector<uint8_t> OnTick(int /*baud*/) { return {}; }
};

} // namespace zolemu
