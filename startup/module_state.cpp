#include "startup/module_state.h"

#include "moduledb/globals.h"

int& CommMode() {
    return G_CommMode;
}

DWORD& LinkIP(int link) {
    static DWORD outside = 0;
    return link >= 0 && link < 15 ? G_LinkIP[link] : (outside = 0);
}

const std::string& ProgramIni() {
    return G_InitialDataIni;
}

std::string LinkAddressText(int link) {
    return link >= 1 && link < kLinkSlots ? G_LinkAddressText[link] : "";
}
