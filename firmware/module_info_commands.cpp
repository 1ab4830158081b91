// The module information group's Read: the record of the current module shown in the edits and the
// name combos.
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

// Selects the entry among the combo's first `count` that shows the text; none when no entry does.
void SelectName(CComboBox& combo, const std::string& text, int count) {
    combo.SetCurSel(-1);
    for (int i = 0; i < count && i < combo.GetCount(); ++i)
        if (combo.GetLBText(i) == text) {
            combo.SetCurSel(i);
            return;
        }
}

} // namespace

void D_UpdataBIOS::OnReadModuleInfo() {
    if (m_FirmwareType != 0 && m_FirmwareType != 3 && m_FirmwareType != 4) return;
    BusyCursor busy;
    OnClearModuleInfo();
    if (m_IsStandalone) {
        // The scratch link of the maintenance commands reaches a module by itself.
        RecordContractCall("D_UpdataBIOS::ReachScratchModule");
        return;
    }
    if (!CurrentModuleValid()) return;
    CZOL_Net& net = G_ZOLNet[G_V.G_nCom];
    const int id = G_V.G_nID;
    unsigned long date = 0;
    net.GetBIOSver(id, &date);
    if (date < kExDataFirmware) {
        MessageBox(this, "Please Update Firmware to 11.30.2005 or later Version!!", "WARNING",
                   MB_ICONEXCLAMATION);
        SetText(IDC_SERIAL, "");
        return;
    }
    std::vector<char> buffer(1024, 0);
    if (net.RUV_8000_GetExDATA(id, buffer.data(), static_cast<unsigned>(buffer.size())) != 1) {
        MessageBox(this, "Read ExData Error or Not Find!!", "Error", MB_ICONHAND);
        SetText(IDC_SERIAL, "");
        return;
    }
    const std::vector<uint8_t> record(buffer.begin(), buffer.begin() + kExData8000Size);
    if (!ExDataCrcMatches(std::vector<uint8_t>(buffer.begin(), buffer.end()), ExDataForm::Series8000)) {
        MessageBox(this, "Check CRC16 Error!!", "Error", MB_ICONHAND);
        SetText(IDC_SERIAL, "");
        return;
    }
    const ModuleInfoTexts t = ReadExData(record, ExDataForm::Series8000);
    SetText(IDC_SERIAL, t.serial);
    SetText(IDC_ALIAS, t.alias);
    SetText(IDC_ASSET_ID, t.assetID);
    SetText(IDC_DESCRIPTION, t.description);
    const ModuleInfoTables& names = ModuleInfoNames();
    SelectName(m_Model, t.model, 28);
    SelectName(m_CBRevision, t.cb, static_cast<int>(names.cb.size()));
    SelectName(m_MBRevision, t.mb, static_cast<int>(names.mb.size()));
    SelectName(m_UBRevision, t.ub, static_cast<int>(names.ub.size()));
    RedrawWindow();
}
