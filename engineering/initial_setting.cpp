// "Initial Settings": per-module resolution and standard, and the all-module choices by kind.
#include "engineering/initial_setting.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ctrl_zol/ccom.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/mode_lists.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/controls.h"
#include "platform/profile_ini.h"
#include "startup/detection_state.h"

namespace {

// Lets the user pick a link and a module ID, and edits that module's output resolution and video
// standard in G_Module; the choices for all modules of a kind are kept apart, in members and in
// the program INI. Choosing a link fills the ID list and takes its first entry, which in turn
// refreshes the resolution and standard lists. An edit changes the tables at once, and no command
// goes to a module from here. Two all-mode flags and the saved-data flag decide which controls are
// enabled, and ApplyModes must run after either all-mode flag changes.
constexpr const char* kLumboItems[3] = {"1024x768(60Hz)", "1280x1024(60Hz)", "1600x1200(60Hz)"};
constexpr int kPloxItems = 17;
constexpr UINT kAllControls[] = {1008, 1016, 1103, 1104, 1087, 1099, 1100, 1088, 1009, 1010};

bool IPMode() {
    return G_CommMode == 1 || G_CommMode == 2;
}

// The range test comes first because the link number indexes either array. In network modes
// IsOnline must return exactly 1; otherwise an opened COM port is enough.
bool Online(int link) {
    if (link < 0 || link >= 11) return false;
    return IPMode() ? G_ZOLNet[link].IsOnline() == 1 : G_COM[link].IsOpened() != 0;
}

// The top bit is masked off, so styles 0x0C and 0x8C both give family 12.
int Family(const tmodule& m) {
    return m.I_Style & 0x7F;
}

// The position of a value in a list; -1 when absent.
template <size_t N> int PositionOf(const int (&list)[N], int count, int value) {
    // The count is cut to the array's own length, so a larger count cannot read past the end.
    const int n = std::min<int>(count, int(N));
    for (int i = 0; i < n; ++i)
        if (list[i] == value) return i;
    return -1;
}

} // namespace

const MessageMap* D_InitialSetting::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnCommand<&D_InitialSetting::OnComPortChange>(IDC_COM, CBN_SELCHANGE),
            OnCommand<&D_InitialSetting::OnIdChange>(IDC_ID, CBN_SELCHANGE),
            OnCommand<&D_InitialSetting::OnResolutionChange>(IDC_RESOLUTION, CBN_SELCHANGE),
            OnCommand<&D_InitialSetting::OnStandardChange>(IDC_STANDARD, CBN_SELCHANGE),
            OnCommand<&D_InitialSetting::OnAllResolution>(IDC_ALL_RESOLUTION),
            OnCommand<&D_InitialSetting::OnAllStandard>(IDC_ALL_STANDARD),
            OnCommand<&D_InitialSetting::OnLumboAllChange>(IDC_LUMBO_ALL, CBN_SELCHANGE),
            OnCommand<&D_InitialSetting::OnPloxAllChange>(IDC_PLOX_ALL, CBN_SELCHANGE),
            OnCommand<&D_InitialSetting::OnUseSavedData>(IDC_USE_SAVED),
        }};
    return &map;
}

// The lists as the nearest opener fills them: the links of G_LinkList by number, the two kind lists,
// the standards; the first link taken.
BOOL D_InitialSetting::OnInitDialog() {
    CDialog::OnInitDialog();
    CComboBox* com = Control<CComboBox>(IDC_COM);
    for (int k = 0; k < std::clamp(G_LinkCount, 0, kLinkSlots); ++k)
        com->AddString(std::to_string(G_LinkList[k]));
    CComboBox* lumbo = Control<CComboBox>(IDC_LUMBO_ALL);
    for (const char* item : kLumboItems)
        lumbo->AddString(item);
    CComboBox* plox = Control<CComboBox>(IDC_PLOX_ALL);
    for (int i = 0; i < kPloxItems; ++i)
        plox->AddString(G_ResolutionName[i]);
    Control<CComboBox>(IDC_STANDARD)->AddString("NTSC");
    Control<CComboBox>(IDC_STANDARD)->AddString("PAL");
    CheckRadioButton(IDC_NTSC, IDC_PAL, IDC_NTSC);
    if (com->GetCount() > 0) {
        // Windows sends no CBN_SELCHANGE for a selection set by the program, so the handler is
        // called directly to fill the ID list.
        com->SetCurSel(0);
        OnComPortChange();
    }
    ApplyModes();
    return TRUE;
}

int D_InitialSetting::Selected(UINT id) {
    return Control<CComboBox>(static_cast<int>(id))->GetCurSel();
}

void D_InitialSetting::Enable(UINT id, bool on) {
    // An ID without a control in the template is skipped silently.
    if (CWnd* c = GetDlgItem(static_cast<int>(id))) c->EnableWindow(on);
}

bool D_InitialSetting::PloxKind() const {
    if (m_nLink < 0 || m_nID < 0) return false;
    const tmodule& m = G_Module[m_nLink][m_nID];
    const int family = Family(m);
    // 255 is compared with the whole style, because Family would turn it into 127 and it would
    // match none of the families. Style 0x89 passes as family 9.
    return m.I_Style == 255 || family == 8 || family == 9 || family == 11;
}

// The position is bounded by G_LinkList; a link that is not online is not taken.
void D_InitialSetting::OnComPortChange() {
    const int position = Selected(IDC_COM);
    if (position < 0 || position >= std::clamp(G_LinkCount, 0, kLinkSlots)) return;
    const int link = G_LinkList[position];
    CComboBox* ids = Control<CComboBox>(IDC_ID);
    ids->ResetContent();
    if (!Online(link)) return;
    m_nLink = link;
    char text[16];
    for (int k = 0; k < std::clamp(G_FoundCount[link], 0, kModuleIDs); ++k) {
        // IDs are shown counted from 1: a stored 0 reads "01" and a stored 11 reads "12".
        // OnIdChange goes by the list position, not by this text.
        std::snprintf(text, sizeof text, "%.2d", G_FoundID[link][k] + 1);
        ids->AddString(text);
    }
    if (ids->GetCount() == 0) return;
    ids->SetCurSel(0);
    OnIdChange();
}

void D_InitialSetting::OnIdChange() {
    const int position = Selected(IDC_ID);
    // List positions run parallel to G_FoundID of the link, so the count that filled the list also
    // bounds the lookup.
    if (m_nLink < 0 || position < 0 || position >= std::clamp(G_FoundCount[m_nLink], 0, kModuleIDs)) return;
    const int id = G_FoundID[m_nLink][position];
    // The stored ID is checked before it is kept, since m_nID later indexes G_Module with only a
    // test for negative values.
    if (id < 0 || id >= kModuleIDs) return;
    m_nID = id;
    ModuleChanged();
}

void D_InitialSetting::FillResolutions() {
    CComboBox* list = Control<CComboBox>(IDC_RESOLUTION);
    list->ResetContent();
    if (m_nLink < 0 || m_nID < 0) return;
    const tmodule& m = G_Module[m_nLink][m_nID];
    const int mode = m.B_OutputMode[0];
    if (PloxKind()) {
        for (int i = 0; i < kPloxItems; ++i)
            list->AddString(G_ResolutionName[i]);
        // G_ModeNameIndex turns a mode into a list position, the reverse of G_NameToModeIndex in
        // OnResolutionChange. A mode outside 0 to 64 leaves nothing selected.
        list->SetCurSel(mode >= 0 && mode < 65 ? G_ModeNameIndex[mode] : -1);
        return;
    }
    // Family 12 alone is also offered the third item, 1600x1200.
    const int items = Family(m) == 12 ? 3 : 2;
    for (int i = 0; i < items; ++i)
        list->AddString(kLumboItems[i]);
    list->SetCurSel(PositionOf(G_OutputResolutionChoice, 3, mode));
}

void D_InitialSetting::ModuleChanged() {
    // In all-resolution mode the list is left alone; OnAllResolution refills it for the current
    // module when that mode ends.
    if (!m_bAllResolution) FillResolutions();
    if (!m_bAllStandard && m_nLink >= 0 && m_nID >= 0)
        Control<CComboBox>(IDC_STANDARD)
            ->SetCurSel(std::clamp(G_Module[m_nLink][m_nID].B_VideoStandard[0], 0, 1));
}

void D_InitialSetting::OnResolutionChange() {
    const int sel = Selected(IDC_RESOLUTION);
    if (m_nLink < 0 || m_nID < 0 || sel < 0) return;
    const bool plox = PloxKind();
    // The bound follows the table about to be indexed: 17 names for the one kind, three choices
    // for the other.
    if (sel >= (plox ? kPloxItems : 3)) return;
    const int mode = plox ? G_NameToModeIndex[sel] : G_OutputResolutionChoice[sel];
    if (mode < 0 || mode >= kOutputModeCount) return;
    tmodule& m = G_Module[m_nLink][m_nID];
    // Mode, size and aspect are set together from the same mode number, so that they always agree.
    // Only element 0 of each array is changed.
    m.B_OutputMode[0] = mode;
    m.B_OutputSize[0] = G_OutputModeSize[mode];
    m.B_OutputAspect[0] = G_OutputModeAspect[mode];
}

void D_InitialSetting::OnStandardChange() {
    const int sel = Selected(IDC_STANDARD);
    if (m_nLink >= 0 && m_nID >= 0 && sel >= 0) G_Module[m_nLink][m_nID].B_VideoStandard[0] = sel;
}

void D_InitialSetting::OnLumboAllChange() {
    const int sel = Selected(IDC_LUMBO_ALL);
    if (sel < 0 || sel >= 3) return;
    // The member holds the mode number, but the INI holds the list position: the third item writes
    // "2" while the member gets G_OutputResolutionChoice[2].
    m_nLumboChoice = G_OutputResolutionChoice[sel];
    WritePrivateProfileString("AllDVI", "S_AllLumbo_IniSel", std::to_string(sel).c_str(),
                              G_InitialDataIni.c_str());
}

void D_InitialSetting::OnPloxAllChange() {
    const int sel = Selected(IDC_PLOX_ALL);
    if (sel < 0 || sel >= kPloxItems) return;
    // Here too the mode is kept and the position is written; ApplyModes searches the table to get
    // the position back.
    m_nPloxChoice = G_NameToModeIndex[sel];
    WritePrivateProfileString("AllDVI", "S_AllPLOX_IniSel", std::to_string(sel).c_str(),
                              G_InitialDataIni.c_str());
}

void D_InitialSetting::OnAllResolution() {
    m_bAllResolution = !m_bAllResolution;
    if (!m_bAllResolution) FillResolutions();
    ApplyModes();
}

void D_InitialSetting::OnAllStandard() {
    m_bAllStandard = !m_bAllStandard;
    ApplyModes();
}

void D_InitialSetting::OnUseSavedData() {
    m_bUseSaved = !m_bUseSaved;
    if (m_bUseSaved) {
        for (const UINT id : kAllControls)
            Enable(id, false);
        return;
    }
    // ApplyModes does not touch these two switches, so they are enabled here before it works out
    // the rest from the flags.
    Enable(IDC_ALL_RESOLUTION, true);
    Enable(IDC_ALL_STANDARD, true);
    ApplyModes();
}

// The controls that the two all-modes imply; the kind lists show the kept choices.
void D_InitialSetting::ApplyModes() {
    Enable(IDC_LUMBO_ALL, m_bAllResolution && G_HasLumboModules);
    Enable(IDC_PLOX_ALL, m_bAllResolution && G_HasPloxModules);
    Enable(IDC_RESOLUTION, !m_bAllResolution);
    if (m_bAllResolution) {
        // The kept mode is turned back into a list position; a mode not in the table gives -1 and
        // clears the selection.
        Control<CComboBox>(IDC_LUMBO_ALL)->SetCurSel(PositionOf(G_OutputResolutionChoice, 3, m_nLumboChoice));
        Control<CComboBox>(IDC_PLOX_ALL)->SetCurSel(PositionOf(G_NameToModeIndex, kPloxItems, m_nPloxChoice));
    }
    Enable(IDC_NTSC, m_bAllStandard);
    Enable(IDC_PAL, m_bAllStandard);
    Enable(IDC_STANDARD, !m_bAllStandard);
    // With both all-modes on, nothing is left to set per module, so the link and ID lists are
    // disabled. With one on, they still serve the other setting.
    const bool both = m_bAllResolution && m_bAllStandard;
    Enable(IDC_COM, !both);
    Enable(IDC_ID, !both);
}
