// Brennic presets (product mode 3): one flat block of up to 185 bytes, big-endian, for image 0 of the
// output.
#include <cstring>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Sub-types whose output mode index and window come from the block itself.
bool CustomWindowBoard(BYTE subType) {
    return subType == 121 || subType == 122;
}

void SetBit(int& word, int mask, bool on) {
    if (on)
        word |= mask;
    else
        word &= ~mask;
}

} // namespace

// Reads G_PresetBrennic by fixed byte offsets, so the block must be loaded before the call. A
// target out of range returns with nothing changed.
void UpdataLoadIDImageData_Brennic(int link, int id, int sid) {
    if (!ValidPresetTarget(link, id, sid)) return;
    tmodule& m = G_Module[link][id];
    const BYTE* b = G_PresetBrennic;
    const PresetFields f(b, false);

    int index = PresetOutputModeIndex(b[28]);
    if (CustomWindowBoard(m.B_SubType)) {
        // Byte 25 is already a table index, unlike byte 28, which is a code to look up. If it lies
        // outside the table, the index found from byte 28 stays.
        if (b[25] < kOutputModeCount) index = b[25];
        SetOutputModeByIndex(m, sid, 19);
    } else {
        SetOutputModeByIndex(m, sid, index);
    }
    // This has to follow SetOutputModeByIndex, which stored 19 as the mode for sub-types 121 and
    // 122. They end up with the size and aspect of entry 19 but the mode index of the block.
    m.B_OutputMode[sid] = index;

    timage& image = m.B_Image[sid][0];
    image.I_IsOpen = 1;
    image.I_IsCrop = b[6];
    image.I_CropSourceRightRate = f.U16(7);
    image.I_CropSourceBottomRate = f.U16(9);
    image.I_CropSourceLeftRate = f.U16(11);
    image.I_CropSourceTopRate = f.U16(13);
    m.B_PresetOutputByte[sid] = b[15];
    m.B_ForceDVI[1] = b[16];
    image.I_InputArea[0] = b[17];
    image.I_InputArea[1] = b[18];
    image.I_Adjust[0] = b[20];
    image.I_Adjust[2] = b[21];
    image.I_Adjust[1] = b[22];
    image.I_Adjust[6] = b[23];
    image.I_Source = b[24];
    // Sub-type 120 takes this channel from byte 104 further down.
    if (m.B_SubType != 120) m.B_AudioChannel[0][0] = b[26];
    m.I_ColorCorrect = b[27];
    m.B_BrennicBytes[1] = b[30];
    m.B_BrennicBytes[2] = b[31];

    image.I_Flags = b[32];
    BYTE name[32];
    std::memcpy(name, b + 33, sizeof name);
    name[31] = 0;
    SetPresetLabelName(image, name, 32, 31);
    // The low four bits are replaced and the flags in bits 7 and 6 are set or cleared. With byte
    // 65 = 0x23, byte 74 = 1 and byte 75 = 0, a former value of 0 becomes 0x83.
    image.I_LabelSize = (image.I_LabelSize & ~0x0F) | (b[65] & 0x0F);
    SetBit(image.I_LabelSize, 0x80, b[74] == 1);
    SetBit(image.I_LabelSize, 0x40, b[75] == 1);
    m.B_LabelValues[sid][0] = b[66];
    std::memcpy(image.I_LabelColor + 4, b + 67, 3);
    std::memcpy(image.I_LabelColor, b + 70, 3);
    image.I_LabelColor[3] = b[73];

    image.I_CropKey.Bytes[0] = b[76];
    // The cast to short makes the offsets signed: 0xFFFF becomes -1.
    image.I_CropKey.Values[2] = static_cast<short>(f.U16(77));
    image.I_CropKey.Values[3] = static_cast<short>(f.U16(79));
    image.I_CropKey.Values[0] = static_cast<short>(f.U16(81));
    image.I_CropKey.Values[1] = static_cast<short>(f.U16(83));
    image.I_SafeArea.I_Show43 = b[85];

    // Meter words and bytes.
    image.I_MeterWordB = b[86] == 1 ? 0x80 : 0;
    // Both meter words start afresh here and just above, so no bit of an earlier preset survives
    // the OR steps below.
    image.I_MeterWordA = 0;
    constexpr int kWordA87[5] = {0x01, 0x04, 0x08, 0x20, 0x40};
    constexpr int kWordB87[3] = {0x01, 0x02, 0x08};
    constexpr int kWordA88[3] = {0x02, 0x10, 0x80};
    // Bits 0 to 4 of byte 87 go to word A and bits 5 to 7 to word B, each through its mask table.
    // Byte 87 = 0x22 has bits 1 and 5 set, which adds 0x04 to A and 0x01 to B.
    for (int k = 0; k < 5; ++k)
        if (b[87] & (1 << k)) image.I_MeterWordA |= kWordA87[k];
    for (int k = 0; k < 3; ++k)
        if (b[87] & (1 << (5 + k))) image.I_MeterWordB |= kWordB87[k];
    for (int k = 0; k < 3; ++k)
        if (b[88] & (1 << k)) image.I_MeterWordA |= kWordA88[k];
    if (b[88] & 0x08) image.I_MeterWordB |= 0x04;
    SetBit(image.I_MeterWordB, 0x40, b[95] == 1);
    // One byte holds two values: 0x5A gives 10 in Bytes[0] and 5 in Bytes[1].
    image.I_Meter.Bytes[0] = b[89] & 0x0F;
    image.I_Meter.Bytes[1] = b[89] >> 4;
    image.I_Meter.Bytes[2] = b[90];
    image.I_Meter.Bytes[3] = b[91];
    image.I_Meter.Bytes[4] = b[92];
    image.I_Meter.Bytes[5] = b[92];
    image.I_Meter.Bytes[6] = b[96];
    m.B_MeterTransparency[sid] = b[97];
    image.I_MeterExtra[0] = b[100];
    image.I_MeterExtra[1] = b[102];

    // The low half of byte 94 becomes the high half of the flags, and byte 105 is merged in: 3 and
    // 2 give 0x32.
    m.B_ImageFlags = static_cast<BYTE>(b[94] << 4);
    m.B_ImageFlags |= b[105];
    if (m.B_SubType == 120) {
        m.B_AudioChannel[0][0] = b[104];
        m.B_AudioSetting[sid].D = b[106];
    }
    m.B_AudioSetting[sid].A = b[107];
    m.B_AudioSetting[sid].C = b[108];
    m.B_BrennicBytes[3] = b[109];
    m.B_BrennicBytes[4] = b[110];
    m.B_BrennicBytes[5] = b[130];
    SetWordLE(m.B_BrennicBytes + 6, static_cast<WORD>(f.U16(147)));

    image.I_ROI.on = b[111];
    // The nine words fill bytes 112 to 129. Words 4 to 7, at bytes 120 to 127, serve again below
    // as window rates.
    for (int k = 0; k < 9; ++k)
        image.I_ROI.SetWord(k, static_cast<WORD>(f.U16(112 + 2 * k)));
    image.I_Adjust[7] = b[150];
    image.I_AspectMode = b[151];
    // A mode above 1 is stored, but the aspect ratio stays as it was.
    if (b[151] <= 1) SetAspectFromMode(image, b[151]);
    image.I_BrennicByte = b[152];

    constexpr BYTE kGreys[6] = {0xFF, 0xCC, 0xAA, 0x88, 0x66, 0x33};
    for (int line = 0; line < 6; ++line)
        std::memset(image.I_BorderColor[line], kGreys[line], 3);

    image.I_CropGoalLeftRate = 0;
    image.I_CropGoalTopRate = 0;
    image.I_CropGoalRightRate = 1;
    image.I_CropGoalBottomRate = 1;
    // Rates are stored in ten-thousandths, so 2500 becomes 0.25. Other sub-types, or a zero in
    // byte 111, keep the full window of 0, 0, 1, 1 set above.
    if (CustomWindowBoard(m.B_SubType) && b[111] != 0) {
        image.I_CropGoalLeftRate = f.U16(120) * 0.0001;
        image.I_CropGoalTopRate = f.U16(122) * 0.0001;
        image.I_CropGoalRightRate = f.U16(124) * 0.0001;
        image.I_CropGoalBottomRate = f.U16(126) * 0.0001;
    }
}
