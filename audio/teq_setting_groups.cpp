// The TEQ Setting dialog's meters and groups: adding a level or second-kind meter from the free pool,
// removing a meter back into it, Clear, and selecting, adding and deleting groups. The add-meter routine
// also draws the existing meters (m_Interactive 0).
#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/teq_setting_dialog.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "platform/user_dialogs.h"
#include "teq_setting_ids.h"

using namespace teq_setting;

namespace {

// The colour is used only for the column that OnAddSecondKind paints itself.
constexpr COLORREF kSecondKind = RGB(50, 180, 50);
// Compared as a plain number with m_FirmwareDate. Year, month and day sit in the hex digits from
// high to low, so a smaller value is an earlier date.
constexpr DWORD kPhaseClearDate = 0x20080630;

} // namespace

// The three kinds that hold a meter item. An empty slot (255) and any unlisted value count as no
// meter, so callers can move or give back the item of a slot that passes.
bool D_TEQSetting::MeterSlot(int g, int s) {
    const BYTE k = SlotKind(g, s);
    return k == kSlotLevel || k == kSlotSecond || k == kSlotPhase;
}

// Scans down from slot 511, so gaps between meters don't matter. A group without meters gives -1,
// which OnAddGroup uses as its test for an empty group and OnAddMeter as "any slot lies past the
// last meter".
int D_TEQSetting::LastMeterSlot(int g) {
    for (int s = kSlots - 1; s >= 0; --s)
        if (MeterSlot(g, s)) return s;
    return -1;
}

// The pool is a stack: items go on at m_FreeCount and TakeFreeItem pops from the same end, so the
// item given back last is the next one used. Bit 7 of control is cleared because it marks an item
// in use; a control of 0xC0 returns as 0x40. At 256 items the call drops the item without a
// message. The caller still has to empty the slot and lower the group's meter count.
void D_TEQSetting::GiveBack(const teq::tmeter& item) {
    if (m_FreeCount >= kWindowItems) return;
    teq::tmeter& free = FreeItem(m_FreeCount++);
    free = item;
    free.control &= 0x7F;
}

// The last free item into slot s of the current group with the defaults of a new meter.
void D_TEQSetting::TakeFreeItem(int s, int kind) {
    const int g = m_CurGroup;
    // There is no test for an empty pool here, so callers must check m_FreeCount > 0 first. The
    // item keeps the MeterID it had in the pool; only the setting fields below are replaced.
    teq::tmeter item = FreeItem(--m_FreeCount);
    bool levelBefore = false;
    int first = -1;
    // Finds the group's first level or second-kind meter before slot s is written, so the new
    // meter can't be taken for it. The loop ends at the first hit.
    for (int k = 0; k < kSlots && first < 0; ++k)
        if (SlotKind(g, k) == kSlotLevel || SlotKind(g, k) == kSlotSecond) {
            first = k;
            levelBefore = k < s;
        }
    // Bit 0x40 is copied from the group's first meter when that one lies to the left, and is set
    // otherwise. With a first meter in slot 0 whose control is 0x80, a new level meter in slot 3
    // gets 0x80; in a group without meters it gets 0xC0.
    const BYTE alarm = !levelBefore ? 0x40 : (Item(g, first).control & 0x40);
    item.control = static_cast<BYTE>(0x80 | alarm | kind);
    item.ZVU = 635;
    item.ReactionCounter = 2;
    item.MPHigh = 230;
    item.MPLow = 25;
    item.source = 0;
    Item(g, s) = item;
    SlotKind(g, s) = kind == kItemSecond ? kSlotSecond : kSlotLevel;
    // Item, slot kind and group count must change together, since the count is stored and not
    // derived from the slot map.
    Header().MetersPerGroup[g] = MeterCount(g) + 1;
}

void D_TEQSetting::ShowPoolText(bool withCaption) {
    if (withCaption)
        ShowMeterCount();
    else
        SetDlgItemText(kMeterText, CFormat("%d / %d", m_FreeCount, m_Capacity));
}

void D_TEQSetting::EnableGroupButtons() {
    const int groups = GroupCount();
    // A new group needs three free items, or exactly two when m_NoPhase is set, and fewer than 64
    // groups. With two free items and m_NoPhase 0 the button stays off.
    EnableDlgItem(kAddGroup, groups != kGroups && (m_FreeCount >= 3 || (m_FreeCount == 2 && m_NoPhase)));
    EnableDlgItem(kDeleteGroup, groups > 1);
}

void D_TEQSetting::ScrollCanvasBy(int units) {
    // The clamp keeps the position within 0 to 500, so callers can pass a step of 16 or -16 at
    // either end without a check. Only the position and the bar change here; the callers
    // invalidate the window afterwards.
    m_ScrollPos = std::clamp(m_ScrollPos + units, 0, 500);
    m_CanvasScroll.SetScrollPos(m_ScrollPos);
}

// The group's meters, redrawn where the whole group changed, and the marker kept.
void D_TEQSetting::RedrawWithMarker() {
    RedrawGroup();
    // On new firmware the marker goes only on a slot that holds a meter. On older firmware an
    // empty slot can be the selected one and gets the marker too.
    if (m_CurSlot != kNoSlot && (NewFirmware() ? MeterSlot(m_CurGroup, m_CurSlot) : true))
        DrawMarker(m_CurSlot);
}

void D_TEQSetting::OnAddMeter() {
    // The drawing path: it draws the meter of m_CurSlot and returns before any limit test, so the
    // pool, the slot map and the counts stay as they are.
    if (!m_Interactive) {
        if (NewFirmware()) {
            const std::string line = CFormat("Meter window width %d meter tol %d", 2 * 16, 1);
            TraceDataEx(0, line.c_str(), 0, nullptr, 0);
        }
        DrawMeter(m_CurSlot);
        return;
    }
    if (m_CurSlot == kNoSlot) return;
    const int g = m_CurGroup;
    // Older firmware leaves each meter in the slot where it was put, with gaps allowed, and
    // measures the group by its pitch. The other branch keeps meters side by side and counts 16
    // pixels for each.
    if (!NewFirmware()) {
        int levels = 0;
        for (int s = 0; s < kSlots; ++s)
            if (SlotKind(g, s) == kSlotLevel || SlotKind(g, s) == kSlotSecond) ++levels;
        if (levels > 254) {
            MessageBox(this, "Can't Add Meter (Max = 255).", "Warning", MB_ICONEXCLAMATION);
            return;
        }
        if (SlotKind(g, m_CurSlot) != kSlotLevel) {
            const BYTE kept = SlotKind(g, m_CurSlot);
            // An empty slot is marked as a level meter just long enough for GroupWidth to measure
            // the group as it would be with the new meter. The old kind must be restored before
            // any return, or a refused add would leave a slot without an item marked as a meter.
            if (kept == kSlotEmpty) SlotKind(g, m_CurSlot) = kSlotLevel;
            const int w = GroupWidth(g, m_Pitch[g], false);
            SlotKind(g, m_CurSlot) = kept;
            // The width is rounded to the nearest multiple of 16 before the compare. On an output
            // 720 wide, 727 becomes 720 and passes, while 728 becomes 736 and is refused.
            if ((w + 8) / 16 * 16 > Module().B_OutputSize[m_SID].width) {
                MessageBox(this,
                           "Calculates all meters position, finally meter position surpasses the monitor "
                           "boundary!! ",
                           "Error", MB_ICONHAND);
                return;
            }
        }
        m_UpToDate = 0;
        if (SlotKind(g, m_CurSlot) == kSlotLevel) DrawMeter(m_CurSlot);
        // An item is taken only for an empty slot, with something in the pool and no rebuild
        // running. Otherwise the call falls through to the refresh at the end.
        if (m_FreeCount > 0 && !m_Rebuilding && SlotKind(g, m_CurSlot) == kSlotEmpty) {
            DrawSlotGrid(0);
            TakeFreeItem(m_CurSlot, kItemLevel);
            DrawMeter(m_CurSlot);
            // The selection moves on to the next slot, so repeated clicks fill the slots from left
            // to right. It stops at slot 511.
            m_CurSlot = static_cast<WORD>(std::min(m_CurSlot + 1, kSlots - 1));
            DrawMarker(m_CurSlot);
            m_GroupEdited[g] = 1;
            AfterMeterAdded();
            DrawMeterStrip();
        }
    } else {
        int meters = 0, levels = 0;
        for (int s = 0; s < kSlots; ++s) {
            if (MeterSlot(g, s)) ++meters;
            if (SlotKind(g, s) == kSlotLevel) ++levels;
        }
        if (meters >= m_MaxMeters) {
            MessageBox(this, "Can't Add Meter (Max = 64).", "Warning", MB_ICONEXCLAMATION);
            return;
        }
        // OnSelectGroup and OnDeleteGroup clear m_SlotSelected while they rebuild, so an add in
        // that time ends here without a change.
        if (!m_SlotSelected) return;
        const std::string line = CFormat("Meter window width %d meter tol %d", (levels + 2) * 16, levels + 1);
        TraceDataEx(0, line.c_str(), 0, nullptr, 0);
        const BYTE control = Label(g).control;
        // Bits 0x04 and 0x08 of the label's control are the left and right scale, as the check
        // boxes in OnSelectGroup show. Each scale takes one 16-pixel strip beside the meters.
        const int strips = ((control & 0x04) ? 1 : 0) + ((control & 0x08) ? 1 : 0);
        // The count is the one before the add, so equality already means there is no room. On a
        // 720-wide output with both scales, 42 meters give 704 and a 43rd fits exactly; with 43
        // the sum is 720 and the next is refused.
        if (Module().B_OutputSize[m_SID].width <= (levels + strips) * 16) {
            MessageBox(this, "TEQ window surpasses the monitor boundary!! ", "Error", MB_ICONHAND);
            return;
        }
        // After a selected level meter: the later meters move one slot to the right.
        if (SlotKind(g, m_CurSlot) == kSlotLevel && m_CurSlot + 1 < kSlots) {
            // Capping at slot 510 keeps the shifted block inside the group's 512 slots. With slot
            // 2 selected and the last meter in slot 5, slots 3 to 5 move to 4 to 6 and slot 3
            // becomes free.
            const int last = std::min(LastMeterSlot(g), kSlots - 2);
            const int from = m_CurSlot + 1;
            if (last >= from) {
                // Source and target overlap, so this has to be memmove. It also relies on a
                // group's items lying one after another in memory. The slot kinds below must make
                // the same move, or items and kinds no longer match.
                std::memmove(&Item(g, from + 1), &Item(g, from),
                             static_cast<size_t>(last - from + 1) * kTEQMeterSize);
                std::memmove(&SlotKind(g, from + 1), &SlotKind(g, from),
                             static_cast<size_t>(last - from + 1));
            }
            m_CurSlot = static_cast<WORD>(from);
            SlotKind(g, from) = kSlotEmpty;
        }
        m_UpToDate = 0;
        if (m_FreeCount > 0 && !m_Rebuilding && SlotKind(g, m_CurSlot) == kSlotEmpty) {
            // This must be read before TakeFreeItem, which makes the slot the last meter itself. A
            // meter put at the end moves the selection on to the next empty slot, ready for
            // another; one inserted between others stays selected and gets the marker.
            const bool past = m_CurSlot > LastMeterSlot(g);
            TakeFreeItem(m_CurSlot, kItemLevel);
            DrawMeter(m_CurSlot);
            if (past) m_CurSlot = static_cast<WORD>(std::min(m_CurSlot + 1, kSlots - 1));
            m_GroupEdited[g] = 1;
            if (m_MixedInputs) RefreshBallisticsList();
            DrawMeterStrip();
            if (MeterSlot(g, m_CurSlot)) DrawMarker(m_CurSlot);
            AfterMeterAdded();
        }
        // AfterMeterAdded may just have enabled the layout Update, so this has to come after it to
        // keep the button off on new firmware.
        EnableIds({kLayoutUpdate, kAddPhase}, FALSE);
        // Each 16 units of scroll stand for six slots. At position 0 slot 12 is the first to cause
        // a scroll, at position 16 it is slot 18. OnRemoveMeter scrolls back by the same rule.
        if (m_CurSlot - (m_ScrollPos / 16) * 6 >= 12 && SlotKind(g, 0) == kSlotLevel) ScrollCanvasBy(16);
    }
    if (m_FreeCount == 0) EnableDlgItem(kAddMeter, FALSE);
    Invalidate(FALSE);
    ShowMeterCount();
    // m_CurSlot may have moved above, so the controls show the slot selected now, which need not
    // be the one just filled.
    ApplySlotDisplay(SlotKind(g, m_CurSlot));
}

// The first meter of a pending new group ends its pending state.
void D_TEQSetting::AfterMeterAdded() {
    // Meters added to any other group leave the pending state alone.
    if (m_NewGroupPending && m_NewGroup == m_CurGroup) {
        m_NewGroupPending = 0;
        EnableDlgItem(kLayoutUpdate, TRUE);
    }
}

void D_TEQSetting::OnRemoveMeter() {
    const int g = m_CurGroup;
    // The last meter of a group can't be removed, only the whole group through OnDeleteGroup.
    if (MeterCount(g) - 1 == 0) {
        MessageBox(this, "TEQ Group cannot empty!! ", "WARNING", MB_ICONEXCLAMATION);
        return;
    }
    m_UpToDate = 0;
    EnableDlgItem(kAddMeter, TRUE);
    EnableDlgItem(kAddGroup, GroupCount() < kGroups);
    if (m_CurSlot == kNoSlot || SlotKind(g, m_CurSlot) == kSlotEmpty) return;
    const int s = m_CurSlot;
    if (!NewFirmware()) {
        // The item has to go back before the slot is marked empty. Older firmware keeps the gap:
        // the other meters stay in their slots and the selection moves one to the right.
        GiveBack(Item(g, s));
        Header().MetersPerGroup[g] = MeterCount(g) - 1;
        SlotKind(g, s) = kSlotEmpty;
        m_GroupEdited[g] = 1;
        m_CurSlot = static_cast<WORD>(std::min(s + 1, kSlots - 1));
        RedrawWithMarker();
    } else {
        GiveBack(Item(g, s));
        // Taken while the removed meter still counts, so last is at least s. With meters in slots
        // 0 to 4 and slot 2 removed, slots 3 and 4 move to 2 and 3, and slot 4 is zeroed and
        // emptied.
        const int last = LastMeterSlot(g);
        if (last > s) {
            std::memmove(&Item(g, s), &Item(g, s + 1), static_cast<size_t>(last - s) * kTEQMeterSize);
            std::memmove(&SlotKind(g, s), &SlotKind(g, s + 1), static_cast<size_t>(last - s));
        }
        std::memset(&Item(g, last), 0, kTEQMeterSize);
        SlotKind(g, last) = kSlotEmpty;
        Header().MetersPerGroup[g] = MeterCount(g) - 1;
        m_GroupEdited[g] = 1;
        // Applies when the removed meter was the last one: the selection steps back on to the new
        // last meter.
        if (m_CurSlot > LastMeterSlot(g)) --m_CurSlot;
        RedrawWithMarker();
        if (SlotKind(g, m_CurSlot) == kSlotLevel && m_CurSlot - (m_ScrollPos / 16) * 6 < 1 && m_ScrollPos > 0)
            ScrollCanvasBy(-16);
    }
    ShowMeterCount();
    Invalidate(FALSE);
    ApplySlotDisplay(SlotKind(g, m_CurSlot));
    if (NewFirmware() && m_MixedInputs) RefreshBallisticsList();
    // The edited flag was set in both branches, so the meter Update goes off here.
    EnableDlgItem(kMeterUpdate, m_GroupEdited[g] == 0);
}

void D_TEQSetting::OnAddSecondKind() {
    if (m_CurSlot == kNoSlot) return;
    const int g = m_CurGroup, s = m_CurSlot, p = m_Pitch[g];
    m_UpToDate = 0;
    // One pixel at the left of the column stays free as a divider. At pitch 10, slot 3 is filled
    // from x 31 up to but not including 40.
    m_Canvas.FillSolidRect(RECT{p * s + 1, 1, p * (s + 1), 181}, kSecondKind);
    m_Canvas.FillSolidRect(RECT{p * s + 1, 90, p * (s + 1), 92}, RGB(255, 0, 0));
    if (m_FreeCount > 0 && !m_Rebuilding && SlotKind(g, s) == kSlotEmpty) {
        teq::tmeter item = FreeItem(--m_FreeCount);
        // Bits 3 to 6 come from the pool item, bit 7 marks it in use and the low three bits become
        // the kind; 0x40 turns into 0xC2. Unlike TakeFreeItem, this keeps the item's other
        // settings as they were.
        item.control = static_cast<BYTE>((item.control & 0x78) | 0x80 | kItemSecond);
        Item(g, s) = item;
        SlotKind(g, s) = kSlotSecond;
        Header().MetersPerGroup[g] = MeterCount(g) + 1;
    }
    if (m_FreeCount == 0) EnableDlgItem(kAddMeter, FALSE);
    Invalidate(FALSE);
    ShowPoolText(false);
    m_GroupEdited[g] = 1;
}

// Every meter back into the pool, groups and slots from the top down; no group is left.
void D_TEQSetting::OnClear() {
    // Before the date a phase meter that holds one slot also gives back meter ID 63 for its partner; a
    // phase meter in two slots gives back its own two items.
    std::vector<teq::tmeter> partners;
    for (int g = kGroups - 1; g >= 0; --g) {
        // Two neighbouring phase slots are one meter and are skipped as a pair. With phase slots
        // 0, 1 and 4 only slot 4 is marked as lone. This pass must finish before the next loop
        // starts to empty the slots.
        std::vector<bool> lonePhase(kSlots, false);
        for (int s = 0; s < kSlots; ++s) {
            if (SlotKind(g, s) != kSlotPhase) continue;
            if (s + 1 < kSlots && SlotKind(g, s + 1) == kSlotPhase)
                ++s;
            else
                lonePhase[s] = true;
        }
        // Going down through groups and slots puts the item of the first group's first meter on
        // the pool last, so apart from any partners added later it is the first to be reused.
        for (int s = kSlots - 1; s >= 0; --s) {
            const BYTE kind = SlotKind(g, s);
            if (kind == kSlotLevel || kind == kSlotSecond || kind == kSlotPhase) GiveBack(Item(g, s));
            if (kind == kSlotPhase && lonePhase[s] && m_FirmwareDate < kPhaseClearDate) {
                teq::tmeter copy = Item(g, s);
                copy.MeterID = 63;
                // Collected for later, because the test for a held ID only makes sense once every
                // group's items are back in the pool.
                partners.push_back(copy);
            }
            SlotKind(g, s) = kSlotEmpty;
        }
        Header().MetersPerGroup[g] = 0;
    }
    // The partner's ID only while the pool has room and does not hold it yet.
    for (const teq::tmeter& copy : partners) {
        // All the copies carry ID 63, so at most one gets in: after the first is given back, the
        // search finds it for the next.
        bool held = false;
        for (int j = 0; j < m_FreeCount; ++j)
            held = held || FreeItem(j).MeterID == copy.MeterID;
        if (!held && m_FreeCount < m_Capacity) GiveBack(copy);
    }
    m_UpToDate = 0;
    Header().GroupCount = 0;
    m_GroupCombo.ResetContent();
    m_SourceCombo.SetCurSel(-1);
    m_ChannelCombo.SetCurSel(-1);
    m_Canvas.PatBlt(0, 0, kCanvasWidth, kCanvasHeight, PATCOPY);
    DrawSlotGrid(0);
    Invalidate(FALSE);
    ShowPoolText(false);
}

void D_TEQSetting::OnSelectGroup() {
    const int sel = m_GroupCombo.GetCurSel();
    if (sel < 0 || sel >= GroupCount()) return;
    m_SlotSelected = 0;
    // While m_Rebuilding is set, OnAddMeter takes nothing from the pool, so the redraw can't add
    // meters to the group.
    m_Rebuilding = 1;
    m_CurGroup = sel;
    const int g = m_CurGroup;
    if (OldestFirmware()) {
        // The bar and the text show the pitch less 4: a pitch of 10 reads as 6.
        m_WidthScroll.SetScrollPos(m_Pitch[g] - 4);
        SetDlgItemText(kWidthText, CFormat("%d", m_Pitch[g] - 4));
    }
    m_CurSlot = 0;
    RedrawGroup();
    m_UpToDate = 0;
    m_Rebuilding = 0;
    m_ScrollPos = 0;
    m_CanvasScroll.SetScrollPos(0);
    if (PhaseGroup(g)) {
        ApplyPhaseColumn(g);
        ShowSliders(0);
    } else
        ApplySlotDisplay(SlotKind(g, 0));
    DrawMarker(0);
    m_SlotSelected = 1;
    EnableDlgItem(kRemoveMeter, TRUE);
    EnableDlgItem(kAddMeter, m_FreeCount > 0);
    // The meter Update is offered only for a group without unsaved edits whose first slot is
    // filled.
    EnableDlgItem(kMeterUpdate, m_GroupEdited[g] == 0 && SlotKind(g, 0) != kSlotEmpty);
    if (NewFirmware()) {
        // A phase meter needs m_NoPhase set, a spare group, three free items and a first slot that
        // is not a level meter.
        EnableDlgItem(kAddPhase, m_NoPhase && GroupCount() != kGroups && SlotKind(g, 0) != kSlotLevel &&
                                     m_FreeCount >= 3);
        EnableDlgItem(kLayoutUpdate, FALSE);
        CheckDlgButton(kLeftScale, (Label(g).control & 0x04) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kRightScale, (Label(g).control & 0x08) ? BST_CHECKED : BST_UNCHECKED);
    }
    EnableGroupButtons();
    Invalidate(FALSE);
}

// The lowest LabelID that no group of the output uses.
int D_TEQSetting::FreeLabelID() {
    // With IDs 0, 1 and 3 in use the result is 2. An ID of 64 or more has no place in the table
    // and is ignored. The count is returned only when all 64 are taken.
    bool used[kGroups] = {};
    for (int g = 0; g < GroupCount(); ++g)
        if (Label(g).LabelID < kGroups) used[Label(g).LabelID] = true;
    for (int id = 0; id < kGroups; ++id)
        if (!used[id]) return id;
    return GroupCount();
}

void D_TEQSetting::OnAddGroup() {
    if (GroupCount() + 1 > kGroups) {
        MessageBox(this, "Cannot add TEQ Group!! ", "WARNING", MB_ICONEXCLAMATION);
        return;
    }
    // OnDefaultLayoutSet turns this test off while a layout creates its groups.
    if (m_CheckEmptyGroups)
        for (int g = 0; g < GroupCount(); ++g)
            if (LastMeterSlot(g) < 0) {
                MessageBox(this, CFormat("TEQ Group %d is empty, Cannot add new TEQ Group!!", g + 1),
                           "WARNING", MB_ICONEXCLAMATION);
                return;
            }
    if (NewFirmware()) m_Interactive = 1;
    m_UpToDate = 0;
    // The new group's index is the old count. GroupCount is raised only further down, so
    // FreeLabelID doesn't read the new group's label, which may hold leftovers.
    const int g = GroupCount();
    m_GroupCombo.AddString(CFormat("%d", g + 1));
    m_GroupCombo.SetCurSel(g);
    m_CurGroup = g;
    m_Pitch[g] = 10;
    // The clamp stops a small output from wrapping the WORD: a height of 1080 gives 241, a height
    // of 100 would give -4 and becomes 0.
    m_GroupHeight[g] = static_cast<WORD>(std::max(0, Module().B_OutputSize[m_SID].height / 4 - 29));
    Header().MetersPerGroup[g] = 0;
    std::fill_n(&SlotKind(g, 0), kSlots, kSlotEmpty);
    // RemoveGroupData empties the slot kinds of the vacated last group but leaves its items, so a
    // group added there must be zeroed first.
    std::memset(&Item(g, 0), 0, static_cast<size_t>(kSlots) * kTEQMeterSize);
    teq::tlabel& label = Label(g);
    const int labelID = FreeLabelID();
    std::memset(&label, 0, kTEQLabelSize);
    // The low two bits hold the output and 0x0C turns on both scales, which matches the two boxes
    // checked below. Output 2 gives 0x8E.
    label.control = static_cast<BYTE>((m_SID & 3) | 0x8C);
    label.LabelID = static_cast<BYTE>(labelID);
    std::snprintf(label.text, sizeof label.text, "%d", g + 1);
    label.FC[0] = label.FC[1] = label.FC[2] = 255;
    label.BC[2] = 255;
    Header().GroupCount = g + 1;
    if (GroupCount() == kGroups) EnableDlgItem(kAddGroup, FALSE);
    EnableDlgItem(kDeleteGroup, TRUE);
    m_SourceCombo.SetCurSel(-1);
    m_ChannelCombo.SetCurSel(-1);
    m_CurSlot = 0;
    RedrawGroup();
    Invalidate(FALSE);
    m_GroupEdited[g] = 1;
    m_LayoutReset = 1;
    // Remembers which group is waiting for its first meter. AfterMeterAdded ends the wait, and
    // OnDeleteGroup moves the index when groups shift.
    m_NewGroup = static_cast<BYTE>(g);
    m_NewGroupPending = 1;
    EnableIds({kSourceCombo, kChannelCombo, kHighSlider, kLowSlider, kHighText, kLowText, kZeroVUSlider,
               kZeroVUText, kReactionScroll, kReactionText, kWidthScroll, kWidthText, kMeterUpdate,
               kAddPhase},
              FALSE);
    if (NewFirmware()) {
        m_SlotSelected = 1;
        m_ScrollPos = 0;
        m_CanvasScroll.SetScrollPos(0);
        CheckDlgButton(kLeftScale, BST_CHECKED);
        CheckDlgButton(kRightScale, BST_CHECKED);
    }
    EnableDlgItem(kAddMeter, m_FreeCount > 0);
    EnableGroupButtons();
}

// Group g leaves the output: the later groups move down by one, each label with its new index as
// LabelID, and the count drops.
void D_TEQSetting::RemoveGroupData(int g) {
    const int groups = GroupCount();
    // Running upwards means each group is read before it is overwritten. The items of group g are
    // lost here, so its meters must already be back in the pool.
    for (int k = g; k + 1 < groups; ++k) {
        m_Pitch[k] = m_Pitch[k + 1];
        m_GroupHeight[k] = m_GroupHeight[k + 1];
        m_GroupEdited[k] = m_GroupEdited[k + 1];
        m_GroupResized[k] = m_GroupResized[k + 1];
        Header().MetersPerGroup[k] = MeterCount(k + 1);
        std::memcpy(&Label(k), &Label(k + 1), kTEQLabelSize);
        std::memset(&Item(k, 0), 0, static_cast<size_t>(kSlots) * kTEQMeterSize);
        for (int s = 0; s < kSlots; ++s) {
            SlotKind(k, s) = SlotKind(k + 1, s);
            if (SlotKind(k, s) != kSlotEmpty) Item(k, s) = Item(k + 1, s);
        }
    }
    const int last = groups - 1;
    // A moved group takes its new index as LabelID unless another group holds it, else the lowest
    // LabelID no other group holds.
    for (int k = g; k < last; ++k) {
        // IDs 0, 1, 2, 3 with group 1 removed become 0, 1, 2. If group 0 holds ID 1, the group
        // moved to index 1 can't have it and takes the lowest free one. At most 62 other groups
        // remain, so the search always finds an ID.
        bool used[kGroups] = {};
        for (int j = 0; j < last; ++j)
            if (j != k && Label(j).LabelID < kGroups) used[Label(j).LabelID] = true;
        int id = k;
        if (used[id])
            for (id = 0; id < kGroups && used[id]; ++id) {
            }
        Label(k).LabelID = static_cast<BYTE>(id);
    }
    // The entries are just the numbers from 1 up, so dropping the last one keeps the list right
    // whichever group was removed.
    if (m_GroupCombo.GetCount() > 0) m_GroupCombo.DeleteString(m_GroupCombo.GetCount() - 1);
    Header().GroupCount = last;
    Header().MetersPerGroup[last] = 0;
    std::fill_n(&SlotKind(last, 0), kSlots, kSlotEmpty);
}

void D_TEQSetting::OnDeleteGroup() {
    const int g = m_CurGroup, groups = GroupCount();
    if (g >= groups) return;
    // PhaseGroup is asked before the slots are emptied. Setting m_NoPhase also lowers the free
    // items needed for a new group from three to two.
    if (PhaseGroup(g)) m_NoPhase = 1;
    m_UpToDate = 0;
    m_SlotSelected = 0;
    // Must run before RemoveGroupData, which overwrites this group's items with those of the next.
    for (int s = kSlots - 1; s >= 0; --s) {
        if (MeterSlot(g, s)) GiveBack(Item(g, s));
        SlotKind(g, s) = kSlotEmpty;
    }
    RemoveGroupData(g);
    m_Rebuilding = 1;
    if (m_NewGroupPending) {
        if (m_NewGroup == g) {
            m_NewGroupPending = 0;
            // New firmware lays out and writes at OK only: its Update stays off.
            if (!NewFirmware()) EnableDlgItem(kLayoutUpdate, TRUE);
        } else if (m_NewGroup > g) {
            // The pending group moved down with the others: if group 5 is pending and group 2 is
            // deleted, it is now group 4.
            --m_NewGroup;
        }
    }
    // The selection goes to the group before the deleted one. After group 0 is deleted it stays at
    // 0, which is now the former group 1.
    if (m_CurGroup > 0) --m_CurGroup;
    m_GroupCombo.SetCurSel(m_CurGroup);
    m_ScrollPos = 0;
    m_CanvasScroll.SetScrollPos(0);
    m_CurSlot = 0;
    RedrawGroup();
    m_SourceCombo.SetCurSel(-1);
    m_ChannelCombo.SetCurSel(-1);
    m_Rebuilding = 0;
    if (GroupCount() < 2) EnableDlgItem(kDeleteGroup, FALSE);
    EnableDlgItem(kAddGroup, TRUE);
    EnableDlgItem(kAddMeter, TRUE);
    Invalidate(FALSE);
    m_SlotSelected = 1;
    ShowMeterCount();
    ApplySlotDisplay(SlotKind(m_CurGroup, 0));
    EnableDlgItem(kMeterUpdate, m_GroupEdited[m_CurGroup] == 0);
}
