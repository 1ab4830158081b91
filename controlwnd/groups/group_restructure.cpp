// Settings > System Parameter > Return Group Index to Default (33032) and One Module Per Group (33206):
// the link's group table rebuilt, then the detection settings sent again, the resolutions read back
// and the canvas left on group 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/group_restructure.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/transfer_progress.h"
#include "moduledb/module_probe.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

namespace {

constexpr int kRestructureCaption = 5; // "Delete System.agi And Refresh Module.sys !!"
constexpr DWORD kGroupDetectDate = 0x20090731;
constexpr DWORD kCascadeInDate = 0x20110425;
constexpr DWORD kTEQPerOutputDate = 0x20080101;
constexpr int kDefaultModeCode = 2;  // 1024x768@60Hz
constexpr int kDefaultModeIndex = 0; // its place in the output mode list, the first

// The stored count is capped at kMaxGroups so that loops over the groups stay inside the per-group
// tables.
int Groups() {
    return std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
}

// Checks only that the entry's numbers fit the module tables. It does not ask whether the module
// was found or is online.
bool HasModule(const tgroupmember& e) {
    return e.id < kModuleIDs && e.sid < kOutputs;
}

// Each member with a module, the run on its own link.
template <class F> void ForEachMember(const trestructure& r, F visit) {
    for (int g = 0; g < Groups(); ++g)
        for (int k = 0; k < MemberCountOf(g); ++k)
            if (HasModule(G_GroupMember[g][k])) {
                // Scoped to one entry, so that r.Module, r.Bios and r.Net inside the visitor refer
                // to the member's own link and not to the link the run started on.
                tmemberlink on(r, G_GroupMember[g][k]);
                visit(g, G_GroupMember[g][k]);
            }
}

// A member of another link than the current one (the group detection commands go to the current
// link's master).
bool Foreign(const trestructure& r, const tgroupmember& e) {
    return r.MemberLink(e) != r.home;
}

// -1 means that nothing was found on the link; callers must test for it before using the result as
// an index.
int LastFound(int link) {
    const int n = std::clamp(G_FoundCount[link], 0, kModuleIDs);
    return n > 0 ? G_FoundID[link][n - 1] : -1;
}

// Bit 0x20 of the option byte is inverted: set means detection is off, clear means it is on.
bool DetectionOn(const trestructure& r, int id) {
    return DetectCapable(r.link, id) && !(r.Module(id).BrennicOptions() & 0x20);
}

// Sends what the table holds at this moment, so callers change the option byte first and call this
// afterwards.
void SendDetectBlock(const trestructure& r, int id) {
    r.Net().RUV_ANY(id, 24, r.Module(id).B_ExtOutput, 0);
}

// Up to 20 probes until the ZOL-8000 answers with its own kind, 500 ms after each that does not end it.
void AwaitZOL8000(const trestructure& r, int id, int timeout) {
    // Gives up silently after the last probe, so callers get no sign of a timeout. The pauses
    // alone can add up to 20 x 500 ms = 10 s, on top of the probe timeouts.
    for (int probe = 0; probe < 20 && r.Net().IsOnline(); ++probe) {
        unsigned char kind = 0;
        // In simulation any answer ends the wait. Otherwise the low seven bits of the answer must
        // match the subtype in the table.
        if (ProbeZOL8000Module(r.Net(), id, &kind, timeout) &&
            (G_SimulationMode != 0 || (kind & 0x7F) == r.Module(id).B_SubType))
            return;
        Sleep(500);
    }
}

// The members whose output timings are compared (step 4.6).
bool TimingCompared(const trestructure& r, int id) {
    // Families 15 and 16 are matched without the top bit and need a date strictly later than
    // theirs. Types 17 to 20 are matched on the whole value, and the dates of 18 and 20 are
    // inclusive.
    const int type = r.Module(id).I_Style, family = type & 0x7F;
    const DWORD date = r.Bios(id);
    return ((family == 15 || family == 16) && date > 0x20051130u) || type == 17 ||
           (type == 18 && date >= 0x20080212u) || type == 19 || (type == 20 && date >= 0x20080501u);
}

// Carries the findings of SurveyResolutions over the table rebuild to AdjustAfterRebuild. The
// defaults mean "nothing to correct", which is what a run without old groups passes on.
struct tsurvey {
    bool detectInUse = false;
    bool timingsEqual = true;
    bool resetResolution = false;
    BYTE savedOptions[kLinkSlots][kModuleIDs] = {};
};

void EndWithPanel(W_ControlWnd& w) {
    if (w.m_pOption) w.m_pOption->RefreshPanel();
}

// 4. Resolutions and timings before anything changes; false when the operator said No.
bool SurveyResolutions(trestructure& r, tsurvey& s) {
    W_ControlWnd& w = r.wnd;
    const int last = LastFound(r.link);
    s.detectInUse = last >= 0 && DetectionOn(r, last);
    tgroupheader header = G_GroupHeader;
    // Fills m_GroupLatestMode, where the code below takes column 0 as a module ID and column 1 as
    // a mode code. The header is passed as a local copy.
    if (!w.ReadGroupLatest(0, 0, header, G_GroupMember)) {
        w.CloseProgress();
        MessageBox(&w, "Retrieve resolution failure!!", "Error", MB_ICONHAND);
        return false;
    }
    std::string detectedName;
    int detectedCode = kDefaultModeCode;
    for (int g = 0; g < Groups(); ++g) {
        // The first group whose entry names the last found module decides the detected mode. If
        // none does, the code stays 2 and the name stays empty.
        if (w.m_GroupLatestMode[g][0] != last) continue;
        detectedCode = w.m_GroupLatestMode[g][1];
        const int index = std::max(OutputModeIndexOfCode(detectedCode), 0);
        // The bracket closes the one opened by "( \"Yes\" : " in the question further down.
        detectedName = G_ResolutionName[G_ModeNameIndex[index]] + ")";
        break;
    }
    ForEachMember(r, [&](int, const tgroupmember& e) {
        const tmodule& m = r.Module(e.id);
        // Counts member entries, not modules: a module with two outputs in the table adds two.
        if (!DetectCapable(r.link, e.id)) ++r.nonDetect;
        if (m.I_Style == 17 && r.Bios(e.id) >= kCascadeInDate && m.HDCPDetection()) ++r.cascadeIn;
        // Must be saved before the next step sets bit 0x20, since a No to the questions puts these
        // bytes back.
        s.savedOptions[r.link][e.id] = m.BrennicOptions();
    });
    // When capable and other modules are mixed, detection is switched off on the capable ones. The
    // option byte belongs to the module and not to an output, so it is sent once, for the entry
    // with output 0.
    if (r.nonDetect > 0)
        ForEachMember(r, [&](int, const tgroupmember& e) {
            if (!DetectCapable(r.link, e.id) || e.sid != 0) return;
            r.Module(e.id).BrennicOptions() |= 0x20;
            SendDetectBlock(r, e.id);
        });
    // 4.6.
    const int cur = G_CurGroup.current;
    // Without a usable first member in the current group there is no reference, and timingsEqual
    // stays true.
    if (cur < kMaxGroups && MemberCountOf(cur) > 0 && HasModule(G_GroupMember[cur][0])) {
        const tgroupmember& first = G_GroupMember[cur][0];
        // Only bits 2 and 3 are compared: timings 0x0D and 0x0E both give 0x0C and count as equal,
        // while 0x05 gives 0x04 and differs.
        const int reference = G_Module[r.MemberLink(first)][first.id].B_OutputTiming[first.sid] & 0x0C;
        ForEachMember(r, [&](int, const tgroupmember& e) {
            if (TimingCompared(r, e.id) && (r.Module(e.id).B_OutputTiming[e.sid] & 0x0C) != reference)
                s.timingsEqual = false;
        });
    }
    // 4.7.
    const tmodule& current = r.Module(std::clamp(G_V.G_nID, 0, kModuleIDs - 1));
    const int reference = current.B_OutputMode[std::clamp(G_V.G_nSID, 0, kOutputs - 1)];
    bool differ = false;
    ForEachMember(
        r, [&](int, const tgroupmember& e) { differ |= r.Module(e.id).B_OutputMode[e.sid] != reference; });
    // With equal modes the operator is not asked, and resetResolution stays false, so the rebuild
    // leaves the modes alone.
    if (!differ) return true;
    const std::string head = "The Resolution of each ID is differently!! \n Are you continuing?( \"Yes\" : ";
    auto ask = [&](const std::string& tail) {
        return MessageBox(&w, head + tail, "WARNING", MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    };
    const std::string a = "Set default Resolution 1024x768@60Hz VESA)", b = "Set Resolution " + detectedName;
    bool yes;
    // Detection off on the last found module asks about the default mode, detection on asks about
    // the detected one, and a mixed set asks both. In the mixed case a No to the first question
    // skips the second and counts as No.
    if (!s.detectInUse)
        yes = ask(a);
    else if (r.nonDetect > 0)
        yes = ask(a) && ask(b);
    else
        yes = ask(b);
    if (!yes) {
        // No changes nothing: the detection bytes go back as they were.
        if (r.nonDetect > 0)
            ForEachMember(r, [&](int, const tgroupmember& e) {
                if (!DetectCapable(r.link, e.id) || e.sid != 0) return;
                r.Module(e.id).BrennicOptions() = s.savedOptions[r.link][e.id];
                SendDetectBlock(r, e.id);
            });
        w.CloseProgress();
        return false;
    }
    s.resetResolution = true;
    // This is a mode code such as 2, not an index into the mode list, for which kDefaultModeIndex
    // is used.
    r.chosenMode = s.detectInUse ? detectedCode : kDefaultModeCode;
    return true;
}

// 13. Adjustments after the rebuild of Return Group Index to Default.
void AdjustAfterRebuild(trestructure& r, tsurvey& s) {
    W_ControlWnd& w = r.wnd;
    const int last = LastFound(r.link);
    // The last found module serves as the model: its bit 0x20 is copied to the capable modules
    // found before it, and the loop stops one short so that the model itself is not rewritten.
    if (!r.detectWalked && last >= 0) {
        const BYTE bit = r.Module(last).BrennicOptions() & 0x20;
        for (int f = 0; f < std::clamp(G_FoundCount[r.link], 0, kModuleIDs) - 1; ++f) {
            const int id = G_FoundID[r.link][f];
            if (id < 0 || id >= kModuleIDs || !DetectCapable(r.link, id)) continue;
            BYTE& options = r.Module(id).BrennicOptions();
            // Replaces bit 0x20 and keeps the others: with bit 0, 0x23 becomes 0x03; with bit
            // 0x20, 0x03 becomes 0x23.
            options = static_cast<BYTE>((options & ~0x20) | bit);
            // Only a cleared bit, meaning detection on, is sent to the module. It also cancels the
            // resolution reset agreed to in the survey.
            if (bit == 0) {
                SendDetectBlock(r, id);
                s.resetResolution = false;
            }
        }
    }
    // Read after the rebuild, which has set the current group to 0, so the timing step below works
    // on the new group 1 and not on the group that was current during the survey.
    const int cur = G_CurGroup.current;
    if (!s.timingsEqual) {
        MessageBox(&w,
                   "The Output timing of each ID is differently!! \n Set Output Timing to Default \"VESA\"",
                   "WARNING", MB_OK | MB_ICONEXCLAMATION);
        ForEachMember(r, [&](int g, const tgroupmember& e) {
            if (g != cur || !TimingCompared(r, e.id)) return;
            BYTE& timing = r.Module(e.id).B_OutputTiming[e.sid];
            // Clears bits 0, 1 and 4, then sets bits 2 and 3, the pair compared in the survey:
            // 0xB3 becomes 0xA0 and then 0xAC.
            timing = static_cast<BYTE>((timing & 0xEC) | 0x0C);
        });
        // The command has a two-digit group field counted from 1: cur 0 gives "zm 010000 252", and
        // cur 98 gives 99, the last number that fits.
        if (cur + 1 > 99) {
            TraceDataEx(0, "Group restructuring: group number above 99, zm not sent", 0, nullptr, 0);
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "zm %.2d0000 252", cur + 1);
            r.Net().RUV_ASCIICOMM(text, static_cast<int>(std::strlen(text)));
        }
        // The type 17 members of the group are waited for after the command, so that the following
        // steps do not reach them before they answer again.
        ForEachMember(r, [&](int g, const tgroupmember& e) {
            if (g == cur && r.Module(e.id).I_Style == 17) AwaitZOL8000(r, e.id, 1500);
        });
    }
    if (!s.resetResolution) return;
    if (G_pControlProgress) {
        G_pControlProgress->SetStatusText("Setting default resolution 1024x768@60Hz!!");
        G_pControlProgress->SetFileText("");
    }
    if (G_LinkInUse[r.link] != 1) return;
    // The output mode index each group is initialised at.
    int modes[kMaxGroups];
    std::fill(std::begin(modes), std::end(modes), kDefaultModeIndex);
    const int linkClass = LinkBoardClass(r.link);
    // The first member's mode of each group has to be remembered here, because the next loop sets
    // the members' output modes to 0. Groups without a usable first member keep the default index.
    if (linkClass == 2 || linkClass == 3) {
        for (int g = 0; g < Groups(); ++g)
            if (MemberCountOf(g) > 0 && HasModule(G_GroupMember[g][0]))
                modes[g] = G_Module[r.MemberLink(G_GroupMember[g][0])][G_GroupMember[g][0].id]
                               .B_OutputMode[G_GroupMember[g][0].sid];
        ForEachMember(r, [&](int, const tgroupmember& e) {
            tmodule& m = r.Module(e.id);
            // Type 18 with the top subtype bit clear and option bit 0 set keeps its own mode.
            // ReadBackGroups uses the same test to refit its presets.
            if (!(m.I_Style == 18 && !(m.B_SubType & 0x80) && (m.B_OutputModeOption & 1)))
                m.B_OutputMode[e.sid] = 0;
        });
    } else {
        for (int f = 0; f < std::clamp(G_FoundCount[r.link], 0, kModuleIDs); ++f) {
            const int id = G_FoundID[r.link][f];
            if (id < 0 || id >= kModuleIDs) continue;
            tmodule& m = r.Module(id);
            // The mask picks the outputs that exist: with a count of 3 and a mask of 0x05, outputs
            // 0 and 2 are set and 1 is left alone.
            for (int s2 = 0; s2 < std::min<int>(m.B_SubIdCount, kOutputs); ++s2)
                if (m.B_SubIdMask >> s2 & 1) m.B_OutputMode[s2] = 0;
        }
    }
    // InitGroupModules gets a mode but no group, so the current group and the combo are moved
    // first. The loop leaves the last group current; SelectGroupOne sets it back at the end of the
    // run.
    for (int g = 0; g < Groups(); ++g) {
        G_CurGroup.current = static_cast<BYTE>(g);
        if (w.m_pOption && w.m_pOption->GroupCombo()) w.m_pOption->GroupCombo()->SetCurSel(g);
        w.InitGroupModules(modes[g]);
        Sleep(2000);
    }
}

// 14. The detection settings of each group; false after a refused group command (the run ends).
bool ResendGroupDetection(trestructure& r) {
    const int master = G_MasterID[r.link];
    // A master that cannot take the group command is not a failure: the step is skipped and the
    // run goes on.
    if (!EligibleDetectMaster(r.link)) return true;
    for (int g = 0; g < Groups(); ++g) {
        const int count = MemberCountOf(g);
        if (count == 0 || !HasModule(G_GroupMember[g][count - 1])) continue;
        const int last = G_GroupMember[g][count - 1].id;
        // The last member's option byte is the model for the group. Its detection bit goes to the
        // members before it, and the whole byte goes to the master in the group command.
        const BYTE kept = r.Module(last).BrennicOptions();
        BYTE before[kMaxGroupMembers] = {};
        bool all17 = true;
        for (int k = count - 2; k >= 0; --k) {
            const tgroupmember& e = G_GroupMember[g][k];
            if (!HasModule(e) || Foreign(r, e)) continue;
            tmodule& m = r.Module(e.id);
            // Saved ahead of the capability and date tests, because the restoring loop below does
            // not look at the date and would otherwise write back a 0 for an older module.
            before[k] = m.BrennicOptions();
            if (m.I_Style != 17) all17 = false;
            if (!DetectCapable(r.link, e.id) || r.Bios(e.id) < kGroupDetectDate) continue;
            m.BrennicOptions() = static_cast<BYTE>((m.BrennicOptions() & ~0x20) | (kept & 0x20));
            SendDetectBlock(r, e.id);
        }
        // A group with a home-link member of another type before its last one gets no group
        // command, though its capable members have been sent their blocks by now. With one module
        // per group, the command also needs detection to be on.
        if (!all17 || (r.onePerGroup && !DetectionOn(r, last))) continue;
        BYTE payload[2] = {static_cast<BYTE>(g), kept};
        // A non-zero result means that the master took the command; 0 leads to the restore and the
        // message below.
        if (r.Net().RUV_ANY(master, 26, payload, 0)) continue;
        // Each member gets back the byte it had.
        for (int k = 0; k < count - 1; ++k) {
            const tgroupmember& e = G_GroupMember[g][k];
            if (HasModule(e) && !Foreign(r, e) && DetectCapable(r.link, e.id))
                r.Module(e.id).BrennicOptions() = before[k];
        }
        // The caller returns at once on false, so the progress window must be closed and the panel
        // refreshed here.
        r.wnd.CloseProgress();
        ShowDetectFailure(r.link, master, last, false);
        EndWithPanel(r.wnd);
        return false;
    }
    return true;
}

// Tests the last member on its own link, and is false for an empty group. Callers can therefore
// index the last member after a true result without checking the count again.
bool LastIsGroupDetect(const trestructure& r, int g) {
    const int count = MemberCountOf(g);
    if (count == 0 || !HasModule(G_GroupMember[g][count - 1])) return false;
    tmemberlink on(r, G_GroupMember[g][count - 1]);
    const int last = G_GroupMember[g][count - 1].id;
    return DetectCapable(r.link, last) && r.Bios(last) >= kGroupDetectDate;
}

// 16. Each group shown and its resolutions read back.
void ReadBackGroups(trestructure& r) {
    W_ControlWnd& w = r.wnd;
    D_Option* panel = w.m_pOption;
    for (int g = 0; g < Groups(); ++g) {
        if (panel) panel->SelectGroup(g);
        if (!r.onePerGroup) TraceDataEx(0, "6", 0, nullptr, 0);
        for (int k = 0; k < MemberCountOf(g); ++k) {
            const tgroupmember e = G_GroupMember[g][k];
            if (!HasModule(e)) continue;
            tmemberlink on(r, e);
            if (panel) {
                panel->SelectLinkModule(r.link, e.id);
                panel->SelectSubID(e.sid, 1);
            }
            const tmodule& m = r.Module(e.id);
            if (m.I_Style == 18 && !(m.B_SubType & 0x80) && (m.B_OutputModeOption & 1)) {
                ShowWaitCursor();
                w.RefitOstrellPresets(e.id, 0, 0, 0);
            } else if (DetectCapable(r.link, e.id) && (!r.onePerGroup || DetectionOn(r, e.id))) {
                ShowWaitCursor();
                // Group indexes from 128 up, such as the 255 used for "none", fall back to group 0
                // so that the mode table is not read with them.
                const int group = m.B_GroupIndex[e.sid] < 128 ? m.B_GroupIndex[e.sid] : 0;
                w.RetrieveResolution(e.id, 0, 3, w.m_GroupLatestMode[group][1], 0);
            }
        }
        // When everything goes to group 1, "Latest" is loaded group by group inside the loop. With
        // one module per group it is loaded once after the loop, with -1 in place of a group
        // number.
        if (!r.onePerGroup && LastIsGroupDetect(r, g)) {
            tmemberlink on(r, G_GroupMember[g][MemberCountOf(g) - 1]);
            char name[] = "Latest";
            r.Net().RUV_LoadFile(g, name, 1);
            AwaitZOL8000(r, G_GroupMember[g][MemberCountOf(g) - 1].id, 3000);
        }
        w.ShowGroupWindows(g);
    }
    if (!r.onePerGroup) return;
    // Checked first so that the load is not sent when no group ends in a detecting module. After
    // the single load each such group's last module is waited for in turn.
    bool any = false;
    for (int g = 0; g < Groups(); ++g)
        any |= LastIsGroupDetect(r, g);
    if (!any) return;
    char name[] = "Latest";
    r.Net().RUV_LoadFile(-1, name, 1);
    for (int g = 0; g < Groups(); ++g)
        if (LastIsGroupDetect(r, g)) AwaitZOL8000(r, G_GroupMember[g][MemberCountOf(g) - 1].id, 1500);
}

// 17. The cascade-in bits of group 1 follow its first member.
void AlignCascadeIn(trestructure& r) {
    // cascadeIn was counted in the survey, from members that already had the bit on. When it
    // equals r.walked there is nothing to align.
    if (r.cascadeIn == r.walked || MemberCountOf(0) == 0 || !HasModule(G_GroupMember[0][0])) return;
    // Read inside a lambda so that the first member's link is released before the loop below sets
    // the link for each member.
    const bool on = [&] {
        tmemberlink first(r, G_GroupMember[0][0]);
        return r.Module(G_GroupMember[0][0].id).HDCPDetection();
    }();
    for (int k = 0; k < MemberCountOf(0); ++k) {
        const tgroupmember& e = G_GroupMember[0][k];
        if (!HasModule(e)) continue;
        tmemberlink own(r, e);
        tmodule& m = r.Module(e.id);
        // Members whose bit already agrees are skipped, so no block is sent to a module that would
        // not change.
        if (m.I_Style != 17 || r.Bios(e.id) < kCascadeInDate || m.HDCPDetection() == on) continue;
        m.SetHDCPDetection(on);
        SendDetectBlock(r, e.id);
    }
}

// Bit 0 of the clock flags is required in each case. A type 17 module of style 'z' also needs both
// its own and its mainboard BIOS to be later than 0x20070514, while subtypes 0x40 and 0x41 need no
// date.
bool ClockShown(const trestructure& r, int id, int sid) {
    const tmodule& m = r.Module(id);
    const int type = m.I_Style, family = type & 0x7F;
    if (!(m.B_Clock[sid].ClockFlags & 1)) return false;
    return family == 15 || family == 16 ||
           (type == 17 && m.MBStyle == 'z' && r.Bios(id) > 0x20070514u &&
            G_ZOLNet[r.link].m_MBDBIOSver[id] > 0x20070514u) ||
           (type == 17 && (m.B_SubType == 0x40 || m.B_SubType == 0x41));
}

// 19. Every group but group 1 leaves the canvas.
void HideOtherGroups(const trestructure& r) {
    ForEachMember(r, [&](int g, const tgroupmember& e) {
        if (g == 0) return;
        const tmodule& m = r.Module(e.id);
        if (m.I_Style == 19) {
            const bool older = r.Bios(e.id) < kTEQPerOutputDate;
            // On older modules the meters belong to the sub-unit named in B_TEQInNSid. With the
            // values 0, 0, 2, 2, the entries for 1 and 3 are passed over and 0 and 2 hide the
            // windows.
            if (older && m.B_TEQInNSid[e.sid] != e.sid) return;
            for (auto& meter : G_pTEQMeterWnd[r.link][e.id][e.sid])
                if (meter) meter->ShowWindow(false);
            return;
        }
        for (int i = 0; i < std::clamp<int>(m.B_ImageCount[e.sid], 0, kImagesPerOutput); ++i)
            if (W_ImageWnd* iw = G_pImageWnd[r.link][e.id][e.sid][i]) iw->ShowWindow(SW_HIDE);
        if (ClockShown(r, e.id, e.sid))
            if (W_ClockWnd* c = G_pClockWnd[r.link][e.id][e.sid]) c->ShowWindow(SW_HIDE);
    });
}

// 20.
void SelectGroupOne(const trestructure& r) {
    D_Option* panel = r.wnd.m_pOption;
    // Set before the panel test, so that group 1 is current even when there is no option panel.
    G_CurGroup.current = 0;
    if (!panel) return;
    panel->SelectGroup(0);
    if (MemberCountOf(0) > 0 && HasModule(G_GroupMember[0][0])) {
        panel->SelectLinkModule(r.MemberLink(G_GroupMember[0][0]), G_GroupMember[0][0].id);
        panel->SelectSubID(G_GroupMember[0][0].sid, 1);
    }
    if (!r.onePerGroup && MemberCountOf(0) > 0 && G_GroupFullScreen[0]) {
        for (int k = 0; k < MemberCountOf(0); ++k) {
            const tgroupmember& e = G_GroupMember[0][k];
            if (!HasModule(e)) continue;
            tmemberlink on(r, e);
            // The first full-screen member found becomes the selected module; later ones are not
            // looked at.
            if (r.Module(e.id).B_FullScreen[e.sid]) {
                panel->SelectLinkModule(r.link, e.id);
                break;
            }
        }
        for (int i = 0; i < std::min<int>(G_GroupNameLen[0] & 0x7F, kGroupNameSize); ++i) {
            // Undoes the packing of CascadeSeries: 0x13 is module 3, output 1. The cast to BYTE
            // matters, because a negative char would be shifted with its sign and give a wrong
            // output.
            const int id = static_cast<BYTE>(G_GroupName[0][i]) & 0x0F,
                      sid = static_cast<BYTE>(G_GroupName[0][i]) >> 4;
            // The series is walked only up to the current module, so clocks of the entries after
            // it are not touched.
            if (id == G_V.G_nID) break;
            const tmodule& m = r.Module(id);
            if ((m.I_Style & 0x7F) == 15 && G_ZOLNet[r.link].m_MBDBIOSver[id] > 0x20071222u &&
                m.B_ClockHide && sid < kOutputs)
                if (W_ClockWnd* c = G_pClockWnd[r.link][id][sid]) c->ShowWindow(SW_HIDE);
        }
    }
    panel->RefreshPanel();
}

// The current link and every other online link that members of the table are on, in link order.
void RunLinks(trestructure& r) {
    bool in[kLinkSlots] = {};
    // The starting link takes part even if it is offline or no member is on it; other links must
    // be online.
    in[r.home] = true;
    for (int g = 0; g < Groups(); ++g)
        for (int k = 0; k < MemberCountOf(g); ++k) {
            const int l = r.MemberLink(G_GroupMember[g][k]);
            if (HasModule(G_GroupMember[g][k]) && G_ZOLNet[l].IsOnline()) in[l] = true;
        }
    // Ascending order is kept in r.links, and NewMemberEntries numbers the new members or groups
    // in that order. Slot 0 is not a link.
    for (int l = 1; l < kLinkSlots; ++l)
        if (in[l]) r.links[r.linkCount++] = l;
}

void Restructure(W_ControlWnd& w, bool onePerGroup) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return;
    // 1.
    const char* confirm =
        onePerGroup ? "This action will set one module per group! Are you sure you want to proceed"
                    : "This action will remove all Group index information. All Modules will belong "
                      "to Group 1!";
    if (MessageBox(&w, confirm, "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    // 2.
    if (onePerGroup && w.m_pOption) w.m_pOption->DisablePanel();
    trestructure r{w, link, onePerGroup};
    // Stays fixed as the starting link, while r.link follows the member being worked on.
    r.home = link;
    // The links and the old group indexes must be taken before RebuildGroupTable, which resets the
    // member table and writes new indexes. RenameLayoutFiles later needs the old index to
    // recognise a file's suffix.
    RunLinks(r);
    for (int k = 0; k < r.linkCount; ++k)
        for (int id = 0; id < kModuleIDs; ++id)
            std::memcpy(r.oldGroup[r.links[k]][id], G_Module[r.links[k]][id].B_GroupIndex, kOutputs);
    if (MemberCountOf(0) > 0 && HasModule(G_GroupMember[0][0]))
        r.firstMode = G_Module[r.MemberLink(G_GroupMember[0][0])][G_GroupMember[0][0].id]
                          .B_OutputMode[G_GroupMember[0][0].sid];
    if (!onePerGroup) ShowWaitCursor();
    D_Progress* progress = w.OpenProgress(kRestructureCaption, "");
    progress->ShowWindow(SW_SHOW);
    progress->BringWindowToTop();
    // 3.
    tsurvey s;
    // Read before the rebuild, which first clears both flags and would make an existing layout
    // look absent.
    const bool grouped = G_CurGroup.groupsInUse == 1 || G_IsSystem_agi == 1;
    if (grouped) {
        // 4.
        if (!onePerGroup && !SurveyResolutions(r, s)) return;
        // 5., 6.
        if (onePerGroup) ShowWaitCursor();
        ClearSoftwareInfImage(r);
        WalkOldGroups(r);
    }
    // 7. to 12.
    ShowWaitCursor();
    RebuildGroupTable(r);
    // 13.
    if (!onePerGroup) AdjustAfterRebuild(r, s);
    // 14.
    const int last = LastFound(link);
    // The resend runs for one module per group, or when the old groups were walked and the last
    // found module has detection on. Otherwise the condition ends early and the run continues.
    if ((onePerGroup || (r.detectWalked && last >= 0 && DetectionOn(r, last))) && !ResendGroupDetection(r))
        return;
    // 15.
    tgroupheader header = G_GroupHeader;
    // Read a second time because the group numbers have changed: ReadBackGroups looks up modes by
    // the new group index.
    if (!w.ReadGroupLatest(0, 0, header, G_GroupMember)) {
        w.CloseProgress();
        MessageBox(&w, "Retrieve resolution failure!!", "Error", MB_ICONHAND);
        EndWithPanel(w);
        return;
    }
    // 16., 17.
    ReadBackGroups(r);
    if (onePerGroup)
        Sleep(300);
    else
        AlignCascadeIn(r);
    // 18. to 20.
    w.CloseProgress();
    // ReadBackGroups has shown the windows of each group in turn, so the others have to be hidden
    // before group 1 is selected.
    HideOtherGroups(r);
    SelectGroupOne(r);
}

} // namespace

void W_ControlWnd::OnReturnGroupIndexToDefault() {
    Restructure(*this, false);
}

void W_ControlWnd::OnOneModulePerGroup() {
    Restructure(*this, true);
}
