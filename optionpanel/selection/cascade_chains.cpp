// Chains of a circular cascade group, and the windows of the current chain on the canvas.
#include <algorithm>

#include "audio/analog_meter_wnd.h"
#include "controlwnd/clock_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/cascade_chain.h"
#include "optionpanel/option_panel.h"

// Searches only the chains opened so far, and the first hit wins. The pointer leads into this
// table, so it is valid only while the table lives; an ID in no chain gives null.
const CascadeChain* CascadeChainTable::ChainOf(int id) const {
    for (int c = 0; c < count; ++c)
        if (std::find(chains[c].begin(), chains[c].end(), id) != chains[c].end()) return &chains[c];
    return nullptr;
}

// A group out of range returns 0 and leaves *entries as it was. The callers start it at null and
// rely on BuildCascadeChains returning on length 0 before it reads an entry.
int CascadeSeriesOf(int group, const BYTE** entries) {
    if (group < 0 || group >= kGroupNameCount) return 0;
    *entries = reinterpret_cast<const BYTE*>(G_GroupName[group]);
    // Bit 7 of the stored length is not part of the count: 0x85 gives 5 entries.
    return std::min(G_GroupNameLen[group] & 0x7F, kGroupNameSize);
}

namespace {

struct Entry {
    int id;
    bool valid;
    bool slave;
};

Entry EntryAt(int link, const BYTE* entries, int pos) {
    // The low four bits hold the ID, so 0x23 means ID 3. An ID past the module table is marked
    // invalid before it can index G_Module.
    const int id = entries[pos] & 0x0F;
    if (id >= kModuleIDs) return {id, false, false};
    return {id, true, (G_Module[link][id].B_DVISwitch & 1) != 0};
}

class ChainBuilder {
  public:
    explicit ChainBuilder(CascadeChainTable& table) : m_table(table) {}
    void Open(int master) {
        if (m_table.count >= kChainLength) {
            // With the table full there is no current chain, so Append drops the slaves that
            // follow instead of adding them to the previous master's chain.
            m_current = nullptr;
            return;
        }
        m_current = &m_table.chains[m_table.count++];
        m_used = 0;
        Append(master);
    }
    void Append(int id) {
        if (m_current && m_used < kChainLength) (*m_current)[m_used++] = static_cast<BYTE>(id);
    }

  private:
    CascadeChainTable& m_table;
    CascadeChain* m_current = nullptr;
    int m_used = 0;
};

} // namespace

// Splits the series into chains of one master and the slaves after it, joining the end of the
// series to its start. With IDs 0 to 4 in order and masters 1 and 3, entry 0 is a slave, so the
// last master opens the wrapped chain {3, 4, 0}; the second pass adds {1, 2}. A series without a
// master yields no chain.
CascadeChainTable BuildCascadeChains(int link, const BYTE* entries, int length) {
    CascadeChainTable table;
    for (CascadeChain& c : table.chains)
        c.fill(kNoChainMember);
    if (link < 1 || link >= kLinkSlots || length <= 0) return table;
    ChainBuilder builder(table);
    int firstMasterPos = -1, firstMaster = -1;
    const Entry first = EntryAt(link, entries, 0);
    if (first.valid && first.slave) {
        for (int p = length - 1; p >= 0 && firstMasterPos < 0; --p) {
            const Entry e = EntryAt(link, entries, p);
            if (e.valid && !e.slave) firstMasterPos = p;
        }
        if (firstMasterPos >= 0) {
            firstMaster = EntryAt(link, entries, firstMasterPos).id;
            builder.Open(firstMaster);
            for (int p = firstMasterPos + 1; p < length; ++p)
                if (const Entry e = EntryAt(link, entries, p); e.valid) builder.Append(e.id);
            for (int p = 0; p < length; ++p) {
                const Entry e = EntryAt(link, entries, p);
                if (!e.valid) continue;
                // The wrap ends at the first master, which is either the one just opened or the
                // head of a chain built below.
                if (!e.slave) break;
                builder.Append(e.id);
            }
        }
    }
    bool inChain = false;
    for (int p = 0; p < length; ++p) {
        const Entry e = EntryAt(link, entries, p);
        if (!e.valid) continue;
        if (!e.slave) {
            // The wrapped chain's master is already entered, so it and its slaves are passed over
            // here. Without a wrap firstMaster is -1 and matches no ID.
            inChain = e.id != firstMaster;
            if (inChain) builder.Open(e.id);
        } else if (inChain) {
            builder.Append(e.id);
        }
    }
    return table;
}

namespace {

bool GroupIsCircular(int group) {
    return group >= 0 && group < kMaxGroups && (G_GroupCircular[group] & 1) != 0;
}

bool HasClockWindow(int link, int id) {
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const CZOL_Net& net = G_ZOLNet[link];
    // Family 15 counts with or without bit 7; type 17 has to match the whole value and then needs
    // both versions above 0x20070514 or one of two subtypes.
    return family == 15 ||
           (m.I_Style == 17 && m.MBStyle == 'z' && net.m_BIOSver[id] > 0x20070514u &&
            net.m_MBDBIOSver[id] > 0x20070514u) ||
           (m.I_Style == 17 && (m.B_SubType == 64 || m.B_SubType == 65));
}

void ShowWnd(CWnd* w, bool show) {
    if (w && IsWindow(w->GetSafeHwnd())) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void ShowMemberWindows(int link, int id, int sid, bool inChain, int group) {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19) {
        // Meters are handled once, under the sub-ID that names itself in B_TEQInNSid.
        if (m.B_TEQInNSid[sid] != sid) return;
        for (auto& meter : G_pTEQMeterWnd[link][id][sid])
            if (meter) meter->ShowWindow(inChain);
        return;
    }
    const int count = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i) {
        W_ImageWnd* w = G_pImageWnd[link][id][0][i];
        if (!inChain) {
            ShowWnd(w, false);
            continue;
        }
        // A chain member has its open images shown; a closed one is left as it is, not hidden.
        bool show = m.B_Image[0][i].I_IsOpen == 1;
        if (m.I_Style == 18 && (m.B_SubType & 0x80) && i == 4) show = show && (m.B_DVIFullScreen & 1) == 0;
        if (show) ShowWnd(w, true);
    }
    if (!HasClockWindow(link, id)) return;
    const DWORD flags = m.B_Clock[0].ClockFlags;
    // With bit 0 clear the clock window keeps its state, whether the module is in the chain or
    // not.
    if (!(flags & 1)) return;
    const bool fullScreenGroup = group < kMaxGroups && G_GroupFullScreen[group] == 1;
    // In a full-screen group a chain member's clock also needs bit 1: flags 1 hide it, flags 3
    // show it.
    ShowWnd(G_pClockWnd[link][id][0], inChain && (!fullScreenGroup || (flags & 2)));
}

} // namespace

// Writes *out only when it returns true, so a caller's chain survives a failed lookup.
bool D_Option::GetCircularChain(int id, CascadeChain* out) {
    const int link = G_V.G_nCom;
    const int group = G_CurGroup.current;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return false;
    if (G_Module[link][id].I_Style == 20 || !GroupIsCircular(group)) return false;
    const BYTE* entries = nullptr;
    const int length = CascadeSeriesOf(group, &entries);
    const CascadeChainTable table = BuildCascadeChains(link, entries, length);
    const CascadeChain* chain = table.ChainOf(id);
    if (!chain) return false;
    *out = *chain;
    return true;
}

void D_Option::ShowChainWindows(int id) {
    const int link = G_V.G_nCom;
    const int group = G_CurGroup.current;
    if (link < 1 || link >= kLinkSlots || !GroupIsCircular(group)) return;
    const BYTE* entries = nullptr;
    const int length = CascadeSeriesOf(group, &entries);
    const CascadeChainTable table = BuildCascadeChains(link, entries, length);
    const CascadeChain* chain = table.ChainOf(id);
    if (!chain) return;
    const int members = std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers);
    for (int k = 0; k < members; ++k) {
        const tgroupmember& gm = G_GroupMember[group][k];
        if (gm.id >= kModuleIDs || gm.sid >= kOutputs) continue;
        const bool inChain =
            std::find(chain->begin(), chain->begin() + length, gm.id) != chain->begin() + length;
        ShowMemberWindows(link, gm.id, gm.sid, inChain, group);
    }
}
