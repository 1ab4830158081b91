/*
 * Hands out references to globals so callers can write through them; a link outside the accepted
 * range yields a static scratch value, cleared before it is returned, so a stray write never
 * reaches the tables.
 */
#include "startup/module_state.h"

#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"

int& CommMode() {
    return G_CommMode;
}

DWORD& LinkIP(int link) {
    static DWORD outside = 0;
    outside = 0;
    return link >= 0 && link < 15 ? G_LinkIP[link] : outside;
}

std::string& ProgramIni() {
    return G_InitialDataIni;
}

std::string& LinkAddressText(int link) {
    static std::string outside;
    if (link >= 1 && link < kLinkSlots) return G_LinkAddressText[link];
    outside.clear();
    return outside;
}

void SetLinkTraceWindow(int link, HWND wnd) {
    if (link >= 0 && link < 15) G_ZOLNet[link].SetTrace_m_hWnd(wnd);
}

void StartupTrace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}
