// Settings > Group Parameter: Output Timing, Aspect Auto Detect, Frame Memory Status and TSL.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "audio/tsl_properties_dialog.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_params.h"
#include "controlwnd/module_command_steps.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/tsl_address_table.h"

namespace {

// The block type given to RUV_ANY when a single timing byte is sent.
constexpr char kTypeTiming = 1;
// The G_MasterID value for a link without a system module. It is tested before the number is used
// as an index into G_Module.
constexpr int kNoSystemModule = 99;

// The two masks work as (v & andMask) | orBits. With a stored byte of 0x57, Normal (0xE8, 0x08)
// gives 0x40 | 0x08 = 0x48 and VESA (0xEC, 0x0C) gives 0x44 | 0x0C = 0x4C. Bits 5 to 7 pass
// through unchanged in both cases.
struct TimingRules {
    bool vesa;
    BYTE andMask, orBits;
};

// The date is packed with one hex digit per decimal digit, so 0x20080212 reads as 2008-02-12 and
// plain unsigned comparison follows calendar order.
DWORD Bios(const GroupMemberRef& e) {
    return ModuleBIOSDate(e.link, e.id);
}

const tmodule& Rec(const GroupMemberRef& e) {
    return G_Module[e.link][e.id];
}

// One refusing member stops the whole group command before anything is changed. Not being refused
// does not mean being sent: a style 18 module dated 0x20080211 passes the VESA check here, but
// InSendList then leaves it out.
bool Refuses(const TimingRules& r, const GroupMemberRef& e) {
    const tmodule& m = Rec(e);
    const DWORD bios = Bios(e);
    if (!r.vesa) return m.I_Style == 18 && bios < 0x20080212u;
    return ((m.I_Style & 0x7F) == 15 && bios < 0x20061130u) || (m.I_Style == 19 && bios < 0x20061204u);
}

// Picks the members that get their own timing byte on the member-by-member path. Mind the two
// kinds of date limit: "> 0x20051130" leaves out firmware of that very day, while the ">=" limits
// include theirs.
bool InSendList(const TimingRules& r, const GroupMemberRef& e) {
    const tmodule& m = Rec(e);
    const int family = m.I_Style & 0x7F;
    const DWORD bios = Bios(e);
    if (!r.vesa)
        return ((family == 15 || family == 16) && bios > 0x20051130u) || m.I_Style == 17 ||
               (m.I_Style == 18 && bios >= 0x20080212u) || (m.I_Style == 20 && bios >= 0x20080501u);
    return (m.I_Style == 17 && bios >= 0x20061127u) || (family == 15 && bios >= 0x20061130u) ||
           (m.I_Style == 18 && bios >= 0x20080212u) || m.I_Style == 19 ||
           (m.I_Style == 20 && bios >= 0x20080501u);
}

// When all members pass this test, the group can be switched by one text per link instead of one
// send per output. A single member that fails it, such as a style 18 module, moves the whole group
// to the member-by-member path.
bool UniformMember(const GroupMemberRef& e) {
    const tmodule& m = Rec(e);
    return m.I_Style == 19 || m.I_Style == 20 || (m.I_Style & 0x7F) == 15 ||
           (m.I_Style == 17 && Bios(e) >= 0x20080305u);
}

// A "zm" or "zt" text to every module of the link; group numbers above 99 are not sent.
void SendText(int link, const char* format, int number) {
    // The formats use %.2d, which pads to two digits but does not cut longer numbers, so 100 would
    // widen the field and shift the digits after it. Group 5 gives "zm 050000 252" for VESA.
    if (number > 99) {
        TraceDataEx(0, "zm: group number above 99 not sent", 0, nullptr, 0);
        return;
    }
    char text[30] = {};
    std::snprintf(text, sizeof text, format, number);
    G_ZOLNet[link].RUV_ASCIICOMM(text, static_cast<int>(std::strlen(text)));
}

// The links of the members (the current one for an empty group).
std::set<int> LinksOf(const std::vector<GroupMemberRef>& members) {
    // A set, so a link shared by several members appears once and gets the group text once.
    std::set<int> links;
    for (const GroupMemberRef& e : members)
        links.insert(e.link);
    if (links.empty()) links.insert(G_V.G_nCom);
    return links;
}

} // namespace

// Shared body of the Normal and VESA commands. The refusal check comes first, while nothing has
// been locked or changed. After it there is no early return, so the panel lock taken in step 2 is
// released in step 6 on each path.
void W_ControlWnd::SetGroupOutputTiming(bool vesa) {
    const TimingRules r{vesa, static_cast<BYTE>(vesa ? 0xEC : 0xE8), static_cast<BYTE>(vesa ? 0x0C : 0x08)};
    const auto change = [r](BYTE v) { return static_cast<BYTE>((v & r.andMask) | r.orBits); };
    const int g = CurrentGroup();
    const std::vector<GroupMemberRef> members = GroupMembers(g);
    ShowWaitCursor();
    // 1.
    if (std::any_of(members.begin(), members.end(), [&](const GroupMemberRef& e) { return Refuses(r, e); })) {
        MessageBox(this,
                   vesa ? "Some modules don't support VESA mode." : "Some modules don't support Normal mode.",
                   "WARNING", MB_ICONEXCLAMATION);
        return;
    }
    // 2.
    m_bPanelLocked = 1;
    if (m_pOption) m_pOption->DisablePanel();
    const bool uniform = std::all_of(members.begin(), members.end(), UniformMember);
    // TEQTimingWalk gets no output number, so it is started from the member whose sid equals its
    // own B_TEQInNSid entry. Without that test, a module with several outputs in the group would
    // be walked once for each of them.
    const auto teqWalk = [&](const GroupMemberRef& e) {
        const tmodule& m = Rec(e);
        return m.I_Style == 19 && Bios(e) < 0x20080101u && m.B_TEQInNSid[e.sid] == e.sid &&
               (!vesa || Bios(e) >= 0x20061204u);
    };
    // An empty group counts as uniform because all_of is true for no elements. LinksOf then
    // supplies the current link, so the text is still sent there.
    if (!uniform) {
        // 4. Member by member.
        for (const GroupMemberRef& e : members) {
            tmodule& m = G_Module[e.link][e.id];
            if (m.I_Style == 19 && Bios(e) < 0x20080101u) {
                if (teqWalk(e)) TEQTimingWalk(e.link, e.id, change);
                // The module is finished here even when this member did not start a walk, so style
                // 19 modules with older firmware do not reach the single-output send below.
                continue;
            }
            if (!InSendList(r, e)) continue;
            if (m.I_Style == 18) Type18PreWait(e.link, e.id);
            // A reference into the module table: the new value is stored first and sent from
            // there, and the saved old value makes it possible to undo the change.
            BYTE& timing = m.B_OutputTiming[e.sid];
            const BYTE old = timing;
            timing = change(timing);
            const int ok =
                G_ZOLNet[e.link].RUV_ANY(e.id, kTypeTiming, &timing, static_cast<unsigned char>(e.sid));
            if (ok == 0) {
                char text[64];
                if (m.I_Style == 19 || m.I_Style == 20)
                    std::snprintf(text, sizeof text, "ID:%d Subid:%d set timing failure!!", e.id + 1,
                                  e.sid + 1);
                else
                    std::snprintf(text, sizeof text, "ID:%d  set timing failure!!", e.id + 1);
                MessageBox(this, text, "Error", MB_ICONSTOP);
                if (!vesa) MessageBox(this, "Set Timing Failure!!", "Error", MB_ICONSTOP);
                // A zero result means the send failed. The table goes back to the earlier value,
                // and the loop carries on with the next member.
                timing = old;
            } else if (m.I_Style == 18) {
                TwoHitWait(e.link, e.id, vesa ? 20 : 3);
            }
            // Runs for style 17 after a failed send as well as after a good one.
            if (m.I_Style == 17) Type17Wait(e.link, e.id);
        }
    } else {
        // 5. The timing bytes only, then one text to all modules.
        for (const GroupMemberRef& e : members) {
            tmodule& m = G_Module[e.link][e.id];
            if (m.I_Style == 19 && Bios(e) < 0x20080101u) {
                if (m.B_TEQInNSid[e.sid] != e.sid) continue;
                // Ends at the first clear bit of B_SubIdMask: with a count of 4 and a mask of
                // 0x03, outputs 0 and 1 are looked at. Outputs that belong to another group keep
                // their timing byte, since one module can serve several groups.
                for (int i = 0; i < std::min<int>(m.B_SubIdCount, kOutputs) && ((m.B_SubIdMask >> i) & 1);
                     ++i)
                    if (m.B_GroupIndex[i] == g) m.B_OutputTiming[i] = change(m.B_OutputTiming[i]);
                continue;
            }
            const int family = m.I_Style & 0x7F;
            const DWORD bios = Bios(e);
            // This branch only brings the table in line; the text below does the switching. A
            // style 20 member dated before 0x20080501 keeps its stored byte.
            if (((family == 15 || family == 16) && bios > 0x20051130u) || m.I_Style == 17 ||
                (m.I_Style == 18 && bios >= 0x20080212u) || m.I_Style == 19 ||
                (m.I_Style == 20 && bios >= 0x20080501u))
                m.B_OutputTiming[e.sid] = change(m.B_OutputTiming[e.sid]);
        }
        for (const int link : LinksOf(members))
            SendText(link, vesa ? "zm %.2d0000 252" : "zm %.2d0000 255", g + 1);
        // The first style 17 member whose Type17Wait returns nonzero ends the loop, so the group
        // does not wait once per member. A zero result moves on to the next style 17 member.
        for (const GroupMemberRef& e : members)
            if (Rec(e).I_Style == 17 && Type17Wait(e.link, e.id)) break;
    }
    // 6.
    m_bPanelLocked = 0;
    // The refresh comes after the lock is cleared and after the timing bytes have their final
    // values, including those put back after a failed send.
    if (m_pOption) m_pOption->RefreshPanel();
}

void W_ControlWnd::OnGroupTimingNormal() {
    SetGroupOutputTiming(false);
}

void W_ControlWnd::OnGroupTimingVESA() {
    SetGroupOutputTiming(true);
}

// Both checks cover the whole group before the first byte changes, so the command applies to all
// members or to none. The second check would also reject style 17; the first one gives it a
// message of its own. An empty group passes both and nothing is sent.
void W_ControlWnd::OnGroupTimingColorGraphicCard() {
    const std::vector<GroupMemberRef> members = GroupMembers(CurrentGroup());
    if (std::any_of(members.begin(), members.end(),
                    [](const GroupMemberRef& e) { return Rec(e).I_Style == 17; })) {
        MessageBox(this, "Some modules don't support Color graphic card mode.", "WARNING",
                   MB_ICONEXCLAMATION);
        return;
    }
    if (!std::all_of(members.begin(), members.end(), [](const GroupMemberRef& e) {
            return (Rec(e).I_Style & 0x7F) == 15 && Bios(e) >= 0x20090818u && Rec(e).B_OutputMode[0] == 12;
        })) {
        MessageBox(this, "Some modules don't support HD-SDI mode.", "WARNING", MB_ICONEXCLAMATION);
        return;
    }
    for (const GroupMemberRef& e : members) {
        tmodule& m = G_Module[e.link][e.id];
        // Clears bits 0 to 4 and keeps bits 5 to 7, so 0x6C becomes 0x60. Output 0 is used
        // whatever the member's sid; a module with two members gets the same byte twice, which
        // changes nothing further.
        m.B_OutputTiming[0] &= 0xE0;
        G_ZOLNet[e.link].RUV_ANY(e.id, kTypeTiming, &m.B_OutputTiming[0], 0);
    }
}

// With G_IsSystem_agi at 1 the setting goes to the members of the current group, otherwise to the
// modules found on the current link. The group flag passed to the lambda tells the two apart,
// because style 17 is handled in the group case alone.
void W_ControlWnd::SetGroupAspectDetect(bool on) {
    const auto set = [on](int link, int id, bool group) {
        tmodule& m = G_Module[link][id];
        const int family = m.I_Style & 0x7F;
        const DWORD bios = ModuleBIOSDate(link, id);
        const bool type17 = m.I_Style == 17;
        const bool chosen = family == 13 || family == 15 || family == 16 || family == 18 ||
                            (group && type17 && bios >= 0x20100120u);
        if (!chosen) return;
        // Tells whether the module takes the wide value or just 1. A style 18 module also needs
        // bit 0x40 of B_SubType: dated 0x20090101 it gets 0x0F with that bit set and 1 without it.
        const bool full =
            bios >= 0x20060209u && family != 13 && (m.I_Style != 18 || (m.B_SubType & 0x40) != 0);
        // Read from left to right: off is 0 for each module, then 1 without the full feature, then
        // 0xFF for style 17 and 0x0F for the rest.
        m.B_ParamBlock[0] = !on ? 0 : !full ? 1 : type17 ? 0xFF : 0x0F;
        G_ZOLNet[link].RUV_ANY(id, 0, &m.B_ParamBlock[0], group && type17 ? 0xFF : 0);
    };
    if (G_IsSystem_agi == 1) {
        for (const GroupMemberRef& e : GroupMembers(CurrentGroup()))
            set(e.link, e.id, true);
        return;
    }
    const int link = G_V.G_nCom;
    // Link numbers start at 1, so 0 is rejected as well as numbers past the table.
    if (link < 1 || link >= kLinkSlots) return;
    ForEachFoundModule(link, [&](int id) { set(link, id, false); });
}

void W_ControlWnd::OnGroupAspectDetectOn() {
    SetGroupAspectDetect(true);
}

void W_ControlWnd::OnGroupAspectDetectOff() {
    SetGroupAspectDetect(false);
}

// Members that cannot do this are listed and the user may go on with the others. Cancel returns
// before any byte is changed or sent.
void W_ControlWnd::SetGroupFrameMemory(bool bypass) {
    const std::vector<GroupMemberRef> members = GroupMembers(CurrentGroup());
    const auto capable = [](const GroupMemberRef& e) {
        return Rec(e).I_Style == 18 && Bios(e) >= 0x20081022u;
    };
    std::string list = "ID : ";
    bool any = false;
    for (const GroupMemberRef& e : members) {
        if (capable(e)) continue;
        // IDs are shown counting from 1, so ids 2 and 4 give "ID : 3, 5, ". The list is built per
        // member, so a module with two outputs in the group appears twice.
        list += std::to_string(e.id + 1) + ", ";
        any = true;
    }
    if (any) {
        list += bypass ? "\ndon't support \"Frame Memory Status (Bypass)\". Press OK to continue..."
                       : "\ndon't support \"Frame Memory Status (Frame Store)\". Press OK to continue...";
        if (MessageBox(this, list, "WARNING", MB_ICONEXCLAMATION | MB_OKCANCEL) != IDOK) return;
    }
    ShowWaitCursor();
    for (const GroupMemberRef& e : members) {
        if (!capable(e)) continue;
        tmodule& m = G_Module[e.link][e.id];
        Type18PreWait(e.link, e.id);
        BYTE& timing = m.B_OutputTiming[e.sid];
        const BYTE old = timing;
        // Bit 6 selects bypass and the other bits stay: 0x0C becomes 0x4C for bypass, and 0x4C
        // returns to 0x0C for frame store.
        timing = static_cast<BYTE>(bypass ? timing | 0x40 : timing & ~0x40);
        // A nonzero result is success: wait for the module, then take the next member. A failure
        // falls through to the message and the restore of the old byte.
        if (G_ZOLNet[e.link].RUV_ANY(e.id, kTypeTiming, &timing, static_cast<unsigned char>(e.sid)) != 0) {
            TwoHitWait(e.link, e.id, 20);
            continue;
        }
        char text[64];
        std::snprintf(text, sizeof text, "ID:%d %s", e.id + 1,
                      bypass ? "set bypass failure!!" : "set frame store failure!!");
        MessageBox(this, text, "Error", MB_ICONSTOP);
        timing = old;
    }
}

void W_ControlWnd::OnGroupFrameStore() {
    SetGroupFrameMemory(false);
}

void W_ControlWnd::OnGroupBypass() {
    SetGroupFrameMemory(true);
}

void W_ControlWnd::OnGroupTSL() {
    if (G_V.G_nCom < 1 || G_V.G_nCom >= kLinkSlots || G_V.G_nID < 0 || G_V.G_nID >= kModuleIDs) return;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    // A reference, not a copy, so the test of I_TSLMode after the dialog sees what the table holds
    // by then.
    const tmodule& cur = G_Module[link][id];
    PanelBracket bracket;
    D_TSLProperties dialog(this, link, id, cur.B_WndTop_ZOL4x[sid], sid, 1);
    if (dialog.DoModal() != IDOK) return;
    ShowWaitCursor();
    const int g = CurrentGroup();
    const std::vector<GroupMemberRef> members = GroupMembers(g);
    for (const GroupMemberRef& e : members) {
        const tmodule& m = Rec(e);
        const int family = m.I_Style & 0x7F;
        // Other module types get neither the address block nor the off commands.
        if (family != 15 && m.I_Style != 18 && m.I_Style != 20) continue;
        unsigned char block[kTSLBlockSize];
        BuildTSLBlock(e.link, e.id, e.sid, TSLTableRule::Group, block);
        G_ZOLNet[e.link].RUV_ANY(e.id, 12, block, static_cast<unsigned char>(e.sid));
        const DWORD bios = Bios(e);
        const bool offCommand = (bios >= 0x20071123u && (family == 15 || m.I_Style == 20)) ||
                                (m.I_Style == 18 && bios >= 0x20081022u);
        for (int t = 0; offCommand && t < std::min<int>(m.B_ImageCount[e.sid], kImagesPerOutput); ++t) {
            // Both top bits must be set for the off command: 0xC5 qualifies, while 0x45 and 0x85
            // do not. The test further down asks for either bit.
            if ((m.B_Image[e.sid][t].I_TSLMode & 0xC0) != 0xC0) continue;
            unsigned char image = static_cast<unsigned char>(t);
            G_ZOLNet[e.link].RUV_ANY(e.id, 17, &image, static_cast<unsigned char>(e.sid));
        }
    }
    // Without a mode bit on the first image of the current output there are no tally texts to
    // send, and the closing wait is skipped too.
    if (sid < 0 || sid >= kOutputs || !(cur.B_Image[sid][0].I_TSLMode & 0xC0)) return;
    const int master = G_MasterID[link];
    // The range tests come before the table access, and && stops at the first that fails, so 99 or
    // another bad number does not index G_Module. Serial mode 4 is the one that runs TSL.
    const bool tslLink = master != kNoSystemModule && master >= 0 && master < kModuleIDs &&
                         G_Module[link][master].SerialModeValue() == 4;
    if (tslLink)
        for (int k = 0; k < static_cast<int>(members.size()); ++k)
            SendMemberTallyTexts(link, g, k);
    WaitForGroupModules();
}
