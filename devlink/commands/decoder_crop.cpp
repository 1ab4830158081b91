// Crop and full screen on the windows fed by an SAA7114 decoder: the decoder's scaler (input window,
// prescaler, scaling increments) and the ASIC's window registers.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "placement_support.h"

using namespace ctrl_zol::placement;

namespace {

// Mirror of ASIC register 0x74, one byte for the whole process: bits 4-7 belong to windows 0-3.
std::atomic<uint8_t> g_Register74Mirror{0};

constexpr int kDecoderWaitMs = 10000;

uint8_t Bits8to11(int v) {
    return static_cast<uint8_t>((v >> 8) & 0x0F);
}
uint8_t Bits8to12(int v) {
    return static_cast<uint8_t>((v >> 8) & 0x1F);
}
uint8_t Bits8to15(int v) {
    return static_cast<uint8_t>((v >> 8) & 0xFF);
}

// One decoder frame of register-value pairs for window P, acknowledged (result not looked at).
void SendDecoder(CZOL_Net& net, int ID, int P, const FrameBytes& pairs) {
    SendAcked(net, Frame(ID, P, pairs, 0), ID, kDecoderWaitMs);
}

// An inline ASIC register frame (group 4) whose trailing byte is the sum of its two data bytes.
void SendAsicInline(CZOL_Net& net, int ID, uint8_t reg, uint8_t value) {
    SendAcked(net, Frame(ID, ctrl_zol::kGroupRegister, {reg, value}, static_cast<uint8_t>(reg + value)), ID,
              kDecoderWaitMs);
}

void WriteAsic(CZOL_Net& net, int ID, int reg, int value) {
    net.ASIC_WriteByte(ID, static_cast<char>(reg), static_cast<char>(value), 0);
}

// Latch of the ASIC registers written before: 0x4B = 1, then 0.
void LatchAsic(CZOL_Net& net, int ID) {
    WriteAsic(net, ID, 0x4B, 1);
    WriteAsic(net, ID, 0x4B, 0);
}

// Anti-alias filter of a scaling ratio, sent as filter x 0x50.
int FilterOf(double r) {
    if (r > 2.75) return 3;
    if (r > 2.0) return 2;
    if (r > 1.4) return 1;
    return 0;
}

int VerticalIncrement(double v) {
    return v >= 65535.0 ? 65535 : static_cast<int>(v);
}

const uint8_t kWindowRegisters[4][9] = {
    {0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x04},
    {0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x0A},
    {0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x10},
    {0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x16},
};

} // namespace

int CZOL_Net::re_crop(int ID, int P, int Xin_offset, float Xin_fp, int outputWidth, float inputLines,
                      int outputLines, int verticalStart, int verticalCrop, char flag) {
    if (!ValidId(ID) || outputWidth < 1 || outputLines < 1) return 0;
    m_CropA[ID] = Xin_offset;
    m_CropB[ID] = verticalStart;
    m_CropC[ID] = static_cast<int>(Xin_fp);
    m_CropD[ID] = verticalCrop;

    if (m_AudioBit7A[ID] == 0) {
        Xin_offset = Xin_offset < 6 ? 2 * (3 - Xin_offset / 2) : 864 - Xin_offset;
        Xin_fp = 64.0f - (Xin_fp + 10.0f - 22.0f) * 2.0f + 608.0f;
    }
    const std::string label = IdLabel(*this, ID);
    const std::string text =
        "re_crop" + Format("Xin_offset:%d  Xin_fp:%d--", Xin_offset, static_cast<int>(Xin_fp));
    SendTraceLine(label.c_str(), text.c_str());

    const int L = static_cast<int>(Xin_fp);
    const int prescale = std::max(L / outputWidth, 1);
    const double r = static_cast<double>(Xin_fp) / outputWidth;
    const int filter = FilterOf(r);
    const int g = std::clamp(static_cast<int>(r), 1, 63);
    const int h = std::min(static_cast<int>(r * 1024) / g, 8191);
    const int chroma = h / 2;

    const int start = 14 - verticalStart;
    const int v = VerticalIncrement((inputLines - verticalCrop) / static_cast<double>(outputLines) * 1024);
    const uint8_t scaling = outputLines <= inputLines ? 1 : 0;

    const uint8_t pairs[18] = {0x94, Lo(Xin_offset),
                               0x95, Bits8to11(Xin_offset),
                               0x96, Lo(L),
                               0x97, Bits8to11(L),
                               0xA0, Lo(prescale),
                               0xA2, Lo(filter * 0x50),
                               0xA8, Lo(h),
                               0x81, 0x07,
                               0x80, 0x15};
    const FrameBytes first(pairs, pairs + (m_InsideInts[ID] ? 14 : 18));
    SendDecoder(*this, ID, P, first);
    SendDecoder(*this, ID, P, {0xA9, Bits8to12(h),
                               0xAC, Lo(chroma),
                               0xAD, Bits8to12(chroma),
                               0x98, Lo(start),
                               0x99, Bits8to11(start),
                               0xB0, Lo(v),
                               0xB2, Lo(v),
                               0xB1, Bits8to15(v),
                               0xB3, Bits8to15(v),
                               0xB4, scaling,
                               0x9A, 0xF0,
                               0x88, 0xC0,
                               0x88, 0xF0});
    SendAsicInline(*this, ID, 0x66, 0x10);
    if (flag) SendAsicInline(*this, ID, 0x74, static_cast<uint8_t>(0x10 << P));
    return 1;
}

void CZOL_Net::FullScreenCrop(int ID, int P, char standard, int contrast, int saturation, unsigned short x,
                              unsigned short y, unsigned short width, unsigned short height, char flag) {
    if (!ValidId(ID) || P < 0 || P > 3 || (standard != 0 && standard != 1)) return;
    const int w = width < 2 ? 2 : width;
    const int w32 = (w + 31) / 32 * 32;
    const int hgt = height == 0 ? 1 : height;
    const int inputLength = standard == 0 ? 686 : 690;
    const int inputLines = standard == 0 ? 242 : 308;
    const int hScaled = static_cast<int>(hgt * 1.04);

    const int cropC = m_CropC[ID];
    const int negCropA = -m_CropA[ID];
    SendDecoder(*this, ID, P,
                {0x94, Lo(cropC), 0x95, Bits8to11(cropC), 0x98, Lo(negCropA), 0x99, Bits8to11(negCropA)});

    WriteAsic(*this, ID, 0x46, flag == 0 ? 0x0F : (1 << P));
    LatchAsic(*this, ID);

    const int k = flag == 0 ? 2 : 1;
    const int values[9] = {Lo(x),      Bits8to15(x), Lo(x + w),       Bits8to15(x + w),
                           Lo(y),      Bits8to15(y), Lo(y + k * hgt), Bits8to15(y + k * hgt),
                           Lo(w32 / 8)};
    for (int i = 0; i < 9; ++i)
        WriteAsic(*this, ID, kWindowRegisters[P][i], values[i]);

    const auto bit = static_cast<uint8_t>(0x10 << P);
    const uint8_t mirror = hScaled > inputLines
                               ? static_cast<uint8_t>(g_Register74Mirror.fetch_or(bit) | bit)
                               : static_cast<uint8_t>(g_Register74Mirror.fetch_and(~bit) & ~bit);
    WriteAsic(*this, ID, 0x74, mirror);
    LatchAsic(*this, ID);

    const float R = static_cast<float>(inputLength) / static_cast<float>(w);
    SendDecoder(*this, ID, P,
                {0x96, Lo(inputLength), 0x97, Bits8to11(inputLength), 0x9A, Lo(inputLines), 0x9B,
                 Bits8to11(inputLines), 0x9C, Lo(w32), 0x9D, Bits8to11(w32), 0x9E, Lo(hScaled), 0x9F,
                 Bits8to11(hScaled), 0xA0, Lo(static_cast<int>(std::max(R, 1.0f)))});

    const int filter = FilterOf(R);
    const float q = (R * 1024.0f) / static_cast<float>(std::clamp(static_cast<int>(R), 1, 63));
    const int luma = q >= 8191.0f ? 8191 : static_cast<int>(q);
    const double ratio = static_cast<double>(inputLines) / hScaled;
    const int vertical = VerticalIncrement(standard == 0 ? ratio * 1.84 * 1024 : ratio * 1024);

    SetVideo_CT(ID, P, standard, contrast, inputLines, hgt);
    SetVideo_SN(ID, P, standard, saturation, inputLines, hgt);

    SendDecoder(*this, ID, P, {0xA2, Lo(filter * 0x50),
                               0xA8, Lo(luma),
                               0xA9, Bits8to12(luma),
                               0xAC, Lo(luma >> 1),
                               0xAD, static_cast<uint8_t>((luma >> 9) & 0x1F),
                               0xB0, Lo(vertical),
                               0xB1, Bits8to15(vertical),
                               0xB2, Lo(vertical),
                               0xB3, Bits8to15(vertical),
                               0x88, 0xC0,
                               0x88, 0xF0});

    WriteAsic(*this, ID, 0x44, flag == 0 ? 1 : 8);
    WriteAsic(*this, ID, 0x45, 0x40 + P);
    LatchAsic(*this, ID);
    WriteAsic(*this, ID, 0x46, static_cast<uint8_t>(~(1 << P)));
    LatchAsic(*this, ID);
}

int CZOL_Net::RUV7114_Fullscreen(int ID, int P, int mode, int standard, int horizontalStart,
                                 int horizontalValue, int verticalStart, int verticalCrop) {
    if (!ValidId(ID) || P < 0 || P > 3) return 0;
    // The sizes below are known for NTSC (0) and PAL (1) only.
    if (standard != 0 && standard != 1) return 1;
    const float inputLines = standard == 0 ? 242.0f : 288.0f;

    int x = 0, y = 0, width = 0, lines = 0;
    switch (mode) {
    case 2:
        x = 134, y = 35, width = 512, lines = 384;
        break;
    case 9:
        x = 167, y = standard == 0 ? 81 : 37, width = 640, lines = standard == 0 ? 468 : 512;
        break;
    case 10:
        x = 323, y = standard == 0 ? 159 : 115, width = 640, lines = standard == 0 ? 468 : 512;
        break;
    case 22:
        x = 155, y = 28, width = 640, lines = 384;
        break;
    default:
        return 1;
    }
    FullScreenCrop(ID, P, static_cast<char>(standard), 64, 64, static_cast<unsigned short>(x),
                   static_cast<unsigned short>(y), static_cast<unsigned short>(width - horizontalValue),
                   static_cast<unsigned short>(lines - verticalCrop), 0);
    if (m_InsideBytes[ID][P] == 1)
        re_crop(ID, P, horizontalStart, static_cast<float>(horizontalValue), width, inputLines, lines,
                verticalStart, verticalCrop, 1);
    return 1;
}
