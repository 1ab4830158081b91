/*
 * Gives the preset file extension for a module type: a fixed one for most families, and for
 * families 13 and 18 one built from the eight board option flags.
 */
#include "moduledb/preset/model_preset_extension.h"

#include <cstring>

#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/tables/globals.h"

std::string ModelPresetExtension(int type, const BYTE boardOption[8]) {
    const int family = type & 0x7F;
    switch (family) {
    case 8:
        return "N08";
    case 9:
        return "N09";
    case 11:
        return "N0B";
    case 13:
    case 18: {
        BYTE flags[8];
        std::memcpy(flags, boardOption, sizeof flags);
        if (family == 18) flags[7] = 0; // the Ostrell rows ignore option P
        std::string ext = OptionFlagPattern(flags);
        // A result too short to hold "*." gives an empty extension.
        if (ext.size() < 2) return {};
        ext.erase(0, 2); // "*."
        // A pattern "*.abc" gives "abc" for family 13 and "abI" for family 18.
        if (family == 18) ext.back() = 'I';
        return ext;
    }
    default:
        return "N04";
    }
}

std::string GetModelPresetExtension(int link, int id) {
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return {};
    const tmodule& m = G_Module[link][id];
    return ModelPresetExtension(m.I_Style, m.B_BoardOption);
}
