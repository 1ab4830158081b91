// The module information group's Read: the record of the current module shown in the edits and the
// name combos.
#include <algorithm>
#include <cstring>
#include <vector>

#include "attached_module.h"
#include "busy_cursor.h"
#include "controlwnd/contract_calls.h"
#include "firmware/module_info_record.h"
#include "firmware/module_info_tables.h"
#include "firmware/update_bios.h"
#include "platform/user_dialogs.h"

namespace {

constexpr DWORD kExDataFirmware = 0x20051130;

// Selects the entry among the combo's first `count` that shows the text; a text that none shows goes
// into the combo's edit field.
void ShowName(CComboBox& combo, const std::string& text, int count) {
    combo.SetCurSel(-1);
    for (int i = 0; i < count && i < combo.GetCount(); ++i)
        if (combo.GetLBText(i) == text) {
            combo.SetCurSel(i);
            return;
        }
    combo.SetWindowText(text);
}

} // namespace

ExDataRead D_UpdataBIOS::ReadCurrentExData(std::vector<uint8_t>* record) {
    return ReadModuleExData(G_ZOLNet[G_V.G_nCom], G_V.G_nID, record);
}

bool D_UpdataBIOS::ReachExDataModule() {
    if (m_IsStandalone) {
        // The scratch link of the maintenance commands reaches a module by itself.
        RecordContractCall("D_UpdataBIOS::ReachScratchModule");
        return false;
    }
    return CurrentModuleValid() && PassExDataGate();
}

bool D_UpdataBIOS::PassExDataGate() {
    unsigned long date = 0;
    G_ZOLNet[G_V.G_nCom].GetBIOSver(G_V.G_nID, &date);
    if (date >= kExDataFirmware) return true;
    MessageBox(this, "Please Update Firmware to 11.30.2005 or later Version!!", "WARNING",
               MB_ICONEXCLAMATION);
    SetText(IDC_SERIAL, "");
    return false;
}

void D_UpdataBIOS::OnReadModuleInfo() {
    if (m_FirmwareType != 0 && m_FirmwareType != 3 && m_FirmwareType != 4) return;
    BusyCursor busy;
    OnClearModuleInfo();
    if (!ReachExDataModule()) return;
    std::vector<uint8_t> record;
    const ExDataRead read = ReadCurrentExData(&record);
    if (read != ExDataRead::Good) {
        MessageBox(this,
                   read == ExDataRead::BadCrc ? "Check CRC16 Error!!" : "Read ExData Error or Not Find!!",
                   "Error", MB_ICONHAND);
        SetText(IDC_SERIAL, "");
        return;
    }
    ShowModuleInfo(ReadExData(record, ExDataForm::Series8000), ExDataForm::Series8000);
    RedrawWindow();
}

void D_UpdataBIOS::ShowModuleInfo(const ModuleInfoTexts& t, ExDataForm form) {
    const bool series8000 = form == ExDataForm::Series8000;
    SetText(IDC_SERIAL, t.serial);
    SetText(IDC_ALIAS, t.alias);
    SetText(IDC_ASSET_ID, t.assetID);
    SetText(IDC_DESCRIPTION, t.description);
    const ModuleInfoTables& names = ModuleInfoNames();
    ShowName(m_Model, t.model, series8000 ? 28 : 56);
    ShowName(m_CBRevision, t.cb, series8000 ? static_cast<int>(names.cb.size()) : 3);
    ShowName(m_MBRevision, t.mb, series8000 ? static_cast<int>(names.mb.size()) : 4);
    ShowName(m_UBRevision, t.ub, series8000 ? static_cast<int>(names.ub.size()) : 10);
    if (!series8000 &&
        (t.serial + t.alias + t.assetID + t.description + t.cb + t.mb + t.ub + t.model).empty())
        MessageBox(this, "Module information is empty!!", "Warning", MB_ICONEXCLAMATION);
}
