// TEQ meter window sets: the sets of two boards merged when a whole module moves, and, for firmware that
// shares one set among the sub-IDs of a group, the set a moved sub-ID leaves and the one it joins,
// takes over or opens.
#include "teq_meter_sets.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/teq_records.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "selection_support.h"

using namespace selection;

namespace teq_sets {

namespace {

// Header byte with one bit per sub-ID that uses the set, 1 << s, repeated in every window of the
// set.
constexpr int kMaskOffset = 141;

using Row = std::unique_ptr<AnalogMeterWindow> (&)[kTEQMaxWindows];

Row RowOf(int link, int id, int board) {
    return G_pTEQMeterWnd[link][id][board];
}

// The count sits at the window's own position k in its header, so k must be the position the
// header was written for. The clamp keeps loops over the result inside the meter buffer.
int WindowMeters(const AnalogMeterWindow& w, int k) {
    return std::clamp<int>(TEQHeader(w.m_PresetHeader.data()).MetersPerWindow[k], 0, kTEQMaxMeters);
}

void SendLabel(int link, int id, AnalogMeterWindow& w, int board) {
    G_ZOLNet[link].TEQ_SetLabel_8000(id, 1, 1, kTEQLabelSize, w.m_LabelInfo.data(), board);
}

void SendMeters(int link, int id, BYTE* items, int count, int board) {
    if (count > 0) G_ZOLNet[link].TEQ_SetMeter_8000(id, 0, count, kTEQMeterSize, items, board);
}

// Every item of the window and its label switched off on the module, then the window destroyed.
void SwitchOffAndDestroy(int link, int id, std::unique_ptr<AnalogMeterWindow>& w, int k, int board) {
    // The count has to come from the window's old position, and both sends read the window's own
    // buffers, so they go out before it is destroyed.
    const int n = WindowMeters(*w, k);
    for (int i = 0; i < n; ++i)
        w->m_MeterInfo[size_t(i) * kTEQMeterSize] &= 0x7F;
    SendMeters(link, id, w->m_MeterInfo.data(), n, board);
    w->m_LabelInfo[0] &= 0x7F;
    SendLabel(link, id, *w, board);
    w->DestroyWindow();
    w.reset();
}

} // namespace

// Counts the windows from position 0 up to the first gap, at most the meter count. Callers may
// therefore use row[k] without a null check for each k below the result. It is 0 for an invalid
// module or board.
int SetSize(int link, int id, int board) {
    if (!ValidModule(link, id) || board < 0 || board >= kOutputs) return 0;
    Row row = RowOf(link, id, board);
    const int n = MeterCount(link, id, board);
    int k = 0;
    while (k < n && row[k])
        ++k;
    return k;
}

std::vector<int> SetCounts(int link, int id, int board) {
    std::vector<int> counts;
    Row row = RowOf(link, id, board);
    for (int k = 0; k < SetSize(link, id, board); ++k)
        counts.push_back(WindowMeters(*row[k], k));
    return counts;
}

// Each window's header repeats the window count and the meter counts of the whole set, so a change
// to one window means rewriting them all. With counts {8, 4} every window gets WindowCount 2 and
// slots 8, 4, then zeros.
void WriteSetHeader(int link, int id, int board, const std::vector<int>& counts) {
    Row row = RowOf(link, id, board);
    const int n = std::min<int>(static_cast<int>(counts.size()), kTEQMaxWindows);
    for (int k = 0; k < n; ++k) {
        if (!row[k]) continue;
        teq::tteqheader& h = TEQHeader(row[k]->m_PresetHeader.data());
        h.WindowCount = n;
        for (int q = 0; q < kTEQMaxWindows; ++q)
            h.MetersPerWindow[q] = q < n ? counts[size_t(q)] : 0;
    }
}

// Appends the source windows behind the target's own: with two target windows, source window 0
// becomes position 2. Windows past kTEQMaxWindows are switched off and destroyed. Sizes and counts
// are taken at the start, because moving windows out of the source row changes what SetSize finds
// there.
void MergeMeterSets(int link, int id, int source, int target) {
    if (!ValidModule(link, id) || source < 0 || source >= kOutputs || target < 0 || target >= kOutputs ||
        source == target)
        return;
    Row from = RowOf(link, id, source);
    Row to = RowOf(link, id, target);
    const int nT = SetSize(link, id, target), nS = SetSize(link, id, source);
    const int total = std::min(nT + nS, kTEQMaxWindows);
    std::vector<int> counts = SetCounts(link, id, target);
    const std::vector<int> sourceCounts = SetCounts(link, id, source);
    const BYTE flags = nS > 0 ? from[0]->m_PresetHeader[kMaskOffset] & 0x0F : 0;
    for (int p = 0; p < nT; ++p) {
        TEQHeader(to[p]->m_PresetHeader.data()).WindowCount = total;
        to[p]->m_PresetHeader[kMaskOffset] |= flags;
    }
    // The source labels go off under their board first.
    std::vector<BYTE> shown(size_t(nS), 0);
    // Bit 7 of the label's control byte is its on state. It is remembered here so that the label
    // can come back in the same state once it belongs to the target board.
    for (int k = 0; k < nS; ++k) {
        shown[size_t(k)] = from[k]->m_LabelInfo[0] & 0x80;
        from[k]->m_LabelInfo[0] &= 0x7F;
        SendLabel(link, id, *from[k], source);
    }
    // Label byte 1 is the window's position in the set. Only labels whose position differs are
    // corrected and sent.
    for (int p = 0; p < nT; ++p) {
        if (to[p]->m_LabelInfo[1] == p) continue;
        to[p]->m_LabelInfo[1] = static_cast<BYTE>(p);
        SendLabel(link, id, *to[p], target);
    }
    for (int k = 0; k < nS; ++k) {
        const int p = nT + k;
        if (p >= kTEQMaxWindows) {
            SwitchOffAndDestroy(link, id, from[k], k, source);
            continue;
        }
        std::unique_ptr<AnalogMeterWindow> w = std::move(from[k]);
        // The low two bits of the control byte are the board and bit 7 was cleared above. A
        // visible label of board 1 is 0x01 by now and becomes 0x80 for target 0.
        w->m_LabelInfo[0] = static_cast<BYTE>((w->m_LabelInfo[0] & 0xFC) | shown[size_t(k)] | target);
        w->m_LabelInfo[1] = static_cast<BYTE>(p);
        // Its meters move from the source window's count slot to the set's position p.
        counts.push_back(sourceCounts[size_t(k)]);
        w->SetSlot(target, p);
        w->ShowWindow(true);
        SendLabel(link, id, *w, target);
        to[p] = std::move(w);
    }
    // This comes last because the moved windows still carry the source set's counts. Target counts
    // {8, 4} and source {6} give {8, 4, 6} in all three headers.
    WriteSetHeader(link, id, target, counts);
}

} // namespace teq_sets

using namespace teq_sets;

namespace {

int Channels(const tmodule& m) {
    return m.B_TEQInputCount;
}

int SubIDs(const tmodule& m) {
    return std::clamp<int>(m.B_SubIdCount, 0, kOutputs);
}

// The sub-ID whose row holds the meters of s. A stored value outside the outputs means that s
// holds its own.
int BoardOf(const tmodule& m, int s) {
    return m.B_TEQInNSid[s] < kOutputs ? m.B_TEQInNSid[s] : s;
}

// Reaches only windows that stand in the row of `board` at the time of the call, so it has to run
// before a set is moved away. For s = 2 the bit is 0x04.
void SetMask(int link, int id, int board, int s, bool on) {
    Row row = G_pTEQMeterWnd[link][id][board];
    for (int k = 0; k < SetSize(link, id, board); ++k) {
        BYTE& mask = row[k]->m_PresetHeader[kMaskOffset];
        mask = static_cast<BYTE>(on ? mask | (1 << s) : mask & ~(1 << s));
    }
}

// The label over the meters that remain: from the first item's left edge to the last item's right edge.
void RefitLabel(AnalogMeterWindow& w, int n) {
    int left = 0xFFFF, right = 0;
    for (int i = 0; i < n; ++i) {
        const teq::tmeter& item = TEQMeter(w.m_MeterInfo.data() + size_t(i) * kTEQMeterSize);
        left = std::min<int>(left, item.X);
        right = std::max<int>(right, item.X + item.W);
    }
    teq::tlabel& label = TEQLabel(w.m_LabelInfo.data());
    label.X = left;
    label.W = right - left;
}

// The meters of sub-ID s leave the set held under `board`; windows left empty go, the later ones move
// down.
void TakeMetersOut(int link, int id, int board, int s) {
    Row row = G_pTEQMeterWnd[link][id][board];
    std::vector<int> counts = SetCounts(link, id, board);
    std::vector<std::unique_ptr<AnalogMeterWindow>> kept;
    std::vector<int> keptCounts;
    const int n = static_cast<int>(counts.size());
    for (int k = 0; k < n; ++k) {
        std::unique_ptr<AnalogMeterWindow> w = std::move(row[k]);
        BYTE* items = w->m_MeterInfo.data();
        std::vector<BYTE> off;
        int left = 0;
        for (int i = 0; i < counts[size_t(k)]; ++i) {
            BYTE* item = items + size_t(i) * kTEQMeterSize;
            // The top two bits of the meter ID are its sub-ID: ID 133 is meter 5 of sub-ID 2,
            // since 133 / 64 = 2.
            if (item[1] / 64 == s) {
                item[0] &= 0x7F;
                off.insert(off.end(), item, item + kTEQMeterSize);
            } else {
                // The remaining items close up over the ones taken out. Source and destination are
                // the same place until the first item leaves, hence memmove. The unused tail is
                // zeroed afterwards.
                std::memmove(items + size_t(left) * kTEQMeterSize, item, kTEQMeterSize);
                ++left;
            }
        }
        std::fill(items + size_t(left) * kTEQMeterSize, items + size_t(counts[size_t(k)]) * kTEQMeterSize,
                  BYTE(0));
        if (!off.empty())
            G_ZOLNet[link].TEQ_SetMeter_8000(id, 0, static_cast<int>(off.size() / kTEQMeterSize),
                                             kTEQMeterSize, off.data(), board);
        if (left == 0) {
            w->m_LabelInfo[0] &= 0x7F;
            SendLabel(link, id, *w, board);
            w->DestroyWindow();
            continue;
        }
        if (!off.empty()) {
            RefitLabel(*w, left);
            SendLabel(link, id, *w, board);
        }
        // The size of `kept` before the push is the window's new position.
        w->SetSlot(board, static_cast<int>(kept.size()));
        kept.push_back(std::move(w));
        keptCounts.push_back(left);
    }
    for (size_t k = 0; k < kept.size(); ++k) {
        row[k] = std::move(kept[k]);
        row[k]->ShowWindow(true);
        row[k]->RedrawFrame();
    }
    WriteSetHeader(link, id, board, keptCounts);
}

// The set held under `from` moves to the row of `to` (the same positions), its labels sent under `to`.
void MoveSet(int link, int id, int from, int to, bool labelOffFirst) {
    Row src = G_pTEQMeterWnd[link][id][from];
    Row dst = G_pTEQMeterWnd[link][id][to];
    const int n = SetSize(link, id, from);
    for (int k = 0; k < n; ++k) {
        std::unique_ptr<AnalogMeterWindow> w = std::move(src[k]);
        // Switches the label off under the old board before it appears under the new one. The
        // control byte is put back afterwards so that its on state survives the move.
        if (labelOffFirst) {
            const BYTE control = w->m_LabelInfo[0];
            w->m_LabelInfo[0] &= 0x7F;
            SendLabel(link, id, *w, from);
            w->m_LabelInfo[0] = control;
        }
        w->m_LabelInfo[0] = static_cast<BYTE>((w->m_LabelInfo[0] & 0xFC) | to);
        w->SetSlot(to, k);
        SendLabel(link, id, *w, to);
        w->ShowWindow(true);
        w->RedrawFrame();
        dst[k] = std::move(w);
    }
}

} // namespace

// Counts group entries, not modules: a module entered several times in the group counts once for
// each entry.
BYTE D_Option::CountTEQMembers(int group, int ID) {
    const int link = G_V.G_nCom;
    if (!ValidModule(link, ID)) return 0;
    int n = 0;
    for (int k = 0; k < Members(group); ++k) {
        const tgroupmember& gm = G_GroupMember[group][k];
        if (gm.id == ID && G_Module[link][ID].I_Style == 19) ++n;
    }
    return static_cast<BYTE>(n);
}

// Lays out a single window with two meters per channel and makes s take the output mode of
// modeCode. With create other than 1 an existing window is laid out again, and nothing happens
// when there is none.
void D_Option::CreateTEQMeterWindow(int ID, int s, int sizeSubID, int create, int modeCode) {
    const int link = G_V.G_nCom;
    if (!ValidModule(link, ID) || s < 0 || s >= kOutputs || sizeSubID < 0 || sizeSubID >= kOutputs) return;
    tmodule& m = G_Module[link][ID];
    std::unique_ptr<AnalogMeterWindow>& slot = G_pTEQMeterWnd[link][ID][s][0];
    if (create == 1) {
        if (!G_pControlWndServices) return;
        slot = G_pControlWndServices->CreateAnalogMeterWnd(link, ID, s, 0);
        slot->m_PresetHeader.fill(0);
        slot->m_LabelInfo.fill(0);
        slot->m_MeterInfo.fill(0);
    }
    if (!slot) return;
    const int channels = Channels(m);
    teq::tteqheader& h = TEQHeader(slot->m_PresetHeader.data());
    h.HeaderLength = kTEQHeaderSize;
    h.LabelLength = kTEQLabelSize;
    h.MeterLength = kTEQMeterSize;
    h.ResolutionCode = static_cast<BYTE>(modeCode);
    h.Byte7 = 27;
    h.Byte8 = 0;
    h.WindowCount = 1;
    h.Tolmeter = 2 * channels;
    h.MetersPerWindow[0] = 2 * channels;
    h.UsedBoard = static_cast<BYTE>(h.UsedBoard | (1 << s));
    for (int j = 0; j < channels; ++j)
        for (int side = 0; side < 2; ++side) {
            teq::tmeter& item = TEQMeter(slot->m_MeterInfo.data() + size_t(2 * j + side) * kTEQMeterSize);
            item.control = 0xC0;
            // The sub-ID goes into the top two bits, where TakeMetersOut looks for it. For s = 1,
            // channel 3 and side 1 the ID is 64 + 6 + 1 = 71, X is 56 and the source 0x23.
            item.MeterID = static_cast<BYTE>(s * 64 + 2 * j + side);
            item.X = 16 * j + 8 * side;
            item.Y = 0;
            item.W = 6;
            item.H = 200;
            item.ZVU = 635;
            item.source = static_cast<BYTE>(side ? j | 0x20 : j);
            item.MPHigh = 230;
            item.MPLow = 25;
            item.AlarmCount = 2;
        }
    teq::tlabel& label = TEQLabel(slot->m_LabelInfo.data());
    label.control = static_cast<BYTE>(0x80 | s);
    label.FC[0] = label.FC[1] = label.FC[2] = 255;
    label.BC[0] = label.BC[1] = 0;
    label.BC[2] = 255;
    label.FontSize = 0;
    label.X = 0;
    label.Y = 205;
    label.W = (16 * channels + 7) / 8 * 8;
    std::memset(label.text, 0, sizeof label.text);
    std::strcpy(label.text, "New Group");
    // A mode code that is not in the table falls back to entry 0.
    int index = 0;
    for (int v = 0; v < kOutputModeCount; ++v)
        if (G_OutputModeCode[v] == modeCode) {
            index = v;
            break;
        }
    m.B_OutputMode[s] = index;
    m.B_OutputSize[s] = G_OutputModeSize[index];
    m.B_OutputAspect[s] = G_OutputModeAspect[index];
    slot->SetSlot(s, 0);
    if (create == 1) slot->InitWindow();
    // The size is that of the output hosting sizeSubID, so B_TEQInNSid must already be right when
    // this is called.
    const tsize size = m.B_OutputSize[BoardOf(m, sizeSubID)];
    slot->RescaleMeterInfo(size.width, size.height, TRUE);
}

// Works in two halves: s leaves the set of its host h, then enters the set of group g. A shared
// set is held by one sub-ID, and when s comes below the host of g, it takes that role over. The
// hosts are looked up first, because both halves overwrite the group and host entries.
void D_Option::RegroupTEQMeters(int ID, int h, int s, int g) {
    const int link = G_V.G_nCom;
    if (!ValidModule(link, ID) || s < 0 || s >= kOutputs || h < 0 || h >= kOutputs) return;
    tmodule& m = G_Module[link][ID];
    const int n = SubIDs(m);
    // Before the move: the host of g's set and the heir of h's set.
    int newHost = -1, heir = -1;
    for (int k = 0; k < n; ++k) {
        // newHost holds the set that g uses already, -1 when g has no other sub-ID. heir is the
        // lowest sub-ID that stays behind on h's set and can take it over if s is the host.
        if (newHost < 0 && k != s && m.B_GroupIndex[k] == g) newHost = BoardOf(m, k);
        if (heir < 0 && k != h && m.B_GroupIndex[k] != g && BoardOf(m, k) == h) heir = k;
    }
    const std::unique_ptr<AnalogMeterWindow>& first = G_pTEQMeterWnd[link][ID][h][0];
    // Read now, since the windows of h may be destroyed or moved below; a new default set takes
    // this mode.
    const int modeCode = first ? first->m_PresetHeader[6] : 0;
    m.B_GroupIndex[s] = static_cast<BYTE>(g);
    // The lower of s and newHost: 2 and s = 1 give 1, 0 and s = 1 give 0.
    const int groupHost = newHost < 0 || newHost > s ? s : newHost;

    SetMask(link, ID, h, s, false);
    // Nobody else stays on the set that s hosts, so all of it is switched off on the module and
    // destroyed.
    if (h == s && heir < 0) {
        Row row = G_pTEQMeterWnd[link][ID][s];
        const int size = SetSize(link, ID, s);
        for (int k = 0; k < size; ++k) {
            const int items = std::clamp<int>(TEQHeader(row[k]->m_PresetHeader.data()).MetersPerWindow[k], 0,
                                              kTEQMaxMeters);
            for (int i = 0; i < items; ++i)
                row[k]->m_MeterInfo[size_t(i) * kTEQMeterSize] &= 0x7F;
            row[k]->m_LabelInfo[0] &= 0x7F;
            SendLabel(link, ID, *row[k], s);
            if (items > 0)
                G_ZOLNet[link].TEQ_SetMeter_8000(ID, 0, items, kTEQMeterSize, row[k]->m_MeterInfo.data(), s);
            row[k]->DestroyWindow();
            row[k].reset();
        }
    } else if (h == s) {
        // Others stay on the set that s hosts. Its own meters come out first, then the rest passes
        // to the heir with the output mode it was laid out for. With 0, 1 and 2 on board 0 and 0
        // leaving, 1 becomes the host of 1 and 2.
        TakeMetersOut(link, ID, s, s);
        MoveSet(link, ID, s, heir, false);
        m.B_OutputMode[heir] = m.B_OutputMode[s];
        m.B_OutputSize[heir] = m.B_OutputSize[s];
        m.B_OutputAspect[heir] = m.B_OutputAspect[s];
        for (int k = 0; k < n; ++k)
            if (k != s && BoardOf(m, k) == s) m.B_TEQInNSid[k] = static_cast<BYTE>(heir);
    } else {
        TakeMetersOut(link, ID, h, s);
    }

    // s enters g: its own default set, a lower host's set, or the set of a higher host taken over.
    if (newHost < 0) {
        // Set before the creation, which finds the output size through this entry; the old host's
        // size would be used otherwise.
        m.B_TEQInNSid[s] = static_cast<BYTE>(s);
        CreateTEQMeterWindow(ID, s, s, 1, modeCode);
        if (auto& w = G_pTEQMeterWnd[link][ID][s][0]) {
            w->ShowWindow(m.B_GroupIndex[s] == G_CurGroup.current);
            w->RedrawFrame();
        }
    } else if (newHost <= s) {
        SetMask(link, ID, newHost, s, true);
    } else {
        // The mask comes first: after the move the row of newHost is empty and SetMask would find
        // no window there.
        SetMask(link, ID, newHost, s, true);
        MoveSet(link, ID, newHost, s, true);
    }
    // Every sub-ID of g, s included, now points to the row that holds the set.
    for (int k = 0; k < n; ++k)
        if (m.B_GroupIndex[k] == g) m.B_TEQInNSid[k] = static_cast<BYTE>(groupHost);
}
