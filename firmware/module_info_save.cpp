// The module information group's Save: the fields written into the module's record (the current
// module, or the one reached on the scratch link), over the record it holds when that one is sound.
#include <string>
#include <vector>

#include "attached_module.h"
#include "busy_cursor.h"
#include "ctrl_zol/czol_net.h"
#include "firmware/module_info_record.h"
#include "firmware/update_bios.h"
#include "moduledb/mirror/firmware_files.h"
#include "platform/user_dialogs.h"
#include "startup/progress_window.h"

namespace {

constexpr int kExDataCaption = 11; // "Update ExData!!"

} // namespace

void D_UpdataBIOS::OnSaveModuleInfo() {
    if (m_FirmwareType != 0 && m_FirmwareType != 3 && m_FirmwareType != 4) return;
    if (MessageBox(this, "Are you sure?", "Warning", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    ExDataModule module;
    if (!ReachExDataModule(&module, true)) return;
    const size_t size = module.form == ExDataForm::Series8000 ? kExData8000Size : kExDataOstrellSize;

    std::vector<uint8_t> base;
    const ExDataRead read = ReadExDataOf(module, &base);
    if (read != ExDataRead::Good || base.size() < size) {
        if (read == ExDataRead::BadCrc) MessageBox(this, "Check CRC16 Error!!", "Error", MB_ICONHAND);
        // A fresh record resets what the dialog does not show: the user agrees first.
        if (MessageBox(this,
                       "The module holds no sound module information. Save a new record?\n"
                       "(SDRAM clock delays and switch flag are reset.)",
                       "Warning", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
            CloseExDataModule(module);
            return;
        }
        base.clear();
    }

    ModuleInfoTexts t;
    t.serial = GetDlgItemText(int(IDC_SERIAL));
    t.model = m_Model.GetWindowText();
    t.alias = GetDlgItemText(int(IDC_ALIAS));
    t.assetID = GetDlgItemText(int(IDC_ASSET_ID));
    t.description = GetDlgItemText(int(IDC_DESCRIPTION));
    t.cb = m_CBRevision.GetWindowText();
    t.mb = m_MBRevision.GetWindowText();
    t.ub = m_UBRevision.GetWindowText();
    std::vector<uint8_t> record = WriteExData(t, module.form, base);

    m_pProgress = new D_Progress(nullptr, kExDataCaption);
    m_pProgress->Create();
    m_pProgress->ShowWindow(SW_SHOW);
    m_pProgress->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BOOL written = FALSE;
    {
        BusyCursor busy;
        if (module.form == ExDataForm::Series8000) {
            for (int attempt = 0; attempt < 2 && !written; ++attempt)
                written = UploadEPC1Font(module.link, module.id, "KV-RUV-FLASH-30.OSD", record.data(),
                                         static_cast<unsigned>(record.size()), GetSafeHwnd());
        } else {
            std::string name = "KV-Ostrell-EXDATA";
            int length = static_cast<int>(record.size());
            written = G_ZOLNet[module.link].PLOX_ReadWriteFile(
                          module.id, 0, name.data(), reinterpret_cast<char*>(record.data()), &length, 0) == 1;
        }
    }
    CloseExDataModule(module);
    m_pProgress->DestroyWindow();
    delete m_pProgress;
    m_pProgress = nullptr;
    // A record is no firmware: the opener's update report does not follow it.
    if (written) {
        MessageBox(this, "Update Module Information Succeed!!", "WARNING", MB_ICONEXCLAMATION);
    } else {
        MessageBox(this, "Update Module Information Error!!", "Error", MB_ICONHAND);
    }
}
