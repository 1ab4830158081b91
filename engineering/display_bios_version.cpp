// The BIOS version list.
#include "engineering/display_bios_version.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controlwnd/control_wnd.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "startup/detection_state.h"

namespace {

// Fills a two-column list with a row per found module on the online links and, in network mode,
// adds the HYD entries of the connected module. Module texts come from the module table in memory,
// while the HYD entries are requested over the link. One row counter runs through both parts, so
// the HYD rows follow the module rows. Place lays out the list and buttons, first at opening and
// then on size changes.
constexpr int kHYDBuffer = 512;
constexpr int kHYDEntry = 21;
// The first byte holds the entry count, hence the minus one: 511 / 21 gives 24 entries, which end
// at byte 505 of 512.
constexpr int kHYDMax = (kHYDBuffer - 1) / kHYDEntry; // entries the buffer holds

bool NetworkMode() {
    return G_CommMode == 1 || G_CommMode == 2;
}

} // namespace

D_DisplayBIOSVersion::D_DisplayBIOSVersion(CWnd* parent) : CDialog(IDD, parent) {}

const MessageMap* D_DisplayBIOSVersion::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_SIZE, &D_DisplayBIOSVersion::OnSize>(),
                                    OnCommand<&D_DisplayBIOSVersion::OnExport>(1784),
                                }};
    return &map;
}

BOOL D_DisplayBIOSVersion::OnInitDialog() {
    CDialog::OnInitDialog();
    m_List = Control<CListCtrl>(1124);
    const int link = G_V.G_nCom, id = G_V.G_nID;
    // The range checks must come before the table access, because link and id are used as its
    // indexes.
    const bool wide = link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs &&
                      G_Module[link][id].I_Style == 17 && (G_ProductMode == 1 || G_ProductMode == 2);
    m_List->InsertColumn(0, "Module Site", 0, NetworkMode() ? 140 : 100);
    m_List->InsertColumn(1, "BIOS Version", 0, wide ? 1100 : 1450);
    int row = 0;
    for (int k = 1; k <= G_LinkCount && k < kLinkSlots; ++k) {
        if (!G_ZOLNet[k].IsOnline()) continue;
        for (int i = 0; i < G_FoundCount[k] && i < kModuleIDs; ++i) {
            const int n = G_FoundID[k][i];
            // Found IDs index the module table, so one out of range is skipped; the site text
            // shows them counted from 1.
            if (n < 0 || n >= kModuleIDs) continue;
            char site[96];
            if (NetworkMode())
                std::snprintf(site, sizeof site, "IP:%s ID:%d", G_LinkAddressText[k].c_str(), n + 1);
            else
                std::snprintf(site, sizeof site, "COM%d ID%d", k, n + 1);
            const std::string& text = G_Module[k][n].B_BIOSText;
            m_List->InsertItem(row, site);
            // A text under three characters counts as no version, and simulation mode replaces
            // every module's text.
            m_List->SetItemText(row, 1,
                                text.size() < 3 || G_SimulationMode ? "Not Available for this Model" : text);
            ++row;
        }
    }
    if (NetworkMode()) AddHYDRows(row);
    RECT client;
    GetClientRect(&client);
    if (G_ScreenWidth > 0 && G_ScreenWidth < client.Width())
        MoveWindow(0, 0, G_ScreenWidth, client.Height() + 20);
    GetClientRect(&client);
    Place(client.Width(), client.Height());
    BringWindowToTop();
    // Set last, so that a size message arriving earlier cannot reach Place before m_List is
    // assigned.
    m_bInitialized = 1;
    return TRUE;
}

// The connected ZOL-8000 of sub-type 0-7 with a HYD board: its HYD list, one row per entry.
void D_DisplayBIOSVersion::AddHYDRows(int& row) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return;
    const int c = G_ConnectToPcID[link];
    if (c < 0 || c >= kModuleIDs) return;
    const tmodule& m = G_Module[link][c];
    if (m.I_Style != 17 || m.AudioStateBit7 != 1 || m.B_SubType >= 8) return;
    char buffer[kHYDBuffer] = {};
    if (G_ZOLNet[link].RUV_8000_Parameter(c, 0, 1, static_cast<char>(251), 0, 15, buffer, 0) != 1) return;
    // The count byte is read as unsigned, up to 255, and capped at 24 so that no entry is read
    // past the buffer.
    const int count = std::min<int>(static_cast<unsigned char>(buffer[0]), kHYDMax);
    for (int j = 0; j < count; ++j) {
        const char* entry = buffer + 1 + kHYDEntry * j;
        char site[32];
        std::snprintf(site, sizeof site, "HYD ID:%d", static_cast<unsigned char>(entry[0]) + 1);
        m_List->InsertItem(row, site);
        // Byte 0 of an entry is the ID and the other 20 are text, which may fill the field without
        // a terminating zero; strnlen stops there.
        m_List->SetItemText(row, 1, std::string(entry + 1, strnlen(entry + 1, 20)));
        ++row;
    }
}

void D_DisplayBIOSVersion::Place(int cx, int cy) {
    RECT r;
    m_List->GetWindowRect(&r);
    // The list keeps its top left corner, but GetWindowRect gives screen coordinates and
    // MoveWindow needs the parent's.
    ScreenToClient(&r);
    m_List->MoveWindow(r.left, r.top, cx - 20, cy - 50);
    const struct { int id, x; } buttons[] = {{IDOK, cx - 150}, {IDCANCEL, cx - 80}, {1784, 10}};
    for (const auto& b : buttons) {
        CWnd* w = GetDlgItem(b.id);
        if (!w) continue;
        RECT br;
        w->GetWindowRect(&br);
        w->MoveWindow(b.x, cy - 25, br.Width(), br.Height());
        w->RedrawWindow();
    }
}

void D_DisplayBIOSVersion::OnSize(UINT, int cx, int cy) {
    Default();
    if (m_bInitialized) Place(cx, cy);
}

void D_DisplayBIOSVersion::OnExport() {
    if (G_pControlWnd) G_pControlWnd->OnExportAllFWHWInfo();
}
