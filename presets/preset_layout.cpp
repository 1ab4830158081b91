// Header and record placement of an 8000-series module file.
#include "presets/preset_layout.h"

#include "moduledb/helpers.h"

int PresetWordAt(const std::vector<BYTE>& file, std::size_t at, bool bigEndian) {
    // A word past the end reads as 0, which lets ReadPresetLayout fetch the header length before
    // it tests the file size.
    if (at + 2 > file.size()) return 0;
    return bigEndian ? file[at] << 8 | file[at + 1] : file[at + 1] << 8 | file[at];
}

void PutPresetWordAt(std::vector<BYTE>& file, std::size_t at, int value, bool bigEndian) {
    if (at + 2 > file.size()) return;
    const BYTE hi = static_cast<BYTE>(value >> 8 & 0xFF), lo = static_cast<BYTE>(value & 0xFF);
    file[at] = bigEndian ? hi : lo;
    file[at + 1] = bigEndian ? lo : hi;
}

std::optional<PresetLayout> ReadPresetLayout(const std::vector<BYTE>& file, bool bigEndian, int records,
                                             int minHeader, int minRecord) {
    PresetLayout l;
    l.headerLength = PresetWordAt(file, 4, bigEndian);
    if (file.size() < 6 || l.headerLength < minHeader || l.RecordAt(0) > file.size()) return std::nullopt;
    if (records <= 0) return l;
    l.recordLength = PresetWordAt(file, l.RecordAt(0), bigEndian);
    // The first record's length stands for the others, so the end of the last one must lie inside
    // the file.
    if (l.recordLength < minRecord || l.RecordAt(records) > file.size()) return std::nullopt;
    return l;
}

void SealPresetFile(std::vector<BYTE>& file, bool bigEndian) {
    if (file.size() < 4) return;
    PutPresetWordAt(file, 0, static_cast<int>(file.size()), bigEndian);
    // The CRC starts at byte 4, so it covers neither itself nor the size. The content from there
    // on has to be final before sealing.
    PutPresetWordAt(file, 2, CRC16(file.data() + 4, static_cast<int>(file.size() - 4)), bigEndian);
}
