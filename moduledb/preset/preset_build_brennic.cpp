// The Brennic block (every module in product mode 3): one big-endian block for image 0 of output 0 and
// the module; a copy without its CRC stays in the Brennic work area.
#include <algorithm>
#include <cstring>

#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "preset_build_support.h"

using namespace preset_build;

namespace {

// This sub-type moves the first audio channel byte from offset 26 to 104 and adds the D audio
// setting at 106.
constexpr BYTE kSubTypeX = 0x78;

int Bit(int value, int bit) {
    return (value >> bit) & 1;
}

} // namespace

// Fields are placed at their final offsets in a zeroed local block, so offsets not assigned go out
// as 0. An invalid target, a null buffer or a length below 4 returns before the buffer or the work
// area is touched. Image fields come from output 0 whatever sid is; sid picks the output mode and
// the audio settings.
void UpdataSaveIDImageData_Brennic(int link, int id, int sid, BYTE* buffer) {
    if (!ValidTarget(link, id, sid) || buffer == nullptr) return;
    const tmodule& m = G_Module[link][id];
    const timage& image = m.B_Image[0][0];
    // Length 0 selects the default, and a length above the block size is cut to it, so the copy
    // below stays inside b.
    const int L = m.PresetHeaderLength == 0 ? kBrennicDefaultLength
                                            : std::min<int>(m.PresetHeaderLength, kBrennicBlockSize);
    BYTE b[kBrennicBlockSize] = {};
    if (L < 4) return;
    b[6] = Low(image.I_IsCrop);
    PutWord(b + 7, static_cast<int>(image.I_CropSourceRightRate), false);
    PutWord(b + 9, static_cast<int>(image.I_CropSourceBottomRate), false);
    PutWord(b + 11, static_cast<int>(image.I_CropSourceLeftRate), false);
    PutWord(b + 13, static_cast<int>(image.I_CropSourceTopRate), false);
    b[15] = m.B_PresetOutputByte[0];
    b[16] = m.B_ForceDVI[1];
    b[17] = Low(image.I_InputArea[0]);
    b[18] = Low(image.I_InputArea[1]);
    b[20] = Low(image.I_Adjust[0]);
    b[21] = Low(image.I_Adjust[2]);
    b[22] = Low(image.I_Adjust[1]);
    b[23] = Low(image.I_Adjust[6]);
    b[24] = Low(image.I_Source);
    // The clamp protects the table lookup for byte 28; byte 25 still carries the unclamped mode.
    const int index = std::clamp(m.B_OutputMode[sid], 0, kOutputModeCount - 1);
    b[25] = Low(m.B_OutputMode[sid]);
    const bool x = m.B_SubType == kSubTypeX;
    b[26] = x ? 0 : m.B_AudioChannel[0][0];
    b[27] = m.I_ColorCorrect;
    b[28] = Low(G_OutputModeCode[index]);
    b[30] = m.B_BrennicBytes[1];
    b[31] = m.B_BrennicBytes[2];
    b[32] = Low(image.I_Flags & 1);
    std::memcpy(b + 33, image.I_LabelText, 30);
    // The label size is split over three bytes: 0xC5 gives 5 here and 1 in both 74 and 75.
    b[65] = Low(image.I_LabelSize & 15);
    b[66] = m.B_LabelValues[0][0];
    std::memcpy(b + 67, image.I_LabelColor + 4, 3);
    std::memcpy(b + 70, image.I_LabelColor, 3);
    b[73] = image.I_LabelColor[3];
    b[74] = Low(Bit(image.I_LabelSize, 7));
    b[75] = Low(Bit(image.I_LabelSize, 6));
    b[76] = image.I_CropKey.Bytes[0];
    // The words go out in the order 2, 3, 0, 1.
    const short* safe = image.I_CropKey.Values;
    PutWord(b + 77, static_cast<WORD>(safe[2]), false);
    PutWord(b + 79, static_cast<WORD>(safe[3]), false);
    PutWord(b + 81, static_cast<WORD>(safe[0]), false);
    PutWord(b + 83, static_cast<WORD>(safe[1]), false);
    b[85] = Low(image.I_SafeArea.I_Show43);
    const int layout = image.I_MeterWordA, flags = image.I_MeterWordB;
    b[86] = Low(Bit(flags, 7));
    // Bits of the two meter words are regrouped over bytes 87 and 88: layout 0x05 (bits 0 and 2)
    // gives 3 in byte 87, and layout 0x12 (bits 1 and 4) gives 3 in byte 88.
    b[87] = Low(Bit(layout, 0) | (Bit(layout, 2) << 1) | (Bit(layout, 3) << 2) | (Bit(layout, 5) << 3) |
                (Bit(layout, 6) << 4) | (Bit(flags, 0) << 5) | (Bit(flags, 1) << 6) | (Bit(flags, 3) << 7));
    b[88] = Low(Bit(layout, 1) | (Bit(layout, 4) << 1) | (Bit(layout, 7) << 2) | (Bit(flags, 2) << 3));
    const BYTE* meter = image.I_Meter.Bytes;
    // Two low nibbles share the byte: meter[1] = 2 and meter[0] = 5 give 0x25.
    b[89] = Low((meter[1] << 4) | (meter[0] & 0x0F));
    b[90] = meter[2];
    b[91] = meter[3];
    b[92] = meter[4];
    b[94] = m.B_ImageFlags >> 4;
    b[95] = Low(Bit(flags, 6));
    b[96] = meter[6];
    b[97] = m.B_MeterTransparency[0];
    PutWord(b + 100, image.I_MeterExtra[0], false);
    PutWord(b + 102, image.I_MeterExtra[1], false);
    if (x) {
        b[104] = m.B_AudioChannel[0][0];
        b[106] = m.B_AudioSetting[sid].D;
    }
    b[105] = m.B_ImageFlags & 15;
    b[107] = m.B_AudioSetting[sid].A;
    b[108] = m.B_AudioSetting[sid].C;
    b[109] = m.B_BrennicBytes[3];
    b[110] = m.B_BrennicBytes[4];
    b[111] = image.I_ROI.on;
    for (int k = 0; k < 9; ++k)
        PutWord(b + 112 + 2 * k, image.I_ROI.Word(k), false);
    b[130] = m.B_BrennicBytes[5];
    // Read low byte first and written high byte first, so the two bytes change places.
    PutWord(b + 147, GetWordLE(m.B_BrennicBytes + 6), false);
    b[150] = Low(image.I_Adjust[7]);
    b[151] = image.I_AspectMode;
    b[152] = image.I_BrennicByte;

    // Bytes 0 to 3 are left to Finish. A short L drops the tail: L = 100 copies offsets 4 to 99.
    std::memcpy(buffer + 4, b + 4, static_cast<size_t>(L - 4));
    Finish(buffer, L, false);
    std::memset(G_PresetBrennic, 0, sizeof G_PresetBrennic);
    std::memcpy(G_PresetBrennic, buffer, static_cast<size_t>(std::min<int>(L, sizeof G_PresetBrennic)));
    // Blanks the CRC bytes in the copy, so this has to follow both Finish and the copy.
    G_PresetBrennic[2] = G_PresetBrennic[3] = 0;
}
