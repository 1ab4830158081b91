// The module information group's Read: the record of the current module (attached) or of the one
// reached on the scratch link (standalone) shown in the edits and the name combos.
#include <algorithm>
#include <cstring>
#include <vector>

#include "attached_module.h"
#include "busy_cursor.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "firmware/module_info_record.h"
#include "firmware/module_info_tables.h"
#include "firmware/update_bios.h"
#include "platform/user_dialogs.h"

namespace {

// The hex digits read as year, month and day, as the message in PassExDataGate shows, so a plain
// numeric compare puts firmware versions in date order.
constexpr DWORD kExDataFirmware = 0x20051130;
constexpr int kScratchLink = 1;
constexpr int kRUV8004 = 15, kZOL8000 = 17, kOstrell = 18;
constexpr int kNetworkBoardWaitMs = 2000; // module style 4: the board settles before its link closes

// Selects the entry among the combo's first `count` that shows the text; a text that none shows goes
// into the combo's edit field.
void ShowName(CComboBox& combo, const std::string& text, int count) {
    combo.SetCurSel(-1);
    // Both limits count: a combo shorter than count is not read past its end, and an entry at or
    // beyond count is not selected even if it shows the text. With count 3, a match at index 3
    // ends up in the edit field instead.
    for (int i = 0; i < count && i < combo.GetCount(); ++i)
        if (combo.GetLBText(i) == text) {
            combo.SetCurSel(i);
            return;
        }
    combo.SetWindowText(text);
}

} // namespace

// Fills in link, id and record form for ReadExDataOf. After true the scratch link is still open,
// and the caller must end with CloseExDataModule. After false the caller closes nothing: past the
// Empty case, each standalone refusal calls CloseScratch itself, and a new early return has to do
// the same. The saving flag only decides whether the ZOL8000 refusal is explained to the user.
bool D_UpdataBIOS::ReachExDataModule(ExDataModule* module, bool saving) {
    if (!m_IsStandalone) {
        if (!CurrentModuleValid()) return false;
        module->link = G_V.G_nCom;
        module->id = G_V.G_nID;
        module->form = ExDataForm::Series8000;
        return PassExDataGate(*module);
    }
    // The scratch link of the maintenance commands.
    ScratchModule& reached = module->reached;
    const Reach reach = ReachScratchModule(true, nullptr, &reached);
    if (reach == Reach::Empty) return false;
    module->scratch = true;
    module->link = kScratchLink;
    module->id = reached.id;
    if (reach == Reach::Failed) {
        CloseScratch(reached);
        MessageBox(this, "Didn't Find Any Module!!", "Error", MB_ICONHAND);
        return false;
    }
    unsigned char text[100] = {};
    G_ZOLNet[kScratchLink].PLOX_Get_BIOSVersion(reached.id, 0, text);
    // The top bit of the style is ignored for this board only: 15 and 143 (0x8F) both count as
    // RUV8004, while the other styles must match exactly.
    if ((reached.style & 0x7F) == kRUV8004) {
        module->form = ExDataForm::Series8000;
    } else if (reached.style == kOstrell) {
        module->form = ExDataForm::Ostrell;
    } else {
        CloseScratch(reached);
        if (saving && reached.style == kZOL8000)
            MessageBox(this, "ZOL8000 Can't save ExData!!", "WARNING", MB_ICONEXCLAMATION);
        return false;
    }
    if (PassExDataGate(*module)) return true;
    CloseScratch(reached);
    return false;
}

// Does nothing for the attached module, whose link belongs to the program and stays open.
void D_UpdataBIOS::CloseExDataModule(const ExDataModule& module) {
    if (module.scratch) CloseScratch(module.reached);
}

ExDataRead D_UpdataBIOS::ReadExDataOf(const ExDataModule& module, std::vector<uint8_t>* record) {
    CZOL_Net& net = G_ZOLNet[module.link];
    return module.form == ExDataForm::Series8000 ? ReadModuleExData(net, module.id, record)
                                                 : ReadModuleOstrellExData(net, module.id, record);
}

bool D_UpdataBIOS::PassExDataGate(const ExDataModule& module) {
    // Starts at 0 so that a version query that delivers no date fails the gate rather than
    // comparing garbage.
    unsigned long date = 0;
    G_ZOLNet[module.link].GetBIOSver(module.id, &date);
    if (date >= kExDataFirmware) return true;
    MessageBox(this, "Please Update Firmware to 11.30.2005 or later Version!!", "WARNING",
               MB_ICONEXCLAMATION);
    SetText(IDC_SERIAL, "");
    return false;
}

void D_UpdataBIOS::OnReadModuleInfo() {
    if (m_FirmwareType != 0 && m_FirmwareType != 3 && m_FirmwareType != 4) return;
    BusyCursor busy;
    // Cleared before the module is reached, so a failed read cannot leave the previous module's
    // texts on show.
    OnClearModuleInfo();
    ExDataModule module;
    if (!ReachExDataModule(&module, false)) return;
    std::vector<uint8_t> record;
    const ExDataRead read = ReadExDataOf(module, &record);
    // A record with a bad CRC has been filled in by now, but it is not shown.
    if (read != ExDataRead::Good) {
        MessageBox(this,
                   read == ExDataRead::BadCrc ? "Check CRC16 Error!!" : "Read ExData Error or Not Find!!",
                   "Error", MB_ICONHAND);
        SetText(IDC_SERIAL, "");
        CloseExDataModule(module);
        return;
    }
    ShowModuleInfo(ReadExData(record, module.form), module.form);
    // Repainted before the wait, which blocks this thread for two seconds.
    RedrawWindow();
    if (module.scratch && m_FirmwareType == 4) ctrl_zol::port::SleepMs(kNetworkBoardWaitMs);
    CloseExDataModule(module);
}

// The form sets how many leading entries of each name combo are searched: Series8000 uses the full
// revision tables, the other form fixed counts.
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
    // The joined text is empty only when all eight parts are, so one filled field is enough to
    // suppress the warning.
    if (!series8000 &&
        (t.serial + t.alias + t.assetID + t.description + t.cb + t.mb + t.ub + t.model).empty())
        MessageBox(this, "Module information is empty!!", "Warning", MB_ICONEXCLAMATION);
}
