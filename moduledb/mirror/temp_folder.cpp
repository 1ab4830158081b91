/*
 * Builds the mirror folder path of a module from its link, type, position and, for some types,
 * output and BIOS date. ModuleTempFolderName makes the model part, and LinkModuleTempFolder looks
 * up the module's details and puts the data root and temp folder in front.
 */
#include "moduledb/mirror/temp_folder.h"

#include <cstdio>

#include "moduledb/tables/globals.h"

namespace {

std::string Format(const char* pattern, int a, int b = 0, int c = 0, int d = 0) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

} // namespace

std::string ModuleTempFolderName(int link, int type, int subType, int outputCount, DWORD biosDate, int id,
                                 int sid) {
    // Links outside 2 to 10 share the number 1.
    const int l = (link >= 2 && link <= 10) ? link : 1;
    const int n = id + 1;
    const int s = sid + 1;
    // These families ignore bit 0x80; the second switch compares the full type value.
    switch (type & 0x7F) {
    case 8:
        return Format("/ZOL8%d_%d/", l, n);
    case 9:
        return Format("/ZOL9%d_%d/", l, n);
    case 11:
        return Format("/ZOLB%d_%d/", l, n);
    case 13:
        return Format("/ZOLD%d_%d/", l, n);
    case 15:
        return "/" + G_RUVFolderPrefix + Format("%d_%d/", l, n);
    default:
        break;
    }
    switch (type) {
    case 17:
        if (subType == 120) return Format("/BrennicRX%d_%d/", l, n);
        if (subType == 121) return Format("/BrennicTX%d_%d/", l, n);
        if (subType == 122) return Format("/BrennicCA%d_%d/", l, n);
        return Format("/ZOLH%d_%d/", l, n);
    case 18:
        return Format("/Ostrell%d_%d/", l, n);
    case 19:
        // From this date on each output has its own folder: link 2 with 4 outputs, id 0 and sid 1
        // gives "/TEQJ2_4_1/Sid2/". Earlier dates share one folder.
        if (biosDate >= 0x20080101u) return Format("/TEQJ%d_%d_%d/Sid%d/", l, outputCount, n, s);
        return Format("/TEQJ%d_%d/", l, n);
    case 20:
        return Format("/RUV800%d_%d_%d/Sid%d/", l, outputCount, n, s);
    default:
        return Format("/ZOL4x%d_%d/", l, n);
    }
}

// Uses the link that is current at the time of the call.
void GetModuleTempFolder(BYTE type, BYTE id, BYTE sid, std::string* out) {
    *out = LinkModuleTempFolder(G_V.G_nCom, type, id, sid);
}

std::string LinkModuleTempFolder(int link, BYTE type, BYTE id, BYTE sid) {
    int subType = 0, outputs = 0;
    unsigned long date = 0;
    // Out-of-range indexes skip the lookups, so the name is then built from zeros and a path is
    // still returned.
    if (link >= 0 && link < kLinkSlots && id < kModuleIDs) {
        subType = G_Module[link][id].B_SubType;
        outputs = G_Module[link][id].B_SubIdCount;
        G_ZOLNet[link].GetBIOSver(id, &date);
    }
    return G_DataRoot + G_TempFolder +
           ModuleTempFolderName(link, type, subType, outputs, static_cast<DWORD>(date), id, sid);
}
