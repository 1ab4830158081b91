/*
 * Works out the name of a module's latest preset, loads that file from the module's mirror folder
 * and applies it to G_Module. LoadLatestPreset sends a file-struct file through LoadPresetFile and
 * then to the apply function of the module's type; a file in the older form is read into
 * G_PresetFileImage, decoded into G_PresetZOL4 and applied from there. These work areas are
 * globals, so a load must be applied before the next one starts. Afterwards the serial mode and
 * baud index are noted as the stored ones.
 */
#include "moduledb/preset/latest_preset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_file_image.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "preset_file_support.h"

int G_StartupBaudCode[kLinkSlots][kModuleIDs];
int G_LinkBaudIndex[kLinkSlots];
BYTE G_PresetBrennicLatest[kBrennicBlockSize];

namespace {

constexpr int kNoGroup = 255;

// Gives 255 when the module has no outputs or no output has a smaller group index.
int SmallestGroup(const tmodule& m) {
    int smallest = kNoGroup;
    const int n = std::min<int>(m.B_SubIdCount, kOutputs);
    for (int i = 0; i < n; ++i)
        smallest = std::min<int>(smallest, m.B_GroupIndex[i]);
    return smallest;
}

// Bit 7 of the style is masked off, so types 19 and 147 both match. A date of 0, which
// ModuleBIOSDate returns for a link outside 0 to 14, counts as old.
bool OldTEQ(const tmodule& m, int link, int id) {
    return (m.I_Style & 0x7F) == 19 && ModuleBIOSDate(link, id) < 0x20080101u;
}

// What follows every applied preset: the stored COM A mode and rate, and the image values that only
// group mode keeps.
void AfterApply(int link, int id) {
    tmodule& m = G_Module[link][id];
    m.B_SerialAModeStored = m.B_SerialAMode;
    G_StartupBaudCode[link][id] = m.B_BaudRateIndex;
    // This must run before the loop below: with no groups in use the underscan values of output 0
    // are zeroed, so the module is sent 0 instead of the preset's value.
    if (G_CurGroup.groupsInUse == 0) {
        m.SAA7115Flag = 1;
        for (timage& image : m.B_Image[0])
            std::fill(std::begin(image.I_Underscan), std::end(image.I_Underscan), 0);
    }
    for (int w = 0; w < 4; ++w)
        G_ZOLNet[link].RUV_Insidevari(id, w, 0, m.B_Image[0][w].I_Underscan[4]);
}

int BigEndianWord(const BYTE* p) {
    // The bytes 0x01 0x40 give 0x0140, which is 320.
    return (p[0] << 8) | p[1];
}

// The older form opens with its name: "latest" or "Latest" at bytes 1 to 6.
bool TitledLatest(const BYTE* image) {
    const auto* title = reinterpret_cast<const char*>(image + 1);
    return std::memcmp(title, "latest", 6) == 0 || std::memcmp(title, "Latest", 6) == 0;
}

bool OlderFormFile(const std::string& path) {
    BYTE head[7] = {};
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    const size_t n = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
    // A missing file or one under 7 bytes counts as not older, so on a flash board it goes to
    // LoadPresetFile.
    return n == sizeof head && TitledLatest(head);
}

} // namespace

std::string LatestPresetName(int link, int id) {
    const tmodule& m = G_Module[link][id];
    const int type = m.I_Style, family = type & 0x7F;
    if (family == 8) return "Latest.N08";
    if (family == 9) return "Latest.N09";
    if (family == 11) return "Latest.N0B";
    if (family == 19 && OldTEQ(m, link, id)) {
        char name[32];
        // Group indexes start at 0 and the names at 1: a smallest index of 2 gives "Latest.GP3".
        std::snprintf(name, sizeof name, "Latest.GP%d", 1 + SmallestGroup(m));
        return name;
    }
    // Families 13, 15 and 17 match with or without bit 7, but 18, 19 and 20 must be the whole
    // type: 18 gives "Latest", while 146 (0x80 + 18) falls through to "Latest.N04".
    if (family == 13 || family == 15 || family == 17 || type == 18 || type == 20 || type == 19)
        return "Latest";
    return "Latest.N04";
}

int LoadLatestPreset(int link, int id, int sid) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || sid < 0 || sid >= kOutputs) return 0;
    tmodule& m = G_Module[link][id];
    const int type = m.I_Style;
    if (!(type & 0x80) && type != 17 && type != 18 && type != 19 && type != 20) return 0;
    CZOL_Net& net = G_ZOLNet[link];
    // An offline module returns 1 with nothing loaded, so 1 does not prove that a preset was
    // applied.
    if (!net.IsOnline()) return 1;

    const std::string name = LatestPresetName(link, id);
    const std::string path = PresetMirrorFolder(link, id, sid) + name;
    const int family = type & 0x7F;
    if (family == 19 && OldTEQ(m, link, id)) {
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        if (probe != nullptr) std::fclose(probe);
        if (probe == nullptr && G_SimulationMode == 0) {
            char text[32];
            std::snprintf(text, sizeof text, "ID %d ", id + 1);
            ShowPresetMessage("Error", std::string(text) + " File not found.", kPresetMbIconExclamation);
            return 0;
        }
        // An older module without a group has no group file to load; this counts as done, not as a
        // failure.
        if (SmallestGroup(m) == kNoGroup) return 1;
    }

    const BYTE boardClass = net.m_BoardClass[id];
    // A flash board keeps the older families' "Latest.N0x" in the file-struct form as well, as the close
    // writes it there; a file in the older form still loads as one.
    const bool flashBoard = boardClass == 2 || boardClass == 3;
    if (flashBoard && (name == "Latest" || (family != 19 && !OlderFormFile(path)))) {
        const int apply = family == 15 || (type >= 17 && type <= 20) ? 1 : 0;
        if (!LoadPresetFile(link, id, 0, path, apply)) return 0;
        if (type == 18) {
            UpdataLoadIDImageData_Ostrell(link, id, 0);
        } else if (type == 19) {
            UpdataLoadIDImageData_TEQ8000(link, id, sid);
        } else if (type == 20) {
            UpdataLoadIDImageData_RUV8001(link, id, sid);
        } else if (type == 17) {
            UpdataLoadIDImageData_ZOL8000(link, id, 0);
            std::memcpy(G_PresetBrennicLatest, G_PresetBrennic, sizeof G_PresetBrennicLatest);
            // Product mode 3 takes the header length from the Brennic block, while the window
            // length comes from the first ZOL8000 window in both cases.
            const BYTE* header = G_ProductMode == 3 ? G_PresetBrennic : G_PresetZOL8000.header;
            m.PresetHeaderLength = static_cast<WORD>(BigEndianWord(header));
            m.PresetWindowLength = static_cast<WORD>(BigEndianWord(G_PresetZOL8000.window[0]));
        } else if (family >= 15) {
            UpdataLoadIDImageData_FileStruct(link, id, 0);
        } else {
            UpdataLoadIDImageData_ZOL4(link, id);
        }
        AfterApply(link, id);
        return 1;
    }

    // Type 19 gets here when the board is not a flash board or the name is a group name. Beyond
    // what LoadPresetFile does, just the output mode of output 0 is set, from header byte 6, and
    // AfterApply is not run.
    if (type == 19) {
        if (!LoadPresetFile(link, id, 0, path, 1)) return 0;
        SetOutputModeByIndex(m, 0, PresetOutputModeIndex(G_PresetTEQ8000.header[6]));
        return 1;
    }

    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return 0;
    // Clearing first makes the bytes past the end of a short file zero instead of leftovers of the
    // previous preset; an empty file then fails the title test below.
    std::memset(G_PresetFileImage, 0, sizeof G_PresetFileImage);
    std::fread(G_PresetFileImage, 1, sizeof G_PresetFileImage, in);
    std::fclose(in);
    // A file whose name bytes do not read "Latest" is left where it is: it may be the user's.
    if (!TitledLatest(G_PresetFileImage)) return 0;
    DecodePresetZOL4(link, id);
    UpdataLoadIDImageData_ZOL4(link, id);
    // The link takes its baud index from its master module alone, as the low four bits of entry
    // 25.
    if (id == G_MasterID[link]) G_LinkBaudIndex[link] = G_PresetZOL4.IDData[25] & 0x0F;
    m.B_SerialAModeStored = m.B_SerialAMode;
    G_StartupBaudCode[link][id] = m.B_BaudRateIndex;
    return 1;
}
