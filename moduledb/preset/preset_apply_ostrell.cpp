// Ostrell presets: a 16-byte header and one 112-byte window record per image, little-endian.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/name_tables.h"
#include "preset_apply_little_endian.h"

namespace {

// Copies a loaded preset from its byte work area into the module state of one output. The header
// is applied first because it settles which image is full screen; the image loop then reads one
// record per image and compares its index with that result. The header and label helpers are
// shared with another little-endian layout, so a change to them affects both.
constexpr int kDviImage = 4; // the fifth image: the DVI-I input window

// The main window's aspect guess from one record: 1 for 4:3, 2 for 16:9, else 0.
int AspectGuess(const timage& image, int width, int height) {
    // Reads I_IsOpen, I_Flags and I_LabelSize, so the caller must have set them for this record
    // first.
    int label = 0;
    if (image.I_IsOpen && (image.I_Flags & 1)) label = LabelHeight(G_LabelFontHeight, image.I_LabelSize);
    const int h = height - label;
    int guess = 0;
    // A tolerance of under 5 lines absorbs rounding: 640 by 480 gives 480 against 480, so 1; 1920
    // by 1080 gives 1080 in the second test, so 2. For very small windows both tests can pass, and
    // the later one wins.
    if (std::abs(width * 3 / 4 - h) < 5) guess = 1;
    if (std::abs(width * 9 / 16 - h) < 5) guess = 2;
    return guess;
}

} // namespace

int ApplyLittleEndianHeader(tmodule& m, int sid, BYTE* h) {
    SetOutputModeByIndex(m, sid, PresetOutputModeIndex(h[3]));
    m.B_FullScreen[sid] = h[4];
    if (h[4] == 0) {
        // The work area's own header byte is overwritten too, so the return value below is derived
        // from the no-image mark.
        m.B_FullScreenImage[sid] = kNoFullScreenImage;
        h[5] = kNoFullScreenImage;
    }
    m.B_WndTop_ZOL4x[sid] = h[7];
    m.B_OutputState[sid] = h[9] & 3;
    m.B_SizeLimit[0] = h[6];
    ApplyGroupFullScreen(m, sid, h[4], h[8]);
    return PresetFullScreenImage(h[5]);
}

void ApplyLittleEndianLabel(timage& image, int i, const BYTE* name) {
    SetPresetLabelName(image, name, 32, 32);
    image.I_LabelBytes[0] = 0;
    image.I_LabelBytes[1] = 0;
    if (i == kDviImage) image.OSDString[0] = "DVI-I Input";
}

void UpdataLoadIDImageData_Ostrell(int link, int id, int sid) {
    if (!ValidPresetTarget(link, id, sid)) return;
    tmodule& m = G_Module[link][id];
    BYTE* h = G_PresetOstrell.header;
    const int fullScreen = ApplyLittleEndianHeader(m, sid, h);
    ApplyGroupLayoutFlags(m, (h[2] & 0x80) != 0);
    m.B_AudioSetting[sid].H = h[10];
    m.B_AudioSetting[sid].A = h[11];
    m.B_DVIFullScreen = h[12];
    m.B_ImageFlags = h[13];
    m.B_PresetOutputByte[sid] = h[14];
    const bool dviFullScreen = (h[12] & 1) != 0;
    const PresetFields dvi(G_PresetOstrell.window[kDviImage], true);
    // The switch is 0 only if the DVI window is not full screen and neither side exceeds 10; a
    // size of 11 by 0 already gives 1.
    m.B_DVISwitch = (!dviFullScreen && dvi.U16(6) <= 10 && dvi.U16(8) <= 10) ? 0 : 1;

    const tsize out = m.B_OutputSize[sid];
    const int count = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i) {
        timage& image = m.B_Image[sid][i];
        const BYTE* r = G_PresetOstrell.window[i];
        const PresetFields f(r, true);
        const int left = f.U16(2), top = f.U16(4), width = f.U16(6), height = f.U16(8);
        image.I_IsOpen = width > 10 || height > 10;
        image.I_Source = r[15];
        image.I_IsFullScreen = i == fullScreen;
        image.I_Flags = r[36];
        image.I_LabelDirty = r[36] & 1;
        image.I_LabelSize = f.S8(37);

        // The record holds position and size, while the rates describe edges: left 480 and width
        // 960 put the right edge at pixel 1440.
        const double rates[4] = {PixelToRate(left, out.width), PixelToRate(top, out.height),
                                 PixelToRate(left + width, out.width), PixelToRate(top + height, out.height)};
        // A full-screen DVI window covers the whole output, and its stored rectangle is kept in
        // I_SavedRate in the order left, top, right, bottom.
        if (i == kDviImage && dviFullScreen) {
            std::memcpy(image.I_SavedRate, rates, sizeof rates);
            image.I_CropGoalLeftRate = 0;
            image.I_CropGoalTopRate = 0;
            image.I_CropGoalRightRate = 1;
            image.I_CropGoalBottomRate = 1;
        } else {
            image.I_CropGoalLeftRate = rates[0];
            image.I_CropGoalTopRate = rates[1];
            image.I_CropGoalRightRate = rates[2];
            image.I_CropGoalBottomRate = rates[3];
        }
        if (G_pControlWndServices != nullptr)
            G_pControlWndServices->SetAspectGuess(AspectGuess(image, width, height));

        image.I_Adjust[0] = r[10];
        // Record bytes 11 and 12 go crosswise into slots 2 and 1.
        image.I_Adjust[2] = r[11];
        image.I_Adjust[1] = r[12];
        image.I_Adjust[6] = r[13];
        image.I_Adjust[7] = r[14];
        // Bit 7 is set unless byte 16 is exactly 1: byte 17 of 3 becomes 0x83 with byte 16 at 0,
        // and stays 3 with it at 1.
        image.I_Border = static_cast<BYTE>(r[17] | (r[16] != 1 ? 0x80 : 0));
        std::memcpy(image.I_BorderColor, r + 18, 18);
        std::memcpy(image.I_LabelColor, r + 88, 3);
        std::memcpy(image.I_LabelColor + 4, r + 91, 3);
        image.I_MeterWordA = f.S8(94);
        image.I_Meter.Bytes[4] = r[95];
        image.I_Meter.Bytes[5] = r[96];
        image.I_Meter.Bytes[0] = r[97];
        image.I_Meter.Bytes[1] = r[98];
        image.I_Meter.Bytes[6] = r[106];
        for (int k = 0; k < 4; ++k)
            image.I_InputArea[k] = r[107 + k];
        image.I_CropKey.LineLock() = r[105];
        image.I_LabelValues[0] = 0;
        image.I_LabelValues[1] = 0;
        if (i == fullScreen) m.B_FullScreenImage[sid] = i;

        ApplyLittleEndianLabel(image, i, r + 38);
        if (i == kDviImage) {
            // Cleared only now, since AspectGuess above needs the stored flags.
            image.I_Flags = 0;
            image.I_LabelDirty = 0;
        }
        image.I_AspectMode = r[104];
        SetAspectFromMode(image, r[104]);
    }
}
