// Output modes: the size table, the start offsets, and ZOL_Setmode.
#include "ctrl_zol/output_mode.h"

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/trace.h"
#include "placement_support.h"

namespace ctrl_zol {

// Looks up the picture size and the start offsets of an output mode, and switches a module to a
// mode. The index into the table is the mode number itself, so entry 26 is 1920 x 1080, and the
// entries after 78 are zero-filled by the language. ZOL_Setmode records the mode and its size
// under the module's ID before it sends, so that state describes the requested mode whatever the
// module answers. The board style then decides the frame, the wait, the repeat and the colour key
// that follows.
const OutputModeSize OutputModeTable[kOutputModeLast + 1] = {
    {0, 0},       {800, 600},   {1024, 768},  {1248, 540},  {0, 0},       // 0-4
    {1440, 484},  {1440, 560},  {0, 0},       {1024, 768},  {1280, 1024}, // 5-9
    {1600, 1200}, {1024, 768},  {1280, 1024}, {1024, 768},  {1280, 1024}, // 10-14
    {1280, 720},  {1280, 768},  {768, 1366},  {852, 480},   {852, 480},   // 15-19
    {1366, 768},  {1366, 768},  {1280, 768},  {1280, 768},  {768, 1280},  // 20-24
    {768, 1366},  {1920, 1080}, {1400, 1050}, {1920, 1080}, {1280, 1024}, // 25-29
    {1280, 720},  {1024, 768},  {1280, 768},  {1400, 1050}, {1400, 1050}, // 30-34
    {1400, 1050}, {1920, 1200}, {1920, 1200}, {1366, 768},  {1600, 1200}, // 35-39
    {1680, 1050}, {1680, 1050}, {800, 600},   {1280, 768},  {1280, 768},  // 40-44
    {1400, 900},  {1400, 900},  {800, 600},   {1280, 720},  {1280, 768},  // 45-49
    {1392, 1050}, {1440, 900},  {1600, 1200}, {1680, 1050}, {2048, 1080}, // 50-54
    {2048, 1080}, {1920, 1080}, {1600, 900},  {1600, 900},  {1600, 900},  // 55-59
    {1600, 900},  {1600, 900},  {1600, 900},  {1600, 900},  {1600, 900},  // 60-64
    {1600, 900},  {1600, 900},  {1600, 900},  {1280, 720},  {640, 480},   // 65-69
    {1600, 900},  {1600, 900},  {1600, 900},  {1600, 900},  {1600, 900},  // 70-74
    {1600, 900},  {1600, 900},  {1600, 900},  {1600, 900},                // 75-78
    // 79-100 have no size.
};

// A number outside the table gives the same 0 x 0 as a mode without a size, so a caller cannot
// tell the two apart.
OutputModeSize OutputModeOf(int mode) {
    if (mode < 1 || mode > kOutputModeLast) return {0, 0};
    return OutputModeTable[mode];
}

// Writes `out` on every path, so a false result leaves zeros and not old values. A mode may have
// offsets without a table size, as mode 4 does.
bool ModeSourceOffsetOf(int mode, ModeSourceOffset& out) {
    switch (mode) {
    case 1:
        out = {192, 23, -4};
        return true;
    case 2:
    case 9:
    case 10:
        out = {288, 33, 0};
        return true;
    case 3:
        out = {112, 21, 0};
        return true;
    case 4:
    case 5:
    case 6:
        out = {272, 32, 0};
        return true;
    case 8:
        out = {144, 33, 0};
        return true;
    case 16:
        out = {112, 0, 0};
        return true;
    default:
        out = {0, 0, 0};
        return false;
    }
}

} // namespace ctrl_zol

using namespace ctrl_zol::placement;

// Selects the output mode of a module with the group-6 mode frame.

int CZOL_Net::ZOL_Setmode(int ID, int mode, unsigned char sid) {
    // Must come first, because ID indexes the per-module arrays below.
    if (!IsTableId(ID)) return 0;
    m_CommandName = Format("ZOL_Setmode Id %d", ID);
    ctrl_zol::TraceLinef("ZOL_Setmode Id %d subid %d Vmode %d", ID, sid, mode);

    const ctrl_zol::OutputModeSize size = ctrl_zol::OutputModeOf(mode);
    m_ScreenSize[ID][0] = size.width;
    m_ScreenSize[ID][1] = size.height;
    m_ResIndex[ID] = mode;

    const uint8_t style = m_Style[ID];
    const auto code = static_cast<uint8_t>(mode);
    // Style 20 carries the sub-ID in the data and 0 as the last argument; the other styles send
    // the code alone and pass it again as that argument.
    const FrameBytes frame = style == 20 ? Frame(ID, ctrl_zol::kGroupShortVideo, {code, sid}, 0)
                                         : Frame(ID, ctrl_zol::kGroupShortVideo, {code}, code);
    const std::string label = Format("IP:%s ID%2d ---Videomode %2d", m_IP.c_str(), ID, mode);
    SendAnnounced(*this, frame);
    SendTraceLine(label.c_str(), "ZOL_Setmode");

    static const char kBlack[6] = {0, 0, 0, 0, 0, 0};
    static const char kNearBlack[6] = {4, 4, 4, 0, 0, 0};
    const uint8_t family = Family(style);
    // Style 17 gets one longer wait, with no repeat and no colour key.
    if (style == 17) return Acked(Check_Return(kReplyAck, ID, 4000)) ? 1 : 0;
    if (family == 8 || family == 9 || family == 11) {
        if (!Acked(Check_Return(kReplyAck, ID, 4000))) return 0;
        ZOL_SetColorKEY(ID, kBlack, 0);
        return 1;
    }
    if (style == 255) return 0;
    // The remaining styles get the same frame a second time when the first is not acknowledged.
    if (!Acked(Check_Return(kReplyAck, ID, 2000))) {
        SendAnnounced(*this, frame);
        SendTraceLine(label.c_str(), "Re ZOL_Setmode");
        if (!Acked(Check_Return(kReplyAck, ID, 2000))) return 0;
    }
    // The result of the colour key call is not looked at: 1 means that the mode itself was
    // acknowledged.
    if (family == 13 || family == 18) ZOL_SetColorKEY(ID, kNearBlack, 0);
    return 1;
}
