// Trace output of the start-up windows: the trace window of a link's object and the outside viewer.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

// The link object's trace window (CZOL_Net::SetTrace_m_hWnd on G_ZOLNet[link]); null stops the lines.
void SetLinkTraceWindow(int link, HWND wnd);
// One line to the outside trace viewer (TraceDataEx, code 0, no dump).
void StartupTrace(const std::string& text);
