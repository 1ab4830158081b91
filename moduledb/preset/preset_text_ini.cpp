/*
 * Picks the file extensions a module's text presets use and reads such a preset into the global
 * G_PresetZOL4. Each value is looked up on its own by section and key, with array indices written
 * into the key text, and then converted to a number where needed. The extensions depend on the
 * module's family and, for some families, on the board class of its link.
 */
#include "moduledb/preset/preset_text_ini.h"

#include <cstdio>
#include <cstring>

#include "moduledb/preset/model_preset_extension.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"
#include "platform/c_number_text.h"
#include "platform/profile_ini.h"

namespace {

constexpr DWORD kValueBuffer = 255; // values longer than 254 characters are cut

// A missing section, key or file gives an empty text, so callers cannot tell these cases apart.
std::string ReadValue(const char* section, const std::string& key, const std::string& path) {
    char value[kValueBuffer];
    GetPrivateProfileString(section, key.c_str(), "", value, kValueBuffer, path.c_str());
    return value;
}

// Key("IDData", 5) gives "IDData[5]", and the two-index form gives keys such as "OSDString[3][0]".
// These texts must match the file's keys.
std::string Key(const char* name, int a) {
    char key[64];
    std::snprintf(key, sizeof key, "%s[%d]", name, a);
    return key;
}

std::string Key(const char* name, int a, int b) {
    char key[64];
    std::snprintf(key, sizeof key, "%s[%d][%d]", name, a, b);
    return key;
}

int ReadInt(const char* section, const std::string& key, const std::string& path) {
    return CTextInt(ReadValue(section, key, path).c_str());
}

double ReadRate(const char* section, const std::string& key, const std::string& path) {
    return CTextDouble(ReadValue(section, key, path).c_str());
}

// The model extension of families 13 and 18 with its dot; family 13 takes ".ZOL4" where its option
// flags fall back to "N04".
std::string OptionExtension(int link, int id) {
    const std::string ext = GetModelPresetExtension(link, id);
    // An empty extension stays empty and does not turn into a lone dot.
    if (ext.empty()) return ext;
    if (ext == "N04") return ".ZOL4";
    return "." + ext;
}

} // namespace

// Fills both texts and returns true. Bad indices or a style outside 0..254 return false and leave
// them untouched.
bool PresetINIExtensions(int link, int id, std::string* generic, std::string* model) {
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return false;
    const tmodule& m = G_Module[link][id];
    // Bit 7 is masked off, so style 0x88 is handled as family 8.
    const int family = m.I_Style & 0x7F;
    switch (family) {
    case 8:
        *generic = ".N08";
        *model = ".ZOL2V";
        return true;
    case 9:
        *generic = ".N09";
        *model = ".ZOL4P";
        return true;
    case 11:
        *generic = ".N0B";
        *model = ".ZOLMcto";
        return true;
    default:
        break;
    }
    if (m.I_Style < 0 || m.I_Style > 254) return false;
    *generic = ".N04";
    // Links from 15 up skip the lookup and count as class 0, which rules out the ".GP" extension
    // for them.
    const int boardClass = link < 15 ? G_ZOLNet[link].m_BoardClass[id] : 0;
    // On link 3 this gives ".GP3". It must precede the plain family 13 test, which would otherwise
    // catch those modules first; family 15 without class 3 ends at ".ZOL4".
    if ((family == 13 && boardClass == 2) || (family == 15 && boardClass == 3)) {
        *model = ".GP" + std::to_string(link);
    } else if (family == 13 || family == 18) {
        *model = OptionExtension(link, id);
    } else {
        *model = ".ZOL4";
    }
    return true;
}

// Replaces the contents of G_PresetZOL4, which the caller reads afterwards. There is no result: a
// file that is absent looks like one without keys.
void ReadPresetINI(const std::string& path) {
    tpresetzol4& p = G_PresetZOL4;
    // These loops clear whole arrays, while the reads below use fixed counts, so an entry past
    // those counts cannot keep a value from the preset read before.
    for (double& r : p.ImageWndSideRate)
        r = 0;
    for (int i = 0; i < 180; ++i)
        p.IDData[i] = 0;
    for (auto& image : p.OSDString)
        for (auto& text : image)
            text.clear();
    for (double& r : p.ImageWndCropSideRate)
        r = 0;

    for (int i = 0; i < 180; ++i)
        p.IDData[i] = ReadInt("IDData", Key("IDData", i), path);
    for (int i = 0; i < 40; ++i)
        p.ImageWndSideRate[i] = ReadRate("ImageWndSideRate", Key("ImageWndSideRate", i), path);
    for (int image = 0; image < 4; ++image)
        for (int line = 0; line < 4; ++line)
            p.OSDString[image][line] = ReadValue("OSDString", Key("OSDString", image, line), path);
    // The router texts and numbers share the section RouterOSDString, although their keys begin
    // with different names, such as "RouterSourceOSD[9][3]".
    for (int source = 0; source < 10; ++source)
        for (int line = 0; line < 4; ++line)
            p.RouterSourceOSD[source][line] =
                ReadValue("RouterOSDString", Key("RouterSourceOSD", source, line), path);
    for (int n = 0; n < 10; ++n) {
        p.RouterOSDx[n] = ReadInt("RouterOSDString", Key("RouterOSDx", n), path);
        p.RouterOSDy[n] = ReadInt("RouterOSDString", Key("RouterOSDy", n), path);
        p.RouterOSDSize[n] = ReadInt("RouterOSDString", Key("RouterOSDSize", n), path);
        p.RouterOSDFontColor[n] = ReadInt("RouterOSDString", Key("RouterOSDFontColor", n), path);
        p.RouterOSDFontBackGroundColor[n] =
            ReadInt("RouterOSDString", Key("RouterOSDFontBackGroundColor", n), path);
        p.RouterOSDnChar[n] = ReadInt("RouterOSDString", Key("RouterOSDnChar", n), path);
    }
    for (int i = 0; i < 80; ++i)
        p.ImageWndCropSideRate[i] = ReadRate("ImageWndCropSideRate", Key("ImageWndCropSideRate", i), path);
}
