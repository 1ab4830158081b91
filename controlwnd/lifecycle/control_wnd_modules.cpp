// Step 6 of the control window's construction: per found module its clock window, its TEQ meter
// windows or its image windows, and the layout state of the older families.
#include <algorithm>
#include <cstring>
#include <string>

#include "controlwnd/control_wnd.h"
#include "controlwnd/satellite_windows.h"
#include "ctrl_zol/link_event_tag.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

namespace {

// Builds the windows of one found module, chosen by its style. CreateModuleWindows is the entry:
// it resets the module's output-sharing table, makes a hidden clock window where style and
// versions call for one, then hands over to CreateTEQMeterWindows for style 19 or to
// CreateImageWindows otherwise. Old families finally get their stored special layout back over the
// image windows just made. All of it works on the shared G_Module record and the global window
// tables, whose slots are replaced in place.
DWORD Bios(int link, int id) {
    unsigned long v = 0;
    G_ZOLNet[link].GetBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

DWORD MbdBios(int link, int id) {
    unsigned long v = 0;
    G_ZOLNet[link].GetMBDBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

int BigEndian16(const BYTE* p) {
    return (p[0] << 8) | p[1];
}

// Stores the low 16 bits, high byte first, the inverse of BigEndian16: 300 becomes 0x01, 0x2C.
// Higher bits are dropped.
void PutBigEndian16(BYTE* p, int v) {
    p[0] = static_cast<BYTE>((v >> 8) & 0xFF);
    p[1] = static_cast<BYTE>(v & 0xFF);
}

// Expects the style with bit 7 already masked off; a raw 0x88 would not match 8.
bool IsOldFamily(int family) {
    return family == 8 || family == 9 || family == 11;
}

void HideOutput0Images(int link, int id) {
    for (W_ImageWnd* w : G_pImageWnd[link][id][0])
        if (w) w->ShowWindow(SW_HIDE);
}

void Trace(const std::string& line) {
    TraceDataEx(0, line.c_str(), 0, nullptr, 0);
}

} // namespace

void W_ControlWnd::CreateModuleWindows(int link, int id) {
    tmodule& m = G_Module[link][id];
    const DWORD bios = Bios(link, id), mbd = MbdBios(link, id);
    const int family = m.I_Style & 0x7F;

    // 0xFF marks an output as not yet assigned. CreateTEQMeterWindows replaces it with the
    // output's own index or that of the earlier output it shares with, so the reset has to come
    // first.
    std::memset(m.B_TEQInNSid, 0xFF, sizeof m.B_TEQInNSid);
    if (m_pOption && m_pOption->GetSafeHwnd()) {
        G_ZOLNet[link].SetOption_m_hWnd(m_pOption->GetSafeHwnd());
        ctrl_zol::SetLinkEventTag(G_ZOLNet[link], link); // the panel learns which link posted
    }

    // Family 15 is matched with bit 7 ignored, style 17 only on the whole value. Both versions
    // must be strictly above the threshold. ClockGoesWithModule repeats this rule at exit, so
    // change the two together.
    const bool clock = family == 15 ||
                       (m.I_Style == 17 && m.MBStyle == 'z' && bios > 0x20070514u && mbd > 0x20070514u) ||
                       (m.I_Style == 17 && (m.B_SubType == 0x40 || m.B_SubType == 0x41));
    if (clock) {
        delete G_pClockWnd[link][id][0];
        G_pClockWnd[link][id][0] = new W_ClockWnd(this, link, id, 0);
        G_pClockWnd[link][id][0]->ShowWindow(SW_HIDE);
    }

    if (m.I_Style == 19)
        CreateTEQMeterWindows(link, id);
    else
        CreateImageWindows(link, id);

    if (!IsOldFamily(family)) return;
    // Runs after CreateImageWindows, because layouts 2 to 4 hide the output 0 windows it has just
    // made. Other layout numbers leave the images as they are.
    switch (m.B_LayoutNumber) {
    case 2:
        ShowSpecialScreenLayoutDlg(link, id);
        HideOutput0Images(link, id);
        break;
    case 3:
        RelayoutAndRepaint(link, id);
        HideOutput0Images(link, id);
        break;
    case 4:
        ShowVGARouterDlg(link, id);
        HideOutput0Images(link, id);
        break;
    default:
        break;
    }
    G_ZOLNet[link].PLOX_OpenCloseAllImage(id, 1);
}

void W_ControlWnd::CreateImageWindows(int link, int id) {
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const int outputs = std::min<int>(m.B_SubIdCount, kOutputs);
    // Stops at the first output whose bit is clear rather than skipping it: a mask of 0b1011 gives
    // outputs 0 and 1, and not 3.
    for (int s = 0; s < outputs && (m.B_SubIdMask >> s & 1); ++s) {
        std::memset(m.B_GeometryFlags, 0, sizeof m.B_GeometryFlags);
        const int images = std::clamp<int>(m.B_ImageCount[s], 0, kImagesPerOutput);
        for (int i = 0; i < images; ++i) {
            W_ImageWnd*& slot = G_pImageWnd[link][id][s][i];
            delete slot;
            slot = new W_ImageWnd(this, link, id, s, i);
            if (family == 13 || family == 16) continue;
            const timage& im = m.B_Image[s][i];
            RECT r{};
            ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                             im.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &r);
            slot->SendLabel(r);
            if (IsOldFamily(family) && (im.I_Flags & 1)) continue;
            // The OSD-1 values stored for the image's input; an input index outside the images
            // falls back to the image's own.
            const int input = im.I_Source >= 0 && im.I_Source < kImagesPerOutput ? im.I_Source : i;
            const timage& src = m.B_Image[s][input];
            G_ZOLNet[link].PLOX_Set_OSD1(id, i, 0, 0, src.I_LabelSize, src.I_LabelFontColor(),
                                         src.I_LabelBackColor(), nullptr, nullptr, nullptr, nullptr, 1);
        }
    }
}

void W_ControlWnd::CreateTEQMeterWindows(int link, int id) {
    tmodule& m = G_Module[link][id];
    const DWORD bios = Bios(link, id);
    const bool newNaming = bios > 0x20080101u;
    const int outputs = std::min<int>(m.B_SubIdCount, kOutputs);
    bool anyLoaded = false;
    for (int g = 0; g < outputs; ++g) {
        std::string path;
        // With the newer naming each output loads its own file; with the older one, outputs of
        // equal B_GroupIndex share the first one's. Simulation mode 2 differs too: it reads the
        // module's temp folder here but the data folder in the older branch.
        if (newNaming) {
            if (G_SimulationMode == 1) {
                path = G_DataRoot + G_DataFolder + "/TEQLatest";
            } else {
                GetModuleTempFolder(static_cast<BYTE>(m.I_Style), static_cast<BYTE>(id), static_cast<BYTE>(g),
                                    &path);
                path += "/Latest";
            }
        } else {
            int earlier = -1;
            for (int k = 0; k < g && earlier < 0; ++k)
                if (m.B_GroupIndex[k] == m.B_GroupIndex[g]) earlier = k;
            // With B_GroupIndex 0, 1, 0, output 2 finds output 0, copies its mode, aspect and
            // size, and records 0 in B_TEQInNSid. The continue skips both the load and the
            // own-index step at the end of the loop.
            if (earlier >= 0) {
                m.B_OutputMode[g] = m.B_OutputMode[earlier];
                m.B_OutputAspect[g] = m.B_OutputAspect[earlier];
                m.B_OutputSize[g] = m.B_OutputSize[earlier];
                m.B_TEQInNSid[g] = static_cast<BYTE>(earlier);
                continue;
            }
            if (G_SimulationMode != 0)
                path = G_DataRoot + G_DataFolder + "/TEQLatest";
            else
                path = G_DataRoot + G_TempFolder + "/TEQJ1_" + std::to_string(id + 1) + "/Latest.GP" +
                       std::to_string(m.B_GroupIndex[g] + 1);
        }
        Trace("TEQ preset " + path);
        if (LoadPresetFile(link, id, g, path, 1)) {
            anyLoaded = true;
            UpdataLoadIDImageData_TEQ8000(link, id, g);
            // The header is read only after a successful load. It holds the window count at offset
            // 9 and, from offset 13, one two-byte meter count per window.
            const BYTE* h = G_PresetTEQ8000.header;
            const int n = BigEndian16(h + 9);
            if (n > kTEQMaxWindows)
                Trace("TEQ preset " + path + ": " + std::to_string(n) + " windows, cut to " +
                      std::to_string(kTEQMaxWindows));
            int first = 0;
            for (int w = 0; w < std::min(n, kTEQMaxWindows); ++w) {
                const int count = BigEndian16(h + 13 + 2 * w);
                // The running total first never passes kTEQMaxMeters, so the upper bound cannot go
                // negative; once the meters are used up, each further window is cut to 0.
                const int kept = std::clamp(count, 0, kTEQMaxMeters - first);
                if (kept != count)
                    Trace("TEQ preset " + path + ": window " + std::to_string(w) + " meters " +
                          std::to_string(count) + ", cut to " + std::to_string(kept));
                first += kept;
                if (auto& win = G_pTEQMeterWnd[link][id][g][w])
                    win->ShowWindow(m.B_GroupIndex[g] == G_CurGroup.current);
            }
            // A preset without windows still gets one hidden, zeroed window, so the output's first
            // slot is filled. The sizes go into the header before InitWindow runs.
            if (n == 0) {
                auto& slot = G_pTEQMeterWnd[link][id][g][0];
                slot = CreateAnalogMeterWnd(link, id, g, 0);
                slot->m_PresetHeader.fill(0);
                slot->m_LabelInfo.fill(0);
                slot->m_MeterInfo.fill(0);
                slot->m_PresetHeader[141] = 1;
                PutBigEndian16(&slot->m_PresetHeader[2], kTEQLabelSize);
                PutBigEndian16(&slot->m_PresetHeader[4], kTEQMeterSize);
                slot->InitWindow();
                slot->ShowWindow(false);
            }
        }
        if (m.B_TEQInNSid[g] == 0xFF) m.B_TEQInNSid[g] = static_cast<BYTE>(g);
    }
    // When no output loaded a preset, output 0 gets a visible default window. Its header uses the
    // offsets read above: one window at offset 9, 64 meters at offset 13.
    if (!anyLoaded) {
        auto& slot = G_pTEQMeterWnd[link][id][0][0];
        slot = CreateAnalogMeterWnd(link, id, 0, 0);
        slot->m_PresetHeader.fill(0);
        slot->m_LabelInfo.fill(0);
        slot->m_MeterInfo.fill(0);
        PutBigEndian16(&slot->m_PresetHeader[9], 1);
        PutBigEndian16(&slot->m_PresetHeader[13], 64);
        for (int i = 0; i < 64; ++i) {
            BYTE* item = &slot->m_MeterInfo[static_cast<size_t>(i) * kTEQMeterSize];
            item[1] = static_cast<BYTE>(i);
            PutBigEndian16(item + 2, i == 0 ? 0 : 4); // X: the previous item's W
            PutBigEndian16(item + 6, 4);
            item[13] = static_cast<BYTE>(i / 2 | (i % 2 ? 0x50 : 0)); // source2
        }
        slot->InitWindow();
        slot->ShowWindow(true);
    }
    if (newNaming && m_pModuleLayoutWnd) m_pModuleLayoutWnd->SelectModule(link, id);
}
