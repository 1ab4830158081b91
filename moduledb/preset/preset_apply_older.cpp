// Older-family presets: the decoded work area G_PresetZOL4 (entries by index, rates and texts) to
// output 0 of the module and its first four images.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

constexpr int kOlderImages = 4;
constexpr int kClockLabelMax = 31; // characters of the clock label name before its zero
constexpr BYTE kDefaultAdjustBytes[9] = {128, 8, 160, 2, 64, 6, 16, 4, 4};

BYTE Low(int v) {
    return static_cast<BYTE>(v & 0xFF);
}

int ImageEntry(int k) {
    // Images 0 to 3 start at entries 60, 90, 120 and 150.
    return 60 + 30 * k;
}

int BlockEntry(int k) {
    // Blocks start at 250, 301, 352 and 403. Offsets up to 48 are read, so the last block ends at
    // 451, just before the border colours at 452.
    return 250 + 51 * k;
}

// Entries 1..49.
void ApplyModuleEntries(tmodule& m, const int* d, int family) {
    m.B_VideoStandard[0] = d[1];
    // The entry is a list index; one outside the mode tables reads as index 0.
    m.B_OutputMode[0] = d[2] >= 0 && d[2] < kOutputModeCount ? d[2] : 0;
    m.B_OutputAspect[0] = {d[3], d[4]};
    for (int k = 0; k < 4; ++k)
        m.B_InputOffset[0][k] = d[5 + k];
    m.B_LayoutValues3[5] = d[9];
    m.B_LayoutValues3[6] = d[10];
    m.B_FullScreen[0] = d[11];
    // When full screen is on, the image number is filled in later, by the image loop of
    // UpdataLoadIDImageData_ZOL4.
    if (d[11] == 0) m.B_FullScreenImage[0] = kNoFullScreenImage;
    m.B_LayoutNumber = d[12];
    // Pairs of entry number and slot, since the entries do not follow slot order: entry 15 fills
    // slot 0 and entry 13 slot 1.
    const int layout[8][2] = {{13, 1}, {14, 2}, {15, 0}, {16, 5}, {17, 6}, {18, 7}, {19, 3}, {20, 4}};
    for (const auto& [entry, value] : layout)
        m.B_LayoutValues[value] = d[entry];
    // One bit per image: 5 marks images 0 and 2.
    for (int k = 0; k < kOlderImages; ++k)
        m.B_Image[0][k].I_LabelDirty = static_cast<BYTE>((d[21] >> k) & 1);
    m.B_SerialPortValues[0] = d[22];
    m.B_LayoutValues[8] = d[23];
    m.B_LayoutValue = d[24];
    // Family 15 keeps the baud index it already has.
    if (family != 15) m.B_BaudRateIndex = d[25];
    // WindowHeight works from this size, so it has to be set before the image blocks are applied.
    m.B_OutputSize[0] = {d[32], d[33]};
    m.B_FadeTime = d[42];
    m.B_WndSeries_Slave1[0] = d[43];
    m.B_WndSeries_Slave1[1] = d[44];
    m.B_WndSeries_Slave2[0] = d[45];
    m.B_WndSeries_Slave2[1] = d[46];
    m.B_SlaveSeries[0] = d[47];
    m.B_SlaveSeries[1] = d[48];
    m.B_WndTop_ZOL4x[0] = d[49];
}

// Entries b..b+22 of image k.
void ApplyImageEntries(timage& image, const int* d, int k) {
    // Offsets 23 to 27 of the same 30 entries hold the underscan values, which the main function
    // applies itself.
    const int b = ImageEntry(k);
    image.I_IsOpen = d[b];
    image.I_Source = d[b + 1];
    image.I_IsFullScreen = d[b + 2];
    image.I_Adjust[0] = d[b + 3]; // brightness
    image.I_Adjust[2] = d[b + 4]; // contrast
    image.I_Adjust[1] = d[b + 5]; // saturation
    image.I_Adjust[6] = d[b + 6]; // hue
    image.I_Adjust[7] = d[b + 7];
    image.I_Flags = d[b + 8];
    image.I_IsCrop = d[b + 9];
    image.I_LabelValues[0] = d[b + 10];
    image.I_LabelValues[1] = d[b + 11];
    image.I_LabelSize = d[b + 12];
    for (int i = 0; i < 3; ++i)
        image.I_LabelPos[i] = d[b + 13 + i];
    image.I_Trim[1] = d[b + 17] & 0xFF; // bottom
    image.I_Trim[3] = d[b + 18] & 0xFF; // right
    image.I_Trim[0] = d[b + 19] & 0xFF; // top
    image.I_Trim[2] = d[b + 20] & 0xFF; // left
    image.I_DisplayValue = d[b + 21];
    image.I_ToBack = d[b + 22];
}

// Meter int 7: the meter value as a share (in hundredths) of the window height, rounded.
int MeterShare(int value, int height) {
    if (height == 0) return 0;
    // Adding a half and cutting the fraction rounds positive shares: 37 of 480 lines is 7.7
    // hundredths and gives 8.
    const double share = std::trunc(value / (height * 0.01) + 0.5);
    // A large value over a tiny height can exceed the int range, where the cast would be
    // undefined, so the share is clamped first.
    return static_cast<int>(std::clamp(share, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The window height in pixels of image k from its window rates in the work area.
int WindowHeight(int link, int id, const tmodule& m, int k) {
    const timage& image = m.B_Image[0][k];
    // Each image has 20 rates and the window starts at the fifth, so image 1 uses 24 to 27. They
    // come from the work area because the module's own window rates are copied after this runs.
    const double* r = G_PresetZOL4.ImageWndCropSideRate + 20 * k + 4;
    const double full[4] = {0, 0, 1, 1};
    // A full-screen image is measured as the whole output, whatever window it has stored.
    if (image.I_IsFullScreen) r = full;
    RECT rect{};
    ModuleRateToRect(link, id, r[0], r[1], r[2], r[3], m.B_OutputSize[0].width, m.B_OutputSize[0].height,
                     &rect);
    return rect.bottom - rect.top;
}

// Entries 250 + 51k + j of image k.
void ApplyImageBlock(tmodule& m, int k, int height) {
    const int* e = G_PresetZOL4.IDData + BlockEntry(k);
    timage& image = m.B_Image[0][k];
    tmeter& meter = image.I_Meter;
    meter.Bytes[8] = Low(e[0]);
    meter.Values[1] = e[1];
    meter.Values[2] = e[2];
    meter.Values[0] = e[3];
    meter.Values[3] = e[4];
    // Kept beside the raw value in Values[3], so the share follows the window height of this
    // preset.
    meter.Values[7] = MeterShare(e[4], height);
    for (int i = 0; i < 3; ++i)
        meter.Values[4 + i] = e[5 + i];
    for (int i = 0; i < 4; ++i)
        meter.Bytes[4 + i] = Low(e[8 + i]);
    image.I_Border = Low(e[12]);
    for (int i = 0; i < 9; ++i)
        image.I_BorderColor[i / 3][i % 3] = Low(e[13 + i]);
    image.I_SafeArea.I_SafeL1On = e[22];
    image.I_SafeArea.I_SafeL2On = e[23];
    image.I_SafeArea.I_Show43 = e[24];
    const bool tally = m.B_BoardClass == 0 || m.B_BoardClass == 1;
    // These fields belong to the output, not to one image, and each of the four image passes
    // writes them, so the values of image 3 remain.
    if (tally) {
        m.I_IsShow[0] = e[25];
        m.I_IsBorderTally[0] = e[26];
        for (int i = 0; i < 3; ++i)
            m.B_TallyColor[0][i] = Low(e[29 + i]);
    }
    image.I_SafeArea.I_SafeL1Ratio = Low(e[27]);
    image.I_SafeArea.I_SafeL2Ratio = Low(e[28]);
    // Entry 32 packs two values: 0x35 gives options 5 and size 3. The size replaces the one
    // ApplyImageEntries stored.
    image.I_LabelOptions = static_cast<BYTE>(e[32] & 0x0F);
    image.I_LabelSize = (e[32] >> 4) & 0x0F;
    for (int i = 0; i < 3; ++i) {
        image.I_LabelColor[i] = Low(e[34 + i]);
        image.I_LabelColor[4 + i] = Low(e[37 + i]);
    }
    image.OSDString[0] = G_PresetZOL4.OSDString[k][0];

    // Nine zero bytes stand for values that were not set and bring in the defaults. If one byte is
    // not zero, all nine are taken as they are, zeros included.
    const bool allZero = std::all_of(e + 40, e + 49, [](int v) { return Low(v) == 0; });
    for (int i = 0; i < 9; ++i)
        image.I_AdjustBytes[2 + i] = allZero ? kDefaultAdjustBytes[i] : Low(e[40 + i]);
}

// Families 13, 15 and 18: meters, audio sources, borders and the image blocks (entries from 200 on).
void ApplyMeterEntries(tmodule& m, int link, int id, int family) {
    const int* d = G_PresetZOL4.IDData;
    // The fifth value goes to Bytes[9], as Bytes[4] to Bytes[8] are filled from the image block.
    const int meterBytes[5] = {0, 1, 2, 3, 9};
    for (int k = 0; k < kOlderImages; ++k) {
        timage& image = m.B_Image[0][k];
        image.I_MeterWordA = d[200 + k];
        for (int n = 0; n < 5; ++n)
            image.I_Meter.Bytes[meterBytes[n]] = Low(d[204 + 4 * n + k]);
    }
    for (int j = 0; j < 4; ++j) {
        // Two bits per source, lowest first: 0xE4 gives sources 0, 1, 2 and 3. Entry 224 fills
        // slots 0 to 3, entry 225 slots 4 and 5, and entry 226 slots 6 to 9.
        m.B_AudioSource[j] = static_cast<BYTE>((d[224] >> (2 * j)) & 3);
        m.B_AudioSource[6 + j] = static_cast<BYTE>((d[226] >> (2 * j)) & 3);
    }
    m.B_AudioSource[4] = static_cast<BYTE>(d[225] & 3);
    m.B_AudioSource[5] = static_cast<BYTE>((d[225] >> 2) & 3);
    if (family == 18) m.B_PresetOutputByte[0] = Low(d[232]);
    m.B_LabelValues[0][0] = Low(d[504]);
    m.B_MeterTransparency[0] = Low(d[505]);
    m.B_BorderSwitch[0] = Low(d[506]);
    m.B_MeterSetting[0] = Low(d[507]);
    for (int i = 0; i < 3; ++i)
        m.B_YDelay[i] = Low(d[508 + i]);
    for (int k = 0; k < kOlderImages; ++k) {
        timage& image = m.B_Image[0][k];
        for (int i = 0; i < 9; ++i)
            image.I_BorderColor[3 + i / 3][i % 3] = Low(d[452 + 9 * k + i]);
        for (int i = 0; i < 4; ++i)
            image.I_MeterBytes[i] = Low(d[488 + 4 * k + i]);
    }
    // Needs the output size and the full-screen flags of this preset, which ApplyModuleEntries and
    // ApplyImageEntries have set by now.
    for (int k = 0; k < kOlderImages; ++k)
        ApplyImageBlock(m, k, WindowHeight(link, id, m, k));
}

// Family 15: the clock window of output 0 and the monitor entries 1000..1077.
void ApplyClockBlock(tmodule& m) {
    const int* d = G_PresetZOL4.IDData;
    tclock& clock = m.B_Clock[0];
    std::copy(G_PresetZOL4.ClockRate, G_PresetZOL4.ClockRate + 4, clock.ClockRate);
    clock.ClockFlags = Low(d[1000]);
    clock.ClockCount = Low(d[1001]);
    for (int i = 0; i < 3; ++i) {
        clock.ClockFontColor[i] = Low(d[1002 + i]);
        clock.ClockBackColor[i] = Low(d[1005 + i]);
        clock.ClockLabelFore[i] = Low(d[1045 + i]);
        clock.ClockLabelBack[i] = Low(d[1048 + i]);
    }
    clock.ClockLabelFlags = Low(d[1008]);
    clock.ClockLabelSize = Low(d[1009]);
    // The name field holds 31 characters and a zero: a longer count, or one past the text, is cut.
    const std::string& name = G_PresetOSDExtra[0];
    // The clamp comes before the cast, because a negative count would turn into a huge size. A
    // count of 40 with a text of 12 characters is cut to 31 and then copies 12.
    const auto n = static_cast<std::size_t>(std::clamp(d[1010], 0, kClockLabelMax));
    // Clearing the whole field first supplies the closing zero and removes the rest of a longer
    // earlier name.
    std::memset(clock.ClockText, 0, sizeof clock.ClockText);
    std::memcpy(clock.ClockText, name.data(), std::min(n, name.size()));

    const bool meterGroup = m.B_BoardOption[1] == 0 && (m.B_BoardOption[5] == 1 || m.B_BoardOption[4] == 1);
    for (int k = 0; k < kOlderImages; ++k) {
        timage& image = m.B_Image[0][k];
        // Five entries per image, starting at 1051, 1056, 1061 and 1066.
        const int* e = d + 1051 + 5 * k;
        image.I_MeterWordB = e[0];
        for (int i = 0; i < 3; ++i)
            image.I_MeterBytes[5 + i] = Low(e[1 + i]);
        // With option 1 off and option 4 or 5 at 1, the stored entry is ignored and all four
        // images get 0x10.
        image.I_MeterBytes[8] = meterGroup ? 0x10 : Low(e[4]);
    }
    m.B_LabelValues[0][1] = Low(d[1071]);
    clock.ClockBorder = Low(d[1072]);
    taudiosetting& audio = m.B_AudioSetting[0];
    audio.H = Low(d[1073]);
    audio.A = Low(d[1075]);
    audio.I = Low(d[1076]);
    // The channel row is indexed by a value from the file, so an index past its end leaves the
    // channels unchanged.
    if (audio.A < sizeof m.B_AudioChannel[0]) m.B_AudioChannel[0][audio.A] = Low(d[1077]);
}

} // namespace

// Copies a preset that has already been decoded into G_PresetZOL4, so the decoding must come
// first. The module's style must be set as well, because the family taken from it decides which
// entries count. General entries are applied before the image blocks, which depend on them, and
// the window rates follow. A target out of range changes nothing.
void UpdataLoadIDImageData_ZOL4(int link, int id) {
    if (!ValidPresetTarget(link, id, 0)) return;
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const int* d = G_PresetZOL4.IDData;

    ApplyModuleEntries(m, d, family);

    const int overlay = d[228] & 0xFF;
    // States 0 to 3 are kept; a larger byte becomes 2.
    m.B_OutputState[0] = static_cast<BYTE>(overlay > 3 ? 2 : overlay);
    for (int k = 0; k < kOlderImages; ++k)
        ApplyImageEntries(m.B_Image[0][k], d, k);
    // The flag belongs to the whole group, so among its modules the last one applied decides.
    if (const int g = OutputGroup(m, 0); g >= 0) G_GroupFullScreen[g] = Low(d[227]);
    if (family == 8 || family == 9 || family == 11)
        for (int i = 0; i < 3; ++i)
            m.B_ColorKey[0][i] = Low(d[229 + i]);
    for (int i = 0; i < 2; ++i) {
        m.B_Image[0][0].I_AdjustBytes[i] = Low(d[511 + i]);
        m.B_Image[0][2].I_AdjustBytes[i] = Low(d[513 + i]);
    }

    for (int k = 0; k < kOlderImages; ++k) {
        timage& image = m.B_Image[0][k];
        const int b = ImageEntry(k);
        // The second and third stored values are swapped on the way: entry b + 24 goes to slot 2
        // and b + 25 to slot 1.
        const int underscan[5] = {0, 2, 1, 3, 4};
        for (int i = 0; i < 5; ++i)
            image.I_Underscan[underscan[i]] = d[b + 23 + i];
        for (int line = 0; line < 4; ++line)
            image.OSDString[line] = G_PresetZOL4.OSDString[k][line];
        // With several full-screen images the highest number wins; with none, the value from
        // ApplyModuleEntries stays.
        if (image.I_IsFullScreen != 0) m.B_FullScreenImage[0] = k;
    }
    for (int n = 0; n < 10; ++n) {
        for (int line = 0; line < 4; ++line)
            m.RouterSourceOSD[n][line] = G_PresetZOL4.RouterSourceOSD[n][line];
        m.RouterOSDx[n] = G_PresetZOL4.RouterOSDx[n];
        m.RouterOSDy[n] = G_PresetZOL4.RouterOSDy[n];
        m.RouterOSDSize[n] = G_PresetZOL4.RouterOSDSize[n];
        m.RouterOSDFontColor[n] = G_PresetZOL4.RouterOSDFontColor[n];
        m.RouterOSDFontBackGroundColor[n] = G_PresetZOL4.RouterOSDFontBackGroundColor[n];
        m.RouterOSDnChar[n] = G_PresetZOL4.RouterOSDnChar[n];
    }

    // The other families skip this step, so their meters, audio sources and extra border lines
    // keep their former values.
    if (family == 13 || family == 15 || family == 18) ApplyMeterEntries(m, link, id, family);

    for (int k = 0; k < kOlderImages; ++k) {
        timage& image = m.B_Image[0][k];
        // Of the 20 rates per image, 0 to 3 are the source crop, 4 to 7 the window and 8 to 11 the
        // saved rates; image 2 starts at 40.
        const double* r = G_PresetZOL4.ImageWndCropSideRate + 20 * k;
        image.I_CropSourceLeftRate = r[0];
        image.I_CropSourceTopRate = r[1];
        image.I_CropSourceRightRate = r[2];
        image.I_CropSourceBottomRate = r[3];
        image.I_CropGoalLeftRate = r[4];
        image.I_CropGoalTopRate = r[5];
        image.I_CropGoalRightRate = r[6];
        image.I_CropGoalBottomRate = r[7];
        std::copy(r + 8, r + 12, image.I_SavedRate);
    }

    // Entries from 1000 on are read for family 15 alone. The step adds meter bytes 5 to 8 to the
    // bytes 0 to 3 that ApplyMeterEntries set.
    if (family == 15) ApplyClockBlock(m);
}
