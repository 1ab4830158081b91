// SaveGroupLayout and LoadGroupLayout: a module's section of its link's group layout file, and the
// default tiling of a module without one.
#include "layout/group_layout_file.h"

#include <algorithm>
#include <cstdlib>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "platform/profile_ini.h"
#include "startup/detection_state.h"

namespace {

// The buffer is one byte longer than this and zeroed, so a value that fills it is still
// terminated.
constexpr DWORD kReadBuffer = 255;

std::string Key(const char* name, int i) {
    return std::string(name) + "[" + std::to_string(i) + "]";
}
std::string Section(int id) {
    return "ID" + std::to_string(id);
}
std::string LinkSection(int link) {
    return "COM_IP" + std::to_string(link);
}

// A missing file, section or key gives an empty string and so 0. Callers cannot tell an absent
// value from a stored 0.
int ReadInt(const std::string& section, const std::string& key, const std::string& file) {
    char buffer[kReadBuffer + 1] = {};
    GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer, kReadBuffer, file.c_str());
    return std::atoi(buffer);
}
void WriteInt(const std::string& section, const std::string& key, int value, const std::string& file) {
    WritePrivateProfileString(section.c_str(), key.c_str(), std::to_string(value).c_str(), file.c_str());
}

// Only output 0 is kept in the file. The clamp holds the loops inside the image arrays even if the
// count is out of range.
int ImageCount0(const tmodule& m) {
    return std::clamp<int>(m.B_ImageCount[0] & 0xFF, 0, kImagesPerOutput);
}

// The seven window-series keys in the file's order, with their fields.
int* SeriesField(tmodule& m, int k) {
    // The order has to match kSeriesKeys, because saving and loading use one index for both; a
    // change in one list needs the same change in the other.
    switch (k) {
    case 0:
        return &m.B_WndSeries_Slave1[0];
    case 1:
        return &m.B_WndSeries_Slave2[0];
    case 2:
        return &m.B_SlaveSeries[0];
    case 3:
        return &m.B_WndSeries_Slave1[1];
    case 4:
        return &m.B_WndSeries_Slave2[1];
    case 5:
        return &m.B_SlaveSeries[1];
    default:
        return &m.B_WndTop_ZOL4x[0];
    }
}
constexpr const char* kSeriesKeys[7] = {"B_WndSeries_Slave1[0]", "B_WndSeries_Slave2[0]", "B_SlaveSeries[0]",
                                        "B_WndSeries_Slave1[1]", "B_WndSeries_Slave2[1]", "B_SlaveSeries[1]",
                                        "B_WndTop_ZOL4x[0]"};

// The rate fields of an image in the file's order: window rectangle, then crop source.
double* RateField(timage& im, int k) {
    // Pairs by index with kRateKeys in the same way, so the two lists must keep one order.
    double* fields[8] = {&im.I_CropGoalLeftRate,    &im.I_CropGoalTopRate,     &im.I_CropGoalRightRate,
                         &im.I_CropGoalBottomRate,  &im.I_CropSourceLeftRate,  &im.I_CropSourceTopRate,
                         &im.I_CropSourceRightRate, &im.I_CropSourceBottomRate};
    return fields[k];
}
constexpr const char* kRateKeys[8] = {"I_CropGoalLeftRate",    "I_CropGoalTopRate",     "I_CropGoalRightRate",
                                      "I_CropGoalBottomRate",  "I_CropSourceLeftRate",  "I_CropSourceTopRate",
                                      "I_CropSourceRightRate", "I_CropSourceBottomRate"};

// Everything is read into a local array and checked before the module is touched, so one bad value
// replaces the whole set instead of leaving a mixture.
void ReadSeries(tmodule& m, const std::string& section, const std::string& file) {
    int values[7];
    bool valid = true;
    for (int k = 0; k < 7; ++k) {
        values[k] = ReadInt(section, kSeriesKeys[k], file);
        // The seventh value is an image index up to 31, the other six lie between 0 and 3. A
        // missing key reads as 0 and passes.
        valid = valid && values[k] >= 0 && values[k] <= (k == 6 ? 31 : 3);
    }
    if (!valid) {
        // A value that names no window: the plain order of the two pairs.
        const int plain[7] = {0, 2, 0, 1, 3, 1, 0};
        // In the order of SeriesField this gives Slave1 the windows 0 and 1, Slave2 the windows 2
        // and 3, SlaveSeries 0 and 1, and window 0 on top.
        std::copy(plain, plain + 7, values);
    }
    for (int k = 0; k < 7; ++k)
        *SeriesField(m, k) = values[k];
}

} // namespace

std::string GroupLayoutFilePath(int link) {
    return G_SoftwareDir + "/Group" + std::to_string(link) + ".ncom";
}

// Rates are stored as ten-thousandths with the rest cut off: 0.142857 is written as 1428 and comes
// back as 0.1428.
int RateToFile(double rate) {
    return static_cast<int>(rate * 10000.0);
}

// The clamp keeps a value edited out of range within the canvas, so 12000 loads as 1.0.
double RateFromFile(int value) {
    return std::clamp(value * 0.0001, 0.0, 1.0);
}

void W_ControlWnd::SaveGroupLayout(int link, int id) {
    // Slot 0 is refused as well; links count from 1.
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    // This mark goes into the initial data file, not the group file. HasGroupLayout needs both it
    // and the module's own I_IsUse.
    WritePrivateProfileString(LinkSection(link).c_str(), "HadUseGroup", "1", G_InitialDataIni.c_str());
    const std::string file = GroupLayoutFilePath(link), section = Section(id);
    tmodule& m = G_Module[link][id];
    WriteInt(section, "I_IsUse", 1, file);
    // Stored so that a different type of module later found under the same ID does not take over
    // this layout.
    WriteInt(section, "I_Style", m.I_Style, file);
    // Type 19 has no image entries in the file, and loading skips them by the same test. Its
    // series values are still written below.
    if (m.I_Style != 19) {
        for (int i = 0; i < ImageCount0(m); ++i) {
            timage& im = m.B_Image[0][i];
            // An image may have no window yet; its two window flags are then stored as 0.
            const W_ImageWnd* w = G_pImageWnd[link][id][0][i];
            WriteInt(section, Key("I_IsOpen", i), im.I_IsOpen, file);
            WriteInt(section, Key("I_IsCrop", i), im.I_IsCrop, file);
            WriteInt(section, Key("m_ismoveimage", i), w ? w->m_ismoveimage : 0, file);
            WriteInt(section, Key("m_IsCropWnd", i), w ? w->m_IsCropWnd : 0, file);
            for (int k = 0; k < 8; ++k)
                WriteInt(section, Key(kRateKeys[k], i), RateToFile(*RateField(im, k)), file);
        }
    }
    for (int k = 0; k < 7; ++k)
        WriteInt(section, kSeriesKeys[k], *SeriesField(m, k), file);
}

// A layout counts only if the link was saved before, the module has a section, and the stored type
// equals the present one. Missing entries read as 0 and so fail the first two tests.
bool HasGroupLayout(int link, int id) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return false;
    const std::string file = GroupLayoutFilePath(link), section = Section(id);
    const int had = ReadInt(LinkSection(link), "HadUseGroup", G_InitialDataIni);
    const int isUse = ReadInt(section, "I_IsUse", file);
    const int style = ReadInt(section, "I_Style", file);
    return had != 0 && isUse != 0 && (style & 0xFF) == G_Module[link][id].I_Style;
}

// Either restores the stored section or, without a valid one, gives the images the next free
// tiles.
void W_ControlWnd::LoadGroupLayout(int link, int id) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    const std::string file = GroupLayoutFilePath(link), section = Section(id);
    tmodule& m = G_Module[link][id];
    if (HasGroupLayout(link, id)) {
        if (m.I_Style != 19)
            for (int i = 0; i < ImageCount0(m); ++i) {
                timage& im = m.B_Image[0][i];
                // The open flag is reduced to 0 or 1, while the crop value is taken as stored.
                im.I_IsOpen = ReadInt(section, Key("I_IsOpen", i), file) != 0 ? 1 : 0;
                im.I_IsCrop = ReadInt(section, Key("I_IsCrop", i), file);
                const int move = ReadInt(section, Key("m_ismoveimage", i), file);
                const int cropWnd = ReadInt(section, Key("m_IsCropWnd", i), file);
                // Only the two window flags need a window; the rates below are restored without
                // one too.
                if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) {
                    w->m_ismoveimage = move;
                    w->m_IsCropWnd = cropWnd;
                }
                for (int k = 0; k < 8; ++k)
                    *RateField(im, k) = RateFromFile(ReadInt(section, Key(kRateKeys[k], i), file));
            }
        ReadSeries(m, section, file);
        // Leaves before the tile counters are used, so a module with a stored layout takes up none
        // of the default tiles.
        return;
    }

    // Default tiling: the counters run on from module to module.
    const int found = G_FoundCount[link];
    const int family = m.I_Style & 0x7F;
    // These modules lay their images in one row from the left and neither read nor advance the
    // shared counters.
    const bool sideBySide = (family == 13 || family == 18) && m.B_AudioChannel[0][3] == 1;
    int perRow = 16;
    double t = 1.0 / 16;
    // Up to 13 modules get tiles of an eighth, eight to a row. A larger count, or none, gives
    // sixteenths.
    if (found >= 1 && found <= 13) {
        perRow = 8;
        // Family 13 with the strip gets quarters here, so its image 1 runs from 0.25 to 0.5 across
        // and from 0 to 0.25 down. Family 18 keeps the eighth.
        t = family == 13 && m.B_AudioChannel[0][3] == 1 ? 1.0 / 4 : 1.0 / 8;
    }
    for (int j = 0; j < ImageCount0(m); ++j) {
        timage& im = m.B_Image[0][j];
        if (sideBySide) {
            im.I_CropGoalLeftRate = t * j;
            im.I_CropGoalTopRate = 0;
            im.I_CropGoalRightRate = t * (j + 1);
            im.I_CropGoalBottomRate = t;
            continue;
        }
        im.I_CropGoalLeftRate = t * m_TileColumn;
        im.I_CropGoalTopRate = t * m_TileRow;
        im.I_CropGoalRightRate = t * (m_TileColumn + 1);
        im.I_CropGoalBottomRate = t * (m_TileRow + 1);
        // The counters are members of the window, so the next module goes on from here. With eight
        // to a row, the ninth image starts at column 0 of row 1, with its top at 0.125.
        if (++m_TileColumn >= perRow) {
            m_TileColumn = 0;
            ++m_TileRow;
        }
    }
}
