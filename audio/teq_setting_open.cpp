// The TEQ Setting dialog: its working copies of the output's meter windows, and its opening: controls
// by firmware class, the meter-ID check, the slot map, the free meter pool and the undo copies.
#include <algorithm>
#include <cstring>

#include "audio/teq_setting_dialog.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "platform/c_number_text.h"
#include "platform/ddx.h"
#include "platform/image_list.h"
#include "teq_setting_ids.h"

using namespace teq_setting;

namespace {

// The byte length of one group's run of items. m_Meters holds kGroups + 1 such runs, while the
// undo copy made at opening takes only the first kGroups of them.
constexpr int kGroupBytes = kSlots * kTEQMeterSize;

// Only the low three bits of control choose the kind, so other flags in the byte do not matter. A
// value that matches none of the three item kinds counts as an empty slot.
BYTE SlotKindOf(int control) {
    switch (control & 7) {
    case kItemLevel:
        return kSlotLevel;
    case kItemSecond:
        return kSlotSecond;
    case kItemPhase:
        return kSlotPhase;
    default:
        return kSlotEmpty;
    }
}

} // namespace

// The buffers get their full size here, but they are filled only when group 0 has a window.
// Without one the constructor stops early with m_NoWindow set, and DoModal then declines to open
// the dialog.
D_TEQSetting::D_TEQSetting(CWnd* parent, int link, int id, int sid)
    : CDialog(IDD, parent), m_ID(id), m_Com(link), m_SID(sid), m_SlotKind(kGroups * kSlots, kSlotEmpty),
      m_Header(kTEQHeaderSize), m_Labels(kGroups * kTEQLabelSize), m_Meters((kGroups + 1) * kGroupBytes),
      m_FreeMeters(kWindowItems * kTEQMeterSize) {
    m_NoPhase = 1;
    m_NoWindow = !HasGroupZeroWindow();
    if (m_NoWindow) return;
    LoadWindows();
    m_UndoHeader = m_Header;
    m_UndoLabels = m_Labels;
    m_UndoFreeMeters.assign(kWindowItems * kTEQMeterSize, 0);
}

D_TEQSetting::~D_TEQSetting() = default;

// The range tests stand before the table lookup and short-circuit it, so an output number outside
// the table is never used as an index. Module() and LoadWindows() index with the same three
// members without testing them again and rely on this result.
bool D_TEQSetting::HasGroupZeroWindow() const {
    return m_Com >= 0 && m_Com < kLinkSlots && m_ID >= 0 && m_ID < kModuleIDs && m_SID >= 0 &&
           m_SID < kOutputs && G_pTEQMeterWnd[m_Com][m_ID][m_SID][0];
}

// Without group 0's window this returns IDCANCEL before any dialog exists, so OnInitDialog does
// not run on unfilled buffers and the caller sees the same result as a cancelled dialog.
INT_PTR D_TEQSetting::DoModal() {
    if (m_NoWindow) {
        TraceDataEx(0, "TEQ Setting: no meter window of group 0", 0, nullptr, 0);
        return IDCANCEL;
    }
    return CDialog::DoModal();
}

tmodule& D_TEQSetting::Module() const {
    return G_Module[m_Com][m_ID];
}

// The two date tests make three classes: new, oldest, and a middle one for which both return
// false. Code under !NewFirmware() therefore serves the middle and the oldest class alike.
bool D_TEQSetting::NewFirmware() const {
    return m_FirmwareDate >= kNewDate;
}

bool D_TEQSetting::OldestFirmware() const {
    return m_FirmwareDate < kOldestDate;
}

// The count comes from a copied header, so it is clamped on every read. Loops up to GroupCount()
// then stay inside the arrays that hold kGroups entries.
int D_TEQSetting::GroupCount() const {
    return std::clamp<int>(TEQHeader(m_Header.data()).GroupCount, 0, kGroups);
}

int D_TEQSetting::MeterCount(int g) const {
    return std::clamp<int>(TEQHeader(m_Header.data()).MetersPerGroup[g], 0, kSlots);
}

void D_TEQSetting::ReadFirmwareDate() {
    // The date starts at 0, so if the call leaves it unwritten, the module compares as the
    // earliest possible date.
    unsigned long date = 0;
    G_ZOLNet[m_Com].GetBIOSver(m_ID, &date);
    m_FirmwareDate = static_cast<DWORD>(date);
}

// Header of group 0's window; per group, its window's label and its meter items into slots 0 to n-1.
void D_TEQSetting::LoadWindows() {
    auto& row = G_pTEQMeterWnd[m_Com][m_ID][m_SID];
    // The header must be copied before the loop below, because GroupCount() reads its limit from
    // m_Header.
    std::memcpy(m_Header.data(), row[0]->m_PresetHeader.data(), kTEQHeaderSize);
    std::fill(std::begin(m_Pitch), std::end(m_Pitch), 0);
    std::fill(std::begin(m_GroupHeight), std::end(m_GroupHeight), 0);
    ReadFirmwareDate();
    for (int g = 0; g < GroupCount(); ++g) {
        const AnalogMeterWindow* w = row[g].get();
        // A group without its window keeps no label and no meters.
        const int n =
            w ? std::clamp<int>(TEQHeader(w->m_PresetHeader.data()).MetersPerGroup[g], 0, kWindowItems) : 0;
        // Each group's count is taken from that group's own window and written back into the
        // working header, replacing what group 0's header said. MeterCount(g) thus agrees with the
        // items copied below.
        Header().MetersPerGroup[g] = n;
        if (!w) continue;
        std::memcpy(&Label(g), w->m_LabelInfo.data(), kTEQLabelSize);
        std::memcpy(&Item(g, 0), w->m_MeterInfo.data(), static_cast<size_t>(n) * kTEQMeterSize);
        // The pitch is the first meter's width plus 4, so a width of 10 gives a pitch of 14. The
        // width controls show the pitch minus 4, which is the width again.
        m_Pitch[g] = static_cast<WORD>(Item(g, 0).W + 4);
        m_GroupHeight[g] = static_cast<WORD>(Item(g, 0).H);
    }
}

void D_TEQSetting::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kZeroVUSlider, m_ZeroVUSlider);
    DDX_Control(dx, kHighSlider, m_HighSlider);
    DDX_Control(dx, kLowSlider, m_LowSlider);
    DDX_Control(dx, kCanvasScroll, m_CanvasScroll);
    DDX_Control(dx, kWidthScroll, m_WidthScroll);
    DDX_Control(dx, kReactionScroll, m_ReactionScroll);
    DDX_Control(dx, kGroupCombo, m_GroupCombo);
    DDX_Control(dx, kSourceCombo, m_SourceCombo);
    DDX_Control(dx, kChannelCombo, m_ChannelCombo);
    DDX_Control(dx, kBallisticsCombo, m_BallisticsCombo);
    DDX_Control(dx, kLayoutCombo, m_LayoutCombo);
}

void D_TEQSetting::EnableIds(std::initializer_list<int> ids, BOOL enable) {
    for (const int id : ids)
        EnableDlgItem(id, enable);
}

BOOL D_TEQSetting::OnInitDialog() {
    // The base call runs DoDataExchange, which ties the member controls to the dialog's controls.
    // It has to come before the first use of m_ChannelCombo and the others.
    CDialog::OnInitDialog();
    tmodule& m = Module();
    // The template's combo items.
    for (int k = 1; k <= 256; ++k)
        Control<CComboBox>(kMeterCombo)->AddString(CFormat("%d", k));
    for (int k = 1; k <= 64; ++k)
        Control<CComboBox>(kPhaseCombo)->AddString(CFormat("%d", k));
    for (const char* t : {"Left", "Right"})
        m_ChannelCombo.AddString(t);
    for (const char* t : {"PPM", "VU", "EBU-D"})
        m_BallisticsCombo.AddString(t);
    // 1.
    m_MaxMeters = kBoardIDs;
    ReadFirmwareDate();
    for (const int id : {kHiddenSlider1, kHiddenSlider2, kPH, kPL, kPhaseCaption})
        ShowDlgItem(id, SW_HIDE);
    // This has to be cleared before PrepareNewFirmware(), since FillBallisticsList() only ever
    // sets it to 1 and then picks the list's texts by it.
    m_PPMSplit = 0;
    // The frame offsets of older systems: the layer places the controls where their template puts them.
    m_OffsetX = m_OffsetY = 0;
    // 2. and 3.
    if (!NewFirmware()) {
        EnableIds({kBallisticsCaption, kBallisticsCombo}, FALSE);
        m_HideMetersFS = (Header().Byte7 & 0x02) ? 1 : 0;
        if (m_HideMetersFS) CheckDlgButton(kHideMeters, BST_CHECKED);
    } else {
        PrepareNewFirmware();
    }
    // 4. and 5.
    for (int k = 1; k <= m.B_TEQInputCount; ++k)
        m_SourceCombo.AddString(CFormat("%d", k));
    m_NewGroup = 99;
    m_NewGroupPending = 0;
    m_SlotSelected = 0;
    m_Interactive = 1;
    m_CheckEmptyGroups = 1;
    for (const int id : {kAddMeter, kAddSecond, kAddPhase})
        Control<CButton>(id)->SetIcon(LoadIcon(kIconAdd));
    Control<CButton>(kRemoveMeter)->SetIcon(LoadIcon(kIconRemove));
    // 6. and 7.
    CreateCanvas();
    // These ranges match the limits the scroll handlers pass to ScrollPosition: 1 to 254 for the
    // reaction counter, 2 to 14 for the width and 0 to 500 for the canvas.
    m_ReactionScroll.SetScrollRange(1, 254);
    m_WidthScroll.SetScrollRange(2, 14);
    m_CanvasScroll.SetScrollRange(0, 500);
    m_CanvasScroll.SetScrollPos(0);
    m_ScrollPos = 0;
    m_CurSlot = 0;
    m_CurGroup = 0;
    // BuildSlotMap() writes only the slots that hold a kept meter, so all the others must already
    // read as empty.
    std::fill(m_SlotKind.begin(), m_SlotKind.end(), kSlotEmpty);
    m_WidthScroll.SetScrollPos(m_Pitch[0] - 4);
    SetDlgItemText(kWidthText, CFormat("%d", m_Pitch[0] - 4));
    // 8. and 9.
    std::array<BYTE, kIDs> blocked;
    // This must run before BuildSlotMap(), which relies on the items being closed up, and before
    // BuildFreeList(), which takes its free IDs from the same blocked table.
    const int inUse = CheckMeterIDs(blocked);
    int k = 1;
    if (OldestFirmware() && m_SID <= 2)
        for (int t = m_SID + 1; t < kOutputs; ++t)
            if (m.B_TEQInNSid[t] == m.B_TEQInNSid[m_SID]) ++k;
    // On the oldest firmware, for an output up to 2, each later output with the same B_TEQInNSid
    // value adds one board's worth of IDs. Two such outputs make k = 3, a capacity of 3 x
    // kBoardIDs. Otherwise k stays 1.
    m_Capacity = kBoardIDs * k;
    // More meters in use than the capacity gives 0 rather than a negative count, and the upper
    // bound is the number of items m_FreeMeters can hold. It is still only a target:
    // BuildFreeList() lowers it if it finds fewer IDs.
    m_FreeCount = std::clamp(m_Capacity - inUse, 0, kWindowItems);
    // 10. and 11.
    BuildSlotMap();
    // Both copies are taken after BuildSlotMap(), so the saved items and the saved slot kinds
    // describe the same positions, opened gaps included.
    m_UndoMeters.assign(m_Meters.begin(), m_Meters.begin() + kGroups * kGroupBytes);
    m_UndoSlotKind = m_SlotKind;
    // 12.
    BuildFreeList(blocked);
    // 13. and 14.
    ShowFirstSelection();
    const int groups = GroupCount();
    // With three or more free IDs a group can be added, with exactly two only while no phase meter
    // exists, and with one or none not at all. Having kGroups groups already rules it out in every
    // case.
    EnableDlgItem(kAddGroup, groups != kGroups && (m_FreeCount == 2 ? m_NoPhase != 0 : m_FreeCount > 1));
    EnableDlgItem(kDeleteGroup, groups > 1);
    // 15. and 16.
    for (CSliderCtrl* s : {&m_HighSlider, &m_LowSlider})
        s->SetRange(0, 255);
    m_ZeroVUSlider.SetRange(0, 1000);
    for (CSliderCtrl* s : {&m_HighSlider, &m_LowSlider, &m_ZeroVUSlider}) {
        s->SetTicFreq(10);
        s->SetPageSize(1);
    }
    ShowSliders(0);
    // A level meter's counter of 0 lies outside the scroll bar's range of 1 to 254 and becomes
    // 254. This comes before ApplyFirstSlotEnabling(), which displays the first slot's counter.
    for (int g = 0; g < kGroups; ++g)
        for (int s = 0; s < kSlots; ++s)
            if (SlotKind(g, s) == kSlotLevel && Item(g, s).ReactionCounter == 0)
                Item(g, s).ReactionCounter = 254;
    // 17. and 18.
    ApplyFirstSlotEnabling();
    for (int layout = 1; layout <= (m.B_SubIdCount == 1 ? 4 : 5); ++layout)
        m_LayoutCombo.AddString(CFormat("Layout %d", layout));
    // 19.
    m_LayoutReset = 0;
    std::fill(std::begin(m_GroupEdited), std::end(m_GroupEdited), 0);
    std::fill(std::begin(m_GroupResized), std::end(m_GroupResized), 0);
    m_Rebuilding = 0;
    DrawSlotGrid(0);
    DrawGroup();
    m_CurSlot = 0;
    // The edit handlers clear this flag. It is set after the buffers are prepared and drawn, so
    // the dialog opens with nothing waiting to be applied.
    m_UpToDate = 1;
    m_ModuleTouched = 0;
    // 20.
    ApplyFirmwareEnabling();
    return TRUE;
}

void D_TEQSetting::PrepareNewFirmware() {
    tmodule& m = Module();
    if (m.B_MeterSetting[0]) CheckDlgButton(kTestMode, BST_CHECKED);
    for (int id = kDbFirst; id <= kDbLast; ++id)
        ShowDlgItem(id, SW_HIDE);
    LoadStrips();
    ReflowLowerHalf();
    FillBallisticsList();
    const BYTE control = Label(0).control;
    if (control & 0x04) CheckDlgButton(kLeftScale, BST_CHECKED);
    if (control & 0x08) CheckDlgButton(kRightScale, BST_CHECKED);
    EnableDlgItem(kHideMeters, FALSE);
}

// Ballistics list: "PPM-L" and "PPM-S" where the inputs come in two banks, else "PPM", "VU", "EBU-D".
void D_TEQSetting::FillBallisticsList() {
    const tmodule& m = Module();
    const int inputs = m.B_TEQInputCount, bank = m.B_TEQBankMode;
    // With 16 inputs the split depends on the two low bits of the bank mode: mode 1 splits, mode 3
    // does not. With any other input count only mode 0 splits at this point.
    if (inputs == 16 ? (bank & 3) != 3 : bank == 0) m_PPMSplit = 1;
    // For the remaining modes the answer depends on the sources in use. Every meter of the
    // output's windows is looked at, and bit 0x10 of its source tells the half: source 5 is low,
    // source 21 is high. The list splits only when both halves occur. m_MixedInputs makes a later
    // source change on new firmware refresh the list.
    if (inputs != 16 && bank != 0 && bank != 15) {
        m_MixedInputs = 1;
        bool low = false, high = false;
        const auto& row = G_pTEQMeterWnd[m_Com][m_ID][m_SID];
        const int windows = std::clamp<int>(TEQHeader(row[0]->m_PresetHeader.data()).GroupCount, 0, kGroups);
        for (int g = 0; g < windows; ++g) {
            const AnalogMeterWindow* w = row[g].get();
            if (!w) continue;
            const int n =
                std::clamp<int>(TEQHeader(w->m_PresetHeader.data()).MetersPerGroup[g], 0, kWindowItems);
            for (int i = 0; i < n; ++i)
                (TEQMeter(const_cast<BYTE*>(w->m_MeterInfo.data()) + i * kTEQMeterSize).source & 0x10 ? high
                                                                                                      : low) =
                    true;
        }
        if (low && high) m_PPMSplit = 1;
    }
    const int bits = Header().Options & 0x0C;
    if (m_PPMSplit) {
        // OnInitDialog has already put the three unsplit names into the list, so they must go
        // before the two split ones are added.
        m_BallisticsCombo.ResetContent();
        m_BallisticsCombo.AddString("PPM-L");
        m_BallisticsCombo.AddString("PPM-S");
        m_BallisticsCombo.SetCurSel(bits == 4 ? 0 : 1);
        m_Ballistics = 0;
    } else {
        // Option bits of 4 select "PPM", 0 selects "VU", and both 8 and 12 select "EBU-D".
        const int sel = bits == 4 ? 0 : bits == 0 ? 1 : 2;
        m_BallisticsCombo.SetCurSel(sel);
        m_Ballistics = static_cast<BYTE>(sel);
    }
}

// Step 8: every group's items in slot order; an item keeps its MeterID when that ID lies on an enabled
// board and no earlier item holds it, a phase item together with its partner. The kept items close up
// in their group and the group's count becomes theirs. Returns the meters in use.
int D_TEQSetting::CheckMeterIDs(std::array<BYTE, 256>& blocked) {
    const tmodule& m = Module();
    // Every ID starts blocked, and only boards that exist and have their UsedBoard bit set are
    // opened. With three sub-IDs and UsedBoard 0x05, boards 0 and 2 open. From then on a blocked
    // entry means either a closed board or an ID already taken.
    blocked.fill(1);
    for (int b = 0; b < std::min<int>(m.B_SubIdCount, 4); ++b)
        if (Header().UsedBoard & (1 << b)) std::fill_n(blocked.begin() + b * kBoardIDs, kBoardIDs, 0);
    int inUse = 0;
    for (int g = 0; g < GroupCount(); ++g) {
        const int n = std::min(MeterCount(g), kWindowItems);
        int kept = 0;
        // kept never runs ahead of i, so copying an item down cannot overwrite one still to be
        // read. For three level items with IDs 3, 3 and 4 on an open board, the second is dropped,
        // the third moves to slot 1, slot 2 is cleared and the count becomes 2.
        const auto keep = [&](int i) {
            if (i != kept) std::memcpy(&Item(g, kept), &Item(g, i), kTEQMeterSize);
            ++kept;
        };
        for (int i = 0; i < n; ++i) {
            const teq::tmeter& item = Item(g, i);
            const int kind = item.control & 7;
            if (kind == kItemPhase) {
                // A phase item needs the item after it as partner, so one at the end of the group
                // is dropped. If the pair fails the ID test, only the first item is passed over
                // here; the next pass judges the second by its own kind bits.
                if (i + 1 >= n) continue;
                const int a = item.MeterID, b = Item(g, i + 1).MeterID;
                if (blocked[a] || blocked[b] || a == b) continue;
                blocked[a] = blocked[b] = 1;
                keep(i);
                keep(i + 1);
                ++i;
            } else if (kind == kItemLevel || kind == kItemSecond) {
                if (blocked[item.MeterID]) continue;
                blocked[item.MeterID] = 1;
                keep(i);
            }
        }
        for (int i = kept; i < n; ++i)
            std::memset(&Item(g, i), 0, kTEQMeterSize);
        Header().MetersPerGroup[g] = kept;
        inUse += kept;
    }
    return inUse;
}

// Step 10: the kept items take slots 0, 1, ...; on the oldest firmware the gaps between meters open as
// empty slots.
void D_TEQSetting::BuildSlotMap() {
    for (int g = 0; g < GroupCount(); ++g) {
        m_GroupCombo.AddString(CFormat("%d", g + 1));
        const int kept = MeterCount(g);
        // The partner rule reaches one item only: it asks for phase bits in the previous item's
        // own control byte, and a partner that took its kind from its neighbour has none. A
        // further item of unknown kind therefore stays empty.
        for (int c = 0; c < kept; ++c) {
            BYTE kind = SlotKindOf(Item(g, c).control);
            // A phase item's partner belongs to the phase meter whatever its own kind bits say.
            if (c > 0 && SlotKind(g, c - 1) == kSlotPhase && (Item(g, c - 1).control & 7) == kItemPhase &&
                kind == kSlotEmpty)
                kind = kSlotPhase;
            SlotKind(g, c) = kind;
            if (kind == kSlotPhase) m_NoPhase = 0;
        }
        // The header's count is not changed by the expansion. Afterwards MeterCount(g) still gives
        // the number of meters, while the last of them may sit in a higher slot.
        if (OldestFirmware()) ExpandGaps(g, kept);
    }
}

// Between neighbours further apart than one pitch, gap / (pitch - 4) empty slots; no item goes past the
// last slot, and a pitch of 4 or less (a first meter of width 0) opens no gaps.
void D_TEQSetting::ExpandGaps(int g, int kept) {
    const int pitch = m_Pitch[g], step = pitch - 4;
    if (step <= 0) return;
    int c = 0;
    // At the top of each pass c is the slot of the last meter already placed, and the meters not
    // yet placed follow it without gaps.
    for (int placed = 1; placed < kept; ++placed) {
        const int P = Item(g, c).X;
        ++c;
        const int rest = kept - placed;
        // With a pitch of 14 the step is 10. Neighbours at X 0 and 34 leave a gap of 34 - 0 - 14 =
        // 20, which opens two empty slots and moves the second meter from slot 1 to slot 3. A gap
        // of 6 or less is skipped, and 7 to 9 divides to 0 slots.
        const int gap = Item(g, c).X - P - pitch;
        if (gap <= pitch - 8) continue;
        const int k = std::min(gap / step, kSlots - c - rest);
        if (k <= 0) continue;
        // The whole remaining tail moves up, items and kinds by the same distance so that they
        // stay in step. Source and target can overlap, hence memmove.
        std::memmove(&Item(g, c + k), &Item(g, c), static_cast<size_t>(rest) * kTEQMeterSize);
        std::memmove(&SlotKind(g, c + k), &SlotKind(g, c), static_cast<size_t>(rest));
        std::memset(&Item(g, c), 0, static_cast<size_t>(k) * kTEQMeterSize);
        std::fill_n(&SlotKind(g, c), k, kSlotEmpty);
        // This puts c back on the meter just moved, so the next pass measures from its X and not
        // from a cleared slot.
        c += k;
    }
}

// Step 12: the free IDs, highest first: on new firmware only the sub-ID's own board.
void D_TEQSetting::BuildFreeList(std::array<BYTE, 256>& blocked) {
    // With m_SID 1 on new firmware the search runs from 2 x kBoardIDs - 1 down to kBoardIDs. On
    // other firmware it covers all IDs, and closed boards drop out through the blocked table.
    const int high = NewFirmware() ? m_SID * kBoardIDs + kBoardIDs - 1 : kIDs - 1;
    const int low = NewFirmware() ? m_SID * kBoardIDs : 0;
    int found = 0;
    for (int id = high; id >= low && found < m_FreeCount; --id) {
        if (blocked[id]) continue;
        blocked[id] = 1;
        teq::tmeter& item = FreeItem(found++);
        std::memset(&item, 0, kTEQMeterSize);
        item.control = 0x40;
        item.MeterID = static_cast<BYTE>(id);
        // The starting values fit the limits of the edit handlers: ZVU lies within the 400 to 900
        // that OnZeroVU allows, the high threshold is above the low one, and the counter is within
        // 1 to 254.
        item.ZVU = 635;
        item.MPHigh = 230;
        item.MPLow = 25;
        item.ReactionCounter = 2;
    }
    // The pool holds what was found, never more than the free IDs.
    m_FreeCount = found;
    m_UndoFreeCount = m_FreeCount;
    m_UndoFreeMeters = m_FreeMeters;
}

// The first number is the count of free meters, not of those in use.
void D_TEQSetting::ShowMeterCount() {
    SetDlgItemText(kMeterText, CFormat("Meter : %d / %d", m_FreeCount, m_Capacity));
}

// Step 13: group 0, slot 0.
void D_TEQSetting::ShowFirstSelection() {
    const BYTE kind = SlotKind(0, 0);
    if (kind == kSlotEmpty || kind == kSlotSecond) {
        m_GroupCombo.SetCurSel(-1);
        m_SourceCombo.SetCurSel(-1);
        m_ChannelCombo.SetCurSel(-1);
    } else {
        m_GroupCombo.SetCurSel(0);
        // Bits 0 to 4 of the source are the list index and bit 5 is the channel. A source of 0x23
        // selects index 3, shown as "4", and channel 1, "Right".
        m_SourceCombo.SetCurSel(Item(0, 0).source & 0x1F);
        m_ChannelCombo.SetCurSel((Item(0, 0).source >> 5) & 1);
    }
    if (m_FreeCount == 0) EnableIds({kAddMeter, kAddSecond}, FALSE);
    ShowMeterCount();
}

// Step 15: the thresholds and the 0 VU reference of a level or phase slot.
void D_TEQSetting::ShowSliders(int slot) {
    const BYTE kind = SlotKind(m_CurGroup, slot);
    if (kind != kSlotLevel && kind != kSlotPhase) return;
    const teq::tmeter& item = Item(m_CurGroup, slot);
    // The sliders run opposite to the values they set, and the handlers subtract in the same way
    // to get them back. A high threshold of 230 sits at position 25, and a ZVU of 635 at position
    // 365 with the text "OVU 115", as the division drops the fraction.
    m_HighSlider.SetPos(255 - item.MPHigh);
    m_LowSlider.SetPos(255 - item.MPLow);
    m_ZeroVUSlider.SetPos(1000 - item.ZVU);
    SetDlgItemText(kZeroVUText, CFormat("OVU %d", item.ZVU * 182 / 1000));
    ShowThresholds(item, kind == kSlotPhase);
}

// "H %d" and "L %d", a phase meter's with two decimals of threshold x 8 / 255.
void D_TEQSetting::ShowThresholds(const teq::tmeter& item, bool phase) {
    // For a phase meter, 230 shows as "H 7.22" and 25 as "L 0.78". The stored bytes stay on the 0
    // to 255 scale, and only the text differs.
    if (phase) {
        SetDlgItemText(kHighText, CFormat("H %.2f", item.MPHigh * 8.0 / 255));
        SetDlgItemText(kLowText, CFormat("L %.2f", item.MPLow * 8.0 / 255));
    } else {
        SetDlgItemText(kHighText, CFormat("H %d", item.MPHigh));
        SetDlgItemText(kLowText, CFormat("L %d", item.MPLow));
    }
}

bool D_TEQSetting::PhaseGroup(int g) {
    return SlotKind(g, 0) == kSlotPhase;
}

// Step 17: by the kind of group 0's first slot.
void D_TEQSetting::ApplyFirstSlotEnabling() {
    const BYTE kind = SlotKind(0, 0);
    if (kind == kSlotEmpty) {
        EnableIds({kWidthText, kWidthScroll, kReactionText, kReactionScroll}, FALSE);
    } else if (kind == kSlotLevel || kind == kSlotSecond) {
        m_ReactionScroll.SetScrollPos(Item(0, 0).ReactionCounter);
        SetDlgItemText(kReactionText, CFormat("%d", Item(0, 0).ReactionCounter));
        EnableIds({kWidthText, kWidthScroll, kReactionText, kReactionScroll}, TRUE);
    } else if (kind == kSlotPhase) {
        ApplyPhaseColumn(0);
    }
}

// A group that starts with a phase meter: its source and thresholds, no 0 VU, width or reaction scroll.
void D_TEQSetting::ApplyPhaseColumn(int g) {
    // The order of the two calls matters, because the alarm boxes and the reaction text are in
    // both lists and must end up enabled. Swapping the calls would leave them disabled.
    EnableIds({kWidthText, kWidthScroll, kReactionText, kReactionScroll, kCanvasScroll, kCurrentAlarm,
               kAllWidth, kAllAlarm, kAddMeter, kRemoveMeter},
              FALSE);
    EnableIds({kCurrentAlarm, kAllAlarm, kReactionText, kSourceCombo, kChannelCombo, kHighSlider, kLowSlider,
               kHighText, kLowText, kMeterUpdate},
              TRUE);
    EnableIds({kZeroVUText, kZeroVUSlider}, FALSE);
    m_SourceCombo.SetCurSel(Item(g, 0).source & 0x1F);
    m_ChannelCombo.SetCurSel((Item(g, 0).source >> 5) & 1);
}

// Step 20: what each firmware class offers, and the marker around a first level meter.
void D_TEQSetting::ApplyFirmwareEnabling() {
    if (!NewFirmware()) {
        ShowDlgItem(kNewFrame, SW_HIDE);
        ShowDlgItem(kAddPhase, SW_HIDE);
        EnableIds({kBackSwatch, kTextSwatch, kScaleSwatch, kTestMode, kBackButton, kTextButton, kScaleButton,
                   kColourUpdate},
                  FALSE);
        return;
    }
    // Earlier steps may have enabled the width controls for a level meter in the first slot, so
    // this has to run after ApplyFirstSlotEnabling() to keep them off on new firmware.
    EnableIds({kWidthText, kWidthScroll}, FALSE);
    ShowDlgItem(kOldFrame, SW_HIDE);
    ShowDlgItem(kAddSecond, SW_HIDE);
    EnableDlgItem(kAllWidth, FALSE);
    EnableDlgItem(kAddPhase, m_NoPhase != 0);
    EnableDlgItem(kLayoutUpdate, FALSE);
    // A level meter in the first slot turns the phase button off again, even when no phase meter
    // exists. m_SlotSelected records that the marker is showing, so later redraws put it back.
    if (SlotKind(0, 0) == kSlotLevel) {
        EnableDlgItem(kAddPhase, FALSE);
        DrawMarker(0);
        m_SlotSelected = 1;
    }
}

// Display and enabling of the selected slot: level meter, second kind, else as an empty slot.
void D_TEQSetting::ApplySlotDisplay(BYTE kind) {
    const bool level = kind == kSlotLevel, second = kind == kSlotSecond, any = level || second;
    const teq::tmeter& item = Item(m_CurGroup, m_CurSlot);
    if (level) {
        m_SourceCombo.SetCurSel(item.source & 0x1F);
        m_ChannelCombo.SetCurSel((item.source >> 5) & 1);
    } else {
        m_SourceCombo.SetCurSel(-1);
        m_ChannelCombo.SetCurSel(-1);
    }
    EnableIds({kSourceCombo, kChannelCombo}, any);
    EnableIds({kHighSlider, kLowSlider, kHighText, kLowText, kZeroVUSlider, kZeroVUText}, level);
    EnableIds({kReactionScroll, kReactionText}, any);
    EnableIds({kWidthScroll, kWidthText}, any && !NewFirmware());
    // Once the group is marked as edited, the update button stays off for its meters.
    EnableDlgItem(kMeterUpdate, any && m_GroupEdited[m_CurGroup] == 0);
    if (NewFirmware()) EnableDlgItem(kRemoveMeter, level);
    // An empty slot ends here: its controls are disabled above, but the sliders and texts keep the
    // values they last showed.
    if (!any) return;
    if (level) ShowSliders(m_CurSlot);
    m_ReactionScroll.SetScrollPos(item.ReactionCounter);
    SetDlgItemText(kReactionText, CFormat("%d", item.ReactionCounter));
    // The width is read from the group's pitch and not from the item, since all meters of a group
    // share it.
    m_WidthScroll.SetScrollPos(m_Pitch[m_CurGroup] - 4);
    SetDlgItemText(kWidthText, CFormat("%d", m_Pitch[m_CurGroup] - 4));
}
