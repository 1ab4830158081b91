// Text labels of RUV windows: the older short form, the 8000-series forms by board and firmware, and R2.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "overlay_support.h"
#include "twin_frames.h"

#include <cstring>

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

namespace {

// Sends a text label for a window in the layout that the module's style, board and firmware call
// for. Each of the three commands checks its pointers, works out the text length, builds the data
// and waits for an acknowledgement. RUV_SetLabel and the R2 command share LabelFrame and differ in
// the bytes after the text, while RUV_SetLabel_8000 first picks a form and then lays out the bytes
// itself.
constexpr int kLabelWaitMs = 4000;
constexpr std::size_t kMaxFrameData = 255; // the length byte of a frame

// Both colours are required because RUV_SetLabel_8000 reads their bytes directly for its trace,
// without the null handling of Put.
bool ValidColours(const char* a, const char* b) {
    return a != nullptr && b != nullptr;
}

} // namespace

namespace ctrl_zol::commands {

// The data is 9 + L bytes plus the tail. The length byte is passed apart from L because
// RUV_SetLabel packs a flag into it.
TwinFrame LabelFrame(int id, int P, const char* textColour, const char* backColour, uint8_t lengthByte,
                     const char* text, std::size_t L, std::initializer_list<uint8_t> tail) {
    std::vector<uint8_t> data = {0x64, Lo(P)};
    Put(data, textColour, 3);
    Put(data, backColour, 3);
    data.push_back(lengthByte);
    PutText(data, text, L);
    data.insert(data.end(), tail);
    return Frame(id, kGroupExtended, data, 0);
}

} // namespace ctrl_zol::commands

int CZOL_Net::RUV_SetLabel(int id, int P, char* text, char flag, char* textColour, char* backColour,
                           char OsdSize, char extra, unsigned char) {
    if (!ValidId(id) || text == nullptr || !ValidColours(textColour, backColour)) return 0;
    if (OsdSize > 4) OsdSize = 1;
    const bool ruv8004 = (m_Style[id] & 0x7F) == 15;
    // The frame holds 51 bytes: 19 + L on RUV-8004 boards, 17 + L on the others.
    const std::size_t length = std::strlen(text);
    // Text that is too long is refused here, not cut as in RUV_SetLabel_8000.
    if (length > (ruv8004 ? 32u : 34u)) return 0;
    TraceLine(
        *this, IdLabel(*this, id),
        Format("RUV_SetLabel-- len %d str %s OsdSize %d", static_cast<int>(length), text, OsdSize).c_str());

    // On boards other than RUV-8004 the lowest bit of `flag` travels in the top bit of the length
    // byte: length 5 with flag 1 gives 0x85. The limit of 34 keeps that bit free.
    const auto L = static_cast<uint8_t>(length);
    const auto frame =
        ruv8004 ? LabelFrame(id, P, textColour, backColour, L, text, length,
                             {Byte(OsdSize), Byte(extra), Byte(flag)})
                : LabelFrame(id, P, textColour, backColour, static_cast<uint8_t>(L | (Byte(flag) << 7)), text,
                             length, {Byte(OsdSize)});
    return SendAcked(*this, frame, id, kLabelWaitMs);
}

int CZOL_Net::RUV_SetLabel_8000(int id, int P, char* text, char Label_Transparency, char* textColour,
                                char* backColour, char OsdSize, char extra, unsigned char L_F_IsTransparency,
                                unsigned char sid, unsigned char textFlags) {
    if (!ValidId(id) || text == nullptr || !ValidColours(textColour, backColour)) return 0;
    m_CommandName = Format("RUV_SetLabel_8000 Id %d SId %d P %d", id, sid, P);
    const uint8_t style = m_Style[id];
    const uint8_t board = m_BoardState[id];
    const uint32_t bios = m_BIOSver[id];
    if (style == 18 && P == 4) return 1; // that window has no label
    // Only the low three bits are tested, but the whole byte is replaced: 0x84 stays, while 0x85
    // becomes 1 and loses its top bit.
    if ((Byte(OsdSize) & 7) > 4) OsdSize = 1;

    enum Form { kZol8000, kBrennic, kOstrell, kRuv8001, kRuv8001Old, kRuv8004, kOther };
    // Style 15 with firmware up to 0x20060101 keeps kOther, as does any style not named below.
    Form form = kOther;
    if (style == 17)
        form = IsBrennicBoard(board) ? kBrennic : kZol8000;
    else if (style == 18)
        form = kOstrell;
    else if (style == 20)
        form = bios >= 0x20080220u ? kRuv8001 : kRuv8001Old;
    else if ((style & 0x7F) == 15 && bios > 0x20060101u)
        form = kRuv8004;

    std::size_t L = 0;
    // The limits agree for both kinds of text: 31 single bytes, or 16-bit text whose zero is at
    // the latest the 16th character, which gives 2 x 15 + 1 = 31.
    if (form == kZol8000)
        L = OverlayTextLength(text, 31, (textFlags & 0x02) != 0, 16);
    else if (form == kRuv8004 || form == kOther)
        L = OverlayTextLength(text, 32, (textFlags & 0xFE) != 0, 17);
    else
        L = OverlayTextLength(text, 32, false, 0);
    // Without bit 0 this form sends a length byte of 0 and no text.
    if (form == kOther && (textFlags & 0x01) == 0) L = 0;
    // With flags of exactly 1 this form accepts 7-bit characters only and refuses the whole label
    // otherwise.
    if (form == kRuv8004 && textFlags == 1) {
        for (std::size_t i = 0; i < L; ++i)
            if (Byte(text[i]) > 0x7F) return 0;
    }

    const auto* tc = reinterpret_cast<const unsigned char*>(textColour);
    const auto* bc = reinterpret_cast<const unsigned char*>(backColour);
    TraceLinef("RUV_SetLabel_8000 Id %d SId %d P %d %.3d%.3d%.3d-%.3d%.3d%.3d OsdSize-%d \"%s\" sw%d", id,
               sid, P, tc[0], tc[1], tc[2], bc[0], bc[1], bc[2], OsdSize, text, textFlags);
    TraceLine(
        *this, Format("IP:%s ID%2d SID%2d ---", m_IP.c_str(), id, sid),
        Format("RUV_SetLabel_8000-- len %d str %s OsdSize %d Label_Transparency %d L_F_IsTransparency%d",
               static_cast<int>(L), text, OsdSize, Label_Transparency, L_F_IsTransparency)
            .c_str());

    std::vector<uint8_t> data = {0x64, Lo(P)};
    switch (form) {
    case kZol8000:
    case kOstrell:
    case kRuv8001Old:
        data.push_back(textFlags);
        data.push_back(Byte(OsdSize));
        Put(data, tc, 3);
        Put(data, bc, 3);
        PutText(data, text, L);
        // Ends the text. For 16-bit text L already includes the first byte of the closing zero, so
        // this byte completes it: two characters give 4 + 1 + 1 bytes.
        data.push_back(0);
        if (form == kRuv8001Old) data.push_back(sid);
        break;
    case kBrennic:
        data.push_back(textFlags);
        PutText(data, text, L);
        // Pads the text to a fixed field of 32 bytes. L cannot exceed 32 for this form, so the
        // subtraction does not wrap.
        data.resize(data.size() + (32 - L), 0);
        data.push_back(Byte(OsdSize) & 0x0F);
        data.push_back(Byte(Label_Transparency));
        Put(data, bc, 3);
        // This form puts the background first and takes four bytes of text colour, so the caller's
        // block must hold four here and not three.
        Put(data, tc, 4);
        // The upper two bits of OsdSize, masked off above, follow as bytes of their own.
        data.push_back((Byte(OsdSize) >> 7) & 1);
        data.push_back((Byte(OsdSize) >> 6) & 1);
        break;
    case kRuv8001:
        data.push_back(textFlags);
        data.push_back(Byte(Label_Transparency));
        data.push_back(L_F_IsTransparency);
        data.push_back(Byte(OsdSize));
        Put(data, tc, 3);
        Put(data, bc, 3);
        PutText(data, text, L);
        data.push_back(0);
        data.push_back(sid);
        break;
    case kRuv8004:
        Put(data, tc, 3);
        Put(data, bc, 3);
        data.push_back(textFlags);
        data.push_back(Byte(OsdSize));
        data.push_back(Byte(extra));
        data.push_back(Byte(Label_Transparency));
        data.push_back(L_F_IsTransparency);
        PutText(data, text, L);
        data.push_back(0);
        break;
    case kOther:
        Put(data, tc, 3);
        Put(data, bc, 3);
        // This form gives the text length in front instead of a zero byte behind.
        data.push_back(static_cast<uint8_t>(L));
        PutText(data, text, L);
        data.push_back(Byte(OsdSize));
        data.push_back(Byte(extra));
        data.push_back(Byte(Label_Transparency));
        data.push_back(L_F_IsTransparency);
        break;
    }
    const auto frame = Frame(id, kGroupExtended, data, 0);
    if (const int r = SendAcked(*this, frame, id, kLabelWaitMs)) return r;
    return SendAcked(*this, frame, id, kLabelWaitMs);
}

int CZOL_Net::RUV_SetLabel_8000_R2(int id, int P, char* text, char Label_Transparency, char* textColour,
                                   char* backColour, char OsdSize, unsigned char extra, int, int,
                                   unsigned char) {
    if (!ValidId(id) || text == nullptr || !ValidColours(textColour, backColour)) return 0;
    const std::size_t L = std::strlen(text);
    // The 13 is 2 + 3 + 3 + 1 bytes before the text and 4 after it, so up to 242 characters fit.
    if (L + 13 > kMaxFrameData) return 0;
    TraceLine(*this, IdLabel(*this, id), "RUV_SetLabel_8000-- ");
    const auto frame = LabelFrame(id, P, textColour, backColour, static_cast<uint8_t>(L), text, L,
                                  {0, Byte(OsdSize), Byte(Label_Transparency), extra});
    return SendAcked(*this, frame, id, kLabelWaitMs);
}
