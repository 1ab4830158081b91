// The header frame of every module file operation, shared by the file transfer and the uploads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ctrl_zol {

constexpr unsigned char kSubFile = 0x10;
constexpr std::size_t kFileNameMax = 249; // N = name length + 6 must fit the length byte

// 55 AA A ~A N ~N 10 wire (name length) b9 b10 name [sid] [00], A = (id << 4) | 0x0F.
// N counts the sub-ID byte when `withSid` is set.
std::vector<uint8_t> FileCommandFrame(int id, uint8_t wire, const char* name, std::size_t nameLength,
                                      uint8_t b9, uint8_t b10, bool withSid, uint8_t sid);

// Firmware images: records of three header bytes, n - 1 (low byte first), n payload bytes and two
// trailer bytes, sent record by record with the payload in packets.
constexpr unsigned long kFirmwareImageMax = 102400; // an image is read into a buffer of this size
constexpr unsigned long kFirmwarePacket = 0x8000;

// Payload length n of the record at `record` when the `left` bytes from it hold it whole, else 0.
unsigned long FirmwareRecordPayload(const unsigned char* record, unsigned long left);
// The header frame of one record: 10 00 (name length) 00 00, the name, the record's five head bytes
// and its two trailer bytes.
std::vector<uint8_t> FirmwareRecordFrame(int id, const char* name, std::size_t nameLength,
                                         const unsigned char* record, unsigned long payload);

} // namespace ctrl_zol
