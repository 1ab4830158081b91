// The custom resolution list: the ten lines of the current module's manual mode image; Clear writes an
// empty image to every ZOL-8000 of the current group and burns it.
#include "engineering/custom_resolution.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ctrl_zol/czol_net.h"
#include "engineering/manual_resolution.h"
#include "engineering/resolution_timing.h"
#include "manual_mode_members.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "platform/user_dialogs.h"
#include "platform/wnd.h"

namespace {

// The current module's output mode at the current sub-ID; -1 with no current module.
int CurrentOutputMode() {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return -1;
    return G_Module[link][id].B_OutputMode[std::clamp(G_V.G_nSID, 0, kOutputs - 1)];
}

} // namespace

D_CustomResolution::D_CustomResolution(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_CustomResolution::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_CustomResolution::OnEdit>(IDC_EDIT),
                                    OnCommand<&D_CustomResolution::OnClear>(IDC_CLEAR),
                                }};
    return &map;
}

// Nothing opens the list with a state of its own: it shows the current module's copy, as Clear
// lists an image.
BOOL D_CustomResolution::OnInitDialog() {
    CDialog::OnInitDialog();
    const int id = G_V.G_nID;
    if (id >= 0 && id < kModuleIDs) std::memcpy(m_Image, G_ManualVModeImage[id], kManualVModeSize);
    if (const int mode = CurrentOutputMode(); mode >= 0) m_nSavedMode = mode;
    FillList();
    return TRUE;
}

void D_CustomResolution::FillList() {
    auto* list = Control<CListBox>(IDC_LIST);
    list->ResetContent();
    for (int k = 0; k < kManualVModeEntries; ++k)
        list->AddString(ManualModeLine(m_Image, k, false));
    m_bChanged = 0;
    m_bCurrentAffected = 0;
}

void D_CustomResolution::OnEdit() {
    auto* list = Control<CListBox>(IDC_LIST);
    const int sel = list->GetCurSel();
    if (sel < 0 || sel >= kManualVModeEntries) return;
    m_bEdited = 1;
    D_ManualResolution editor(this, VModeEntryOf(m_Image, sel).Defined());
    if (editor.DoModal() == IDOK) {
        list->DeleteString(sel);
        list->InsertString(sel, ManualModeLine(m_Image, sel, true));
    }
    m_bChanged = 1;
    m_bTested = editor.m_bTested;
    if (m_nSavedMode == kFirstCustomMode + sel) m_bCurrentAffected = 1;
    list->SetCurSel(sel);
}

void D_CustomResolution::OnClear() {
    // The mode the module runs now: a kept Test has put it on a custom one.
    const bool customNow = IsCustomMode(CurrentOutputMode());
    const char* question =
        customNow ? "This action will clear custom resolutions from flash memory. And it will reset default "
                    "resolution 1024x768@60Hz. Press OK to continue..."
                  : "This action will clear custom resolutions from flash memory. Press OK to continue...";
    if (MessageBox(this, question, "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    Control<CListBox>(IDC_LIST)->ResetContent();
    const CWaitCursor wait;
    std::memset(m_Image, 0, sizeof m_Image);
    SealVModeImage(m_Image);
    const std::vector<GroupMemberRef> members = ManualModeMembers();
    for (const GroupMemberRef& m : members) {
        if (!WriteManualVModeImage(m.link, m.id, m_Image)) {
            MessageBox(this, "Update to flash failure!!", "Error", MB_ICONHAND);
            continue;
        }
        G_ZOLNet[m.link].PLOX_WriteTempFileToFlash(m.id, 2, 0);
        std::memcpy(G_ManualVModeImage[m.id], m_Image, kManualVModeSize);
    }
    if (customNow) {
        // Back to 1024x768 at 60 Hz, the windows laid out again for it.
        for (const GroupMemberRef& m : members)
            SetMemberOutputMode(m, 0);
        RelayoutManualModeMembers(members, false);
    }
    FillList();
}
