// The family-15 layout (every type without a layout of its own): a 135-byte header and 184-byte window
// records, big-endian.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "preset_build_support.h"

using namespace preset_build;

namespace {

constexpr int kHeader = kRUV8004HeaderSize;
constexpr int kRecord = kRUV8004RecordSize;
// Indexed by the image's label position. Position 0 becomes 3, and position 5 becomes 0, the same
// code that an out-of-range position gets.
constexpr BYTE kPositionCode[7] = {3, 4, 5, 1, 2, 0, 6};

// Only the low four bits choose the height, so sizes 0x03 and 0x23 give the same result.
int LabelFont(int size) {
    return LabelHeight(G_LabelFontHeight, size & 0x0F);
}

// Offsets count from the header start, which lies 4 bytes into the buffer. Offsets without an
// assignment, such as 9, 15 and 16, keep what the caller's buffer held, because the buffer is not
// cleared here.
void BuildHeader(int link, int id, int sid, const tsize out, BYTE* h) {
    const tmodule& m = G_Module[link][id];
    const tclock& c = m.B_Clock[sid];
    const int g0 = GroupOf(m, 0), gs = GroupOf(m, sid);
    PutWord(h, kHeader, false);
    // Bit 7 is added to the 5 when the group of output 0 has layout flag bit 0. A negative group
    // index means no group and must not reach the table.
    h[2] = g0 >= 0 && (G_GroupLayoutFlags[g0] & 1) ? 0x85 : 5;
    h[3] = Low(m.B_BaudRateIndex);
    h[4] = Low(G_OutputModeCode[std::clamp(m.B_OutputMode[sid], 0, kOutputModeCount - 1)]);
    h[5] = Low(m.B_VideoStandard[sid]);
    h[6] = Low(m.B_FullScreen[sid]);
    h[7] = Low(m.B_FullScreenImage[sid]);
    h[8] = 1;
    // Bit 2 holds the clock layer and bits 0 and 1 the window order: layer 1 with order 2 gives 6.
    h[10] = Low(((m.B_ClockLayer[sid] & 1) << 2) | (m.B_WndTop_ZOL4x[sid] & 3));
    std::memcpy(h + 11, m.B_AudioSource, 4);
    std::memcpy(h + 17, m.B_AudioSource + 6, 4);
    h[21] = gs >= 0 ? G_GroupFullScreen[gs] : 0;
    h[22] = m.B_OutputState[sid];
    h[23] = m.B_BorderSwitch[sid];
    h[24] = m.B_LabelValues[sid][0];
    h[25] = m.B_MeterTransparency[sid];
    h[26] = m.B_MeterSetting[sid];
    std::memcpy(h + 27, m.B_Tally_Table[sid], 3);
    PutClockRect(link, id, sid, out.width, out.height, h + 30);
    h[38] = Low(static_cast<int>(c.ClockFlags));
    h[39] = c.ClockCount;
    std::memcpy(h + 40, c.ClockFontColor, 3);
    std::memcpy(h + 43, c.ClockBackColor, 3);
    h[46] = c.ClockLabelFlags;
    h[47] = c.ClockLabelSize;
    h[48] = c.ClockExtend;
    std::memcpy(h + 49, c.ClockText, 32);
    std::memcpy(h + 99, c.ClockLabelFore, 3);
    std::memcpy(h + 102, c.ClockLabelBack, 3);
    h[105] = c.ClockBorder;
    const taudiosetting& a = m.B_AudioSetting[sid];
    h[106] = m.B_LabelValues[sid][1];
    h[107] = a.H;
    h[108] = a.A;
    // The A setting picks the channel slot for the high nibble, with values above 5 using slot 5;
    // the low nibble is setting I.
    h[109] = Low((m.B_AudioChannel[sid][std::min<int>(a.A, 5)] << 4) | (a.I & 15));
    h[110] = m.B_ClockSetting;
    const bool family15 = (m.I_Style & 0x7F) == 15;
    // The output byte is sent only to family 15 modules whose BIOS date has reached the cutoff;
    // others get 0.
    h[111] = family15 && ModuleBIOSDate(link, id) >= 0x20060209u ? m.B_PresetOutputByte[sid] : 0;
    h[112] = m.B_CloseCaption[sid];
    h[113] = m.B_Alarm_SignalType[sid];
    h[114] = m.B_Alarm_SignalTypeColor[sid][0];
    h[115] = m.B_Alarm_SignalTypeColor[sid][1];
    h[116] = m.B_YClamp;
    h[117] = m.B_DVISwitch;
    const BYTE more[4] = {a.D, a.E, a.F, a.G};
    std::memcpy(h + 118, more, 4);
    std::memcpy(h + 122, m.B_AudioSettingMore[sid], 4);
    h[134] = m.B_ImageFlags;
}

// Window height in pixels of image i on output o of the given size; the whole height for o's
// full-screen window when whole is set.
int WindowHeight(int link, int id, int o, int i, tsize size, bool whole) {
    const timage& image = G_Module[link][id].B_Image[o][i];
    // With whole set the stored rates are ignored, so the result is the output height even if the
    // window itself is smaller.
    if (whole) return size.height;
    RECT r{};
    ModuleRateToRect(link, id, image.I_CropGoalLeftRate, image.I_CropGoalTopRate, image.I_CropGoalRightRate,
                     image.I_CropGoalBottomRate, size.width, size.height, &r);
    return static_cast<int>(r.bottom - r.top);
}

// Besides filling the record this changes the image: the full-screen limits rewrite its goal rates
// and the crop key gains bit 7. That is why the module is taken by non-const reference.
void BuildRecord(int link, int id, int sid, int i, const tsize out, BYTE* r) {
    tmodule& m = G_Module[link][id];
    timage& image = m.B_Image[sid][i];
    const int family = m.I_Style & 0x7F;
    const DWORD date = ModuleBIOSDate(link, id);
    const bool variant = m.BoardVariant != 0;
    const int W = out.width, H = out.height;
    const int B = image.I_Border;

    // This height serves only the picture scale below. It uses the goal rates as they stand before
    // the full-screen limits; a closed window counts as 192 lines.
    int h = image.I_IsOpen == 0 ? 192 : WindowHeight(link, id, sid, i, m.B_OutputSize[sid], false);
    if (image.I_Flags != 0) h -= LabelFont(image.I_LabelSize);
    // Heights below 16, including negative ones left by the label, become 32, which also keeps the
    // divisor below from being zero. Heights up to 480 are doubled.
    const int h2 = h < 16 ? 32 : h <= 480 ? 2 * h : h;
    // With 192 lines and a standard other than 1, h2 is 384 and f is 480 / 384 = 1.25.
    const double f = 2.0 * (m.B_VideoStandard[sid] == 1 ? 288 : 240) / h2;
    const int labelH = (family == 13 || family == 14) && image.I_IsOpen == 1 && (image.I_Flags & 1)
                           ? LabelFont(image.I_LabelSize)
                           : 0;

    PutWord(r, kRecord, false);
    const int x = RoundedWnd(W, image.I_CropGoalLeftRate);
    const int y = Rounded(H, image.I_CropGoalTopRate);
    int right = RoundedWnd(W, image.I_CropGoalRightRate);
    const int bottom = Rounded(H, image.I_CropGoalBottomRate);
    // The label strip, nonzero only for families 13 and 14, is taken off the stored bottom edge.
    int stored = bottom - labelH;
    const int tall = bottom - y;
    // Certain window heights move the stored bottom by one line. The test uses the height with the
    // label still included: y = 100 and bottom = 178 is 78 tall, so without a label 179 is stored.
    if (tall == 78 || tall == 89 || tall == 92 || tall == 95 || tall == 97 || tall == 99 || tall == 102 ||
        tall == 105 || tall == 109)
        ++stored;
    else if (tall == 108)
        --stored;
    // The full-screen window is limited in width and height, and each shortened edge is written
    // back as a rate, so the image record agrees with the preset. With x = 0, a right edge of 1920
    // becomes 1024.
    if (m.B_FullScreen[sid] != 0 && m.B_FullScreenImage[sid] == i) {
        if (right - x > 1024) {
            right = x + 1024;
            image.I_CropGoalRightRate = PixelToRate(right, W);
        }
        if ((bottom - labelH) - y > 764) {
            stored = y + 764 - labelH;
            image.I_CropGoalBottomRate = PixelToRate(stored, H);
        }
    }
    PutWord(r + 2, x, false);
    PutWord(r + 4, y, false);
    PutWord(r + 6, right, false);
    PutWord(r + 8, stored, false);
    char trace[96];
    std::snprintf(trace, sizeof trace, "UpdataSaveIDImageData_C21 ID %d - %d %d %d %d", id, x, y, right,
                  stored);
    TraceDataEx(0, trace, 0, nullptr, 0);
    // Source edges are truncated, not rounded like the goal edges: 1920 * 0.3333 = 639.9 is stored
    // as 639.
    PutWord(r + 10, static_cast<int>(W * image.I_CropSourceLeftRate), false);
    PutWord(r + 12, static_cast<int>(H * image.I_CropSourceTopRate), false);
    PutWord(r + 14, static_cast<int>(W * image.I_CropSourceRightRate), false);
    PutWord(r + 16, static_cast<int>(H * image.I_CropSourceBottomRate), false);

    // Values shrink only for windows of at most 240 lines (h2 up to 480) and families other than
    // 15. With f = 1.25, 64 becomes 51.
    auto scaled = [&](int value) {
        return h2 <= 480 && family != 15 ? Low(static_cast<int>(value / f + 0.5)) : Low(value);
    };
    // A board variant gets fixed picture values here, and the image's own go to 123 and 163 to
    // 168. Bytes 21 and 22 are not written in this case.
    if (variant) {
        r[18] = 0x80;
        r[19] = r[20] = family == 15 ? 0x40 : Low(static_cast<int>(64 / f + 0.5));
    } else {
        r[18] = Low(image.I_Adjust[0]);
        r[19] = scaled(image.I_Adjust[2]);
        r[20] = scaled(image.I_Adjust[1]);
        r[21] = Low(image.I_Adjust[6]);
        r[22] = Low(image.I_Adjust[7]);
    }
    r[23] = Low(image.I_Source);
    r[24] = Low(B);
    std::memcpy(r + 25, image.I_BorderColor, 9);
    r[34] = Low(image.I_Flags);
    r[35] = Low(image.I_LabelSize);
    r[36] = image.I_LabelOptions;
    std::memcpy(r + 37, image.I_LabelText, 32);
    std::memcpy(r + 87, image.I_LabelColor, 3);
    std::memcpy(r + 90, image.I_LabelColor + 4, 3);
    r[93] = Low(image.I_MeterWordA);
    // Two meter byte pairs; the selector byte picks the one the file carries.
    const int entry = image.I_MeterBytes[4] != 0 ? 1 : 0;
    // A nonzero selector takes bytes 2 and 3, zero takes bytes 0 and 1.
    r[94] = image.I_MeterBytes[2 * entry];
    r[95] = image.I_MeterBytes[1 + 2 * entry];
    r[96] = image.I_MeterBytes[11];
    r[97] = image.I_Meter.Bytes[0];
    const int* v = image.I_Meter.Values;
    // Only the index is compared; whether output 0 is in full-screen mode plays no part.
    const int o0 = m.B_FullScreenImage[0] == i;
    const int h0 = WindowHeight(link, id, 0, i, m.B_OutputSize[0], o0);
    // v[3] is a percentage of the window height on output 0, whatever sid is, less the border at
    // both ends: 400 lines, 50 percent and border 2 give 196.
    const int scaledHeight = static_cast<int>(h0 * 0.01 * v[3]) - 2 * B;
    // Two groups of four words start at 98 and 106. They differ in the first word, v[0] or v[4],
    // and share the other three.
    PutWord(r + 98, v[0], false);
    for (int at : {100, 108})
        PutWord(r + at, v[1] + B, false);
    for (int at : {102, 110})
        PutWord(r + at, image.I_Meter.Bytes[1], false);
    for (int at : {104, 112})
        PutWord(r + at, scaledHeight, false);
    PutWord(r + 106, v[4], false);
    if (variant) {
        std::memcpy(r + 114, image.I_AdjustBytes, 9);
        r[123] = Low(image.I_Adjust[0]);
    }
    r[124] = Low(image.I_Adjust[2]);
    r[125] = Low(image.I_Adjust[1]);
    const tsafearea& s = image.I_SafeArea;
    r[126] = Low(s.I_SafeL1On);
    r[127] = s.I_SafeL1Ratio;
    r[128] = Low(s.I_SafeL2On);
    r[129] = s.I_SafeL2Ratio;
    r[130] = Low(s.I_Show43);
    // The range check keeps a negative or too large position from indexing outside the table.
    r[131] = image.I_LabelPos[0] >= 0 && image.I_LabelPos[0] < 7 ? kPositionCode[image.I_LabelPos[0]] : 0;
    const int underscan[5] = {0, 2, 1, 3, 4};
    for (int k = 0; k < 5; ++k)
        r[132 + k] = Low(image.I_Underscan[underscan[k]]);
    // The second nine colour bytes; the first nine are at 25.
    std::memcpy(r + 137, &image.I_BorderColor[0][0] + 9, 9);
    // The border width is added unless border bit 7 is set: value 10 gives 15 with border 0x05 but
    // 10 with 0x85.
    r[146] = Low(image.I_LabelValues[1] + ((B & 0x80) ? 0 : (B & 0x7F)));
    r[147] = Low(image.I_MeterWordB);
    for (int k = 0; k < 4; ++k)
        r[148 + k] = image.I_MeterBytes[5 + k];
    r[152] = image.I_AspectMode;
    r[153] = image.I_MeterExtra[0];
    r[154] = image.I_MeterExtra[1];
    r[155] = image.I_AlarmBytes[0];
    r[156] = image.I_Meter.Bytes[2];
    for (int k = 0; k < 4; ++k)
        r[157 + k] = Low(image.I_InputArea[k]);
    // The same date cutoff governs byte 183: older modules get these two bytes and a 0 there,
    // newer ones get the crop key byte there instead.
    if (date < 0x20061124u) {
        r[161] = image.I_TSLAddress;
        r[162] = image.I_TSLMode;
    }
    if (variant) {
        r[163] = Low(image.I_Adjust[0]);
        r[164] = Low(image.I_Adjust[2]);
        r[165] = Low(image.I_Adjust[1]);
        r[166] = Low(image.I_Adjust[3]);
        r[167] = Low(image.I_Adjust[5]);
        r[168] = Low(image.I_Adjust[4]);
    }
    r[169] = image.I_AlarmBytes[1];
    r[170] = image.I_AlarmBytes[2];
    // The bit is set in the image itself before the copy, so it stays set after the build.
    image.I_CropKey.Bytes[0] |= 0x80;
    std::memcpy(r + 171, image.I_CropKey.Bytes, 4);
    for (int k = 0; k < 4; ++k)
        PutWord(r + 175 + 2 * k, static_cast<WORD>(image.I_CropKey.Values[k]), false);
    r[183] = date >= 0x20061124u ? image.I_CropKey.Bytes[4] : 0;
}

} // namespace

// Window i starts at 4 + 135 + 184 * i, so window 2 is at 507. Finish comes last because it needs
// the total length and the finished bytes. An invalid target or null buffer leaves everything
// unchanged.
void UpdataSaveIDImageData_C21(int link, int id, int sid, BYTE* buffer) {
    if (!ValidTarget(link, id, sid) || buffer == nullptr) return;
    const tmodule& m = G_Module[link][id];
    const tsize out = OutputResolution(link, id, sid);
    BuildHeader(link, id, sid, out, buffer + 4);
    const int windows = WindowCount(m, sid);
    for (int i = 0; i < windows; ++i)
        BuildRecord(link, id, sid, i, out, buffer + 4 + kHeader + i * kRecord);
    Finish(buffer, 4 + kHeader + windows * kRecord, false);
}
