// Text lines over the video windows of the PLOX boards: the text and position frames.
#include <string>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "placement_support.h"
#include "twin_frames.h"

using namespace ctrl_zol::placement;

namespace {

// Writes up to four lines of text over a video window and moves that text. The public methods
// first settle a point, either from a grid laid over the window or from given coordinates, then
// hand it to SendText or SendPosition, which check ID and style, trace and send. PloxOsdTextFrame
// and PloxOsdPositionFrame only assemble bytes and use no link state. Nothing about the text is
// remembered, so a later move has to be given its position again.
constexpr std::size_t kLineMax = 26;
// Counts the line feeds and the leading blanks as well as the visible characters.
constexpr std::size_t kTextMax = 46;

// Colour code of a colour index 0..52; false for any other index.
bool ColourCode(int index, uint8_t& code) {
    // Indexes 0 to 39 run from 0xB0 to 0xD7, and 40 to 49 all share code 0. For an unknown index
    // the code is left untouched.
    if (index >= 0 && index <= 39)
        code = static_cast<uint8_t>(0xB0 + index);
    else if (index >= 40 && index <= 49)
        code = 0;
    else if (index == 50)
        code = 0x0A;
    else if (index == 51)
        code = 0x01;
    else if (index == 52)
        code = 0x02;
    else
        return false;
    return true;
}

// The four lines: a leading blank on each non-empty line, each cut to 26 characters, joined by line
// feeds, the whole cut to 46. The clear form is four line feeds.
std::string OverlayText(const char* const lines[4], bool clear) {
    // The clear form ignores the line pointers altogether. Four empty lines are not the same
    // thing, since they yield only three line feeds.
    if (clear) return "\n\n\n\n";
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // A null pointer counts as an empty line, which still keeps its place through the line
        // feed.
        std::string line = lines[i] ? lines[i] : "";
        // The blank goes in before the cut, so it uses one of the 26 places and at most 25
        // characters of the caller's text remain.
        if (!line.empty()) line.insert(0, 1, ' ');
        if (line.size() > kLineMax) line.resize(kLineMax);
        if (i > 0) text += '\n';
        text += line;
    }
    // Two full lines would need 26 + 1 + 26 = 53 characters. The second then keeps 19, its blank
    // included, and the later lines are lost.
    if (text.size() > kTextMax) text.resize(kTextMax);
    return text;
}

int SendText(CZOL_Net& net, const char* name, int ID, int P, int X, int Y, int attribute, int colour1,
             int colour2, const char* const lines[4], char clear) {
    if (!ValidId(ID) || !IsPlox(net.m_Style[ID])) return 0;
    const auto frame = PloxOsdTextFrame(ID, P, X, Y, attribute, colour1, colour2, lines, clear == 1);
    // No frame exists for a window outside 0 to 3 or an unknown colour index. The call then ends
    // with 0 before anything is traced or sent.
    if (!frame) return 0;
    const std::string label = ProcessLabel(net, ID, P);
    net.SendTraceLine(label.c_str(), name);
    return SendAcked(net, *frame, ID, 20000);
}

int SendPosition(CZOL_Net& net, const char* name, int ID, int P, int X, int Y) {
    if (!ValidId(ID) || !IsPlox(net.m_Style[ID])) return 0;
    const std::string label = ProcessLabel(net, ID, P);
    net.SendTraceLine(label.c_str(), name);
    return SendAcked(net, PloxOsdPositionFrame(ID, P, X, Y), ID, 20000);
}

} // namespace

namespace ctrl_zol::commands {

// Splits the window, offsets included, into tenths. The cell size is cut to a whole number before
// it is multiplied: width 645 gives cells of 64, so column 3 starts at 192, plus the fixed 2,
// right of the left edge. Horizontal offsets count double, as in the placement commands.
OsdPoint PloxOsdGridPosition(int left, int top, int width, int height, int dx, int dy, int dw, int dh,
                             int column, int row) {
    return {left + 2 * dx + column * static_cast<int>((width + 2 * dw) * 0.1) + 2,
            top + dy + row * static_cast<int>((height + dh) * 0.1)};
}

std::optional<TwinFrame> PloxOsdTextFrame(int id, int P, int X, int Y, int attribute, int colour1,
                                          int colour2, const char* const lines[4], bool clear) {
    uint8_t code1 = 0, code2 = 0;
    if (P < 0 || P > 3 || !ColourCode(colour1, code1) || !ColourCode(colour2, code2)) return std::nullopt;
    const std::string text = OverlayText(lines, clear);
    // The first byte names the pair of windows and the second the window within it, so P 3 becomes
    // 3, 1.
    FrameBytes data{static_cast<uint8_t>(P < 2 ? 2 : 3), static_cast<uint8_t>(P % 2)};
    PutWord(data, X);
    PutWord(data, Y);
    data.push_back(static_cast<uint8_t>(attribute));
    data.push_back(code1);
    data.push_back(code2);
    data.insert(data.end(), text.begin(), text.end());
    return Frame(id, kGroupExtended, data, 0);
}

// Uses the same split into pairs, with 0x0A for windows 0 and 1 and 0x0B for 2 and 3.
TwinFrame PloxOsdPositionFrame(int id, int P, int X, int Y) {
    FrameBytes data{static_cast<uint8_t>((P & 2) ? 0x0B : 0x0A), static_cast<uint8_t>(P & 1)};
    PutWord(data, X);
    PutWord(data, Y);
    return Frame(id, kGroupExtended, data, 0);
}

} // namespace ctrl_zol::commands

int CZOL_Net::PLOX_Set_OSD(int ID, int P, int left, int top, int width, int height, int dx, int dy, int dw,
                           int dh, int column, int row, int attribute, int colour1, int colour2,
                           const char* line1, const char* line2, const char* line3, const char* line4,
                           char clear) {
    const auto at = PloxOsdGridPosition(left, top, width, height, dx, dy, dw, dh, column, row);
    const char* const lines[4] = {line1, line2, line3, line4};
    return SendText(*this, "PLOX_Set_OSD", ID, P, at.X, at.Y, attribute, colour1, colour2, lines, clear);
}

int CZOL_Net::PLOX_Set_OSD1(int ID, int P, int X, int Y, int attribute, int colour1, int colour2,
                            const char* line1, const char* line2, const char* line3, const char* line4,
                            char clear) {
    const char* const lines[4] = {line1, line2, line3, line4};
    // Adds the same 2 to X that the grid calculation includes, so both ways of placing text share
    // one margin.
    return SendText(*this, "PLOX_Set_OSD1", ID, P, X + 2, Y, attribute, colour1, colour2, lines, clear);
}

// Text written by PLOX_Set_OSD lands on the same point again only if the same rectangle and
// offsets are passed here.
int CZOL_Net::PLOX_Set_OSDPos(int ID, int P, int left, int top, int width, int height, int dx, int dy, int dw,
                              int dh, int column, int row) {
    const auto at = PloxOsdGridPosition(left, top, width, height, dx, dy, dw, dh, column, row);
    return SendPosition(*this, "PLOX_Set_OSDPos", ID, P, at.X, at.Y);
}

int CZOL_Net::PLOX_Set_OSDPos1(int ID, int P, int X, int Y) {
    return SendPosition(*this, "PLOX_Set_OSDPos1", ID, P, X + 2, Y);
}
