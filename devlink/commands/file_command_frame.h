// The header frame of every module file operation, shared by the file transfer and the uploads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ctrl_zol {

constexpr unsigned char kSubFile = 0x10;
constexpr std::size_t kFileNameMax = 249; // N = name length + 6 must fit the length byte

// 55 AA A ~A N ~N 10 wire (name length) b9 b10 name [sid] [00], A = (id << 4) | 0x0F.
// N counts the sub-ID byte when `withSid` is set; `trailing` false leaves the last byte off.
std::vector<uint8_t> FileCommandFrame(int id, uint8_t wire, const char* name, std::size_t nameLength,
                                      uint8_t b9, uint8_t b10, bool withSid, uint8_t sid,
                                      bool trailing = true);

} // namespace ctrl_zol
