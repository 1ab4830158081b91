/*
 * Label helpers: one tests a label's type and flags, the other fills a LOGFONT from the Label
 * section of the initial-data INI.
 */
#include "moduledb/label_font.h"

#include <cstdio>
#include <string>

#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"

// The mask lets styles 0x0F and 0x8F both count as 15, and there flag bit 0 alone is not enough.
bool IsBitmapLabel(const tmodule& m, const timage& im) {
    return ((m.I_Style & 0x7F) == 15 && (im.I_Flags & 0xFE)) ||
           (m.I_Style == 17 && m.B_BoardCode == 0x6730 && (im.I_Flags & 2));
}

// lfHeight is left as the caller set it; a missing face name keeps the old one, while missing
// numbers become 0.
void ReadLabelFont(LOGFONT* lf) {
    const std::string& ini = G_InitialDataIni;
    if (ProfileKeyExists(ini, "Label", "lfFaceName")) {
        const std::string face = GetProfileText(ini, "Label", "lfFaceName");
        std::snprintf(lf->lfFaceName, sizeof lf->lfFaceName, "%s", face.c_str());
    }
    const auto num = [&](const char* key) { return GetPrivateProfileInt("Label", key, 0, ini.c_str()); };
    lf->lfWeight = static_cast<LONG>(num("lfWeight"));
    lf->lfItalic = static_cast<BYTE>(num("lfItalic"));
    lf->lfCharSet = static_cast<BYTE>(num("lfCharSet"));
    lf->lfOutPrecision = static_cast<BYTE>(num("lfOutPrecision"));
    lf->lfClipPrecision = static_cast<BYTE>(num("lfClipPrecision"));
    lf->lfQuality = static_cast<BYTE>(num("lfQuality"));
    lf->lfPitchAndFamily = static_cast<BYTE>(num("lfPitchAndFamily"));
}
