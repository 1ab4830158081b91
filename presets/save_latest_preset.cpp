// Saving the "Latest" preset of a module output from the Option panel, and whether the module can load a
// named preset from its own flash.
#include <algorithm>
#include <cstdio>
#include <string>

#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

namespace {

constexpr DWORD kBitmapLabelDate = 0x20060101;  // RUV-8004 after it: bitmap labels and clock
constexpr DWORD kModelVariantDate = 0x20070628; // RUV-8004 from it: the "4_Q/QL" variant

std::string TEQGroupFileName(const tmodule& m, int sid) {
    // The sub-ID the board answers on names the group; 0xFF (none) leaves the output's own.
    const int own = m.B_TEQInNSid[sid] < kOutputs ? m.B_TEQInNSid[sid] : sid;
    char text[32];
    std::snprintf(text, sizeof text, "Latest.GP%d", m.B_GroupIndex[own] + 1);
    return text;
}

// Clears m_bSavingLatest on every way out.
struct SavingLatest {
    explicit SavingLatest(int& flag) : f(flag) { f = 1; }
    ~SavingLatest() { f = 0; }
    int& f;
};

} // namespace

bool D_Option::SaveLatestPreset(int id, int subID, int mode) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || subID < 0 || subID >= kOutputs)
        return false;
    SavingLatest saving(m_bSavingLatest);
    tmodule& m = G_Module[link][id];
    const int type = m.I_Style, family = type & 0x7F;
    if (type == 19) return SavePresetFile(link, id, subID, mode, TEQGroupFileName(m, subID)) != 0;

    const DWORD date = G_ZOLNet[link].m_BIOSver[id];
    const bool fullScreen = m.B_FullScreen[subID] == 1;
    const int images = std::clamp<int>(m.B_ImageCount[subID], 0, kImagesPerOutput);
    if (family == 15 && !fullScreen) {
        // Windows and records agree on the canvas, without a command to the module.
        for (int j = 0; j < images; ++j) {
            W_ImageWnd* wnd = G_pImageWnd[link][id][subID][j];
            if (wnd == nullptr || !(m.B_Image[subID][j].I_IsOpen & 1)) continue;
            wnd->m_CanvasOnly = 1;
            wnd->ApplyGeometry(link, id, j, 1, subID, 0);
            wnd->m_CanvasOnly = 0;
        }
    }
    if ((type == 18 && !(m.B_SubType & 0x80)) ||
        (family == 15 && date >= kModelVariantDate && !fullScreen && (m.ModuleOptionBits() & 0x40)))
        if (G_pControlWnd) G_pControlWnd->ShowModuleWindows(id);

    DWORD& clock = m.B_Clock[subID].ClockFlags;
    const bool bitmapClock = family == 15 && date > kBitmapLabelDate;
    // A shown bitmap clock is saved as not shown.
    const bool clockCleared = bitmapClock && (clock & 1) && (clock & 0xFF) >= 2;
    if (clockCleared) clock &= ~1u;
    if (!SavePresetFile(link, id, subID, mode, "Latest")) return false;
    if (clockCleared && (clock & 0xFF) >= 2) clock |= 1u;

    if (mode == 2 && (family == 15 || family == 16)) {
        for (int i = 0; i < images; ++i)
            if (bitmapClock && (m.B_Image[subID][i].I_Flags & 0xFF) >= 2) SendBmpLabel(link, id, subID, i);
        if (bitmapClock && (clock & 0xFF) >= 2) ApplyLabelFont(link, id, subID);
    }
    return true;
}

int D_Option::IsModulePresetFile(int id, int subID, const std::string& name) {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || subID < 0 || subID >= kOutputs)
        return 0;
    const int rows = std::clamp(Imbeded_nFile[link][id][subID], 0, kPresetFileRows);
    for (int k = 0; k < rows; ++k) {
        const int state = G_PresetFileState[link][id][subID][k];
        if (G_PresetFileNames[link][id][subID][k] == name && (state == 3 || state == 0)) return 1;
        if (name == "Latest") return 1;
    }
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19 && (name == TEQGroupFileName(m, subID) || name == "Latest")) return 1;
    if (m.I_Style == 18 && name == "Latest") return 1;
    return 0;
}
