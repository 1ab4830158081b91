// The mode a group member's preset carries and the fallback to the group's resolution.
#include "presets/group/group_load_steps.h"
#include "moduledb/groups/group_file_load.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "optionpanel/option_panel.h"
#include "platform/dialog.h"
#include "platform/user_dialogs.h"
#include "startup/startup_state.h"

namespace group_load {

namespace {

constexpr int kRawReadMax = 2048;
constexpr int kRawModeOffset = 37;
// The date constants hold digits as hex, so a plain integer comparison puts them in calendar
// order. FallBack compares with >, so the named day itself still counts as before the limit.
constexpr DWORD kBroadcastFormOneAfter = 0x20060706, kDialogFormOneAfter = 0x20060707;
constexpr DWORD kBroadcastFormZeroAfter = 0x20060501;

// An unlisted code becomes index 0, so callers get an index that is not negative but cannot tell
// an unknown code from the first entry.
int IndexOfCode(int code) {
    const int index = OutputModeIndexOfCode(code);
    return index < 0 ? 0 : index;
}

// Two lookups, each bounded: the mode index into G_ModeNameIndex, then the entry found there into
// G_ResolutionName. If either is out of range the name is empty.
std::string ResolutionName(int index) {
    if (!ValidResolution(index)) return {};
    const int entry = G_ModeNameIndex[index];
    if (entry < 0 || entry >= static_cast<int>(std::size(G_ResolutionName))) return {};
    return G_ResolutionName[entry];
}

// Goes by the group of the member's own output, not by G_CurGroup. Member records count links from
// 0 while `link` counts from 1, hence the + 1.
bool IsFirstMemberOfOwnGroup(int link, int id, int sid) {
    const int g = G_Module[link][id].B_GroupIndex[sid];
    if (g >= kMaxGroups || G_GroupHeader.memberCount[g] == 0) return false;
    const tgroupmember& first = G_GroupMember[g][0];
    return first.linkIndex + 1 == link && first.id == id && first.sid == sid;
}

// Takes the first member's ID from the current group but looks up its version on the link passed
// in. The 0 for an empty or invalid group lies below every date limit, so FallBack then broadcasts
// nothing.
DWORD CurrentGroupFirstMemberDate(int link) {
    const int g = G_CurGroup.current;
    if (g >= kMaxGroups || G_GroupHeader.memberCount[g] == 0) return 0;
    const int id = G_GroupMember[g][0].id;
    return id < kModuleIDs ? G_ZOLNet[link].m_BIOSver[id] : 0;
}

void BroadcastLoad(int link, int group, const std::string& name, int form) {
    LoadFileInGroup(link, group, name.c_str(), static_cast<unsigned char>(form));
}

} // namespace

bool ValidResolution(int mode) {
    return mode >= 0 && mode < kOutputModeCount;
}

// The style decides which decoded preset record holds the mode. Family 15 is matched with bit 7
// masked off, 17 to 20 by the full style. Other styles from 15 up, such as 16 or 21, give 0 or the
// RUV-8004 header's mode, as the flag says. Lower styles return their byte without a lookup, so it
// may lie outside the resolution table.
int DecodedModeIndex(const tmodule& m, bool newerUnlistedZero) {
    const int type = m.I_Style, family = type & 0x7F;
    if (family == 15) return IndexOfCode(G_PresetRUV8004.header[4]);
    if (type == 17) return IndexOfCode(G_PresetZOL8000.header[3]);
    if (type == 18) return IndexOfCode(G_PresetOstrell.header[3]);
    if (type == 19) return IndexOfCode(G_PresetTEQ8000.header[6]);
    if (type == 20) return IndexOfCode(G_PresetRUV8001.header[3]);
    if (type >= 15) return newerUnlistedZero ? 0 : IndexOfCode(G_PresetRUV8004.header[4]);
    return G_PresetZOL4.IDData[2];
}

// Gives kNoResolution when the file cannot be opened or is too short. Offset 37 is the 38th byte,
// so a read of 37 bytes is too short and one of 38 is enough.
int RawModeByte(const std::string& path) {
    std::vector<BYTE> bytes(kRawReadMax, 0);
    bytes[kRawModeOffset] = kNoResolution;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        if (n <= static_cast<std::size_t>(kRawModeOffset)) bytes[kRawModeOffset] = kNoResolution;
    }
    return bytes[kRawModeOffset];
}

// The order matters: the mode is stored first because the warning names it and ApplyOutputMode
// follows it. Window work depends on G_pControlWnd and is skipped without it, while the module
// fields are still updated.
void FallBack(D_Option& panel, const Fallback& f) {
    tmodule& m = G_Module[f.link][f.id];
    const int type = m.I_Style, family = type & 0x7F;
    // 1. A resolution outside the table would index past it: the output keeps its mode.
    if (ValidResolution(f.resolution)) m.B_OutputMode[f.output] = f.resolution;
    // 2.
    if (f.memberWalk && family == 15 && G_UseBroadcastLoadFile == 1 &&
        IsFirstMemberOfOwnGroup(f.link, f.id, f.sid)) {
        const DWORD date = CurrentGroupFirstMemberDate(f.link);
        const int group = m.B_GroupIndex[f.sid];
        // With a version of 0x20060707, a load outside the dialog sends form 1 and one from the
        // dialog sends form 0. At 0x20060501 or earlier neither is sent.
        if (date > (f.dialog ? kDialogFormOneAfter : kBroadcastFormOneAfter))
            BroadcastLoad(f.link, group, f.fileName, 1);
        else if (date > kBroadcastFormZeroAfter)
            BroadcastLoad(f.link, group, f.fileName, 0);
    }
    W_ControlWnd* main = G_pControlWnd;
    // 3.
    if (f.message && main) {
        char head[80];
        std::snprintf(head, sizeof head, "Not found about ID %d module information!! Setting this module to ",
                      f.id + 1);
        panel.DisablePanel();
        // The name is read back from the stored mode, so when the resolution was refused the
        // warning names the mode the output kept.
        main->MessageBoxStr(head + ResolutionName(m.B_OutputMode[f.output]), "WARNING",
                            MB_OK | MB_ICONEXCLAMATION);
        panel.RefreshPanel();
    }
    // 4.
    panel.m_bModeSame = 0;
    if (main) {
        // The flag is raised only around ApplyOutputMode and must be lowered right after it.
        // Families 13, 15 and 18 raise it on every path, the rest of 15 to 20 only in the dialog's
        // member walk.
        const bool modeChange = family == 13 || family == 15 || family == 18 ||
                                (f.dialog && f.memberWalk && family >= 15 && family <= 20);
        const BOOL init = family == 12 || (f.memberWalk && G_UseBroadcastLoadFile == 1) ? TRUE : FALSE;
        if (modeChange) main->m_bModeChanging = 1;
        main->ApplyOutputMode(f.link, f.id, init, 0, 0, f.output);
        if (modeChange) main->m_bModeChanging = 0;
    }
    // 5.
    if (f.dialog || type != 19) {
        // Clears only bit 7 of the state, so 0x85 becomes 0x05. The dialog handles four images
        // whatever the count says; otherwise the output's clamped image count is used.
        const int count = f.dialog ? 4 : std::clamp<int>(m.B_ImageCount[f.output], 0, kImagesPerOutput);
        for (int i = 0; i < count; ++i)
            m.B_Image[f.output][i].B_ImageState &= 0x7F;
    }
    // 6.
    if (main) {
        main->RefreshMenuState(f.link, f.id, f.sid);
        main->RestoreImageOrder(1, f.link, f.id, f.sid);
    }
    // 7.
    if (family != 8 && family != 9 && family != 11) return;
    // From here on the work is on output 0, whatever f.output is. Label settings go out only for
    // images whose I_Flags is 0.
    for (int i = 0; i < kImagesPerOutput; ++i)
        if (m.B_Image[0][i].I_Flags == 0)
            if (W_ImageWnd* w = G_pImageWnd[f.link][f.id][0][i]) w->SendLabelSettings();
    const int slave1 = m.B_WndSeries_Slave1[1], slave2 = m.B_WndSeries_Slave2[1];
    // Picks one image from each pair: 0 or 1 by the first value, 2 or 3 by the second. Values of 1
    // and 3 give images 1 and 3; anything else gives 0 and 2.
    for (const int image : {slave1 == 1 ? 1 : 0, slave2 == 3 ? 3 : 2}) {
        W_ImageWnd* w = G_pImageWnd[f.link][f.id][0][image];
        if (w == nullptr) continue;
        // An image marked dirty skips the placement refresh, but its OSD text is still sent.
        if (m.B_Image[0][image].I_LabelDirty != 1) w->RefreshLabelPlacement(0);
        w->SendOSDText(f.link, f.id, image);
    }
}

} // namespace group_load
