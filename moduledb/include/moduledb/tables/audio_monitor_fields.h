// The audio monitor values of a module record by name, over the slots the presets and Module.sys fill.
// Process view (families 15, 17, 18, 19), per output s: the monitor byte, the monitored process, the
// meter pair and the channel of each process, the delay words, and the module's switches, volume,
// sound mode and fade-in. Multi-source view (the other families, up to six sources): the group and
// style of each source (meter::AudioGroup, meter::AudioSourceType), the monitored source, its
// master or secondary channel and the monitor switch, over the same bytes.
#pragma once

#include <algorithm>
#include <cstring>

#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/meter_fields.h"
#include "moduledb/tables/module_table.h"

namespace audiomon {

constexpr BYTE kMonitorOn = 0x01;
constexpr BYTE kRateBits = 0x06; // bits 1-2: the frame-rate choice
constexpr int kProcesses = 4;

// Bit 0 on, bits 1-2 the frame-rate choice.
inline BYTE& AudioMonitor(tmodule& m, int s) {
    return m.B_AudioSetting[s].H;
}
inline bool MonitorOn(BYTE monitor) {
    return (monitor & kMonitorOn) != 0;
}
inline int RateChoice(const tmodule& m, int s) {
    return (m.B_AudioSetting[s].H >> 1) & 3;
}
inline void SetRateChoice(tmodule& m, int s, int choice) {
    BYTE& b = m.B_AudioSetting[s].H;
    b = static_cast<BYTE>((b & ~kRateBits) | ((choice & 3) << 1));
}
inline void ClearRateChoices(tmodule& m) {
    for (taudiosetting& a : m.B_AudioSetting)
        a.H = static_cast<BYTE>(a.H & ~kRateBits);
}

// The monitored process: 0..3; type 17 bit 2 set = off (older firmware: the process or 4).
inline BYTE& AudioProcess(tmodule& m, int s) {
    return m.B_AudioSetting[s].A;
}
// The meter pair: 0 meters 1-2, 1 meters 3-4; type 17 the input source.
inline BYTE& AudioMeterPair(tmodule& m, int s) {
    return m.B_AudioSetting[s].I;
}
// The channel of process p: 0 master, 1 secondary (product mode 3: source or channel 1..4).
inline BYTE& AudioChannel(tmodule& m, int s, int p) {
    return m.B_AudioChannel[s][std::clamp(p, 0, 5)];
}

// Multi-source view: the monitored source 0..5 (B_AudioSource[12]), the channel of each source while
// its style is SDI (the first six channel bytes) and the monitor switch (the monitor byte of output 0).
constexpr int kSources = 6;
inline BYTE& CheckSource(tmodule& m) {
    return m.B_AudioSource[12];
}
inline int BoundedCheckSource(const tmodule& m) {
    return std::min<int>(m.B_AudioSource[12], kSources - 1);
}
inline BYTE* CheckChannel(tmodule& m) {
    return m.B_AudioChannel[0];
}
inline BYTE& CheckAudio(tmodule& m) {
    return m.B_AudioSetting[0].H;
}

// The meter rule that lets the module's own settings send the monitor and the meters of output s:
// meters enabled, and no HD option, or the HD option with meter option bytes 3 and 2.
inline bool MonitorUsable(const tmodule& m, int s) {
    const BYTE hd = B_HDOption(m, std::clamp(s, 0, kOutputs - 1));
    return I_MetersEnabled(m) == 1 && (hd == 0 || (hd == 1 && I_MeterFlag3(m) == 1 && I_MeterFlag2(m) == 1));
}

// The multi-source monitor as stored: the monitored source, the switch, the styles, the groups and
// the channel bytes.
inline int SendAudioMonitor(CZOL_Net& net, int id, tmodule& m) {
    return net.RUV_AudioMonitor(id, static_cast<BYTE>(BoundedCheckSource(m)), CheckAudio(m),
                                meter::AudioSourceType(m), meter::AudioGroup(m), CheckChannel(m), 0);
}

// The switched-off monitor of output s: monitor byte, meter pair and the four process channels.
inline void ClearMonitor(tmodule& m, int s) {
    m.B_AudioSetting[s].H = 0;
    AudioMeterPair(m, s) = 0;
    std::fill(m.B_AudioChannel[s], m.B_AudioChannel[s] + kProcesses, 0);
}

// Delay word i in host order as the audio monitor command reads the block.
inline WORD DelayWord(const BYTE* block, int i) {
    WORD w;
    std::memcpy(&w, block + 2 * i, sizeof w);
    return w;
}
inline void SetDelayWord(BYTE* block, int i, WORD w) {
    std::memcpy(block + 2 * i, &w, sizeof w);
}
// Family 15 keeps its delay big-endian in bytes 0-1.
inline WORD BigEndianDelay(const BYTE* block) {
    return static_cast<WORD>((block[0] << 8) | block[1]);
}

// The fade-in: bytes 3 and 4 of the setting block, the seconds in bits 4-7 of the first.
inline WORD AudioFadeIn(const tmodule& m) {
    return m.ExtOutputWord();
}
inline void SetAudioFadeIn(tmodule& m, WORD w) {
    m.SetExtOutputWord(w);
}

// The audio board flags of output s as detection decoded them.
inline bool AudioPresent(const tmodule& m, int s) {
    return m.BoardOptions(s)[kSlotBoard] != 0;
}
inline bool DigitalInput(const tmodule& m, int s) {
    return m.BoardOptions(s)[kSlotDigital] != 0;
}
inline bool OptionA(const tmodule& m, int s) {
    return m.BoardOptions(s)[kSlotOptA] == 1;
}
inline bool OptionD(const tmodule& m, int s) {
    return m.BoardOptions(s)[kSlotOptD] == 1;
}

} // namespace audiomon
