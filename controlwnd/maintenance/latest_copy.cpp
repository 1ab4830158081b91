/*
 * Builds the path of a module's "Latest" file from the data root, the temp folder and a per-module
 * folder name that takes in the BIOS version and ID, and then picks the extension by module type.
 */
#include "controlwnd/latest_copy.h"

#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"

namespace {

// 0-7 by the meter options, or -1 for none.
int OptionCode(const tmodule& m) {
    const int hd = B_HDOption(m, 0);
    if (I_MetersEnabled(m) != 1) return 0;
    if (I_MeterFlag1(m) != 0) {
        if (I_MeterFlag4(m) == 1) return 2;
        if (I_MeterFlag3(m) == 1) return 3;
        return hd == 0 ? 1 : -1;
    }
    if (I_MeterFlag4(m) == 1 && hd == 0) return 4;
    if (I_MeterFlag3(m) == 1 && hd == 0) return 5;
    if (hd == 1) return I_MeterFlag3(m) == 0 ? 6 : 7;
    return -1;
}

DWORD BiosOf(int link, int id) {
    unsigned long v = 0;
    G_ZOLNet[link].GetBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

} // namespace

std::string LatestCopyExtension(int link, int id) {
    const tmodule& m = G_Module[link][id];
    // The mask drops bit 7, so type 0x8D is treated as 13.
    switch (m.I_Style & 0x7F) {
    case 8:
        return ".N08";
    case 9:
        return ".N09";
    case 11:
        return ".N0B";
    case 13:
    case 18: {
        // Code 2 gives ".N2D", or ".NCD" for type 13 with B_HDBoard 1. A code of -1 leaves the
        // extension empty, so the path then ends in "Latest".
        const int code = OptionCode(m);
        if (code < 0) return "";
        const bool letters = (m.I_Style & 0x7F) == 13 && m.B_HDBoard() == 1;
        return std::string(".N") + static_cast<char>(letters ? 'A' + code : '0' + code) + "D";
    }
    default:
        return ".N04";
    }
}

std::string LatestCopyPath(int link, int id) {
    const tmodule& m = G_Module[link][id];
    return G_DataRoot + G_TempFolder +
           ModuleTempFolderName(link, m.I_Style, m.B_SubType, m.B_SubIdCount, BiosOf(link, id), id, 0) +
           "Latest" + LatestCopyExtension(link, id);
}
