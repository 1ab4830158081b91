// The 2 x 2 window layout an Ostrell preset takes for a new output mode.
#include "presets/ostrell_preset_refit.h"

#include <algorithm>

#include "presets/preset_layout.h"

namespace {

constexpr int kRecordBytesSeen = 112;
constexpr std::size_t kModeByte = 7; // header byte 3

} // namespace

// Builds the new file separately and assigns it only at the end, so a false return leaves the
// bytes as they were.
bool RefitOstrellPreset(std::vector<BYTE>& file, BYTE code, int width, int height, int windows,
                        int recordLength) {
    const auto layout = ReadPresetLayout(file, false, windows, 4, 10);
    if (!layout || width <= 0 || height <= 0 || recordLength < 10) return false;
    std::vector<BYTE> out(file.begin(), file.begin() + static_cast<long>(layout->RecordAt(0)));
    out[kModeByte] = code;
    const int w = width / 2, h = height / 2;
    for (int i = 0; i < windows; ++i) {
        std::vector<BYTE> r(static_cast<std::size_t>(recordLength), 0);
        const auto from = file.begin() + static_cast<long>(layout->RecordAt(i));
        // Copies no more than both record lengths allow; a longer new record keeps zeros at its
        // end.
        std::copy_n(from, std::min({layout->recordLength, recordLength, kRecordBytesSeen}), r.begin());
        PutPresetWordAt(r, 0, recordLength, false);
        if (i < 4) {
            // Bit 0 of the index picks the column and bit 1 the row: at 1920 x 1080 window 3
            // starts at 960, 540. Windows from 4 on keep their copied position but still take the
            // quarter size.
            PutPresetWordAt(r, 2, (i & 1) ? w : 0, false);
            PutPresetWordAt(r, 4, (i & 2) ? h : 0, false);
        }
        PutPresetWordAt(r, 6, w, false);
        PutPresetWordAt(r, 8, h, false);
        out.insert(out.end(), r.begin(), r.end());
    }
    // Sealed after the last byte has changed, so that the seal covers the final content.
    SealPresetFile(out, false);
    file = std::move(out);
    return true;
}
