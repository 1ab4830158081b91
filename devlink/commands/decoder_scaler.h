// The SAA7114 scaler sequences that CZOL_Net and CCOM send alike: crop, full screen and the decoder's
// contrast and saturation. The link class supplies its send-and-wait and its own register writes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace ctrl_zol::commands {

struct DecoderLink {
    int id = 0;
    // Sends a frame and waits for its acknowledgement; true when acknowledged.
    std::function<bool(const std::vector<uint8_t>& frame)> sendAcked;
    // The link's ASIC_WriteByte and SAA7114WriteByte to the module; true when acknowledged.
    std::function<bool(int reg, int value)> writeAsic;
    std::function<bool(int P, int reg, int value)> writeDecoder;
    // The link object's mirror of the module's ASIC register 0x74.
    uint8_t* register74 = nullptr;
};

// re_crop arguments; the crop form is converted by ConvertCropForm before the frames are built.
struct CropArgs {
    int P;
    int Xin_offset;
    float Xin_fp;
    int outputWidth;
    float inputLines;
    int outputLines;
    int verticalStart;
    int verticalCrop;
    char flag;
};
// Arguments that the scaler cannot use: a window outside 0-3, an output width or line count below 1.
bool ValidCrop(const CropArgs& a);
// The horizontal arguments from the crop form (modules whose audio bit 7 is clear).
void ConvertCropForm(CropArgs& a);
// The two decoder frames (the first with 7 pairs when `shortFirst`, else 9), the ASIC 0x66 frame and,
// when the flag is set, the ASIC 0x74 frame; true when every frame was acknowledged.
bool SendCropFrames(const DecoderLink& link, const CropArgs& a, bool shortFirst);

// FullScreenCrop arguments; standard 0 or 1, window 0-3.
struct FullScreenArgs {
    int P;
    int standard;
    int contrast;
    int saturation;
    unsigned short x, y, width, height;
    char flag;
};
bool ValidFullScreen(const FullScreenArgs& a);
// The decoder sizes, the ASIC window registers and the register 0x74 mirror (one for the process),
// from the module's last crop (cropA, cropC); true when every write was acknowledged.
bool SendFullScreenCrop(const DecoderLink& link, const FullScreenArgs& a, int cropA, int cropC);

// Decoder contrast (0xA5) or saturation (0xA6) with the vertical scaling mode chosen by the line ratio.
bool SetVideoScaled(const DecoderLink& link, int P, int standard, int value, int inputLines, int outputLines,
                    uint8_t reg);

// RUV7114_Fullscreen: the window size and place for an output mode and standard; false when the mode
// or standard has none (nothing is sent then).
struct FullscreenLayout {
    unsigned short x, y, width, height; // FullScreenCrop's rectangle
    int outputWidth, outputLines;       // re_crop's output size
    float inputLines;
};
bool RUV7114Layout(int mode, int standard, int horizontalValue, int verticalCrop, FullscreenLayout& out);

} // namespace ctrl_zol::commands
