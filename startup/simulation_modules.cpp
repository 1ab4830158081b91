// Filling the records of simulated group members: from defaults (text configuration) or from the
// files restored into their mirror folders (folder configuration).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <strings.h>
#include <vector>

#include "moduledb/globals.h"
#include "moduledb/group_table.h"
#include "moduledb/module_sys.h"
#include "moduledb/preset_work_areas.h"
#include "moduledb/temp_folder.h"
#include "startup/glimmerly_app.h"
#include "startup/module_sys_decode.h"

namespace {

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

// A file of the folder by its name in any case (the restored files keep the case they were saved with).
std::string FindFileNoCase(const std::string& folder, const char* name) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (::strcasecmp(entry.path().filename().c_str(), name) == 0) return entry.path().string();
    return folder + name;
}

} // namespace

void CGlimmerlyApp::LoadSimulatedModuleFiles(BYTE id, BYTE sid, int group, int member, int firstID) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id >= kModuleIDs || sid >= kOutputs) return;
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
    if (family == 15) SpreadSlotBytes(m, sid, b);
    if (type == 17) SetSlotBoard(m, sid, b == 65);
    if (type == 18) SetSlotBoard(m, sid, (b & 0x7F) != 0 && (b & 0x7F) != 0x42);
    if (type == 20) SetSlotBoard(m, sid, false);

    // The family's default Module.sys block into the record; the group stays the member's.
    const BYTE none[1] = {0};
    BYTE groups[4];
    DecodeModuleSys(link, id, sid, none, 0, groups);
    m.B_GroupIndex[sid] = static_cast<BYTE>(group);
    m.SystemInfoLoaded = 1;
    if (type == 18 || type == 20) FollowFirstModuleComA(m, first);

    WriteSystemAgi(link, static_cast<BYTE>(type), id, sid);
}

BOOL CGlimmerlyApp::LoadSimulatedModuleSys(BYTE id, BYTE sid, int group, int member, int) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id >= kModuleIDs || sid >= kOutputs) return 0;
    tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    const int family = type & 0x7F;
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(type), id, sid, &folder);

    if (type == 17) {
        std::ifstream vmode(FindFileNoCase(folder, "ManualVMode.inf"), std::ios::binary);
        if (vmode) vmode.read(reinterpret_cast<char*>(G_ManualVModeImage[id]), kManualVModeSize);
    }
    std::ifstream sys(FindFileNoCase(folder, "module.sys"), std::ios::binary);
    if (!sys) return 0;
    std::vector<BYTE> image(kModuleSysImageSize);
    sys.read(reinterpret_cast<char*>(image.data()), kModuleSysImageSize);
    const int length = static_cast<int>(sys.gcount());

    if (family == 15 || family == 17 || family == 18 || family == 19 || family == 20) {
        m.B_SubIdCount = 1;
        m.B_SubIdMask = 1;
        m.SystemInfoLoaded = 1;
        const BYTE b = G_GroupMember[group][member].subType;
        if (family == 15) SpreadSlotBytes(m, sid, b);
        if (type == 17) SetSlotBoard(m, sid, b == 65);
        if (type == 18) SetSlotBoard(m, sid, (b & 0x7F) != 0 && (b & 0x7F) != 0x42);
        if (type == 20) SetSlotBoard(m, sid, false);
        BYTE groups[4];
        DecodeModuleSys(link, id, sid, image.data(), length, groups);
    }
    return 1;
}
