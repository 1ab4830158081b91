// Menu 131 rules: every module (B), the newer and older families (C to G) and the RUV-8001 (H).
#include <algorithm>

#include "controlwnd/group_walk.h"
#include "controlwnd/menu_state_rules.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"
#include "startup/detection_state.h"
#include "startup/output_resolutions.h"
#include "startup/startup_state.h"

using namespace menu131;

namespace {

// Each list is a path of submenu positions from the menu bar; the calls ending in At take such a
// path and then a position inside the last submenu. The empty kMain addresses the bar itself. The
// other calls take command IDs.
constexpr std::initializer_list<int> kSP{kSettings, kSystemParameter};
constexpr std::initializer_list<int> kGP{kSettings, kGroupParameter};
constexpr std::initializer_list<int> kMP{kSettings, kModuleParameter};
constexpr std::initializer_list<int> kMPAuto{kSettings, kModuleParameter, 3};
constexpr std::initializer_list<int> kMPTiming{kSettings, kModuleParameter, 4};
constexpr std::initializer_list<int> kGPTiming{kSettings, kGroupParameter, 14};
constexpr std::initializer_list<int> kMain{};
constexpr std::initializer_list<int> kSL{kSpecialLayout};
constexpr std::initializer_list<int> kHelpMenu{kHelp};

int GroupOf(const tmodule& m, int sid) {
    return m.B_GroupIndex[std::clamp(sid, 0, kOutputs - 1)];
}
int MemberCount(int group) {
    // A group number outside the table counts as an empty group, so callers need no range check of
    // their own.
    return group >= 0 && group < kMaxGroups
               ? std::min<int>(G_GroupHeader.memberCount[group], kMaxGroupMembers)
               : 0;
}
// Visits the records of the members of a group taken on the current link.
template <class F> void ForMembersOnCurrentLink(int group, F visit) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return;
    for (int k = 0; k < MemberCount(group); ++k) {
        // The member's own link is not read: a member with ID 3 on another link is looked up as ID
        // 3 of the current one. Where each member's own record matters, use ForEachGroupMember, as
        // ClosingRules does for position 21.
        const int id = G_GroupMember[group][k].id;
        if (id < kModuleIDs) visit(G_Module[link][id], id);
    }
}
template <class P> bool AnyMemberOnCurrentLink(int group, P pred) {
    bool any = false;
    ForMembersOnCurrentLink(group, [&](const tmodule& m, int id) { any = any || pred(m, id); });
    return any;
}
// The master module of a link (99 none): null when there is none.
const tmodule* MasterOf(int link) {
    const int id = G_MasterID[link];
    return id >= 0 && id < kModuleIDs ? &G_Module[link][id] : nullptr;
}
bool MasterIsSerialHost(int link) {
    const tmodule* master = MasterOf(link);
    // Only 15 is compared without bit 7, so 0x8F counts as a host too, while 17 and 19 must match
    // exactly.
    return master && ((master->I_Style & 0x7F) == 15 || master->I_Style == 17 || master->I_Style == 19);
}
// The first module found on the link: null when none.
const tmodule* FirstFoundOf(int link) {
    if (link < 1 || link >= kLinkSlots || G_FoundCount[link] < 1) return nullptr;
    const int id = G_FoundID[link][0];
    return id >= 0 && id < kModuleIDs ? &G_Module[link][id] : nullptr;
}

bool TopLabelOn(const tmodule& m, int sid) {
    // The top index may lie outside the image array; that reads as no label rather than as an
    // index.
    const int top = m.B_WndTop_ZOL4x[sid];
    return top >= 0 && top < kImagesPerOutput && (m.B_Image[sid][top].I_Flags & 1);
}
bool TopOpen(const tmodule& m, int sid) {
    const int top = m.B_WndTop_ZOL4x[sid];
    return top >= 0 && top < kImagesPerOutput && m.B_Image[sid][top].I_IsOpen == 1;
}

// Family 15 Safe Area: the top image's signal type; returns whether the input is HD.
bool SafeAreaRule(MenuOps& m, const MenuFacts& f) {
    const tmodule& mod = *f.module;
    // Whenever this function returns without enabling 33232, the entry keeps the grey state that
    // EveryModuleRules gave it. That covers older firmware, another board and a failed signal
    // query.
    if (!(f.fw >= 0x20071030 && f.fw3 >= 0x20071029 && f.fw >= 0x20080103)) return false;
    if (mod.BoardVariant == 1) {
        m.Enable(33232);
        return false;
    }
    if (mod.BoardVariant != 0 || mod.BoardOptions(f.sid)[kSlotBoard] != 1) return false;
    // The signal type is taken from the top image. If that one is closed or out of range, the
    // first open image is used, and image 0 if none is open.
    int image = mod.B_WndTop_ZOL4x[f.sid];
    if (image < 0 || image >= kImagesPerOutput || mod.B_Image[f.sid][image].I_IsOpen != 1) {
        image = 0;
        for (int i = 0; i < kImagesPerOutput; ++i)
            if (mod.B_Image[f.sid][i].I_IsOpen == 1) {
                image = i;
                break;
            }
    }
    // The module answers four types; the other images read as type 0. In simulation no check is
    // made and the types are those of the library's no-I/O state.
    BYTE types[kImagesPerOutput] = {64, 64, 1, 1};
    if (G_SimulationMode == 0) {
        std::fill(std::begin(types), std::end(types), BYTE(0));
        if (!G_ZOLNet[f.link].RUV_Check_SignalType(f.id, types, 0)) return false;
        std::fill(types + 4, types + kImagesPerOutput, BYTE(0));
    }
    // Types 1 and 2 enable the entry; 0x40 is reported back as HD instead and later decides
    // position 8 of the group parameters in ModernTypeRules. In simulation, images 0 and 1
    // therefore read as HD and images 2 and 3 enable the entry.
    if (types[image] == 1 || types[image] == 2) m.Enable(33232);
    return types[image] == 0x40;
}

// Table B; false when the empty-group rule ends the refresh.
bool EveryModuleRules(MenuOps& m, const MenuFacts& f) {
    const tmodule& mod = *f.module;
    const int fam = f.family, type = f.type;
    // Menu states outlast a refresh, so entries that later rules enable only under conditions are
    // greyed first. Without this, the states of the module selected before would show through.
    m.Grey(33244), m.GreyAt(kMP, 38), m.GreyAt(kMP, 36);
    // Restores the text as well, since RUV8001Rules may have shortened it to "Frame Lock" on an
    // earlier refresh.
    m.ReplaceAt(kGP, 18, 17, "Frame Lock (Fullscreen mode)");
    m.Rename(33214, "Frame Lock (Fullscreen mode)");
    m.Grey(33202), m.GreyAt(kMP, 28), m.GreyAt(kMP, 29);
    m.Grey(33210), m.Grey(33374), m.Grey(33214);
    for (int p : {11, 18, 19, 20, 21})
        m.GreyAt(kGP, p);
    m.Grey(17); // position 18, now a plain entry
    m.Grey(33215), m.Grey(33217), m.Grey(33314);
    const int group = GroupOf(mod, 0);
    // In system mode, an empty group on a link in use closes the main entries and ends the
    // refresh, so none of the later rules run. The next complete refresh opens the same three
    // entries again just below.
    if (G_IsSystem_agi == 1 && MemberCount(group) == 0 && G_LinkInUse[G_V.G_nCom] == 1) {
        m.GreyAt(kMain, kSettings), m.GreyAt(kMain, kSpecialLayout), m.GreyAt(kHelpMenu, 4);
        return false;
    }
    m.EnableAt(kMain, kSettings), m.EnableAt(kMain, kSpecialLayout), m.EnableAt(kHelpMenu, 4);
    m.EnableAt(kSP, 8, fam == 15 || type == 18 || type == 20);
    m.EnableAt(kGP, 3);
    m.GreyAt(kGP, 16);
    m.Uncheck(33117), m.Uncheck(33118);
    m.Grey(33070), m.Grey(33071), m.Grey(33232);
    if (f.current->BoardOptions(G_V.G_nSID)[kSlotBoard])
        m.EnableAt(kGP, 2), m.EnableAt(kSP, 5);
    else
        m.GreyAt(kGP, 2);
    if (G_LinkInUse[f.link] == 1) {
        m.GreyAt(kMP, 0);
        if (G_IsSystem_agi == 0) m.Grey(33032), m.Grey(33038);
        // Mixes the family, which lacks bit 7, with the full type: 0x8F passes as family 15, but
        // 17, 18 and 19 must match exactly.
        if (fam == 13 || fam == 15 || fam == 16 || type == 17 || type == 18 || type == 19) {
            m.EnableAt({kSettings}, kGroupParameter);
            for (UINT id : {33061u, 33062u, 33063u, 33064u, 33065u, 33068u, 33069u})
                m.Enable(id);
        } else {
            m.GreyAt({kSettings}, kGroupParameter);
        }
        // Comes after the loop that enabled 33061, so that a full-screen group can withdraw it
        // again.
        if (GroupFlag(G_GroupFullScreen, GroupOf(mod, f.sid)) &&
            (fam == 13 || fam == 15 || fam == 18 || type == 17))
            m.Grey(33061), m.GreyAt(kGP, 2);
    } else {
        m.EnableAt(kMP, 0);
        for (UINT id : {33032u, 33038u, 33062u, 33061u})
            m.Grey(id);
        m.GreyAt({kSettings}, kGroupParameter);
    }
    if (G_IsSystem_agi == 1)
        m.EnableAt(kHelpMenu, 7), m.EnableAt(kHelpMenu, 9);
    else
        m.GreyAt(kHelpMenu, 7);
    if (G_SimulationMode == 2) m.GreyAt(kHelpMenu, 9);
    m.Grey(33175, fam < 15 || type == 17 || (mod.BoardOptions(0)[kSlotBoard] == 0 && type != 19));
    return true;
}

// Table C.
void NewerFamilyRules(MenuOps& m, const MenuFacts& f, bool* inputHD) {
    // Runs for every type except 20, the older families included. The family and closing rules
    // that follow work on the same menu, and where they touch the same entry the later call wins.
    const tmodule& mod = *f.module;
    const int fam = f.family, type = f.type;
    const bool sidGroupFull = GroupFlag(G_GroupFullScreen, GroupOf(mod, f.sid));
    m.EnableAt(kHelpMenu, 5, fam == 15 && f.fw > 0x20051010);
    const int sidGroup = GroupOf(mod, f.sid);
    m.GreyAt(kSP, 6, sidGroup < kMaxGroups && G_GroupFullScreen[sidGroup] != 0);
    if (fam == 15) {
        if (!sidGroupFull) m.EnableAt(kGP, 19);
        m.EnableAt(kSP, 7), m.EnableAt(kMP, 36), m.EnableAt(kGP, 11);
        *inputHD = SafeAreaRule(m, f);
        m.Uncheck(33230), m.Uncheck(33231);
        // Both entries stay unchecked on older firmware; from this one on, I_CompositeBlack of the
        // current module checks 33230 for 0 and 33231 for 1.
        if (f.fw >= 0x20080623) {
            m.Check(33230, f.current->I_CompositeBlack == 0);
            m.Check(33231, f.current->I_CompositeBlack == 1);
        }
    } else {
        m.GreyAt(kSP, 7);
    }
    // Only a type 17 module with firmware 0x20110425 or later gets these two back.
    m.GreyAt(kGP, 22), m.GreyAt(kMP, 40);
    const int group0 = GroupOf(mod, 0);
    if (type == 17) {
        m.Enable(33374, f.fw >= 0x20120622 && f.current->B_SubType < 2);
        m.Rename(33137, "ZOL OSD");
        m.Enable(33113);
        // 33113 shows a different field for each type: here the low two bits of B_OutputState must
        // equal 1, while family 15 tests bit 7 of the same byte.
        m.Check(33113, (f.current->B_OutputState[G_V.G_nSID] & 3) == 1);
        m.Grey(33137, GroupFlag(G_GroupLayoutFullScreen, group0));
        m.Check(33137, mod.I_ModuleOSDOn == 1);
        // Both the BIOS and the MBDBIOS version must be newer than the limit, not just one of
        // them.
        if (mod.MBStyle == 'z' && f.fw2 > 0x20070514 && f.fw > 0x20070514) m.EnableAt(kSP, 7);
        m.Enable(33210);
        if (f.fw >= 0x20080204 && mod.B_BoardCode == 0x6730) {
            m.Enable(33070), m.Enable(33071);
            const int st = f.current->B_SubType;
            if (st != 0 && st != 1 && st != 8) m.Enable(33217);
        }
        if (!sidGroupFull) m.EnableAt(kGP, 19);
        if (mod.AudioStateBit7 == 1) {
            const int st = mod.B_SubType;
            if (st <= 7 || st == 16 || st == 18 || st == 20) m.Enable(33314);
            m.EnableAt(kGP, 21);
        }
        if (f.fw >= 0x20110425) {
            m.EnableAt(kGP, 22);
            m.CheckAt(kMP, 40, mod.HDCPDetection());
        }
    } else if (fam == 15 && f.fw >= 0x20060420) {
        m.Grey(33137);
        m.Enable(33113);
        m.Check(33113, (f.current->B_OutputState[G_V.G_nSID] & 0x80) != 0);
        m.Enable(33210);
    } else {
        // Type 18 is left out because its own block further down enables 33137.
        if (type != 18) m.Grey(33137);
        m.Grey(33113);
    }
    const bool gpi = fam == 15 && f.fw >= 0x20060726;
    m.Enable(33127, gpi), m.Enable(33128, gpi);
    m.Enable(33215, fam == 15 && mod.BoardOptions(0)[kSlotBoard] == 0);
    m.EnableAt(kGP, 17, fam == 15 && mod.B_CCPresent == 1);
    m.Enable(32817);
    const tmodule* first = FirstFoundOf(f.link);
    // The first module found on the link decides this, not the selected one; a link with no module
    // found has no dual monitor.
    m.GreyAt(kMain, kSettings, first && first->I_IsDualMonitor() == 1);
    const bool pal = mod.B_VideoStandard[0] != 0;
    m.Check(32825, pal), m.Check(32824, !pal);
    m.Check(32868, G_IsFlashWnd != 0);
    for (UINT id : {32915u, 32916u, 33086u, 33151u, 33152u})
        m.Grey(id);
    m.GreyAt(kMP, 27), m.GreyAt(kMPTiming, 2), m.GreyAt(kGPTiming, 2);
    // Uses the full type, because the family has lost bit 7: 0x0D greys the entry, 0x8D does not.
    m.Grey(33069, (type & 0x80) == 0);
    if (type == 19) {
        m.GreyAt(kSP, 5), m.Enable(33129), m.Enable(33132);
    } else {
        m.Grey(33129), m.Grey(33132);
    }
    if (type == 18) {
        if (!sidGroupFull) m.EnableAt(kGP, 19);
        const bool bit7 = (mod.B_SubType & 0x80) != 0;
        // Bit 0 of B_OutputModeOption counts only while bit 7 of B_SubType is clear. When it does,
        // 33167 is checked and 32817, enabled above for all types, is withdrawn.
        const bool detect = (mod.B_OutputModeOption & 1) && !bit7;
        m.Enable(33167), m.Check(33167, detect);
        if (detect) m.Grey(32817);
        m.Enable(33168), m.EnableAt(kGP, 11);
        const int cg = G_CurGroup.current;
        // Takes back 33168 and position 19, both possibly enabled a few lines above, so it must
        // come after them. The group number is range-checked before G_GroupCircular is read.
        if (!bit7 || (cg < kMaxGroups && (G_GroupCircular[cg] & 1))) {
            m.Grey(33168), m.GreyAt(kGP, 19);
        } else {
            // Image 4 in full screen blocks the switch, though the check mark still follows bit 0
            // of B_DVIFullScreen.
            m.Grey(33168, mod.B_FullScreen[0] == 1 && mod.B_FullScreenImage[0] == 4);
            m.Check(33168, (mod.B_DVIFullScreen & 1) != 0);
        }
        m.Grey(33127), m.Enable(33137);
        m.Check(33137, mod.I_ModuleOSDOn == 1);
    } else {
        m.Grey(33167), m.Grey(33168);
    }
    m.EnableAt(kMP, 24, fam == 15 || type == 18);
}

// Table D, a ZOL-8000 with the Auto Parameter functions.
void AutoParameterRules(MenuOps& m, const MenuFacts& f) {
    const tmodule& mod = *f.module;
    m.EnableAt(kMP, 3);
    m.GreyAt(kMPAuto, 0), m.GreyAt(kMPAuto, 1);
    // Needs at least two members in the group; a module alone does not get this entry.
    m.EnableAt(kMPAuto, 2, MemberCount(GroupOf(mod, f.sid)) > 1);
    // Bit 5 of the current module's options separates the two entries: set makes 32817 available,
    // clear checks 33167.
    const bool setMode = (f.current->BrennicOptions() & 0x20) != 0;
    m.Enable(32817, setMode);
    m.Check(33167, !setMode);
    // Subtypes with bit 4 set, such as 16 or 18, lose most of the parameter entries. This
    // overrides what the type 17 rules enabled before the call.
    if (mod.B_SubType & 0x10) {
        for (int p : {0, 1, 10, 14})
            m.GreyAt(kSP, p);
        for (int p : {3, 4, 5, 15})
            m.GreyAt(kGP, p);
        for (int p : {10, 16, 12, 17, 28, 29, 1})
            m.GreyAt(kMP, p);
        m.GreyAt({kSettings}, kGroupParameter);
    }
}

// Table D.
void ModernTypeRules(MenuOps& m, const MenuFacts& f, bool inputHD) {
    const tmodule& mod = *f.module;
    const int fam = f.family, type = f.type;
    // Belongs to the module selected in G_V, not to f.module. The mask keeps the index within 0 to
    // 15.
    const BYTE boardClass = G_ZOLNet[G_V.G_nCom].m_BoardClass[G_V.G_nID & 0x0F];
    m.Enable(33174), m.EnableAt({kSettings}, kSystemParameter), m.EnableAt(kMP, 3);
    m.Enable(32954, mod.B_BoardClass > 1 || fam == 13);
    m.EnableAt(kMP, 2, fam == 15 && f.fw >= 0x20051025);
    m.Enable(33086, (fam == 15 && f.fw > 0x20051130) || type == 19);
    m.Enable(33076, (fam == 15 && f.fw > 0x20051130) || type == 19);
    if (fam == 15 && f.fw > 0x20060426) {
        m.EnableAt(kGP, 16);
        m.Check(mod.B_ClockLayer[f.sid] != 0 ? 33117 : 33118);
        // Position 16 was enabled just before, but the last call decides: both entries end up
        // available only when B_ClockFont is 1.
        const bool clockAndLogo = mod.B_ClockFont == 1;
        m.EnableAt(kMP, 14, clockAndLogo), m.EnableAt(kGP, 16, clockAndLogo);
    } else {
        m.GreyAt(kGP, 16), m.GreyAt(kMP, 14);
    }
    if (fam == 15 && f.fw >= 0x20080114 && mod.BoardVariant == 1) {
        const int group = GroupOf(mod, f.sid);
        // Every member must support the frame lock before position 18 is enabled. With three
        // members of which two qualify, 2 differs from 3 and the entry stays grey, as it does for
        // a group in full screen.
        int counted = 0;
        ForMembersOnCurrentLink(group, [&](const tmodule& member, int id) {
            const unsigned long date = G_ZOLNet[G_V.G_nCom].m_BIOSver[id];
            if (((member.I_Style & 0x7F) == 15 && date >= 0x20080114 && member.BoardVariant == 1) ||
                (member.I_Style == 20 && date >= 0x20080101))
                ++counted;
        });
        const bool on = mod.B_FullScreenFrameLock[f.sid] == 1;
        m.Check(33212, on), m.Check(33213, !on), m.Check(33214, on);
        if (!GroupFlag(G_GroupFullScreen, group) && counted == MemberCount(group)) m.EnableAt(kGP, 18);
    }
    if (boardClass == 2 || fam == 15) {
        m.EnableAt({kSettings}, 9);
        m.Check(32939, mod.B_CascadeAutoScan != 0), m.Check(32940, mod.B_CascadeAutoScan == 0);
        for (UINT id : {32925u, 32926u, 32941u})
            m.Uncheck(id);
        // Checked entries stay checked until cleared, hence the loop above. Here a B_FrameStore
        // above 2 checks none of the three.
        if (mod.B_FrameStore <= 2)
            m.Check(mod.B_FrameStore == 0 ? 32925 : mod.B_FrameStore == 1 ? 32926 : 32941);
        for (UINT id : {33076u, 33086u, 33088u, 33089u, 33152u})
            m.Uncheck(id);
        // The low five bits choose 33076 for 0 and 33086 for 8, and bits 2 and 3 together choose
        // 33152. With the option board, bit 2 also chooses 33088 when the whole byte is 4,
        // otherwise 33089. On output 0, 0x0C therefore checks 33089 and 33152.
        const BYTE timing = mod.B_OutputTiming[0];
        if (f.fw <= 0x20060101) {
            m.Grey(33090);
        } else {
            if (mod.BoardOptions(0)[kSlotOptH] == 1 && mod.MBFpgaF1Bit4 == 1) {
                m.EnableAt(kMPTiming, 2), m.EnableAt(kGPTiming, 2);
                if (timing & 4) m.Uncheck(33088), m.Uncheck(33089), m.Check(timing == 4 ? 33088 : 33089);
            }
            m.Enable(33070), m.Enable(33071), m.Enable(33090);
            m.Check(33090, (f.current->B_OutputTiming[G_V.G_nSID] & 0x20) != 0);
        }
        if ((timing & 0x1F) == 0) m.Check(33076);
        if ((timing & 0x1F) == 8) m.Check(33086);
        if ((mod.B_OutputTiming[f.sid] & 12) == 12) m.Check(33152);
        if (!TopLabelOn(mod, 0)) m.Grey(33061);
    } else {
        m.GreyAt({kSettings}, 9);
    }
    if (fam != 15) m.Uncheck(33050), m.Grey(33050);
    // Firmware up to this version loses the entry; newer family 15, family 13 and type 18 keep it,
    // but family 15 without its first sub-entry.
    if (fam == 15 && f.fw <= 0x20051010)
        m.GreyAt(kMP, 3);
    else if (fam == 15 || fam == 13 || type == 18) {
        m.EnableAt(kMP, 3);
        if (fam == 15) m.GreyAt(kMPAuto, 0);
        if (fam == 15 && f.fw < 0x20060210) {
            m.Uncheck(33057), m.Uncheck(33058);
            m.Check(mod.B_PresetOutputByte[0] == 1 ? 33057 : 33058);
        }
    } else {
        m.GreyAt(kMP, 3);
    }
    if (boardClass == 2 || fam == 15 || type == 17 || type == 19)
        m.EnableAt(kMP, 1);
    else
        m.EnableAt(kMP, 1, type == 18 && (mod.B_SubType & 0x40));
    m.Grey(32874);
    m.Grey(32847);
    m.Enable(32861), m.Enable(32879), m.Enable(32862);
    m.Grey(32889), m.Grey(32848), m.Grey(32860);
    m.Grey(32916, G_IsSystem_agi != 0);
    const bool net = G_CommMode == 1 || G_CommMode == 2;
    m.Enable(32871, net), m.GreyAt({kSettings}, 7, net);
    // A link in use shows layout command 32916 as checked and blocks 32862, and also 32861 while
    // the module is in full screen.
    if (G_LinkInUse[f.link] == 1) {
        m.Grey(32862), m.Check(32916);
        if (mod.B_FullScreen[0]) m.Grey(32861);
    } else {
        m.Uncheck(32916);
    }
    if (fam == 13 || fam == 15) {
        m.EnableAt({kSettings}, 4);
        for (UINT id : {32941u, 32926u, 32925u})
            m.Uncheck(id);
        // For family 15 this greys position 9, which the board class block above had enabled. The
        // order of the two blocks decides the result.
        if (fam == 13) {
            m.EnableAt({kSettings}, 9), m.EnableAt({kSettings}, 12);
            for (int p : {4, 8, 2, 6})
                m.GreyAt(kMP, p);
        } else {
            m.GreyAt({kSettings}, 9), m.GreyAt({kSettings}, 12);
        }
        // Replaces the earlier check marks. Unlike above, any value other than 1 or 2 falls back
        // to 32925.
        m.Check(mod.B_FrameStore == 1 ? 32926 : mod.B_FrameStore == 2 ? 32941 : 32925);
        m.Enable(32948);
    }
    if (fam == 15) {
        // Bit 0 of ClockFlags governs the clock entry 33050 and position 7. Bit 1 keeps position 6
        // from being greyed while the group is in full screen.
        const BYTE clock = mod.B_Clock[0].ClockFlags;
        m.GreyAt(kGP, 7, !(clock & 1));
        for (int p : {4, 10, 24})
            m.EnableAt(kMP, p);
        for (int p : {8, 13, 14, 15})
            m.EnableAt(kGP, p);
        m.Enable(33050), m.Check(33050, clock & 1);
        if (f.fw >= 0x20061130)
            m.Enable(33151), m.Enable(33152), m.Check(33152, (mod.B_OutputTiming[0] & 12) == 12);
        // All conditions must hold together; inputHD comes from the signal query in SafeAreaRule,
        // so it is false when that query was skipped or failed.
        m.EnableAt(kGP, 8,
                   mod.BoardVariant != 1 && mod.B_BoardClass > 1 && mod.B_FullScreen[0] != 1 && inputHD);
        // Withdraws entries that the lines above have just enabled, such as 33050 and position 15,
        // and must therefore stay behind them.
        if (f.fw >= 0x20070628 && (mod.ModuleOptionBits() & 0x40)) {
            for (UINT id : {32861u, 32879u, 33050u, 33128u, 33065u})
                m.Grey(id);
            for (int p : {8, 12, 14})
                m.GreyAt(kMP, p);
            m.GreyAt(kGP, 15), m.GreyAt(kGP, 16), m.GreyAt(kSP, 7);
            m.Uncheck(33050);
        }
        if (GroupFlag(G_GroupFullScreen, GroupOf(mod, 0)) && !(clock & 2)) m.GreyAt(kMP, 6);
    }
    if (fam == 14) {
        m.GreyAt({kSettings}, 9), m.GreyAt({kSettings}, 12);
        for (UINT id : {32948u, 32889u, 32848u, 32860u, 32862u, 32861u, 32879u})
            m.Grey(id);
    }
    if (type == 17) {
        // The type 17 block greys a basic set first and then enables entries step by step with
        // newer firmware. Moving a grey below its firmware test would cancel the enable.
        m.EnableAt({kSettings}, 4), m.Enable(33127);
        m.GreyAt(kMP, 4), m.GreyAt(kSP, 5), m.Grey(32874);
        if (mod.MBStyle == 'z' && f.fw2 > 0x20070514 && f.fw > 0x20070514) {
            const BYTE clock = mod.B_Clock[0].ClockFlags;
            const int g0 = GroupOf(mod, 0);
            const bool groupFull = GroupFlag(G_GroupFullScreen, g0) || GroupFlag(G_GroupLayoutFullScreen, g0);
            // Within a full-screen group the clock flags must have bit 1 as well as bit 0: a value
            // of 1 greys the entry, 3 keeps it.
            m.GreyAt(kGP, 7, !(clock & 1) || (groupFull && !(clock & 2)));
            m.EnableAt(kMP, 6), m.Enable(33128);
            m.Check(33050, clock & 1);
        } else {
            m.GreyAt(kGP, 7), m.GreyAt(kMP, 6);
        }
        m.GreyAt(kGP, 8);
        m.GreyAt(kGP, 13, f.fw < 0x20100120);
        m.EnableAt(kGP, 14), m.Grey(33094), m.GreyAt(kGPTiming, 2), m.EnableAt(kGP, 15), m.GreyAt(kGP, 5);
        m.EnableAt(kGP, 6, f.fw >= 0x20090601);
        m.Grey(32948, f.fw < 0x20090825);
        const int st = f.current->B_SubType;
        if (f.fw >= 0x20080417 && st != 0 && st != 1 && st != 8) m.Enable(33215);
        m.GreyAt(kMP, 10), m.GreyAt(kMP, 8), m.GreyAt(kSL, 2), m.GreyAt({kSettings}, 9),
            m.GreyAt({kSettings}, 12);
        m.Grey(33060);
        if (f.fw >= 0x20061128) {
            m.EnableAt(kMP, 4), m.Enable(33151), m.Enable(33152), m.Enable(33086), m.Grey(33076);
            for (UINT id : {33076u, 33086u, 33088u, 33089u, 33152u})
                m.Uncheck(id);
            // Only bits 2 and 3 matter for this type: 0x08 gives 2 and checks 33086, 0x0C gives 3
            // and checks 33152, and the other values check neither.
            const int bits = (mod.B_OutputTiming[0] >> 2) & 3;
            if (bits == 2) m.Check(33086);
            if (bits == 3) m.Check(33152);
        }
        if (mod.B_SubType & 0x08) m.GreyAt(kGP, 15), m.Grey(33113);
        const int group0 = GroupOf(mod, 0);
        const bool osd = mod.I_ModuleOSDOn == 1;
        if (GroupFlag(G_GroupFullScreen, group0) || GroupFlag(G_GroupLayoutFullScreen, group0) || !osd)
            m.Grey(33062);
        if (!TopLabelOn(mod, 0)) m.Grey(33061);
        if (GroupFlag(G_GroupFullScreen, group0) && !(mod.B_Clock[0].ClockFlags & 2)) m.GreyAt(kMP, 6);
        // Takes back the grey on position 10 set above, so it has to come later.
        if (f.fw >= 0x20071001 && osd) m.EnableAt(kGP, 5), m.EnableAt(kMP, 10);
        m.GreyAt(kMP, 28, f.fw < 0x20071212);
        // Newer firmware splits the entry in two. The replacements get the command IDs 28 and 29,
        // equal to their positions, which is why they can then be enabled by ID. Older firmware
        // gets the single "VGA Auto Detect" text back and loses position 29.
        if (f.fw > 0x20080318) {
            m.ReplaceAt(kMP, 28, 28, "Apply Manual Image Settings (Position / Source Type)");
            m.ReplaceAt(kMP, 29, 29, "Apply Manual Image Settings (Gain)");
            m.Enable(28), m.Enable(29);
        } else {
            m.ReplaceAt(kMP, 28, 28, "VGA Auto Detect");
            m.Grey(28, f.fw < 0x20071212);
            m.GreyAt(kMP, 29);
        }
        if (mod.AudioStateBit7 == 1 && f.fw >= 0x20090420)
            AutoParameterRules(m, f);
        else
            m.GreyAt(kMP, 3);
    }
    if (type == 18) {
        m.EnableAt(kMP, 24), m.EnableAt({kSettings}, 4);
        if (f.fw < 0x20080212) {
            m.GreyAt(kMP, 4), m.GreyAt(kGP, 14);
        } else {
            // Firmware from this version on gets the timing entries. Both marks are cleared before
            // they are set from output 0, where 0x0C checks 33152 and 0x08 checks 33086.
            m.EnableAt(kMPTiming, 0), m.EnableAt(kMP, 4), m.EnableAt(kGP, 14), m.Enable(33151),
                m.Enable(33152);
            m.Uncheck(33152), m.Uncheck(33086);
            if ((mod.B_OutputTiming[0] & 12) == 12) m.Check(33152);
            if ((mod.B_OutputTiming[0] & 0x1F) == 8) m.Check(33086);
        }
        m.GreyAt(kMP, 8), m.EnableAt(kMP, 10);
        m.GreyAt(kGP, 2, mod.B_FullScreen[0] == 1 || mod.BoardOptions(0)[kSlotBoard] != 1);
        for (int p : {6, 7, 15, 8})
            m.GreyAt(kGP, p);
        m.EnableAt(kGP, 13, mod.B_SubType & 0x40);
        m.GreyAt(kMPAuto, 0), m.GreyAt(kMPAuto, 1);
        for (UINT id : {32941u, 32926u, 32925u})
            m.Uncheck(id);
        m.GreyAt({kSettings}, 9);
        const bool bit7 = (mod.B_SubType & 0x80) != 0;
        // Command 32926 serves as "Bypass" here: bit 6 of the output timing checks it, and
        // otherwise 32925 is checked. The marks that B_FrameStore may have set are cleared first.
        if (f.fw >= 0x20081022 && bit7) {
            m.EnableAt(kGP, 20), m.EnableAt(kMP, 38);
            m.Rename(32926, "Bypass");
            m.Grey(32941), m.Uncheck(32926), m.Uncheck(32925);
            m.Check((mod.B_OutputTiming[f.sid] & 0x40) ? 32926 : 32925);
        }
        m.GreyAt({kSettings}, 12), m.Enable(32948);
        // Bit 7 of B_SubType swaps the two: set offers position 27 in place of 3, clear offers 3
        // and greys commands 32861 and 32879.
        if (bit7)
            m.GreyAt(kMP, 3), m.EnableAt(kMP, 27);
        else
            m.Grey(32861), m.Grey(32879), m.EnableAt(kMP, 3);
        if (mod.B_FullScreen[0] == 1) m.GreyAt(kGP, 4);
        if (MasterIsSerialHost(f.link)) m.Grey(33069);
        if (mod.BoardOptions(0)[kSlotBoard] == 0) m.GreyAt(kSP, 5);
        if (!TopLabelOn(mod, 0)) m.Grey(33061);
        // These entries act on the top image, so a closed or out-of-range top image greys all
        // three, whatever its label state.
        if (!TopOpen(mod, 0)) m.Grey(33060), m.Grey(33061), m.Grey(33062);
        if (f.fw >= 0x20080501) m.Enable(33215);
    } else if (type == 19) {
        m.Grey(32874), m.Grey(32948), m.Enable(33127);
        m.GreyAt(kSL, 0), m.EnableAt(kSL, 2);
        m.GreyAt(kMP, 10), m.EnableAt(kMP, 16), m.EnableAt({kSettings}, kGroupParameter);
        m.GreyAt(kGP, 13), m.GreyAt(kGP, 15), m.EnableAt(kGP, 14);
        m.Grey(33060), m.Enable(33061), m.Grey(33062), m.Grey(33063), m.Enable(33064);
        m.Grey(33065), m.Grey(33068), m.Grey(33069), m.Enable(33094);
        m.EnableAt(kGPTiming, 1), m.GreyAt(kGPTiming, 2);
        m.GreyAt({kSettings}, 12), m.GreyAt({kSettings}, 4);
        m.Enable(33151), m.Enable(33152), m.Enable(33086);
        for (UINT id : {33076u, 33086u, 33088u, 33089u, 33152u})
            m.Uncheck(id);
        m.Grey(33174);
        // Reads the timing of the asked output, while the mark on 33090 further down follows the
        // output selected in G_V.
        const BYTE timing = mod.B_OutputTiming[f.sid];
        if ((timing & 0x1F) == 0) m.Check(33076);
        if ((timing & 0x1F) == 8) m.Check(33086);
        if ((timing & 12) == 12) m.Check(33152);
        m.Grey(33090), m.Check(33090, (f.current->B_OutputTiming[G_V.G_nSID] & 0x20) != 0);
    } else if (type != 17 && fam != 13 && fam != 15) {
        m.Grey(32948), m.GreyAt({kSettings}, 9), m.GreyAt({kSettings}, 12);
    }
    // The board class belongs to the current module, so families 13 and 15 lose position 2 only
    // with the matching class, 2 and 3 respectively. Types 17 to 19 lose it with any class.
    const bool greyStandard = (fam == 13 && boardClass == 2) || (fam == 15 && boardClass == 3) ||
                              type == 17 || type == 18 || type == 19;
    m.EnableAt({kSettings}, 2, !greyStandard);
}

// Table E, families 8, 9 and 11 and the empty slot.
void OlderFamilyRules(MenuOps& m, const MenuFacts&) {
    const BYTE boardClass = G_ZOLNet[G_V.G_nCom].m_BoardClass[G_V.G_nID & 0x0F];
    m.GreyAt({kSettings}, 7, G_CommMode == 1 || G_CommMode == 2);
    m.EnableAt(kMP, 1);
    m.Grey(32874, boardClass != 0);
    m.Grey(32948);
    for (int p : {4, 6, 3, 8})
        m.GreyAt(kMP, p);
    m.Grey(32954);
    m.GreyAt({kSettings}, 9), m.GreyAt({kSettings}, 12);
}

// Layouts 1 to 8 of table F.
constexpr UINT kL1 = 32861, kL2w = 32889, kL2o = 32879, kL3 = 32848, kL4 = 32860, kL5 = 32847, kL6 = 32862,
               kL7 = 32916, kL8 = 32915;

// Table F, the layout commands of families 8, 9 and 11 by the layouts that hold the module.
void OlderFamilyLayoutStates(MenuOps& m, const MenuFacts& f) {
    const tmodule& mod = *f.module;
    const int fam = f.family;
    const bool inUse = G_LinkInUse[f.link] == 1;
    // Layout 2 has two commands: for families 9 and 11, kL2w depends on a 16:9 output, while
    // family 8 has it greyed.
    const bool wide = mod.B_OutputAspect[0].x == 16 && mod.B_OutputAspect[0].y == 9;
    const auto grey = [&](std::initializer_list<UINT> ids) {
        for (UINT id : ids)
            m.Grey(id);
    };
    const auto enable = [&](std::initializer_list<UINT> ids) {
        for (UINT id : ids)
            m.Enable(id);
    };
    const auto wideOnly = [&] { m.Enable(kL2w, wide); };
    const auto layout7 = [&](bool checked) {
        m.Grey(kL7, G_IsSystem_agi != 0);
        m.Check(kL7, checked);
    };
    const bool split = mod.I_IsSplitScreenLayout() == 1, router = mod.I_IsVgaRouterLayout() == 1;
    const bool full = mod.I_IsFullScreenLayout() == 1, briefing = mod.I_IsBriefingLayout() == 1;
    const tmodule* first = FirstFoundOf(f.link);
    const bool dual = fam == 9 && first && first->I_IsDualMonitor() == 1;
    // A module in full screen without a router or full-screen layout keeps only kL1 and kL2o among
    // the common layouts. The early return keeps the layout cases below from changing that.
    if (mod.B_FullScreen[0] == 1 && !router && !full) {
        enable({kL1, kL2o});
        if (fam == 8) grey({kL2w, kL3, kL4});
        if (fam == 9) grey({kL5, kL3, kL4, kL8}), wideOnly();
        if (fam == 11) grey({kL5, kL3, kL4}), wideOnly();
        m.Uncheck(kL4);
        return;
    }
    // Several cases can hold at once, and they run in this order, so later ones win. A split
    // layout greys kL1, kL2o and kL6, but a link in use enables them again.
    if (split || full || briefing || (fam == 11 && router) || dual || inUse) {
        if (split || (fam == 11 && router)) {
            grey({kL1, kL2o, kL2w, kL3, kL4, kL6});
            if (fam == 9) grey({kL8, kL7});
            if (fam == 11) grey({kL5});
        }
        if (full) {
            grey({kL1, kL2o, kL2w, kL3, kL6});
            if (fam == 9) grey({kL8, kL7});
            if (fam == 11) grey({kL5});
            m.Enable(kL4), m.Check(kL4);
        }
        if (briefing) {
            grey({kL5, kL1, kL2o, kL2w, kL3});
            if (fam == 8) m.Enable(kL4);
            if (fam == 9) grey({kL4, kL8, kL7});
            if (fam == 11) grey({kL4});
        }
        if (dual) grey({kL5, kL1, kL2o, kL2w, kL3, kL4, kL6, kL7}), m.Enable(kL8);
        if (inUse) {
            grey({kL5, kL2w, kL3, kL4, kL8});
            enable({kL1, kL2o, kL6});
            layout7(true);
        }
        return;
    }
    enable({kL1, kL2o, kL3, kL4, kL6});
    if (fam == 11) m.Enable(kL5);
    if (fam == 8)
        m.Grey(kL2w);
    else
        wideOnly();
    // Reached only when no special layout holds the module, so the marks left by an earlier layout
    // are cleared.
    m.Uncheck(kL4);
    layout7(false);
}

// Table F, the rows for families 8, 9 and 11 as a whole.
void OlderFamilyLayoutRules(MenuOps& m, const MenuFacts& f) {
    m.Grey(32871, !(G_CommMode == 1 || G_CommMode == 2));
    m.Grey(kL5), m.GreyAt({kSettings}, kSystemParameter);
    if (f.family == 9 && G_ProductMode != 2 && G_ProductMode != 3 && G_FoundCount[f.link] == 2 &&
        f.layoutValue == 0)
        m.Enable(kL8);
    OlderFamilyLayoutStates(m, f);
    m.EnableAt({kSettings}, 2);
}

// Table G.
int ClosingRules(MenuOps& m, const MenuFacts& f) {
    const tmodule& mod = *f.module;
    const int link = G_V.G_nCom;
    // allRUV starts true and survives only if each valid module found is family 13. Two such
    // modules return 1; one family 15 module among them returns 0. An empty list would leave it
    // true, hence the count test in the return.
    bool anyFull = false, allRUV = true;
    for (int k = 0; k < G_FoundCount[link] && k < kModuleIDs; ++k) {
        const int id = G_FoundID[link][k];
        if (id < 0 || id >= kModuleIDs) continue;
        const tmodule& x = G_Module[link][id];
        // One module on the link with a full-screen, router or split layout is enough to grey
        // 32916 for all.
        anyFull = anyFull || x.B_FullScreen[0] == 1 || x.I_IsVgaRouterLayout() == 1 ||
                  x.I_IsSplitScreenLayout() == 1 || x.I_IsFullScreenLayout() == 1;
        allRUV = allRUV && (G_Module[link][id].I_Style & 0x7F) == 13;
    }
    m.Grey(32916, anyFull);
    m.Enable(33043, mod.BoardVariant == 1 && f.fw < 0x20051101);
    const int group0 = GroupOf(mod, 0);
    const int sidGroup = GroupOf(*f.current, G_V.G_nSID);
    if (GroupFlag(G_GroupFullScreen, group0) && G_LinkInUse[f.link] == 1) {
        for (int p : {0, 1, 2, 4, 6, 8, 10, 12})
            m.GreyAt(kSL, p);
        if (AnyMemberOnCurrentLink(
                sidGroup, [](const tmodule& x, int) { return x.I_Style == 17 && x.B_FullScreen[0] == 1; }))
            m.GreyAt(kGP, 4), m.GreyAt(kGP, 13);
    }
    m.Grey(32915);
    if (AnyMemberOnCurrentLink(sidGroup, [](const tmodule& x, int) { return x.I_Style == 17; }))
        m.Grey(33094);
    if (GroupFlag(G_GroupLayoutFullScreen, group0) || GroupFlag(G_GroupFullScreen, group0))
        m.Grey(33113), m.GreyAt(kGP, 15);
    // The default text is set on every refresh, because the branch below may have renamed both
    // commands to "HD-SDI" for another module.
    m.Rename(33076, "Color graphic card"), m.Grey(33076);
    m.Rename(33094, "Color graphic card"), m.Grey(33094);
    if (f.family == 15 && f.fw >= 0x20090818 && mod.B_OutputMode[0] == 12) {
        m.Rename(33076, "HD-SDI"), m.Rename(33094, "HD-SDI");
        if ((mod.B_OutputTiming[0] & 0x1F) == 0) m.Check(33076);
    }
    if (AnyMemberOnCurrentLink(sidGroup, [](const tmodule& x, int) { return x.I_Style == 20; }))
        m.GreyAt(kSP, 10);
    bool withoutAutoParameter = false;
    // Looks up each member on its own link. A single member that is not type 17 with
    // AudioStateBit7 set greys position 21, even if NewerFamilyRules had enabled it for the
    // selected module.
    ForEachGroupMember(sidGroup, [&](int memberLink, int id, int) {
        const tmodule& x = G_Module[memberLink][id];
        withoutAutoParameter = withoutAutoParameter || x.I_Style != 17 || x.AudioStateBit7 != 1;
    });
    if (withoutAutoParameter) m.GreyAt(kGP, 21);
    // Runs last among the menu changes, so that simulation overrides the communication rules for
    // these entries.
    if (G_SimulationMode != 0) m.Grey(32871), m.GreyAt({kSettings}, 7);
    return allRUV && G_FoundCount[link] > 0 ? 1 : 0;
}

// Table H, the RUV-8001.
void RUV8001Rules(MenuOps& m, const MenuFacts& f) {
    const tmodule& mod = *f.module;
    m.Enable(33232, f.fw >= 0x20080220);
    if (MasterIsSerialHost(f.link)) m.Grey(33069);
    const int st = mod.B_SubType;
    // Other subtypes stop here and keep the states set by EveryModuleRules, apart from 33202 and
    // the two commands above.
    if (st != 0 && st != 1 && st != 3) {
        m.Enable(33202);
        return;
    }
    m.Enable(32871);
    // The newer and older family rules do not run for this type, so the positions are set here in
    // full. Some loops grey a whole range from which single entries are then enabled again, such
    // as position 4 of the module parameters, so the order matters.
    for (int p : {2, 4, 9, 10, 12})
        m.GreyAt({kSettings}, p);
    for (int p : {18, 20, 21})
        m.EnableAt({kSettings}, p);
    for (int p : {0, 1, 2, 4, 6, 8, 10, 12, 14})
        m.GreyAt(kSL, p);
    m.GreyAt(kMain, kSpecialLayout);
    for (int p : {2, 4, 5})
        m.GreyAt(kHelpMenu, p);
    m.EnableAt(kHelpMenu, 7), m.EnableAt(kHelpMenu, 9);
    for (int p : {5, 7, 10})
        m.GreyAt(kSP, p);
    m.EnableAt(kGP, 0), m.GreyAt(kGP, 2);
    // The label entries depend on the top image having its label on.
    if (TopLabelOn(mod, f.sid))
        m.EnableAt(kGP, 3);
    else
        m.Grey(33061);
    for (int p : {4, 5, 6, 11})
        m.EnableAt(kGP, p);
    m.GreyAt(kGP, 7), m.GreyAt(kGP, 8);
    for (int p = 13; p <= 18; ++p)
        m.GreyAt(kGP, p);
    m.Grey(17), m.Grey(33174);
    for (int p = 0; p <= 4; ++p)
        m.GreyAt(kMP, p);
    m.EnableAt(kMP, 4);
    m.GreyAt(kMPTiming, 2), m.GreyAt(kGPTiming, 2);
    m.EnableAt(kGP, 14);
    m.Grey(33076), m.Grey(33094), m.Enable(33151), m.Enable(33152);
    m.Uncheck(33152), m.Uncheck(33086);
    if ((mod.B_OutputTiming[f.sid] & 12) == 12) m.Check(33152);
    if ((mod.B_OutputTiming[f.sid] & 0x1F) == 8) m.Check(33086);
    for (int p : {6, 8, 12, 14, 17, 19, 20, 22, 24, 26, 27})
        m.GreyAt(kMP, p);
    m.EnableAt(kMP, 16);
    m.EnableAt({kSettings}, kGroupParameter), m.EnableAt({kSettings}, kSystemParameter);
    // Position 18 becomes a plain entry with the shorter text. Command 33214 and the on entry
    // 33212 are checked together, and 33213 is checked when the lock is off.
    if (f.fw >= 0x20080501) {
        m.Enable(33214), m.GreyAt(kMP, 19);
        m.ReplaceAt(kGP, 18, 17, "Frame Lock");
        m.Rename(33214, "Frame Lock");
        const bool on = mod.B_FullScreenFrameLock[f.sid] == 1;
        m.Check(33212, on), m.Check(33214, on), m.Check(33213, !on);
    }
    m.Enable(33202);
}

} // namespace

MenuFacts MenuFactsOf(int link, int id, int subID) {
    MenuFacts f;
    f.link = link, f.id = id, f.sid = std::clamp(subID, 0, kOutputs - 1);
    f.module = &G_Module[link][id];
    // f.module is the module asked for and f.current the one selected in G_V. Link and ID fall
    // back separately to the arguments when out of range, so f.current points at a table record
    // even with nothing selected, as long as the arguments themselves are in range.
    const int cl = G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots ? G_V.G_nCom : link;
    const int cid = G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs ? G_V.G_nID : id;
    f.current = &G_Module[cl][cid];
    // The type keeps bit 7 and the family drops it, so 0x8F is type 143 of family 15.
    f.type = f.module->I_Style;
    f.family = f.type & 0x7F;
    G_ZOLNet[link].GetBIOSver(id, &f.fw);
    G_ZOLNet[link].GetMBDBIOSver(id, &f.fw2);
    G_ZOLNet[link].GetMBABIOSver(id, &f.fw3);
    return f;
}

// The order of the calls is part of the rules: general states first, then those of the family,
// then the closing ones, each able to override the one before. The caller's allRUV comes back
// unchanged when the refresh ends early or the type is 20; otherwise ClosingRules works it out
// anew.
int ProductModeZeroRules(MenuOps& m, const MenuFacts& f, int allRUV) {
    if (!EveryModuleRules(m, f)) return allRUV;
    if (f.type == 20) {
        RUV8001Rules(m, f);
        return allRUV;
    }
    bool inputHD = false;
    NewerFamilyRules(m, f, &inputHD);
    const bool older = f.family == 8 || f.family == 9 || f.family == 11;
    // 255 is compared as a type because its family would read as 127. It gets the older family
    // rules but not their layout rules.
    if (older || f.type == 255)
        OlderFamilyRules(m, f);
    else
        ModernTypeRules(m, f, inputHD);
    if (older) OlderFamilyLayoutRules(m, f);
    return ClosingRules(m, f);
}
