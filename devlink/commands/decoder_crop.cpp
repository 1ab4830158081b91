// Crop and full screen on the windows fed by an SAA7114 decoder: the decoder's scaler (input window,
// prescaler, scaling increments) and the ASIC's window registers. The sequences are shared with CCOM.
#include <algorithm>
#include <cmath>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "decoder_scaler.h"
#include "placement_support.h"

using namespace ctrl_zol::placement;

namespace {

// Turns crop and full-screen arguments into SAA7114 scaler values and ASIC window registers and
// sends them through a DecoderLink. The CZOL_Net methods at the end check the arguments, bind a
// link to one module and call the shared sequences, in which Steps sends the frames and gathers
// their acknowledgements. re_crop saves its arguments as the module's last crop and FullScreenCrop
// reads two of them, so the order of these calls matters. RUV7114_Fullscreen looks up a fixed
// layout, runs the full screen first and then, if the window's m_InsideBytes entry is 1, the crop.
constexpr int kDecoderWaitMs = 10000;

// Shifts the signed value, so a negative one keeps its sign in the masked bits: -6 gives 0x0F,
// which with the low byte 0xFA forms the 12-bit value 0xFFA.
uint8_t Bits8to11(int v) {
    return static_cast<uint8_t>((v >> 8) & 0x0F);
}
uint8_t Bits8to12(int v) {
    return static_cast<uint8_t>((v >> 8) & 0x1F);
}
uint8_t Bits8to15(int v) {
    return static_cast<uint8_t>((v >> 8) & 0xFF);
}

// Every step of a sequence runs; the result says whether all of them were acknowledged.
class Steps {
  public:
    // Keeps only a reference, so the DecoderLink must outlive the Steps object.
    explicit Steps(const DecoderLink& link) : m_link(link) {}
    // One decoder frame of register-value pairs for window P.
    void Decoder(int P, const FrameBytes& pairs) { Note(m_link.sendAcked(Frame(m_link.id, P, pairs, 0))); }
    // An inline ASIC register frame (group 4) whose trailing byte is the sum of its two data bytes.
    void AsicInline(uint8_t reg, uint8_t value) {
        // The cast keeps the low eight bits of the sum: 0x66 with 0x10 gives 0x76.
        Note(m_link.sendAcked(
            Frame(m_link.id, ctrl_zol::kGroupRegister, {reg, value}, static_cast<uint8_t>(reg + value))));
    }
    void Asic(int reg, int value) { Note(m_link.writeAsic(reg, value)); }
    // Latch of the ASIC registers written before: 0x4B = 1, then 0.
    void Latch() {
        Asic(0x4B, 1);
        Asic(0x4B, 0);
    }
    // Takes a result that is already known, so an earlier failure cannot short-circuit the sending
    // of a later step. One false sticks until the end.
    void Note(bool acked) { m_allAcked = m_allAcked && acked; }
    bool AllAcked() const { return m_allAcked; }

  private:
    const DecoderLink& m_link;
    bool m_allAcked = true;
};

// Anti-alias filter of a scaling ratio, sent as filter x 0x50.
int FilterOf(double r) {
    // The comparisons are strict and run from the largest down: 2.25 gives 2, exactly 2.0 gives 1.
    // The results times 0x50 are 0, 0x50, 0xA0 and 0xF0, so the product fits one byte.
    if (r > 2.75) return 3;
    if (r > 2.0) return 2;
    if (r > 1.4) return 1;
    return 0;
}

// Caps the increment at what its two register bytes can hold. Equal input and output line counts
// give 1024.
int VerticalIncrement(double v) {
    return v >= 65535.0 ? 65535 : static_cast<int>(v);
}

// One row per window, in the column order of `values` in SendFullScreenCrop: low and high byte of
// the left, right, top and bottom edge, then the rounded width divided by 8. A change of order in
// one table needs the same change in the other.
const uint8_t kWindowRegisters[4][9] = {
    {0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x04},
    {0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x0A},
    {0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x10},
    {0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x16},
};

// The link steps of CZOL_Net: acknowledgement kind 1 within 10 s, its own register writes.
DecoderLink NetDecoderLink(CZOL_Net& net, int ID) {
    // The lambdas hold `net` by reference and register74 points at its array element, so the link
    // must not outlive the object. ID serves as an index here and must be checked by the caller.
    DecoderLink link;
    link.id = ID;
    link.sendAcked = [&net, ID](const FrameBytes& frame) {
        return SendAcked(net, frame, ID, kDecoderWaitMs) > 0;
    };
    link.writeAsic = [&net, ID](int reg, int value) {
        return net.ASIC_WriteByte(ID, static_cast<char>(reg), static_cast<char>(value), 0) > 0;
    };
    link.writeDecoder = [&net, ID](int P, int reg, int value) {
        return net.SAA7114WriteByte(ID, P, static_cast<char>(reg), static_cast<char>(value)) > 0;
    };
    link.register74 = &net.m_Register74[ID];
    return link;
}

} // namespace

namespace ctrl_zol::commands {

// SendCropFrames divides by outputWidth and outputLines, hence the lower limit of 1 for both.
bool ValidCrop(const CropArgs& a) {
    return a.P >= 0 && a.P <= 3 && a.outputWidth >= 1 && a.outputLines >= 1;
}

void ConvertCropForm(CropArgs& a) {
    // Below 6 the integer division makes neighbours equal: 4 and 5 both give 2 * (3 - 2) = 2. From
    // 6 upwards the offset is counted back from 864, so 6 gives 858.
    a.Xin_offset = a.Xin_offset < 6 ? 2 * (3 - a.Xin_offset / 2) : 864 - a.Xin_offset;
    // Reduces to 696 - 2 * Xin_fp: 5 gives 686.
    a.Xin_fp = 64.0f - (a.Xin_fp + 10.0f - 22.0f) * 2.0f + 608.0f;
}

// Expects Xin_offset and Xin_fp in their final form, after any ConvertCropForm. For example,
// Xin_fp 1440 and outputWidth 640 give prescale 2, r 2.25, filter 2, g 2, h = 2304 / 2 = 1152 and
// chroma 576.
bool SendCropFrames(const DecoderLink& link, const CropArgs& a, bool shortFirst) {
    const int L = static_cast<int>(a.Xin_fp);
    const int prescale = std::max(L / a.outputWidth, 1);
    const double r = static_cast<double>(a.Xin_fp) / a.outputWidth;
    const int filter = FilterOf(r);
    // The whole part of the ratio is divided out of the fine increment h. The lower limit of 1
    // avoids a division by zero when the picture is enlarged and r is below 1.
    const int g = std::clamp(static_cast<int>(r), 1, 63);
    const int h = std::min(static_cast<int>(r * 1024) / g, 8191);
    const int chroma = h / 2;

    // Becomes negative once verticalStart exceeds 14; the two register bytes then carry it as a
    // 12-bit two's complement number.
    const int start = 14 - a.verticalStart;
    // 288 uncropped lines onto 576 give 0.5 * 1024 = 512.
    const int v =
        VerticalIncrement((a.inputLines - a.verticalCrop) / static_cast<double>(a.outputLines) * 1024);
    const uint8_t scaling = a.outputLines <= a.inputLines ? 1 : 0;

    Steps steps(link);
    const uint8_t pairs[18] = {0x94, Lo(a.Xin_offset),
                               0x95, Bits8to11(a.Xin_offset),
                               0x96, Lo(L),
                               0x97, Bits8to11(L),
                               0xA0, Lo(prescale),
                               0xA2, Lo(filter * 0x50),
                               0xA8, Lo(h),
                               0x81, 0x07,
                               0x80, 0x15};
    // The short form drops the last two pairs, 0x81 and 0x80, so these must stay at the end of the
    // array.
    steps.Decoder(a.P, FrameBytes(pairs, pairs + (shortFirst ? 14 : 18)));
    // The order of the pairs matters: 0x88 is written twice, 0xC0 and then 0xF0, after the scaler
    // values of both frames.
    steps.Decoder(a.P, {0xA9, Bits8to12(h),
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
    steps.AsicInline(0x66, 0x10);
    if (a.flag) steps.AsicInline(0x74, static_cast<uint8_t>(0x10 << a.P));
    return steps.AllAcked();
}

// P must be a valid row of kWindowRegisters. Width and height are not tested because
// SendFullScreenCrop raises values that are too small.
bool ValidFullScreen(const FullScreenArgs& a) {
    return a.P >= 0 && a.P <= 3 && (a.standard == 0 || a.standard == 1);
}

bool SendFullScreenCrop(const DecoderLink& link, const FullScreenArgs& a, int cropA, int cropC) {
    const int P = a.P;
    const int w = a.width < 2 ? 2 : a.width;
    // Rounds up to a multiple of 32: 720 becomes 736, while 640 stays 640.
    const int w32 = (w + 31) / 32 * 32;
    // Keeps hScaled at 1 or more, so the line ratio below has no zero divisor.
    const int hgt = a.height == 0 ? 1 : a.height;
    const int inputLength = a.standard == 0 ? 686 : 690;
    const int inputLines = a.standard == 0 ? 242 : 308;
    const int hScaled = static_cast<int>(hgt * 1.04);

    Steps steps(link);
    const int negCropA = -cropA;
    steps.Decoder(P,
                  {0x94, Lo(cropC), 0x95, Bits8to11(cropC), 0x98, Lo(negCropA), 0x99, Bits8to11(negCropA)});

    steps.Asic(0x46, a.flag == 0 ? 0x0F : (1 << P));
    steps.Latch();

    // With flag 0 the height counts twice in the bottom edge: y 81 and height 468 give 81 + 936 =
    // 1017, sent as 0xF9 and 0x03.
    const int k = a.flag == 0 ? 2 : 1;
    const int x = a.x, y = a.y;
    const int values[9] = {Lo(x),      Bits8to15(x), Lo(x + w),       Bits8to15(x + w),
                           Lo(y),      Bits8to15(y), Lo(y + k * hgt), Bits8to15(y + k * hgt),
                           Lo(w32 / 8)};
    for (int i = 0; i < 9; ++i)
        steps.Asic(kWindowRegisters[P][i], values[i]);

    const auto bit = static_cast<uint8_t>(0x10 << P);
    // The register has one bit for each window, so the new value is built from the mirror and only
    // this window's bit changes. A height of 468 scales to 486, above the 242 input lines of
    // standard 0, and sets the bit.
    uint8_t& mirror = *link.register74;
    mirror = hScaled > inputLines ? static_cast<uint8_t>(mirror | bit) : static_cast<uint8_t>(mirror & ~bit);
    steps.Asic(0x74, mirror);
    steps.Latch();

    const float R = static_cast<float>(inputLength) / static_cast<float>(w);
    steps.Decoder(P, {0x96, Lo(inputLength), 0x97, Bits8to11(inputLength), 0x9A, Lo(inputLines), 0x9B,
                      Bits8to11(inputLines), 0x9C, Lo(w32), 0x9D, Bits8to11(w32), 0x9E, Lo(hScaled), 0x9F,
                      Bits8to11(hScaled), 0xA0, Lo(static_cast<int>(std::max(R, 1.0f)))});

    const int filter = FilterOf(R);
    // For 686 input samples and a width of 640, R is about 1.072, the divisor is 1 and luma
    // becomes 1097.
    const float q = (R * 1024.0f) / static_cast<float>(std::clamp(static_cast<int>(R), 1, 63));
    const int luma = q >= 8191.0f ? 8191 : static_cast<int>(q);
    const double ratio = static_cast<double>(inputLines) / hScaled;
    // Standard 0 takes an extra factor of 1.84: 242 / 486 * 1.84 * 1024 gives 938.
    const int vertical = VerticalIncrement(a.standard == 0 ? ratio * 1.84 * 1024 : ratio * 1024);

    // Both calls receive the plain height hgt, whereas the vertical increment above is based on
    // hScaled.
    steps.Note(SetVideoScaled(link, P, a.standard, a.contrast, inputLines, hgt, 0xA5));
    steps.Note(SetVideoScaled(link, P, a.standard, a.saturation, inputLines, hgt, 0xA6));

    steps.Decoder(P, {0xA2, Lo(filter * 0x50),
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

    steps.Asic(0x44, a.flag == 0 ? 1 : 8);
    steps.Asic(0x45, 0x40 + P);
    steps.Latch();
    // The cast leaves the byte with only this window's bit clear: P 1 gives 0xFD.
    steps.Asic(0x46, static_cast<uint8_t>(~(1 << P)));
    steps.Latch();
    return steps.AllAcked();
}

// Fills `out` only after mode and standard are recognised, so a false result leaves it unchanged.
bool RUV7114Layout(int mode, int standard, int horizontalValue, int verticalCrop, FullscreenLayout& out) {
    // The sizes are known for NTSC (0) and PAL (1) only.
    if (standard != 0 && standard != 1) return false;
    int x = 0, y = 0, width = 0, lines = 0;
    switch (mode) {
    case 2:
        x = 134, y = 35, width = 512, lines = 384;
        break;
    case 9:
        // Standard 0 has 44 lines fewer and starts 44 lower, so y plus lines is 549 for both
        // standards.
        x = 167, y = standard == 0 ? 81 : 37, width = 640, lines = standard == 0 ? 468 : 512;
        break;
    case 10:
        x = 323, y = standard == 0 ? 159 : 115, width = 640, lines = standard == 0 ? 468 : 512;
        break;
    case 22:
        x = 155, y = 28, width = 640, lines = 384;
        break;
    default:
        return false;
    }
    out.x = static_cast<unsigned short>(x);
    out.y = static_cast<unsigned short>(y);
    // The crop amounts shrink the rectangle only, while outputWidth and outputLines keep the full
    // size for re_crop. Mode 2 with horizontalValue 12 gives width 500 and outputWidth 512.
    out.width = static_cast<unsigned short>(width - horizontalValue);
    out.height = static_cast<unsigned short>(lines - verticalCrop);
    out.outputWidth = width;
    out.outputLines = lines;
    out.inputLines = standard == 0 ? 242.0f : 288.0f;
    return true;
}

} // namespace ctrl_zol::commands

int CZOL_Net::re_crop(int ID, int P, int Xin_offset, float Xin_fp, int outputWidth, float inputLines,
                      int outputLines, int verticalStart, int verticalCrop, char flag) {
    CropArgs a{P,           Xin_offset,    Xin_fp,       outputWidth, inputLines,
               outputLines, verticalStart, verticalCrop, flag};
    if (!ValidId(ID) || !ValidCrop(a)) return 0;
    // Saved as passed in, before ConvertCropForm changes `a`. The values belong to the module and
    // not to a window, so a crop on one window also affects a later full screen on another.
    m_CropA[ID] = Xin_offset;
    m_CropB[ID] = verticalStart;
    m_CropC[ID] = static_cast<int>(Xin_fp);
    m_CropD[ID] = verticalCrop;

    if (m_AudioBit7A[ID] == 0) ConvertCropForm(a);
    const std::string label = IdLabel(*this, ID);
    const std::string text =
        "re_crop" + Format("Xin_offset:%d  Xin_fp:%d--", a.Xin_offset, static_cast<int>(a.Xin_fp));
    SendTraceLine(label.c_str(), text.c_str());

    // The result of the sequence is not passed on: a return of 1 tells that the arguments were
    // valid, not that the frames were acknowledged.
    SendCropFrames(NetDecoderLink(*this, ID), a, m_InsideInts[ID] != 0);
    return 1;
}

void CZOL_Net::FullScreenCrop(int ID, int P, char standard, int contrast, int saturation, unsigned short x,
                              unsigned short y, unsigned short width, unsigned short height, char flag) {
    const FullScreenArgs a{P, standard, contrast, saturation, x, y, width, height, flag};
    if (!ValidId(ID) || !ValidFullScreen(a)) return;
    SendFullScreenCrop(NetDecoderLink(*this, ID), a, m_CropA[ID], m_CropC[ID]);
}

int CZOL_Net::RUV7114_Fullscreen(int ID, int P, int mode, int standard, int horizontalStart,
                                 int horizontalValue, int verticalStart, int verticalCrop) {
    if (!ValidId(ID) || P < 0 || P > 3) return 0;
    FullscreenLayout l{};
    // A mode or standard without a layout returns 1; 0 is kept for a bad ID or window.
    if (!RUV7114Layout(mode, standard, horizontalValue, verticalCrop, l)) return 1;
    // Works with the crop saved by an earlier re_crop; the call below stores the new values only
    // afterwards.
    FullScreenCrop(ID, P, static_cast<char>(standard), 64, 64, l.x, l.y, l.width, l.height, 0);
    if (m_InsideBytes[ID][P] == 1)
        re_crop(ID, P, horizontalStart, static_cast<float>(horizontalValue), l.outputWidth, l.inputLines,
                l.outputLines, verticalStart, verticalCrop, 1);
    return 1;
}
