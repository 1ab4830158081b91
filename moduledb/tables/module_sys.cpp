// Module.sys layouts of the TEQ-8000, Brennic, ZOL-8000, Ostrell, RUV-8001 and RUV families and the
// older-family block, and their upload.
#include "moduledb/tables/module_sys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "moduledb/helpers.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/tables/globals.h"

// Receives progress and error text. UploadModuleSys tests it for null before each use, so an
// upload also runs with no host set.
ModuleSysHost* G_pModuleSysHost = nullptr;

namespace {

// Byte arrangement of the file body: LayoutOf picks one from the style and BuildModuleSys switches
// on it to choose the builder.
enum class Layout { TEQ, Brennic, ZOL8000, Ostrell, RUV8001, RUV, Older };

// The size counts the 4-byte head (length word, then CRC word), and little sets the byte order of
// those two words.
struct tlayoutinfo {
    Layout layout;
    int size;
    bool little;
};

// Styles 17 to 20 are compared whole, before bit 0x80 is masked off for the family test. So 141
// (0x8D) becomes 13 and gives RUV, while 145 (0x91) does not match 17 and falls to Older. Style 17
// also depends on the global G_ProductMode, so that must be set before a build or an upload.
tlayoutinfo LayoutOf(int style) {
    if (style == 19) return {Layout::TEQ, 121, false};
    if (style == 17)
        return G_ProductMode == 3 ? tlayoutinfo{Layout::Brennic, 54, false}
                                  : tlayoutinfo{Layout::ZOL8000, 164, false};
    if (style == 18) return {Layout::Ostrell, 330, true};
    if (style == 20) return {Layout::RUV8001, 146, true};
    const int family = style & 0x7F;
    if (family == 13 || family == 15) return {Layout::RUV, 263, false};
    return {Layout::Older, 263, false};
}

// Writes into one layout buffer.
struct Writer {
    // Not owned, and no method checks an offset against its length. A new field must stay below
    // the size that LayoutOf gives for the layout.
    BYTE* b;
    void Put(int at, const void* from, int n) const { std::memcpy(b + at, from, static_cast<size_t>(n)); }
    // Keeps the low 8 bits only: 300 is stored as 44.
    void Byte(int at, int v) const { b[at] = static_cast<BYTE>(v & 0xFF); }
    void BE16(int at, int v) const {
        b[at] = static_cast<BYTE>((v >> 8) & 0xFF);
        b[at + 1] = static_cast<BYTE>(v & 0xFF);
    }
    // For 263 (0x0107), little-endian order stores 07 01 and big-endian order 01 07.
    void Word(int at, int v, bool little) const {
        if (little) {
            b[at] = static_cast<BYTE>(v & 0xFF);
            b[at + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
        } else {
            BE16(at, v);
        }
    }
};

// What the builders share for one call. It refers to the module record instead of copying it, so
// it must not outlive that record.
struct tcontext {
    const tmodule& m;
    int sid;
    // True for a build from nothing, the one case in which PutNetwork writes.
    bool mode4;
    DWORD fw;
    int master;
    // On a preset upload the image-count byte keeps its value from the old image, and the firmware
    // tests for Ostrell timing and RUV8001 TSL change.
    bool presetUpload;
};

// TSL address and mode of windows 1 to 4 of output 0.
void PutTSL(const Writer& w, int at, const tmodule& m) {
    // Address and mode alternate, so four windows take 8 bytes. In the Ostrell layout they start
    // at 54 and end at 61, right before the IP address at 62.
    for (int k = 0; k < 4; ++k) {
        w.Byte(at + 2 * k, m.B_Image[0][k].I_TSLAddress);
        w.Byte(at + 2 * k + 1, m.B_Image[0][k].I_TSLMode);
    }
}

void PutNetwork(const Writer& w, const tcontext& c, int ip, int mask) {
    // In the other modes the addresses already in the image stay, whatever the record holds.
    if (!c.mode4) return;
    w.Put(ip, c.m.B_IPAddress, 4);
    w.Put(mask, c.m.B_SubnetMask, 4);
}

// Alarm border-red, flash and GPO masks of the four kinds: V-chip always 0, close caption only with
// fw 0x20060701 or later on a module with close caption.
void PutAlarmWindowMasks(const Writer& w, int at, const tcontext& c, int s) {
    const bool fourth = c.fw >= 0x20060701u && c.m.B_CCPresent == 1;
    const BYTE* groups[3] = {c.m.B_Alarm_BorderRed[s], c.m.B_Alarm_BorderFlash[s], c.m.B_Alarm_GPO[s]};
    for (int g = 0; g < 3; ++g) {
        // Each group has one byte for each of the four kinds. With at = 93 the groups start at 93,
        // 97 and 101, and the last byte written is 104.
        const int base = at + 4 * g;
        w.Byte(base, groups[g][0]);
        w.Byte(base + 1, groups[g][1]);
        w.Byte(base + 2, 0);
        w.Byte(base + 3, fourth ? groups[g][3] : 0);
    }
}

// Like the other builders, it writes over a buffer that already holds the old image. Offsets it
// skips, such as 48 and 58, keep the image's bytes, or zero where the image was too short.
void BuildTEQ(const Writer& w, const tcontext& c) {
    const tmodule& m = c.m;
    w.Put(45, m.B_ColorKey[0], 3);
    PutNetwork(w, c, 49, 53);
    w.Byte(59, c.master);
    w.Byte(60, m.B_GPIExtra);
    w.Put(75, m.B_GroupIndex, 4);
    w.Byte(79, m.B_BaudRateIndex);
    w.Byte(80, m.B_SerialMode);
    w.Byte(81, m.B_OutputTiming[0]);
    w.Put(82, m.B_TEQAlarm, 4);
    w.Byte(87, m.B_GPI[1]);
    w.Byte(88, m.B_GPI[3]);
    w.Put(89, m.B_VGAGain[0], 3);
    w.Put(101, m.B_SyncBytes, 3);
    w.Put(104, G_SystemUsedTSLAddressIndex, 16);
    w.Byte(120, m.B_MeterSetting[0]);
}

void BuildZOL8000(const Writer& w, const tcontext& c) {
    const tmodule& m = c.m;
    const int s = c.sid;
    // Gates three blocks: 97 to 120, 135 to 141 and 159 to 163. When it is false they keep the
    // image's bytes.
    const bool ext = m.B_GroupPerOutput == 1;
    w.Byte(4, 4);
    w.Put(5, m.B_ColorKey[0], 3);
    if (!c.presetUpload) w.Byte(8, m.B_ImageCount[0]);
    PutNetwork(w, c, 9, 13);
    w.Byte(17, c.master);
    w.Byte(18, m.B_GroupIndex[0]);
    w.Byte(19, m.B_BaudRateIndex);
    w.Byte(20, m.B_SerialMode);
    w.Byte(21, m.B_GPI[1]);
    w.Byte(22, m.B_GPI[3]);
    // Strictly later: version 0x20061120 itself still leaves byte 23 as the image has it.
    if (c.fw > 0x20061120u) w.Byte(23, m.B_OutputTiming[0]);
    w.Byte(24, m.B_GPI[2]);
    w.Put(26, m.B_KeypadPresetTimes, 24);
    w.Put(50, m.B_NTP.server, 4);
    w.Put(54, m.B_NTP.gateway, 4);
    w.BE16(58, m.B_NTP.interval);
    w.Byte(60, m.I_IsShow[0]);
    w.Put(61, m.B_TallyColor[0], 2);
    w.Byte(63, m.B_IsFlash[0]);
    w.Put(64, m.B_Tally_Table[s], 20);
    w.Put(84, m.B_GPIBorderColor[0], 3);
    w.Put(87, m.B_GPILableColor[0], 3);
    w.Put(90, m.B_SerialBorderColor[0], 3);
    w.Put(93, m.B_SerialLableColor[0], 3);
    w.Byte(96, m.B_GPI[0]);
    if (ext) {
        w.Put(97, m.B_ExtOutput, 3);
        w.BE16(100, m.ExtOutputWord());
        w.Byte(102, m.B_ExtOutput[5]);
        w.Put(103, m.B_ExtOutput + 6, 18);
    }
    w.BE16(121, m.B_Alarm_Switch[0]);
    w.Byte(123, m.B_Alarm_NVSwitch[0]);
    // Reaction times are split by value: the first value of eight windows goes to 124 to 131, the
    // second value of the first four windows to 155 to 158.
    for (int win = 0; win < 8; ++win)
        w.Byte(124 + win, m.B_Alarm_ReactionTime[0][win][0]);
    w.Byte(132, m.B_Alarm_BorderRed[0][0]);
    w.Byte(133, m.B_Alarm_BorderFlash[0][0]);
    w.Byte(134, m.B_Alarm_GPO[0][0]);
    const taudiosetting& a = m.B_AudioSetting[0];
    if (ext) {
        // Gathered into arrays first, so the file order A to G does not depend on how the struct
        // is laid out.
        const BYTE abc[3] = {a.A, a.B, a.C}, defg[4] = {a.D, a.E, a.F, a.G};
        w.Put(135, abc, 3);
        w.Put(138, defg, 4);
    }
    w.Byte(150, m.B_Alarm_NASwitch[s]);
    w.Put(151, m.B_Alarm_SignalInTime[0], 4);
    for (int win = 0; win < 4; ++win)
        w.Byte(155 + win, m.B_Alarm_ReactionTime[0][win][1]);
    if (ext) {
        w.Put(159, m.B_AudioChannel[0], 4);
        w.Byte(163, m.B_AutoRemoveBlackBar);
    }
}

void BuildBrennic(const Writer& w, const tcontext& c) {
    const tmodule& m = c.m;
    PutNetwork(w, c, 6, 10);
    w.Put(14, m.B_NTP.server, 4);
    // For subtype 120 the code itself is not stored: byte 22 keeps its image value and byte 24
    // gets bit 0x20 inverted, so code 0x20 gives 0 and code 0x05 gives 1. Other subtypes store the
    // code at 22 and leave 24 alone.
    const int code = m.B_ExtOutput[5];
    if (m.B_SubType != 120) w.Byte(22, code);
    w.Byte(23, m.B_OutputTiming[0]);
    if (m.B_SubType == 120) w.Byte(24, (code & 0x20) == 0 ? 1 : 0);
    w.Byte(25, m.B_Alarm_SignalInTime[0][0]);
    w.Byte(26, m.B_Alarm_ReactionTime[0][0][1]);
    w.Byte(27, m.B_Alarm_LockVideo[0]);
    w.Byte(28, m.B_Alarm_LockAudio[0]);
    w.Byte(29, m.B_Alarm_NVSwitch[0]);
    w.Byte(30, m.B_Alarm_NoAudioSingleMeter[0]);
    w.Byte(31, m.B_Alarm_ReactionTime[0][0][0]);
    w.Byte(32, 0);
    w.Put(33, m.B_Alarm_MotionBlackTime[0], 2);
    w.Byte(35, m.B_Alarm_NASwitch[0]);
    w.Byte(37, m.B_Alarm_SignalType[0]);
    w.Put(38, m.B_Alarm_FontColor, 3);
    w.Put(41, m.B_Alarm_BackGroundColor, 3);
    // Two 4-bit values share the byte, the second one in the upper half: 5 and 3 give 0x35.
    w.Byte(44, ((m.B_Alarm_SignalTypeColor[0][1] & 0x0F) << 4) | (m.B_Alarm_SignalTypeColor[0][0] & 0x0F));
    w.Put(46, m.B_SwitchBytes, 3);
    w.Byte(49, m.B_GroupIndex[0]);
    w.Byte(50, 0);
    w.Byte(52, m.B_ForceDVI[0]);
}

void BuildOstrell(const Writer& w, const tcontext& c) {
    const tmodule& m = c.m;
    const int s = c.sid;
    w.Byte(4, 3);
    w.Put(5, m.B_ColorKey[0], 3);
    if (!c.presetUpload) w.Byte(8, m.B_ImageCount[0]);
    w.Byte(9, c.master);
    w.Byte(10, m.B_GroupIndex[0]);
    w.Byte(11, m.B_BaudRateIndex);
    w.Byte(12, m.B_SerialMode);
    w.Byte(13, m.I_IsShow[0]);
    w.Put(14, m.B_TallyColor[0], 2);
    w.Byte(16, m.B_IsFlash[0]);
    w.Put(17, m.B_Tally_Table[s], 20);
    w.Put(37, m.B_GPIBorderColor[0], 3);
    w.Put(40, m.B_GPILableColor[0], 3);
    w.Byte(43, m.B_GPI[1]);
    w.Byte(44, m.B_GPI[3]);
    // A preset upload needs firmware 0x20080212 or later for this byte, the other modes anything
    // above 0x20061120. Otherwise the image's byte stays.
    if (c.presetUpload ? c.fw >= 0x20080212u : c.fw > 0x20061120u) w.Byte(45, m.B_OutputTiming[0]);
    w.Byte(46, m.B_OutputModeOption);
    w.Byte(47, m.B_GPI[0]);
    w.Put(48, m.B_SerialBorderColor[0], 3);
    w.Put(51, m.B_SerialLableColor[0], 3);
    if (c.fw >= 0x20061124u) PutTSL(w, 54, m);
    PutNetwork(w, c, 62, 66);
    w.Put(70, m.B_NTP.server, 4);
    w.Put(74, G_SystemUsedTSLAddressIndex, 16);
    // Fills 90 to 329, the last byte of the 330 in this layout, so nothing can follow it without a
    // larger size in LayoutOf.
    w.Put(90, m.B_CustomOutputModes, 240);
}

// Most fields come from output s, because UploadSubID sends this layout under its own sub-ID. The
// TSL bytes still come from output 0, and no network address is written, even in a build from
// nothing.
void BuildRUV8001(const Writer& w, const tcontext& c) {
    const tmodule& m = c.m;
    const int s = c.sid;
    w.Put(5, m.B_ColorKey[s], 3);
    if (!c.presetUpload) w.Byte(8, m.B_ImageCount[s]);
    w.Byte(17, c.master);
    w.Byte(18, m.B_GroupIndex[s]);
    w.Byte(19, m.I_IsShow[s]);
    w.Put(20, m.B_TallyColor[s], 2);
    w.Byte(25, m.B_BaudRateIndex);
    w.Byte(26, m.B_IsFlash[s]);
    w.Put(27, m.B_Tally_Table[s], 20);
    w.Put(47, m.B_GPIBorderColor[s], 3);
    w.Put(50, m.B_GPILableColor[s], 3);
    w.Byte(53, m.B_Alarm_Switch[s]);
    w.Byte(54, m.B_Alarm_NVSwitch[s]);
    w.Byte(55, m.B_Alarm_NASwitch[s]);
    w.Byte(56, 0);
    w.Byte(57, m.B_Alarm_CCSwitch[s]);
    w.Byte(58, m.B_SerialMode);
    w.Put(59, m.B_SerialBorderColor[s], 3);
    w.Put(62, m.B_SerialLableColor[s], 3);
    w.Put(77, m.B_Alarm_ReactionTime[s], 16);
    PutAlarmWindowMasks(w, 93, c, s);
    w.Byte(108, m.B_GPI[0]);
    w.Byte(109, m.B_GPI[1]);
    w.Byte(111, m.B_GPI[3]);
    // A preset upload writes these bytes whatever the firmware, unlike the Ostrell and RUV
    // layouts.
    if (c.presetUpload || c.fw >= 0x20061124u) PutTSL(w, 115, m);
    w.Byte(139, m.B_GPIExtra);
    w.Byte(140, m.B_OutputModeOption);
    w.Byte(141, m.B_OutputTiming[s]);
    w.Byte(142, m.B_Alarm_LockVideo[s]);
    w.Byte(143, m.B_Alarm_LockCC[s]);
    w.Byte(144, m.B_Alarm_LockAudio[s]);
    w.Byte(145, m.B_WindowLayout[s]);
}

// The RUV layout; ruv false gives the older-family body, which keeps the RUV rows.
void BuildRUV(const Writer& w, const tcontext& c, bool ruv) {
    const tmodule& m = c.m;
    const int s = c.sid;
    // The four parts under ruv (byte 4, the image count with the addresses, the master flag at 59,
    // and the tail from 200) are skipped for the older family, whose image bytes stay there.
    if (ruv) w.Byte(4, 2);
    w.Put(5, m.B_DCLKShift, 40);
    w.Put(45, m.B_ColorKey[0], 3);
    if (ruv) {
        if (!c.presetUpload) w.Byte(48, m.B_ImageCount[0]);
        PutNetwork(w, c, 49, 53);
    }
    w.Byte(57, m.B_FrameStore);
    w.Byte(58, m.B_CascadeAutoScan);
    if (ruv) w.Byte(59, c.master);
    w.Byte(60, m.B_GroupIndex[0]);
    w.Byte(61, m.I_IsShow[0]);
    w.Put(62, m.B_TallyColor[0], 3);
    w.Byte(65, m.I_IsBorderTally[0]);
    w.Put(67, m.B_Alarm_FontColor, 3);
    w.Put(70, m.B_Alarm_BackGroundColor, 3);
    w.Put(73, m.B_InputOffsetBytes, 2);
    w.Put(75, m.B_Gamma[0], 3);
    w.Byte(78, m.B_BaudRateIndex);
    w.Byte(79, m.B_IsFlash[0]);
    w.Put(80, m.B_Tally_Table[s], 20);
    w.Put(100, m.B_GPIBorderColor[0], 3);
    w.Put(103, m.B_GPILableColor[0], 3);
    w.Byte(106, m.B_Alarm_Switch[0]);
    w.Byte(107, m.B_Alarm_NVSwitch[0]);
    w.Byte(108, m.B_Alarm_NASwitch[0]);
    w.Byte(109, 0);
    const bool fourth = c.fw >= 0x20060701u && m.B_CCPresent == 1;
    w.Byte(110, fourth ? m.B_Alarm_CCSwitch[0] : 0);
    const taudiosetting& a = m.B_AudioSetting[0];
    w.Byte(111, a.H);
    w.Byte(112, a.A);
    w.Byte(113, a.I);
    w.Byte(114, m.B_AudioChannel[0][0]);
    w.Byte(115, m.B_PresetOutputByte[0]);
    w.Byte(116, m.B_Alarm_ReactionTime[0][0][0]);
    int serial = m.B_SerialMode;
    // Clears bit 0x80 unless the low six bits are 2 or 3: 0x81 is stored as 0x01, while 0x82 stays
    // 0x82.
    if (ruv && (serial & 0x3F) != 2 && (serial & 0x3F) != 3) serial &= 0x7F;
    w.Byte(117, serial);
    w.Put(118, m.B_SerialBorderColor[0], 3);
    w.Put(121, m.B_SerialLableColor[0], 3);
    w.Put(124, m.B_TallyAddress, 12);
    // Window 0 is split: its first value went to 116 and the other three go to 136 to 138. Windows
    // 1 to 3 follow whole at 140, 144 and 148, after the output timing at 139.
    w.Put(136, m.B_Alarm_ReactionTime[0][0] + 1, 3);
    w.Byte(139, m.B_OutputTiming[0]);
    for (int win = 1; win < 4; ++win)
        w.Put(140 + 4 * (win - 1), m.B_Alarm_ReactionTime[0][win], 4);
    PutAlarmWindowMasks(w, 152, c, 0);
    w.Put(164, m.B_VGAGain[0], 3);
    w.Put(168, m.B_KeypadPresetTimes, 24);
    w.Byte(192, m.B_GPI[0]);
    w.Byte(193, m.B_GPI[1]);
    w.Byte(194, m.B_GPI[2]);
    w.Byte(195, m.B_GPI[3]);
    // Second half of the colour key, whose first three bytes went to 45.
    w.Put(196, m.B_ColorKey[0] + 3, 3);
    // From firmware 0x20061114 the RUV layout holds a fixed 3 here. Older firmware and the older
    // family get the DVI switch.
    w.Byte(199, ruv && c.fw >= 0x20061114u ? 3 : m.B_DVISwitch);
    // For the older family, bytes 200 to 262 stay as the image had them.
    if (!ruv) return;
    if (c.fw >= 0x20061124u) PutTSL(w, 200, m);
    w.Put(208, G_SystemUsedTSLAddressIndex, 16);
    w.Put(224, m.B_NTP.server, 4);
    w.Put(228, m.B_NTP.gateway, 4);
    w.BE16(232, m.B_NTP.interval);
    w.Put(234, m.B_Alarm_Table, 14);
    w.Byte(248, m.B_WindowLayout[0]);
    w.Byte(249, m.B_FullScreenFrameLock[0]);
    w.Put(250, m.B_Alarm_SignalInTime[0], 4);
    w.Byte(254, m.B_Alarm_NoAudioSingleMeter[0]);
    w.Put(255, m.B_Alarm_MotionBlackTime, 8);
}

// Sub-ID for both the transfer and the burn, so the two address the same target.
int UploadSubID(Layout layout, int sid) {
    return layout == Layout::RUV8001 ? sid : 0;
}

} // namespace

// One table for the whole system, not one per module: the TEQ, Ostrell and RUV builders copy all
// 16 bytes into each file. It starts as zeros, so it has to be filled before a build.
BYTE G_SystemUsedTSLAddressIndex[16];

// Lays the record's fields over the old image, then stamps length and CRC. The caller's out needs
// room for kModuleSysBlockSize bytes in the older family and for the layout's size otherwise.
// Returns the number of bytes written, or 0 with out untouched when an index is out of range.
int BuildModuleSys(int link, int id, int sid, BYTE mode, const BYTE* image, int n, BYTE* out) {
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return 0;
    const tmodule& m = G_Module[link][id];
    const tlayoutinfo info = LayoutOf(m.I_Style);
    // Starts at 0, so if the call stores no version, each firmware test in the builders takes its
    // old-firmware side.
    unsigned long fw = 0;
    G_ZOLNet[link].GetBIOSver(id, &fw);
    const tcontext c{m,
                     sid,
                     mode == kModuleSysFromNothing,
                     static_cast<DWORD>(fw),
                     id == G_MasterID[link] ? 1 : 0,
                     mode == kModuleSysPresetUpload};

    // Zeroed, because a short or empty image leaves bytes that no builder writes.
    BYTE buffer[331] = {};
    const bool older = info.layout == Layout::Older;
    if (older) {
        // An older-family file has a 30-byte name header before the body. It is skipped here and
        // made anew below, so a 200-byte image gives 170 body bytes.
        if (n > 30) std::memcpy(buffer, image + 30, static_cast<size_t>(std::min(n - 30, info.size)));
    } else if (n > 0) {
        std::memcpy(buffer, image, static_cast<size_t>(std::min(n, info.size)));
    }
    const Writer w{buffer};
    switch (info.layout) {
    case Layout::TEQ:
        BuildTEQ(w, c);
        break;
    case Layout::Brennic:
        BuildBrennic(w, c);
        break;
    case Layout::ZOL8000:
        BuildZOL8000(w, c);
        break;
    case Layout::Ostrell:
        BuildOstrell(w, c);
        break;
    case Layout::RUV8001:
        BuildRUV8001(w, c);
        break;
    case Layout::RUV:
    case Layout::Older:
        BuildRUV(w, c, info.layout == Layout::RUV);
        break;
    }
    // Every layout gets its true length, so the file passes its own check when it is read again.
    w.Word(0, info.size, info.little);
    // The CRC covers everything after the head, so it has to come after the builder. For TEQ that
    // is 117 bytes from offset 4.
    w.Word(2, CRC16(buffer + 4, info.size - 4), info.little);

    if (!older) {
        std::memcpy(out, buffer, static_cast<size_t>(info.size));
        return info.size;
    }
    std::memset(out, 0, kModuleSysBlockSize);
    static const char kName[] = "Module.sys";
    // The name is stored as a length byte of 10 and ten characters with no terminator; the rest of
    // the 30-byte header stays zero.
    out[0] = static_cast<BYTE>(std::strlen(kName));
    std::memcpy(out + 1, kName, std::strlen(kName));
    std::memcpy(out + 30, buffer, 263);
    // The body ends at 30 + 263 = 293, and the trailer starts there.
    PutPresetCrcTrailer(out, 293, 1);
    return kModuleSysBlockSize;
}

// The mode picks the steps: 0, 2, 3 and 5 send the file, 2 burns it to flash (as does 0 for TEQ),
// and 1, 4 and 5 write it to the mirror folder. Returns 0 on a bad index, a mirror file that
// cannot be opened, or a failed transfer or burn.
int UploadModuleSys(int link, int id, int sid, BYTE mode) {
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return 0;
    // The mirror folder is named for the current link: look at the module's own link.
    std::string path;
    // Saved and put back right after the lookup, since other code, such as GetOutputModeName,
    // takes the current link from this global.
    const int current = G_V.G_nCom;
    G_V.G_nCom = link;
    GetModuleTempFolder(static_cast<BYTE>(G_Module[link][id].I_Style), static_cast<BYTE>(id),
                        static_cast<BYTE>(sid), &path);
    G_V.G_nCom = current;
    path += "Module.sys";

    if (mode == kModuleSysUploadTEQBurn && G_pModuleSysHost != nullptr) {
        char idText[32];
        std::snprintf(idText, sizeof idText, " / ID:%d ", id + 1);
        G_pModuleSysHost->ShowProgressStatus("Upload Module IP: " + G_LinkAddressText[link] + idText +
                                             " Information!!");
    }

    std::vector<BYTE> image(kModuleSysImageSize, 0);
    int n = 0;
    // Modes other than a build from nothing need the old file for the bytes that the builders
    // skip. If it cannot be opened, the call ends before anything is sent.
    if (mode != kModuleSysFromNothing) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return 0;
        n = static_cast<int>(std::fread(image.data(), 1, image.size(), file));
        std::fclose(file);
    }
    std::vector<BYTE> built(kModuleSysImageSize, 0);
    int length = BuildModuleSys(link, id, sid, mode, image.data(), n, built.data());
    const Layout layout = LayoutOf(G_Module[link][id].I_Style).layout;
    const auto upSid = static_cast<unsigned char>(UploadSubID(layout, sid));

    int result = 1;
    CZOL_Net& net = G_ZOLNet[link];
    const bool upload = mode == 0 || mode == 2 || mode == 3 || mode == 5;
    if (upload) {
        char name[] = "Module.sys";
        std::vector<BYTE> copy = built; // the transfer may write into its buffer
        // Passed by address, so a separate variable keeps length intact for the file write below.
        int len = length;
        if (net.PLOX_ReadWriteFile(id, 0, name, reinterpret_cast<char*>(copy.data()), &len, upSid) == 0)
            result = 0;
    }
    const bool burn = mode == 2 || (mode == 0 && layout == Layout::TEQ);
    // A refused burn (-1) is as failed as an unanswered one (0).
    if (burn && net.PLOX_WriteTempFileToFlash(id, 1, upSid) <= 0) {
        result = 0;
        if (G_pModuleSysHost != nullptr) {
            char text[64];
            std::snprintf(text, sizeof text, "ID %d Burn file to flash Error...", id + 1);
            G_pModuleSysHost->ShowError(text);
        }
    }
    if (mode == 1 || mode == 4 || mode == 5) {
        // This overload reports failure through ec instead of throwing; if the folder is still
        // absent, the fopen below gives null and the write is skipped.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(built.data(), 1, static_cast<size_t>(length), file);
            std::fclose(file);
        }
    }
    return result;
}
