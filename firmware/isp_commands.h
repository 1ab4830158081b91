// The ISP monitor's command frames (length, command, arguments, check) and its acknowledgements.
#pragma once

#include <cstddef>

namespace isp {

inline constexpr unsigned char kDebugon[] = {0x03, 0x09, 0xF4};
inline constexpr unsigned char kReset0[] = {0x04, 0x20, 0x00, 0xDC};
inline constexpr unsigned char kReset1[] = {0x04, 0x20, 0x01, 0xDB};
inline constexpr unsigned char kRun580[] = {0x05, 0x1D, 0x05, 0x80, 0x59};
inline constexpr unsigned char kRun500[] = {0x05, 0x1D, 0x05, 0x00, 0xD9};
inline constexpr unsigned char kFlashErase[] = {0x05, 0x19, 0xFF, 0xFF, 0xE4};
inline constexpr unsigned char kUploadFw[] = {0x03, 0x10, 0xED};
inline constexpr unsigned char kAck[] = {0x03, 0x0C, 0xF1};
inline constexpr unsigned char kAltAck[] = {0x03, 0x0B, 0xF2};

inline constexpr size_t kRamHexMax = 250; // loader bytes in one RAMHEX frame
inline constexpr size_t kBlockHead = 8;   // a block's address and length fields
inline constexpr size_t kBlockCheck = 4;

} // namespace isp
