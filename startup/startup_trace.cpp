/*
 * Sends start-up trace text to TraceDataEx and sets each link's trace window, ignoring links
 * outside 0 to 14.
 */
#include "startup/startup_trace.h"

#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"

void SetLinkTraceWindow(int link, HWND wnd) {
    if (link >= 0 && link < 15) G_ZOLNet[link].SetTrace_m_hWnd(wnd);
}

void StartupTrace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}
