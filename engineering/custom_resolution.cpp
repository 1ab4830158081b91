// The custom resolution list: the ten lines of the current module's manual mode image; Clear writes an
// empty image to every ZOL-8000 of the current group and burns it.
#include "engineering/custom_resolution.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controlwnd/contract_calls.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "ctrl_zol/czol_net.h"
#include "engineering/resolution_timing.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "platform/user_dialogs.h"
#include "platform/wnd.h"

namespace {

constexpr DWORD kManualModeFirmware = 0x20100121; // the first firmware with manual modes
constexpr int kZOL8000 = 17;
constexpr const char* kFileName = "KV-ZOL8000-MANUAL-VMODE.inf";

bool IsCustomMode(int index) {
    return index >= D_CustomResolution::kFirstCustomMode &&
           index < D_CustomResolution::kFirstCustomMode + kManualVModeEntries;
}

// The current group's members that hold manual modes: ZOL-8000 modules on the current link with
// firmware after 2010-01-21.
std::vector<GroupMemberRef> ManualModeMembers() {
    std::vector<GroupMemberRef> out;
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return out;
    for (const GroupMemberRef& m : GroupMembers(G_CurGroup.current)) {
        unsigned long date = 0;
        G_ZOLNet[link].GetBIOSver(m.id, &date);
        if (G_Module[link][m.id].I_Style == kZOL8000 && date > kManualModeFirmware)
            out.push_back({link, m.id, m.sid});
    }
    return out;
}

bool WriteImage(int link, int id, BYTE* image) {
    std::string name = kFileName;
    int length = kManualVModeSize;
    return G_ZOLNet[link].PLOX_ReadWriteFile(id, 0, name.data(), reinterpret_cast<char*>(image), &length,
                                             0) == 1;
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
    if (G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && id >= 0 && id < kModuleIDs)
        m_nSavedMode = G_Module[G_V.G_nCom][id].B_OutputMode[std::clamp(G_V.G_nSID, 0, kOutputs - 1)];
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
    if (Control<CListBox>(IDC_LIST)->GetCurSel() < 0) return;
    m_bEdited = 1;
    // The timing editor of the selected entry.
    RecordContractCall("D_ManualResolution");
}

void D_CustomResolution::OnClear() {
    const bool customNow = IsCustomMode(m_nSavedMode);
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
        if (!WriteImage(m.link, m.id, m_Image)) {
            MessageBox(this, "Update to flash failure!!", "Error", MB_ICONHAND);
            continue;
        }
        G_ZOLNet[m.link].PLOX_WriteTempFileToFlash(m.id, 2, 0);
        std::memcpy(G_ManualVModeImage[m.id], m_Image, kManualVModeSize);
    }
    if (customNow) {
        // Back to 1024x768 at 60 Hz, the windows laid out again for it.
        for (const GroupMemberRef& m : members) {
            G_ZOLNet[m.link].ZOL_Setmode(m.id, G_OutputModeCode[0], static_cast<unsigned char>(m.sid));
            G_Module[m.link][m.id].B_OutputMode[m.sid] = 0;
        }
        if (W_ControlWnd* w = G_pControlWnd; w && w->m_pOption && !members.empty()) {
            const GroupMemberRef& first = members.front();
            w->m_nModeChangeA = w->m_nModeChangeB = 1;
            w->m_StoredOutputSize = G_Module[first.link][first.id].B_OutputSize[first.sid];
            w->m_pOption->RelayoutGroupWindows();
            w->m_nModeChangeA = w->m_nModeChangeB = 0;
        }
    }
    FillList();
}
