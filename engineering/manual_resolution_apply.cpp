// The timing editor's effects on the modules: the group's "Latest" kept aside, Test trying the entry
// on each ZOL-8000 of the group, Cancel putting the old one back, OK keeping it in the list.
#include <cstring>
#include <vector>

#include "engineering/custom_resolution.h"
#include "engineering/manual_resolution.h"
#include "engineering/resolution_timing.h"
#include "manual_mode_members.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/user_dialogs.h"
#include "platform/wnd.h"

void D_ManualResolution::BackupLatest() {
    for (const GroupMemberRef& m : ManualModeMembers())
        SavePresetFile(m.link, m.id, 0, 0, "Latest.BAK");
}

void D_ManualResolution::OnTest() {
    const CWaitCursor wait;
    ReadControls();
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    const int oldMode = G_Module[link][id].B_OutputMode[0];
    const VModeEntry oldEntry = VModeEntryOf(G_ManualVModeImage[id], m_nEntry);
    BYTE image[kManualVModeSize];
    std::memcpy(image, G_ManualVModeImage[id], kManualVModeSize);
    VModeEntry tried = m_Work;
    CalcPixelClockPLL(static_cast<float>(tried.clockKHz * 0.001), tried.pll);
    PutVModeEntry(image, m_nEntry, tried);
    SealVModeImage(image);
    const std::vector<GroupMemberRef> members = ManualModeMembers();
    for (size_t k = 0; k < members.size(); ++k) {
        const GroupMemberRef& m = members[k];
        BYTE own[kManualVModeSize];
        std::memcpy(own, G_ManualVModeImage[m.id], kManualVModeSize);
        std::memcpy(G_ManualVModeImage[m.id], image, kManualVModeSize);
        if (WriteManualVModeImage(m.link, m.id, image)) {
            SetMemberOutputMode(m, kFirstCustomMode + m_nEntry);
            continue;
        }
        // The refused member's module still holds its own file; the old entry and mode back on
        // every member written before it.
        std::memcpy(G_ManualVModeImage[m.id], own, kManualVModeSize);
        for (size_t j = 0; j < k; ++j) {
            const GroupMemberRef& back = members[j];
            PutVModeEntry(G_ManualVModeImage[back.id], m_nEntry, oldEntry);
            SealVModeImage(G_ManualVModeImage[back.id]);
            WriteManualVModeImage(back.link, back.id, G_ManualVModeImage[back.id]);
            SetMemberOutputMode(back, oldMode);
        }
        MessageBox(this, "Update to flash failure!!", "Error", MB_ICONHAND);
        return;
    }
    RelayoutManualModeMembers(members, true);
    m_bTested = 1;
}

void D_ManualResolution::OnOkButton() {
    const CWaitCursor wait;
    ReadControls();
    CalcPixelClockPLL(static_cast<float>(m_Work.clockKHz * 0.001), m_Work.pll);
    PutEntry(m_Work);
    SealVModeImage(m_pList->m_Image);
    EndDialog(IDOK);
}

void D_ManualResolution::OnCancel() {
    // The entry as it was, tested or not: the list's image goes to the modules on a later Cancel.
    PutEntry(m_bDefined ? m_Backup : VModeEntry{});
    SealVModeImage(m_pList->m_Image);
    if (m_bTested) {
        const std::vector<GroupMemberRef> members = ManualModeMembers();
        for (const GroupMemberRef& m : members) {
            std::memcpy(G_ManualVModeImage[m.id], m_pList->m_Image, kManualVModeSize);
            WriteManualVModeImage(m.link, m.id, m_pList->m_Image);
        }
        for (const GroupMemberRef& m : members)
            SetMemberOutputMode(m, m_pList->m_nSavedMode);
        RelayoutManualModeMembers(members, true);
    }
    CDialog::OnCancel();
}
