// "Special FW Update": the MCU file's choice, checked by its name and stored under the MCU keys.
#include "firmware/mcu_file_dialog.h"

#include "firmware/firmware_kinds.h"
#include "firmware/mcu_file_version.h"
#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"

namespace {

constexpr DWORD kOpenFlags = 0x801; // path must exist, read-only box checked
constexpr char kPrefix[] = "KV-RUV8001-MCU";

} // namespace

const MessageMap* D_SpecialFWUpdate::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_SpecialFWUpdate::OnBrowse>(IDC_BROWSE),
                                    OnCommand<&D_SpecialFWUpdate::OnUpdate>(IDC_UPDATE),
                                }};
    return &map;
}

void D_SpecialFWUpdate::OnBrowse() {
    CFileDialog open(TRUE, ".hex", nullptr, kOpenFlags, "Firmware File(*.hex)|*.hex||", nullptr);
    if (open.DoModal() != IDOK) return;
    const std::string path = open.GetPathName(), name = open.GetFileName();
    // A line break would end the INI line: the rest of the path would become a key of its own.
    if (path.find_first_of("\r\n") != std::string::npos) {
        MessageBox(this, "The file path holds a line break!!", "Error", MB_ICONHAND);
        return;
    }
    if (name.compare(0, sizeof kPrefix - 1, kPrefix) != 0) {
        MessageBox(this, "Check firmware file again...", "Error", MB_ICONHAND);
        return;
    }
    m_Path = path;
    m_Name = name;
    const auto dot = name.rfind('.');
    m_Ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    SetDlgItemText(IDC_PATH, m_Path);
    const FirmwareKindKeys& keys = KindKeys(kMCU);
    const char* ini = G_InitialDataIni.c_str();
    WritePrivateProfileString("Firmware", keys.pathKey, m_Path.c_str(), ini);
    WritePrivateProfileString("Firmware", keys.nameKey, m_Name.c_str(), ini);
    WritePrivateProfileString("Firmware", keys.extKey, m_Ext.c_str(), ini);
    ReadMCUFileVersion();
}

void D_SpecialFWUpdate::ReadMCUFileVersion() {
    SetDlgItemText(IDC_VERSION, "");
    SetDlgItemText(IDC_VERSION, MCUFileVersionText(m_Path));
}
