// The private window messages: posted or sent by the library, handled by the program's windows.
#pragma once

#include "ctrl_zol/win_types.h"

namespace ctrl_zol {

constexpr UINT kMsgLinkEvent = WM_USER + 1; // to the Option panel; wParam 0 framing/watchdog error, 1
                                            // watchdog, 2 reset, 4 closed
constexpr UINT kMsgNetTraceLine =
    WM_USER + 2; // per-command trace line of CZOL_Net (wParam const std::string*)
constexpr UINT kMsgComTraceLine = WM_USER + 3;   // per-command trace line of CCOM (wParam const std::string*)
constexpr UINT kMsgRebootText = WM_USER + 4;     // text during a board reboot wait
constexpr UINT kMsgMainProgress = WM_USER + 5;   // progress to the main window
constexpr UINT kMsgDetectText = WM_USER + 6;     // detection status text
constexpr UINT kMsgProgressWindow = WM_USER + 7; // progress to the progress window

} // namespace ctrl_zol
