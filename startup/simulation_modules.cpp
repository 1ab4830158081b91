// Filling the records of simulated group members: from defaults (text configuration) or from the
// files restored into their mirror folders (folder configuration).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/default_preset_blocks.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/name_tables.h"
#include "platform/data_root.h"
#include "startup/detection_state.h"
#include "startup/glimmerly_app.h"
#include "startup/module_sync.h"
#include "startup/module_sys_decode.h"

namespace {

constexpr int kRUV8001BlockSize = 147; // the RUV-8001 Module.sys as read
constexpr int kCappedWidth = 816;      // family-15 default window limits of the standard board
constexpr int kCappedHeight = 460;

// The slot bytes of sub-ID sid from the member's sub-type byte b.
void SpreadSlotBytes(tmodule& m, int sid, BYTE b) {
    BYTE* slot = m.BoardOptions(sid);
    slot[kSlotBoard] = b != 0 ? 1 : 0;
    slot[kSlotDigital] = (b & 0x04) ? 4 : (b & 0x07);
    slot[kUBLowBits] = b & 0x07;
    slot[kUBFlag3] = (b >> 3) & 1;
    slot[kSlotOptD] = (b >> 4) & 1;
    slot[kSlotOptA] = (b >> 5) & 1;
    slot[kSlotOptH] = (b >> 6) & 1;
    slot[kBoardVariant] = (b >> 7) & 1;
    m.BoardVariant = (b >> 7) & 1;
}

void SetSlotBoard(tmodule& m, int sid, bool on) {
    m.BoardOptions(sid)[kSlotBoard] = on ? 1 : 0;
}

// The slot bytes of sub-ID sid by family, from the member's sub-type byte b.
void SetSlotBytes(tmodule& m, int sid, BYTE b) {
    const int type = m.I_Style;
    if ((type & 0x7F) == 15) SpreadSlotBytes(m, sid, b);
    if (type == 17) SetSlotBoard(m, sid, b == 65);
    if (type == 18) SetSlotBoard(m, sid, (b & 0x7F) != 0 && (b & 0x7F) != 0x42);
    if (type == 20) SetSlotBoard(m, sid, false);
}

// The audio-source mode of a family-15 output from its SDI flag and its board options.
void SetAudioSourceMode(tmodule& m, int sid) {
    const BYTE* slot = m.BoardOptions(sid);
    if (slot[kSlotOptH] == 1)
        m.UBMode = 2;
    else if (slot[kUBFlag3] == 1)
        m.UBMode = slot[kSlotDigital] != 0 ? 1 : 0;
}

// COM A of a type-18 or type-20 module follows the link's first module.
void FollowFirstModuleComA(tmodule& m, const tmodule& first) {
    const int type = first.I_Style;
    const int family = type & 0x7F;
    if (type == 18 || type == 20) {
        const int mode = first.B_SerialMode & 0x0F;
        m.B_SerialMode = static_cast<BYTE>((m.B_SerialMode & 0xF0) | mode);
        if (mode == 2) m.B_BaudRateIndex = 6;
        if (mode == 4) m.B_BaudRateIndex = 8;
    } else if (family == 15 || type == 17 || type == 19) {
        m.B_SerialMode = static_cast<BYTE>(m.B_SerialMode & 0xF0);
        m.B_BaudRateIndex = 9;
    }
}

// A Module.sys image into the record over the family's default; a RUV-8001 file lies over that
// family's default block, so that a short file keeps the default tail.
void DecodeOverDefault(int link, BYTE id, BYTE sid, const BYTE* file, int length) {
    BYTE groups[4];
    if (G_Module[link][id].I_Style != 20) {
        DecodeModuleSys(link, id, sid, file, length, groups);
        return;
    }
    BYTE block[kRUV8001BlockSize] = {};
    SetDefaultModuleBlock_RUV8001(block, 0);
    std::memcpy(block, file, static_cast<size_t>(std::clamp(length, 0, kRUV8001BlockSize)));
    DecodeModuleSys(link, id, sid, block, kRUV8001BlockSize, groups);
}

// The family's default Module.sys into the record; the group indices stay the members'.
void DefaultModuleSys(int link, BYTE id, BYTE sid) {
    tmodule& m = G_Module[link][id];
    BYTE groupIndex[kOutputs];
    std::memcpy(groupIndex, m.B_GroupIndex, sizeof groupIndex);
    const BYTE none[1] = {0};
    DecodeOverDefault(link, id, sid, none, 0);
    std::memcpy(m.B_GroupIndex, groupIndex, sizeof groupIndex);
}

// Width and height of an output-mode code; a code outside the table is entry 0.
tsize ModeSize(int code) {
    return G_OutputModeSize[PresetOutputModeIndex(code)];
}

// The mode code of a header: the configured code, also written into it, else the header's own.
int HeaderModeCode(BYTE* at, int configured) {
    if (configured != 0) *at = static_cast<BYTE>(configured);
    return *at;
}

// Family 15: four windows in a 2 x 2 grid, limited to 816 x 460 on the standard board.
void DefaultRUV8004Windows(const tmodule& m, int configured) {
    const tsize size = ModeSize(HeaderModeCode(G_PresetRUV8004.header + 4, configured));
    const int w = size.width / 2, h = size.height / 2;
    const bool capped = m.BoardVariant == 0;
    for (int k = 0; k < 4; ++k) {
        BYTE* r = G_PresetRUV8004.window[k];
        const int left = (k % 2) * w, top = (k / 2) * h;
        SetPresetWord(r + 2, left, false);
        SetPresetWord(r + 4, top, false);
        SetPresetWord(r + 6, left + (capped ? std::min(w, kCappedWidth) : w), false);
        SetPresetWord(r + 8, top + (capped ? std::min(h, kCappedHeight) : h), false);
    }
}

// Type 17: one window per image, 2 x 2 below five images, else 4 x 4 (position, width, height).
void DefaultZOL8000Windows(const tmodule& m, int sid, int configured) {
    const tsize size = ModeSize(HeaderModeCode(G_PresetZOL8000.header + 3, configured));
    const int images = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
    const int columns = images < 5 ? 2 : 4;
    const int w = size.width / columns, h = size.height / columns;
    for (int k = 0; k < images; ++k) {
        BYTE* r = G_PresetZOL8000.window[k];
        SetPresetWord(r + 2, (k % columns) * w, false);
        SetPresetWord(r + 4, (k / columns) * h, false);
        SetPresetWord(r + 6, w, false);
        SetPresetWord(r + 8, h, false);
    }
}

// The three default layouts of a type-17 module as "layout1.GP1" to "layout3.GP1".
void SaveLayoutFiles(int link, BYTE id, BYTE sid, BYTE subType) {
    for (int i = 1; i <= 3; ++i) {
        SetDefaultWindowBlocks_ZOL8000(subType, i);
        UpdataLoadIDImageData_ZOL8000(link, id, sid);
        char name[16];
        std::snprintf(name, sizeof name, "layout%d.GP1", i);
        SavePresetFile(link, id, sid, 0, name);
    }
}

// The family's default preset, with the window defaults of the output mode, applied and saved as
// "Latest" (families 15, 17, 18 and 20).
void SaveDefaultLatest(int link, BYTE id, BYTE sid, BYTE subType, int configured) {
    const tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    if ((type & 0x7F) == 15) {
        SetDefaultWindowBlocks_RUV8004();
        DefaultRUV8004Windows(m, configured);
        UpdataLoadIDImageData_FileStruct(link, id, sid);
    } else if (type == 17) {
        SetDefaultWindowBlocks_ZOL8000(subType, 0);
        DefaultZOL8000Windows(m, sid, configured);
        UpdataLoadIDImageData_ZOL8000(link, id, sid);
    } else if (type == 18) {
        SetDefaultInputBlocks_Ostrell(subType);
        UpdataLoadIDImageData_Ostrell(link, id, sid);
    } else if (type == 20) {
        SetDefaultInputBlocks_RUV8001(subType);
        UpdataLoadIDImageData_RUV8001(link, id, sid);
    } else {
        return;
    }
    SavePresetFile(link, id, sid, 0, "Latest");
}

// Type 19: the default audio preset of the output as its "Latest", at the configured output mode.
void SaveTEQLatest(int link, BYTE id, BYTE sid, int configured) {
    tmodule& m = G_Module[link][id];
    const int code = configured != 0
                         ? configured
                         : G_OutputModeCode[std::clamp(m.B_OutputMode[sid], 0, kOutputModeCount - 1)];
    SetOutputModeByIndex(m, sid, PresetOutputModeIndex(code));
    SetDefaultAudioBlocks_TEQ8000(0, sid, code);
    SavePresetFile(link, id, sid, 0, "Latest");
}

// "System.agi" of the group tables into the module's mirror folder.
void WriteSystemAgi(int link, BYTE type, BYTE id, BYTE sid) {
    std::vector<BYTE> image;
    const int length = BuildSystemAgiImage(link, id, image);
    if (length <= 0) return;
    std::string folder;
    GetModuleTempFolder(type, id, sid, &folder);
    std::ofstream(folder + "System.agi", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), length);
}

// The module output's preset files in its mirror folder, counted into Imbeded_nFile.
void ListPresetFiles(int link, BYTE type, BYTE id, BYTE sid) {
    std::string folder;
    GetModuleTempFolder(type, id, sid, &folder);
    Imbeded_nFile[link][id][sid] = ListModuleFiles(link, id, sid, type, folder);
}

} // namespace

void CGlimmerlyApp::LoadSimulatedModuleFiles(BYTE id, BYTE sid, int group, int member, int firstID) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id >= kModuleIDs || sid >= kOutputs) return;
    if (group < 0 || group >= kMaxGroups || member < 0 || member >= kMaxGroupMembers) return;
    tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    const int family = type & 0x7F;
    const BYTE b = G_GroupMember[group][member].subType;
    const tmodule& first = G_Module[link][firstID >= 0 && firstID < kModuleIDs ? firstID : id];

    m.SystemInfoLoaded = 1;
    if (family == 15 || type == 17 || type == 18) {
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
    }
    SetSlotBytes(m, sid, b);
    if (family == 15) SetAudioSourceMode(m, sid);

    DefaultModuleSys(link, id, sid);
    m.B_GroupIndex[sid] = static_cast<BYTE>(group);
    if (type == 17) {
        m.PresetHeaderLength = kZOL8000HeaderSize;
        m.PresetWindowLength = kWindowRecordSize;
        m.ModuleSysLength = kModuleSysSizeZOL8000;
        SaveLayoutFiles(link, id, sid, b);
    }
    if (type == 18 || type == 20) FollowFirstModuleComA(m, first);
    if (id == firstID && (family == 15 || type == 17 || type == 18))
        G_LinkBaudIndex[link] = m.B_BaudRateIndex;

    if (type == 19)
        SaveTEQLatest(link, id, sid, m_SimOutputMode[id]);
    else
        SaveDefaultLatest(link, id, sid, b, m_SimOutputMode[id]);
    WriteSystemAgi(link, static_cast<BYTE>(type), id, sid);
    ListPresetFiles(link, static_cast<BYTE>(type), id, sid);
}

BOOL CGlimmerlyApp::LoadSimulatedModuleSys(BYTE id, BYTE sid, int group, int member, int) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id >= kModuleIDs || sid >= kOutputs) return 0;
    if (group < 0 || group >= kMaxGroups || member < 0 || member >= kMaxGroupMembers) return 0;
    tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    const int family = type & 0x7F;
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(type), id, sid, &folder);

    if (type == 17) LoadManualVModeCopy(folder, id);
    std::ifstream sys(PathInAnyCase(folder, "module.sys"), std::ios::binary);
    if (!sys) return 0;
    std::vector<BYTE> image(kModuleSysImageSize);
    sys.read(reinterpret_cast<char*>(image.data()), kModuleSysImageSize);
    const int length = static_cast<int>(sys.gcount());

    if (family == 15 || family == 17 || family == 18 || family == 19 || family == 20) {
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
        m.SystemInfoLoaded = 1;
        SetSlotBytes(m, sid, G_GroupMember[group][member].subType);
        ListPresetFiles(link, static_cast<BYTE>(type), id, sid);
        DecodeOverDefault(link, id, sid, image.data(), length);
    }
    return 1;
}
