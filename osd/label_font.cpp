// [Label] of the program INI.
#include "osd/label_font.h"

#include <cstdio>
#include <string>

#include "platform/profile_ini.h"

// Reads and writes the label font as single keys of the INI section. The face name decides whether
// a font is stored at all: without one the reader returns Arial with weight 0 and skips the other
// keys. The height is left to ReadLabelFontWithHeight.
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

LOGFONT ReadLabelFontWithHeight(const std::string& ini) {
    LOGFONT lf = ReadLabelFont(ini);
    // Height is read only when a face is stored. The profile call returns an unsigned value, so
    // the cast through int brings back negative heights: 4294967280 becomes -16.
    if (!GetProfileText(ini, "Label", "lfFaceName").empty())
        lf.lfHeight =
            static_cast<LONG>(static_cast<int>(GetPrivateProfileInt("Label", "lfHeight", 0, ini.c_str())));
    return lf;
}

// Writes the height along with the keys that ReadLabelFont takes, so ReadLabelFontWithHeight can
// restore the whole set.
void WriteLabelFont(const std::string& ini, const LOGFONT& lf) {
    const auto put = [&](const char* key, long value) {
        WritePrivateProfileString("Label", key, std::to_string(value).c_str(), ini.c_str());
    };
    WritePrivateProfileString("Label", "lfFaceName", lf.lfFaceName, ini.c_str());
    put("lfHeight", lf.lfHeight);
    put("lfWeight", lf.lfWeight);
    put("lfCharSet", lf.lfCharSet);
    put("lfItalic", lf.lfItalic);
    put("lfOutPrecision", lf.lfOutPrecision);
    put("lfClipPrecision", lf.lfClipPrecision);
    put("lfQuality", lf.lfQuality);
    put("lfPitchAndFamily", lf.lfPitchAndFamily);
}
