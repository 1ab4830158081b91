// HEX to the ".bin" block image of the scaler, Ostrell and HYD2x2v upper-board loaders: the image
// from the first address record's base in 4096-byte blocks, then the last segment's data as a block
// of its own; its version shown by the mode.
#include <algorithm>
#include <fstream>

#include "conversion_notice.h"
#include "ctrl_zol/crc16.h"
#include "firmware/hex_file.h"
#include "firmware/update_bios.h"
#include "firmware/version_search.h"
#include "platform/user_dialogs.h"

namespace {

constexpr uint32_t kImageBytes = 2 * 1024 * 1024;
constexpr uint32_t kBlock = 4096;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// One block: address, length, data, CRC16_CCITT of the data as 32 bits, all big-endian.
void PutBlock(std::vector<uint8_t>& out, uint32_t address, const uint8_t* data, uint32_t length) {
    Put32(out, address);
    Put32(out, length);
    out.insert(out.end(), data, data + length);
    Put32(out, ctrl_zol::CRC16_CCITT(data, length));
}

} // namespace

bool D_UpdataBIOS::HexToBin(std::string path, std::string name, int mode) {
    ConversionNotice notice(this);
    if (!std::ifstream(path)) return false;
    const HexFile hex = ReadHexFile(path);
    if (!hex.error.empty()) {
        MessageBox(this, hex.error, "Error", MB_ICONHAND);
        return false;
    }
    if (hex.afterEnd) MessageBox(this, "EOF Error", "Error", MB_ICONHAND);

    std::vector<uint8_t> image(kImageBytes, 0xFF);
    std::vector<bool> written(kImageBytes, false);
    HexAddressing at;
    bool baseSet = false, firstPending = false;
    uint32_t base = 0, imageSize = 0, lastSegment = 0, lastCount = 0, segmentCount = 0, firstOffset = 0;
    for (const HexRecord& r : hex.records) {
        if (r.type == 2 || r.type == 4) {
            const uint32_t before = at.upper;
            at.Apply(r);
            if (at.upper != before) segmentCount = 0;
            firstPending = true;
            if (!baseSet) base = at.upper, baseSet = true;
            continue;
        }
        if (r.type != 0) continue;
        for (int i = 0; i < r.count; ++i) {
            const uint32_t a = at.At(r, i);
            if (a < base || a - base >= kImageBytes) {
                MessageBox(this, "HEX record outside the 2 MB image!!", "Error", MB_ICONHAND);
                return false;
            }
            image[a - base] = r.data[size_t(i)];
            written[a - base] = true;
        }
        segmentCount += static_cast<uint32_t>(r.count);
        // The line ":1000000000000000000000000000000000000000F0" marks the end of the image.
        const bool marker = r.count == 16 && r.address == 0 &&
                            std::all_of(r.data.begin(), r.data.end(), [](uint8_t b) { return b == 0; });
        if (marker) {
            imageSize = at.upper - base + static_cast<uint32_t>(r.address + r.count);
        } else {
            lastSegment = at.upper;
            lastCount = segmentCount;
            if (firstPending) firstPending = false, firstOffset = static_cast<uint32_t>(r.address);
        }
    }
    // Every byte the file holds must go out in a block.
    const uint32_t lastStart = lastCount ? lastSegment - base + firstOffset : 0;
    for (uint32_t i = 0; i < kImageBytes; ++i)
        if (written[i] && i >= imageSize && (i < lastStart || i >= lastStart + lastCount)) {
            MessageBox(this, "HEX data outside the blocks of the image!!", "Error", MB_ICONHAND);
            return false;
        }

    std::vector<uint8_t> out;
    uint32_t k = 0, done = 0;
    for (; imageSize - done >= kBlock; ++k, done += kBlock)
        PutBlock(out, base + k * kBlock, &image[done], kBlock);
    PutBlock(out, base + k * kBlock, &image[done], imageSize - done);
    PutBlock(out, lastSegment, &image[lastStart], lastCount);
    // A ".bin" that cannot be replaced fails the conversion, so that no loader sends an older image.
    const std::string bin = ConvertedFilePath(name, ".bin");
    {
        std::ofstream file{bin, std::ios::binary | std::ios::trunc};
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        file.close();
        if (!file) {
            MessageBox(this, "Can not write " + bin + " file...", "Error", MB_ICONHAND);
            return false;
        }
    }

    // The version by the mode.
    static constexpr struct {
        UINT label;
        const char* sixth;
        const char* seventh;
        bool needsTwo; // shown only when the 16th character is '2'
        bool keepWhenMissing;
    } kModes[] = {{1704, "0g", "t0", true, false},
                  {1705, "1", "8", false, false},
                  {1705, "g", "7", false, false},
                  {1705, "0g", "70", false, true}};
    const auto& m = kModes[mode >= 0 && mode <= 3 ? mode : 0];
    const std::string text = FindVersionInFile(ReadWholeFile(bin), m.sixth, m.seventh);
    if (text.empty()) {
        if (!m.keepWhenMissing) SetText(m.label, "Version : ");
    } else {
        SetText(m.label,
                !m.needsTwo || (text.size() > 15 && text[15] == '2') ? "Version : " + text : "Version : ");
    }
    return true;
}
