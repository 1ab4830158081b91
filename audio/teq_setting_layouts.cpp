// The TEQ Setting dialog's default layouts: five ready-made arrangements that replace every group of
// the output in the working copies, in a current and a legacy form by the firmware date. Nothing is
// sent until an Update or OK.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/teq_setting_dialog.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "teq_setting_ids.h"

using namespace teq_setting;

namespace {

// The two values differ only in bit 0x02. The one without it is used for the first layout in its
// legacy form; every other layout gets kCurrentFlags.
constexpr BYTE kCurrentFlags = 0x1B, kLayout1Flags = 0x19;
constexpr COLORREF kFrame = 0xFFFFFF;

} // namespace

void D_TEQSetting::OnDefaultLayoutSet() {
    m_SlotSelected = 0;
    // Off for the duration of the build, so that OnAddGroup doesn't stop at an empty group with a
    // message box. It must be turned on again afterwards for groups added by hand.
    m_CheckEmptyGroups = 0;
    ApplyDefaultLayout(m_LayoutCombo.GetCurSel());
    m_CheckEmptyGroups = 1;
    // After a layout was built these are group 0 and slot 0, set by LayoutEpilogue. Without a
    // valid choice in the list they are still the old selection.
    const int g = m_CurGroup, s = m_CurSlot;
    const BYTE kind = SlotKind(g, s);
    if (kind == kSlotEmpty) {
        EnableIds({kWidthText, kWidthScroll, kReactionText, kReactionScroll}, FALSE);
    } else if (kind == kSlotLevel || kind == kSlotSecond) {
        if (OldestFirmware()) EnableIds({kWidthText, kWidthScroll}, TRUE);
        EnableIds({kReactionText, kReactionScroll}, TRUE);
        m_Canvas.Draw3dRect(RECT{s * 16 + 2, 0, s * 16 + 14, kCanvasHeight}, kFrame, kFrame);
    } else if (kind == kSlotPhase) {
        m_Canvas.Draw3dRect(RECT{s * 190, 50, s * 190 + 191, 162}, kFrame, kFrame);
    }
    // The source byte holds the input in bits 0 to 4 and the channel in bit 5: 0x23 selects input
    // entry 3 and channel entry 1. The layouts write the right channel as input + 0x20.
    m_SourceCombo.SetCurSel(Item(g, s).source & 0x1F);
    m_ChannelCombo.SetCurSel((Item(g, s).source >> 5) & 1);
}

void D_TEQSetting::ApplyDefaultLayout(int layout) {
    switch (layout) {
    case 0:
        BuildLayout1();
        break;
    case 1:
        BuildLayout2();
        break;
    case 2:
        BuildLayout3();
        break;
    case 3:
        BuildLayout4();
        break;
    case 4:
        BuildLayout5();
        break;
    // A combo box without a selection returns -1, which ends here before any group is touched.
    default:
        return;
    }
    if (NewFirmware() && m_MixedInputs) RefreshBallisticsList();
    Invalidate(FALSE);
}

// On new firmware the five layouts differ in meters per group (16, 8, 4, 2 and 1) and in the label
// text chosen by the second number. The legacy form gets only the layout number.
void D_TEQSetting::BuildLayout1() {
    if (NewFirmware())
        BuildCurrentLayout(16, 0);
    else
        BuildLegacyLayout(0);
}

void D_TEQSetting::BuildLayout2() {
    if (NewFirmware())
        BuildCurrentLayout(8, 1);
    else
        BuildLegacyLayout(1);
}

void D_TEQSetting::BuildLayout3() {
    if (NewFirmware())
        BuildCurrentLayout(4, 2);
    else
        BuildLegacyLayout(2);
}

void D_TEQSetting::BuildLayout4() {
    if (NewFirmware())
        BuildCurrentLayout(2, 3);
    else
        BuildLegacyLayout(3);
}

void D_TEQSetting::BuildLayout5() {
    if (NewFirmware())
        BuildCurrentLayout(1, 4);
    else
        BuildLegacyLayout(4);
}

// Every group back into the pool and every working record zeroed.
void D_TEQSetting::LayoutPrologue() {
    m_UpToDate = 0;
    // OnClear reads the slot kinds and items to refill the pool, so it must run before the fills
    // below wipe them.
    OnClear();
    std::fill(m_SlotKind.begin(), m_SlotKind.end(), kSlotEmpty);
    m_CurSlot = 0;
    // Stays set until LayoutEpilogue clears it, so in between OnAddMeter takes no items and the
    // pool is drawn on by PlaceLayoutMeter alone.
    m_Rebuilding = 1;
    for (auto& count : Header().MetersPerGroup)
        count = 0;
    std::fill(m_Labels.begin(), m_Labels.end(), BYTE{0});
    std::fill(m_Meters.begin(), m_Meters.end(), BYTE{0});
    Header().LabelLength = kTEQLabelSize;
    Header().MeterLength = kTEQMeterSize;
}

// The last pool item into slot s of group g as a level meter; false when the pool is empty.
bool D_TEQSetting::PlaceLayoutMeter(int g, int s, BYTE source, BYTE id, int width) {
    // The group's meter count is not touched here; the builders count their successful calls and
    // store the sum themselves.
    if (m_FreeCount <= 0) return false;
    teq::tmeter item = FreeItem(--m_FreeCount);
    // Sets bits 7 and 6 and clears the low three, which makes the kind a level meter; bits 3 to 5
    // stay. A control of 0x0B becomes 0xC8.
    item.control = static_cast<BYTE>((item.control | 0xC0) & 0xF8);
    item.MeterID = id;
    item.W = width;
    item.ZVU = 635;
    item.source = source;
    item.MPHigh = 230;
    item.MPLow = 25;
    item.ReactionCounter = 2;
    Item(g, s) = item;
    SlotKind(g, s) = kSlotLevel;
    return true;
}

void D_TEQSetting::WriteLayoutLabel(int g, BYTE control, BYTE labelID, const std::string& text) {
    // Replaces the whole label that OnAddGroup wrote, LabelID included, so it has to be called
    // after it. Text too long for the field is cut off by snprintf.
    teq::tlabel& label = Label(g);
    std::memset(&label, 0, kTEQLabelSize);
    label.control = control;
    label.LabelID = labelID;
    label.FC[0] = label.FC[1] = label.FC[2] = 255;
    label.BC[2] = 255;
    std::snprintf(label.text, sizeof label.text, "%s", text.c_str());
}

// Groups of `size` meters, left and right of each input alternating, until the inputs or the pool
// run out; never more than 64 groups.
void D_TEQSetting::BuildCurrentLayout(int size, int layout) {
    m_NoPhase = 1;
    LayoutPrologue();
    tmodule& m = Module();
    const int N = m.B_TEQInputCount;
    const BYTE M = static_cast<BYTE>(2 * N);
    for (int c = 0; c < N / 2 && c < kGroups; ++c)
        Header().MetersPerGroup[c] = 4;
    const WORD height = static_cast<WORD>(std::max(0, m.B_OutputSize[m_SID].height / 4 - 29));
    for (int c = 0; c < M && c < kGroups; ++c)
        m_GroupHeight[c] = height;
    const BYTE labelControl = static_cast<BYTE>(0x8C | (m_SID & 3));
    int placed = 0;
    for (int j = 0; j < M; ++j) {
        // With size 8, j = 19 lands in group 2, slot 3. Its source is input 9 on the right
        // channel, 0x29, and on output 1 its MeterID is 64 + 19 = 83.
        const int g = j / size, s = j % size;
        if (s == 0) {
            // Tested before OnAddGroup, so no group is opened when there is no item left for its
            // first meter.
            if (g >= kGroups || m_FreeCount <= 0) break;
            OnAddGroup();
        }
        const BYTE source = static_cast<BYTE>(j / 2 + ((j & 1) ? 0x20 : 0));
        if (!PlaceLayoutMeter(g, s, source, static_cast<BYTE>(m_SID * 64 + j), 8)) break;
        // OnAddGroup set the pitch to 10, so the layout's 8 has to be written after it.
        m_Pitch[g] = 8;
        ++placed;
        // The label and count are written when the group is full, and also at the last meter or
        // when the pool runs dry, so a partly filled group gets them too.
        const bool last = j == M - 1 || m_FreeCount == 0;
        if (s != size - 1 && !last) continue;
        std::string text;
        if (layout <= 2) {
            // Size 8 and group 1 give "9~16". An end of 64 or more is shown as 62, so size 16 and
            // group 3 give "49~62".
            const int to = size * g + size;
            text = CFormat("%d~%d", size * g + 1, to >= 64 ? 62 : to);
        } else if (layout == 3) {
            text = CFormat("%d", g + 1);
        } else {
            // Here j counts channels: j = 5 is input 3, right, and reads "3-R".
            text = CFormat("%d-%s", j / 2 + 1, (j & 1) ? "R" : "L");
        }
        WriteLayoutLabel(g, labelControl, static_cast<BYTE>(g), text);
        Header().MetersPerGroup[g] = placed;
        placed = 0;
    }
    Header().Byte7 = kCurrentFlags;
    // The unused items take the IDs after the placed ones: output 1 with 16 inputs starts them at
    // 64 + 32 = 96. The cast wraps values above 255.
    for (int k = 0; k < m_FreeCount; ++k)
        FreeItem(k).MeterID = static_cast<BYTE>(m_SID * 64 + 2 * N + k);
    LayoutEpilogue(false);
}

void D_TEQSetting::BuildLegacyLayout(int layout) {
    LayoutPrologue();
    tmodule& m = Module();
    const int N = m.B_TEQInputCount;
    const int B = m.B_TEQInNSid[m_SID];
    // Unlike the current layouts' 0x8C, this leaves bits 0x04 and 0x08 clear, so legacy groups
    // have no scales.
    const BYTE labelControl = static_cast<BYTE>(0x80 | (m_SID & 3));
    const WORD height = static_cast<WORD>(std::max(0, m.B_OutputSize[m_SID].height / 4 - 29));
    int width = 6, pitch = 10;
    if (layout == 1 && m.B_OutputSize[m_SID].width == 800) width = 4, pitch = 8;
    auto L = [](int i) { return static_cast<BYTE>(i); };
    auto R = [](int i) { return static_cast<BYTE>(i + 0x20); };
    // OnAddGroup resets pitch and height to its own defaults, so both are set after the call.
    auto open = [&](int g) {
        OnAddGroup();
        m_Pitch[g] = static_cast<WORD>(pitch);
        m_GroupHeight[g] = height;
    };
    if (layout <= 1) {
        open(0);
        int placed = 0;
        for (int i = 0; i < N; ++i) {
            // Layout 0 puts the channels side by side: input 3 goes to slots 6 and 7. Layout 1
            // leaves a free slot after each meter: input 3 goes to slots 12 and 14.
            const int left = layout == 0 ? 2 * i : 4 * i, right = layout == 0 ? 2 * i + 1 : 4 * i + 2;
            if (right >= kSlots) break;
            if (!PlaceLayoutMeter(0, left, L(i), static_cast<BYTE>(B * 64 + 2 * i), width)) break;
            ++placed;
            if (!PlaceLayoutMeter(0, right, R(i), static_cast<BYTE>(B * 64 + 2 * i + 1), width)) break;
            ++placed;
        }
        WriteLayoutLabel(0, labelControl, 0, layout == 0 ? "Layout 1" : "Layout 2");
        Header().MetersPerGroup[0] = placed;
        Header().GroupCount = 1;
        Header().Byte7 = layout == 0 ? kLayout1Flags : kCurrentFlags;
    } else if (layout <= 3) {
        // Layout 2 makes one group per input, layout 3 one per pair of inputs.
        const int groups = layout == 2 ? N : N / 2;
        for (int c = 0; c < groups && c < kGroups; ++c)
            Header().MetersPerGroup[c] = layout == 2 ? 2 : 4;
        for (int i = 0; i < groups && i < kGroups && m_FreeCount > 0; ++i) {
            open(i);
            int placed = 0;
            if (layout == 2) {
                // The bool result adds 0 or 1, so placed counts only the meters that got an item.
                placed += PlaceLayoutMeter(i, 0, L(i), static_cast<BYTE>(B * 64 + 2 * i), width);
                placed += PlaceLayoutMeter(i, 2, R(i), static_cast<BYTE>(B * 64 + 2 * i + 1), width);
            } else {
                // Slot 2 stays empty as a gap between the two inputs of the group.
                const int slots[4] = {0, 1, 3, 4};
                for (int k = 0; k < 4; ++k) {
                    // Even k is left, odd k is right, and k / 2 picks the input. Group 2 gets the
                    // sources 4, 0x24, 5 and 0x25, with the offsets 8 to 11 in the board's ID
                    // block.
                    const BYTE source = (k & 1) ? R(2 * i + k / 2) : L(2 * i + k / 2);
                    placed +=
                        PlaceLayoutMeter(i, slots[k], source, static_cast<BYTE>(B * 64 + 4 * i + k), width);
                }
            }
            WriteLayoutLabel(i, labelControl, static_cast<BYTE>(i), CFormat("%d", i + 1));
            Header().MetersPerGroup[i] = placed;
        }
        Header().Byte7 = kCurrentFlags;
    } else {
        // This layout ends here without RenumberLegacyPool, so the remaining pool items keep the
        // IDs they have.
        BuildLegacyLayout5(labelControl, width, pitch, height);
        LayoutEpilogue(true);
        return;
    }
    RenumberLegacyPool();
    LayoutEpilogue(true);
}

// Four meters per group while four remain, their IDs taken board by board from the used boards.
void D_TEQSetting::BuildLegacyLayout5(BYTE labelControl, int width, int pitch, WORD height) {
    tmodule& m = Module();
    // The groups run over the input pairs P times; never past the inputs the module has.
    const int N = m.B_TEQInputCount, P = std::max(1, std::min(N == 32 ? 16 : 8, N / 2));
    const BYTE used = Header().UsedBoard;
    const int outputs = std::min<int>(m.B_SubIdCount, kOutputs);
    auto nextBoard = [&](int from) {
        for (int s = from; s < outputs; ++s)
            if (used & (1 << s)) return s;
        return -1;
    };
    // k counts the groups on the current board and numbers their meters in fours. If no board is
    // marked as used, board 0 is taken.
    int board = std::max(0, nextBoard(0)), k = 0;
    const int groups = std::min(m_FreeCount / 4, kGroups);
    for (int c = 0; c < groups; ++c)
        Header().MetersPerGroup[c] = 4;
    const int slots[4] = {0, 1, 3, 4};
    for (int g = 0; g < groups && m_FreeCount >= 4; ++g, ++k) {
        // Sixteen groups of four use up a board's 64 IDs. With boards 0 and 2 in use, group 16
        // moves to board 2 and starts again at ID 128. If no further board is in use, board and k
        // simply run on.
        if (g == 16 || g == 32 || g == 48) {
            const int s = nextBoard(board + 1);
            if (s >= 0) board = s, k = 0;
        }
        OnAddGroup();
        m_Pitch[g] = static_cast<WORD>(pitch);
        m_GroupHeight[g] = height;
        // With 16 inputs P is 8, so group 9 shows the same inputs as group 1, entries 2 and 3.
        const int q = g % P;
        for (int n = 0; n < 4; ++n) {
            const int input = 2 * q + n / 2;
            const BYTE source = static_cast<BYTE>((n & 1) ? input + 0x20 : input);
            PlaceLayoutMeter(g, slots[n], source, static_cast<BYTE>(board * 64 + 4 * k + n), width);
        }
        WriteLayoutLabel(g, labelControl, static_cast<BYTE>(g), CFormat("%d", g + 1));
        Header().MetersPerGroup[g] = 4;
    }
    Header().Byte7 = kCurrentFlags;
}

// The pool's IDs counted down from 63 on the dialog's board, then on the next boards that carry the
// same inputs.
void D_TEQSetting::RenumberLegacyPool() {
    tmodule& m = Module();
    const int N = m.B_TEQInputCount;
    const int outputs = std::min<int>(m.B_SubIdCount, kOutputs);
    int b = m_SID;
    BYTE n = 63;
    // Looks only at later outputs with the same B_TEQInNSid value. If none matches, b and n stay
    // as they are and the countdown goes on.
    auto search = [&] {
        for (int s = b + 1; s < outputs; ++s)
            if (m.B_TEQInNSid[s] == m.B_TEQInNSid[m_SID]) {
                b = s;
                n = 63;
                return;
            }
    };
    for (int k = 0; k < m_FreeCount; ++k) {
        // With 16 inputs the placed meters take IDs 0 to 31 of a block, which leaves 63 down to 32
        // for the first 32 pool items; after that the board changes every 64. Otherwise the search
        // for another board starts with the very first item.
        const bool at =
            N == 16 ? (k == 32 || k == 96 || k == 160) : (k == 0 || k == 64 || k == 128 || k == 192);
        if (at) search();
        FreeItem(k).MeterID = static_cast<BYTE>(b * 64 + n);
        n = static_cast<BYTE>(n - 1);
    }
}

void D_TEQSetting::LayoutEpilogue(bool legacy) {
    const int groups = GroupCount();
    // Every window's header carries the counts: none past the groups the layout made.
    for (int c = groups; c < kGroups; ++c)
        Header().MetersPerGroup[c] = 0;
    // Legacy firmware needs only one free item for another group. Otherwise it is three, or two
    // when m_NoPhase is set, as in EnableGroupButtons.
    EnableDlgItem(kAddGroup,
                  groups != kGroups &&
                      (legacy ? m_FreeCount >= 1 : m_FreeCount > 2 || (m_FreeCount == 2 && m_NoPhase)));
    EnableDlgItem(kDeleteGroup, groups > 1);
    m_CurGroup = 0;
    m_GroupCombo.SetCurSel(0);
    m_SourceCombo.SetCurSel(-1);
    m_ChannelCombo.SetCurSel(-1);
    SetDlgItemText(kWidthText, CFormat("%d", m_Pitch[0] - 4));
    if (legacy) m_WidthScroll.SetScrollPos(m_Pitch[0] - 4);
    m_CurSlot = 0;
    m_ScrollPos = 0;
    m_CanvasScroll.SetScrollPos(0);
    if (!legacy) m_SlotSelected = 0;
    m_Canvas.PatBlt(0, 0, kCanvasWidth, kCanvasHeight, PATCOPY);
    DrawSlotGrid(0);
    DrawGroup();
    // Set again so that slot 0 is selected whatever the drawing left in m_CurSlot.
    m_CurSlot = 0;
    if (!legacy) m_SlotSelected = 1;
    // Cleared only after the drawing, so no item can leave the pool while the groups are being
    // drawn.
    m_Rebuilding = 0;
    m_LayoutReset = 1;
    // OnAddGroup marked each group as pending when the layout opened it. Its meters were placed
    // without AfterMeterAdded, so the state has to be ended here.
    m_NewGroupPending = 0;
    EnableDlgItem(kMeterUpdate, FALSE);
    // The layout Update is enabled only in the legacy form.
    EnableDlgItem(kLayoutUpdate, legacy);
    if (!legacy) EnableDlgItem(kWidthScroll, FALSE);
    EnableDlgItem(kAddMeter, legacy || m_FreeCount != 0);
    // The pool's count as the layout left it, not as the Clear did.
    ShowPoolText(false);
    Invalidate(FALSE);
}
