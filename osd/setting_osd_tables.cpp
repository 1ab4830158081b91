// The small rules of the Setting OSD dialog.
#include "osd/setting_osd_tables.h"

#include <cstdio>
#include <cstring>

#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"

// In product mode 3 the value counts sixteenths and is shown as a percentage with a trailing
// space: 0 gives "6.25 " and 15 gives "100.00 ". The other modes print the bare number.
std::string TransparencyText(int value) {
    char text[24];
    if (G_ProductMode == 3)
        std::snprintf(text, sizeof text, "%.2f ", (value + 1) * 6.25);
    else
        std::snprintf(text, sizeof text, "%d", value);
    return text;
}

bool ModuleTakesBmpLabels(int link, int id) {
    const tmodule& m = G_Module[link][id];
    const DWORD bios = ModuleBIOSDate(link, id);
    // The mask drops bit 7, so a style of 15 passes with or without it, while type 17 is compared
    // whole. Dates read as hex digits in year, month, day order, so a plain numeric comparison
    // orders them.
    if ((m.I_Style & 0x7F) == 15) return bios > 0x20060101;
    return Type17TakesBmpLabels(link, id);
}

bool Type17TakesBmpLabels(int link, int id) {
    const tmodule& m = G_Module[link][id];
    return m.I_Style == 17 && ModuleBIOSDate(link, id) >= 0x20080204 && m.B_BoardCode == 0x6730;
}

int Utf16Units(const BYTE* field) {
    int n = 0;
    // The count is tested first, so a field without a zero unit ends at 63 and no byte past index
    // 125 is read.
    while (n < 63 && (field[2 * n] | field[2 * n + 1]) != 0)
        ++n;
    return n;
}

std::string AnsiLine(const BYTE* field, int bytes) {
    const char* begin = reinterpret_cast<const char*>(field);
    // The bounded length lets a field that is filled to its last byte do without a terminator.
    return std::string(begin, strnlen(begin, std::size_t(bytes)));
}

std::string DefaultLabelName(int type, int subType, int image) {
    char name[24];
    if ((type & 0x7F) == 15) {
        std::snprintf(name, sizeof name, "Image %d", image + 1);
    } else if (type == 17) {
        // Other sub-types alternate the two kinds: image 2 becomes "Computer 2" and image 3 "Video
        // 2".
        if (subType == 0x40 || subType == 0x41)
            std::snprintf(name, sizeof name, "Source %d", image + 1);
        else if (subType == 0 || subType == 1 || subType == 8)
            std::snprintf(name, sizeof name, "Computer %d", image + 1);
        else
            std::snprintf(name, sizeof name, image % 2 == 0 ? "Computer %d" : "Video %d", image / 2 + 1);
    } else {
        std::snprintf(name, sizeof name, "Window %d", image + 1);
    }
    return name;
}
