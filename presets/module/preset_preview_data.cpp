// Decoding a listed preset for the module preset dialog, its stacking order and its preview texts.
#include "presets/module/preset_preview_data.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "moduledb/preset/preset_file_image.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"

namespace {

using namespace preset_entry;

// Upper limit of one read into the image buffer; bytes of a longer file beyond it are ignored.
constexpr int kOlderReadMax = kPresetFileImageSize;

// The decode target is shared by all previews, so these arrays are zeroed first; otherwise values
// of the preset shown before could remain wherever the new one sets none.
void ClearDecodedPreset() {
    tpresetzol4& p = G_PresetZOL4;
    for (int& v : p.IDData)
        v = 0;
    for (double& r : p.ImageWndSideRate)
        r = 0;
    for (double& r : p.ImageWndCropSideRate)
        r = 0;
}

// Bounds-checked lookup: the size comes from the array type, so the argument must be a real array,
// not a pointer. A negative or too large index gives null, which Text turns into an empty string,
// so odd values in a preset file yield blank text instead of a stray read.
template <class T, std::size_t N> const T* Entry(const T (&table)[N], int index) {
    return index >= 0 && index < static_cast<int>(N) ? &table[index] : nullptr;
}

std::string Text(const std::string* s) {
    return s ? *s : std::string();
}

} // namespace

// The result is left in G_PresetZOL4, not returned. Family 13 module files go through
// LoadPresetFile; everything else is read raw into G_PresetFileImage and decoded from there. The
// target is cleared before the file is opened, so after a false return the previously decoded
// preset is gone too.
bool DecodeListedPreset(int link, int id, bool moduleFile, int family, const std::string& path) {
    ClearDecodedPreset();
    if (moduleFile && family == 13) {
        if (!LoadPresetFile(link, id, 0, path, 0)) return false;
    } else {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return false;
        std::memset(G_PresetFileImage, 0, sizeof G_PresetFileImage);
        std::fread(G_PresetFileImage, 1, kOlderReadMax, file); // the rest stays 0
        std::fclose(file);
        DecodePresetZOL4(link, id);
    }
    // Has to follow decoding, because it tells an unset stacking order by the zeros the decoder
    // left.
    ApplyStackingDefaults(G_PresetZOL4);
    return true;
}

// All-zero level words would name image 0 four times, so they are taken as unset and become 0, 1,
// 2, 3; an all-zero pair becomes 0, 1. One non-zero word is enough to keep a group as it was
// decoded.
void ApplyStackingDefaults(tpresetzol4& p) {
    int* d = p.IDData;
    if (d[kLevelWords] == 0 && d[kLevelWords + 1] == 0 && d[kLevelWords + 2] == 0 && d[kLevelWords + 3] == 0)
        for (int k = 0; k < 4; ++k)
            d[kLevelWords + k] = k;
    if (d[kPairWords] == 0 && d[kPairWords + 1] == 0) d[kPairWords + 1] = 1;
}

// With an image sent to back, or in families 8, 9 and 11, levels[i] is the depth of image i, 0
// being the rearmost. With the defaults, lower is 1, upper is 3 and pair is 1, so those families
// get 0, 1, 2, 3. A pair or top-image word out of range leaves all four at -1, which the caller
// must expect.
void PresetStackingLevels(const tpresetzol4& p, int levels[4]) {
    const int* d = p.IDData;
    const int lower = d[kLevelWords + 1], upper = d[kLevelWords + 3], pair = d[kPairWords + 1];
    // The image named by the word gets 3 and its partner 2. With image 2 sent to back and lower
    // equal to 1, the result is 2, 3, 0, 1.
    auto U = [&](int k) { return upper == k ? 3 : 2; };
    auto L = [&](int k) { return lower == k ? 3 : 2; };
    int toBack = -1;
    // The first image flagged wins; later flags are not looked at.
    for (int v = 0; v < 4 && toBack < 0; ++v)
        if (d[Image(v, kToBack)] == 1) toBack = v;
    const int family = d[kFamily] & 0x7F;
    int order[4] = {-1, -1, -1, -1};
    switch (toBack) {
    case 0:
        order[0] = 0, order[1] = 1, order[2] = U(2), order[3] = U(3);
        break;
    case 1:
        order[0] = 1, order[1] = 0, order[2] = U(2), order[3] = U(3);
        break;
    case 2:
        order[0] = L(0), order[1] = L(1), order[2] = 0, order[3] = 1;
        break;
    case 3:
        order[0] = L(0), order[1] = L(1), order[2] = 1, order[3] = 0;
        break;
    default:
        if (family == 8 || family == 9 || family == 11) {
            if (pair != 0 && pair != 1) break;
            const int lowPair = pair == 0 ? 2 : 0, highPair = pair == 0 ? 0 : 2;
            order[0] = lower == 0 ? lowPair + 1 : lowPair;
            order[1] = lower == 1 ? lowPair + 1 : lowPair;
            order[2] = upper == 2 ? highPair + 1 : highPair;
            order[3] = upper == 3 ? highPair + 1 : highPair;
        } else {
            static constexpr int kByTop[4][4] = {{3, 2, 1, 0}, {3, 2, 0, 1}, {3, 1, 0, 2}, {2, 1, 0, 3}};
            const int top = d[kTopImage];
            if (top < 0 || top > 3) break;
            std::memcpy(order, kByTop[top], sizeof order);
        }
        break;
    }
    std::memcpy(levels, order, sizeof order);
}

// A custom mode is spelled out from its own words, such as 1920x1080(60Hz); other modes go through
// an index table and then the name table. The video standard is appended without a separator, and
// an index outside its table adds nothing.
std::string PresetResolutionText(const tpresetzol4& p) {
    const int* d = p.IDData;
    std::string text;
    if (d[kMode] == kCustomMode) {
        char custom[64];
        std::snprintf(custom, sizeof custom, "%dx%d(%dHz)", d[kCustomWidth], d[kCustomHeight],
                      d[kCustomRefresh]);
        text = custom;
    } else if (const int* entry = Entry(G_ModeNameIndex, d[kMode])) {
        text = Text(Entry(G_ResolutionName, *entry));
    }
    return text + Text(Entry(G_VideoStandardName, d[kStandard]));
}

std::string PresetModelText(int family) {
    switch (family) {
    case 0:
        return "";
    case 8:
        return "ZOL-Duxel";
    case 9:
        return "ZOL-Pravo/Cirrel";
    case 11:
        return "ZOL-Marcato";
    case 13:
        return "RUV";
    case 18:
        return "Ostrell";
    default:
        return "ZOL4-Sorel";
    }
}

// The source number means something different per family, so each picks its own name table. Odd
// images of families 9 and 11 need two lookups, number to index and index to name; odd images of
// family 8 have no text.
std::string PresetSourceText(const tpresetzol4& p, int image) {
    const int family = p.IDData[kFamily] & 0x7F;
    const int source = p.IDData[Image(image, kSource)];
    const bool odd = image % 2 == 1;
    auto video = [&] {
        const int* index = Entry(G_VideoInputIndex, source);
        return index ? Text(Entry(G_VideoInputName, *index)) : std::string();
    };
    switch (family) {
    case 0:
        return "";
    case 8:
        return odd ? "" : Text(Entry(G_ComputerInputName, source));
    case 9:
        return odd ? video() : Text(Entry(G_ComputerInputName, source));
    case 11:
        return odd ? video() : Text(Entry(G_VGAInputName, source));
    default:
        return Text(Entry(G_SourceName, source));
    }
}

// False only for an even image of family 11 whose source lies outside the colour table, and then
// *colour is not written. Other images take a fixed colour, with the index masked to 0 to 3.
bool PresetImageColour(const tpresetzol4& p, int image, DWORD* colour) {
    const int family = p.IDData[kFamily] & 0x7F;
    if (family == 11 && image % 2 == 0) {
        const DWORD* c = Entry(G_SourceColour, p.IDData[Image(image, kSource)]);
        if (!c) return false;
        *colour = *c;
        return true;
    }
    *colour = G_ImageColour[image & 3];
    return true;
}

// Each image has a block of 51 words from word 250, with colour triplets from offset 13. Image 1
// with f = 2 starts at 250 + 51 + 13 + 6 = 320. The first word ends up in the lowest byte. Neither
// index is checked here, so the caller must keep both in range.
DWORD PresetBorderColour(const tpresetzol4& p, int image, int f) {
    const int* c = p.IDData + 250 + 51 * image + 13 + 3 * f;
    return static_cast<DWORD>(c[0] & 0xFF) | (static_cast<DWORD>(c[1] & 0xFF) << 8) |
           (static_cast<DWORD>(c[2] & 0xFF) << 16);
}
