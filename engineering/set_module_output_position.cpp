// The modules whose output goes to the display: Add and Remove by the chosen link and found module,
// Clear, and the list of the marked modules per link.
#include "engineering/set_module_output_position.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "platform/ddx.h"
#include "platform/input.h"
#include "startup/detection_state.h"

namespace {

// Edits G_ModuleOutputPosition, which holds one value per link and module ID, through two combo
// boxes and a list. The combos yield positions, not IDs: Mark turns m_nCom into a link through
// G_LinkList and m_nID into a module through that link's row of G_FoundID, then writes the table
// at once. The ID combo depends on the link combo and is refilled when the link changes.
// RefreshList rebuilds the list from the table after a mark.
constexpr UINT kCursorBusy = 186;

bool IPMode() {
    return G_CommMode == 1 || G_CommMode == 2;
}

// The stored count is bounded here, so a negative or oversized value cannot carry the loops past
// kLinkSlots positions.
int LinkCount() {
    return std::clamp(G_LinkCount, 0, kLinkSlots);
}

// The link at a position of G_LinkList; -1 outside the list or the tables.
int LinkAt(int position) {
    if (position < 0 || position >= LinkCount()) return -1;
    const int link = G_LinkList[position];
    return link >= 0 && link < 11 ? link : -1;
}

// The link indexes the tables unchecked; callers pass a LinkAt result they have already tested for
// -1.
int FoundCount(int link) {
    return std::clamp(G_FoundCount[link], 0, kModuleIDs);
}

std::string LinkLabel(int link) {
    char text[40];
    if (IPMode()) {
        const DWORD ip = link < 15 ? G_LinkIP[link] : 0;
        std::snprintf(text, sizeof text, "IP %d.%d.%d.%d", int(ip >> 24), int((ip >> 16) & 0xFF),
                      int((ip >> 8) & 0xFF), int(ip & 0xFF));
    } else {
        std::snprintf(text, sizeof text, "COM : %d", link);
    }
    return text;
}

} // namespace

const MessageMap* D_SetModuleOutputPosition::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnCommand<&D_SetModuleOutputPosition::OnClear>(IDC_CLEAR),
            OnCommand<&D_SetModuleOutputPosition::OnAdd>(IDC_ADD),
            OnCommand<&D_SetModuleOutputPosition::OnRemove>(IDC_REMOVE),
            OnCommand<&D_SetModuleOutputPosition::OnComChange>(IDC_COM, CBN_SELCHANGE),
        }};
    return &map;
}

void D_SetModuleOutputPosition::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_List);
    DDX_CBIndex(pDX, IDC_COM, m_nCom);
    DDX_CBIndex(pDX, IDC_ID, m_nID);
}

// The lists as the panel's link and module choices show them: the links of G_LinkList, the found
// modules of the chosen link; the columns once.
BOOL D_SetModuleOutputPosition::OnInitDialog() {
    CDialog::OnInitDialog();
    if (IPMode())
        m_List.InsertColumn(0, "IP", 0, 110);
    else
        m_List.InsertColumn(0, "COM", 0, 60);
    m_List.InsertColumn(1, "ID", 0, 1100);
    CComboBox* com = Control<CComboBox>(IDC_COM);
    for (int k = 0; k < LinkCount(); ++k)
        if (const int link = LinkAt(k); link >= 0) com->AddString(LinkLabel(link));
    com->SetCurSel(com->GetCount() > 0 ? 0 : -1);
    // SetCurSel sends no CBN_SELCHANGE, so the module choice has to be filled by hand for the
    // first link.
    FillIDs();
    RefreshList();
    return TRUE;
}

void D_SetModuleOutputPosition::OnComChange() {
    FillIDs();
}

void D_SetModuleOutputPosition::FillIDs() {
    CComboBox* ids = Control<CComboBox>(IDC_ID);
    ids->ResetContent();
    // Reads the combo itself rather than m_nCom, which is current only after UpdateData(TRUE).
    const int link = LinkAt(Control<CComboBox>(IDC_COM)->GetCurSel());
    if (link < 0) return;
    // Module IDs are stored from 0 and shown from 1: a found ID of 4 appears as "5".
    for (int k = 0; k < FoundCount(link); ++k)
        ids->AddString(std::to_string(G_FoundID[link][k] + 1));
    ids->SetCurSel(ids->GetCount() > 0 ? 0 : -1);
}

// Both positions are bounded by the lists they index; an empty list changes nothing.
void D_SetModuleOutputPosition::Mark(int value) {
    UpdateData(TRUE);
    const int link = LinkAt(m_nCom);
    if (link < 0 || m_nID < 0 || m_nID >= FoundCount(link)) return;
    // With found IDs 0 and 4, position 1 stands for module ID 4.
    const int id = G_FoundID[link][m_nID];
    if (id < 0 || id >= kModuleIDs) return;
    G_ModuleOutputPosition[link][id] = value;
    RefreshList();
}

void D_SetModuleOutputPosition::OnClear() {
    m_List.DeleteAllItems();
    // Covers the whole table, including links and modules that the combos do not offer.
    for (auto& row : G_ModuleOutputPosition)
        for (int& entry : row)
            entry = 0;
}

void D_SetModuleOutputPosition::RefreshList() {
    m_List.DeleteAllItems();
    SetCursor(LoadAppCursor(kCursorBusy));
    int row = 0;
    for (int k = 0; k < LinkCount(); ++k) {
        const int link = LinkAt(k);
        if (link < 0) continue;
        std::string text;
        for (int f = 0; f < FoundCount(link); ++f) {
            const int id = G_FoundID[link][f];
            // Just the value 1 counts as marked. A marked module that is not among the found ones
            // stays in the table but is not listed.
            if (id < 0 || id >= kModuleIDs || G_ModuleOutputPosition[link][id] != 1) continue;
            // The low seven bits select the family name, so 0x85 gives 5; families from 21 up get
            // empty brackets.
            const int family = G_Module[link][id].I_Style & 0x7F;
            text += " ID:" + std::to_string(id + 1) + " (" + (family < 21 ? G_ModuleFamilyName[family] : "") +
                    ") # ";
        }
        if (text.empty()) continue;
        m_List.InsertItem(row, LinkLabel(link));
        m_List.SetItemText(row, 1, text);
        // Rows are counted apart from k, because links without a marked module take no row.
        ++row;
    }
    UpdateData(TRUE);
}
