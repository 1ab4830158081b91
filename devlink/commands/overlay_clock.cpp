// The clock overlay of RUV modules: place, size, colours, count mode, start time and caption.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "overlay_support.h"

#include <algorithm>
#include <cstring>

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

// Checks the text length, traces the call, widens a rectangle that is too small and sends the
// whole clock setup as one acknowledged frame. The order in which bytes are appended is the layout
// of the command.
int CZOL_Net::RUV_Clock(int id, unsigned char, RECT rect, unsigned char* colour1, unsigned char* colour2,
                        unsigned char clockByte, unsigned char CountType, unsigned char* Time, char* text,
                        unsigned char* colour3, unsigned char* colour4, unsigned char OsdSize,
                        unsigned char IsClockShow, unsigned char textFlags, unsigned char IsBorderShow,
                        unsigned char style20Byte, unsigned char extendparameter) {
    // Only the text and the time must be given; a null colour block is sent as zeros by Put.
    if (!ValidId(id) || text == nullptr || Time == nullptr) return 0;
    const bool style20 = m_Style[id] == 20;
    // Bit 0x02 or 0x08 of the flags selects 16-bit text. Two such characters give L = 2 x 2 + 1 =
    // 5, and the longest counted this way gives 33.
    const std::size_t L = OverlayTextLength(text, std::strlen(text), (textFlags & 0x0A) != 0, 17);
    // The length byte of the frame holds 32 + L (33 + L on style 20).
    if (L + (style20 ? 33 : 32) > 255) return 0;

    TraceLinef("RUV_Clock ID%d ", id);
    TraceLine(
        *this, IdLabel(*this, id),
        Format("RUV_Clock-- len %d str %s OsdSize %d --left:%d top:%d right:%d bottom:%d --CountType %d Time "
               "%d:%d:%d IsClockShow:%x IsBorderShow:%x extendparameter:%x",
               static_cast<int>(L), text, OsdSize, static_cast<int>(rect.left), static_cast<int>(rect.top),
               static_cast<int>(rect.right), static_cast<int>(rect.bottom), CountType, Time[0], Time[1],
               Time[2], IsClockShow, IsBorderShow, extendparameter)
            .c_str());
    // Leaves with success after tracing, before a frame is built.
    if (m_SendState == 1) return 1;

    int width = static_cast<int>(rect.right - rect.left);
    // The width is raised to 112 unless bit 0x40 is set. A reversed rectangle has a negative width
    // and so also becomes 112.
    if (width < 0x70 && (IsClockShow & 0x40) == 0) width = 0x70;
    const int height = std::max(static_cast<int>(rect.bottom - rect.top), 17);

    std::vector<uint8_t> data = {0x81, clockByte, Time[0], Time[1], Time[2]};
    PutLe16(data, static_cast<int>(rect.left));
    PutLe16(data, static_cast<int>(rect.top));
    PutLe16(data, width);
    PutLe16(data, height);
    data.push_back(IsClockShow);
    data.push_back(CountType);
    Put(data, colour1, 3);
    Put(data, colour2, 3);
    data.push_back(static_cast<uint8_t>(L));
    data.push_back(textFlags);
    data.push_back(OsdSize);
    data.push_back(extendparameter);
    PutText(data, text, L);
    Put(data, colour3, 3);
    Put(data, colour4, 3);
    data.push_back(IsBorderShow);
    // This is the extra byte behind the 33 in the length check above; a field added to the frame
    // must be counted there too.
    if (style20) data.push_back(style20Byte);
    return SendAcked(*this, Frame(id, kGroupExtended, data, 0), id, 10000);
}
