// The Set Output Mode dialog's active-start offsets: the pair of a mode, the live scroll bars,
// Default, All Default, and Cancel, which puts back what the modules had at opening.
#include <algorithm>
#include <cstring>

#include "controlwnd/group_walk.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "output/set_output_mode.h"
#include "platform/c_number_text.h"
#include "platform/input.h"
#include "platform/scroll_position.h"

namespace {

constexpr UINT kBusyCursor = 186;

// The cursor is not put back in code: Windows sets the normal one when the mouse next moves over a
// window.
void BusyCursor() {
    SetCursor(LoadAppCursor(kBusyCursor));
}

} // namespace

// Returns a pointer into the module's own table, so writing through it changes the table. Each
// slot is two signed bytes, X then Y, and the second bank follows kActiveStartPairs slots later:
// with m_AltBank 1, code 3 lies at byte (kActiveStartPairs + 3) * 2.
signed char* D_SetOutputMode::ActiveStartPair(tmodule& m, int mode) const {
    if (mode < 0 || mode >= kOutputModeCount) return nullptr;
    const int code = G_OutputModeCode[mode];
    if (code < 0 || code >= kActiveStartPairs) return nullptr;
    return reinterpret_cast<signed char*>(m.B_CustomOutputModes) + (m_AltBank * kActiveStartPairs + code) * 2;
}

void D_SetOutputMode::ForEachGatedMember(const std::function<void(int id, tmodule& member)>& visit) const {
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int) {
        // Members on other links are skipped: the visitors send through m_nLink's object and use
        // m_SavedActiveStart by ID alone, so equal IDs on two links would collide.
        if (link != m_nLink) return;
        tmodule& member = G_Module[link][id];
        if (OstrellMemberGate(member.I_Style, member.B_SubType, ModuleBIOSDate(link, id))) visit(id, member);
    });
}

// After a rate or mode change: the offsets of the chosen mode, editable only for the opening mode.
void D_SetOutputMode::RefreshActiveStart() {
    tmodule& m = Module();
    // Below the gate the offset controls stay as OnInitDialog left them.
    if (!OstrellMemberGate(m.I_Style, m.B_SubType, Firmware())) return;
    const signed char* pair = ActiveStartPair(m, m_Mode);
    ShowOffsets(pair ? pair[0] : 0, pair ? pair[1] : 0);
    const BOOL editable = m_OffsetsOffered && pair && m_Mode == m_OrigMode;
    EnableOffsets(editable, editable);
}

void D_SetOutputMode::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    const HWND hwnd = bar ? bar->GetSafeHwnd() : nullptr;
    const bool isX = hwnd && hwnd == m_XBar.GetSafeHwnd();
    if (!isX && !(hwnd && hwnd == m_YBar.GetSafeHwnd())) return;
    BusyCursor();
    CScrollBar& b = isX ? m_XBar : m_YBar;
    int lower = 0, upper = 0;
    b.GetScrollRange(&lower, &upper);
    const int current = b.GetScrollPos();
    // Windows delivers the thumb position in 16 bits, so the cast through short restores the sign:
    // 0xFFF6 becomes -10. X moves in steps of 2 to stay even.
    int p = ScrollPosition(code, static_cast<int>(static_cast<short>(pos)), current, isX ? 2 : 1, 4, lower,
                           upper);
    // Set even if nothing is written below; Cancel then merely puts back unchanged values.
    m_OffsetChanged = 1;
    const signed char* own = ActiveStartPair(Module(), m_Mode);
    if (!own) return;
    // At the stored value only the thumb is put back, and nothing is sent.
    if (p == own[isX ? 0 : 1]) {
        b.SetScrollPos(p);
        return;
    }
    // Odd X values move toward zero, because % keeps the sign: 7 becomes 6 and -5 becomes -4.
    if (isX) p -= p % 2;
    b.SetScrollPos(p);
    SetDlgItemText(isX ? IDC_X_TEXT : IDC_Y_TEXT, CFormat("%d", p));
    ForEachGatedMember([&](int id, tmodule& member) {
        signed char* pair = ActiveStartPair(member, m_Mode);
        if (!pair) return;
        // Both halves of the pair are sent at each move, so the axis that did not move goes out
        // with that member's own stored value.
        pair[isX ? 0 : 1] = static_cast<signed char>(p);
        G_ZOLNet[m_nLink].PLOX_Ali_ActiveStart(id, pair[0], pair[1]);
    });
}

// Default zeroes just the current mode's pair, All Default the whole table of each gated member.
// Either way the modules are sent a single 0, 0, and the saved copy is untouched, so Cancel can
// still undo it.
void D_SetOutputMode::ResetOffsets(bool wholeTable) {
    BusyCursor();
    ShowOffsets(0, 0);
    ForEachGatedMember([&](int id, tmodule& member) {
        m_OffsetChanged = 1;
        if (wholeTable) std::memset(member.B_CustomOutputModes, 0, sizeof member.B_CustomOutputModes);
        if (signed char* pair = ActiveStartPair(member, m_Mode)) pair[0] = pair[1] = 0;
        G_ZOLNet[m_nLink].PLOX_Ali_ActiveStart(id, 0, 0);
    });
}

void D_SetOutputMode::OnDefault() {
    ResetOffsets(false);
}

void D_SetOutputMode::OnAllDefault() {
    ResetOffsets(true);
}

void D_SetOutputMode::OnCancel() {
    if (m_OffsetChanged == 1) {
        ForEachGatedMember([&](int id, tmodule& member) {
            // The table is restored before the pair is read from it, so the module receives its
            // opening offsets. The pair is that of m_OrigMode, since the mode picked in the dialog
            // is dropped on Cancel.
            std::memcpy(member.B_CustomOutputModes, m_SavedActiveStart[id],
                        sizeof member.B_CustomOutputModes);
            if (const signed char* pair = ActiveStartPair(member, m_OrigMode))
                G_ZOLNet[m_nLink].PLOX_Ali_ActiveStart(id, pair[0], pair[1]);
        });
    }
    if (m_OpenMode >= 51 && m_OpenMode <= 60) Module().B_OutputMode[Sid()] = m_OpenMode;
    m_OffsetChanged = 0;
    CDialog::OnCancel();
}
