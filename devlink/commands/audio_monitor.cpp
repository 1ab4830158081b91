// Audio monitor settings of RUV and TEQ modules: checked sources, meter channels and delays.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "overlay_support.h"
#include "twin_frames.h"

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

namespace {

constexpr int kMonitorWaitMs = 10000;

// Bit i = bit 0 of flag i.
uint8_t FlagBits(const unsigned char* flags, int count) {
    // Only bit 0 of a flag counts: {1, 0, 3, 2} gives 1 | 4 = 5. The result is one byte, so count
    // must not exceed 8.
    uint8_t bits = 0;
    for (int i = 0; i < count; ++i)
        bits = static_cast<uint8_t>(bits | ((At(flags, static_cast<std::size_t>(i)) & 1) << i));
    return bits;
}

// Null stands for delays of zero. The index is not checked, and callers go up to 7, so a given
// array needs eight entries.
uint16_t Delay(const unsigned short* delays, int i) {
    return delays != nullptr ? delays[i] : 0;
}

} // namespace

namespace ctrl_zol::commands {

// Four source flags fill bits 0-3 and six channel flags bits 0-5. AudioMonitorFrame relies on the
// sources staying below 16.
AudioMonitorBits PackAudioMonitorFlags(const unsigned char* sourceTypes, const unsigned char* channelFlags) {
    return {FlagBits(sourceTypes, 4), FlagBits(channelFlags, 6)};
}

TwinFrame AudioMonitorFrame(int id, uint8_t checkSource, uint8_t checkAudio, const AudioMonitorBits& bits,
                            const unsigned char* bytes) {
    // The second byte packs three values: checkSource 2, checkAudio 1 and sources 5 give 0x40 |
    // 0x10 | 0x05 = 0x55. Three bits are left for checkSource, so a value above 7 loses its upper
    // bits.
    std::vector<uint8_t> data = {
        0x6C, static_cast<uint8_t>((checkSource << 5) | ((checkAudio & 1) << 4) | bits.sources)};
    Put(data, bytes, 6);
    data.push_back(bits.channels);
    return Frame(id, kGroupExtended, data, 0);
}

} // namespace ctrl_zol::commands

// The flags are packed once, so the trace shows the same bits that go into the frame. The unnamed
// last parameter has no effect.
int CZOL_Net::RUV_AudioMonitor(int id, unsigned char CheckSource, unsigned char CheckAudio,
                               unsigned char* SourceType, unsigned char* bytes,
                               unsigned char* CheckSDI_MSChannel, unsigned char) {
    if (!ValidId(id)) return 0;
    const auto bits = PackAudioMonitorFlags(SourceType, CheckSDI_MSChannel);
    TraceLine(*this, IdLabel(*this, id),
              Format("RUV_SetMeterCheckSource:%d CheckAudio:%d SourceType: %d CheckSDI_MSChannel: %d ",
                     CheckSource, CheckAudio, bits.sources, bits.channels)
                  .c_str());
    return SendAcked(*this, AudioMonitorFrame(id, CheckSource, CheckAudio, bits, bytes), id, kMonitorWaitMs);
}

int CZOL_Net::RUV_AudioMonitor_8000(int id, int process, unsigned char IsCheckAudio, unsigned char MeterLR,
                                    unsigned char MSChannel, unsigned short* delays, unsigned char,
                                    unsigned char* extra) {
    if (!ValidId(id)) return 0;
    const uint8_t style = m_Style[id];
    const uint8_t board = m_BoardState[id];
    const uint32_t bios = m_BIOSver[id];
    std::string text = Format("RUV_SetMeterprocess:%d IsCheckAudio:%d MeterLR: %d MSChannel: %d ", process,
                              IsCheckAudio, MeterLR, MSChannel);
    // Reads all eight delays of a given array, even when the form chosen below sends fewer or
    // none.
    if (delays != nullptr)
        text += Format(" dealy %.4x %.4x %d %d %d %d %d %d", delays[0], delays[1], delays[2], delays[3],
                       delays[4], delays[5], delays[6], delays[7]);
    TraceLine(*this, IdLabel(*this, id), text.c_str());

    std::vector<uint8_t> data = {0x6C};
    const std::vector<uint8_t> common = {Lo(process), IsCheckAudio, MeterLR, MSChannel};
    const auto lowDelays = [&](int count) {
        for (int i = 0; i < count; ++i)
            data.push_back(Lo(Delay(delays, i)));
    };
    // This form has its own byte order: process appears twice and the delays go out as 0, 2, 1. It
    // must be tested before the other style 17 conditions, which could match the same module.
    if (style == 17 && IsBrennicBoard(board)) {
        data.insert(data.end(),
                    {Lo(process), MSChannel, static_cast<uint8_t>(MeterLR & 0x0F), Lo(Delay(delays, 0)),
                     IsCheckAudio, Lo(process), Lo(Delay(delays, 2)), Lo(Delay(delays, 1))});
    } else if ((style & 0x7F) == 15 && bios > 0x20070503u) {
        data.insert(data.end(), common.begin(), common.end());
        // The one form with two bytes per delay: 1 + 4 + 16 = 21 payload bytes. The others that
        // send delays use one byte each.
        for (int i = 0; i < 8; ++i)
            PutLe16(data, Delay(delays, i));
    } else if ((style & 0x7F) == 17 && (board & 0x7F) == 0x41) {
        data.insert(data.end(), common.begin(), common.end());
        lowDelays(4);
        Put(data, extra, 4);
    } else if ((style & 0x7F) == 17 && bios > 0x20101120u) {
        data.insert(data.end(), common.begin(), common.end());
        lowDelays(4);
    } else {
        // Without a matching style and bios value the delays are left out of the frame, and the
        // caller gets no sign of it beyond the trace.
        data.insert(data.end(), common.begin(), common.end());
    }
    return SendAcked(*this, Frame(id, kGroupExtended, data, 0), id, kMonitorWaitMs);
}

int CZOL_Net::TEQ_AudioMonitor_8000(int id, unsigned char source, unsigned char sid) {
    if (!ValidId(id)) return 0;
    m_CommandName = Format("TEQ_RWData_8000 Id %d", id);
    TraceLinef("---------------------------------------TEQ_AudioMonitor_8000 ID%d Subid %d Source %d ", id,
               sid, source);
    TraceLine(*this, IdLabel(*this, id),
              Format("TEQ_AudioMonitor_8000nsource:%d id %d Sid %d", source, id, sid).c_str());
    std::vector<uint8_t> data = {0x6C, source};
    // Below this bios value the payload stays at two bytes and sid appears in the traces only.
    if (m_BIOSver[id] >= 0x20061107u) data.push_back(sid);
    return SendAcked(*this, Frame(id, kGroupExtended, data, 0), id, kMonitorWaitMs);
}
