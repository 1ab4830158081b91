// Tally settings: the event table, the command selection and the apply procedures.
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/tally.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/module_table.h"
#include "platform/input.h"
#include "startup/module_sys_decode.h"
#include "startup/progress_window.h"

namespace {

// Carries a TallyEdit from the dialog into the module records, Module.sys and the devices. Both
// apply procedures store the edit in G_Module first, upload Module.sys if a colour was edited,
// send the cleared texts if asked, and only then send the tally through SendStoredTally. That last
// step reads the record and not the edit, so a group member receives exactly what StoreMember
// converted for it. Each of the five events owns four of the table's 20 bytes, and kEntries is the
// one place that says which.
constexpr int kEntries[5][4] = {
    {0, 2, 4, 6}, {1, 3, 5, 7}, {8, 11, 14, 17}, {9, 12, 15, 18}, {10, 13, 16, 19}};
constexpr int kTallyProgressCaption = 3;

// Link 0 is refused: the links used here count from 1, while module IDs count from 0.
bool Valid(int link, int id) {
    return link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs;
}

// The date starts at 0, so if the call leaves it unset, every "newer than" test on it fails.
DWORD DateOf(int link, int id) {
    unsigned long date = 0;
    G_ZOLNet[link].GetBIOSver(id, &date);
    return static_cast<DWORD>(date);
}

// Bit 4 of the fourth option byte keeps the tally status; clear means "Clear Tally Status".
void SendTallyStatusOption(int link, int id, bool clear) {
    // The call at the end is handed the whole B_GPI array, so the bit has to be changed in the
    // record before it. The other bits of the byte stay as they were.
    tmodule& m = G_Module[link][id];
    if (clear)
        m.B_GPI[3] &= static_cast<BYTE>(~0x10);
    else
        m.B_GPI[3] |= 0x10;
    G_ZOLNet[link].RUV_ANY(id, 7, m.B_GPI, 0);
}

// The progress window of a Module.sys write, with the wait cursor.
struct TallyProgress {
    // Held as a local variable around the uploads: the window opens here and the destructor closes
    // it when the block ends, whichever way it is left. Without a control window nothing opens and
    // the cursor stays as it is.
    TallyProgress() {
        if (!G_pControlWnd) return;
        if (D_Progress* p = G_pControlWnd->OpenProgress(kTallyProgressCaption, "")) {
            p->ShowWindow(SW_SHOW);
            p->BringWindowToTop();
        }
        SetCursor(LoadAppCursor(186));
    }
    ~TallyProgress() {
        if (G_pControlWnd) G_pControlWnd->CloseProgress();
    }
};

// Entries are numbered from 1 in the trace, so table[0] prints as "1:" and table[19] as "20:".
void TraceTable(const char* head, int id, const BYTE table[20]) {
    std::string text =
        "\nID:" + std::to_string(id + 1) + " " + head + "\n 1:" + std::to_string(table[0]) + " \n";
    for (int i = 1; i < 20; ++i)
        text += std::to_string(i + 1) + ":" + std::to_string(table[i]) + "\n";
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

// The index s is used unchecked here and in StoreAll; ApplyTallyToModule tests its sid against
// kOutputs before it gets this far.
void StoreColours(tmodule& m, int s, const BYTE label[3], const BYTE border[3], const BYTE serialLabel[3],
                  const BYTE serialBorder[3]) {
    std::memcpy(m.B_GPILableColor[s], label, 3);
    std::memcpy(m.B_GPIBorderColor[s], border, 3);
    std::memcpy(m.B_SerialLableColor[s], serialLabel, 3);
    std::memcpy(m.B_SerialBorderColor[s], serialBorder, 3);
}

void StoreAll(tmodule& m, int s, const TallyEdit& e) {
    m.I_IsShow[s] = e.show;
    m.I_IsBorderTally[s] = e.borderFlag;
    std::memcpy(m.B_TallyColor[s], e.colour, 3);
    std::memcpy(m.B_Tally_Table[s], e.table, 20);
    m.B_TallyExtra[s] = e.extra;
    StoreColours(m, s, e.gpiLabel, e.gpiBorder, e.serialLabel, e.serialBorder);
    m.B_IsFlash[s] = e.flash;
}

// The palette colour of tally 1 of the dialog.
const BYTE* TallyOneColour(const TallyEdit& e) {
    // Here colour[0] is read as a palette index, not as a red value; only its low three bits
    // count, so 10 picks entry 2.
    return kTallyPalette[e.colour[0] & 7];
}

// Step 4 of a group apply for one member: what it stores, conversions included.
void StoreMember(tmodule& member, int t, int dialogType, bool schemeFilter, const TallyEdit& e) {
    // These fields, and the flash flag at the end, go to each member that reaches this function.
    // Only the event table and the four label and border colours depend on the types of the
    // dialog's module and of the member.
    member.I_IsShow[t] = e.show;
    member.I_IsBorderTally[t] = e.borderFlag;
    std::memcpy(member.B_TallyColor[t], e.colour, 3);
    member.B_TallyExtra[t] = e.extra;
    BYTE* table = member.B_Tally_Table[t];
    const BYTE* one = TallyOneColour(e);
    // From a type 17 dialog to another type: only the label and border bits are set or cleared, so
    // other bits in the member's own table survive. A plain copy of the table would overwrite
    // them.
    if (dialogType == 17 && member.I_Style != 17) {
        const auto bit = [&](int event, BYTE b) { return (e.table[kEntries[event][0]] & b) != 0; };
        SetTallyEventBits(table, kTallyGPI1, kTallyLabel, bit(kTallyGPI1, kTallyLabel));
        SetTallyEventBits(table, kTallyGPI1, kTallyBorder, bit(kTallyGPI1, kTallyBorder));
        // A type 17 dialog shows a single tally, so the events of the second and third tallies are
        // switched off in the member.
        SetTallyEventBits(table, kTallyGPI2, kTallyLabel | kTallyBorder, false);
        SetTallyEventBits(table, kTallySerial1, kTallyLabel, bit(kTallySerial1, kTallyLabel));
        SetTallyEventBits(table, kTallySerial1, kTallyBorder, bit(kTallySerial1, kTallyBorder));
        SetTallyEventBits(table, kTallySerial2, kTallyLabel | kTallyBorder, false);
        SetTallyEventBits(table, kTallySerial3, kTallyLabel | kTallyBorder, false);
        // All four colours become that of tally 1, the only one such a dialog offers.
        StoreColours(member, t, one, one, one, one);
    } else if (dialogType != 17 && member.I_Style == 17) {
        // From another type to type 17: after the copy, the first GPI and first serial events are
        // repeated over the later ones, position by position, so all of them act as tally 1 does.
        std::memcpy(table, e.table, 20);
        for (int k = 0; k < 4; ++k) {
            table[kEntries[kTallyGPI2][k]] = table[kEntries[kTallyGPI1][k]];
            table[kEntries[kTallySerial2][k]] = table[kEntries[kTallySerial1][k]];
            table[kEntries[kTallySerial3][k]] = table[kEntries[kTallySerial1][k]];
        }
        StoreColours(member, t, one, one, one, one);
    } else if (!schemeFilter || member.I_Style == 20 || (member.I_Style & 0x7F) == 15) {
        // With the scheme filter on, a member that is neither type 20 nor of family 15 skips this
        // branch and keeps its own table and colours. A type 18 member is an example.
        std::memcpy(table, e.table, 20);
        StoreColours(member, t, e.gpiLabel, e.gpiBorder, e.serialLabel, e.serialBorder);
    }
    member.B_IsFlash[t] = e.flash;
}

// Takes in family 13 besides the types that IsTally8000Type accepts. The family test ignores the
// top bit, so 0x8D counts as 13, while 17, 18 and 20 must match exactly.
bool GroupApplyFamily(int type) {
    const int family = type & 0x7F;
    return family == 13 || family == 15 || family == 16 || type == 17 || type == 18 || type == 20;
}

} // namespace

// An event outside 0 to 4 falls back to event 0, so the result is never null and always points to
// four entries.
const int* TallyEventEntries(int event) {
    return kEntries[event >= 0 && event < 5 ? event : 0];
}

// Event 2, for example, changes entries 8, 11, 14 and 17. Clearing bit 4 in an entry holding 5
// leaves 1: bits not named in the argument are kept.
void SetTallyEventBits(BYTE table[20], int event, BYTE bits, bool on) {
    for (int e : kEntries[event >= 0 && event < 5 ? event : 0])
        table[e] = static_cast<BYTE>(on ? table[e] | bits : table[e] & ~bits);
}

bool IsTally8000Type(int type) {
    const int family = type & 0x7F;
    return family == 15 || family == 16 || type == 17 || type == 18 || type == 20;
}

// The dates are hexadecimal numbers whose digits run year, month, day, so a plain comparison puts
// them in order. A date equal to the limit does not pass.
bool TallyIndependentScheme(int type, DWORD date) {
    return ((type == 18 || type == 20) && date > 0x20080401) || ((type & 0x7F) == 15 && date > 0x20080428);
}

// A sub-ID out of range reads output 0. The edited and clearTallyStatus marks are not taken from
// the record; they keep the defaults of a new TallyEdit.
TallyEdit TallyEdit::FromRecord(const tmodule& m, int sid, DWORD date) {
    TallyEdit e;
    const int s = sid >= 0 && sid < kOutputs ? sid : 0;
    e.show = static_cast<BYTE>(m.I_IsShow[s]);
    e.borderFlag = static_cast<BYTE>(m.I_IsBorderTally[s]);
    e.flash = m.B_IsFlash[s];
    std::memcpy(e.colour, m.B_TallyColor[s], 3);
    // Only the low three bits of each entry reach the edit; a stored 0x0B, for example, arrives as
    // 3. SendStoredTally copies the raw bytes back over this before sending.
    for (int i = 0; i < 20; ++i)
        e.table[i] = m.B_Tally_Table[s][i] & 7;
    std::memcpy(e.gpiLabel, m.B_GPILableColor[s], 3);
    std::memcpy(e.gpiBorder, m.B_GPIBorderColor[s], 3);
    std::memcpy(e.serialLabel, m.B_SerialLableColor[s], 3);
    std::memcpy(e.serialBorder, m.B_SerialBorderColor[s], 3);
    e.extra = m.B_TallyExtra[s];
    e.date = date;
    return e;
}

void SendTally(int link, int id, int sid, const TallyEdit& v) {
    if (!Valid(link, id)) return;
    CZOL_Net& net = G_ZOLNet[link];
    TallyEdit c = v; // the library takes writable buffers
    // The board class is tested before the type, so a class 2 board gets the single short call
    // even if its type is in the 8000 set.
    if (net.m_BoardClass[id] == 2) {
        net.RUV_Tally(id, 0, c.show, c.borderFlag, c.colour, c.extra);
    } else if (IsTally8000Type(G_Module[link][id].I_Style)) {
        net.RUV_Tally_8000(id, c.show, c.flash, c.colour, c.table, c.gpiLabel, c.gpiBorder, c.serialLabel,
                           c.serialBorder, sid);
    } else {
        // These modules take no event table; the same values go out once for each index 0 to 3.
        for (int index = 0; index < 4; ++index)
            net.RUV_Tally(id, index, c.show, c.borderFlag, c.colour, c.extra);
    }
}

// Sends what G_Module holds at this moment, so a caller must have stored its changes first.
void SendStoredTally(int link, int id, int sid) {
    if (!Valid(link, id)) return;
    TallyEdit stored = TallyEdit::FromRecord(G_Module[link][id], sid, DateOf(link, id));
    // The record's table as stored, not masked.
    const int s = sid >= 0 && sid < kOutputs ? sid : 0;
    std::memcpy(stored.table, G_Module[link][id].B_Tally_Table[s], 20);
    SendTally(link, id, sid, stored);
}

// Looks the module up in the current group and sends the texts of the first member that matches.
// If no group is current or no member matches, nothing is sent.
void SendModuleClearTallyTexts(int link, int id, int sid) {
    const int g = G_CurGroup.current;
    if (g >= kMaxGroups) return;
    const int count = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
    for (int k = 0; k < count; ++k) {
        const tgroupmember& m = G_GroupMember[g][k];
        if (m.id == id && m.sid == sid && m.group == g) {
            SendMemberTallyTexts(link, g, k);
            return;
        }
    }
}

void SendGroupClearTallyTexts(int link) {
    SendGroupTallyTexts(link, G_CurGroup.current);
}

// The edit is not const because its edited mark is used up here. An invalid link, ID or sub-ID
// returns before anything is stored or sent.
void ApplyTallyToModule(int link, int id, int sid, TallyEdit& e) {
    if (!Valid(link, id) || sid < 0 || sid >= kOutputs) return;
    tmodule& m = G_Module[link][id];
    // 1.
    if ((m.I_Style & 0x7F) == 15 && e.date > 0x20070319) SendTallyStatusOption(link, id, e.clearTallyStatus);
    // 2 and 4: every field is stored before Module.sys is written, so the file carries the new colours.
    StoreAll(m, sid, e);
    if (e.edited) {
        // The mark is cleared before the upload, so a second apply without a new colour does not
        // write Module.sys again.
        e.edited = false;
        TallyProgress progress;
        // Other types have no upload here, but their edited mark is cleared all the same.
        if (IsTally8000Type(m.I_Style)) UploadModuleSys(link, id, sid, kModuleSysUploadTEQBurn);
    }
    // 3.
    if (e.clearTallyStatus && ((m.I_Style & 0x7F) == 15 || m.I_Style == 18 || m.I_Style == 20))
        SendModuleClearTallyTexts(link, id, sid);
    // 5-6.
    SendStoredTally(link, id, sid);
    TraceTable("B_Tally_Table[m_sid]", id, m.B_Tally_Table[sid]);
}

void ApplyTallyToGroup(int link, int id, TallyEdit& e) {
    if (!Valid(link, id)) return;
    const int dialogType = G_Module[link][id].I_Style;
    // Decided once, from the type and date of the dialog's module and not from each member. When
    // true, passes lets only type 20 and family 15 members have Module.sys uploaded, and
    // StoreMember narrows its plain table copy in the same way.
    const bool filter =
        (dialogType == 20 && e.date > 0x20080401) || ((dialogType & 0x7F) == 15 && e.date > 0x20080428);
    const auto passes = [&](const tmodule& m) {
        return !filter || m.I_Style == 20 || (m.I_Style & 0x7F) == 15;
    };
    // The list is taken once, so the loops below store, upload and send for the same members in
    // the same order.
    const std::vector<GroupMemberRef> members = GroupMembers(G_CurGroup.current);
    // 1.
    for (const GroupMemberRef& r : members) {
        const tmodule& m = G_Module[r.link][r.id];
        // Both dates must be past the limit: that of the dialog's module and that of the member
        // itself.
        if ((m.I_Style & 0x7F) == 15 && e.date > 0x20070319 && DateOf(r.link, r.id) > 0x20070319)
            SendTallyStatusOption(r.link, r.id, e.clearTallyStatus);
    }
    // 4 (storing): every member's fields, conversions included, before any Module.sys is written.
    for (const GroupMemberRef& r : members) {
        tmodule& m = G_Module[r.link][r.id];
        if (GroupApplyFamily(m.I_Style)) StoreMember(m, r.sid, dialogType, filter, e);
    }
    // 2.
    if (e.edited) {
        e.edited = false;
        // One progress window covers the uploads of all members; it closes when this block ends.
        TallyProgress progress;
        for (const GroupMemberRef& r : members) {
            const tmodule& m = G_Module[r.link][r.id];
            if (passes(m) && IsTally8000Type(m.I_Style))
                UploadModuleSys(r.link, r.id, r.sid, kModuleSysUploadTEQBurn);
        }
    }
    // 3.
    if (e.clearTallyStatus) SendGroupClearTallyTexts(link);
    // 4 (sending).
    for (const GroupMemberRef& r : members) {
        const tmodule& m = G_Module[r.link][r.id];
        // The same test guarded the storing loop, so a member that took nothing from the dialog is
        // sent nothing.
        if (!GroupApplyFamily(m.I_Style)) continue;
        SendStoredTally(r.link, r.id, r.sid);
        TraceTable("B_Tally_Table[sid]", r.id, m.B_Tally_Table[r.sid]);
    }
}
