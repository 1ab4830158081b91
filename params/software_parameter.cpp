// The Software Parameter dialog: its controls, the settings written as they are clicked, the backup
// path, OK and Cancel.
#include "params/software_parameter.h"

#include <cstdio>

#include "ask_create_folder.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/data_root.h"
#include "platform/input.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "presets/select_directory.h"
#include "startup/startup_state.h"

namespace {

// CheckRadioButton clears a whole range of ids, so the two buttons of a pair need neighbouring
// numbers: 1954 with 1955, and 2261 with 2262.
constexpr int kUseBroadcast = 1952, kAutoBackup = 1953, kNTSC = 1954, kPAL = 1955, kBrowse = 1994,
              kBackupPath = 1995, kDefault = 2261, kSoftwareFolder = 2262;

std::string LocalSystemInfo() {
    return G_SoftwareDir + "/LocalSystemInfo.inf";
}

// Takes the path from G_InitialDataIni at each call, because MoveData points it to the ini file in
// the new data folder.
void WriteProgramIni(const char* key, int value) {
    WritePrivateProfileString("RUV", key, std::to_string(value).c_str(), G_InitialDataIni.c_str());
}

// Guards paths that go into an ini file, where a line break would end the entry early. The bytes
// are read as unsigned, so those of 0x80 and above, as in UTF-8 names, pass; as negative chars
// they would be refused.
bool HoldsControlCharacter(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// The current module takes no NTSC/PAL choice: a ZOL-8000, a TEQ-8000, an older RUV-8001 or a module
// whose audio-board state has bit 7.
bool NoSignalSizeFixed() {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    // The indexes are checked before G_Module is read. With no valid current module the answer is
    // false and the choice stays open.
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return false;
    const tmodule& m = G_Module[link][id];
    return m.AudioStateBit7 == 1 || m.I_Style == 17 || m.I_Style == 19 ||
           (m.I_Style == 20 && m.B_SubType <= 2);
}

} // namespace

std::string SoftwareParameterLinkKey() {
    char text[32];
    if (G_CommMode == 1 || G_CommMode == 2) {
        const DWORD ip = G_LinkIP[1];
        std::snprintf(text, sizeof text, "IP%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF,
                      (ip >> 8) & 0xFF, ip & 0xFF);
    } else {
        std::snprintf(text, sizeof text, "COM_%d", G_V.G_nCom);
    }
    return text;
}

D_SoftwareParameter::D_SoftwareParameter(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_SoftwareParameter::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_SoftwareParameter::OnCmdMsg>(kDefault),
                                    OnCommand<&D_SoftwareParameter::OnCmdMsg>(kSoftwareFolder),
                                    OnCommand<&D_SoftwareParameter::OnCmdMsg>(kNTSC),
                                    OnCommand<&D_SoftwareParameter::OnCmdMsg>(kPAL),
                                    OnCommand<&D_SoftwareParameter::OnCmdMsg>(kAutoBackup),
                                    OnCommand<&D_SoftwareParameter::OnCmdMsg>(kUseBroadcast),
                                    OnCommand<&D_SoftwareParameter::OnBrowse>(kBrowse),
                                }};
    return &map;
}

BOOL D_SoftwareParameter::OnInitDialog() {
    CDialog::OnInitDialog();
    m_BackupPath = Control<CEdit>(kBackupPath);
    m_Browse = Control<CButton>(kBrowse);
    m_UseBroadcast = Control<CButton>(kUseBroadcast);
    m_AutoBackup = Control<CButton>(kAutoBackup);

    // 1-2.
    CheckDlgButton(kUseBroadcast, G_UseBroadcastLoadFile == 1);
    CheckDlgButton(kAutoBackup, G_AutoBKInfo == 1);
    // A value other than 0 or 1 leaves both buttons unchecked.
    if (G_NoSignalSizeReferto == 0) CheckRadioButton(kNTSC, kPAL, kNTSC);
    if (G_NoSignalSizeReferto == 1) CheckRadioButton(kNTSC, kPAL, kPAL);
    // 3.
    if (NoSignalSizeFixed()) {
        EnableDlgItem(kNTSC, FALSE);
        EnableDlgItem(kPAL, FALSE);
    }
    // 4-5.
    m_BackupPath->SetWindowText(G_BackupPath);
    CheckRadioButton(kDefault, kSoftwareFolder, G_UseSoftwareDirectory ? kSoftwareFolder : kDefault);
    // Kept for three uses: OnOK compares with it to see whether data must move, and both Cancel
    // and a refused move go back to it.
    m_SavedUseSoftwareDirectory = G_UseSoftwareDirectory;
    EnableBackupPath(G_UseSoftwareDirectory == 0);
    return TRUE;
}

// The path can be edited while the data is kept in the default place; with the software folder
// chosen, both controls are disabled.
void D_SoftwareParameter::EnableBackupPath(bool enable) {
    m_BackupPath->EnableWindow(enable);
    m_Browse->EnableWindow(enable);
}

// The folder choice changes the global alone and is made final by OnOK. The other settings are
// written to the ini file with the click, so Cancel does not take them back.
void D_SoftwareParameter::OnCmdMsg(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
    case kDefault:
    case kSoftwareFolder:
        G_UseSoftwareDirectory = LOWORD(wParam) == kSoftwareFolder ? 1 : 0;
        CheckRadioButton(kDefault, kSoftwareFolder, LOWORD(wParam));
        EnableBackupPath(G_UseSoftwareDirectory == 0);
        break;
    case kNTSC:
    case kPAL:
        G_NoSignalSizeReferto = LOWORD(wParam) == kPAL ? 1 : 0;
        WriteProgramIni("NoSignalSize_Referto", G_NoSignalSizeReferto);
        CheckRadioButton(kNTSC, kPAL, LOWORD(wParam));
        break;
    case kAutoBackup:
        G_AutoBKInfo = IsDlgButtonChecked(kAutoBackup) ? 1 : 0;
        WriteProgramIni("AutoBKInfo", G_AutoBKInfo);
        break;
    case kUseBroadcast:
        G_UseBroadcastLoadFile = IsDlgButtonChecked(kUseBroadcast) ? 1 : 0;
        WriteProgramIni("UseBroadcastLoadFile", G_UseBroadcastLoadFile);
        break;
    default:
        break;
    }
}

// Sets the global and the entry of the current link together. Callers pass the path with its
// closing slash, which OnBrowse later cuts off and MoveData needs for its folder names.
void D_SoftwareParameter::StoreBackupPath(const std::string& path) {
    G_BackupPath = path;
    WritePrivateProfileString("G_BackupPath", SoftwareParameterLinkKey().c_str(), G_BackupPath.c_str(),
                              LocalSystemInfo().c_str());
}

void D_SoftwareParameter::OnBrowse() {
    D_SelectDirectory browser(nullptr);
    // The browser opens on the backup folder's parent with the folder itself chosen.
    std::string path = G_BackupPath.empty() ? G_BackupPath : G_BackupPath.substr(0, G_BackupPath.size() - 1);
    std::string name;
    if (const size_t at = path.rfind('/'); at != std::string::npos) {
        name = path.substr(at + 1);
        path.resize(at + 1);
    } else {
        path = G_BackupPath;
    }
    const std::string start = DriveDataPath(path);
    if (!start.empty()) browser.m_szPath = start.back() == '\\' ? start : start + '\\';
    browser.m_szSelectName = name;
    if (browser.DoModal() != IDOK) return;
    std::string chosen = DataPath(browser.m_szPath);
    if (HoldsControlCharacter(chosen)) {
        MessageBox(this, "The backup path holds a control character!!", "Error", MB_OK | MB_ICONHAND);
        return;
    }
    if (chosen.empty() || chosen.back() != '/') chosen += '/';
    m_BackupPath->SetWindowText(chosen);
    // Stored as soon as it is chosen, so Cancel does not bring back the earlier path.
    StoreBackupPath(chosen);
}

// Settles the backup path first and moves the data second, because MoveData uses G_BackupPath as
// the source or the destination of the backups.
void D_SoftwareParameter::OnOK() {
    // The backup path of the box.
    std::string text = m_BackupPath->GetWindowText();
    // The closing slash is taken off for the checks and put back when the path is stored.
    if (!text.empty() && text.back() == '/') text.pop_back();
    if (HoldsControlCharacter(text)) {
        MessageBox(this, "The backup path holds a control character!!", "Error", MB_OK | MB_ICONHAND);
        return;
    }
    const bool drive = text.size() == 2 && text[1] == ':';
    // A bare drive such as "C:" is stored without asking. Any other path is stored when the
    // default place is chosen and AskCreateFolder returns 0; otherwise G_BackupPath keeps its
    // value.
    if (drive || (G_UseSoftwareDirectory != 1 && AskCreateFolder(text, false) == 0))
        StoreBackupPath(text + "/");

    // A refused move has already put G_UseSoftwareDirectory back, so the buttons and the path
    // controls are set again to match it, and the dialog stays open.
    if (G_UseSoftwareDirectory != m_SavedUseSoftwareDirectory && !MoveData()) {
        CheckRadioButton(kDefault, kSoftwareFolder, G_UseSoftwareDirectory ? kSoftwareFolder : kDefault);
        EnableBackupPath(G_UseSoftwareDirectory == 0);
        return;
    }
    CDialog::OnOK();
}

void D_SoftwareParameter::OnCancel() {
    // The choice was changed in memory as it was clicked, so it has to be put back by hand.
    G_UseSoftwareDirectory = m_SavedUseSoftwareDirectory;
    CDialog::OnCancel();
}
