/*
 * Reads an Intel HEX file into checked records and lays their data out as a banked image.
 * ReadHexFile stops at the first bad line and leaves its message in the result. BankImage walks
 * the records in file order, since each address record shifts the data records after it, and
 * writes every 64 KB bank with its own header and checksum.
 */
#include "firmware/hex_file.h"

#include <cctype>
#include <fstream>
#include <map>

#include "ctrl_zol/crc16.h"
#include "firmware/hex_records.h"

namespace {

bool AllHexDigits(const std::string& line) {
    // Starts at 1 to pass over the leading colon.
    for (size_t i = 1; i < line.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
    return true;
}

} // namespace

HexFile ReadHexFile(const std::string& path) {
    HexFile hex;
    std::ifstream in(path, std::ios::binary);
    if (!in) return hex;
    hex.opened = true;
    bool ended = false;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An empty line ends the reading without an error.
        if (line.empty()) break;
        const int count = line.size() >= 3 ? HexByteAt(line, 1) : -1;
        // A record has 11 characters besides its data: colon, count, address, type and checksum. A
        // count of 16 thus needs 43.
        if (line[0] != ':' || line.size() % 2 == 0 || !AllHexDigits(line) ||
            line.size() != 11 + 2 * static_cast<size_t>(count < 0 ? 0 : count)) {
            hex.error = "Bad HEX record in line " + std::to_string(n) + "!!";
            return hex;
        }
        HexRecord r;
        r.count = count;
        r.address = HexByteAt(line, 3) * 256 + HexByteAt(line, 5);
        r.type = HexByteAt(line, 7);
        int sum = 0;
        for (size_t i = 1; i + 1 < line.size(); i += 2)
            sum += HexByteAt(line, i);
        // The checksum byte is part of the sum, so a good record gives a multiple of 256:
        // ":00000001FF" adds up to 1 + 255 = 256.
        if (sum % 256 != 0) {
            hex.error = "Bad HEX checksum in line " + std::to_string(n) + "!!";
            return hex;
        }
        for (int i = 0; i < count; ++i)
            r.data.push_back(static_cast<uint8_t>(HexByteAt(line, 9 + 2 * size_t(i))));
        r.checksum = HexByteAt(line, 9 + 2 * size_t(count));
        // Tested before ended is set, so the end record does not count as following itself.
        if (ended) hex.afterEnd = true;
        if (r.type == 1) ended = true;
        hex.records.push_back(std::move(r));
    }
    return hex;
}

bool HexAddressing::Apply(const HexRecord& r) {
    if ((r.type != 2 && r.type != 4) || r.data.size() < 2) return false;
    const uint32_t v = (uint32_t(r.data[0]) << 8) | r.data[1];
    // Type 2 holds a segment and type 4 the upper 16 bits: 0x1000 and 0x0001 both give 0x10000.
    upper = r.type == 2 ? v << 4 : v << 16;
    return true;
}

std::vector<uint8_t> BankImage(const HexFile& hex, std::string* error) {
    constexpr uint32_t kBank = 65536;
    std::map<uint32_t, std::vector<uint8_t>> banks; // bank -> bytes up to its length
    HexAddressing at;
    for (const HexRecord& r : hex.records) {
        if (at.Apply(r) || r.type != 0) continue;
        for (int i = 0; i < r.count; ++i) {
            // Address 0x18004 falls in bank 1 at offset 0x8004.
            const uint32_t a = at.At(r, i), bank = a / kBank, offset = a % kBank;
            // The bank number must fit the single header byte written below.
            if (bank > 255) {
                if (error) *error = "HEX record beyond bank 255!!";
                return {};
            }
            auto& bytes = banks[bank];
            // Gaps, including the one before the first byte, become 0xFF, the value of erased
            // flash.
            if (bytes.size() <= offset) bytes.resize(offset + 1, 0xFF);
            bytes[offset] = r.data[size_t(i)];
        }
    }
    std::vector<uint8_t> out;
    for (const auto& [bank, bytes] : banks) {
        // The header stores the last offset rather than the length, so a full bank of 65536 bytes
        // fits as 0xFFFF.
        const uint32_t last = static_cast<uint32_t>(bytes.size() - 1);
        out.insert(out.end(), {0, 0, static_cast<uint8_t>(bank), static_cast<uint8_t>(last & 0xFF),
                               static_cast<uint8_t>(last >> 8)});
        out.insert(out.end(), bytes.begin(), bytes.end());
        const int crc = ctrl_zol::CRC16(bytes.data(), static_cast<int>(bytes.size()));
        out.push_back(static_cast<uint8_t>(crc & 0xFF));
        out.push_back(static_cast<uint8_t>(crc >> 8));
    }
    return out;
}
