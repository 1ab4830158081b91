// The image window's command routing: every command is traced; the Brennic C-HSS source items
// change the module's input and send it before the standard routing runs.
#include <cstdio>

#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr UINT kCmdAutoscan = 33351, kCmdSDI = 33356;
constexpr char kTypeInputSource = 37;

} // namespace

BOOL W_ImageWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // Only the command itself (code 0) changes the input: the enable pass leaves it alone.
    if (id >= kCmdAutoscan && id <= kCmdSDI && code == CN_COMMAND) {
        tmodule& m = G_Module[m_Link][m_ModuleID];
        timage& first = m.B_Image[0][0];
        if (id == kCmdAutoscan)
            m.B_CascadeAutoScan = m.B_CascadeAutoScan == 0 ? 1 : 0;
        else
            first.I_DisplayValue = static_cast<int>(id - kCmdAutoscan) + 1;
        unsigned char block[4] = {
            m.B_CascadeAutoScan, static_cast<unsigned char>(first.I_DisplayValue & 0xFF),
            static_cast<unsigned char>(m.B_OutputMode[0] & 0xFF), m.B_AudioChannel[0][0]};
        if (!NoDeviceIO()) G_ZOLNet[m_Link].RUV_ANY(m_ModuleID, kTypeInputSource, block, 0);
    }
    char line[24];
    std::snprintf(line, sizeof line, "CWnd %d", int(id));
    TraceDataEx(0, line, 0, nullptr, 0);
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}
