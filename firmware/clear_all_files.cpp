// "Clear All Files": every file listed in the module's flash deleted, then the flash burned (not on a
// TEQ-8000). A listing that fails or holds more than 31 names deletes nothing; a refused delete or
// burn ends with a failure box naming what is left.
#include <string>
#include <vector>

#include "ctrl_zol/czol_net.h"
#include "firmware/update_bios.h"
#include "job_progress.h"
#include "moduledb/mirror/module_listing.h"
#include "moduledb/tables/globals.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kDeleteAllCaption = 13;
constexpr size_t kMaxNames = 31;
constexpr const char* kDeleteWarning = "It will be delete System.agi, Module.sys and all Preset Files!!";

} // namespace

void D_UpdataBIOS::OnClearAllFiles() {
    if (MessageBox(this, kDeleteWarning, "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    JobProgress progress(m_pProgress, kDeleteAllCaption);
    if (m_pProgress && m_pProgress->m_Progress) m_pProgress->m_Progress->SetPos(0);
    ScratchModule module;
    if (ReachScratchModule(true, &progress, &module) != Reach::Reached) return;

    std::vector<std::string> names;
    const ListingEnd end = WalkModuleListing(module.link, module.id, 0, [&](const std::string& name) {
        if (names.size() == kMaxNames) return false;
        names.push_back(name);
        return true;
    });
    if (end != ListingEnd::Complete) {
        CloseScratch(module);
        return;
    }
    progress.SetLines("Delete All File In Flash!!", "");
    CProgressCtrl* bar = m_pProgress ? m_pProgress->m_Progress : nullptr;
    if (bar) bar->SetRange32(0, static_cast<int>(names.size()) + 1);
    CZOL_Net& net = G_ZOLNet[module.link];
    int deleted = 0;
    std::string left; // the names the module kept
    for (const std::string& listed : names) {
        progress.SetLines(listed, "");
        std::string name = listed;
        if (net.PLOX_ReadWriteFile(module.id, 2, name.data(), nullptr, nullptr, 0) != 1)
            left += (left.empty() ? "" : ", ") + listed;
        if (bar) bar->SetPos(++deleted);
    }
    const bool burned = module.style == 19 || net.PLOX_WriteTempFileToFlash(module.id, 1, 0) != 0;
    CloseScratch(module);
    // Success only when the module took every delete and the burn.
    if (!left.empty())
        MessageBox(this, "Clear All Files failure! Not deleted: " + left, "WARNING", MB_ICONEXCLAMATION);
    else if (!burned)
        MessageBox(this, "Clear All Files failure! The deletes were not burned to flash.", "WARNING",
                   MB_ICONEXCLAMATION);
    else
        MessageBox(this, "Success! Please Reboot Module! It will be default status!", "WARNING",
                   MB_ICONEXCLAMATION);
}
