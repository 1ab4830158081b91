// Settings > Module Parameter: Output Timing, Aspect Detect, Y Delay and Help > Module Signal State.
#include <cctype>
#include <cstdio>
#include <string>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "output/y_delay.h"
#include "platform/user_dialogs.h"

namespace {

constexpr char kTypeAspectDetect = 0, kTypeTiming = 1;
// Style 19 modules with firmware before this date have their timing changed through TEQTimingWalk
// instead of a single byte send.
constexpr DWORD kTEQTimingDate = 0x20080101;

// Must pass before the selection is used as an index. SetOutputTiming makes no check itself and
// relies on its callers.
bool CurrentValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs &&
           G_V.G_nSID >= 0 && G_V.G_nSID < kOutputs;
}

// The number written in text[at .. at + digits), or -1 when a character there is not a digit.
int NumberAt(const unsigned char* text, int size, int at, int digits) {
    int value = 0;
    for (int k = at; k < at + digits; ++k) {
        // The size test comes first, so a number running past the buffer gives -1 without reading
        // there. The text is unsigned, which keeps the argument in the range isdigit accepts. "05"
        // gives 0 * 10 + 0 and then 0 * 10 + 5 = 5.
        if (k >= size || !std::isdigit(text[k])) return -1;
        value = value * 10 + (text[k] - '0');
    }
    return value;
}

// Video and audio share one set of code numbers: 0, 1 and 7 are named here and 2 to 6 in
// AudioState. A code that belongs to the other function reads as "Normal", so 3 is Normal for
// video and Audio High for audio.
const char* VideoState(BYTE code) {
    switch (code) {
    case 0:
        return "No Video";
    case 1:
        return "No Motion";
    case 7:
        return "Video Black";
    default:
        return "Normal";
    }
}

const char* AudioState(BYTE code) {
    switch (code) {
    case 2:
        return "No Audio";
    case 3:
        return "Audio High";
    case 4:
        return "Audio Low";
    case 5:
        return "Phase High";
    case 6:
        return "Phase Low";
    default:
        return "Normal";
    }
}

} // namespace

void W_ControlWnd::OnTimingColorGraphicCard() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    tmodule& m = G_Module[link][id];
    // Style 19 takes the walk whatever its firmware date; other styles have the byte of output 0
    // changed and sent, even if another output is selected.
    if (m.I_Style == 19) {
        TEQTimingWalk(link, id, [](BYTE v) { return static_cast<BYTE>(v & 0xE0); });
        return;
    }
    m.B_OutputTiming[0] &= 0xE0;
    G_ZOLNet[link].RUV_ANY(id, kTypeTiming, &m.B_OutputTiming[0], 0);
}

// Normal and VESA: bits 0-4 of the timing byte become the new timing, bits 5-7 stay; product mode 3
// writes the whole byte.
void W_ControlWnd::SetOutputTiming(BYTE andMask, BYTE orBits, BYTE productMode3Value) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    ShowWaitCursor();
    const DWORD bios = ModuleBIOSDate(link, id);
    // Held until the function returns, so it also spans the early returns below.
    PanelBracket bracket;
    const auto change = [andMask, orBits](BYTE v) { return static_cast<BYTE>((v & andMask) | orBits); };
    if (m.I_Style == 19 && bios < kTEQTimingDate) {
        TEQTimingWalk(link, id, change);
        return;
    }
    BYTE& timing = m.B_OutputTiming[sid];
    // Comes before the old byte is saved, so this path has no restore: Normal writes 0 and VESA
    // writes 1, and the result of the send is not looked at.
    if (G_ProductMode == 3) {
        timing = productMode3Value;
        net.RUV_ANY(id, kTypeTiming, &timing, static_cast<unsigned char>(sid));
        return;
    }
    if (m.I_Style == 18) Type18PreWait(link, id);
    // Kept for the restore after a failed send. A stored 0x52 becomes 0x48 for Normal and 0x4C for
    // VESA, and a zero result puts 0x52 back.
    const BYTE old = timing;
    timing = change(timing);
    if (net.RUV_ANY(id, kTypeTiming, &timing, static_cast<unsigned char>(sid)) == 0) {
        MessageBox(this, "Set Timing Failure!!", "Error", MB_ICONSTOP);
        timing = old;
    }
    // Reached after a failed send too, once the message is closed and the old byte restored.
    if (m.I_Style == 17) Type17Wait(link, id);
}

void W_ControlWnd::OnTimingNormal() {
    if (CurrentValid()) SetOutputTiming(0xE8, 0x08, 0);
}

void W_ControlWnd::OnTimingVESA() {
    if (CurrentValid()) SetOutputTiming(0xEC, 0x0C, 1);
}

void W_ControlWnd::OnAspectDetectOn() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    tmodule& m = G_Module[link][id];
    // The same test as in the group command, but style 17 gets 0x0F here where the group command
    // gives it 0xFF.
    const bool full = ModuleBIOSDate(link, id) >= 0x20060209u && (m.I_Style & 0x7F) != 13 &&
                      (m.I_Style != 18 || (m.B_SubType & 0x40) != 0);
    m.B_ParamBlock[0] = full ? 0x0F : 1;
    G_ZOLNet[link].RUV_ANY(id, kTypeAspectDetect, &m.B_ParamBlock[0], 0);
    // Comes after the byte is stored, so what is written can include the new setting.
    if (m.I_Style == 17) WriteLatestOfSubID(link, id, 0);
}

void W_ControlWnd::OnAspectDetectOff() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    tmodule& m = G_Module[link][id];
    m.B_ParamBlock[0] = 0;
    G_ZOLNet[link].RUV_ANY(id, kTypeAspectDetect, &m.B_ParamBlock[0], 0);
    if (m.I_Style == 17) WriteLatestOfSubID(link, id, 0);
}

void W_ControlWnd::OnYDelay() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    // Other families have no Y delay dialog, and the command ends without a message, before the
    // module is asked for its version.
    if (m.I_Style == kEmptyStyle || (family != 13 && family != 15)) return;
    unsigned char text[512] = {};
    G_ZOLNet[link].PLOX_Get_BIOSVersion(id, 0, text);
    const int kind = m.B_BoardClass;
    if (kind == 1) return;
    // The date of the version text: MM at 29-30 and YYYY at 35-38 on kind 0, at 9-10 and 15-18 on
    // the later kinds. A date that cannot be read counts as too old.
    const int month = NumberAt(text, sizeof text - 1, kind == 0 ? 29 : 9, 2);
    const int year = NumberAt(text, sizeof text - 1, kind == 0 ? 35 : 15, 4);
    // The limit is May 2005: 04/2005 is rejected with the message and 05/2005 goes on to the
    // dialog. A month or year of -1 from NumberAt is rejected the same way.
    if (month < 0 || year < 0 || year < 2005 || (year == 2005 && month < 5)) {
        MessageBox(this, "BIOS Version is too old!!", "WARNING", MB_OK);
        return;
    }
    D_YDelay dialog;
    dialog.DoModal();
}

void W_ControlWnd::OnModuleSignalState() {
    if (!CurrentValid()) return;
    // The library gives the three state words; they are bytes 4 to 15 of the block read here.
    unsigned char block[16] = {};
    // A zero result means no state was read, and the command ends without showing a table of
    // zeros.
    if (G_ZOLNet[G_V.G_nCom].RUV_VideoAudio_State(G_V.G_nID, block + 4) == 0) return;
    std::string text;
    for (int p = 1; p <= 4; ++p) {
        char line[160];
        // p counts from 1, so process 1 reads bytes 4, 8 and 12, and process 4 reads bytes 7, 11
        // and 15, the last one in the block.
        std::snprintf(line, sizeof line, "Process %d   Video: %15s\tMeter12: %15s\tMeter34: %15s\n", p,
                      VideoState(block[3 + p]), AudioState(block[7 + p]), AudioState(block[11 + p]));
        text += line;
    }
    MessageBox(this, text, "WARNING", MB_ICONEXCLAMATION);
}
