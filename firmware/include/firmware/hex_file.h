// Intel HEX files as the firmware converters read them: whole lines, each record's length and
// checksum checked, address records turned into absolute addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HexRecord {
    int count = 0;
    int address = 0; // the record's 16-bit load address
    int type = 0;    // 0 data, 1 end of file, 2 segment, 3 start segment, 4 linear
    std::vector<uint8_t> data;
    int checksum = 0;
};

struct HexFile {
    bool opened = false;
    std::vector<HexRecord> records; // up to the first empty line
    bool afterEnd = false;          // records follow the end-of-file record
    std::string error;              // a bad record: what and where; empty when every record is sound
};
HexFile ReadHexFile(const std::string& path);

// The absolute address of each data byte: type 02 values are segments (x 16), type 04 values the
// upper 16 bits.
struct HexAddressing {
    uint32_t upper = 0;
    // Applies an address record; false for other types.
    bool Apply(const HexRecord& r);
    uint32_t At(const HexRecord& r, int i) const {
        return upper + static_cast<uint32_t>(r.address) + uint32_t(i);
    }
};

// The ".tbin" bank image: per 64 KB bank that holds data, in bank order, start 0 (2 bytes), the
// bank, its length - 1 (little-endian), the bytes from bank address 0 (0xFF where no record wrote)
// and their CRC-16/ARC (little-endian). Empty with `error` set when a record lies beyond bank 255.
std::vector<uint8_t> BankImage(const HexFile& hex, std::string* error);
