// CCOM: the text lines over the PLOX windows. Frames as CZOL_Net sends them; here every window must be 0-3,
// and each frame that is not acknowledged is sent once more (the text frame waits with the long wait and
// gives the status).
#include "../commands/twin_frames.h"
#include "ccom_support.h"

using namespace ctrl_zol::ccom;
using ctrl_zol::commands::OsdPoint;
using ctrl_zol::commands::PloxOsdGridPosition;
using ctrl_zol::commands::PloxOsdPositionFrame;
using ctrl_zol::commands::PloxOsdTextFrame;

namespace {

// Builds text and position frames for one window and sends them after checking the module and the
// window number. The public methods differ in how they get the point, from a grid cell or from
// plain coordinates, and then share one of two send helpers. Text placed by grid waits with the
// long check, while the other frames go through SendFrame.
int SendText(CCOM& c, const char* name, bool longWait, int id, int window, OsdPoint at, int attribute,
             int colour1, int colour2, const char* line1, const char* line2, const char* line3,
             const char* line4, char clear) {
    if (!PloxGate(c, id) || !Window(window)) return 0;
    const char* const lines[4] = {line1, line2, line3, line4};
    const auto frame =
        PloxOsdTextFrame(id, window, at.X, at.Y, attribute, colour1, colour2, lines, clear == 1);
    // The builder can decline the texts; then nothing is traced or sent.
    if (!frame) return 0;
    c.TraceLine(IdPrefix(c.m_ComPort, id).c_str(), name);
    if (!longWait) return SendFrame(c, *frame, id, true);
    int r = 0;
    // A result of 0 sends the same frame a second time. Any other status ends the loop and is
    // returned unchanged.
    for (int attempt = 0; attempt < 2 && r == 0; ++attempt) {
        c.SendData(frame->data(), static_cast<int>(frame->size()));
        r = c.Check_longtime_Return(c.m_Style[id]);
    }
    return r;
}

// Moves the text without sending it again; a bad module or window gives 0 before anything is
// traced.
int SendPosition(CCOM& c, const char* name, int id, int window, OsdPoint at) {
    if (!PloxGate(c, id) || !Window(window)) return 0;
    c.TraceLine(IdPrefix(c.m_ComPort, id).c_str(), name);
    return SendFrame(c, PloxOsdPositionFrame(id, window, at.X, at.Y), id, true);
}

} // namespace

int CCOM::PLOX_Set_OSD(int id, int window, int left, int top, int width, int height, int dx, int dy, int dw,
                       int dh, int column, int row, int attribute, int colour1, int colour2,
                       const char* line1, const char* line2, const char* line3, const char* line4,
                       char clear) {
    // The column and row are turned into a point here, so SendText handles both kinds of call
    // alike.
    const auto at = PloxOsdGridPosition(left, top, width, height, dx, dy, dw, dh, column, row);
    return SendText(*this, "PLOX_Set_OSD", true, id, window, at, attribute, colour1, colour2, line1, line2,
                    line3, line4, clear);
}

int CCOM::PLOX_Set_OSD1(int id, int window, int X, int Y, int attribute, int colour1, int colour2,
                        const char* line1, const char* line2, const char* line3, const char* line4,
                        char clear) {
    // X is shifted by 2, so 10 goes out as 12; only a clear value of exactly 1 sets the clear
    // flag.
    return SendText(*this, "PLOX_Set_OSD1", false, id, window, {X + 2, Y}, attribute, colour1, colour2, line1,
                    line2, line3, line4, clear);
}

int CCOM::PLOX_Set_OSDPos(int id, int window, int left, int top, int width, int height, int dx, int dy,
                          int dw, int dh, int column, int row) {
    return SendPosition(*this, "PLOX_Set_OSDPos", id, window,
                        PloxOsdGridPosition(left, top, width, height, dx, dy, dw, dh, column, row));
}

int CCOM::PLOX_Set_OSDPos1(int id, int window, int X, int Y) {
    // Uses the same shift of 2 as PLOX_Set_OSD1, so equal coordinates in both calls mean the same
    // place. Change the two together.
    return SendPosition(*this, "PLOX_Set_OSDPos1", id, window, {X + 2, Y});
}
