// The TEQ Setting dialog's OK and Cancel: the working groups placed by firmware class, written into the
// output's meter windows (made and destroyed as groups came and went), the unused labels and meters
// switched off, and the module brought up to date; Cancel after an Update puts the opening state back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/teq_setting_dialog.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "platform/c_number_text.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"
#include "teq_setting_ids.h"

using namespace teq_setting;

namespace {

// Moves the dialog's working groups into the output's windows in G_pTEQMeterWnd and on to the
// module. OK and Update place the meters, copy the alarm values, drop empty groups, switch off
// labels and call WriteWindows; Cancel restores the undo copies and joins at the dropping step.
// Each reads the window count L before anything changes, since later steps use it to tell new
// groups from old and to find windows to destroy. Header, labels and meters are edited in working
// copies and reach the windows only in WriteWindows.
constexpr UINT kWaitCursor = 186;
constexpr int kLatestOneOutput = 1; // WriteLatestPreset: the sub-ID alone, rebuilt first

// The kind bits of a slot's item: 0 for a level meter, 2 for the second kind; a phase item keeps its.
void SetKindBits(teq::tmeter& item, BYTE slotKind) {
    if (slotKind == kSlotPhase) return;
    // Only the low three bits are replaced, so the on bit 0x80 and the rest of the control byte
    // survive.
    item.control =
        static_cast<BYTE>((item.control & ~7) | (slotKind == kSlotSecond ? kItemSecond : kItemLevel));
}

void Trace(const std::string& line) {
    TraceDataEx(0, line.c_str(), 0, nullptr, 0);
}

} // namespace

// The count comes from the header in the group-0 window and not from the working copy, so it tells
// how many groups were last written. No window counts as 0.
int D_TEQSetting::WindowGroupCount() const {
    const AnalogMeterWindow* w = G_pTEQMeterWnd[m_Com][m_ID][m_SID][0].get();
    return w ? std::clamp<int>(TEQHeader(w->m_PresetHeader.data()).GroupCount, 0, kGroups) : 0;
}

AnalogMeterWindow* D_TEQSetting::Window(int g) const {
    return G_pTEQMeterWnd[m_Com][m_ID][m_SID][g].get();
}

void D_TEQSetting::OnOK() {
    SetCursor(LoadAppCursor(kWaitCursor));
    const int L = WindowGroupCount();
    // A changed "hide meters" box counts as a change on the oldest firmware even after an Update,
    // since only OK writes that bit into the headers.
    if (OldestFirmware() && (IsDlgButtonChecked(kHideMeters) ? 1 : 0) != m_HideMetersFS) m_UpToDate = 0;
    // The all-width and all-scale boxes force a full pass too, whatever m_UpToDate says.
    if (!m_UpToDate || IsDlgButtonChecked(kAllWidth) || IsDlgButtonChecked(kAllScale)) {
        if (!NewFirmware()) {
            // Returning before EndDialog keeps the dialog open, with nothing placed or sent yet.
            if (!OldWidthsFit(kApplyOK)) return;
            PlaceOld(L, kApplyOK);
        } else {
            PlaceNew(L);
        }
        CopyAlarmValues(kApplyOK);
        const int N = DropEmptyGroups(L);
        SwitchOffUnusedLabels(N, kApplyOK);
        if (OldestFirmware() && m_FreeCount > 0) {
            for (int j = 0; j < m_FreeCount; ++j) {
                // Unused meters go out with the on bit clear and no width, so that the module
                // stops showing them.
                FreeItem(j).control &= 0x7F;
                FreeItem(j).W = 0;
            }
            G_ZOLNet[m_Com].TEQ_SetMeter_8000(m_ID, 0, std::min(m_FreeCount, kWindowItems), kTEQMeterSize,
                                              m_FreeMeters.data(), m_SID);
        }
        // Has to be set before WriteWindows, which copies m_Header into each window.
        Header().Tolmeter = m_Capacity - m_FreeCount;
        WriteWindows(N, L, kApplyOK);
        if (NewFirmware()) LoadLatest();
    }
    // Sent on every OK, even when the layout was already up to date and the block above was
    // skipped.
    if (NewFirmware()) SendOutputSettings();
    if (G_ProductMode != 2 && G_ProductMode != 3 && G_pControlWnd && G_pControlWnd->m_pModuleLayoutWnd)
        G_pControlWnd->m_pModuleLayoutWnd->SelectModule(m_Com, m_ID);
    EndDialog(IDOK);
}

void D_TEQSetting::OnCancel() {
    // Without an Update the module and the windows are still as they were at opening, so there is
    // nothing to put back.
    if (m_ModuleTouched) {
        // Counts the windows as the Update left them, so DropEmptyGroups also destroys those that
        // the Update made beyond the opening groups.
        const int L = WindowGroupCount();
        m_Header = m_UndoHeader;
        m_Labels = m_UndoLabels;
        std::copy(m_UndoMeters.begin(), m_UndoMeters.end(), m_Meters.begin());
        m_SlotKind = m_UndoSlotKind;
        m_FreeMeters = m_UndoFreeMeters;
        m_FreeCount = m_UndoFreeCount;
        const int N = DropEmptyGroups(L);
        SwitchOffUnusedLabels(N, kApplyCancel);
        if (OldestFirmware()) {
            // Comes before WriteWindows: every meter is switched off first, then the restored ones
            // are written.
            SwitchOffBoards();
            Header().Tolmeter = m_Capacity - m_FreeCount;
        }
        WriteWindows(N, L, kApplyCancel);
        if (NewFirmware()) LoadLatest();
    }
    EndDialog(IDCANCEL);
}

// Update: every group laid out by the older rule and sent, the dialog left open.
void D_TEQSetting::OnLayoutUpdate() {
    SetCursor(LoadAppCursor(kWaitCursor));
    // Checked before any position changes, so a refusal leaves the working groups as they were.
    if (!OldWidthsFit(kApplyUpdate)) return;
    const int L = WindowGroupCount();
    PlaceOld(L, kApplyUpdate);
    CopyAlarmValues(kApplyUpdate);
    // Taken before empty groups are dropped; the combo box is reselected below only if the count
    // fell.
    const int before = GroupCount();
    const int N = DropEmptyGroups(L);
    SwitchOffUnusedLabels(N, kApplyUpdate);
    if (m_FreeCount > 0) {
        for (int j = 0; j < m_FreeCount; ++j)
            FreeItem(j).control &= 0x7F;
        G_ZOLNet[m_Com].TEQ_SetMeter_8000(m_ID, 0, std::min(m_FreeCount, kWindowItems), kTEQMeterSize,
                                          m_FreeMeters.data(), m_SID);
    }
    Header().Tolmeter = m_Capacity - m_FreeCount;
    WriteWindows(N, L, kApplyUpdate);
    if (N < before) {
        m_GroupCombo.SetCurSel(m_CurGroup);
        OnSelectGroup();
    }
    // PlaceOld skips groups without these marks, so the next pass moves only groups changed after
    // this one.
    std::fill(std::begin(m_GroupEdited), std::end(m_GroupEdited), 0);
    std::fill(std::begin(m_GroupResized), std::end(m_GroupResized), 0);
    EnableDlgItem(kMeterUpdate, TRUE);
    m_UpToDate = 1;
    // From here on Cancel has something to undo, which is why its button is enabled as well.
    m_ModuleTouched = 1;
    EnableDlgItem(IDCANCEL, TRUE);
    // Later passes start each group at its own first meter instead of lining all of them up from
    // (0, 0).
    m_LayoutReset = 0;
    if (G_ProductMode != 2 && G_ProductMode != 3 && G_pControlWnd && G_pControlWnd->m_pModuleLayoutWnd)
        G_pControlWnd->m_pModuleLayoutWnd->SelectModule(m_Com, m_ID);
}

// With "Width": every group at the current group's pitch must fit the output (OK rounds the row to 8,
// Update to 16).
bool D_TEQSetting::OldWidthsFit(int mode) {
    if (!IsDlgButtonChecked(kAllWidth)) return true;
    const int P = m_Pitch[m_CurGroup];
    // Goes through all kGroups, not just those in use, and stops at the first that is too wide.
    for (int g = 0; g < kGroups; ++g) {
        const int w = GroupWidth(g, P, true);
        // A width of 100 rounds to 104 for OK and to 96 for Update, so the same groups can pass
        // one check and fail the other.
        const int rounded = mode == kApplyUpdate ? (w + 8) / 16 * 16 : (w + 4) / 8 * 8;
        if (Module().B_OutputSize[m_SID].width < rounded) {
            MessageBox(this, CFormat("Teq Group %d, Meters position surpass the monitor boundary!! ", g + 1),
                       "Error", MB_ICONHAND);
            return false;
        }
    }
    return true;
}

// Old firmware: the edited groups one after another from (0, 0) or from their own first meter, each
// meter pitch p apart with the gaps of its empty slots, rows a quarter of the output high.
void D_TEQSetting::PlaceOld(int L, int mode) {
    const bool all = IsDlgButtonChecked(kAllWidth);
    const int groups = GroupCount();
    if (all)
        for (int g = 0; g < groups; ++g)
            m_Pitch[g] = m_Pitch[m_CurGroup];
    const int W = Module().B_OutputSize[m_SID].width, H = Module().B_OutputSize[m_SID].height;
    int x = 0, y = 0;
    for (int g = 0; g < groups; ++g) {
        // A group that was not touched keeps its place and does not move x for those after it.
        if (!m_GroupEdited[g] && !m_GroupResized[g]) continue;
        const int p = m_Pitch[g];
        if (!m_LayoutReset) {
            // A group past L has no window to take a start from and begins at (0, 0).
            const AnalogMeterWindow* w = g < L ? Window(g) : nullptr;
            x = w ? int(TEQMeter(const_cast<BYTE*>(w->m_MeterInfo.data())).X) : 0;
            y = w ? int(TEQMeter(const_cast<BYTE*>(w->m_MeterInfo.data())).Y) : 0;
        }
        // Empty slots count between meters only: the first meter stands at x.
        int k = 0;
        bool placed = false;
        for (int s = 0; s < kSlots; ++s) {
            const BYTE kind = SlotKind(g, s);
            if (kind == kSlotEmpty) {
                if (placed) ++k;
                continue;
            }
            // A phase item keeps its position and, unlike an empty slot, does not count as a gap.
            if (kind == kSlotPhase) continue;
            placed = true;
            teq::tmeter& item = Item(g, s);
            SetKindBits(item, kind);
            // With p = 20 and x = 0 the first meter stands at 0, is 16 wide and moves x to 18. If
            // one slot is then empty, k is 1 and the next meter stands at 18 + 16 + 2 = 36, just
            // where it would be with that slot filled.
            item.X = k == 0 ? x : x + k * (p - 4) + 2;
            item.Y = y;
            item.W = p - 4;
            item.H = m_GroupHeight[g];
            // Moves x past the gap and the meter: in the same example 18 + 16 + 20 = 54, which is
            // 18 after the meter at 36.
            x += k == 0 ? p - 2 : k * (p - 4) + p;
            k = 0;
        }
        const int n = g + 1 < kGroups ? MeterCount(g + 1) : 0;
        // Looks ahead to the next group: if its meters, at this group's pitch, would reach the
        // right edge, it starts a new row a quarter of the height down.
        if (x + n * (p - 4) + 2 * n >= W) {
            x = 0;
            y += H / 4;
        }
        // If no full row is left, placing starts again at the top left. Otherwise x is rounded and
        // 8 is added as a gap between groups: 54 becomes 56 + 8 = 64 for OK and 48 + 8 = 56 for
        // Update.
        if (y + H / 4 > H)
            x = y = 0;
        else if (x != 0)
            x = mode == kApplyUpdate ? (x + 8) / 16 * 16 + 8 : (x + 4) / 8 * 8 + 8;
    }
    if (all)
        for (int g = 0; g < groups; ++g)
            m_Pitch[g] = m_Pitch[m_CurGroup];
    // A second pass over resized groups, or over all of them with "Width", spaces the meters again
    // from each group's first one. Only X, W and the kind bits change; row and height stay as the
    // first pass or the earlier layout left them.
    for (int g = 0; g < (all ? kGroups : groups); ++g) {
        if (!all && !m_GroupResized[g]) continue;
        const int p = m_Pitch[g];
        int first = -1, xx = 0, k = 0;
        for (int s = 0; s < kSlots; ++s) {
            const BYTE kind = SlotKind(g, s);
            if (kind == kSlotEmpty) {
                if (first >= 0) ++k;
                continue;
            }
            if (kind == kSlotPhase) continue;
            teq::tmeter& item = Item(g, s);
            if (first < 0) {
                first = s;
                // The first meter anchors the group: its own X is kept and the others follow from
                // it.
                xx = item.X;
            } else {
                item.X = k == 0 ? xx : xx + k * (p - 4) + 2;
            }
            item.W = p - 4;
            SetKindBits(item, kind);
            xx += k == 0 ? p - 2 : k * (p - 4) + p;
            k = 0;
        }
    }
}

// New firmware: each group's meters 16 pixels apart, kept inside the output; a group added since the
// opening at the top, after its left scale strip.
void D_TEQSetting::PlaceNew(int L) {
    const int W = Module().B_OutputSize[m_SID].width;
    for (int g = 0; g < GroupCount(); ++g) {
        teq::tlabel& label = Label(g);
        if (IsDlgButtonChecked(kAllScale)) {
            label.control =
                static_cast<BYTE>((label.control & ~0x0C) | (IsDlgButtonChecked(kLeftScale) ? 0x04 : 0) |
                                  (IsDlgButtonChecked(kRightScale) ? 0x08 : 0));
        }
        // Each scale strip that is switched on takes 16 pixels beside the meters.
        const int sl = (label.control & 0x04) ? 16 : 0, sr = (label.control & 0x08) ? 16 : 0;
        const int n = MeterCount(g);
        const AnalogMeterWindow* w = g < L ? Window(g) : nullptr;
        int base, Y0, H;
        if (w) {
            const teq::tmeter& first = TEQMeter(const_cast<BYTE*>(w->m_MeterInfo.data()));
            // X0 is the group's left edge including the left strip. A first meter at 100 with a
            // left strip gives X0 = 80 and base = 80 + 16 + 4 = 100, so a group that fits does not
            // move.
            int X0 = first.X - sl - 4;
            Y0 = first.Y;
            H = G_TEQMeterHeights[std::min(label.HeightByte & 0x0F, 13)] - G_TEQMeterTop - 4;
            // Pulls the group back from the right edge: on an output 1920 wide, four meters with
            // both strips need 96 pixels, so X0 = 1900 becomes 1824.
            if (X0 + 16 * n + sr + sl > W) X0 = W - 16 * n - sr - sl;
            // Applied after the right edge, so a group wider than the output starts at 0 and runs
            // over on the right.
            X0 = std::max(X0, 0);
            base = X0 + sl + 4;
            // Applies when slot 0 holds a phase item but the window's first meter does not have
            // both low control bits set; that meter's position is then not used.
            if (SlotKind(g, 0) == kSlotPhase && (first.control & 3) != 3) base = Y0 = 0;
        } else {
            base = sl;
            Y0 = G_TEQMeterTop;
            H = G_TEQMeterHeights[2] - G_TEQMeterTop + 4;
        }
        for (int s = 0; s < kSlots; ++s) {
            const BYTE kind = SlotKind(g, s);
            if (kind != kSlotLevel && kind != kSlotSecond) continue;
            teq::tmeter& item = Item(g, s);
            SetKindBits(item, kind);
            // The position follows the slot number and not a running count, so empty slots leave
            // holes: the meter in slot 3 stands at base + 48 even if slot 1 is empty.
            item.X = base + 16 * s;
            item.Y = Y0;
            item.W = 8;
            item.H = H;
        }
    }
}

// The alarm values of the current meter: to every level meter with "Audio Alarm" of all groups, then
// (OK) or else (Update) to the current group's with its own box.
void D_TEQSetting::CopyAlarmValues(int mode) {
    // With no current meter there are no values to copy, and the check boxes have no effect.
    if (m_CurSlot == kNoSlot || SlotKind(m_CurGroup, m_CurSlot) == kSlotEmpty) return;
    const teq::tmeter source = Item(m_CurGroup, m_CurSlot);
    const auto copy = [&](int from, int to) {
        for (int g = from; g < to; ++g)
            for (int s = 0; s < kSlots; ++s)
                if (SlotKind(g, s) == kSlotLevel) {
                    Item(g, s).MPHigh = source.MPHigh;
                    Item(g, s).MPLow = source.MPLow;
                    Item(g, s).ReactionCounter = source.ReactionCounter;
                }
    };
    const bool all = IsDlgButtonChecked(kAllAlarm);
    if (all) copy(0, GroupCount());
    if (IsDlgButtonChecked(kCurrentAlarm) && !(all && mode == kApplyUpdate)) copy(m_CurGroup, m_CurGroup + 1);
}

// Groups without meters leave, the later ones moving down; the windows of groups past the new count
// are destroyed, except the group-0 window, which the output always keeps. Returns the new count.
int D_TEQSetting::DropEmptyGroups(int L) {
    // Runs from the last group to the first, because removing one moves the later ones down; going
    // upwards would skip the group that moves into the gap.
    for (int g = GroupCount() - 1; g >= 0; --g) {
        if (LastMeterSlot(g) >= 0) continue;
        RemoveGroupData(g);
        // The current and pending group numbers follow the move: with group 3 current, removing
        // group 1 makes it 2.
        if (m_CurGroup > g) --m_CurGroup;
        if (m_NewGroupPending && m_NewGroup == g)
            m_NewGroupPending = 0;
        else if (m_NewGroupPending && m_NewGroup > g)
            --m_NewGroup;
    }
    const int N = GroupCount();
    // The current group stays one that exists.
    if (m_CurGroup >= N) m_CurGroup = std::max(N - 1, 0);
    auto& row = G_pTEQMeterWnd[m_Com][m_ID][m_SID];
    // With N = 2 and L = 4, windows 2 and 3 go. Starting at 1 at the lowest is what spares window
    // 0 when no group is left.
    for (int g = std::max(N, 1); g < std::max(L, N); ++g) {
        if (!row[g]) continue;
        // The label's on bit is cleared while the window still exists, before it is destroyed and
        // its table entry released.
        row[g]->m_LabelInfo[0] &= 0x7F;
        row[g]->DestroyWindow();
        row[g].reset();
    }
    return N;
}

// Labels "TEQ" for the LabelIDs no shown group uses: sent by Update, and by OK and Cancel (with
// byte 49 0x40) on the oldest firmware.
void D_TEQSetting::SwitchOffUnusedLabels(int N, int mode) {
    bool taken[kGroups] = {};
    for (int g = 0; g < N; ++g) {
        const teq::tlabel& label = Label(g);
        // Update counts each label that is switched on. OK and Cancel also want a level meter in
        // slot 0, or accept a phase item there even if the label is off.
        const bool shown = (label.control & 0x80) && (mode == kApplyUpdate || SlotKind(g, 0) == kSlotLevel);
        if ((shown || (mode != kApplyUpdate && SlotKind(g, 0) == kSlotPhase)) && label.LabelID < kGroups)
            taken[label.LabelID] = true;
    }
    std::vector<BYTE> labels;
    for (int id = 0; id < kGroups; ++id) {
        if (taken[id]) continue;
        // Zeroed, and the control byte then gets only the output number, so the on bit 0x80 is
        // clear and the label goes out switched off.
        BYTE raw[kTEQLabelSize] = {};
        teq::tlabel& label = TEQLabel(raw);
        label.control = static_cast<BYTE>(m_SID & 3);
        label.LabelID = static_cast<BYTE>(id);
        std::snprintf(label.text, sizeof label.text, "%s", "TEQ");
        if (mode != kApplyUpdate) label.HeightByte = 0x40;
        labels.insert(labels.end(), raw, raw + kTEQLabelSize);
    }
    if ((mode == kApplyUpdate || OldestFirmware()) && !labels.empty())
        G_ZOLNet[m_Com].TEQ_SetLabel_8000(m_ID, 0, static_cast<int>(labels.size() / kTEQLabelSize),
                                          kTEQLabelSize, labels.data(), m_SID);
}

// Cancel on the oldest firmware: the 64 meters of every board of the same group index switched off.
void D_TEQSetting::SwitchOffBoards() {
    const tmodule& m = Module();
    for (int b = 0; b < std::min<int>(m.B_SubIdCount, kOutputs); ++b) {
        // Boards that belong to another group index are left alone.
        if (m.B_GroupIndex[b] != m.B_GroupIndex[m_SID]) continue;
        std::vector<BYTE> items(static_cast<size_t>(kBoardIDs) * kTEQMeterSize);
        for (int i = 0; i < kBoardIDs; ++i) {
            teq::tmeter& item = TEQMeter(items.data() + i * kTEQMeterSize);
            // The first m_FreeCount items start from the free meters and the rest from zeros; the
            // on bit and the ID are then set alike for all.
            if (i < m_FreeCount) item = FreeItem(i);
            item.control &= 0x7F;
            // IDs run on from board to board: board 1 covers 64 to 127.
            item.MeterID = static_cast<BYTE>(b * kBoardIDs + i);
        }
        G_ZOLNet[m_Com].TEQ_SetMeter_8000(m_ID, 0, kBoardIDs, kTEQMeterSize, items.data(), m_SID);
    }
}

// The ballistics bank of a window's label: by the input count and bank mode, else by its items.
BYTE D_TEQSetting::BankOf(const AnalogMeterWindow& w, int items) const {
    const tmodule& m = Module();
    // With 16 inputs the items are not looked at: bank 0 if both low mode bits are set, otherwise
    // bank 1.
    if (m.B_TEQInputCount == 16) return (m.B_TEQBankMode & 3) == 3 ? 0 : 1;
    if (m.B_TEQBankMode == 15) return 0;
    if (m.B_TEQBankMode == 0) return 1;
    // In the mixed modes bit 0x10 of each item's source decides: all clear gives bank 0, all set
    // gives 1, some of each gives 2. A window without items gets 1.
    bool low = false, high = false;
    for (int i = 0; i < items; ++i)
        (TEQMeter(const_cast<BYTE*>(w.m_MeterInfo.data()) + i * kTEQMeterSize).source & 0x10 ? high : low) =
            true;
    return !low ? 1 : high ? 2 : 0;
}

// Groups 0 to N-1 into their windows (made where the table has none); with N 0 the group-0 window
// stays with its label off and no meters.
void D_TEQSetting::WriteWindows(int N, int L, int mode) {
    const bool restoring = mode == kApplyCancel;
    auto& row = G_pTEQMeterWnd[m_Com][m_ID][m_SID];
    const tsize ref = G_OutputModeSize[std::clamp(Module().B_OutputMode[m_SID], 0, kOutputModeCount - 1)];
    // With no group left the loop below does nothing, so window 0 is emptied here and told to
    // redraw its state.
    if (N == 0 && row[0]) {
        AnalogMeterWindow& w = *row[0];
        Header().GroupCount = 0;
        std::memcpy(w.m_PresetHeader.data(), m_Header.data(), kTEQHeaderSize);
        w.m_LabelInfo[0] &= 0x7F;
        w.m_MeterInfo.fill(0);
        w.MoveToMeterInfo();
        return;
    }
    for (int g = 0; g < N; ++g) {
        // The label width below reads item number items - 1, so a group without a meter must not
        // get that far.
        if (LastMeterSlot(g) < 0) continue;
        bool made = false;
        if (!row[g]) {
            // Without the services no window can be made, and the group is passed over.
            if (!G_pControlWndServices) continue;
            row[g] = G_pControlWndServices->CreateAnalogMeterWnd(m_Com, m_ID, m_SID, g);
            if (!row[g]) continue;
            row[g]->SetSlot(m_SID, g);
            row[g]->BringToTop();
            made = true;
        }
        AnalogMeterWindow& w = *row[g];
        // New means past the old window count, not "window just made"; only such a group gets the
        // extra label height bits further down.
        const bool isNew = g >= L;
        // Cleared first, so that meters from a longer earlier list do not remain behind the new
        // ones.
        w.m_PresetHeader.fill(0);
        w.m_LabelInfo.fill(0);
        w.m_MeterInfo.fill(0);
        std::memcpy(w.m_PresetHeader.data(), m_Header.data(), kTEQHeaderSize);
        teq::tteqheader& h = TEQHeader(w.m_PresetHeader.data());
        // Only OK takes over the hide box. After Update and Cancel the bit stays as it is in
        // m_Header.
        if (mode == kApplyOK) {
            if (IsDlgButtonChecked(kHideMeters))
                h.Byte7 |= 0x02;
            else
                h.Byte7 &= ~0x02;
        }
        int items = 0;
        // Closes the gaps between slots: meters in slots 0, 2 and 5 become items 0, 1 and 2.
        // Meters beyond kWindowItems are left out.
        for (int s = 0; s < kSlots && items < kWindowItems; ++s)
            if (MeterSlot(g, s))
                std::memcpy(w.m_MeterInfo.data() + kTEQMeterSize * items++, &Item(g, s), kTEQMeterSize);
        // The real count goes into this window's own entry only, so the count for group g has to
        // be read from window g, as SendOutputSettings does.
        h.MetersPerGroup[g] = items;
        std::memcpy(w.m_LabelInfo.data(), &Label(g), kTEQLabelSize);
        teq::tlabel& label = TEQLabel(w.m_LabelInfo.data());
        const teq::tmeter& first = TEQMeter(w.m_MeterInfo.data());
        const teq::tmeter& last = TEQMeter(w.m_MeterInfo.data() + (items - 1) * kTEQMeterSize);
        // On newer firmware a restored label keeps its saved place and width. The oldest has both
        // worked out again from the meters: a width of 20 becomes 24, and 8 or less becomes 16.
        if (restoring) {
            if (OldestFirmware()) {
                label.X = first.X;
                const int width = last.X + last.W - first.X;
                label.W = width > 8 ? (width + 7) / 8 * 8 : 16;
            }
        } else if (mode == kApplyUpdate) {
            const int width = last.X - first.X + last.W;
            // Rounds to the nearest 16, with 16 as the least: 39 gives 32 and 40 gives 48.
            label.W = std::max(16, (width + 8) / 16 * 16);
            label.X = first.X;
        } else {
            int width;
            if (NewFirmware()) {
                h.Options &= ~0x0C;
                label.BallisticsBank = BankOf(w, items);
                const int sel = m_BallisticsCombo.GetCurSel();
                // The two bits are cleared above and set again here: with m_PPMSplit the first
                // choice gives 4 and anything else 8; without it the first gives 4, the third 8
                // and the rest none.
                const int bits = m_PPMSplit ? (sel == 0 ? 4 : 8) : (sel == 0 ? 4 : sel == 2 ? 8 : 0);
                h.Options |= static_cast<BYTE>(bits);
                // The record is kept in step with the window's header, bits and all.
                Module().B_SoundMode = h.Options;
                const int sl = (label.control & 0x04) ? 16 : 0, sr = (label.control & 0x08) ? 16 : 0;
                // The label starts at the left scale strip and sits 6 pixels below the meters.
                width = 16 * items + sr;
                label.X = first.X - sl;
                label.Y = first.Y + first.H + 6;
                label.HeightByte |= 0xC0;
                if (isNew) label.HeightByte |= 0x82;
            } else {
                width = last.X + last.W - first.X;
                label.X = first.X;
            }
            label.W = std::max(16, (width + 4) / 8 * 8);
        }
        // A window just made is set up from the data filled in above, so it must not be
        // initialised any earlier; one that already existed is only moved.
        if (made)
            w.InitWindow();
        else
            w.MoveToMeterInfo();
        w.RescaleMeterInfo(ref.width, ref.height, mode == kApplyUpdate || !NewFirmware() ? 1 : 0);
        w.ShowWindow(true);
        w.BringToTop();
    }
}

// New firmware: "Latest" rewritten for the sub-ID, then loaded by the group's member that it is.
void D_TEQSetting::LoadLatest() {
    // Without a control window the preset can be neither rewritten nor loaded, so the whole step
    // is left out.
    if (!G_pControlWnd) return;
    // Must come before the load, so that the module loads the new content and not the previous
    // one. The callers have already run WriteWindows.
    G_pControlWnd->WriteLatestPreset(kLatestOneOutput, m_Com, m_ID, m_SID);
    const int cur = G_CurGroup.current;
    if (cur >= kMaxGroups) return;
    const tmodule& m = Module();
    const int members = std::min<int>(G_GroupHeader.memberCount[cur], kMaxGroupMembers);
    for (int k = 0; k < members; ++k) {
        const tgroupmember& e = G_GroupMember[cur][k];
        // The group table counts links from 0 and m_Com counts from 1, hence the + 1. The output
        // must also belong to the current group.
        if (e.id != m_ID || e.sid != m_SID || e.linkIndex + 1 != m_Com || m.B_GroupIndex[m_SID] != cur)
            continue;
        char name[] = "Latest";
        // The member is named by its position k in the group. Only the first match is loaded.
        G_ZOLNet[m_Com].RUV_ModuleLoadFile(m.B_GroupIndex[m_SID], k, name);
        return;
    }
}

// New firmware: test mode, colours and ballistics, and the labels and meter IDs in use, traced.
void D_TEQSetting::SendOutputSettings() {
    tmodule& m = Module();
    // The record is updated first, and the call then sends straight from it.
    m.B_MeterSetting[0] = IsDlgButtonChecked(kTestMode) ? 1 : 0;
    G_ZOLNet[m_Com].RUV_ANY(m_ID, 0x20, &m.B_MeterSetting[0], static_cast<BYTE>(m_SID));
    BYTE colours[9];
    std::memcpy(colours, Header().BackColor, 9);
    G_ZOLNet[m_Com].RUV_ANY(m_ID, 0x19, colours, static_cast<BYTE>(m_SID));
    // Window 0 is preferred because OK puts the ballistics bits into the windows' headers and not
    // into m_Header; the working copy serves only when there is no window.
    AnalogMeterWindow* w0 = Window(0);
    BYTE options = w0 ? TEQHeader(w0->m_PresetHeader.data()).Options : Header().Options;
    G_ZOLNet[m_Com].RUV_ANY(m_ID, 0x14, &options, static_cast<BYTE>(m_SID));
    const int N = GroupCount();
    std::string labels = "Label Use ID :", meters = "Meter Use ID :";
    int uses[kIDs] = {};
    for (int g = 0; g < N; ++g) {
        const AnalogMeterWindow* w = Window(g);
        if (!w) continue;
        const int id = w->m_LabelInfo[1];
        // The label counts itself, so 1 means that no other group shares its ID.
        int same = 0;
        for (int k = 0; k < N; ++k)
            if (Window(k) && Window(k)->m_LabelInfo[1] == id) ++same;
        labels += CFormat("\n%d : %d  ", id, same);
        const int items =
            std::clamp<int>(TEQHeader(w->m_PresetHeader.data()).MetersPerGroup[g], 0, kWindowItems);
        for (int i = 0; i < items; ++i) {
            const teq::tmeter& item = TEQMeter(const_cast<BYTE*>(w->m_MeterInfo.data()) + i * kTEQMeterSize);
            const int kind = item.control & 7;
            // Meters of the second kind are left out of the count.
            if (kind == kItemLevel || kind == kItemPhase) ++uses[item.MeterID];
        }
    }
    int total = 0;
    // Covers only this output's own IDs: sub-ID 1 lists 64 to 127. An ID used outside that range
    // appears neither in the list nor in the total.
    for (int id = m_SID * kBoardIDs; id < m_SID * kBoardIDs + kBoardIDs && id < kIDs; ++id)
        if (uses[id]) {
            meters += CFormat("\n%d : %d ", id, uses[id]);
            total += uses[id];
        }
    meters += CFormat("Use Meter Tol %d \n ", total);
    Trace(labels);
    Trace(meters);
}
