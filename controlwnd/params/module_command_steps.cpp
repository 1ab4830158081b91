// The shared steps of the parameter commands: wait cursor, panel bracket, "Latest" rewrite,
// probe waits and the TEQ timing walk.
#include "controlwnd/module_command_steps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/module_probe.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

constexpr UINT kWaitCursor = 186;
constexpr int kLatestSize = 10240;
constexpr int kMissSleepMs = 500;
constexpr int kTEQExtraByte = 141;
constexpr char kChipActiveArea = static_cast<char>(130);
// The read-back needs firmware later than this; an equal date does not qualify.
constexpr DWORD kActiveAreaDate = 0x20140212;

bool Valid(int link, int id) {
    return link >= 1 && link < kLinkSlots && id >= 0 && id < kModuleIDs;
}

// High byte first: 0x02, 0xD0 is 720.
int BigEndian16(const BYTE* p) {
    return (p[0] << 8) | p[1];
}

} // namespace

void ShowWaitCursor() {
    SetCursor(LoadAppCursor(kWaitCursor));
}

// The panel is disabled for the life of the object, so each way out of the enclosing scope, an
// early return included, refreshes it again.
PanelBracket::PanelBracket() {
    if (G_pControlWnd && G_pControlWnd->m_pOption) G_pControlWnd->m_pOption->DisablePanel();
}

PanelBracket::~PanelBracket() {
    if (G_pControlWnd && G_pControlWnd->m_pOption) G_pControlWnd->m_pOption->RefreshPanel();
}

// The first two bytes give the length, high byte first. It is stored even when the answer is
// false, so the caller can report it. A length equal to size still fits.
bool LatestImageFits(const BYTE* image, int size, int* length) {
    *length = (image[0] << 8) | image[1];
    return *length <= size;
}

// Zero comes back for an invalid address and for an image that is too long; otherwise the result
// is that of the file call.
int WriteLatestOfSubID(int link, int id, int sid) {
    if (!Valid(link, id) || sid < 0 || sid >= kOutputs) return 0;
    std::vector<BYTE> buffer(kLatestSize, 0);
    UpdataSaveIDImageData_ZOL8000(link, id, sid, buffer.data());
    int length = 0;
    if (!LatestImageFits(buffer.data(), kLatestSize, &length)) {
        char line[96];
        std::snprintf(line, sizeof line, "Latest of ID %d: %d bytes exceed the %d-byte buffer, not written",
                      id, length, kLatestSize);
        TraceDataEx(0, line, 0, nullptr, 0);
        return 0;
    }
    char name[] = "Latest";
    return G_ZOLNet[link].PLOX_ReadWriteFile(id, 0, name, reinterpret_cast<char*>(buffer.data()), &length,
                                             static_cast<unsigned char>(sid));
}

// Hits add up over the whole wait and a miss does not reset them: with two needed, hit, miss, hit
// succeeds on the third probe. Running out of probes returns false.
bool ProbeWait(int link, int id, int maxProbes, int timeout, int hitsNeeded, bool clearBit7,
               const std::function<void()>& onMiss, bool stopOnFamilyChange) {
    if (!Valid(link, id)) return false;
    // The expected sub-type is read once at the start, so a later change of the table does not
    // move the target.
    const BYTE want = G_Module[link][id].B_SubType;
    const int family = G_Module[link][id].I_Style & 0x7F;
    int hits = 0;
    for (int probe = 0; probe < maxProbes; ++probe) {
        // The family is read again before each probe, so a module that has changed type in the
        // meantime ends the wait early.
        if (stopOnFamilyChange && (G_Module[link][id].I_Style & 0x7F) != family) return false;
        unsigned char answer = 0;
        const bool answered = ProbeZOL8000Module(G_ZOLNet[link], id, &answer, timeout);
        if (clearBit7) answer &= 0x7F;
        // In simulation any answer counts as a hit, whatever sub-type it reports.
        if (answered && (G_SimulationMode != 0 || answer == want)) {
            if (++hits >= hitsNeeded) return true;
        } else {
            if (onMiss) onMiss();
            // The pause follows misses alone, so successful probes run back to back. Twenty misses
            // add ten seconds to the probe timeouts.
            Sleep(kMissSleepMs);
        }
    }
    return false;
}

bool Type17Wait(int link, int id) {
    return ProbeWait(link, id, 20, 1500, 1, true);
}

bool Type18PreWait(int link, int id) {
    return ProbeWait(link, id, 20, 1200, 1, false);
}

// Two hits are required, so n below 2 cannot succeed.
bool TwoHitWait(int link, int id, int n) {
    if (!Valid(link, id)) return false;
    // Sub-types with bit 0x40 get the long timeout. The address was checked above because this
    // line already reads the module table.
    const int timeout = (G_Module[link][id].B_SubType & 0x40) ? 1200 : 50;
    return ProbeWait(link, id, n, timeout, 2, false);
}

bool FullScreenModuleWait(int link, int id) {
    if (!Valid(link, id)) return false;
    const int timeout = (G_Module[link][id].B_SubType & 0x40) ? 1200 : 50;
    // Three probes with two hits needed leave room for one miss; the second miss makes the wait
    // fail.
    return ProbeWait(link, id, 3, timeout, 2, false, nullptr, true);
}

// False means that no sub-ID matched or that no meter window was found. In the second case the
// timings have already been changed in the table, but nothing was sent.
bool TEQTimingWalk(int link, int id, const std::function<BYTE(BYTE)>& change) {
    if (!Valid(link, id)) return false;
    tmodule& m = G_Module[link][id];
    const int count = std::min<int>(m.B_SubIdCount, kOutputs);
    int last = -1;
    // The walk stops at the first clear bit instead of skipping it: mask 0x0B visits sub-IDs 0 and
    // 1 and does not reach 3.
    for (int i = 0; i < count && (m.B_SubIdMask >> i) & 1; ++i) {
        if (m.B_GroupIndex[i] != G_CurGroup.current) continue;
        m.B_OutputTiming[i] = change(m.B_OutputTiming[i]);
        last = i;
    }
    if (last < 0) return false;
    // The last changed sub-ID selects the meter input, whose window supplies the extra byte. One
    // command covers the whole walk.
    const int t = m.B_TEQInNSid[last];
    if (t < 0 || t >= kOutputs || !G_pTEQMeterWnd[link][id][t][0]) {
        char line[64];
        std::snprintf(line, sizeof line, "TEQ timing: no meter window of sub-ID %d", t);
        TraceDataEx(0, line, 0, nullptr, 0);
        return false;
    }
    const BYTE extra = G_pTEQMeterWnd[link][id][t][0]->m_PresetHeader[kTEQExtraByte];
    G_ZOLNet[link].RUV_ANY(id, 1, &m.B_OutputTiming[t], extra);
    return true;
}

void SendMemberTallyTexts(int link, int g, int k) {
    if (link < 1 || link >= kLinkSlots) return;
    // Group and member are sent counted from one in two digits each, so 99 is the highest that
    // keeps the text's fixed width.
    if (g < 0 || k < 0 || g + 1 > 99 || k + 1 > 99) {
        char line[64];
        std::snprintf(line, sizeof line, "zt: group %d member %d not sent", g + 1, k + 1);
        TraceDataEx(0, line, 0, nullptr, 0);
        return;
    }
    for (int kind = 1; kind <= 3; ++kind) {
        char text[30] = {};
        // Group 0, member 4, kind 2 gives "zt 010500 2 0".
        std::snprintf(text, sizeof text, "zt %.2d%.2d00 %d 0", g + 1, k + 1, kind);
        G_ZOLNet[link].RUV_ASCIICOMM(text, static_cast<int>(std::strlen(text)));
    }
}

void SendGroupTallyTexts(int link, int g) {
    if (link < 1 || link >= kLinkSlots) return;
    if (g < 0 || g + 1 > 99) {
        char line[64];
        std::snprintf(line, sizeof line, "zt: group %d not sent", g + 1);
        TraceDataEx(0, line, 0, nullptr, 0);
        return;
    }
    for (int kind = 1; kind <= 3; ++kind) {
        char text[30] = {};
        // The member digits are 00, which no single member uses because members count from 01:
        // group 0, kind 1 gives "zt 010000 1 0".
        std::snprintf(text, sizeof text, "zt %.2d0000 %d 0", g + 1, kind);
        G_ZOLNet[link].RUV_ASCIICOMM(text, static_cast<int>(std::strlen(text)));
    }
}

void SetTEQMeterAlarms(int link, int id, int sid, bool on) {
    if (!Valid(link, id) || sid < 0 || sid >= kOutputs) return;
    auto& windows = G_pTEQMeterWnd[link][id][sid];
    if (!windows[0]) return;
    // The header of the first window describes the others too: the window count at bytes 9 and 10,
    // then a meter count for each window.
    const BYTE* header = windows[0]->m_PresetHeader.data();
    const int count = std::min<int>((header[9] << 8) | header[10], kTEQMaxWindows);
    for (int w = 0; w < count; ++w) {
        AnalogMeterWindow* wnd = windows[w].get();
        if (!wnd) {
            char line[64];
            std::snprintf(line, sizeof line, "TEQ alarm: no meter window %d", w);
            TraceDataEx(0, line, 0, nullptr, 0);
            // A missing window is traced and passed over, so the windows after it still get their
            // setting.
            continue;
        }
        // The counts are byte pairs from offset 13, so window 1 uses bytes 15 and 16. The limit
        // keeps the loop within the meter records.
        const int meters = std::min<int>((header[13 + 2 * w] << 8) | header[14 + 2 * w], kTEQMaxMeters);
        BYTE* items = wnd->m_MeterInfo.data();
        for (int i = 0; i < meters; ++i) {
            BYTE& control = items[i * kTEQMeterSize];
            // Bit 0x40 in the first byte of each record is the alarm switch; the other bits keep
            // their value.
            control = static_cast<BYTE>(on ? control | 0x40 : control & ~0x40);
        }
        // The window's records go out together, after the last of them has been changed.
        G_ZOLNet[link].TEQ_SetMeter_8000(id, 0, meters, kTEQMeterSize, items,
                                         static_cast<unsigned char>(sid));
    }
}

void CoverOutputWithCascadeImage(CWnd& owner, int link, int id, int sid, W_ImageWnd* wnd) {
    constexpr int kCascadeImage = 4;
    const tmodule& m = G_Module[link][id];
    RECT r{};
    ModuleRateToRect(link, id, 0, 0, 1, 1, m.B_OutputSize[sid].width, m.B_OutputSize[sid].height, &r);
    const int mode = m.B_OutputMode[sid];
    // An output mode outside the table is sent with code 0.
    const int code = mode >= 0 && mode < kOutputModeCount ? G_OutputModeCode[mode] : 0;
    G_ZOLNet[link].Tessel_Set_VideoPos(id, kCascadeImage, m.B_VideoStandard[sid], code, r.left, r.top,
                                       r.right, r.bottom, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       m.B_Image[sid][kCascadeImage].I_SDAspect,
                                       m.B_Image[sid][kCascadeImage].I_HDAspect, 0, nullptr);
    // The device has its position by now, so a missing window loses just the screen part.
    if (!wnd) return;
    RECT canvas;
    owner.GetClientRect(&canvas);
    wnd->MoveWindow(canvas);
    wnd->ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    // The window is sized to the owner's client area and loses its sizing frame, but ends up
    // hidden.
    wnd->ShowWindow(SW_HIDE);
}

void ReadBackActiveAreas(int link, int id) {
    if (G_ProductMode != 2 || !Valid(link, id) || ModuleBIOSDate(link, id) <= kActiveAreaDate) return;
    tmodule& m = G_Module[link][id];
    const int width = m.B_OutputSize[0].width, height = m.B_OutputSize[0].height;
    for (int i = 0; i < m.B_ImageCount[0] && i < kImagesPerOutput; ++i) {
        timage& image = m.B_Image[0][i];
        // An image is read back if output 0 is not in full screen, the image's bit in the first
        // parameter byte is set and its aspect mode has bit 0x20.
        if (m.B_FullScreen[0] != 0 || !((m.B_ParamBlock[0] >> i) & 1) || !(image.I_AspectMode & 0x20))
            continue;
        // The ten bytes are x, y, width and height, two bytes each, then the two aspect values.
        // Starting from zeros, a reply that fills in nothing fails the aspect test below and
        // leaves the rates alone.
        char block[10] = {};
        G_ZOLNet[link].RUV_8000_Parameter(id, i, 1, kChipActiveArea, 0, 10, block, 0);
        W_ImageWnd* w = G_pImageWnd[link][id][0][i];
        const auto* b = reinterpret_cast<const BYTE*>(block);
        if (w) {
            w->m_DetectedAspectX = b[8];
            w->m_DetectedAspectY = b[9];
        }
        if (b[8] == 0 || b[9] == 0 || width <= 0 || height <= 0) continue;
        // The area is kept inside the output.
        const int x = std::min(BigEndian16(b), width - 1), y = std::min(BigEndian16(b + 2), height - 1);
        // On a 1920-pixel output an area starting at 1900 and 100 wide is cut to 20. At least one
        // pixel is kept, so the area cannot become empty.
        const int w16 = std::clamp(BigEndian16(b + 4), 1, width - x);
        const int h16 = std::clamp(BigEndian16(b + 6), 1, height - y);
        // Pixels are stored as fractions of the output: x 480 of 1920 becomes 0.25.
        image.I_CropGoalLeftRate = double(x) / width;
        image.I_CropGoalTopRate = double(y) / height;
        image.I_CropGoalRightRate = double(x + w16) / width;
        image.I_CropGoalBottomRate = double(y + h16) / height;
        // The rates are complete by now, so the window is placed from the new area.
        if (w) w->ApplyGeometry(link, id, i, 0, 0, 0);
    }
}

bool SafeAreaDialogFirmware(int link, int id) {
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return false;
    const tmodule& m = G_Module[link][id];
    const DWORD bios = ModuleBIOSDate(link, id);
    // A version left at zero fails the family-15 test. Type 20 is judged by its main firmware date
    // alone.
    unsigned long ub = 0;
    G_ZOLNet[link].GetUBBIOSver(id, &ub);
    return ((m.I_Style & 0x7F) == 15 && bios >= 0x20071030u && ub >= 0x20071029u) ||
           (m.I_Style == 20 && bios >= 0x20080220u);
}
