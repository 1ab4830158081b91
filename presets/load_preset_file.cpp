// Loading a preset file into the current module: its kind by name, reading and checking it, the change
// detection, then the module's own load of its copy (group broadcast or file operations 7 and 8) or the
// PC's apply.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "import_preset_ini.h"
#include "moduledb/groups/group_file_load.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_file_image.h"
#include "moduledb/preset/preset_text_ini.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/input.h"
#include "presets/preset_file_kind.h"
#include "startup/startup_state.h"

namespace {

constexpr DWORD kBroadcastDate = 0x20060706; // family 15 after it: the group broadcast load
constexpr DWORD kMemberLoadDate = 0x20060501;
constexpr UINT kBusyCursor = 186;
constexpr int kOpLoadOwn = 7, kOpLoadFallback = 8;

struct Load {
    int link, id, sid;
    tmodule& m;
    int type, family;
    int mode;
};

// A text the library takes as a command argument.
std::vector<char> Text(const std::string& s) {
    std::vector<char> text(s.begin(), s.end());
    text.push_back('\0');
    return text;
}

int FileOp(const Load& t, int op, const std::string& name) {
    std::vector<char> text = Text(name);
    int length = 0;
    return G_ZOLNet[t.link].PLOX_ReadWriteFile(t.id, op, text.data(), nullptr, &length, 0) == 1 ? 1 : 0;
}

int GroupLoad(const Load& t, int group, const std::string& name, int quoted) {
    return LoadFileInGroup(t.link, group, name.c_str(), static_cast<unsigned char>(quoted)) ? 1 : 0;
}

int MemberLoad(const Load& t, int group, int member, const std::string& name) {
    std::vector<char> text = Text(name);
    return G_ZOLNet[t.link].RUV_ModuleLoadFile(group, member, text.data()) ? 1 : 0;
}

bool ValidGroup(int g) {
    return g >= 0 && g < kMaxGroups;
}

int MemberCount(int g) {
    return ValidGroup(g) ? std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers) : 0;
}

// The first member of group g on the module's link tells that link's modules of the group to load: a
// group across links has one such member per link.
bool FirstMemberIs(int g, const Load& t, int sid) {
    for (int j = 0; j < MemberCount(g); ++j) {
        const tgroupmember& m = G_GroupMember[g][j];
        if (m.linkIndex + 1 == t.link) return m.id == t.id && (sid < 0 || m.sid == sid);
    }
    return false;
}

// The entries of group g that are the module, on its own link.
std::vector<int> OwnMembers(int g, const Load& t) {
    std::vector<int> out;
    for (int j = 0; j < MemberCount(g); ++j) {
        const tgroupmember& m = G_GroupMember[g][j];
        if (m.linkIndex + 1 == t.link && m.id == t.id && m.group == g) out.push_back(j);
    }
    return out;
}

// The firmware date of the group's first member, read on that member's own link.
DWORD FirstMemberDate(int g) {
    if (MemberCount(g) < 1) return 0;
    const tgroupmember& first = G_GroupMember[g][0];
    const int link = first.linkIndex + 1;
    if (link < 1 || link >= kLinkSlots || first.id >= kModuleIDs) return 0;
    return G_ZOLNet[link].m_BIOSver[first.id];
}

// The name of the file on the module: the path less the module's mirror folder. Empty for a file that
// does not lie in that folder.
std::string ModuleFileName(const Load& t, const std::string& path) {
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(t.type), static_cast<BYTE>(t.id), static_cast<BYTE>(t.sid),
                        &folder);
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return {};
    return path.substr(folder.size());
}

bool ReadOlderFile(D_Option& o, const Load& t, const std::string& path) {
    std::FILE* in = std::fopen(DataPath(path).c_str(), "rb");
    if (in == nullptr) return false;
    std::fill(std::begin(G_PresetFileImage), std::end(G_PresetFileImage), 0);
    const auto n = static_cast<int>(std::fread(G_PresetFileImage, 1, kPresetFileImageSize, in));
    const bool passes = PresetTrailerPasses(G_PresetFileImage, n, G_ZOLNet[t.link].m_BoardClass[t.id]);
    if (passes) DecodePresetZOL4(t.link, t.id);
    std::fclose(in);
    if (passes) return true;
    o.DisablePanel();
    if (G_pControlWnd != nullptr)
        G_pControlWnd->MessageBoxStr("Preset file Data CRC 16 failure", "Error", MB_ICONHAND);
    o.RefreshPanel();
    return false;
}

// The rules of the module's own load, first match; 1 when the module took the file.
int ModuleSideLoad(D_Option& o, const Load& t, const std::string& name) {
    const int g = G_CurGroup.current;
    const DWORD fw = FirstMemberDate(g);
    const std::vector<int> members = OwnMembers(g, t);
    const bool newer = t.type >= 17 && t.type <= 20;
    const bool broadcastOn = G_UseBroadcastLoadFile == 1;
    const int go = t.m.B_GroupIndex[t.sid];

    if (o.m_bSavingLatest == 1 && t.type == 17) {
        const int ok = FileOp(t, kOpLoadOwn, name);
        Sleep(t.m.B_SubType >= 5 ? 3000 : 1500);
        return ok;
    }
    if (o.m_bSavingLatest == 1 && (t.type == 18 || t.type == 20)) {
        int ok = 0;
        for (int j : members) {
            ok |= MemberLoad(t, g, j, name);
            Sleep(500);
        }
        return ok;
    }
    if (o.m_bSavingLatest == 1) return FileOp(t, kOpLoadFallback, name);
    if (((t.family == 15 && fw > kBroadcastDate) || newer) && broadcastOn) {
        const bool latest = name == "Latest";
        if (!o.IsModulePresetFile(t.id, t.sid, name) && !latest) return 0;
        // Only the first member of the output's group tells the group; the others count as loaded.
        if (!FirstMemberIs(go, t, t.sid) || t.mode != 1) return 1;
        if (t.type == 19 && latest) {
            if (!members.empty() && !MemberLoad(t, g, members.front(), "Latest")) return 0;
        } else if (!(t.type == 18 && latest && t.m.B_BoardOption[kSlotOptH] == 1)) {
            if (!GroupLoad(t, go, name, 1)) return 0;
        }
        if (!G_SimulationMode) {
            if (t.type == 17) Sleep(t.m.B_SubType == 0x40 || t.m.B_SubType == 0x41 ? 500 : 3000);
            if (t.type == 18) Sleep(2600);
        }
        return 1;
    }
    if (t.family == 15 && broadcastOn && fw > kMemberLoadDate) {
        if (!o.IsModulePresetFile(t.id, t.sid, name)) return 0;
        if (FirstMemberIs(go, t, -1) && !GroupLoad(t, go, name, 0)) return 0;
        return 1;
    }
    if ((t.family == 15 && fw > kMemberLoadDate) || newer) {
        int ok = 0;
        for (int j : members) {
            if (o.m_bSuppressModuleLoad == 1)
                ok = 1;
            else
                ok |= MemberLoad(t, g, j, name);
            Sleep(500);
        }
        return ok;
    }
    if (t.id == G_MasterID[t.link]) return FileOp(t, kOpLoadFallback, name);
    return FileOp(t, kOpLoadOwn, name);
}

} // namespace

void D_Option::LoadPresetFile(const std::string& path, int mode) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return;
    tmodule& m = G_Module[link][id];
    if (m.I_Style == 255) return;
    const Load t{link, id, sid, m, m.I_Style, m.I_Style & 0x7F, mode};
    CZOL_Net& net = G_ZOLNet[link];

    const bool latest = IsLatestPresetPath(path);
    m_bModeSame = m_bStandardSame = m_bFadeSame = 1;
    m_bBottomSame = m_bHadBottom = 0;
    SetCursor(LoadAppCursor(kBusyCursor));
    const int images = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    for (int k = 0; k < images; ++k) {
        m_bAdjustSame[k] = m_bSourceSame[k] = 1;
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][k]; w != nullptr && t.type != 19 && !latest)
            w->m_ismoveimage = 0;
    }
    if (static_cast<signed char>(net.m_BoardClass[id]) < 1 && !ImportPresetINI(link, id, path)) return;

    const PresetFileKind kind =
        ChoosePresetFileKind(path, t.family, G_CurGroup.current, net.m_BoardClass[id]);
    if (kind == PresetFileKind::NewFamily) {
        const BOOL read = t.family == 15 || (t.type >= 17 && t.type <= 20)
                              ? ::LoadPresetFile(link, id, sid, path, 1)
                              : ::LoadPresetFile(link, id, 0, path, 0);
        if (!read) return;
    } else if (kind == PresetFileKind::Older) {
        if (!ReadOlderFile(*this, t, path)) return;
    } else {
        ReadPresetINI(DataPath(path));
    }
    if (t.type != 17 && t.type != 19) DetectPresetChanges(t.family == 15 ? 1 : 0);

    const int linkClass = LinkBoardClass(link);
    if (linkClass == 2 || linkClass == 3) {
        const int bc = net.m_BoardClass[id];
        // A file from outside the mirror folder has no name on the module.
        const std::string name = ModuleFileName(t, path);
        if (!name.empty()) {
            if ((bc == 2 || bc == 3) && ModuleSideLoad(*this, t, name)) {
                ApplyModuleLoadedPreset(t.type == 19 ? 'T' : 'M');
                return;
            }
            if (bc == 1 && FileOp(t, kOpLoadFallback, name)) {
                ApplyModuleLoadedPreset('B');
                return;
            }
        }
    }
    ApplyPresetFromPC(path);
}
