// "Clear All Files": every file listed in the module's flash deleted, then the flash burned (not on a
// TEQ-8000). A listing that fails or holds more than 31 names deletes nothing.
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
    for (const std::string& listed : names) {
        progress.SetLines(listed, "");
        std::string name = listed;
        net.PLOX_ReadWriteFile(module.id, 2, name.data(), nullptr, nullptr, 0);
        if (bar) bar->SetPos(++deleted);
    }
    if (module.style != 19) net.PLOX_WriteTempFileToFlash(module.id, 1, 0);
    CloseScratch(module);
    MessageBox(this, "Success! Please Reboot Module! It will be default status!", "WARNING",
               MB_ICONEXCLAMATION);
}
