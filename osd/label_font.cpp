// [Label] of the program INI.
#include "osd/label_font.h"

#include <cstdio>

#include "platform/profile_ini.h"

LOGFONT ReadLabelFont(const std::string& ini) {
    LOGFONT lf;
    lf.lfWeight = 0;
    const std::string face = GetProfileText(ini, "Label", "lfFaceName");
    if (face.empty()) {
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
        return lf;
    }
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
    const auto num = [&](const char* key) { return GetPrivateProfileInt("Label", key, 0, ini.c_str()); };
    lf.lfWeight = static_cast<LONG>(num("lfWeight"));
    lf.lfCharSet = static_cast<BYTE>(num("lfCharSet"));
    lf.lfItalic = static_cast<BYTE>(num("lfItalic"));
    lf.lfOutPrecision = static_cast<BYTE>(num("lfOutPrecision"));
    lf.lfClipPrecision = static_cast<BYTE>(num("lfClipPrecision"));
    lf.lfQuality = static_cast<BYTE>(num("lfQuality"));
    lf.lfPitchAndFamily = static_cast<BYTE>(num("lfPitchAndFamily"));
    return lf;
}
