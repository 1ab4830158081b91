// The detection dialog: the start-up report and the baud-rate change report.
#include "startup/detection.h"

#include <cstdio>
#include <cstdlib>

#include "ctrl_zol/private_messages.h"
#include "moduledb/tables/baud_rates.h"
#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"
#include "platform/wnd.h"
#include "startup/detection_state.h"
#include "startup/glimmerly_app.h"
#include "startup/progress_window.h"
#include "startup/set_default_eeprom.h"

// Runs module detection at start-up and shows its result, or, in mode 1, lists the modules whose
// baud rate changed. Detection comes first in mode 0, because ReadModuleOutputPositions walks the
// links and IDs found; mode 1 detects nothing and reports from the tables as they stand. While
// detection runs, status texts reach OnDetectStatus, which passes them to the application's
// progress window. LinkLabel names a link by address in modes 1 and 2 and by port number
// otherwise, and its address form also serves to build an INI key.
std::string LinkLabel(int link) {
    if (G_CommMode == 1 || G_CommMode == 2) {
        const DWORD ip = G_LinkIP[link];
        char text[40];
        std::snprintf(text, sizeof text, "IP %d.%d.%d.%d", static_cast<int>(ip >> 24),
                      static_cast<int>((ip >> 16) & 0xFF), static_cast<int>((ip >> 8) & 0xFF),
                      static_cast<int>(ip & 0xFF));
        return text;
    }
    char text[24];
    std::snprintf(text, sizeof text, "Com : %d", link);
    return text;
}

D_ConfigurationReport::D_ConfigurationReport(CWnd* parent, int mode)
    : CDialog(IDD, parent), m_Mode(static_cast<BYTE>(mode)), m_hAccel(LoadAccelerators(IDR_ACCELERATORS)) {}

// The code 1 given with ID_SET_DEFAULT_TO_EEPROM is the one Windows sends for an accelerator key,
// so that command answers to the keys that PreTranslateMessage translates.
const MessageMap* D_ConfigurationReport::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {OnMessage<&D_ConfigurationReport::OnDetectStatus>(ctrl_zol::kMsgDetectText),
         OnCommand<&D_ConfigurationReport::OnNoButton>(7),
         OnCommand<&D_ConfigurationReport::OnSetDefaultToEEPROM>(ID_SET_DEFAULT_TO_EEPROM, 1),
         OnCommand<&D_ConfigurationReport::OnRepeatedSyncTest>(ID_REPEATED_SYNC_TEST)}};
    return &map;
}

BOOL D_ConfigurationReport::PreTranslateMessage(MSG* msg) {
    if (m_hAccel && TranslateAccelerator(m_hWnd, m_hAccel, msg)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void D_ConfigurationReport::OnSetDefaultToEEPROM() {
    D_SetDefaultToEEPROM dialog(nullptr);
    dialog.DoModal();
}

void D_ConfigurationReport::OnRepeatedSyncTest() {
    // A round count of 0 sets no limit on the number of passes.
    RunRepeatedSyncTest(0);
}

void D_ConfigurationReport::InsertColumns(int idWidth) {
    const bool ip = G_CommMode == 1 || G_CommMode == 2;
    m_list->InsertColumn(0, ip ? "IP" : "COM", 0, ip ? 110 : 50);
    m_list->InsertColumn(1, "ID", 0, idWidth);
}

BOOL D_ConfigurationReport::OnInitDialog() {
    m_btnNo = Control<CButton>(7);
    m_btnCancel = Control<CButton>(2);
    m_btnOK = Control<CButton>(1);
    m_title = Control<CStatic>(1013);
    m_list = Control<CListCtrl>(1143);
    // The controls are fetched before this branch because both modes use them: FillBaudChangeList,
    // for one, inserts its columns through m_list.
    if (m_Mode == 1) {
        m_title->SetWindowText(
            "Message Report !!\n Baud Rate had changed and was different to \"Latest Preset "
            "File\" in the Module!! \nAre you sure without save \"Latest Preset File\" before "
            "close " +
            G_ProgramName + "?");
        m_btnOK->SetWindowText("Save");
        m_btnNo->SetWindowText("No");
        FillBaudChangeList();
        return TRUE;
    }
    m_btnNo->EnableWindow(FALSE);
    // Both flags are cleared before detection so that they cannot carry over from an earlier run.
    G_HasOldFamilyModule = 0;
    G_HasNewFamilyModule = 0;
    DetectAndSyncModules();
    ReadModuleOutputPositions();
    const std::string pos = GetProfileText(G_InitialDataIni, "AllDVI", "S_SetMonitorpos").substr(0, 255);
    // The member keeps the sign and the global holds the same bits as a BYTE: "-1" gives -1 here
    // and 255 in G_SetMonitorPos, and OnOK writes "-1" back. A missing key gives 0.
    m_SetMonitorPos = static_cast<signed char>(std::atoi(pos.c_str()));
    G_SetMonitorPos = static_cast<BYTE>(m_SetMonitorPos);
    return TRUE;
}

void D_ConfigurationReport::OnOK() {
    // Mode 1 never loads m_SetMonitorPos, so it must not write it over the stored value.
    if (m_Mode == 0) {
        const std::string value = std::to_string(static_cast<int>(m_SetMonitorPos));
        WritePrivateProfileString("AllDVI", "S_SetMonitorpos", value.c_str(), G_InitialDataIni.c_str());
        G_SetMonitorPos = static_cast<BYTE>(m_SetMonitorPos);
    }
    EndDialog(IDOK);
}

void D_ConfigurationReport::OnNoButton() {
    // No closes through OnOK and so ends with IDOK just as Save does; this flag is what tells the
    // two answers apart.
    m_SaveAfterBaudReport = 0;
    OnOK();
}

LRESULT D_ConfigurationReport::OnDetectStatus(WPARAM wParam, LPARAM lParam) {
    const auto* text = reinterpret_cast<const std::string*>(wParam);
    D_Progress* status = G_pApp ? G_pApp->m_pStatusWnd : nullptr;
    if (!text || !status || !status->GetSafeHwnd()) return 1;
    // An lParam of 0 starts a new step: the text goes in the upper line and the lower one returns
    // to "Waiting...". Other values replace only the lower line.
    if (lParam == 0) {
        status->SetDlgItemText(1013, *text);
        status->SetDlgItemText(1014, "Waiting...");
    } else {
        status->SetDlgItemText(1014, *text);
    }
    status->UpdateWindow();
    status->Invalidate();
    return 1;
}

void D_ConfigurationReport::AddRows(const std::string& label, const std::string rows[2]) {
    for (int r = 0; r < 2; ++r) {
        if (rows[r].empty()) continue;
        const int item = m_list->InsertItem(m_list->GetItemCount(), label);
        m_list->SetItemText(item, 1, rows[r]);
    }
}

void D_ConfigurationReport::ReadModuleOutputPositions() {
    // Everything is zeroed first, so a module without a stored digit ends at position 0 and not at
    // an earlier value.
    for (auto& link : G_ModuleOutputPosition)
        for (int& p : link)
            p = 0;
    for (int l = 0; l < G_LinkCount && l < kLinkSlots; ++l) {
        const int link = G_LinkList[l];
        if (link < 1 || link > 10) continue;
        std::string key;
        if (G_CommMode == 1 || G_CommMode == 2) {
            key = LinkLabel(link);
            key.erase(2, 1); // "IP" followed by the dotted address
        } else {
            key = "COM" + std::to_string(link);
        }
        const std::string value =
            GetProfileText(G_InitialDataIni, "Module Output Position", key).substr(0, 255);
        if (value.empty()) continue;
        for (int k = 0; k < G_FoundCount[link] && k < kModuleIDs; ++k) {
            const int id = G_FoundID[link][k];
            // The value holds one digit per module, indexed by ID from 0: with "0120", ID 2 gets
            // position 2. An ID past the end of the text, or a character that is no digit, leaves
            // 0.
            if (id < static_cast<int>(value.size()) && value[id] >= '0' && value[id] <= '9')
                G_ModuleOutputPosition[link][id] = value[id] - '0';
        }
    }
}

void D_ConfigurationReport::FillBaudChangeList() {
    InsertColumns(700);
    CWaitCursor busy;
    for (int l = 0; l < G_LinkCount && l < kLinkSlots; ++l) {
        const int link = G_LinkList[l];
        if (link < 1 || link > 10) continue;
        std::string rows[2];
        for (int k = 0; k < G_FoundCount[link] && k < kModuleIDs; ++k) {
            const int id = G_FoundID[link][k];
            if (G_BaudChanged[link][id] != 1) continue;
            char head[24];
            std::snprintf(head, sizeof head, " ID:%d (", id + 1);
            // IDs count from 0 in the tables and from 1 on screen, so ID 4 shows as "ID:5". All
            // changes of a link join in rows[0]; rows[1] stays empty and AddRows skips it, as it
            // does a link without changes.
            rows[0] += head + std::string("Old:") + BaudRateNameOfCode(G_StartupBaudCode[link][id]) + ") # ";
        }
        AddRows(LinkLabel(link), rows);
    }
}
