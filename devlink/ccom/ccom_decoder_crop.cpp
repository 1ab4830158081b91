// CCOM: crop and full screen on the windows fed by an SAA7114 decoder, and the decoder's contrast and
// saturation. The sequences are those of CZOL_Net; here each frame waits with Check_Return, the ASIC
// writes close with the data sum, and crop and full screen report whether every frame was acknowledged.
#include "../commands/decoder_scaler.h"
#include "ccom_support.h"

using namespace ctrl_zol::ccom;
using namespace ctrl_zol::commands;

namespace {

// Runs the crop and full-screen sequences of the decoder windows over the serial port. The link
// built here hands the shared sequence code three callbacks, for whole frames, ASIC registers and
// decoder registers, and each reports true for an acknowledgement. It refers to the CCOM object
// and to that ID's m_Register74 entry, so it must not outlive the object, and register 74 is
// shared by all calls for one ID. re_crop stores crop values that FullScreenCrop passes on later.
DecoderLink SerialDecoderLink(CCOM& c, int id) {
    DecoderLink link;
    link.id = id;
    link.sendAcked = [&c, id](const std::vector<uint8_t>& frame) {
        return SendFrame(c, frame, id, false) > 0;
    };
    link.writeAsic = [&c, id](int reg, int value) { return c.ASIC_WriteByte(id, reg, value) > 0; };
    link.writeDecoder = [&c, id](int P, int reg, int value) {
        return c.SAA7114WriteByte(id, P, reg, value) > 0;
    };
    link.register74 = &c.m_Register74[id];
    return link;
}

} // namespace

int CCOM::re_crop(int id, int window, int Xin_offset, float Xin_fp, int outputWidth, float inputLines,
                  int outputLines, int verticalStart, int verticalCrop, char flag) {
    CropArgs a{window,      Xin_offset,    Xin_fp,       outputWidth, inputLines,
               outputLines, verticalStart, verticalCrop, flag};
    // Both tests precede the stores below, so a refused call leaves the remembered crop as it was.
    if (!AnyId(id) || !ValidCrop(a)) return 0;
    // The caller's values are kept, not those in the argument block that ConvertCropForm works on.
    // They stay stored even if a frame fails later.
    m_CropA[id] = Xin_offset;
    m_CropB[id] = verticalStart;
    // The fraction is dropped: 719.5 is remembered as 719.
    m_CropC[id] = static_cast<int>(Xin_fp);
    m_CropD[id] = verticalCrop;
    if (m_AudioBit7A[id] == 0) ConvertCropForm(a);
    TraceLine(
        IdPrefix(m_ComPort, id).c_str(),
        ("re_crop" + Format("Xin_offset:%d  Xin_fp:%d--", a.Xin_offset, static_cast<int>(a.Xin_fp))).c_str());
    return SendCropFrames(SerialDecoderLink(*this, id), a, m_InsideInts[id] != 0) ? 1 : 0;
}

// Same path as SetVideo_SN; only the final code, 0xA5 here and 0xA6 there, tells them apart.
// Neither reports whether the frames were acknowledged.
void CCOM::SetVideo_CT(int id, int window, int standard, int value, int inputLines, int outputLines) {
    if (!AnyId(id)) return;
    SetVideoScaled(SerialDecoderLink(*this, id), window, standard, value, inputLines, outputLines, 0xA5);
}

void CCOM::SetVideo_SN(int id, int window, int standard, int value, int inputLines, int outputLines) {
    if (!AnyId(id)) return;
    SetVideoScaled(SerialDecoderLink(*this, id), window, standard, value, inputLines, outputLines, 0xA6);
}

int CCOM::FullScreenCrop(int id, int window, char standard, int contrast, int saturation, unsigned short x,
                         unsigned short y, unsigned short width, unsigned short height, char flag) {
    const FullScreenArgs a{window, standard, contrast, saturation, x, y, width, height, flag};
    if (!AnyId(id) || !ValidFullScreen(a)) return 0;
    // Hands over the offset and width-like value last stored by re_crop for this ID, so an earlier
    // crop influences the full screen sequence.
    return SendFullScreenCrop(SerialDecoderLink(*this, id), a, m_CropA[id], m_CropC[id]) ? 1 : 0;
}

int CCOM::RUV7114_Fullscreen(int id, int window, int mode, int standard, int horizontalStart,
                             int horizontalValue, int verticalStart, int verticalCrop) {
    if (!AnyId(id) || !Window(window)) return 0;
    FullscreenLayout l{};
    // A combination without a layout counts as success: 1 is returned and nothing is sent.
    if (!RUV7114Layout(mode, standard, horizontalValue, verticalCrop, l)) return 1;
    int r = FullScreenCrop(id, window, static_cast<char>(standard), 64, 64, l.x, l.y, l.width, l.height, 0);
    // The crop follows only if RUV_Adj_Underscan stored 1 for this window. It runs even when the
    // full screen step failed, and the result is 1 only if both succeeded. Being second, it
    // changes the stored crop only after FullScreenCrop has used the former one.
    if (m_InsideVals[id][window] == 1)
        r &= re_crop(id, window, horizontalStart, static_cast<float>(horizontalValue), l.outputWidth,
                     l.inputLines, l.outputLines, verticalStart, verticalCrop, 1);
    return r;
}
