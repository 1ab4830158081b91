// RUV-8004 and RUV-8016 presets, and those of every type code without a layout of its own: a 135-byte
// header and one 184-byte window record per image, big-endian.
//
// Meter bytes of a window record in I_MeterBytes: [0], [1] and [2], [3] the two meter byte pairs, [4] the
// image's selector between them, [5]..[8] audio high, audio low, meter 1/2 group and the meter group
// byte; [9], [10] cleared with each pair. I_Meter.Bytes[0..2]: 0VU, the meter byte, A.A gain.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "moduledb/ansi_text.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Applies a preset in three stages: header, window records, clock. They share a Target, which
// holds the module, the BIOS date and a pointer to the preset's own header bytes. The header must
// go first, since it can replace the full-screen index that the records compare against. Module
// family and firmware dates decide which bytes are used and which defaults stand in. Some steps
// write corrected values back into the header, and later steps rely on reading them there.
constexpr BYTE kDefaultAdjustBytes[9] = {128, 8, 160, 2, 64, 6, 16, 4, 4};
constexpr int kNameBytes = 32;   // a label name before its two cleared bytes
constexpr int kUtf16Field = 34;  // the name and those two bytes, for a UTF-16 name and its zero
constexpr BYTE kQuadFlag = 0x40; // in the model flag byte
// This is a size in bytes, so it equals the number of entries only while an entry of
// B_AudioChannel is one byte wide.
constexpr std::size_t kProcesses = sizeof(tmodule::B_AudioChannel[0]);

// Passing it as const does not protect the module or the header: both are reached through a
// reference and a pointer, and the steps write to them.
struct Target {
    tmodule& m;
    // family is the module style without its bit 7.
    int link, id, sid, family;
    // Year, month and day are packed as hexadecimal digits, so a plain numeric comparison orders
    // dates correctly.
    DWORD date;
    BYTE* h; // the header, which the application also writes
};

// Both the windows and the clock ask this, so they agree on whether the quad layout is in force.
bool QuadLayout(const Target& t) {
    return t.family == 15 && t.date >= 0x20070628u && (t.m.B_ModelBytes[2] & kQuadFlag) != 0;
}

// Label size corrections of the newer OSD firmware: size 3 and 4 (low three bits of the preset byte).
int CorrectLabelSize(int size, BYTE stored) {
    if ((stored & 7) == 3) return (size & ~5) | 2;
    if ((stored & 7) == 4) return (size & ~4) | 3;
    return size;
}

// The UTF-16 form of a label name, when the preset asks for it.
bool WantsUtf16(const Target& t, BYTE labelUse) {
    // Bit 0 of labelUse alone is not enough: 1 gives false, while 3 can give true.
    return t.family == 15 && (t.h[2] & 0x0F) < 3 && (labelUse & 0xFE) != 0;
}

void ApplyHeader(const Target& t) {
    tmodule& m = t.m;
    BYTE* h = t.h;
    const int s = t.sid;
    SetOutputModeByIndex(m, s, PresetOutputModeIndex(h[4]));
    m.B_VideoStandard[s] = h[5];
    std::fill(std::begin(m.B_InputOffset[s]), std::end(m.B_InputOffset[s]), 0);
    m.B_LayoutNumber = 0;
    std::fill(std::begin(m.B_LayoutValues), std::end(m.B_LayoutValues), 0);
    m.B_SerialPortValues[0] = 0;
    m.B_LayoutValue = 0;
    // Clears the first four images whatever the image count is; the window records set the mark
    // again for the images they cover.
    for (int k = 0; k < 4; ++k)
        m.B_Image[s][k].I_LabelDirty = 0;
    m.B_WndSeries_Slave1[0] = 0;
    m.B_WndSeries_Slave1[1] = 1;
    m.B_WndSeries_Slave2[0] = 2;
    m.B_WndSeries_Slave2[1] = 3;
    m.B_SlaveSeries[0] = 1;
    m.B_SlaveSeries[1] = 0;

    // Family 15 keeps its current baud rate index.
    if (t.family != 15) m.B_BaudRateIndex = h[3];
    m.B_FullScreen[s] = h[6];
    if (h[6] == 0) {
        m.B_FullScreenImage[s] = kNoFullScreenImage;
        // Written into the header because ApplyWindowRecord compares each image index with h[7]
        // directly.
        h[7] = kNoFullScreenImage;
    }
    ApplyGroupFullScreen(m, s, h[6], h[21]);
    ApplyGroupLayoutFlags(m, (h[2] & 0x80) != 0);
    m.B_FadeTime = h[9];
    // Header byte 10 holds two fields: 0x06 gives 2 for the top window and 1 for the clock layer.
    m.B_WndTop_ZOL4x[s] = h[10] & 3;
    m.B_ClockLayer[s] = (h[10] >> 2) & 1;
    // The sources fill slots 0 to 3 from bytes 11 to 14 and slots 6 to 9 from bytes 17 to 20;
    // slots 4 and 5 between them are zeroed below.
    for (int j = 0; j < 4; ++j) {
        m.B_AudioSource[j] = h[11 + j] & 3;
        m.B_AudioSource[6 + j] = h[17 + j] & 3;
    }
    m.B_AudioSource[4] = 0;
    m.B_AudioSource[5] = 0;
    m.B_OutputState[s] = h[22];
    m.B_BorderSwitch[s] = h[23];
    m.B_LabelValues[s][0] = h[24];
    m.B_MeterTransparency[s] = h[25];
    m.B_MeterSetting[s] = h[26];
    std::memcpy(m.B_Tally_Table[s], h + 27, 3);

    m.B_LabelValues[s][1] = h[106];
    taudiosetting& audio = m.B_AudioSetting[s];
    audio.H = h[107];
    audio.A = h[108];
    audio.I = h[109] & 0x0F;
    // The high half of byte 109 is the channel for process audio.A, so 0x52 gives channel 5 and
    // audio.I 2. The index comes from the preset and must be checked before it is used.
    if (audio.A < kProcesses) m.B_AudioChannel[s][audio.A] = h[109] >> 4;
    m.B_ClockSetting = h[110];
    if (t.family != 15 || t.date >= 0x20060209u) m.B_PresetOutputByte[s] = h[111];
    m.B_CloseCaption[s] = h[112];
    m.B_Alarm_SignalType[s] = h[113];
    m.B_Alarm_SignalTypeColor[s][0] = h[114];
    m.B_Alarm_SignalTypeColor[s][1] = h[115];
    // Family 15 modules up to this BIOS date get a fixed 0x40 instead of the header byte.
    m.B_YClamp = t.family == 15 && t.date <= 0x20061110u ? 0x40 : h[116];
    // With an older BIOS the switch keeps the value it had before the preset.
    if (t.date >= 0x20061114u) m.B_DVISwitch = h[117];
    audio.D = h[118];
    audio.E = h[119];
    audio.F = h[120];
    audio.G = h[121];
    std::memcpy(m.B_AudioSettingMore[s], h + 122, 4);
    m.B_ImageFlags = h[134];
}

// Quad mode: image i fills its quarter; the column boundary moves for three output widths.
void ApplyQuadWindow(timage& image, int i, const tmodule& m, int sid) {
    const int width = m.B_OutputSize[sid].width;
    const int mode = m.B_OutputMode[sid];
    // The fractions put the boundary on a multiple of 16 pixels for two of the widths: 1392 * 43 /
    // 87 is 688 and 1360 * 42 / 85 is 672.
    double middle = 0.5;
    if (width == 1680 || mode == 33 || mode == 34 || width == 1392 || mode == 20 ||
        (mode >= 26 && mode <= 28))
        middle = 43.0 / 87.0;
    else if (width == 1360 || mode == 9 || mode == 31)
        middle = 42.0 / 85.0;
    // Image 3 gets column 1 and row 1, the lower right quarter. Image 4 wraps round to the same
    // quarter as image 0.
    const int column = i % 2, row = (i / 2) % 2;
    image.I_IsOpen = 1;
    image.I_CropGoalLeftRate = column == 0 ? 0.0 : middle;
    image.I_CropGoalRightRate = column == 0 ? middle : 1.0;
    image.I_CropGoalTopRate = row / 2.0;
    image.I_CropGoalBottomRate = (row + 1) / 2.0;
}

// Contrast and saturation of a window at most 480 lines high (doubled) are scaled to the video standard.
int Scaled(int value, double factor) {
    // Only the low eight bits are kept, so a large product wraps: 100 at factor 3 is 300 and comes
    // out as 44.
    return static_cast<int>(value * factor + 0.5) & 0xFF;
}

void ApplyPicture(const Target& t, timage& image, const BYTE* r) {
    const PresetFields f(r, false);
    const tsize out = t.m.B_OutputSize[t.sid];
    RECT rect{};
    // Works from the goal rates, so these must be final, including any quad override, before this
    // method runs.
    ModuleRateToRect(t.link, t.id, image.I_CropGoalLeftRate, image.I_CropGoalTopRate,
                     image.I_CropGoalRightRate, image.I_CropGoalBottomRate, out.width, out.height, &rect);
    int h = rect.bottom - rect.top;
    // The label takes its lines from the window, so only the height left for the picture counts.
    if (r[34] != 0) h -= LabelHeight(G_LabelFontHeight, r[35] & 7);
    // Also keeps the divisor below positive when the label is as high as the window or higher.
    if (h < 16)
        h = 32;
    else if (h <= 480)
        h *= 2;
    // A picture 200 lines high is doubled to 400; with 240 lines per field the factor is 480 / 400
    // = 1.2, so a stored 50 becomes 60.
    const double factor = 2.0 * (t.h[5] == 1 ? 288 : 240) / h;

    image.I_Adjust[0] = r[18];
    // h is already doubled here, so scaling reaches only pictures of up to 240 lines, and never
    // family 15.
    if (h <= 480 && t.family != 15) {
        image.I_Adjust[2] = Scaled(f.S8(19), factor);
        image.I_Adjust[1] = Scaled(f.S8(20), factor);
    } else {
        image.I_Adjust[2] = r[19];
        image.I_Adjust[1] = r[20];
    }
    image.I_Adjust[6] = f.S8(21);
    image.I_Adjust[7] = r[22];
    // These bytes replace the values just set and also fill slots 3 to 5, which the other paths
    // leave alone.
    if (t.m.B_BoardOption[7] != 0) {
        image.I_Adjust[0] = r[163];
        image.I_Adjust[2] = r[164];
        image.I_Adjust[1] = r[165];
        image.I_Adjust[3] = r[166];
        image.I_Adjust[5] = r[167];
        image.I_Adjust[4] = r[168];
    } else if (static_cast<signed char>(t.h[2]) >= 1) {
        image.I_Adjust[2] = r[124];
        image.I_Adjust[1] = r[125];
    }
    // The nine bytes are judged together: defaults apply only if all are zero, and a single
    // nonzero byte makes the zeros beside it count as real values.
    const bool allZero = std::all_of(r + 114, r + 123, [](BYTE b) { return b == 0; });
    for (int k = 0; k < 9; ++k)
        image.I_AdjustBytes[2 + k] = allZero ? kDefaultAdjustBytes[k] : r[114 + k];
}

void ApplyCropAndAspect(const Target& t, timage& image, const BYTE* r) {
    const tsize out0 = t.m.B_OutputSize[0];
    const tsize out = t.m.B_OutputSize[t.sid];
    RECT crop{};
    ModuleRateToRect(t.link, t.id, image.I_CropSourceLeftRate, image.I_CropSourceTopRate,
                     image.I_CropSourceRightRate, image.I_CropSourceBottomRate, out0.width, out0.height,
                     &crop);
    // The source rates are turned back into pixels, so the test for an uncropped picture compares
    // whole numbers rather than fractions.
    const bool whole =
        crop.left == 0 && crop.top == 0 && crop.right == out.width && crop.bottom == out.height;
    image.I_IsCrop = whole ? 0 : 1;
    if (t.date < 0x20060210u) {
        image.I_AspectMode = 0;
        // Leaves I_AspectX and I_AspectY as they were.
        return;
    }
    image.I_AspectMode = r[152];
    // The header's low four bits decide how much of the mode byte counts. A byte of 0x11 is 17
    // under the wide mask and matches neither case; under the narrow mask it is 1 and gives 16:9.
    const int mode = r[152] & ((t.h[2] & 0x0F) < 5 ? 0x7F : 0x0F);
    if (mode == 0) {
        image.I_AspectX = 4;
        image.I_AspectY = 3;
    } else if (mode == 1) {
        image.I_AspectX = 16;
        image.I_AspectY = 9;
    }
}

void ApplyLabel(const Target& t, timage& image, const BYTE* r) {
    image.I_Flags = r[34];
    image.I_LabelDirty = r[34] & 1;
    image.I_LabelValues[0] = 0;
    const int border = (r[24] & 0x80) ? 0 : (r[24] & 0x7F);
    // With a border of 5, a stored 12 becomes 7 and a stored 3 stops at 0. A border byte with bit
    // 7 set subtracts nothing.
    image.I_LabelValues[1] = std::max(0, r[146] - border);
    if (t.family == 15 && t.date >= 0x20060102u) {
        image.I_LabelSize = static_cast<signed char>(r[35]);
        image.I_LabelOptions = 1;
        // Size 4 becomes 3 with the upper bits kept, so 0x0C turns into 0x0B. This depends on the
        // OSD date, whereas the correction further down depends on the BIOS date.
        if (ModuleOSDDate(t.link, t.id) >= 0x20070723u && (r[35] & 7) == 4)
            image.I_LabelSize = (image.I_LabelSize & ~7) | 3;
    } else {
        image.I_LabelSize = r[35] & 0x0F;
        image.I_LabelOptions = r[36] & 0x0F;
    }
    if (t.family == 15 && t.date >= 0x20070723u && static_cast<signed char>(t.h[2]) < 4)
        image.I_LabelSize = CorrectLabelSize(image.I_LabelSize, r[35]);

    SetPresetLabelName(image, r + 37, kNameBytes, kNameBytes);
    image.I_LabelBytes[0] = 0;
    image.I_LabelBytes[1] = 0;
    if (WantsUtf16(t, r[34])) {
        BYTE name[kNameBytes];
        // The conversion writes into I_LabelText, so the source bytes are copied out first to
        // avoid reading and writing the same buffer.
        std::memcpy(name, image.I_LabelText, sizeof name);
        AnsiToUtf16Field(name, kNameBytes, image.I_LabelText, kUtf16Field);
    }
    std::memcpy(image.I_LabelColor, r + 87, 3);
    std::memcpy(image.I_LabelColor + 4, r + 90, 3);
}

void ApplyMeters(const Target& t, timage& image, const BYTE* r) {
    image.I_MeterWordA = r[93];
    image.I_MeterWordB = static_cast<signed char>(r[147]);
    BYTE* mb = image.I_MeterBytes;
    // The selector comes from the image's present state, not from the record. If it is nonzero,
    // bytes 94 and 95 land in [2] and [3], and [0] and [1] are cleared.
    const bool secondPair = mb[4] != 0;
    BYTE* loaded = mb + (secondPair ? 2 : 0);
    BYTE* other = mb + (secondPair ? 0 : 2);
    loaded[0] = r[94];
    loaded[1] = r[95];
    other[0] = 0;
    other[1] = 0;
    mb[9] = 0;
    mb[10] = 0;
    image.I_Meter.Bytes[0] = r[97];
    image.I_Meter.Bytes[1] = r[103];
    image.I_Meter.Bytes[2] = r[156];
    mb[5] = r[148];
    mb[6] = r[149];
    mb[7] = r[150];
    const BYTE* k = t.m.B_BoardOption;
    // The board options force 0x10 only on output 0, with option 1 at zero and option 4 or 5 at
    // one; otherwise the record's byte is used.
    mb[8] = t.sid == 0 && k[1] == 0 && (k[5] == 1 || k[4] == 1) ? 0x10 : r[151];
}

// The safe area: a record without given values (or with its default switch) gets the default area,
// and the module is told so for that window.
void ApplySafeArea(const Target& t, timage& image, int i, const BYTE* r) {
    const PresetFields f(r, false);
    tcropkey& key = image.I_CropKey;
    std::memcpy(key.Bytes, r + 171, 4);
    const int given[4] = {f.U16(175), f.U16(177), f.U16(179), f.U16(181)};
    const BYTE sw = r[171];
    const bool empty = std::all_of(std::begin(given), std::end(given), [](int v) { return v == 0; });
    // Bit 7 set means the values are taken as they are, even four zeros. With it clear, bit 0
    // forces the default, and so do four zero values.
    const bool useDefault = (sw & 0x80) == 0 && ((sw & 1) != 0 || empty);
    // Set after sw was read, so the decision uses the stored bit while the image, and the area
    // sent below, carry it set.
    key.Bytes[0] |= 0x80;
    const int defaults[4] = {0, 4095, 0, 4095};
    for (int k = 0; k < 4; ++k)
        key.Values[k] = static_cast<short>(useDefault ? defaults[k] : given[k]);
    key.LineLock() = r[183];
    if (!useDefault) return;
    // The message is the four key bytes followed by four words in the record's byte order, so 4095
    // goes out as 0x0F 0xFF.
    BYTE area[12];
    std::memcpy(area, key.Bytes, 4);
    for (int k = 0; k < 4; ++k)
        SetPresetWord(area + 4 + 2 * k, defaults[k], false);
    // I_Show43 must already hold this record's value, which is why the safe-area bytes are copied
    // before this method is called.
    G_ZOLNet[t.link].RUV_SetSafeArea(t.id, i, 0, 0, static_cast<unsigned char>(image.I_SafeArea.I_Show43), 0,
                                     area);
}

void ApplyWindowRecord(const Target& t, int i) {
    tmodule& m = t.m;
    timage& image = m.B_Image[t.sid][i];
    const BYTE* r = G_PresetRUV8004.window[i];
    const PresetFields f(r, false);
    // These are the four edges left, top, right and bottom, not a position and a size.
    const int stored[4] = {f.U16(2), f.U16(4), f.U16(6), f.U16(8)};
    char line[96];
    std::snprintf(line, sizeof line, "UpdataLoadIDImageData_FileStruct ID %d - %d %d %d %d", t.id, stored[0],
                  stored[1], stored[2], stored[3]);
    TraceDataEx(0, line, 0, nullptr, 0);
    const tsize out = m.B_OutputSize[t.sid];

    // The test uses the unmasked words, so an edge with its top bit set counts as more than 10.
    image.I_IsOpen = stored[2] <= 10 && stored[3] <= 10 ? 0 : 1;
    image.I_Source = r[23];
    image.I_IsFullScreen = i == t.h[7];
    image.I_CropGoalLeftRate = PixelToRate(stored[0] & 0x7FFF, out.width);
    image.I_CropGoalTopRate = PixelToRate(stored[1] & 0x7FFF, out.height);
    // The top bit is no part of the position: 0x8280 is read as 640.
    image.I_CropGoalRightRate = PixelToRate(stored[2] & 0x7FFF, out.width);
    image.I_CropGoalBottomRate = PixelToRate(stored[3] & 0x7FFF, out.height);
    image.I_CropSourceLeftRate = PixelToRate(f.U16(10), out.width);
    image.I_CropSourceTopRate = PixelToRate(f.U16(12), out.height);
    image.I_CropSourceRightRate = PixelToRate(f.U16(14), out.width);
    image.I_CropSourceBottomRate = PixelToRate(f.U16(16), out.height);
    // Replaces the stored edges and opens the image, and has to come before ApplyPicture, which
    // derives the picture height from them.
    if (QuadLayout(t)) ApplyQuadWindow(image, i, m, t.sid);
    image.I_SavedRate[0] = 0;
    image.I_SavedRate[1] = 0;
    image.I_SavedRate[2] = 1;
    image.I_SavedRate[3] = 1;

    ApplyPicture(t, image, r);
    ApplyCropAndAspect(t, image, r);
    image.I_Border = r[24];
    std::memcpy(image.I_BorderColor, r + 25, 9);
    // The second nine colour bytes lie far from the first in the record and go in from row 3 on.
    std::memcpy(image.I_BorderColor[3], r + 137, 9);
    ApplyLabel(t, image, r);

    image.I_SafeArea.I_SafeL1On = r[126];
    image.I_SafeArea.I_SafeL1Ratio = r[127];
    image.I_SafeArea.I_SafeL2On = r[128];
    image.I_SafeArea.I_SafeL2Ratio = r[129];
    image.I_SafeArea.I_Show43 = r[130];
    image.I_Underscan[0] = f.S8(132);
    image.I_Underscan[2] = f.S8(133);
    // The middle two bytes are crossed: byte 133 goes to slot 2 and byte 134 to slot 1.
    image.I_Underscan[1] = f.S8(134);
    image.I_Underscan[3] = f.S8(135);
    image.I_Underscan[4] = r[136];
    image.I_MeterExtra[0] = r[153];
    image.I_MeterExtra[1] = r[154];
    image.I_AlarmBytes[0] = r[155];
    image.I_AlarmBytes[1] = r[169];
    image.I_AlarmBytes[2] = r[170];
    const bool area = t.family == 15 && t.date >= 0x20060725u;
    const int defaultArea[4] = {4, 3, 16, 9};
    for (int k = 0; k < 4; ++k)
        image.I_InputArea[k] = area ? r[157 + k] : defaultArea[k];
    // From this BIOS date on, the preset leaves the TSL address and mode untouched.
    if (t.date < 0x20061124u) {
        image.I_TSLAddress = r[161];
        image.I_TSLMode = r[162];
    }
    ApplyMeters(t, image, r);
    ApplySafeArea(t, image, i, r);
    if (image.I_IsFullScreen) m.B_FullScreenImage[0] = i;
}

// The analog clock's size as the module reports it (on success).
void AnalogClockSize(const Target& t, int left, int top, int* right, int* bottom) {
    int width = 0, height = 0;
    // If the call fails, right and bottom keep the values the caller put there.
    if (G_ZOLNet[t.link].RUV_GetAnalogClockSize(t.id, &width, &height, static_cast<unsigned char>(t.sid))) {
        *right = left + width;
        *bottom = top + height;
    }
}

void ApplyClock(const Target& t) {
    tmodule& m = t.m;
    BYTE* h = t.h;
    tclock& clock = m.B_Clock[t.sid];
    const PresetFields f(h, false);
    const tsize out = m.B_OutputSize[t.sid];
    // The vertical rates are taken against a slightly lower height: 1080 lines count as 1076 with
    // clock font 0 and as 1078 otherwise.
    const int clockHeight = out.height - (m.B_ClockFont == 0 ? 2 : 0) - 2;
    const int left = f.U16(30), top = f.U16(32);
    int right = f.U16(34), bottom = f.U16(36);
    const bool family15 = t.family == 15;
    const bool newClock = family15 && t.date > 0x20060313u;

    clock.ClockRate[0] = PixelToRate(left, out.width);
    clock.ClockRate[1] = PixelToRate(top, clockHeight);
    // Both bits are cleared in the header before ClockFlags and the analog test read it, so the
    // stored flags and the computed size agree.
    if (QuadLayout(t)) h[38] &= static_cast<BYTE>(~1);
    if (newClock && m.B_ClockFont == 0) h[38] &= static_cast<BYTE>(~0x40);
    clock.ClockFlags = h[38];
    const bool analog = (h[38] & 0x40) != 0;
    const bool labelOn = (h[46] & 1) != 0;
    const bool newLabels = ModuleOSDDate(t.link, t.id) >= 0x20070723u;
    const int label = labelOn ? LabelHeight(newLabels ? G_LabelFontHeight : G_ClockLabelHeightOld, h[47]) : 0;

    if (!newClock) {
        if (labelOn) bottom += LabelHeight(G_ClockLabelHeightOld, h[47]);
    } else if (m.B_ClockFont != 0) {
        // The bits above bit 0 are an index into the clock sizes, allowed from 0 to 4. A value of
        // 9 gives index 4; 11 is reduced to 1, which is index 0 with bit 0 kept.
        if ((h[105] & ~1) > 8) h[105] &= 1;
        const int size = LabelHeight(G_AnalogClockSize, h[105] >> 1);
        right = left + size;
        bottom = top + size;
        if (t.date > 0x20060321u && analog) AnalogClockSize(t, left, top, &right, &bottom);
        // In this branch only a clock that is not analog grows by its label.
        if (!analog) bottom += label;
    } else {
        if (t.date > 0x20060321u) {
            if (analog) {
                AnalogClockSize(t, left, top, &right, &bottom);
            } else {
                // The window is widened to at least 112 by 17 pixels: left 100 and right 150 give
                // a right edge of 212. The label height is added afterwards, so it does not count
                // towards the minimum.
                right = std::max(right, left + 112);
                bottom = std::max(bottom, top + 17);
            }
        }
        bottom += label;
    }
    clock.ClockRate[2] = PixelToRate(right, out.width);
    // The added label can push the bottom past the end of the output, so the rate is capped at 1.
    clock.ClockRate[3] = std::min(PixelToRate(bottom, clockHeight), 1.0);

    clock.ClockCount = h[39];
    std::memcpy(clock.ClockFontColor, h + 40, 3);
    std::memcpy(clock.ClockBackColor, h + 43, 3);
    clock.ClockLabelFlags = h[46];
    clock.ClockLabelSize = h[47];
    if (family15 && t.date >= 0x20070723u && static_cast<signed char>(h[2]) < 4)
        clock.ClockLabelSize = static_cast<BYTE>(CorrectLabelSize(h[47], h[47]));
    std::memset(clock.ClockText, 0, sizeof clock.ClockText);
    std::memcpy(clock.ClockText, h + 49, kNameBytes);
    // Converts from the header rather than from ClockText, so source and target do not overlap.
    if (WantsUtf16(t, h[46])) AnsiToUtf16Field(h + 49, kNameBytes, clock.ClockText, kUtf16Field);
    std::memcpy(clock.ClockLabelFore, h + 99, 3);
    std::memcpy(clock.ClockLabelBack, h + 102, 3);
    clock.ClockBorder = h[105];
    m.B_Clock[0].ClockExtend = h[48];
}

} // namespace

void UpdataLoadIDImageData_FileStruct(int link, int id, int sid) {
    if (!ValidPresetTarget(link, id, sid)) return;
    tmodule& m = G_Module[link][id];
    const Target t{m, link, id, sid, m.I_Style & 0x7F, ModuleBIOSDate(link, id), G_PresetRUV8004.header};
    char line[96];
    std::snprintf(line, sizeof line, "Module style=%d Id=%d Preset File style=%x ", m.I_Style, id, t.h[2]);
    TraceDataEx(0, line, 0, nullptr, 0);
    ApplyHeader(t);
    const int count = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i)
        ApplyWindowRecord(t, i);
    // Runs last, and also without any images, because the clock depends only on the header and the
    // module.
    ApplyClock(t);
}
