// The output check after the "Latest" load: display options, old firmware kept from resolutions it
// cannot show, the view state reset, and a default layout for every module whose "Latest" is missing.
#include "startup/output_resolutions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "layout/output_geometry.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/tables/picture_items.h"
#include "moduledb/text_helpers.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/glimmerly_app.h"
#include "startup/latest_presets.h"

// Read from the settings file before the modules are checked, because DefaultImage uses it to
// decide whether labels are switched on.
int G_IsUseOSD = 0;
int G_IsFlashWnd = 0;
std::string G_PresetFolderByFamily[30];

namespace {

// The date of a BIOS version text (month at 9, day at 12, year at 15) as YYYYMMDD.
int BIOSTextDate(const std::string& text) {
    // A field that starts beyond the end of the text counts as 0, so a shortened version text
    // gives a low date and is treated as old firmware.
    const auto number = [&](std::size_t at, std::size_t n) {
        return at < text.size() ? std::atoi(text.substr(at, n).c_str()) : 0;
    };
    return number(15, 4) * 10000 + number(9, 2) * 100 + number(12, 2);
}

// Replaces an output mode the firmware is too old for with mode 0, after telling the user. An
// empty version text proves nothing about the age, so the mode then stays.
void CheckOldFirmware(int link, int id, tmodule& m) {
    unsigned char text[128] = {};
    G_ZOLNet[link].PLOX_Get_BIOSVersion(id, 0, text);
    const std::string version = reinterpret_cast<const char*>(text);
    if (version.empty()) return;
    const int date = BIOSTextDate(version);
    int unsupported = -1;
    // Each mode has its own first date. Firmware dated 20030308 may keep mode 14 but not mode 11,
    // which needs 20030310.
    if (date < 20030306 && m.B_OutputMode[0] == 14)
        unsupported = 14;
    else if (date < 20030310 && m.B_OutputMode[0] == 11)
        unsupported = 11;
    if (unsupported < 0) return;
    char head[96];
    std::snprintf(head, sizeof head,
                  "Module(Com%d ID%d) BIOS Version is too old!!\nCan't support Resolution:", link, id + 1);
    MessageBox(nullptr,
               head + G_ResolutionName[G_ModeNameIndex[unsupported]] +
                   "\nUsing Default Resolution 1024*768(60Hz)",
               "WARNING", MB_OK | MB_ICONEXCLAMATION);
    m.B_OutputMode[0] = 0;
}

// The canvas of the output less the window frames, or the output itself when there is no canvas.
void CanvasSize(const tmodule& m, int o, int* w, int* h) {
    const RECT& c = m.B_CanvasRect[o];
    *w = (c.right - c.left) - G_HorzMargin;
    *h = (c.bottom - c.top) - G_VertMargin;
    if (*w <= 0 || *h <= 0) {
        *w = m.B_OutputSize[o].width;
        *h = m.B_OutputSize[o].height;
    }
}

// Gives one image the settings it would otherwise have got from a "Latest" file: a place in a two
// by two grid, label, text and picture adjustments. Rates are fractions of the canvas, from 0 to
// 1.
void DefaultImage(tmodule& m, int o, int i) {
    const int family = m.I_Style & 0x7F;
    timage& image = m.B_Image[o][i];
    int w = 0, h = 0;
    CanvasSize(m, o, &w, &h);
    const int hw = w / 2, hh = h / 2;

    image.I_CropSourceLeftRate = 0;
    image.I_CropSourceTopRate = 0;
    image.I_CropSourceRightRate = 1;
    image.I_CropSourceBottomRate = 1;
    // Images from 4 on wrap round to the same four cells: image 2 is at the left of the second
    // row, and image 4 is back at the top left.
    const int col = i % 2, row = (i / 2) % 2;
    double rates[4] = {static_cast<double>(hw * col) / w, static_cast<double>(hh * row) / h,
                       static_cast<double>(hw * (col + 1)) / w, static_cast<double>(hh * (row + 1)) / h};
    // Saved before the height is adjusted below, so I_SavedRate keeps the plain quarter even where
    // the goal rectangle is made lower.
    for (int k = 0; k < 4; ++k)
        image.I_SavedRate[k] = rates[k];
    // On a 1280-wide output the bottom edge is pulled up to give each cell a 4:3 shape. On a 1280
    // by 1024 canvas, hw is 640 and t is 480, so the upper row ends at 480/1024 and the lower at
    // 992/1024.
    if (family != 8 && family != 9 && family != 11 && m.B_OutputSize[0].width == 1280) {
        const int t = 3 * static_cast<int>(hw * 0.25);
        rates[3] = i < 2 ? static_cast<double>(t) / h : static_cast<double>(hh + t) / h;
    }
    image.I_CropGoalLeftRate = rates[0];
    image.I_CropGoalTopRate = rates[1];
    image.I_CropGoalRightRate = rates[2];
    image.I_CropGoalBottomRate = rates[3];

    image.I_IsFullScreen = 0;
    if (G_IsUseOSD == 1 || m.I_Style == 20) {
        image.I_Flags = family == 8 && i % 2 == 1 ? 0 : 1;
        image.I_LabelDirty = 1;
    } else {
        image.I_Flags = 0;
        image.I_LabelDirty = 0;
    }

    image.I_LabelValues[0] = image.I_LabelValues[1] = 0;
    const bool small = family == 13 || family == 14 || family == 18;
    image.I_LabelSize = small || family == 15 ? 0 : 3;
    image.I_LabelPos[0] = 39;
    image.I_LabelPos[1] = small ? 13 : 50;
    image.I_LabelPos[2] = 6;
    image.I_ToBack = 0;

    char text[24];
    std::snprintf(text, sizeof text, "Image %d", i + 1);
    // The copy below leaves out the terminating zero, so this fill has to supply it.
    std::memset(image.I_LabelText, 0, sizeof image.I_LabelText);
    std::memcpy(image.I_LabelText, text, std::strlen(text));
    if (family != 11) image.OSDString[0] = text;

    // Overrides the grid position set above, so it must come later. The saved rates still hold the
    // quarter.
    if ((m.I_Style == 18 && (m.B_SubType & 0x80) && i == 4) || m.I_Style == 20) {
        image.I_CropGoalLeftRate = image.I_CropGoalTopRate = 0;
        image.I_CropGoalRightRate = image.I_CropGoalBottomRate = 1;
    }

    if (family == 8 || family == 9 || family == 11) {
        const int values[5] = {64, 64, 64, 64, 8};
        const BYTE bytes[4] = {100, 100, 128, 64};
        for (int item = 0; item < 5; ++item)
            image.I_Adjust[kPictureItemSlot[item]] = values[item];
        std::memcpy(image.I_AdjustBytes, bytes, sizeof bytes);
    } else if ((family == 13 || family == 15 || family == 18) && m.B_AdjustMode[0] == 1) {
        // These values go straight into the first five entries, while the other two branches place
        // theirs through kPictureItemSlot.
        const int second[5] = {154, 239, 192, 0, 0};
        const int other[5] = {154, 232, 230, 0, 0};
        const BYTE bytes[9] = {128, 8, 160, 2, 64, 6, 16, 4, 4};
        std::memcpy(image.I_Adjust, m.B_AdjustMode[1] == 1 ? second : other, sizeof second);
        std::memcpy(image.I_AdjustBytes, bytes, sizeof bytes);
    } else {
        const int values[5] = {128, 68, 68, 0, 8};
        for (int item = 0; item < 5; ++item)
            image.I_Adjust[kPictureItemSlot[item]] = values[item];
    }
}

void CheckModule(int link, int id) {
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const bool missing = G_LatestMissing[link][id] == 1;
    // Done before the output loop so that a replaced mode is already in the record when
    // DeriveOutputGeometry runs.
    if ((family == 8 || family == 9 || family == 11) && G_SimulationMode == 0) CheckOldFirmware(link, id, m);

    // View state kept by the windows. The special layout stays as the loaded "Latest" names it (the
    // record reset cleared it before the load): the control window brings its panel back.
    m.B_LayoutValue = 0;
    m.B_QuickCropMode = 0;
    m.B_SwapImages[0] = m.B_SwapImages[1] = 0;
    m.B_PanelValues[0] = m.B_PanelValues[1] = 0;
    // The window on top of each output comes back with its "Latest"; defaults start from the first.
    if (missing)
        for (int& top : m.B_WndTop_ZOL4x)
            top = 0;
    if (family == 11)
        for (int& on : m.B_RouterOSDExtra)
            on = 1;

    if (missing) {
        for (int& offset : m.B_InputOffset[0])
            offset = 0;
        m.B_BIOSText.clear();
    }

    for (int o = 0; o < kOutputs; ++o) {
        // A count or mask of 0 is treated as 1, so output 0 is still handled. The loop ends at the
        // first clear bit: a mask of 5 handles output 0 alone.
        if (o >= std::max<int>(m.B_SubIdCount, 1) || !(std::max<int>(m.B_SubIdMask, 1) & (1 << o))) break;
        DeriveOutputGeometry(link, id, 0, o);
        if (!missing) {
            const int full = m.B_FullScreenImage[o];
            // The range tests come first because full is then used as an index. If the full-screen
            // image of a family 17 module is marked to the back, the loaded rates are kept;
            // otherwise the first four images return to quarters, image 3 becoming 0.5, 0.5, 1, 1.
            const bool keep = family == 17 && full < 15 && full >= 0 && full < kImagesPerOutput &&
                              m.B_Image[0][full].I_ToBack;
            if (!keep)
                for (int i = 0; i < 4; ++i) {
                    double* r = m.B_Image[o][i].I_SavedRate;
                    r[0] = (i % 2) * 0.5;
                    r[1] = (i / 2) * 0.5;
                    r[2] = r[0] + 0.5;
                    r[3] = r[1] + 0.5;
                }
        } else {
            m.B_LayoutValues[0] = m.B_LayoutValues[1] = m.B_LayoutValues[2] = 0;
            m.B_FullScreen[o] = family == 14 ? 1 : 0;
            // Family 14 starts with image 0 at full screen; the other families start with no
            // full-screen image.
            m.B_FullScreenImage[o] = family == 14 ? 0 : kNoFullScreenImage;
            m.B_WindowLayout[o] = 0;
        }
        m.B_OutputsInitialised = 1;
        for (int i = 0; i < m.B_ImageCount[o] && i < kImagesPerOutput; ++i)
            if (m.B_Image[o][i].I_IsOpen == 1 && missing) DefaultImage(m, o, i);
    }

    if (family == 14) {
        m.B_Image[0][0].I_CropGoalRightRate = 1;
        m.B_Image[0][0].I_CropGoalBottomRate = 1;
    }
    if (family == 11 && !missing)
        for (auto& entry : m.RouterSourceOSD)
            FitOSDEntryTexts(entry);
}

} // namespace

// Limits each text to 25 bytes, then trims from the last text backwards until the four together
// with 3 extra bytes fit in 42. Lengths 25, 10, 10 and 5 make 53, so 11 must go: the last text
// loses all 5 and the third loses 6, leaving 25, 10, 4 and 0.
void FitOSDEntryTexts(std::string (&texts)[4]) {
    std::size_t total = 3;
    for (std::string& t : texts) {
        if (t.size() > 25) t.resize(25);
        total += t.size();
    }
    std::size_t excess = total > 42 ? total - 42 : 0;
    for (int k = 3; k >= 0 && excess > 0; --k) {
        const std::size_t cut = std::min(excess, texts[k].size());
        texts[k].resize(texts[k].size() - cut);
        excess -= cut;
    }
}

// Loads the display options first, since the module checks depend on them, then visits each module
// found on each online link. Links count from 1. A key absent from the settings file reads as 0.
void CGlimmerlyApp::CheckOutputResolutions() {
    G_IsUseOSD =
        static_cast<int>(GetPrivateProfileInt("AllDVI", "S_AllDVI_IsUseOSD", 0, G_InitialDataIni.c_str()));
    G_IsFlashWnd =
        static_cast<int>(GetPrivateProfileInt("AllDVI", "S_AllDVI_IsFlashWnd", 0, G_InitialDataIni.c_str()));
    for (std::string& folder : G_PresetFolderByFamily)
        folder = G_DataRoot + G_DataFolder;

    for (int link = 1; link <= G_LinkScanCount && link < kLinkSlots; ++link) {
        if (!G_ZOLNet[link].IsOnline()) continue;
        for (int k = 0; k < G_FoundCount[link] && k < kModuleIDs; ++k)
            CheckModule(link, G_FoundID[link][k]);
    }
}
