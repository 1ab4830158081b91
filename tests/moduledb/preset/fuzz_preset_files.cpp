/*
 * Turns fuzzer bytes into a module setup and a file image, then runs the preset loader or the
 * older-family decoder on them. Both entry points work on the same slot of the global module
 * table, so the type is set before each call.
 */
#include "fuzz_preset_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "moduledb/preset/preset_file_image.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr int kLink = 2;
constexpr int kId = 4;
constexpr int kTypes[8] = {17, 18, 19, 20, 15 | 0x80, 13 | 0x80, 16 | 0x80, 17};
constexpr int kOlderTypes[8] = {8 | 0x80, 9 | 0x80, 11 | 0x80, 13 | 0x80, 18, 15 | 0x80, 3 | 0x80, 13 | 0x80};

} // namespace

int FuzzLoadPresetFile(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    tmodule& m = G_Module[kLink][kId];
    m.I_Style = kTypes[data[0] & 7];
    G_ProductMode = (data[0] & 0x80) ? 3 : 0;
    // For example, 0xA9 gives type 18, product mode 3, sid 1 and no apply.
    const int sid = (data[0] >> 3) & 3;
    const int apply = (data[0] & 0x20) ? 0 : 1;
    m.B_ImageCount[sid] = static_cast<short>(data[1] % 10);
    m.B_OutputMode[0] = data[1] % 70;
    // A copy of exactly the input's size, so reading past it is caught.
    std::vector<BYTE> image(data + 2, data + size);
    LoadPresetImage(kLink, kId, sid, image.data(), static_cast<int>(image.size()), apply, "fuzz");
    G_ProductMode = 0;
    return 0;
}

int FuzzDecodePresetZOL4(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    tmodule& m = G_Module[kLink][kId];
    m.I_Style = kOlderTypes[data[0] & 7];
    m.B_OutputMode[0] = data[0] >> 3;
    std::memset(G_PresetFileImage, 0, sizeof G_PresetFileImage);
    // Longer input is cut to the image buffer; after shorter input the rest stays zero.
    std::memcpy(G_PresetFileImage, data + 1, std::min<size_t>(size - 1, sizeof G_PresetFileImage));
    const int closing = DecodePresetZOL4(kLink, kId);
    // A negative result breaks the decoder's contract, and the abort makes the fuzzer report it.
    if (closing < 0) std::abort();
    return 0;
}
