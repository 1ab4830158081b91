// Module.sys at start-up: the inverse of the Module.sys layouts the module database writes.
#include "startup/module_sys_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "startup/detection_state.h"

// Each index bit switches on one byte: bit 0 the first, bit 1 the second, bit 2 the third. Index 3
// is therefore FF FF 00 and index 5 is FF 00 FF.
const BYTE kTallyPalette[8][3] = {{0x00, 0x00, 0x00}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00},
                                  {0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF},
                                  {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};

// Works in place on a table where only the first entry of each group is valid. Entries 0 to 7 are
// pairs and 8 to 19 are triples, so a 5 at entry 11 is copied to 12 and 13.
void ExpandTallyPairs(BYTE table[20]) {
    for (int k : {0, 2, 4, 6})
        table[k + 1] = table[k];
    for (int k : {8, 11, 14, 17})
        table[k + 1] = table[k + 2] = table[k];
}

namespace {

constexpr int kBlockSize = 331; // the largest layout

// Reads out of one block.
struct Reader {
    // Borrowed from the caller and carries no length, so each offset plus size must stay within
    // the kBlockSize bytes of the block.
    const BYTE* b;
    // Affects Word alone. Types 18 and 20 are read as little-endian, the other layouts as
    // big-endian.
    bool little;
    void Get(int at, void* to, int n) const { std::memcpy(to, b + at, static_cast<size_t>(n)); }
    BYTE Byte(int at) const { return b[at]; }
    // The bytes 01 2C give 300 in a big-endian block and 11265 in a little-endian one.
    WORD Word(int at) const {
        return little ? static_cast<WORD>(b[at] | (b[at + 1] << 8))
                      : static_cast<WORD>((b[at] << 8) | b[at + 1]);
    }
};

// The TSL address index is a single table shared by all modules, so the decoders ask this before
// writing to it. Without the test the last module decoded would replace the connected one's list.
bool IsConnected(int link, int id) {
    return G_ConnectToPcID[link] == id;
}

void TakeBaudCode(tmodule& m, BYTE code) {
    if (code <= 10) m.B_BaudRateIndex = code; // a code outside the baud table keeps the record's value
}

// The mode is held in two places in the record, and both have to change together.
void TakeSerialMode(tmodule& m, BYTE mode) {
    m.B_SerialMode = mode;
    m.B_SerialPortValues[1] = mode;
}

// An output has 8 image slots; a larger count is read as the default 4.
void TakeImageCount(tmodule& m, BYTE count) {
    m.B_ImageCount[0] = count > kImagesPerOutput ? 4 : count;
}

// Address and mode alternate, one pair for each of the first four images of output 0. With a start
// of 54, image 2 takes its address from 58 and its mode from 59.
void TakeTSL(const Reader& r, int at, tmodule& m) {
    for (int k = 0; k < 4; ++k) {
        m.B_Image[0][k].I_TSLAddress = r.Byte(at + 2 * k);
        m.B_Image[0][k].I_TSLMode = r.Byte(at + 2 * k + 1);
    }
}

// Three runs of four bytes follow each other: red border, flashing border, GPO. From offset 93
// they start at 93, 97 and 101.
void TakeAlarmWindowMasks(const Reader& r, int at, tmodule& m, int s) {
    BYTE* groups[3] = {m.B_Alarm_BorderRed[s], m.B_Alarm_BorderFlash[s], m.B_Alarm_GPO[s]};
    for (int g = 0; g < 3; ++g)
        r.Get(at + 4 * g, groups[g], 4);
}

// A negative serial offset leaves the record's serial colour as it is.
void TakeTallyColours(const Reader& r, tmodule& m, int s, int gpiBorder, int gpiLabel, int serialBorder,
                      int serialLabel) {
    r.Get(gpiBorder, m.B_GPIBorderColor[s], 3);
    r.Get(gpiLabel, m.B_GPILableColor[s], 3);
    if (serialBorder >= 0) r.Get(serialBorder, m.B_SerialBorderColor[s], 3);
    if (serialLabel >= 0) r.Get(serialLabel, m.B_SerialLableColor[s], 3);
}

void DecodeTEQ(const Reader& r, tmodule& m, int link, int id) {
    r.Get(45, m.B_ColorKey[0], 3);
    m.B_GPIExtra = r.Byte(60);
    TakeBaudCode(m, r.Byte(79));
    // The raw code is kept even when TakeBaudCode refuses it. It has to be stored here because
    // DecodeModuleSys returns from the TEQ branch before its own assignment of the startup code.
    G_StartupBaudCode[link][id] = r.Byte(79);
    TakeSerialMode(m, r.Byte(80));
    m.B_OutputTiming[0] = r.Byte(81);
    r.Get(82, m.B_TEQAlarm, 4);
    m.B_GPI[1] = r.Byte(87);
    m.B_GPI[3] = r.Byte(88);
    r.Get(89, m.B_VGAGain[0], 3);
    r.Get(101, m.B_SyncBytes, 3);
    if (IsConnected(link, id)) r.Get(104, G_SystemUsedTSLAddressIndex, 16);
    m.B_MeterSetting[0] = r.Byte(120);
    m.B_ImageCount[0] = 1;
}

void DecodeZOL8000(const Reader& r, tmodule& m, DWORD fw) {
    r.Get(5, m.B_ColorKey[0], 3);
    TakeImageCount(m, r.Byte(8));
    TakeBaudCode(m, r.Byte(19));
    TakeSerialMode(m, r.Byte(20));
    m.B_GPI[1] = r.Byte(21);
    m.B_GPI[3] = r.Byte(22);
    m.B_OutputTiming[0] = r.Byte(23);
    m.B_GPI[2] = r.Byte(24);
    r.Get(26, m.B_KeypadPresetTimes, 24);
    r.Get(54, m.B_NTP.gateway, 4);
    // An interval of 0 is raised to 1, so the record never takes a zero interval from the block.
    m.B_NTP.interval = r.Word(58) == 0 ? 1 : r.Word(58);
    m.I_IsShow[0] = r.Byte(60);
    m.B_IsFlash[0] = r.Byte(63);
    TakeTallyColours(r, m, 0, 84, 87, 90, 93);
    m.B_GPI[0] = r.Byte(96);
    if (m.B_GroupPerOutput == 1) {
        r.Get(97, m.B_ExtOutput, 3);
        m.SetExtOutputWord(r.Word(100));
        m.B_ExtOutput[5] = r.Byte(102);
        r.Get(103, m.B_ExtOutput + 6, 18);
        // Firmware dates are hexadecimal digits in year, month, day order, so a plain comparison
        // sorts them. Firmware from before 7 July 2009 gets bit 0x08 set whatever byte 102 held,
        // which is why this follows the load of that byte.
        if (fw < 0x20090707u) m.B_ExtOutput[5] |= 0x08;
    }
    m.B_Alarm_Switch[0] = r.Word(121);
    m.B_Alarm_NVSwitch[0] = r.Byte(123);
    // Reaction times are split by kind: the first value of eight windows lies at 124 to 131, while
    // the second value, for four windows only, comes from 155 to 158 further down.
    for (int win = 0; win < 8; ++win)
        m.B_Alarm_ReactionTime[0][win][0] = r.Byte(124 + win);
    m.B_Alarm_BorderRed[0][0] = r.Byte(132);
    m.B_Alarm_BorderFlash[0][0] = r.Byte(133);
    m.B_Alarm_GPO[0][0] = r.Byte(134);
    if (m.B_GroupPerOutput == 1) {
        taudiosetting& a = m.B_AudioSetting[0];
        a.A = r.Byte(135), a.B = r.Byte(136), a.C = r.Byte(137);
        a.D = r.Byte(138), a.E = r.Byte(139), a.F = r.Byte(140), a.G = r.Byte(141);
        r.Get(159, m.B_AudioChannel[0], 4);
        m.B_AutoRemoveBlackBar = r.Byte(163);
    }
    m.B_Alarm_NASwitch[0] = r.Byte(150);
    r.Get(151, m.B_Alarm_SignalInTime[0], 4);
    for (int win = 0; win < 4; ++win)
        m.B_Alarm_ReactionTime[0][win][1] = r.Byte(155 + win);

    // The tally: one colour index per event pair, one colour for all four kinds.
    BYTE t[20];
    // The block holds 20 bytes, but only the first of each pair or triple counts. They are
    // expanded in a local copy so that the record receives the finished table in one step.
    r.Get(64, t, 20);
    ExpandTallyPairs(t);
    std::memcpy(m.B_Tally_Table[0], t, 20);
    r.Get(61, m.B_TallyColor[0], 3);
    // The mask keeps the index inside the eight palette rows: 0x0B becomes 3, which is FF FF 00.
    // Labels and borders, for GPI and serial alike, all end up with this one colour.
    const BYTE* colour = kTallyPalette[r.Byte(61) & 7];
    for (BYTE* c :
         {m.B_GPILableColor[0], m.B_GPIBorderColor[0], m.B_SerialLableColor[0], m.B_SerialBorderColor[0]})
        std::memcpy(c, colour, 3);
}

void DecodeBrennic(const Reader& r, tmodule& m) {
    m.ModuleSysLength = static_cast<WORD>((r.Byte(0) << 8) | r.Byte(1));
    m.B_ImageCount[0] = r.Byte(5);
    // Subtype 0x78 touches only bit 0x20 and reads its flag inverted: byte 24 at zero sets the
    // bit, any other value clears it. Other subtypes replace the whole byte from offset 22.
    if (m.B_SubType == 0x78) {
        if (r.Byte(24) == 0)
            m.B_ExtOutput[5] |= 0x20;
        else
            m.B_ExtOutput[5] &= ~0x20;
    } else {
        m.B_ExtOutput[5] = r.Byte(22);
    }
    m.B_OutputTiming[0] = r.Byte(23);
    m.B_Alarm_SignalInTime[0][0] = r.Byte(25);
    m.B_Alarm_ReactionTime[0][0][1] = r.Byte(26);
    m.B_Alarm_LockVideo[0] = r.Byte(27);
    m.B_Alarm_LockAudio[0] = r.Byte(28);
    m.B_Alarm_NVSwitch[0] = r.Byte(29);
    m.B_Alarm_NoAudioSingleMeter[0] = r.Byte(30);
    m.B_Alarm_ReactionTime[0][0][0] = r.Byte(31);
    r.Get(33, m.B_Alarm_MotionBlackTime[0], 2);
    m.B_Alarm_NASwitch[0] = r.Byte(35);
    m.B_Alarm_SignalType[0] = r.Byte(37);
    r.Get(38, m.B_Alarm_FontColor, 3);
    r.Get(41, m.B_Alarm_BackGroundColor, 3);
    // Two colour indexes share one byte, the high half going to entry 1 and the low half to entry
    // 0. A value of 0x4A gives 4 and 10.
    m.B_Alarm_SignalTypeColor[0][1] = r.Byte(44) >> 4;
    m.B_Alarm_SignalTypeColor[0][0] = r.Byte(44) & 0x0F;
    r.Get(46, m.B_SwitchBytes, 3);
    m.B_ForceDVI[0] = r.Byte(52);
}

void DecodeOstrell(const Reader& r, tmodule& m, int link, int id) {
    r.Get(5, m.B_ColorKey[0], 3);
    TakeImageCount(m, r.Byte(8));
    TakeBaudCode(m, r.Byte(11));
    TakeSerialMode(m, r.Byte(12));
    m.I_IsShow[0] = r.Byte(13);
    r.Get(14, m.B_TallyColor[0], 2);
    m.B_IsFlash[0] = r.Byte(16);
    r.Get(17, m.B_Tally_Table[0], 20);
    TakeTallyColours(r, m, 0, 37, 40, 48, 51);
    m.B_GPI[1] = r.Byte(43);
    m.B_GPI[3] = r.Byte(44);
    m.B_OutputTiming[0] = r.Byte(45);
    m.B_OutputModeOption = r.Byte(46);
    m.B_GPI[0] = r.Byte(47);
    TakeTSL(r, 54, m);
    if (IsConnected(link, id)) r.Get(74, G_SystemUsedTSLAddressIndex, 16);
    // These 240 bytes run from 90 to 329, which makes this the longest layout and is why the
    // caller copies up to 331 bytes for it.
    r.Get(90, m.B_CustomOutputModes, 240);
}

// Settings indexed by s belong to one output. The baud code, serial mode, GPI bytes and output
// mode option belong to the whole module, so decoding another output's block replaces them.
void DecodeRUV8001(const Reader& r, tmodule& m, int s, bool folder) {
    r.Get(5, m.B_ColorKey[s], 3);
    // A folder copy is read as one image, whatever count it holds.
    m.B_ImageCount[s] = folder ? 1 : (r.Byte(8) > kImagesPerOutput ? 4 : r.Byte(8));
    m.I_IsShow[s] = r.Byte(19);
    r.Get(20, m.B_TallyColor[s], 2);
    TakeBaudCode(m, r.Byte(25));
    m.B_IsFlash[s] = r.Byte(26);
    r.Get(27, m.B_Tally_Table[s], 20);
    TakeTallyColours(r, m, s, 47, 50, 59, 62);
    m.B_Alarm_Switch[s] = r.Byte(53);
    m.B_Alarm_NVSwitch[s] = r.Byte(54);
    m.B_Alarm_NASwitch[s] = r.Byte(55);
    m.B_Alarm_CCSwitch[s] = r.Byte(57);
    TakeSerialMode(m, r.Byte(58));
    r.Get(77, m.B_Alarm_ReactionTime[s], 16);
    TakeAlarmWindowMasks(r, 93, m, s);
    m.B_GPI[0] = r.Byte(108);
    m.B_GPI[1] = r.Byte(109);
    m.B_GPI[3] = r.Byte(111);
    TakeTSL(r, 115, m);
    m.B_GPIExtra = r.Byte(139);
    m.B_OutputModeOption = r.Byte(140);
    m.B_OutputTiming[s] = r.Byte(141);
    m.B_Alarm_LockVideo[s] = r.Byte(142);
    m.B_Alarm_LockCC[s] = r.Byte(143);
    m.B_Alarm_LockAudio[s] = r.Byte(144);
    m.B_WindowLayout[s] = r.Byte(145);
}

// The RUV layout (families 13, 15, 16) and the older-family body, which keeps its rows.
void DecodeRUV(const Reader& r, tmodule& m, int link, int id, int family, DWORD fw, bool ruv) {
    const bool f15 = family == 15;
    r.Get(5, m.B_DCLKShift, 40);
    r.Get(45, m.B_ColorKey[0], 3);
    TakeImageCount(m, r.Byte(48));
    m.B_FrameStore = r.Byte(57);
    m.B_CascadeAutoScan = r.Byte(58);
    m.I_IsShow[0] = r.Byte(61);
    r.Get(62, m.B_TallyColor[0], 3);
    m.I_IsBorderTally[0] = r.Byte(65);
    r.Get(67, m.B_Alarm_FontColor, 3);
    r.Get(70, m.B_Alarm_BackGroundColor, 3);
    r.Get(73, m.B_InputOffsetBytes, 2);
    r.Get(75, m.B_Gamma[0], 3);
    TakeBaudCode(m, r.Byte(78));
    m.B_IsFlash[0] = r.Byte(79);
    TakeTallyColours(r, m, 0, 100, 103, 118, 121);
    m.B_Alarm_Switch[0] = r.Byte(106);
    m.B_Alarm_NVSwitch[0] = r.Byte(107);
    m.B_Alarm_NASwitch[0] = r.Byte(108);
    m.B_Alarm_CCSwitch[0] = r.Byte(110);
    taudiosetting& a = m.B_AudioSetting[0];
    // Family 15 stops supplying some bytes from certain firmware dates on, and the record then
    // keeps what it had. Family 15 firmware dated 0x20060101 skips these three audio bytes but
    // still takes byte 115, whose limit is later.
    if (!f15 || fw < 0x20051102u) a.H = r.Byte(111), a.A = r.Byte(112), a.I = r.Byte(113);
    m.B_AudioChannel[0][0] = r.Byte(114);
    if (!f15 || fw < 0x20060209u) m.B_PresetOutputByte[0] = r.Byte(115);
    m.B_Alarm_ReactionTime[0][0][0] = r.Byte(116);
    if (ruv) TakeSerialMode(m, r.Byte(117));
    r.Get(124, m.B_TallyAddress, 12);
    // Window 0 has its four reaction times in two places, the first at 116 and the other three
    // here. Windows 1 to 3 follow as whole groups of four from 140, 144 and 148.
    r.Get(136, m.B_Alarm_ReactionTime[0][0] + 1, 3);
    m.B_OutputTiming[0] = r.Byte(139);
    for (int win = 1; win < 4; ++win)
        r.Get(140 + 4 * (win - 1), m.B_Alarm_ReactionTime[0][win], 4);
    TakeAlarmWindowMasks(r, 152, m, 0);
    r.Get(164, m.B_VGAGain[0], 3);
    r.Get(168, m.B_KeypadPresetTimes, 24);
    for (int k = 0; k < 4; ++k)
        m.B_GPI[k] = r.Byte(192 + k);
    r.Get(196, m.B_ColorKey[0] + 3, 3);
    if (!f15 || fw < 0x20061114u) m.B_DVISwitch = r.Byte(199);
    // The older-family body ends here. The tally table is read only after this point, so those
    // modules keep the table already in the record.
    if (!ruv) return;
    r.Get(80, m.B_Tally_Table[0], 20);
    // This test runs the other way from the earlier ones: family 15 has the TSL pairs only from
    // firmware date 0x20061124 on.
    if (!f15 || fw >= 0x20061124u) TakeTSL(r, 200, m);
    if (IsConnected(link, id)) r.Get(208, G_SystemUsedTSLAddressIndex, 16);
    r.Get(228, m.B_NTP.gateway, 4);
    m.B_NTP.interval = r.Word(232) == 0 ? 1 : r.Word(232);
    r.Get(234, m.B_Alarm_Table, 14);
    m.B_WindowLayout[0] = r.Byte(248);
    m.B_FullScreenFrameLock[0] = r.Byte(249);
    r.Get(250, m.B_Alarm_SignalInTime[0], 4);
    m.B_Alarm_NoAudioSingleMeter[0] = r.Byte(254);
    // The last byte read is 262, so the caller's copy limit of 263 just covers this layout.
    r.Get(255, m.B_Alarm_MotionBlackTime, 8);
}

// The old tally settings of version 1 and 2 files, in the colours of the new ones.
void ConvertOldTally(tmodule& m, int family) {
    BYTE* idx = m.B_TallyColor[0];
    idx[0] = 1, idx[1] = 2, idx[2] = 3;
    BYTE* colour[4] = {m.B_GPILableColor[0], m.B_GPIBorderColor[0], m.B_SerialLableColor[0],
                       m.B_SerialBorderColor[0]};
    const BYTE* t = m.B_Tally_Table[0];
    if (t[0] & 0x02) std::memcpy(colour[0], kTallyPalette[1], 3);
    if (t[0] & 0x04) std::memcpy(colour[1], kTallyPalette[1], 3);
    if (t[8] & 0x02) std::memcpy(colour[2], kTallyPalette[1], 3);
    if (t[8] & 0x04) std::memcpy(colour[3], kTallyPalette[1], 3);
    // Entry 10 is applied after entry 8 and so wins where both are set. With entry 8 at 0x06 and
    // entry 10 at 0x02, the serial label gets palette row 3 and the serial border keeps row 1.
    if (family == 13 || family == 15 || family == 16) {
        if (t[10] & 0x02) std::memcpy(colour[2], kTallyPalette[3], 3);
        if (t[10] & 0x04) std::memcpy(colour[3], kTallyPalette[3], 3);
    }
}

// Where each layout keeps the module's system value (the record's B_BaudRateIndex).
int SystemValueAt(int type) {
    switch (type) {
    case 17:
        return 19;
    case 18:
        return 11;
    case 19:
        return 79;
    case 20:
        return 25;
    default:
        return 78;
    }
}

// A group number outside the group table leaves the record's group.
bool TakeGroup(BYTE group, int link, int id) {
    if (group < kMaxGroups) return true;
    char text[64];
    std::snprintf(text, sizeof text, "Module.sys link %d ID %d: group %d not taken", link, id, group);
    TraceDataEx(0, text, 0, nullptr, 0);
    return false;
}

// Sends what the record holds for output 0, so it has to come after the decoder and after any
// ConvertOldTally.
void SendTally(int link, int id) {
    tmodule& m = G_Module[link][id];
    G_ZOLNet[link].RUV_Tally_8000(id, static_cast<BYTE>(m.I_IsShow[0]), m.B_IsFlash[0], m.B_TallyColor[0],
                                  m.B_Tally_Table[0], m.B_GPILableColor[0], m.B_GPIBorderColor[0],
                                  m.B_SerialLableColor[0], m.B_SerialBorderColor[0], 0);
}

} // namespace

// Lays the image over a block of defaults, lets the decoder for the module's type fill the record,
// then stores the group. The result is the group number as read, even when TakeGroup refused it,
// so it can differ from the record. A bad link or ID, or a null image, returns 0 and leaves the
// record untouched.
int DecodeModuleSys(int link, int id, int sub, const BYTE* image, int length, BYTE groups[4],
                    ModuleSysReader reader) {
    BYTE unused[4];
    if (!groups) groups = unused;
    std::memset(groups, 0, 4);
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || !image) return 0;
    if (sub < 0 || sub >= kOutputs) sub = 0;
    length = std::max(length, 0);
    tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    const int family = type & 0x7F;
    unsigned long date = 0;
    // A date left at 0 compares as older than every firmware limit in the decoders.
    G_ZOLNet[link].GetBIOSver(id, &date);
    const DWORD fw = static_cast<DWORD>(date);

    BYTE block[kBlockSize] = {};
    // Copies only what the image has, so the rest of the block keeps its defaults. A 100-byte
    // image with a limit of 263 replaces bytes 0 to 99. Defaults must be written before this call,
    // and the limit may not exceed kBlockSize.
    auto lay = [&](int limit) { std::memcpy(block, image, static_cast<size_t>(std::min(length, limit))); };
    const bool brennic = type == 17 && G_ProductMode == 3;
    const bool newer =
        family == 13 || family == 15 || family == 16 || family == 17 || family == 18 || family == 19;
    const bool folder = reader == ModuleSysReader::kFolder;
    // For the folder reader the older families count as RUV blocks too, so their image is read
    // from its first byte and not from offset 30.
    const bool ruvBlock = (newer || folder) && type != 17 && type != 18 && type != 19;
    if ((ruvBlock || type == 18) && IsConnected(link, id)) std::memset(G_SystemUsedTSLAddressIndex, 0, 16);

    int group = 0;
    const int groupByteSub = sub;
    if (type == 20) {
        // Byte 141 is the output timing. Set before the copy, the 12 survives only when the image
        // is too short to reach it.
        if (!folder) block[141] = 12;
        lay(147);
        DecodeRUV8001(Reader{block, true}, m, sub, folder);
        group = block[18];
        std::memcpy(m.B_Tally_Table[sub], block + 27, 20);
    } else if (type == 18) {
        SetDefaultModuleBlock_Ostrell(block, m.B_SubType);
        lay(331);
        DecodeOstrell(Reader{block, true}, m, link, id);
        group = block[10];
        if (block[4] <= 2) {
            ConvertOldTally(m, family);
            if (!folder) SendTally(link, id);
        }
    } else if (brennic) {
        // The group is taken from byte 18 of the ZOL8000 defaults and not from the image. Those
        // defaults stay in their own block, so bytes a short Brennic image lacks are decoded as
        // zero.
        BYTE regular[kBlockSize] = {};
        SetDefaultModuleBlock_ZOL8000(regular, m.B_SubType);
        lay(54);
        DecodeBrennic(Reader{block, false}, m);
        group = regular[18];
    } else if (type == 17) {
        SetDefaultModuleBlock_ZOL8000(block, m.B_SubType);
        lay(164);
        m.ModuleSysLength = static_cast<WORD>((block[0] << 8) | block[1]);
        DecodeZOL8000(Reader{block, false}, m, fw);
        group = block[18];
        if (block[4] < 4) ConvertOldTally(m, family);
        if (G_ProductMode == 0 && !folder) SendTally(link, id);
    } else if (type == 19) {
        if (!folder) SetDefaultModuleBlock_TEQ8000(block, 0);
        lay(121);
        DecodeTEQ(Reader{block, false}, m, link, id);
        std::memcpy(groups, block + 75, 4);
        // Four groups are checked one by one, so a refused number leaves its own entry alone and
        // the others are still stored. The groups array reports all four as read.
        for (int s = 0; s < 4; ++s)
            if (TakeGroup(block[75 + s], link, id)) m.B_GroupIndex[s] = block[75 + s];
        return groups[0];
    } else if (!ruvBlock) {
        SetDefaultModuleBlock_RUV8004(block);
        block[199] = 3;
        // The body starts 30 bytes into the image, and 35 bytes in all are not part of it: an
        // image of 135 bytes yields 100, from offsets 30 to 129. With 35 bytes or fewer the
        // defaults are decoded unchanged.
        if (length > 35) std::memcpy(block, image + 30, static_cast<size_t>(std::min(length - 35, 260)));
        DecodeRUV(Reader{block, false}, m, link, id, family, fw, false);
        group = block[60];
    } else {
        SetDefaultModuleBlock_RUV8004(block);
        block[199] = 3;
        lay(263);
        DecodeRUV(Reader{block, false}, m, link, id, family, fw, true);
        group = block[60];
        if (block[4] <= 1) {
            ConvertOldTally(m, family);
            if (family == 15 && fw > 0x20070319u && !folder) SendTally(link, id);
        }
    }
    // The raw code is recorded even if it lies outside the baud table. The cast makes it signed,
    // so 0xFF is handed on as -1.
    if (folder) G_StartupBaudCode[link][id] = static_cast<signed char>(block[SystemValueAt(type)]);
    if (TakeGroup(static_cast<BYTE>(group), link, id)) {
        m.B_GroupIndex[groupByteSub] = static_cast<BYTE>(group);
        m.B_DefaultGroupIndex[groupByteSub] = static_cast<BYTE>(group);
    }
    groups[0] = static_cast<BYTE>(group);
    return group;
}
