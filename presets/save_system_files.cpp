// Save System Files to Flash: every group member, on its own link, stores System.agi, Module.sys,
// Software.inf and "Latest" in its flash; the group resolutions are then brought into line and the
// output resolutions read again.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/module_probe.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"

namespace {

// Walks the group table several times: to count, to stamp link data into the entries, to write and
// burn each counted member's files, and then to align resolutions and option bits. The last member
// of a group is the reference the others follow. Members whose link has no flash board are passed
// over through a FlashLink of 0. Records in G_Module are changed first and then sent with
// SendParameterBlock. The refit pass moves the panel's selection, so the starting link, module and
// sub-ID are kept and put back at the end; a failure in step 8 or 9 returns before that pass.
constexpr int kSaveCaption = 24; // "Update System Files to Flash!!"
constexpr DWORD kAutoResolutionFrom = 0x20090731;
// Firmware with exactly this value is left out, while kAutoResolutionFrom includes its own.
constexpr DWORD kOptionBit3After = 0x20110424;
constexpr int kSystemAgiBuffer = 10240;
constexpr int kLatestPolls = 20;

int Members(int g) {
    // Capped so that a loop cannot run past the group's row, whatever the header says.
    return std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
}

int Groups() {
    // Evaluated anew in each loop condition, because step 5 can lower the count.
    return std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
}

bool Valid(const tgroupmember& e) {
    return e.id < kModuleIDs && e.sid < kOutputs;
}

// A board that keeps its files in flash: its PC-connected module is of board class 2 or 3.
bool FlashBoard(int link) {
    if (link < 1 || link >= kLinkSlots) return false;
    const int pc = G_MasterID[link];
    if (pc < 0 || pc >= kModuleIDs) return false;
    const int board = G_ZOLNet[link].m_BoardClass[pc];
    return board == 2 || board == 3;
}

// The link of a member whose board keeps its files in flash, else 0.
int FlashLink(const tgroupmember& e) {
    const int link = GroupMemberLink(e);
    // Links start at 1, so 0 is free to mean "not usable".
    return Valid(e) && FlashBoard(link) ? link : 0;
}

// A member on a flash board; a TEQ-8000 module counts once, through its sub-ID 0 entry.
bool Counted(const tgroupmember& e) {
    const int link = FlashLink(e);
    // A TEQ-8000 listed with sub-IDs 0, 1 and 2 adds 1; listed without sub-ID 0 it adds nothing.
    return link != 0 && !(G_Module[link][e.id].I_Style == 19 && e.sid > 0);
}

bool IsType17Ext(int link, int id) {
    // No range check here: link and id must already be valid, as a non-zero FlashLink ensures.
    const tmodule& m = G_Module[link][id];
    return m.I_Style == 17 && m.B_GroupPerOutput == 1;
}

// A type-17 member with extension settings and firmware from 0x20090731: it follows its group's
// resolution.
bool IsAutoResolution(int link, int id) {
    return id >= 0 && id < kModuleIDs && IsType17Ext(link, id) &&
           G_ZOLNet[link].m_BIOSver[id] >= kAutoResolutionFrom;
}

void SendParameterBlock(int link, int id) {
    // Sends the block as it stands in the record, so callers change the options before the call.
    G_ZOLNet[link].RUV_ANY(id, 24, G_Module[link][id].B_ExtOutput, 0);
}

} // namespace

void W_ControlWnd::OnSaveSystemFilesToFlash() {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots) return;
    // Step 10 moves the selection from member to member; steps 12 and 14 return to these values.
    const int savedId = G_V.G_nID, savedSid = G_V.G_nSID;
    const int savedGroup = G_Module[link][savedId].B_GroupIndex[savedSid];
    // 1. Only boards that keep their files in flash; every member is written on its own link.
    if (!FlashBoard(link)) return;

    // 2., 3. The progress window over the counted members.
    int total = 0;
    for (int g = 0; g < Groups(); ++g)
        for (int k = 0; k < Members(g); ++k)
            total += Counted(G_GroupMember[g][k]);
    // The total uses the same Counted test as step 6, so the bar ends full; the groups dropped in
    // between are empty.
    D_Progress* progress = OpenProgress(kSaveCaption, "");
    if (progress->m_Progress) {
        progress->m_Progress->SetRange32(0, total);
        progress->m_Progress->SetPos(0);
    }
    progress->ShowWindow(SW_SHOW);
    progress->BringWindowToTop();

    // 4. Every entry names its member's own link and that link's address.
    for (int g = 0; g < Groups(); ++g)
        for (int k = 0; k < Members(g); ++k) {
            tgroupmember& e = G_GroupMember[g][k];
            const int own = GroupMemberLink(e);
            // An entry without a valid link keeps its old bytes.
            if (own < 1 || own >= kLinkSlots) continue;
            const DWORD ip = own < static_cast<int>(std::size(G_LinkIP)) ? G_LinkIP[own] : 0;
            e.length[0] = 0x00;
            e.length[1] = 0x0E;
            e.linkKind = (G_CommMode == 1 || G_CommMode == 2) ? 1 : 0;
            // Stored from 0: link 1 is written as 0.
            e.linkIndex = static_cast<BYTE>(own - 1);
            // High byte first: 0x01020304 is stored as 1, 2, 3, 4.
            for (int b = 0; b < 4; ++b)
                e.ip[b] = static_cast<BYTE>((ip >> (24 - 8 * b)) & 0xFF);
        }

    // 5. Trailing empty groups dropped.
    while (G_GroupHeader.groupCount > 0 && Members(G_GroupHeader.groupCount - 1) == 0) {
        if (m_pOption)
            m_pOption->RemoveLastGroup();
        else
            --G_GroupHeader.groupCount;
    }

    // 6. Every counted member's files, each burnt to flash, on its own link.
    int done = 0;
    for (int g = 0; g < Groups(); ++g)
        for (int k = 0; k < Members(g); ++k) {
            const tgroupmember e = G_GroupMember[g][k];
            if (!Counted(e)) continue;
            const int ml = FlashLink(e), id = e.id, sid = e.sid;
            CZOL_Net& net = G_ZOLNet[ml];
            const int type = G_Module[ml][id].I_Style;
            char idText[32];
            std::snprintf(idText, sizeof idText, " / ID:%d ", id + 1);
            SetProgressText("Update Module IP: " + G_LinkAddressText[ml] + idText +
                            " System Files to Flash!!");
            // A failed upload is only traced; the member's other files are still sent and burned.
            if (!UploadModuleSys(ml, id, sid, kModuleSysUpload)) {
                std::snprintf(idText, sizeof idText, "ID %d Module.sys not uploaded", id + 1);
                TraceDataEx(0, idText, 0, nullptr, 0);
            }
            std::vector<BYTE> image;
            const int built = BuildSystemAgiImage(ml, id, image);
            // Padded or cut to a fixed size, so the two length bytes exist even when the build
            // gave nothing.
            image.resize(kSystemAgiBuffer, 0);
            const bool little = type == 18 || type == 20;
            // The image starts with its own length, whose byte order depends on the type. Bytes
            // 0x34 0x12 mean 4660 for types 18 and 20; for the others they mean 13330, which the
            // next line cuts to 10240. A failed build gives length 0.
            int length = built > 0 ? (little ? image[0] | (image[1] << 8) : (image[0] << 8) | image[1]) : 0;
            length = std::min(length, kSystemAgiBuffer);
            char name[] = "System.agi";
            net.PLOX_ReadWriteFile(id, 0, name, reinterpret_cast<char*>(image.data()), &length,
                                   static_cast<unsigned char>(sid));
            std::string folder;
            GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), static_cast<BYTE>(sid),
                                &folder);
            if (std::ofstream out(folder + "System.agi", std::ios::binary | std::ios::trunc); out)
                out.write(reinterpret_cast<const char*>(image.data()), length);
            // "Latest" goes out before the burn, which comes last so that it follows all three
            // uploads.
            SaveLatestToModule(ml, id, sid);
            // A refused burn (-1) is as failed as an unanswered one (0).
            if (net.PLOX_WriteTempFileToFlash(id, 1, static_cast<unsigned char>(sid)) <= 0) {
                char text[64];
                std::snprintf(text, sizeof text, "ID %d Burn file to flash Error...", id + 1);
                MessageBox(this, text, "Error", MB_OK | MB_ICONHAND);
            }
            // Advances after a failed burn too, since the bar counts members handled and not
            // successes.
            if (progress->m_Progress) progress->m_Progress->SetPos(++done);
            progress->RedrawWindow();
        }

    // 7. The Halvard 4H/2H2U and Brennic modes stop here.
    auto end = [this] {
        CloseProgress();
        if (m_pOption) m_pOption->RefreshPanel();
    };
    if (G_ProductMode == 2 || G_ProductMode == 3) return end();

    // 8. Group resolution alignment: each member's record and command on its own link, the group's
    // command to the PC-connected module of its last member's link.
    for (int g = 0; g < Groups(); ++g) {
        const int members = Members(g);
        if (members == 0) continue;
        const tgroupmember& lastEntry = G_GroupMember[g][members - 1];
        const int lastLink = FlashLink(lastEntry);
        // Without a usable last member there is no reference, so the group is left as it is.
        if (lastLink == 0) continue;
        const int last = lastEntry.id, pc = G_MasterID[lastLink];
        const bool pcAuto = IsAutoResolution(lastLink, pc);
        bool allExt = true;
        for (int k = 0; k < members; ++k) {
            const tgroupmember& e = G_GroupMember[g][k];
            const int ml = FlashLink(e);
            // One member off a flash board, or not an extended type 17, sends the whole group to
            // the loop at the end of this step.
            allExt = allExt && ml != 0 && IsType17Ext(ml, e.id);
        }
        if (allExt && pcAuto) {
            const BYTE lastOptions = G_Module[lastLink][last].BrennicOptions();
            bool all17 = true;
            // Starts at the last but one, because the last member is the source of the bit.
            for (int k = members - 2; k >= 0; --k) {
                const tgroupmember& e = G_GroupMember[g][k];
                // Cannot be 0 here, as allExt has already required a flash link for each member;
                // hence no check before the lookup.
                const int ml = FlashLink(e);
                if (G_Module[ml][e.id].I_Style != 17) all17 = false;
                if (!IsAutoResolution(ml, e.id)) continue;
                BYTE& options = G_Module[ml][e.id].BrennicOptions();
                // Takes over bit 0x20 alone: options 0x11 with last options 0x2C become 0x31.
                options = static_cast<BYTE>((options & ~0x20) | (lastOptions & 0x20));
                SendParameterBlock(ml, e.id);
            }
            if (!all17 || G_Module[lastLink][pc].I_Style != 17) continue;
            BYTE resolution[2] = {static_cast<BYTE>(g), lastOptions};
            // A non-zero result is success and moves on to the next group; the rest of this block
            // is the failure path.
            if (G_ZOLNet[lastLink].RUV_ANY(pc, 26, resolution, 0)) continue;
            for (int k = 0; k < members; ++k) {
                const tgroupmember& e = G_GroupMember[g][k];
                const int ml = FlashLink(e);
                // On failure the whole options byte is copied, in the records only; no parameter
                // block is sent for it.
                if (IsType17Ext(ml, e.id)) G_Module[ml][e.id].BrennicOptions() = lastOptions;
            }
            WORD pcTag = 0, lastTag = 0;
            // The two tags choose the message: the hint to update System.agi by hand appears only
            // if the last member is another module and its tag differs.
            ReadSystemAgiTag(pc, 0, "System.agi", &pcTag, nullptr);
            ReadSystemAgiTag(last, 0, "System.agi", &lastTag, nullptr);
            CloseProgress();
            MessageBox(
                this,
                last == pc || pcTag == lastTag
                    ? "Detect Display Resolution failure!!"
                    : "Detect Display Resolution failure!!\nConfiguration had been changed. Please manually "
                      "update the configuration file(System.agi).",
                "Error", MB_OK | MB_ICONHAND);
            if (m_pOption) m_pOption->RefreshPanel();
            // Leaves the remaining groups and the later steps undone; the files burned in step 6
            // stay.
            return;
        }
        for (int k = members - 1; k >= 0; --k) {
            const tgroupmember& e = G_GroupMember[g][k];
            const int ml = FlashLink(e);
            if (ml == 0 || !IsAutoResolution(ml, e.id)) continue;
            // With this bit set, step 10 does not call RetrieveResolution for the member.
            G_Module[ml][e.id].BrennicOptions() |= 0x20;
            SendParameterBlock(ml, e.id);
        }
    }

    // 9. Each group's mode from its last member's "Latest".
    {
        auto header = std::make_unique<tgroupheader>(G_GroupHeader);
        // An array cannot be assigned or returned by make_unique as one object, hence the wrapper.
        // Inside this block its name hides the Members function.
        struct Members {
            tgroupmembers m;
        };
        auto members = std::make_unique<Members>();
        std::memcpy(members->m, G_GroupMember, sizeof(tgroupmembers));
        // Gets copies of the header and the members, so the call cannot alter the live tables
        // through these arguments.
        if (!ReadGroupLatest(0, 0, *header, members->m)) {
            CloseProgress();
            MessageBox(this, "Retrieve resolution failure!!", "Error", MB_OK | MB_ICONHAND);
            if (m_pOption) m_pOption->RefreshPanel();
            return;
        }
    }

    // 10. Every member refitted to its group's mode.
    std::vector<int> reloadGroups;
    for (int g = 0; g < Groups(); ++g) {
        if (m_pOption) m_pOption->SelectGroup(g);
        const int members = Members(g);
        if (members > 0) {
            const tgroupmember& lastEntry = G_GroupMember[g][members - 1];
            const int lastLink = FlashLink(lastEntry);
            // Remembered for step 11: only groups whose last member follows the group resolution
            // are reloaded.
            if (lastLink != 0 && IsAutoResolution(lastLink, lastEntry.id)) reloadGroups.push_back(g);
        }
        for (int k = 0; k < members; ++k) {
            const tgroupmember& e = G_GroupMember[g][k];
            const int ml = FlashLink(e);
            if (ml == 0) continue;
            if (m_pOption) {
                // Neither refit call below takes a link, so the member's own link is selected
                // before them.
                m_pOption->SelectLinkModule(ml, e.id);
                m_pOption->SelectSubID(e.sid, 1);
            }
            const tmodule& m = G_Module[ml][e.id];
            if (m.I_Style == 18 && m.B_OutputModeOption == 1 && !(m.B_SubType & 0x80)) {
                SetCursor(LoadAppCursor(186));
                RefitOstrellPresets(e.id, 0, 0, 0);
            } else if (IsType17Ext(ml, e.id) && !(m.BrennicOptions() & 0x20)) {
                // Reached for extended type 17 members with bit 0x20 clear, such as those with
                // firmware older than kAutoResolutionFrom whose bit was not set.
                SetCursor(LoadAppCursor(186));
                RetrieveResolution(e.id, 0, 3, m_GroupLatestMode[g][1], 0);
            }
        }
        ShowGroupWindows(g);
    }

    // 11. The modules of each link that holds such a group load their "Latest"; the groups' last
    // members are waited for.
    if (!reloadGroups.empty()) {
        std::vector<int> reloadLinks;
        for (int g : reloadGroups) {
            const int l = FlashLink(G_GroupMember[g][Members(g) - 1]);
            // Each link is kept once: groups ending on links 1, 2 and 1 give two load commands,
            // not three.
            if (std::find(reloadLinks.begin(), reloadLinks.end(), l) == reloadLinks.end())
                reloadLinks.push_back(l);
        }
        for (int l : reloadLinks) {
            char latest[] = "Latest";
            // All links get the command before the first wait, so their modules can load at the
            // same time.
            G_ZOLNet[l].RUV_LoadFile(-1, latest, 1);
        }
        for (int g : reloadGroups) {
            const tgroupmember& e = G_GroupMember[g][Members(g) - 1];
            const int l = FlashLink(e), id = e.id;
            for (int poll = 0; poll < kLatestPolls; ++poll) {
                unsigned char kind = 0;
                // An answer alone is not enough outside simulation: the low seven bits of kind
                // must also equal the recorded subtype.
                if (ProbeZOL8000Module(G_ZOLNet[l], id, &kind, 1500) &&
                    (G_SimulationMode != 0 || (kind & 0x7F) == G_Module[l][id].B_SubType))
                    break;
                // A module that never matches costs 20 of these pauses, 10 seconds, plus the
                // probes; the loop then goes on without an error.
                Sleep(500);
            }
        }
    }

    // 12. Back to the remembered group.
    Sleep(300);
    if (m_pOption) {
        m_pOption->SelectGroup(savedGroup);
        if (CComboBox* combo = m_pOption->GroupCombo()) combo->SetCurSel(savedGroup);
    }
    CloseProgress();

    // 13. Option-word bit 3 follows the group's last member.
    for (int g = 0; g < Groups(); ++g) {
        const int members = Members(g);
        if (members == 0) continue;
        const tgroupmember& lastEntry = G_GroupMember[g][members - 1];
        const int lastLink = FlashLink(lastEntry);
        if (lastLink == 0) continue;
        // Read once before the loop. The last member always matches its own word and is therefore
        // skipped below.
        const WORD lastWord = G_Module[lastLink][lastEntry.id].ExtOutputWord();
        for (int k = 0; k < members; ++k) {
            const tgroupmember& e = G_GroupMember[g][k];
            const int ml = FlashLink(e);
            if (ml == 0) continue;
            tmodule& m = G_Module[ml][e.id];
            if (m.I_Style != 17 || G_ZOLNet[ml].m_BIOSver[e.id] <= kOptionBit3After) continue;
            const WORD word = m.ExtOutputWord();
            // Only a member whose bit differs is changed and sent.
            if ((word & 0x08) == (lastWord & 0x08)) continue;
            // The other bits stay: word 0x0041 with a last word of 0x0008 becomes 0x0049.
            m.SetExtOutputWord(static_cast<WORD>((word & ~0x08) | (lastWord & 0x08)));
            SendParameterBlock(ml, e.id);
        }
    }

    // 14. The remembered link, module and sub-ID.
    if (m_pOption) {
        m_pOption->SelectGroup(savedGroup);
        // Same order as in step 10: group, then link and module, then sub-ID. Step 12 restored the
        // group alone, so the selection could still be on the last refitted member.
        m_pOption->SelectLinkModule(link, savedId);
        m_pOption->SelectSubID(savedSid, 1);
        m_pOption->RefreshPanel();
    }
}
