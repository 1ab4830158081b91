// Module-to-PC synchronisation at start-up.
#include "startup/module_sync.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "moduledb/groups/group_table.h"
#include "moduledb/groups/new_group_file.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/mirror_download.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/tally_defaults.h"
#include "platform/data_root.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/detection_status.h"
#include "startup/identification.h"
#include "startup/module_sys_decode.h"

namespace {

constexpr int kSoftwareInfSize = 338;
// Compared with a strict greater-than throughout, so firmware dated exactly this value still
// counts as older.
constexpr DWORD kTEQFolderDate = 0x20080101u;

// Set once ElectGroupFile has taken group names from a module's Software.inf; FinishModuleSync
// builds names from the members only while this is false.
bool g_NamesLoaded = false;

// The pattern may hold at most four conversions, all for int; surplus arguments are ignored, and
// snprintf cuts the text at 159 characters.
std::string Format(const char* pattern, int a, int b = 0, int c = 0, int d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

void Warn(const std::string& text) {
    MessageBox(nullptr, text, "WARNING", MB_ICONEXCLAMATION);
}

// Queries the module on each call. The date stays 0 when GetBIOSver stores nothing, and the
// comparisons then treat the module as older firmware.
DWORD FirmwareDate(int link, int id) {
    unsigned long date = 0;
    G_ZOLNet[link].GetBIOSver(id, &date);
    return static_cast<DWORD>(date);
}

// Types 19 (newer firmware) and 20 keep their files per sub-unit.
bool PerSubUnitFolders(int link, int id) {
    const int type = G_Module[link][id].I_Style;
    return type == 20 || (type == 19 && FirmwareDate(link, id) > kTEQFolderDate);
}

bool IsLittleEndianType(int type) {
    return type == 18 || type == 20;
}

// A file read into the mirror of one sub-unit, or of every sub-unit of a module with per-sub-unit folders.
void MirrorToModule(int link, int id, int sid, const char* name, const std::vector<BYTE>& image,
                    bool everySub) {
    // With everySub set, sid is ignored and the same image goes into the folder of each sub-unit,
    // so a single read serves them all.
    if (!everySub) {
        WriteMirrorCopy(link, id, sid, name, image);
        return;
    }
    for (int s = 0; s < G_Module[link][id].B_SubIdCount && s < kOutputs; ++s)
        WriteMirrorCopy(link, id, s, name, image);
}

void TraceGroupTable(const char* head) {
    const std::string stars(32, '*');
    std::string title = stars;
    title += head;
    title += std::to_string(G_GroupHeader.groupCount);
    title += stars;
    Trace(title);
    for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g) {
        std::string line = Format("G %d Tol module %d", g + 1, G_GroupHeader.memberCount[g]);
        for (int i = 0; i < G_GroupHeader.memberCount[g] && i < kMaxGroupMembers; ++i)
            line += Format("  (%d,%d)\t", G_GroupMember[g][i].id + 1, G_GroupMember[g][i].sid + 1);
        Trace(line);
    }
    Trace(std::string(96, '*') + " ");
}

bool GroupHolds(int g, int id, int sid) {
    for (int i = 0; i < G_GroupHeader.memberCount[g] && i < kMaxGroupMembers; ++i)
        if (G_GroupMember[g][i].id == id && G_GroupMember[g][i].sid == sid) return true;
    return false;
}

// The first group with room or that already holds (id, sid); -1 when every group is full.
int GroupWithRoom(int id, int sid) {
    // Searches all kMaxGroups slots, not just the groupCount in use, so a module can land in a
    // group that is still empty. If group 1 is full without the module and group 2 has space, the
    // result is index 1.
    for (int g = 0; g < kMaxGroups; ++g)
        if (G_GroupHeader.memberCount[g] < kMaxGroupMembers || GroupHolds(g, id, sid)) return g;
    return -1;
}

// Places (id, sid) into the first group with room; the message names the group (none when empty).
int PlaceModule(int link, int id, int searchSid, int sid, const std::string& message) {
    const int g = GroupWithRoom(id, searchSid);
    // Nothing has been changed at this point, so a result of -1 leaves the module's group index
    // and the table as they were.
    if (g < 0) return -1;
    G_Module[link][id].B_GroupIndex[sid] = static_cast<BYTE>(g);
    // groupsInUse is set only after some System.agi has passed its check. Without one, modules are
    // placed silently, because there was no earlier grouping to depart from.
    if (G_CurGroup.groupsInUse && !message.empty()) Warn(message + Format("%d", g + 1));
    G_GroupsAltered = 1;
    SetGroupMember(static_cast<BYTE>(g), static_cast<BYTE>(id), static_cast<BYTE>(sid), link);
    G_GroupChanged[g] = 1;
    return g;
}

// Rule A: a module (or sub-unit) without a usable Module.sys.
void PlaceWithoutModuleSys(int link, int id, int sid) {
    PlaceModule(link, id, sid, sid, Format("Add ComNet_Index %d ID%d To Group", link, id + 1));
}

// Whether a group entry in use matches the module as its family compares it.
bool EntryMatches(const tgroupmember& e, int link, int id, int sid, int group, bool compareSid) {
    const tmodule& m = G_Module[link][id];
    // The low seven bits give the family, so type 147 (0x93) belongs to family 19 just as type 19
    // does.
    const int family = m.I_Style & 0x7F;
    // A group of 128 or more never matches, so a module whose file names such a group goes through
    // placement again.
    if (e.id != id || e.group != group || group >= 128) return false;
    if (compareSid && e.sid != sid) return false;
    if (family == 19 || family == 20) {
        // Family 19 needs the full type byte to be equal, while family 20 ignores the top bit of
        // the entry's type. Both also need the sub-unit and subtype to match, whatever compareSid
        // says.
        const bool typeEqual = family == 19 ? e.type == (m.I_Style & 0xFF) : (e.type & 0x7F) == family;
        return e.sid == sid && typeEqual && e.subType == m.B_SubType;
    }
    // The date is asked for only when the family is 15, because the other families settle the
    // condition first. Families not listed here match on id and group alone, plus the sub-unit if
    // compareSid is set.
    if (family == 17 || family == 18 || (family == 15 && FirmwareDate(link, id) >= 0x20061001u))
        return (e.type & 0x7F) == family && e.subType == m.B_SubType;
    return true;
}

bool GroupEntryInUse(int link, int id, int sid, int group, bool compareSid) {
    for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g)
        for (int i = 0; i < G_GroupHeader.memberCount[g] && i < kMaxGroupMembers; ++i)
            if (EntryMatches(G_GroupMember[g][i], link, id, sid, group, compareSid)) return true;
    return false;
}

// Rule B: a module keeps its place when the group table already has it in the file's group.
void CheckGroup(int link, int id, int sid, int fileGroup) {
    const int family = G_Module[link][id].I_Style & 0x7F;
    // Only family 20 is looked up by sub-unit here; the other families that arrive have one entry
    // for the whole module. A match leaves the group table untouched.
    if (GroupEntryInUse(link, id, sid, fileGroup, family == 20)) return;
    if (family == 20) {
        // The empty message makes PlaceModule skip its warning, so sub-units of this family are
        // placed without a dialog.
        PlaceModule(link, id, sid, sid, "");
        return;
    }
    PlaceModule(link, id, 0, 0, Format("Add ComNet_Index %d ID%d To Group", link, id + 1));
}

// The TEQ-8000 group steps; true when a sub-unit was moved.
bool CheckTEQGroups(int link, int id, const BYTE groups[4]) {
    tmodule& m = G_Module[link][id];
    // Read once before the loop, because each FirmwareDate call goes back to the module.
    const bool newer = FirmwareDate(link, id) > kTEQFolderDate;
    bool moved = false;
    for (int s = 0; s < m.B_SubIdCount && s < kOutputs; ++s) {
        // Older firmware stops at the first sub-unit whose mask bit is clear; newer firmware is
        // checked for the full sub-unit count.
        if (!newer && !(m.B_SubIdMask & (1 << s))) break;
        if (GroupEntryInUse(link, id, s, groups[s], true)) continue;
        const int placed = PlaceModule(
            link, id, 0, s, Format("Add ComNet_Index %d ID%d SID%d To Group", link, id + 1, s + 1));
        moved = true;
        if (newer || placed < 0) continue;
        // An older module may still stand in another group: the second such entry goes.
        int seen = 0;
        for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups && seen < 2; ++g)
            for (int i = 0; i < G_GroupHeader.memberCount[g] && i < kMaxGroupMembers; ++i) {
                const tgroupmember& e = G_GroupMember[g][i];
                if (e.id != id || e.sid != s || e.group == placed || e.type != (m.I_Style & 0xFF) ||
                    e.subType != m.B_SubType)
                    continue;
                // The first entry outside the new group is only counted. Removing the second
                // changes the table being walked, so both loops end at once: the break leaves the
                // inner one and the seen < 2 test the outer one.
                if (++seen == 2) {
                    RemoveGroupMember(static_cast<BYTE>(g), static_cast<BYTE>(id), static_cast<BYTE>(s), 0);
                    break;
                }
            }
    }
    return moved;
}

// A moved TEQ-8000 gets its groups back into its Module.sys and loses its System.agi.
void RepairTEQGroups(int link, int id, std::vector<BYTE> image) {
    tmodule& m = G_Module[link][id];
    SetDetectionSecondLine("Set TEQ8000 to default, and move to Group 1...");
    // Bytes 75 to 78 hold the group index of the four sub-units. If they already agree with
    // B_GroupIndex, or the image is too short, neither the module nor its mirror is touched.
    if (image.size() < 121 || std::memcmp(image.data() + 75, m.B_GroupIndex, 4) == 0) return;
    std::memcpy(image.data() + 75, m.B_GroupIndex, 4);
    // The checksum must be taken after the group bytes are patched. It covers the 117 bytes from
    // offset 4 to 120 and is stored high byte first, the order SystemFileCheckPasses expects for
    // type 19.
    const WORD crc = CRC16(image.data() + 4, 121 - 4);
    image[2] = static_cast<BYTE>(crc >> 8);
    image[3] = static_cast<BYTE>(crc & 0xFF);
    int length = 121;
    CZOL_Net& net = G_ZOLNet[link];
    // The second argument selects the operation: 0 sends the image, 1 reads as in ReadModuleFile,
    // and 2 below drops the file, which is why that call passes no buffer and a zero length.
    net.PLOX_ReadWriteFile(id, 0, const_cast<char*>("Module.sys"), reinterpret_cast<char*>(image.data()),
                           &length, 0);
    int none = 0;
    net.PLOX_ReadWriteFile(id, 2, const_cast<char*>("System.agi"), nullptr, &none, 0);
    G_V.G_nCom = link;
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(m.I_Style), static_cast<BYTE>(id), 0, &folder);
    std::error_code ec;
    // The PC copy goes as well, so the mirror does not keep a group file the module was told to
    // drop. CreateNewGroupFile runs only after both removals.
    std::filesystem::remove(folder + "System.agi", ec);
    CreateNewGroupFile(link, id, 0);
}

// The Module.sys of one module (every sub-unit of a RUV-8001).
void SyncModuleSys(int link, int id) {
    tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    const int family = type & 0x7F;
    // Cleared first and set again only after a SystemFileCheckPasses success, so a module that
    // cannot be read, or fails the check, does not keep the flag from an earlier run.
    m.SystemInfoLoaded = 0;
    std::vector<BYTE> image;
    BYTE groups[4] = {};
    // Each sub-unit of this type has its own Module.sys and is handled separately: one that cannot
    // be read gets a default place and tally defaults, and the loop goes on with the next.
    if (type == 20) {
        for (int i = 0; i < m.B_SubIdCount && i < kOutputs; ++i) {
            if (!ReadModuleFile(link, id, i, "Module.sys", &image)) {
                PlaceWithoutModuleSys(link, id, i);
                SetTallyDefaults(m, i);
                continue;
            }
            // A file that arrives but fails its check is treated differently from one that cannot
            // be read: it is neither mirrored nor decoded, and the sub-unit is not placed
            // anywhere.
            if (!SystemFileCheckPasses(image.data(), static_cast<int>(image.size()), type)) continue;
            m.SystemInfoLoaded = 1;
            WriteMirrorCopy(link, id, i, "Module.sys", image);
            const int group =
                DecodeModuleSys(link, id, i, image.data(), static_cast<int>(image.size()), groups);
            CheckGroup(link, id, i, group);
        }
        return;
    }
    if (!ReadModuleFile(link, id, 0, "Module.sys", &image)) {
        PlaceWithoutModuleSys(link, id, 0);
        SetTallyDefaults(m, 0);
        return;
    }
    const int size = static_cast<int>(image.size());
    if (family == 13 || family == 15 || family == 16 || family == 17 || family == 18 || family == 19) {
        if (!SystemFileCheckPasses(image.data(), size, type)) return;
        m.SystemInfoLoaded = 1;
        MirrorToModule(link, id, 0, "Module.sys", image, PerSubUnitFolders(link, id));
        const int group = DecodeModuleSys(link, id, 0, image.data(), size, groups);
        // Type 19 carries four groups in one file, so it is checked per sub-unit through the
        // groups array. The file is rewritten only when some sub-unit was not found in its group.
        if (type == 19) {
            if (CheckTEQGroups(link, id, groups)) RepairTEQGroups(link, id, image);
        } else {
            CheckGroup(link, id, 0, group);
        }
        return;
    }
    // The remaining families keep their checksum at the end of the file, so they need the other
    // check. SystemInfoLoaded stays 0 for them.
    if (!OlderModuleSysCheckPasses(image.data(), size)) return;
    G_CurGroup.singleGroup = 1;
    if (family == 8 || family == 9 || family == 11) {
        // The whole image, trailer included.
        G_V.G_nCom = link;
        // WriteMirrorCopy is not used here because it cuts the file at the length given in its
        // first word, which could drop the trailer.
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), 0, &folder);
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::ofstream(folder + "Module.sys", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(image.data()), size);
    }
    CheckGroup(link, id, 0, DecodeModuleSys(link, id, 0, image.data(), size, groups));
}

void SyncSoftwareInf(int link, int id) {
    tmodule& m = G_Module[link][id];
    // Zeroed before any read, so a module without a valid Software.inf does not keep the IDs of an
    // earlier run.
    std::memset(m.B_SpeakerID, 0, sizeof m.B_SpeakerID);
    std::vector<BYTE> image;
    const int units = m.I_Style == 20 ? std::min<int>(m.B_SubIdCount, kOutputs) : 1;
    for (int i = 0; i < units; ++i) {
        if (!ReadModuleFile(link, id, i, "Software.inf", &image)) continue;
        // The four ID bytes start at offset 23, so at least 27 bytes must be present before they
        // are copied.
        if (image.size() < 27 ||
            !SystemFileCheckPasses(image.data(), static_cast<int>(image.size()), m.I_Style))
            continue;
        std::memcpy(m.B_SpeakerID, image.data() + 23, 4);
        MirrorToModule(link, id, i, "Software.inf", image, m.I_Style != 20 && PerSubUnitFolders(link, id));
    }
}

// The name of the module's current preset file, by family and board class.
std::string CurrentPresetName(int link, int id) {
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const int master = G_ConnectToPcID[link];
    // The class comes from the module that connects this link to the PC, not from the module being
    // named. An index outside 0 to 15 gives class 0, which leads to the names with an extension.
    const int linkClass = master >= 0 && master < 16 ? G_ZOLNet[link].m_BoardClass[master] : 0;
    switch (family) {
    case 8:
        return "Latest.N08";
    case 9:
        return "Latest.N09";
    case 11:
        return "Latest.N0B";
    case 13:
        return linkClass == 2 ? "Latest" : "Latest.NND";
    case 15:
        return m.B_BoardClass == 3 ? "Latest" : "Latest.NND";
    case 16:
        return "Latest";
    default:
        if (m.I_Style >= 17 && m.I_Style <= 20) return "Latest";
        return linkClass == 2 ? "Latest" : "Latest.N04";
    }
}

// The module's preset files and its current preset, into the mirror.
void DownloadPresets(int link, int id) {
    const tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    const std::string name = CurrentPresetName(link, id);
    // Types with one folder per sub-unit are handled once for each of them; the rest use folder 0
    // only.
    const int units = PerSubUnitFolders(link, id) ? std::min<int>(m.B_SubIdCount, kOutputs) : 1;
    for (int sid = 0; sid < units; ++sid) {
        G_V.G_nCom = link;
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(type), static_cast<BYTE>(id), static_cast<BYTE>(sid), &folder);
        std::error_code ec;
        // The old current preset is deleted before GetModulePresetInfo runs, so a copy from an
        // earlier run cannot pass for the present one. The error_code overload keeps a missing
        // file from throwing.
        std::filesystem::remove(folder + name, ec);
        int count = 0;
        GetModulePresetInfo(link, id, sid, type, nullptr, &count);
        if (type != 19 && type != 20) {
            Imbeded_nFile[link][id][0] = count;
            G_StartupPresetFileCount[link][id][0] = count;
        }
    }
}

} // namespace

bool SystemFileCheckPasses(const BYTE* image, int size, int type) {
    if (!image || size < 4) return false;
    // Types 18 and 20 store the low byte first. Bytes 0x12 0x34 at offset 2 therefore mean 0x3412
    // for them and 0x1234 for the other types. The checksum covers everything from offset 4 to the
    // end.
    const WORD stored = IsLittleEndianType(type) ? static_cast<WORD>(image[2] | (image[3] << 8))
                                                 : static_cast<WORD>((image[2] << 8) | image[3]);
    return CRC16(image + 4, size - 4) == stored;
}

WORD FileHeadWord(const std::vector<BYTE>& image, int offset, int type) {
    // Both bytes must lie inside the image. The result is otherwise 0, which makes WriteMirrorCopy
    // write an empty file. The sign is tested first because a negative offset would become huge as
    // size_t.
    if (offset < 0 || image.size() < static_cast<size_t>(offset) + 2) return 0;
    const BYTE* p = image.data() + offset;
    return IsLittleEndianType(type) ? static_cast<WORD>(p[0] | (p[1] << 8))
                                    : static_cast<WORD>((p[0] << 8) | p[1]);
}

bool OlderModuleSysCheckPasses(const BYTE* image, int size) {
    if (!image || size < 5) return false;
    // The last two bytes hold the checksum, high byte first, and the three before them are not
    // covered. With 105 bytes, the sum runs over 0 to 99 and is compared with bytes 103 and 104.
    return CRC16(image, size - 5) == static_cast<WORD>((image[size - 2] << 8) | image[size - 1]);
}

bool ReadModuleFile(int link, int id, int sid, const char* name, std::vector<BYTE>* out) {
    // The reply length is known only afterwards, so the buffer starts at its full size. On success
    // it is cut to 1 to kReplyBufSize bytes; on failure the caller gets an empty vector, never old
    // contents.
    out->assign(kReplyBufSize, 0);
    int length = 0;
    const char ok = G_ZOLNet[link].PLOX_ReadWriteFile(id, 1, const_cast<char*>(name),
                                                      reinterpret_cast<char*>(out->data()), &length,
                                                      static_cast<unsigned char>(sid));
    if (!ok || length <= 0) {
        out->clear();
        return false;
    }
    out->resize(static_cast<size_t>(std::min(length, kReplyBufSize)));
    return true;
}

void WriteMirrorCopy(int link, int id, int sid, const char* name, const std::vector<BYTE>& image) {
    const tmodule& m = G_Module[link][id];
    // GetModuleTempFolder has no link argument, so the current link must be put in G_V before it
    // is called.
    G_V.G_nCom = link;
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(m.I_Style), static_cast<BYTE>(id), static_cast<BYTE>(sid), &folder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The file's first word gives its length, and bytes received beyond it are dropped. A word of
    // 300 with 512 bytes received writes 300; a word of 400 with 300 received also writes 300.
    const size_t n = std::min<size_t>(FileHeadWord(image, 0, m.I_Style), image.size());
    std::ofstream(folder + name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(n));
}

void LoadManualVModeCopy(const std::string& folder, int id) {
    if (id < 0 || id >= kModuleIDs) return;
    // If the file is missing, the image in memory stays as it was; a shorter file replaces only
    // the leading bytes.
    std::ifstream vmode(PathInAnyCase(folder, "ManualVMode.inf"), std::ios::binary);
    if (vmode) vmode.read(reinterpret_cast<char*>(G_ManualVModeImage[id]), kManualVModeSize);
}

void SyncManualVMode(int link, int id) {
    std::vector<BYTE> image;
    if (!ReadModuleFile(link, id, 0, "KV-ZOL8000-MANUAL-VMODE.inf", &image)) return;
    WriteMirrorCopy(link, id, 0, "ManualVMode.inf", image);
    std::string folder;
    // Relies on WriteMirrorCopy having just set the current link. The memory image is filled from
    // the mirror file, so that file must be written first.
    GetModuleTempFolder(static_cast<BYTE>(G_Module[link][id].I_Style), static_cast<BYTE>(id), 0, &folder);
    LoadManualVModeCopy(folder, id);
}

void BeginModuleSync() {
    // Must run before ElectGroupFile; a flag left from an earlier run would stop FinishModuleSync
    // from building names.
    g_NamesLoaded = false;
}

// Works in two passes: the first identifies each module on the link and records the checksum of
// its System.agi, the second loads the group table from modules that hold the most frequent one.
// Returns 0 only when an audio board state cannot be read.
int ElectGroupFile(int link) {
    CZOL_Net& net = G_ZOLNet[link];
    SetDetectionStatus("Read System.agi file");
    WORD crc[kModuleIDs][kOutputs] = {};
    G_CurGroup.groupsInUse = 0;
    int reads = 0;
    std::vector<BYTE> image;
    for (int id = 0; id < kModuleIDs; ++id) {
        tmodule& m = G_Module[link][id];
        const int type = net.PLOX_GetZOLStyle(id);
        m.I_Style = type;
        if (type == kEmptyStyle) continue;
        m.B_SubIdCount = 1;
        unsigned char version[128] = {};
        net.PLOX_Get_BIOSVersion(id, 0, version);
        char mb = 0;
        net.GetMBstyle(id, &mb);
        m.MBStyle = static_cast<BYTE>(mb);
        if (type == 18 || type == 20) {
            BYTE state = 0;
            if (!net.RUV_GetAudioBoardState(id, &state, 0)) {
                ShowStyleFailure(id);
                return 0;
            }
            m.B_SubType = state;
            if (type == 20) {
                // State 3 means four sub-units with mask 15, state 1 two with mask 3, and any
                // other value one with mask 1.
                const int units = state == 3 ? 4 : state == 1 ? 2 : 1;
                m.B_SubIdCount = static_cast<BYTE>(units);
                m.B_SubIdMask = static_cast<BYTE>((1 << units) - 1);
                for (int s = 0; s < units; ++s)
                    m.B_ImageCount[s] = 1;
            }
        } else if (type == 19) {
            char units = 0;
            net.RUV_8000_Parameter(id, 255, 1, 8, 0x2C, 1, &units, 0);
            int n = 0;
            // For type 19 the reply is a bit mask and the count is its number of set bits, so 0x03
            // gives two sub-units.
            for (int b = 0; b < 4; ++b)
                n += (units >> b) & 1;
            m.B_SubIdCount = static_cast<BYTE>(n);
            m.B_SubIdMask = static_cast<BYTE>(units);
        }
        const int subUnits = type == 20 ? m.B_SubIdCount : 1;
        for (int s = 0; s < subUnits; ++s) {
            if (!ReadModuleFile(link, id, s, "System.agi", &image)) {
                // A failed read or check turns 0 into 2, and a good file turns 1 into 0. Once 2 is
                // reached, nothing in this function changes it, so a later good file does not hide
                // an earlier failure.
                if (G_SystemAgiState == 0) G_SystemAgiState = 2;
                continue;
            }
            ++reads;
            crc[id][s] = CRC16(image.data() + 4, static_cast<int>(image.size()) - 4);
            if (!SystemFileCheckPasses(image.data(), static_cast<int>(image.size()), type)) {
                MessageBox(nullptr, " System.agi file data -- CRC 16 failure\n", "Error", MB_ICONSTOP);
                if (G_SystemAgiState == 0) G_SystemAgiState = 2;
                // Type 20 drops its value from the vote after a failed check. Other types keep
                // theirs, which is why the file is checked again before it is loaded in the second
                // pass.
                if (type == 20) crc[id][s] = 0;
                continue;
            }
            if (G_SystemAgiState == 1) G_SystemAgiState = 0;
            if (type == 17) {
                BYTE state = 0;
                if (!net.RUV_GetAudioBoardState(id, &state, 0)) {
                    ShowStyleFailure(id);
                    return 0;
                }
                m.B_SubType = state & 0x7F;
            }
            MirrorToModule(link, id, s, "System.agi", image, type == 19 && PerSubUnitFolders(link, id));
            // Enables the warnings in PlaceModule and the clean-up in ReconcileGroups, both of
            // which make sense only with a group table read from a module.
            G_CurGroup.groupsInUse = 1;
            G_IsSystem_agi = 1;
        }
    }

    if (reads > 0) {
        WORD elected = 0;
        // If three modules report 0x1A2B, 0x1A2B and 0x3C4D, then 0x1A2B is elected. A result of 0
        // means no usable value, and the loop below does not start.
        MostFrequentValue(&crc[0][0], &elected);
        for (int id = 0; elected != 0 && id < kModuleIDs; ++id) {
            tmodule& m = G_Module[link][id];
            if (m.I_Style == kEmptyStyle) continue;
            int s = 0;
            // Finds the first sub-unit carrying the elected checksum. The outer loop continues
            // after a match, so the group names come from the last matching module whose
            // Software.inf passes.
            while (s < m.B_SubIdCount && s < kOutputs && crc[id][s] != elected)
                ++s;
            if (s >= m.B_SubIdCount || s >= kOutputs) continue;
            // Only a file that passes its check is taken into the group table.
            if (G_IsSystem_agi == 1 && ReadModuleFile(link, id, s, "System.agi", &image) &&
                SystemFileCheckPasses(image.data(), static_cast<int>(image.size()), m.I_Style)) {
                LoadSystemAgiImage(image.data(), static_cast<int>(image.size()), &G_GroupHeader,
                                   &G_GroupMember, static_cast<BYTE>(m.I_Style));
                TraceGroupTable("Module save GInfo.TotalGroup= ");
            }
            if (ReadModuleFile(link, id, s, "Software.inf", &image) &&
                SystemFileCheckPasses(image.data(), static_cast<int>(image.size()), m.I_Style)) {
                // Limited by the length in the file, the bytes received and the fixed size. With
                // 338 in the head word and 512 received, n is 338, and at most 334 bytes follow
                // the four-byte head into the table.
                const size_t n =
                    std::min<size_t>({FileHeadWord(image, 0, m.I_Style), image.size(), kSoftwareInfSize});
                std::memset(G_GroupNameTable, 0, sizeof G_GroupNameTable);
                if (n > 4)
                    std::memcpy(G_GroupNameTable, image.data() + 4, std::min(n - 4, sizeof G_GroupNameTable));
                UnpackGroupNames();
                g_NamesLoaded = true;
            }
        }
    }

    // With no group file found so far, the table starts from its reset state. Setting the flag
    // then keeps a call for another link from resetting it again.
    if (G_IsSystem_agi == 0) {
        ResetGroupTable();
        G_IsSystem_agi = 1;
        G_CurGroup.current = 0;
    } else {
        // The current group becomes the first one with members, or 0 if all are empty.
        G_CurGroup.current = 0;
        for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g)
            if (G_GroupHeader.memberCount[g] > 0) {
                G_CurGroup.current = static_cast<BYTE>(g);
                break;
            }
    }
    return 1;
}

// Expects ElectGroupFile to have run for this link, because the placement checks compare each
// module with the group table it loaded. An absent module is skipped, but a failed identification
// ends the whole pass with 0.
int SyncLinkModules(int link, bool boardClass23, std::string rows[2]) {
    for (int id = 0; id < kModuleIDs; ++id) {
        ZeroDetectionProgress();
        SetDetectionSecondLine("Waiting...");
        const int found = IdentifyModule(link, id);
        if (found == kIdentifyFailed) return 0;
        if (found == kModuleAbsent) continue;
        tmodule& m = G_Module[link][id];
        const int type = m.I_Style;
        const bool systemFiles = boardClass23 || type == 18 || type == 19 || type == 20;
        if (systemFiles) {
            SyncModuleSys(link, id);
            SyncSoftwareInf(link, id);
        } else {
            // These modules have no system files read here, so they are placed as if Module.sys
            // were unusable.
            PlaceWithoutModuleSys(link, id, 0);
        }
        if (type == 17) SyncManualVMode(link, id);
        if ((type & 0x80) || (type >= 17 && type <= 20)) DownloadPresets(link, id);

        if (G_CommMode == 1 || G_CommMode == 2)
            SetDetectionStatus("Download Module IP: " + G_LinkAddressText[link] +
                               Format(" / ID:%d ", id + 1) + " Preset Files!!");
        else
            SetDetectionStatus(Format("Download Module COM:%d ID:%d Preset Files!!", link, id + 1));
        // The old count is the slot for this module, and it also picks the report row: the first
        // eight go to row 0, and the ninth, with n equal to 8, starts row 1.
        const int n = G_FoundCount[link]++;
        G_FoundID[link][n] = id;
        ++G_ModuleCount;
        rows[n < 8 ? 0 : 1] += ModuleReportText(link, id);
        NoteModuleFamily(type);
    }
    return 1;
}

// The counterpart of the placement checks: those add entries for modules that lack one, this
// removes entries that no found module accounts for. It reads G_FoundID and B_GroupIndex, so
// SyncLinkModules must have finished for every link first.
void ReconcileGroups() {
    if (!G_CurGroup.groupsInUse) return;
    auto describes = [](const tgroupmember& e) {
        for (int l = 0; l < G_LinkCount && l < kLinkSlots; ++l) {
            const int link = G_LinkList[l];
            if (link < 1 || link >= kLinkSlots) continue;
            for (int k = 0; k < G_FoundCount[link] && k < kModuleIDs; ++k) {
                const int id = G_FoundID[link][k];
                const tmodule& m = G_Module[link][id];
                const int family = m.I_Style & 0x7F;
                if (e.id != id) continue;
                if (m.I_Style == 19 || m.I_Style == 20) {
                    const bool newer = m.I_Style == 20 || FirmwareDate(link, id) > kTEQFolderDate;
                    for (int j = 0; j < m.B_SubIdCount && j < kOutputs; ++j) {
                        if (!newer && !(m.B_SubIdMask & (1 << j))) break;
                        // The entry must agree with the group now recorded for that sub-unit, so
                        // an entry left in a former group after a move is not accepted and gets
                        // removed.
                        if (e.sid == j && e.group == m.B_GroupIndex[j] && e.type == (m.I_Style & 0xFF) &&
                            e.subType == m.B_SubType)
                            return true;
                    }
                    continue;
                }
                const bool typed = m.I_Style == 17 || m.I_Style == 18 ||
                                   (family == 15 && FirmwareDate(link, id) >= 0x20061001u);
                // Modules outside types 19 and 20 occupy only sub-unit 0, so an entry with another
                // sub-unit cannot belong to them.
                if (e.sid != 0 || e.group != m.B_GroupIndex[0]) continue;
                if (!typed || ((e.type & 0x7F) == family && e.subType == m.B_SubType)) return true;
            }
        }
        return false;
    };
    for (int g = 0; g < kMaxGroups; ++g) {
        int i = 0;
        while (i < G_GroupHeader.memberCount[g] && i < kMaxGroupMembers) {
            // Taken as a copy, so its values stay intact while the removal changes the slot. The
            // index does not advance after a removal, so the entry that takes the freed place is
            // examined too.
            const tgroupmember e = G_GroupMember[g][i];
            if (describes(e)) {
                ++i;
                continue;
            }
            if (e.type == 19 || e.type == 20)
                Warn(Format("Remove ComNet_Index %d ID%d SID%d From Group%d", e.linkIndex + 1, e.id + 1,
                            e.sid + 1, g + 1));
            else
                Warn(Format("Remove ComNet_Index %d ID%d From Group%d", e.linkIndex + 1, e.id + 1, g + 1));
            G_GroupChanged[g] = 1;
            RemoveGroupMember(static_cast<BYTE>(g), e.id, e.sid, 0);
        }
    }
}

void FinishModuleSync() {
    TraceGroupTable("Final GInfo.TotalGroup= ");
    if (g_NamesLoaded) return;
    for (int g = 0; g < kGroupNameCount && g < kMaxGroups; ++g) {
        // The count is held between 0 and kGroupNameSize, so the loop below cannot write past the
        // end of a name.
        const int count = std::min<int>(std::max<int>(G_GroupHeader.memberCount[g], 0), kGroupNameSize);
        G_GroupNameLen[g] = static_cast<BYTE>(count);
        // A default name lists the group's members, one byte each: sub-unit in the high half, id
        // in the low four bits. Sub-unit 1 of id 5 gives 0x15.
        for (int i = 0; i < count; ++i)
            G_GroupName[g][i] =
                static_cast<char>((G_GroupMember[g][i].sid << 4) | (G_GroupMember[g][i].id & 0x0F));
    }
    // Runs last because it needs the names and lengths of all groups to be filled in.
    PackGroupNames();
}
