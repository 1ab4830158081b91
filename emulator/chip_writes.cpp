// Decoding of the chip register writes a device received.
#include "zolemu/chip_writes.h"

#include <map>
#include <utility>

namespace zolemu {

namespace {

constexpr uint8_t kGroupRegister = 0x4, kGroupAckControl = 0x5, kGroupExtended = 0xF;
constexpr uint8_t kSubParameter = 0x83, kSubHDAdjust = 0x74, kSubTopBoard = 0x77;
constexpr uint8_t kAsicTrailing = 0xF4, kHighByteMark = 0xFF;

ChipWrite Write(const ReceivedFrame& f, const char* command, uint8_t chip, uint8_t process, uint32_t address,
                std::vector<uint8_t> bytes) {
    return ChipWrite{f.id, command, chip, process, address, std::move(bytes)};
}

} // namespace

// Decodes a write that one frame holds in full, or returns nothing. Raw blocks and writes spread
// over two frames need the neighbouring frames and are left to ChipWrites.
std::optional<ChipWrite> ChipCommand(const ReceivedFrame& f) {
    if (!f.valid || f.rawData || f.sCommand) return std::nullopt;
    const auto& d = f.data;
    if (f.group <= 3 && d.size() == 2 && f.trailing == 0)
        return Write(f, "Adj_7114", 0, f.group, d[0], {d[1]});
    if (f.group == kGroupRegister && d.size() == 2 && f.trailing == kAsicTrailing)
        return Write(f, "ASIC_WriteByte", 1, 0, d[0], {d[1]});
    // The data is kept whole here: d[0] serves as the address and stays the first of the bytes as
    // well.
    if (f.group == kGroupAckControl && !d.empty() && d.size() % 2 == 0)
        return Write(f, "FPGA_WriteData", 2, 0, d[0], d);
    if (f.group != kGroupExtended || d.size() < 3) return std::nullopt;
    if (d[0] == kSubTopBoard) return Write(f, "RUV_OSD_TopBoard_FPGA", 3, 0, d[1], {d[2]});
    if (d[0] == kSubHDAdjust && d.size() >= 4)
        return Write(f, "RUV_HD_Adjustment", 4, d[1], d[2], std::vector<uint8_t>(d.begin() + 3, d.end()));
    return std::nullopt;
}

std::vector<ChipWrite> ChipWrites(const std::vector<ReceivedFrame>& frames) {
    std::vector<ChipWrite> out;
    // The 2310's high address byte, sent in a frame of its own before the write, per (ID, process).
    std::map<std::pair<uint8_t, uint8_t>, uint32_t> high;
    // An index rather than a range loop, because a parameter write may take the following frame
    // with it.
    for (size_t i = 0; i < frames.size(); ++i) {
        const ReceivedFrame& f = frames[i];
        const auto& d = f.data;
        if (f.valid && !f.rawData && f.group == kGroupExtended && d.size() >= 7 && d[0] == kSubParameter &&
            d[1] == 'W') {
            // The address comes low byte first: 0x34, 0x12 gives 0x1234.
            ChipWrite w = Write(f, "RUV_8000_Parameter", d[2], d[3], uint32_t(d[4] | (d[5] << 8)), {});
            // A raw block right after the header frame is this write's data, and ++i keeps it from
            // being looked at again. Otherwise the data must follow the 7 header bytes with
            // exactly the length in d[6]; if it does not, the write is still listed, with no
            // bytes.
            if (i + 1 < frames.size() && frames[i + 1].rawData)
                w.bytes = frames[++i].data;
            else if (d.size() == 7u + d[6])
                w.bytes.assign(d.begin() + 7, d.end());
            out.push_back(std::move(w));
            continue;
        }
        auto w = ChipCommand(f);
        if (!w) continue;
        if (w->command == "RUV_HD_Adjustment") {
            const auto key = std::make_pair(w->id, w->process);
            // Held back instead of listed: 0x12 written to 0xFF turns a following write to 0x34
            // into one to 0x1234.
            if (w->address == kHighByteMark && w->bytes.size() == 1) {
                high[key] = uint32_t(w->bytes[0]) << 8;
                continue;
            }
            // Without a held byte, high[key] creates a zero and the address stays as it is. The
            // erase lets a high byte count for one write.
            w->address |= high[key];
            high.erase(key);
        }
        out.push_back(std::move(*w));
    }
    return out;
}

} // namespace zolemu
