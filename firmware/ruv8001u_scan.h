// The rate scan of an RUV8001U module whose rate is not known: the rates in the order they are tried,
// and the run of 0xFF that wakes the module at 38400 baud.
#pragma once

namespace ruv8001u {

inline constexpr int kScanRates[] = {115200, 57600, 38400, 9600, 14400, 19200};
inline constexpr int kWakeRate = 38400;
inline constexpr int kWakeBytes = 18;

} // namespace ruv8001u
