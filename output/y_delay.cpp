// The Y delay dialog: the images' signal types, the groups they name and the delay of each group.
#include "output/y_delay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controlwnd/signal_type_text.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "platform/ddx.h"
#include "platform/scroll_position.h"

namespace {

// The index is the group number, the same one that SignalTypeGroup returns, m_Listed stores and
// B_YDelay is indexed by, so the order here must not change.
constexpr const char* kGroupNames[D_YDelay::kGroups] = {"NTSC/SDI", "PAL/SDI", "HD"};
// Scroll steps and upper limit. 255 is the largest value the BYTE table can hold, so the cast in
// Send loses nothing.
constexpr int kLine = 1, kPage = 4, kMaxDelay = 255;

} // namespace

D_YDelay::D_YDelay(CWnd* parent) : CDialog(IDD, parent) {}

void D_YDelay::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDCANCEL, m_Cancel);
    DDX_Control(pDX, IDC_GROUP, m_Group);
    DDX_Control(pDX, IDC_SIGNALS, m_Signals);
    DDX_Control(pDX, IDC_DEFAULT, m_Default);
    DDX_Control(pDX, IDC_VALUE, m_Value);
    DDX_Control(pDX, IDC_BAR, m_Bar);
}

const MessageMap* D_YDelay::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_YDelay::OnHScroll>(),
                                    OnCommand<&D_YDelay::OnSelchangeGroup>(IDC_GROUP, CBN_SELCHANGE),
                                    OnCommand<&D_YDelay::OnDefault>(IDC_DEFAULT),
                                    OnCommand<&D_YDelay::OnDefaultAll>(IDC_DEFAULT_ALL),
                                }};
    return &map;
}

// Relies on the two indexes that OnInitDialog clamps, so it must not be used before they are set.
tmodule& D_YDelay::Module() const {
    return G_Module[m_nLink][m_nID];
}

BOOL D_YDelay::OnInitDialog() {
    CDialog::OnInitDialog();
    // The link and module are copied once at opening, so a later change of the global selection
    // does not redirect an open dialog. The clamp keeps both inside G_Module.
    m_nLink = std::clamp(G_V.G_nCom, 0, kLinkSlots - 1);
    m_nID = std::clamp(G_V.G_nID, 0, kModuleIDs - 1);
    // The duplicate search below covers all kGroups slots, so unused slots must hold a value that
    // matches no group.
    std::fill(std::begin(m_Listed), std::end(m_Listed), BYTE(kNotListed));
    m_ListedCount = 0;
    m_Selected = 0;
    m_DefaultAllSent = false;
    tmodule& m = Module();
    // Taken before any control can send a delay; OnCancel copies the same number of bytes back.
    std::memcpy(m_Backup, m.B_YDelay, sizeof m_Backup);

    BYTE types[4] = {};
    if (G_ZOLNet[m_nLink].RUV_Check_SignalType(m_nID, types, 0)) {
        const char* names[4] = {"Null", "Null", "Null", "Null"};
        for (int i = 0; i < 4 && i < m.B_ImageCount[0]; ++i) {
            names[i] = SignalTypeName(types[i]);
            const int group = SignalTypeGroup(types[i]);
            // Skips types without a group and groups already listed. Image groups 2, 0, 2, -1 give
            // the entries "HD" and "NTSC/SDI", with m_Listed starting 2, 0 and a count of 2. Combo
            // position k must stand for m_Listed[k], so the combo has to keep the order of
            // insertion.
            if (group < 0 || std::find(m_Listed, m_Listed + kGroups, group) != m_Listed + kGroups) continue;
            m_Group.AddString(kGroupNames[group]);
            m_Listed[m_ListedCount++] = BYTE(group);
        }
        char text[128];
        std::snprintf(text, sizeof text, "Image1:%15s\nImage2:%15s\nImage3:%15s\nImage4:%15s", names[0],
                      names[1], names[2], names[3]);
        m_Text = text;
        m_Signals.SetWindowText(m_Text);
        m_Group.SetCurSel(0);
    }
    // Reached with an empty list when the signal check fails or no image names a group. "Default
    // All" is left enabled, and its handler copes with an empty list.
    if (m_ListedCount == 0) {
        m_Bar.EnableWindow(FALSE);
        m_Value.EnableWindow(FALSE);
        m_Group.EnableWindow(FALSE);
        m_Cancel.EnableWindow(FALSE);
        m_Default.EnableWindow(FALSE);
        return TRUE;
    }
    // The range has to come before Show, because a scroll bar cuts a position to its current
    // range.
    m_Bar.SetScrollRange(0, kMaxDelay, TRUE);
    Show(m.B_YDelay[SelectedGroup()]);
    return TRUE;
}

// Changes the screen only and sends nothing. The remembered value lets OnHScroll recognise a
// position that is already shown.
void D_YDelay::Show(int value) {
    m_Remembered = value;
    m_Bar.SetScrollPos(value, TRUE);
    m_Value.SetWindowText(CFormat("%d", value));
}

// Keeps the table and the module in step; callers pass a value from 0 to 255.
void D_YDelay::Send(int group, int value) {
    Module().B_YDelay[group] = BYTE(value);
    G_ZOLNet[m_nLink].RUV_YDelay(m_nID, group, value);
}

void D_YDelay::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    // The bar pointer is null for a window's own scroll bar, and other controls may scroll too.
    if (!bar || bar->GetSafeHwnd() != m_Bar.GetSafeHwnd() || m_ListedCount == 0) return;
    const int p = ScrollPosition(code, int(pos), m_Bar.GetScrollPos(), kLine, kPage, 0, kMaxDelay);
    m_Bar.SetScrollPos(p, TRUE);
    // Scroll messages also arrive without movement, such as the one that ends a drag; these must
    // not send the delay again.
    if (p == m_Remembered) return;
    Show(p);
    Send(SelectedGroup(), p);
}

void D_YDelay::OnSelchangeGroup() {
    // GetCurSel gives -1 without a selection, which becomes entry 0; the inner max keeps the upper
    // bound valid for an empty list.
    m_Selected = BYTE(std::clamp(m_Group.GetCurSel(), 0, std::max(0, m_ListedCount - 1)));
    Show(Module().B_YDelay[SelectedGroup()]);
}

void D_YDelay::OnDefault() {
    if (m_ListedCount == 0) return;
    Send(SelectedGroup(), kDefaultDelay);
    Show(kDefaultDelay);
}

void D_YDelay::OnDefaultAll() {
    // Covers the groups no image uses as well, which is why the flag is set for OnCancel.
    for (int group = 0; group < kGroups; ++group)
        Send(group, kDefaultDelay);
    m_DefaultAllSent = true;
    if (m_ListedCount > 0) Show(Module().B_YDelay[SelectedGroup()]);
}

// The opening table back, and to the module every group sent since: the listed ones in list order,
// then those only "Default All" reached.
void D_YDelay::OnCancel() {
    tmodule& m = Module();
    // The table goes back first because the sends below read their values from it.
    std::memcpy(m.B_YDelay, m_Backup, sizeof m_Backup);
    for (int k = 0; k < m_ListedCount; ++k)
        G_ZOLNet[m_nLink].RUV_YDelay(m_nID, m_Listed[k], m.B_YDelay[m_Listed[k]]);
    // With only group 2 listed, the loop above sends 2 and this one sends 0 and 1. Without
    // "Default All" those two were not changed here and need no message.
    if (m_DefaultAllSent)
        for (int group = 0; group < kGroups; ++group)
            if (std::find(m_Listed, m_Listed + m_ListedCount, group) == m_Listed + m_ListedCount)
                G_ZOLNet[m_nLink].RUV_YDelay(m_nID, group, m.B_YDelay[group]);
    CDialog::OnCancel();
}
