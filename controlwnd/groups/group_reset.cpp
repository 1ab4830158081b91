// Settings > Group Parameter > Group Reset: every module of the current group initialised again,
// and the canvas, labels and tables brought back into step with them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/output_mode_rules.h"
#include "controlwnd/system_walks.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_file_load.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/text_group_number.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/label_font.h"
#include "moduledb/module_probe.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/safe_area_payload.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

namespace {

constexpr DWORD kGroupDetectDate = 0x20090731;

// Carries one link's reset through its steps. g and gOut can differ, so a step must pick its list
// with care: the survey and the detection state use outMembers, while timing, member resets,
// waiting and labels use members. Both lists are built from link, g and gOut, which therefore have
// to stay declared before them.
struct ResetRun {
    W_ControlWnd& wnd;
    int link;
    int g;    // the current group
    int gOut; // the group of the current output
    CZOL_Net& net;
    D_Option* panel;
    // Tells a flag raised by this reset from one that was already 1 when it began; EndReset clears
    // only the first kind.
    bool keptByReset = false; // step 5 set m_KeepModuleResolution
    // The members of g and of gOut on this link: a member of another link is no module of this one.
    std::vector<tgroupmember> members = MembersOnLink(g, link), outMembers = MembersOnLink(gOut, link);
};

template <class F> void Each(const std::vector<tgroupmember>& list, F visit) {
    for (size_t k = 0; k < list.size(); ++k)
        visit(static_cast<int>(k), list[k]);
}

// The entry's id is looked up on the run's link, not on a link of its own, so e has to come from
// one of the run's two lists.
tmodule& ModuleOf(const ResetRun& r, const tgroupmember& e) {
    return G_Module[r.link][e.id];
}

void Select(const ResetRun& r, int id, int sid) {
    if (!r.panel) return;
    r.panel->SelectLinkModule(r.link, id);
    r.panel->SelectSubID(sid, 1);
}

// The early ends and the last step: not busy, the panel refreshed.
void EndReset(ResetRun& r) {
    if (r.keptByReset) r.wnd.m_KeepModuleResolution = 0;
    r.wnd.m_bPanelLocked = 0;
    if (r.panel) r.panel->RefreshPanel();
}

bool OldGroup(const ResetRun& r, const std::vector<tgroupmember>& list) {
    bool old = false;
    Each(list, [&](int, const tgroupmember& e) {
        // One member of family 14 or below is enough. The top bit is masked off first, so 0x8E
        // counts as 14 and makes the group old. An empty list gives false.
        if ((ModuleOf(r, e).I_Style & 0x7F) <= 14) old = true;
    });
    return old;
}

struct FullScreenMember {
    int id = -1, sid = 0, image = 0;
};

// 3. The last member whose first output shows an image full screen, family 13 leaving it.
FullScreenMember SurveyFullScreen(const ResetRun& r) {
    // An id of -1 means that no full-screen member was found. A later member overwrites an earlier
    // one.
    FullScreenMember fs;
    Each(r.outMembers, [&](int, const tgroupmember& e) {
        tmodule& m = ModuleOf(r, e);
        const int type = m.I_Style, family = type & 0x7F;
        if (family != 13 && family != 15 && type != 17 && type != 18) return;
        for (int i = 0; i < std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput); ++i) {
            // The first image marked full screen ends the search in this member, but the number
            // remembered is B_FullScreenImage[0], not i.
            if (!m.B_Image[0][i].I_IsFullScreen) continue;
            fs.id = e.id, fs.sid = e.sid, fs.image = m.B_FullScreenImage[0];
            if (family == 13)
                if (W_ImageWnd* w = G_pImageWnd[r.link][e.id][0][i]) w->OnFullScreen();
            break;
        }
    });
    return fs;
}

void SetModeOrWarn(const ResetRun& r, const tgroupmember& e) {
    // A refused mode is only reported; the caller goes on to the next member.
    if (!r.net.ZOL_Setmode(e.id, OutputModeCodeOf(ModuleOf(r, e), e.sid), 0))
        MessageBox(&r.wnd, "Initialing Module Error", "Error", MB_ICONEXCLAMATION);
}

// 4. The output timing of an old group.
void ResendTiming(const ResetRun& r) {
    if (r.members.empty()) return;
    const tgroupmember& first = r.members.front();
    const tmodule& fm = ModuleOf(r, first);
    const int ft = fm.I_Style;
    // The first member alone decides whether one group command can stand for many: it must be type
    // 17, type 19 or a family 15 with a late enough BIOS, and both the broadcast setting and
    // TextCommandsReachGroup must allow it.
    const bool broadcast =
        (ft == 17 || ft == 19 || ((ft & 0x7F) == 15 && ResetBiosOf(r.link, first.id) >= 0x20060501u)) &&
        G_UseBroadcastLoadFile != 0 && TextCommandsReachGroup(r.g);
    if (broadcast) {
        bool any17 = false;
        Each(r.members, [&](int, const tgroupmember& e) { any17 |= ModuleOf(r, e).I_Style == 17; });
        // The mode is the low byte of the first member's code, so 0x0112 is sent as 0x12. One
        // type-17 member anywhere in the list turns the last argument from 0 into 17.
        r.net.RUV_SetMode(r.g, static_cast<unsigned char>(OutputModeCodeOf(fm, first.sid) & 0xFF),
                          any17 ? 17 : 0);
    }
    Each(r.members, [&](int, const tgroupmember& e) {
        const int t = ModuleOf(r, e).I_Style;
        // These members were covered by the group command; the rest, such as type 18, still need
        // one of their own.
        if (broadcast && ((t & 0x7F) == 15 || t == 17 || t == 19)) return;
        SetModeOrWarn(r, e);
    });
}

// 5. The detection state. False when the group command was refused (the reset ends).
bool ResendDetection(ResetRun& r) {
    const int count = static_cast<int>(r.outMembers.size());
    // An empty list counts as success, and leaving here is what makes the call to back() below
    // valid.
    if (count == 0) return true;
    const int master = G_MasterID[r.link];
    const int last = r.outMembers.back().id;
    tmodule& lm = G_Module[r.link][last];
    // The last member's byte is the pattern for the group, so it is read before anything is
    // changed.
    const BYTE saved = lm.BrennicOptions();
    // Stricter than DetectCapable, since the BIOS must also reach kGroupDetectDate. Members that
    // fail are left out of the sends in the master branch.
    auto eligible = [&](int id) {
        return DetectCapable(r.link, id) && ResetBiosOf(r.link, id) >= kGroupDetectDate;
    };
    if (EligibleDetectMaster(r.link)) {
        // With the flag already at 1 the resolution is to be kept, so detection is switched off on
        // the eligible members and no group command follows.
        if (r.wnd.m_KeepModuleResolution == 1) {
            for (int k = count - 1; k >= 0; --k) {
                const tgroupmember& e = r.outMembers[k];
                if (!eligible(e.id)) continue;
                tmodule& m = ModuleOf(r, e);
                m.BrennicOptions() |= 0x20;
                r.net.RUV_ANY(e.id, 24, m.B_ExtOutput, 0);
            }
            return true;
        }
        // Holds one byte per list position, so the list may not be longer than kMaxGroupMembers.
        BYTE before[kMaxGroupMembers] = {};
        for (int k = 0; k < count; ++k)
            before[k] = ModuleOf(r, r.outMembers[k]).BrennicOptions();
        bool all17 = true;
        // Starts at the member before the last, because the last one is the source of the bit.
        // With a single member the loop does not run.
        for (int k = count - 2; k >= 0; --k) {
            const tgroupmember& e = r.outMembers[k];
            tmodule& m = ModuleOf(r, e);
            if (m.I_Style != 17) all17 = false;
            if (!eligible(e.id)) continue;
            // Only bit 0x20 is taken over: a member at 0x05 with saved at 0x21 becomes 0x25.
            m.BrennicOptions() = static_cast<BYTE>((m.BrennicOptions() & ~0x20) | (saved & 0x20));
            r.net.RUV_ANY(e.id, 24, m.B_ExtOutput, 0);
        }
        // In a mixed group, or under a master of another type, the commands already sent to the
        // members have to do, and the reset goes on.
        if (!all17 || G_Module[r.link][master].I_Style != 17) return true;
        BYTE payload[2] = {lm.B_GroupIndex[0], saved};
        if (r.net.RUV_ANY(master, 26, payload, 0)) return true;
        // Each member gets back the byte it had, not the last member's.
        Each(r.outMembers, [&](int k, const tgroupmember& e) {
            if (DetectCapable(r.link, e.id)) ModuleOf(r, e).BrennicOptions() = before[k];
        });
        ShowDetectFailure(r.link, master, last, true);
        return false;
    }
    // Without an eligible master each member is sent its own stored settings, unchanged. Type 18
    // has them in another byte and takes command 13, unless sub-type bit 0x80 is set.
    Each(r.outMembers, [&](int, const tgroupmember& e) {
        tmodule& m = ModuleOf(r, e);
        if (DetectCapable(r.link, e.id))
            r.net.RUV_ANY(e.id, 24, m.B_ExtOutput, 0);
        else if (m.I_Style == 18 && !(m.B_SubType & 0x80))
            r.net.RUV_ANY(e.id, 13, &m.B_OutputModeOption, 0);
    });
    // Detection is off on the last member, so its resolution is kept: step 6 reads no group file,
    // ResetMember uses each member's own mode code, and the output-mode pass is left out.
    // keptByReset lets EndReset undo this.
    if (DetectCapable(r.link, last) && (lm.BrennicOptions() & 0x20) && r.wnd.m_KeepModuleResolution == 0) {
        r.wnd.m_KeepModuleResolution = 1;
        r.keptByReset = true;
    }
    return true;
}

// 8. One member by its type.
void ResetMember(const ResetRun& r, const tgroupmember& e, bool old, bool detectGroup) {
    W_ControlWnd& w = r.wnd;
    tmodule& m = ModuleOf(r, e);
    const int type = m.I_Style, family = type & 0x7F, id = e.id, sid = e.sid;
    const DWORD date = ResetBiosOf(r.link, id);
    const int ownCode = OutputModeCodeOf(m, sid);
    const BYTE outGroup = m.B_GroupIndex[sid];
    // While the flag is 0 the mode comes from the group's latest entry, or is 2 for a group number
    // of 128 or more. With the flag set it is the member's own code.
    const int groupCode =
        w.m_KeepModuleResolution == 0 ? (outGroup < 128 ? w.m_GroupLatestMode[outGroup][1] : 2) : ownCode;
    if (type == 19) {
        // Up to this BIOS a type-19 output is handled only when it maps to itself in B_TEQInNSid;
        // another one is left before the panel selection moves.
        if (date <= 0x20080101u && m.B_TEQInNSid[sid] != sid) return;
        Select(r, id, sid);
        if (r.panel) r.panel->DisablePanel();
        if (old)
            w.OnModuleReset();
        else
            w.GroupResetMember(r.link, id, sid, 1);
        return;
    }
    // OnModuleReset takes no module argument, so the panel selection has to be on this member
    // before it is called.
    Select(r, id, sid);
    if (r.panel) r.panel->DisablePanel();
    ShowWaitCursor();
    // A failed upload is only traced and the member is reset all the same. The trace shows the id
    // counted from 1, so id 4 appears as 5.
    if (!UploadModuleSys(r.link, id, sid, kModuleSysUploadMirror)) {
        char line[80];
        std::snprintf(line, sizeof line, "Group Reset: Module.sys of ID %d not uploaded", id + 1);
        TraceDataEx(0, line, 0, nullptr, 0);
    }
    if (old) {
        w.OnModuleReset();
        return;
    }
    const int g = G_CurGroup.current;
    // The first matching branch wins, so the order matters. With option bit 0 set and sub-type bit
    // 0x80 clear, type 18 has its presets refitted and GroupResetMember is not called.
    if (type == 18 && (m.B_OutputModeOption & 1) && !(m.B_SubType & 0x80)) {
        w.RefitOstrellPresets(id, 0, 0, 0);
        w.ShowGroupWindows(g);
    } else if (type == 18) {
        w.GroupResetMember(r.link, id, sid, 0);
        if (!(m.B_SubType & 0x80)) {
            w.RefitOstrellPresets(id, 0, 1, ownCode & 0xFF);
            w.ShowGroupWindows(g);
        }
    } else if (detectGroup && family == 15) {
        // detectGroup is true when any member of the group can detect, so a family-15 member takes
        // this path on account of its neighbours, ahead of the BIOS test below.
        w.RetrieveResolution2(id, 0, 3, groupCode);
    } else if (family == 15 && date >= 0x20070628u && (m.ModuleOptionBits() & 0x40)) {
        w.GroupResetMember(r.link, id, sid, 0);
    } else if (type == 17 && (DetectCapable(r.link, id) || detectGroup)) {
        // With the flag at 0 the group's mode is retrieved directly. Otherwise the member is first
        // shown again as it is, then retrieved with the low byte of its own code.
        if (w.m_KeepModuleResolution == 0) {
            w.RetrieveResolution(id, 0, 3, groupCode, 0);
        } else {
            w.GroupResetMember(r.link, id, sid, 1);
            w.RetrieveResolution(id, 0, 3, ownCode & 0xFF, 0);
        }
        w.ShowGroupWindows(g);
    } else {
        w.GroupResetMember(r.link, id, sid, 1);
    }
}

// 13. The wait for the group once it reloads.
void WaitForGroup(const ResetRun& r) {
    if (G_SimulationMode != 0) return;
    int zol = -1, teq = -1, largest = -1;
    std::vector<int> ostrells;
    Each(r.members, [&](int, const tgroupmember& e) {
        const int type = ModuleOf(r, e).I_Style;
        if (type == 17 || type == 18) {
            // Type 18 takes part in the comparison but never becomes zol. With type 17 of sub-type
            // 2, type 18 of 5 and type 17 of 3, in that order, largest ends at 5 and zol stays on
            // the first. On a tie the later member wins.
            if (e.subType >= largest) {
                largest = e.subType;
                if (type == 17) zol = e.id;
            }
        }
        if (type == 19) teq = e.id;
        if (type == 18) ostrells.push_back(e.id);
    });
    // Run between probes so that open image windows are drawn again during a long wait. Type 19 is
    // skipped, as are images that are not open or have no live window.
    auto repaint = [&r] {
        Each(r.members, [&](int, const tgroupmember& e) {
            const tmodule& m = ModuleOf(r, e);
            if (m.I_Style == 19) return;
            for (int i = 0; i < std::clamp<int>(m.B_ImageCount[e.sid], 0, kImagesPerOutput); ++i) {
                W_ImageWnd* w = G_pImageWnd[r.link][e.id][e.sid][i];
                if (!w || !w->GetSafeHwnd() || m.B_Image[e.sid][i].I_IsOpen != 1) continue;
                w->Redraw();
                w->UpdateWindow();
                w->InvalidateRect(nullptr, TRUE);
            }
        });
    };
    if (zol >= 0) {
        // Type 17 is waited for ahead of types 19 and 18. The pauses alone add up to 80 times 500
        // ms, or 40 seconds, and the loop ends early once the link goes offline.
        for (int round = 0; round < 80 && r.net.IsOnline(); ++round) {
            unsigned char kind = 0;
            // An answer is not enough: its low seven bits must equal the stored sub-type,
            // otherwise the round counts as failed.
            if (ProbeZOL8000Module(r.net, zol, &kind, 1500) &&
                (kind & 0x7F) == G_Module[r.link][zol].B_SubType) {
                Sleep(1000);
                return;
            }
            repaint();
            Sleep(500);
        }
        return;
    }
    if (teq >= 0) {
        if (ProbeWait(r.link, teq, 20, 50, 1, false)) Sleep(1000);
        return;
    }
    if (!ostrells.empty()) {
        for (const int id : ostrells) {
            // Sub-type bit 0x40 selects the longer timeout. Each type-18 member is waited for in
            // turn, with a further second after each success.
            const int timeout = (G_Module[r.link][id].B_SubType & 0x40) ? 2000 : 50;
            if (ProbeWait(r.link, id, 3, timeout, 2, false)) Sleep(1000);
        }
        return;
    }
    // With none of the three types in the group there is nothing to probe, so a fixed pause stands
    // in.
    Sleep(1500);
}

// A default label name for an 8-bit label of image j of output sid with characters outside 0x20-0x7E;
// false when none is due. A type-17 bitmap label (label-mode bit 1) keeps its 16-bit text.
bool DefaultLabelName(const tmodule& m, int sid, int j, char* out, size_t size) {
    const timage& im = m.B_Image[sid][j];
    const int family = m.I_Style & 0x7F, mode = im.I_Flags;
    const bool typeFree = m.I_Style == 17 && !(mode & 2);
    const bool familyFree = family == 15 && (mode == 0 || mode == 1);
    if (!typeFree && !familyFree) return false;
    // One byte longer than the 32 copied, so that a label filling all of them still ends in a
    // zero.
    char label[33] = {};
    std::memcpy(label, im.I_LabelText, 32);
    if (!HasNonPrintable(label)) return false;
    if (typeFree) {
        // These sub-types number every image, so j = 3 gives "Computer 4". On the others two
        // images share a number: j = 2 gives "Computer 2" and j = 3 gives "Video 2".
        const int st = m.B_SubType;
        if (st == 0 || st == 1 || st == 8)
            std::snprintf(out, size, "Computer %d", j + 1);
        else
            std::snprintf(out, size, j % 2 == 0 ? "Computer %d" : "Video %d", j / 2 + 1);
        return true;
    }
    std::snprintf(out, size, "Image %d", j / 2 + 1);
    return true;
}

// 14. Labels, clocks and safe areas per member.
void ResendLabels(const ResetRun& r) {
    W_ControlWnd& w = r.wnd;
    Each(r.members, [&](int, const tgroupmember& e) {
        tmodule& m = ModuleOf(r, e);
        const int type = m.I_Style, family = type & 0x7F, id = e.id, sid = e.sid;
        const DWORD date = ResetBiosOf(r.link, id);
        if (family == 15 || family == 16 || type == 17) {
            for (int j = 0; j < std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput); ++j) {
                timage& im = m.B_Image[sid][j];
                // Family 15 depends on its BIOS alone. The other types also need the keep flag at
                // 0, so a kept resolution sends their labels down the text path.
                const bool bmp = IsBitmapLabel(m, im) &&
                                 (family == 15 ? date > 0x20060101u
                                               : w.m_KeepModuleResolution == 0 && date >= 0x20080204u);
                if (bmp) {
                    // Auto test replaces only the low four bits: size 0x53 at step 2 becomes 0x52.
                    if (w.m_IsAutoTest)
                        im.I_LabelSize = (im.I_LabelSize & ~0x0F) | (w.m_LabelTestStep & 0x0F);
                    if (r.panel) r.panel->SendBmpLabel(r.link, id, sid, j);
                    continue;
                }
                char name[32] = {};
                if (!DefaultLabelName(m, sid, j, name, sizeof name)) continue;
                // Cleared first because the copy below brings no terminating zero and would leave
                // the tail of a longer old label.
                std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
                std::memcpy(im.I_LabelText, name, std::strlen(name));
                if (W_ImageWnd* iw = G_pImageWnd[r.link][id][sid][j]) iw->RefreshLabelPlacement(0);
            }
            if (G_ProductMode == 2) ReadBackActiveAreas(r.link, id);
        }
        if (family == 15) {
            // Bit 0 of the clock flags does not count here, so a value of 0x01 goes on to the
            // branch that moves the clock window.
            if (date > 0x20060101u && (m.B_Clock[sid].ClockFlags & 0xFE)) {
                if (r.panel) r.panel->ApplyLabelFont(r.link, id, sid);
            } else if (W_ClockWnd* c = G_pClockWnd[r.link][id][sid]) {
                const RECT& rc = m.B_CanvasRect[sid];
                const BYTE zero[3] = {0, 0, 0};
                // The position is the canvas size less its odd pixels and the margin: a width of
                // 800 with 1 odd pixel and a margin of 4 gives 795.
                c->Reposition(rc.right - rc.left - m.B_CanvasOddWidth[sid] - G_HorzMargin,
                              rc.bottom - rc.top - m.B_CanvasOddHeight[sid] - G_VertMargin, 1, 0, zero);
            }
        }
        if (type == 20 && date < 0x20080411u) {
            const timage& first = m.B_Image[sid][0];
            BYTE area[12];
            SafeAreaPayload(first.I_CropKey, area);
            r.net.RUV_SetSafeArea(id, 0, 0, 0, static_cast<unsigned char>(first.I_SafeArea.I_Show43),
                                  static_cast<unsigned char>(sid), area);
        }
    });
}

// The probes after an output-setting command: up to 20 until the kind matches.
bool AwaitType17(const ResetRun& r, int id) {
    // Gives up after 20 probes or once the link is offline. In simulation any answer is accepted,
    // as the sub-type is then not compared.
    for (int probe = 0; probe < 20 && r.net.IsOnline(); ++probe) {
        unsigned char kind = 0;
        if (ProbeZOL8000Module(r.net, id, &kind, 1500) &&
            (G_SimulationMode != 0 || (kind & 0x7F) == G_Module[r.link][id].B_SubType))
            return true;
        Sleep(500);
    }
    return false;
}

// 15. The output-mode pass.
int OutputModeVerdict(const ResetRun& r) {
    // 0 means a command per member, 1 one text command for the group, 2 nothing to send. Some
    // types end the walk at once and others only set the value, so member order counts: family 15
    // sets 2, and a type 18 after it still returns 1. An empty list gives 1.
    int verdict = 1;
    for (const tgroupmember& e : r.members) {
        const int type = ModuleOf(r, e).I_Style;
        const DWORD date = ResetBiosOf(r.link, e.id);
        if (type == 17) {
            if (date < 0x20080305u) return 0;
            if (date <= 0x20100505u) return 1;
            verdict = 2;
        } else if ((type & 0x7F) == 15) {
            verdict = 2;
        } else if (type == 18) {
            return 1;
        } else if (type != 19 && type != 20) {
            return 0;
        }
    }
    return verdict;
}

void OutputModePass(const ResetRun& r) {
    const int verdict = OutputModeVerdict(r);
    if (verdict == 0) {
        // Every member gets its command; each type-17 member is awaited after its own.
        Each(r.members, [&](int, const tgroupmember& e) {
            tmodule& m = ModuleOf(r, e);
            const int type = m.I_Style, family = type & 0x7F, id = e.id, sid = e.sid;
            const DWORD date = ResetBiosOf(r.link, id);
            if (type == 19 && date < 0x20080101u && m.B_TEQInNSid[sid] == sid) {
                // The mask test is part of the loop condition, so the walk stops at the first gap:
                // a mask of 101 in binary handles sub id 0 and never reaches 2.
                for (int i = 0; i < std::min<int>(m.B_SubIdCount, kOutputs) && (m.B_SubIdMask >> i & 1);
                     ++i) {
                    if (m.B_GroupIndex[i] != r.g) continue;
                    const int n = m.B_TEQInNSid[i];
                    if (n >= kOutputs) continue;
                    const auto& meter = G_pTEQMeterWnd[r.link][id][n][0];
                    r.net.RUV_ANY(id, 1, &m.B_OutputTiming[n], meter ? meter->m_PresetHeader[141] : 0);
                }
            } else if (((family == 15 || family == 16) && date > 0x20051130u) || type == 17) {
                // A type-17 member is awaited before the next member gets its command. A timeout
                // is not treated as an error.
                r.net.RUV_ANY(id, 1, &m.B_OutputTiming[sid], static_cast<unsigned char>(sid));
                if (type == 17) AwaitType17(r, id);
            }
        });
        return;
    }
    if (verdict != 1) return;
    // The current selection supplies the timing, clamped so that a selection of -1 reads entry 0
    // instead of lying outside the table.
    const tmodule& cur = G_Module[r.link][std::clamp(G_V.G_nID, 0, kModuleIDs - 1)];
    const int low = cur.B_OutputTiming[std::clamp(G_V.G_nSID, 0, kOutputs - 1)] & 0x0F;
    const int number = G_CurGroup.current + 1;
    char text[30] = {};
    // The number fills two digits in the command: group index 4 with low = 8 gives "zm 050000
    // 255". A third digit would shift the fields after it. For other low values nothing is sent,
    // yet the wait below still runs.
    if (number > 99) {
        TraceDataEx(0, "Group Reset: group number above 99, zm not sent", 0, nullptr, 0);
    } else if (low == 8 || low == 12) {
        std::snprintf(text, sizeof text, low == 8 ? "zm %.2d0000 255" : "zm %.2d0000 252", number);
        r.net.RUV_ASCIICOMM(text, static_cast<int>(std::strlen(text)));
    }
    // The first type-17 member that answers as expected ends the wait for the whole group; the
    // next one is tried only when its probes run out.
    for (const tgroupmember& e : r.members) {
        if (ModuleOf(r, e).I_Style != 17) continue;
        if (!r.net.IsOnline()) break;
        if (AwaitType17(r, e.id)) break;
    }
}

// 16. The clocks of the group.
void RaiseGroupClocks(const ResetRun& r) {
    HideClocksBeforeCurrentInFullScreen();
    RaiseGroupClockWindows(r.link, r.g);
}

// 17. The remembered full-screen member of an old group.
void FinishOldGroup(const ResetRun& r, const FullScreenMember& fs) {
    if (fs.id < 0) return;
    tmodule& m = G_Module[r.link][fs.id];
    const int type = m.I_Style, family = type & 0x7F;
    // The remembered image number comes from module data, so it is checked before it indexes the
    // window table.
    W_ImageWnd* w =
        fs.image >= 0 && fs.image < kImagesPerOutput ? G_pImageWnd[r.link][fs.id][0][fs.image] : nullptr;
    if (family == 13 || family == 14 || type == 18) {
        r.net.RUV_CloseAllOSD(fs.id, 1, 0);
        if (w) w->OnFullScreen();
        if (family == 13 || type == 18) {
            const int code = OutputModeCodeOf(m, 0);
            const bool option =
                fs.image >= 0 && fs.image < kImagesPerOutput && m.B_Image[0][fs.image].I_Use7114;
            // The on-screen displays stay only for a full-screen output with the gate set and a
            // code other than 0, 11 and 16, or with I_Use7114 set. A gate of 1 with code 11 and no
            // option closes them a second time.
            const bool keep =
                m.B_FullScreen[0] &&
                ((m.I_FullScreenOSDGate != 0 && code != 0 && code != 11 && code != 16) || option);
            if (!keep) r.net.RUV_CloseAllOSD(fs.id, 1, 0);
        }
    }
    if (w) w->BringWindowToTop();
}

} // namespace

void W_ControlWnd::OnGroupReset() {
    // Copied at the start because selecting members during the reset can move G_V.
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    if (G_IsSystem_agi != 1 || G_LinkInUse[link] != 1) {
        GroupResetOnLink(link);
        return;
    }
    // Each link resets its own members through its own link object; the current link goes last.
    std::vector<int> links = GroupMemberLinks(G_CurGroup.current);
    // Adds the links of the output's group that are not listed yet, so that no link is reset
    // twice.
    for (int l : GroupMemberLinks(GroupOfCurrentOutput()))
        if (std::find(links.begin(), links.end(), l) == links.end()) links.push_back(l);
    links.erase(
        std::remove_if(links.begin(), links.end(), [&](int l) { return l == link || G_LinkInUse[l] != 1; }),
        links.end());
    // For current link 2 and members on links 1, 2 and 3 the order becomes 1, 3, 2, which leaves
    // the selection on the current link where possible.
    links.push_back(link);
    for (int l : links)
        GroupResetOnLink(l);
    // The selection the reset started from, when a member of another link took it over.
    if (m_pOption && G_V.G_nCom != link) {
        m_pOption->SelectLinkModule(link, id);
        m_pOption->SelectSubID(sid, 1);
    }
}

// Runs the numbered steps for one link. From the panel lock onwards each way out has to pass
// through EndReset, or the panel stays locked.
void W_ControlWnd::GroupResetOnLink(int link) {
    ResetRun r{*this, link, G_CurGroup.current, GroupOfCurrentOutput(), G_ZOLNet[link], m_pOption};
    // 1.
    if (r.panel) r.panel->DisablePanel();
    m_bPanelLocked = 1;
    ShowWaitCursor();
    // 2.
    if (G_IsSystem_agi != 1 || G_LinkInUse[link] != 1) {
        for (int n = 0; n < std::clamp(G_FoundCount[link], 0, kModuleIDs); ++n)
            OnModuleReset();
        EndReset(r);
        return;
    }
    // 3.
    const bool old = OldGroup(r, r.outMembers);
    const FullScreenMember fs = SurveyFullScreen(r);
    // 4.
    if (old) ResendTiming(r);
    ResendTEQLabelsMeters();
    // 5.
    if (!ResendDetection(r)) {
        EndReset(r);
        return;
    }
    // 6.
    if (m_KeepModuleResolution == 0 && !ReadGroupLatest(1, r.gOut, G_GroupHeader, G_GroupMember)) {
        MessageBox(this, "Retrieve resolution failure!!", "Error", MB_ICONHAND);
        EndReset(r);
        return;
    }
    // 7.
    bool detectGroup = false;
    Each(r.members, [&](int, const tgroupmember& e) { detectGroup |= DetectCapable(link, e.id); });
    // 8.
    ShowWaitCursor();
    for (const tgroupmember& e : r.members)
        ResetMember(r, e, old, detectGroup);
    // 9, 17.
    if (old) {
        // An old group ends here, without the file load, the wait, the labels and the output-mode
        // pass.
        FinishOldGroup(r, fs);
        EndReset(r);
        return;
    }
    // 10.
    if (fs.id >= 0) Select(r, fs.id, fs.sid);
    // 11.
    Each(r.members, [&](int, const tgroupmember& e) {
        tmodule& m = ModuleOf(r, e);
        if ((m.I_Style & 0x7F) == 15 && ResetBiosOf(link, e.id) >= 0x20080114u &&
            m.B_FullScreenFrameLock[e.sid] == 1)
            r.net.RUV_ANY(e.id, 21, &m.B_FullScreenFrameLock[e.sid], 0);
    });
    // 12.
    if (!m_IsAutoTest && r.gOut < kMaxGroups) {
        // Has to precede WaitForGroup, which waits for the modules to answer again after the load.
        LoadFileInGroup(link, r.gOut, "Latest", 1);
    }
    // 13.
    ShowWaitCursor();
    WaitForGroup(r);
    // 14.
    ShowWaitCursor();
    ResendLabels(r);
    // 15.
    if (m_KeepModuleResolution == 0) OutputModePass(r);
    // 16.
    m_LabelTestStep = static_cast<BYTE>(m_LabelTestStep >= 4 ? 0 : m_LabelTestStep + 1);
    RaiseGroupClocks(r);
    EndReset(r);
}
