// The group preset dialog's load (mode 0): every member must hold a module-side file, the group's
// resolution from the chosen file, then the member walk or the link walk and the windows after it.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_preset_files.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/user_dialogs.h"
#include "presets/group/group_load_steps.h"
#include "presets/group/member_selection.h"
#include "presets/group/open_save_group_file.h"
#include "startup/detection_state.h"

using namespace group_load;

namespace {

constexpr int kOlderReadMax = 2048;
constexpr int kOlderModeOffset = 36;
// BIOS versions are compared as plain numbers. Below this one, the member walk applies its extra
// check of a style 19 module's B_TEQInNSid.
constexpr DWORD kTEQSubIDCheckFrom = 0x20080101;

std::string MirrorFolder(int link, int id, int sid) {
    return LinkModuleTempFolder(link, static_cast<BYTE>(G_Module[link][id].I_Style), static_cast<BYTE>(id),
                                static_cast<BYTE>(sid));
}

// Byte 36 (signed) of the first 2048 bytes; 99 when the file cannot be read that far.
int OlderModeByte(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return kNoResolution;
    std::vector<BYTE> bytes(kOlderReadMax, 0);
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // Byte 36 exists only when at least 37 bytes were read, so n = 36 already counts as
    // unreadable. The zero-filled buffer alone would make a short file look like mode 0.
    if (n <= static_cast<std::size_t>(kOlderModeOffset)) return kNoResolution;
    // The cast keeps the sign: 0xFF becomes -1, not 255. ValidResolution judges the value later.
    return static_cast<signed char>(bytes[kOlderModeOffset]);
}

bool OlderFamily(int family) {
    return family == 8 || family == 9 || family == 11;
}

// An older member of board class 1 in a full-screen group: every member's output-0 state byte loses
// bit 7, the older families' also get bit 1.
void MarkOlderFullScreenMembers(int group) {
    // A cleared full-screen flag ends this at once, so the caller has to run it before it resets
    // G_GroupFullScreen.
    if (group >= kMaxGroups || G_GroupFullScreen[group] == 0) return;
    const int count = std::min<int>(G_GroupHeader.memberCount[group], kMaxGroupMembers);
    // Runs act on the valid members. It is used twice, since the first pass must have seen the
    // whole group before the second may change any state. linkIndex counts from 0 and the link
    // tables from 1, hence the + 1.
    auto each = [&](auto&& act) {
        for (int k = 0; k < count; ++k) {
            const tgroupmember& member = G_GroupMember[group][k];
            const int link = member.linkIndex + 1;
            if (link < 1 || link >= kLinkSlots || member.id >= kModuleIDs) continue;
            act(link, member.id);
        }
    };
    bool older = false;
    each([&](int link, int id) {
        older |= G_ZOLNet[link].m_BoardClass[id] == 1 && OlderFamily(G_Module[link][id].I_Style & 0x7F);
    });
    if (!older) return;
    each([](int link, int id) {
        BYTE& state = G_Module[link][id].B_OutputState[0];
        // Example: a state of 0x81 becomes 0x01, and 0x03 if the module belongs to an older
        // family.
        state = static_cast<BYTE>(state & ~0x80);
        if (OlderFamily(G_Module[link][id].I_Style & 0x7F)) state |= 0x02;
    });
}

// For these families the resolution is taken from the decoded preset; for the rest the member walk
// compares the raw mode byte of the file.
bool DecodesByFamily(int family) {
    return family == 13 || (family >= 15 && family <= 20);
}

} // namespace

// Stops at the first member without the file, tells the user and returns false, so the load ends
// before any window changes. Members with numbers outside the tables are passed over, and a group
// without members counts as complete.
bool D_OpenSaveGroupFile::MembersHoldFile(int group) {
    const std::string file = m_strSelectedName + m_strExt;
    const int count =
        group < kMaxGroups ? std::min<int>(G_GroupHeader.memberCount[group], kMaxGroupMembers) : 0;
    for (int k = 0; k < count; ++k) {
        const tgroupmember& member = G_GroupMember[group][k];
        const int link = member.linkIndex + 1, id = member.id, sid = member.sid;
        if (link < 1 || link >= kLinkSlots || id >= kModuleIDs || sid >= kOutputs) continue;
        bool held = false;
        // The member's own file list, which a save from this dialog extends at once; the list last
        // agreed with the module follows only at the upload.
        const int files = std::clamp(Imbeded_nFile[link][id][sid], 0,
                                     static_cast<int>(std::size(G_PresetFileNames[link][id][sid])));
        for (int n = 0; n < files && !held; ++n) {
            const std::string& name = G_PresetFileNames[link][id][sid][n];
            // snprintf cuts a long name to fit, so the trace line may be shortened but cannot
            // overrun the buffer.
            char trace[160];
            std::snprintf(trace, sizeof trace, "%s<--filename ID %d Imbeded_nFile Index %d ", name.c_str(),
                          id, n);
            TraceDataEx(0, trace, 0, nullptr, 0);
            held = strcasecmp(name.c_str(), file.c_str()) == 0;
        }
        if (!held) {
            MessageBox(this, "Some Modules losing \"" + file + "\" file.", "Error", MB_OK | MB_ICONHAND);
            return false;
        }
    }
    return true;
}

// Returns false when the load is refused: a member lacks the file, the PC group file gives no
// resolution, or the user cancels. An absent panel and an empty name return true, the latter after
// a plain relayout.
bool D_OpenSaveGroupFile::LoadGroupPreset(const std::string& name, int group) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    W_ControlWnd* main = G_pControlWnd;
    D_Option* panel = main ? main->m_pOption : nullptr;
    if (panel == nullptr) return true;
    // 1.
    if (name.empty()) {
        RelayoutControlWindow(main, link, id, 255, 0, 1, sid);
        return true;
    }
    // 2. Only module-side files are in the modules' file lists.
    if (m_isUseFtp == 1 && !MembersHoldFile(group)) return false;
    // 3.
    const tmodule& cur = G_Module[link][id];
    const int family = cur.I_Style & 0x7F;
    const int linkClass = LinkBoardClass(link);
    const bool keepsGroupPresets = linkClass == 2 || linkClass == 3;
    const std::string fileName = m_strSelectedName + m_strExt;
    int resolution = kNoResolution;
    tn1ggroupfile older;
    // PC side: the mode is text in the group file, and atoi turns text without a leading number
    // into 0. The question comes before any change, so Cancel leaves the output as it was.
    if (m_isUseFtp == 0) {
        std::string value;
        if (!ReadGroupResolutionMode(m_strDirectory + name + m_strExt, &value)) return false;
        resolution = std::atoi(value.c_str());
        if (resolution != cur.B_OutputMode[0] &&
            MessageBox(this, "Output Resolution Will Be Changed. Are you sure change it?", "WARNING",
                       MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
            return false;
    } else if (keepsGroupPresets) {
        const std::string file = MirrorFolder(link, id, 0) + fileName;
        // DecodedModeIndex reads what LoadPresetFile has just decoded, so it may be asked only
        // after a successful load.
        if (DecodesByFamily(family))
            resolution = ::LoadPresetFile(link, id, 0, file, m_bNewFamily) ? DecodedModeIndex(cur, false)
                                                                           : kNoResolution;
        else
            resolution = RawModeByte(file);
    } else {
        // Byte 36 for every family, 99 when it cannot be read.
        const std::string file = MirrorFolder(link, id, 0) + fileName;
        resolution = OlderModeByte(file);
        // The same file serves twice: byte 36 gives the mode, and its name table tells the link
        // walk below which file belongs to which module.
        ReadN1GGroupFile(file, kOlderReadMax, &older);
    }
    if (!ValidResolution(resolution)) resolution = kNoResolution;

    // 4.
    Fallback base;
    // Holds what the members have in common. A member that cannot be loaded gets a copy with its
    // own numbers filled in, so nothing carries over to the next one.
    base.link = link;
    base.resolution = resolution;
    base.message = true;
    base.fileName = fileName;
    base.dialog = this;
    // Only module-side presets on links of class 2 or 3 take the member walk; a PC preset goes on
    // to the link walk even there.
    if (m_isUseFtp == 1 && keepsGroupPresets) {
        MarkOlderFullScreenMembers(group);
        if (group < kMaxGroups) G_GroupFullScreen[group] = 0;
        const int count =
            group < kMaxGroups ? std::min<int>(G_GroupHeader.memberCount[group], kMaxGroupMembers) : 0;
        for (int k = 0; k < count; ++k) {
            const tgroupmember member = G_GroupMember[group][k];
            const int mlink = member.linkIndex + 1, mid = member.id, msid = member.sid;
            if (mlink < 1 || mlink >= kLinkSlots || mid >= kModuleIDs || msid >= kOutputs) continue;
            const tmodule& m = G_Module[mlink][mid];
            // A style 19 output whose B_TEQInNSid entry differs from its own number is passed over
            // on these BIOS versions: neither loaded nor given the fallback.
            if (m.I_Style == 19 && m.B_TEQInNSid[msid] != msid &&
                G_ZOLNet[mlink].m_BIOSver[mid] < kTEQSubIDCheckFrom)
                continue;
            // A named object, so it lives until the end of this turn of the loop and spans both
            // the load and the fallback. An unnamed temporary would be destroyed at the end of
            // this statement.
            const MemberSelection selected(panel, mlink, mid, msid);
            const std::string file = MirrorFolder(mlink, mid, msid) + fileName;
            // The decode has to come first, as the mode is read from its result; && keeps that
            // order and skips the mode after a failed decode. A member is loaded when its own file
            // has the same resolution as the chosen one and also fits the module.
            bool fits = DecodesByFamily(m.I_Style & 0x7F)
                            ? ::LoadPresetFile(mlink, mid, msid, file, m_bNewFamily) &&
                                  DecodedModeIndex(m, false) == resolution
                            : RawModeByte(file) == resolution;
            fits = fits && FileFitsModule(mid, msid, fileName);
            if (fits) {
                panel->LoadPresetFile(file, 1);
                continue;
            }
            Fallback f = base;
            f.link = mlink;
            f.id = mid;
            f.sid = msid;
            f.output = msid;
            f.memberWalk = true;
            FallBack(*panel, f);
        }
        ShowWindowsAfterDialogMemberWalk(*panel, link, group);
        return true;
    }

    // The id read on entry, before the SelectModuleID calls below; the final step gets this one
    // rather than the last module walked.
    const int noted = id;
    // Looks for the first found module, style 19 aside, with a full-screen image on output 0,
    // calls OnFullScreen on that image's window if it exists, and stops there.
    for (int k = 0; k < G_FoundCount[link]; ++k) {
        const int fid = G_FoundID[link][k];
        if (fid < 0 || fid >= kModuleIDs || G_Module[link][fid].I_Style == 19) continue;
        const tmodule& m = G_Module[link][fid];
        const int images = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
        int image = -1;
        for (int i = 0; i < images && image < 0; ++i)
            if (m.B_Image[0][i].I_IsFullScreen) image = i;
        if (image < 0) continue;
        // SelectModuleID counts modules from 1, while the tables count from 0.
        panel->SelectModuleID(fid + 1);
        if (W_ImageWnd* w = G_pImageWnd[link][fid][0][image]) w->OnFullScreen();
        break;
    }
    for (int k = 0; k < G_FoundCount[link]; ++k) {
        const int fid = G_FoundID[link][k];
        if (fid < 0 || fid >= kModuleIDs) continue;
        panel->SelectModuleID(fid + 1);
        const int mfamily = G_Module[link][fid].I_Style & 0x7F;
        std::string file;
        bool fits = false;
        // A PC member needs a path in the group file and a fitting file. The resolution is not
        // compared again, as the question above has settled it.
        if (m_isUseFtp == 0) {
            file = ReadGroupMemberPath(m_strDirectory + name + m_strExt, fid);
            fits = !file.empty() && FileFitsModule(fid, 0, file);
        } else if (N1GMemberPath(MirrorFolder(link, fid, 0), older.names[fid], &file) &&
                   FileFitsModule(fid, 0, file)) {
            const std::string chosen = MirrorFolder(link, id, 0) + fileName;
            // Families 13 and 15 are judged by decoding the chosen file from the current module's
            // folder, the others by the mode byte of their own file. In both cases it is the
            // module's own file that gets loaded.
            fits = mfamily == 13 || mfamily == 15 ? ::LoadPresetFile(link, fid, 0, chosen, m_bNewFamily) &&
                                                        G_PresetZOL4.IDData[2] == resolution
                                                  : RawModeByte(file) == resolution;
        }
        if (fits) {
            panel->LoadPresetFile(file, 1);
            continue;
        }
        Fallback f = base;
        f.id = fid;
        FallBack(*panel, f);
    }
    ShowWindowsAfterDialogLinkWalk(*panel, link, noted);
    return true;
}
