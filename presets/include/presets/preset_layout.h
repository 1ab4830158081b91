// Where the header and window records of an 8000-series module file lie, and its 16-bit fields in
// either byte order.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "ctrl_zol/win_types.h"

struct PresetLayout {
    int headerLength = 0; // HL, the header's own first word
    int recordLength = 0; // R, the first record's own first word (0 without records)
    std::size_t RecordAt(int k) const {
        return 4 + std::size_t(headerLength) + std::size_t(k) * recordLength;
    }
};

int PresetWordAt(const std::vector<BYTE>& file, std::size_t at, bool bigEndian);
void PutPresetWordAt(std::vector<BYTE>& file, std::size_t at, int value, bool bigEndian);

// HL and R of a file: nullopt when the header (of at least minHeader bytes) or `records` records (of at
// least minRecord bytes each) do not lie within the bytes.
std::optional<PresetLayout> ReadPresetLayout(const std::vector<BYTE>& file, bool bigEndian, int records,
                                             int minHeader, int minRecord);

// The file's length word and the CRC-16 of bytes 4 onward, in its byte order.
void SealPresetFile(std::vector<BYTE>& file, bool bigEndian);
