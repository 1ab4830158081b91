// The maintenance commands that open a tool or only ask: "Module Info List", the flash data viewer
// (hidden command 1914) and "Ping".
#include <cstdio>
#include <string>

#include "busy_cursor.h"
#include "ctrl_zol/czol_net.h"
#include "engineering/download_flash_data.h"
#include "engineering/module_info_list.h"
#include "firmware/update_bios.h"
#include "moduledb/helpers.h"
#include "platform/user_dialogs.h"
#include "startup/discovery.h"

namespace {

constexpr BYTE kCurrentLink = 2;

} // namespace

std::string D_UpdataBIOS::OthersAddress(DWORD* address) {
    BYTE a[4] = {};
    m_OthersIP.GetAddress(a[0], a[1], a[2], a[3]);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    if (address) *address = DWORD(a[0]) << 24 | DWORD(a[1]) << 16 | DWORD(a[2]) << 8 | a[3];
    return text;
}

// Attached, the tools use the program's current link and module; standalone, the dialog's "Others"
// link settings.
BYTE D_UpdataBIOS::ToolLinkKind() const {
    return m_IsStandalone ? m_IsIP : kCurrentLink;
}

void D_UpdataBIOS::OnModuleInfoList() {
    D_ModuleInfoList list(this, ToolLinkKind(), OthersAddress(nullptr),
                          static_cast<BYTE>(m_OthersCom.GetCurSel() + 1));
    list.DoModal();
}

void D_UpdataBIOS::OnDownloadFlashData() {
    D_DownloadFlashData viewer(this, ToolLinkKind(), OthersAddress(nullptr),
                               static_cast<BYTE>(m_OthersCom.GetCurSel() + 1));
    viewer.DoModal();
}

void D_UpdataBIOS::OnPing() {
    BusyCursor busy;
    DWORD address = 0;
    const std::string text = OthersAddress(&address);
    if (address == 0) {
        MessageBox(this, "IP Address is empty...", "WARNING", MB_ICONEXCLAMATION);
        return;
    }
    TraceDataEx(0, "OnPing", 0, nullptr, 0);
    FreeIPTable({&address, 1});
    TraceDataEx(0, "FreeIPTable ok", 0, nullptr, 0);
    CZOL_Net own;
    if (own.CheckIP(text.c_str(), 0))
        MessageBox(this, "Test is OK!!", "Ping IP Address", MB_ICONEXCLAMATION);
    else
        MessageBox(this, "IP doesn't exist or not Administrator level!!", "WARNING", MB_ICONEXCLAMATION);
}
