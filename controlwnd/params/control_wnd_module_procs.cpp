// Settings > Module Parameter: Clock Window, OSD, Ostrell Cascade In mode, TSL, TEQ Setup and TEQ Alarm.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/teq_alarm_dialog.h"
#include "audio/teq_setting_dialog.h"
#include "audio/tsl_properties_dialog.h"
#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"
#include "startup/tsl_address_table.h"

namespace {

constexpr char kTypeCascadeIn = 14, kTypeTSLBlock = 12, kTypeTSLOff = 17;
// The cascade image is image 4 of output 0, and the same number serves as its slot in Slot().
constexpr int kCascadeImage = 4;
// The G_MasterID value for a link that has no system module.
constexpr int kNoSystemModule = 99;

// Each command below calls this before it indexes a table with the selection. Link 0 is not a
// valid link.
bool CurrentValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs &&
           G_V.G_nSID >= 0 && G_V.G_nSID < kOutputs;
}

// The module's image window of slot k (output k / 8, image k % 8).
W_ImageWnd* Slot(int link, int id, int k) {
    // Null is returned for a slot out of range, and an entry in the table may be null too, so
    // callers test the result before using it.
    if (k < 0 || k >= kOutputs * kImagesPerOutput) return nullptr;
    return G_pImageWnd[link][id][k / kImagesPerOutput][k % kImagesPerOutput];
}

// OnOSD sets the flag before its work and clears it afterwards. Slots without a window are passed
// over, and a count of 0 touches nothing.
void SetCanvasOnly(int link, int id, int n, int on) {
    for (int k = std::min(n, kImagesPerOutput) - 1; k >= 0; --k)
        if (W_ImageWnd* w = Slot(link, id, k)) w->m_CanvasOnly = on;
}

// The rates are fractions of the output's width and height, so 0, 0, 1, 1 covers the whole output.
void SetGoalRates(timage& image, double left, double top, double right, double bottom) {
    image.I_CropGoalLeftRate = left;
    image.I_CropGoalTopRate = top;
    image.I_CropGoalRightRate = right;
    image.I_CropGoalBottomRate = bottom;
}

void Trace(const char* line) {
    TraceDataEx(0, line, 0, nullptr, 0);
}

} // namespace

void W_ControlWnd::OnClockWindow() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& m = G_Module[link][id];
    W_ClockWnd* clock = G_pClockWnd[link][id][sid];
    // The wanted state is the opposite of bit 0, worked out before anything changes. When a window
    // exists, the flag is not changed here; ShowClock gets the new state instead.
    const BYTE on = (m.B_Clock[sid].ClockFlags & 1) ? 0 : 1;
    // Without a window the flag is still flipped, so the stored state follows the command, but
    // nothing is shown or sent from here.
    if (!clock) {
        m.B_Clock[sid].ClockFlags ^= 1;
        Trace("Clock Window: no clock window of the output");
        return;
    }
    // A type-17 output whose group shows a full-screen layout at the back keeps the clock unsent.
    const int group = m.B_GroupIndex[sid];
    // The comparison with kMaxGroups guards the table against an output whose group number is out
    // of range.
    const bool toBack = group < kMaxGroups && G_GroupLayoutFullScreen[group] == 1;
    // With style 17 and the layout at the back, ClockFlags 0x01 gives no send, while 0x03 does
    // send because bit 1 is set.
    const bool send = !(m.I_Style == 17 && toBack && !(m.B_Clock[sid].ClockFlags & 2));
    clock->ShowClock(on, send ? 1 : 0);
    if (on && clock->IsWindowVisible()) clock->BringWindowToTop();
}

// The order of the steps carries the result: product mode 2 writes "Latest" while the old OSD
// state still stands, then the switch is sent, then the layer order and active areas are brought
// up to date, and the relayout comes last so that it works from those values.
void W_ControlWnd::OnOSD() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    // Clamped so that the loops over images and layer order below stay within one output's images,
    // even if the stored count is larger.
    const int n = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
    ShowWaitCursor();
    // 1. Product mode 2 writes "Latest" before the switch.
    if (G_ProductMode == 2) {
        SetCanvasOnly(link, id, n, 1);
        WriteLatestOfSubID(link, id, sid);
    }
    // 2.
    m.I_ModuleOSDOn = m.I_ModuleOSDOn == 1 ? 0 : 1;
    // Sent after the toggle, so the module receives the new state.
    net.RUV_CloseAllOSD(id, static_cast<char>(m.I_ModuleOSDOn), 0);
    // 3. The layer order reset.
    const int group = m.B_GroupIndex[sid];
    const bool groupFull = group < kMaxGroups && G_GroupFullScreen[group] != 0;
    // Skipped for a group in full screen, for product mode 2 and for an output without images. In
    // the last case B_LayerOrder[0] would not have been filled before it is used to find the
    // window.
    if (!groupFull && G_ProductMode != 2 && n > 0) {
        // Builds a descending order: with four images it is 3, 2, 1, 0. The first entry, the last
        // image, is then brought to the top.
        for (int j = 0; j < n; ++j)
            m.B_LayerOrder[j] = static_cast<BYTE>(n - 1 - j);
        if (W_ImageWnd* w = Slot(link, id, m.B_LayerOrder[0])) w->BringToTop(1);
    }
    // 4.
    ReadBackActiveAreas(link, id);
    // 5, 6, 7.
    RelayoutControlWindow(this, link, id, 255, 1, 1, sid);
    // Cleared after the relayout, so the flag holds during the read-back and the relayout as well.
    if (G_ProductMode == 2) SetCanvasOnly(link, id, n, 0);
    if (m_pOption) m_pOption->RefreshPanel();
}

// Bit 0 of B_DVIFullScreen is flipped first and decides the direction. Switching on may save the
// image's goal rates and cover the output; switching off sends the new state, then restores those
// rates and the window. The two directions share I_SavedRate.
void W_ControlWnd::OnOstrellCascadeIn() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    timage& image = m.B_Image[0][kCascadeImage];
    W_ImageWnd* wnd = Slot(link, id, kCascadeImage);
    m.B_DVIFullScreen ^= 1;
    if (G_ProductMode != 2 && G_ProductMode != 3 && m_pModuleLayoutWnd)
        m_pModuleLayoutWnd->SelectModule(link, id);
    if (m.B_DVIFullScreen & 1) {
        if (m.B_SubType & 0x80) {
            m.I_CascadeSeriesFlags |= 1;
            // The rates must be saved before SetGoalRates overwrites them with the full output,
            // because switching off reads them back from here.
            image.I_SavedRate[0] = image.I_CropGoalLeftRate;
            image.I_SavedRate[1] = image.I_CropGoalTopRate;
            image.I_SavedRate[2] = image.I_CropGoalRightRate;
            image.I_SavedRate[3] = image.I_CropGoalBottomRate;
            SetGoalRates(image, 0, 0, 1, 1);
            CoverOutputWithCascadeImage(*this, link, id, sid, wnd);
        }
        net.RUV_ANY(id, kTypeCascadeIn, &m.B_DVIFullScreen, 0);
        // Bit 6 is the one the frame memory command sets for bypass. An output in that state gets
        // extra time after the switch.
        if (m.B_OutputTiming[sid] & 0x40) {
            TwoHitWait(link, id, 3);
            Sleep(500);
        }
    } else {
        m.I_CascadeSeriesFlags |= 1;
        net.RUV_ANY(id, kTypeCascadeIn, &m.B_DVIFullScreen, 0);
        const int width = m.B_OutputSize[0].width, height = m.B_OutputSize[0].height;
        // An open image returns to its saved place and is then checked for size. A closed one is
        // opened in the upper left corner with a quarter of each side, which is 480 x 270 on a
        // 1920 x 1080 output.
        if (image.I_IsOpen == 1) {
            SetGoalRates(image, image.I_SavedRate[0], image.I_SavedRate[1], image.I_SavedRate[2],
                         image.I_SavedRate[3]);
            RECT r;
            RateToRect(image.I_CropGoalLeftRate, image.I_CropGoalTopRate, image.I_CropGoalRightRate,
                       image.I_CropGoalBottomRate, width, height, &r);
            // The window keeps at least 128 x 160 pixels.
            if (width > 0 && r.right - r.left < 128) image.I_CropGoalRightRate = double(r.left + 128) / width;
            // The left and top edges stay and the far edge moves. On a width of 1920, a window
            // from 192 to 240 is 48 pixels wide, so its right rate becomes (192 + 128) / 1920 =
            // 0.167. The tests for a positive size also keep the division away from zero.
            if (height > 0 && r.bottom - r.top < 160)
                image.I_CropGoalBottomRate = double(r.top + 160) / height;
        } else {
            image.I_IsOpen = 1;
            SetGoalRates(image, 0, 0, 0.25, 0.25);
        }
        // The new rates are already stored at this point, so the geometry call comes after them.
        // The window is shown only while output 0 is not in full screen.
        if (wnd) {
            wnd->ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
            wnd->ApplyGeometry(link, id, kCascadeImage, 0, 0, 0);
            if (image.I_IsOpen == 1 && m.B_FullScreen[0] == 0) wnd->ShowWindow(SW_SHOW);
        }
    }
    if (m_pOption) m_pOption->RefreshPanel();
}

void W_ControlWnd::OnModuleTSL() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    PanelBracket bracket;
    D_TSLProperties dialog(this, link, id, m.B_WndTop_ZOL4x[sid], sid, 2);
    if (dialog.DoModal() != IDOK) return;
    ShowWaitCursor();
    // 2. The address block.
    unsigned char block[kTSLBlockSize];
    // The single-module command uses the ByFamily rule, where the group command uses Group.
    BuildTSLBlock(link, id, sid, TSLTableRule::ByFamily, block);
    net.RUV_ANY(id, kTypeTSLBlock, block, static_cast<unsigned char>(sid));
    // 3. Images with TSL off, where the firmware takes it.
    const DWORD bios = ModuleBIOSDate(link, id);
    const int family = m.I_Style & 0x7F;
    const bool offCommand = (bios >= 0x20071123u && (family == 15 || m.I_Style == 20)) ||
                            (m.I_Style == 18 && bios >= 0x20081022u);
    for (int t = 0; t < m.B_ImageCount[sid] && t < kImagesPerOutput; ++t) {
        // Both top bits of I_TSLMode mean TSL off for that image. Such images are still covered by
        // the address block sent above; this adds the explicit off command on firmware that takes
        // it.
        if ((m.B_Image[sid][t].I_TSLMode & 0xC0) != 0xC0 || !offCommand) continue;
        unsigned char image = static_cast<unsigned char>(t);
        net.RUV_ANY(id, kTypeTSLOff, &image, static_cast<unsigned char>(sid));
    }
    // 4. The tally texts of this member when the system module's COM A runs TSL (mode 4).
    if (m.B_Image[sid][0].I_TSLMode & 0xC0) {
        const int g = G_CurGroup.current;
        const int master = G_MasterID[link];
        // The number is checked against 99 and the table range before it is used as an index; the
        // serial mode is read last.
        const bool tslLink = master != kNoSystemModule && master >= 0 && master < kModuleIDs &&
                             G_Module[link][master].SerialModeValue() == 4;
        int member = -1;
        // member stays at -1 when there is no TSL link or no valid group. The count is capped so
        // that a larger stored number cannot run past the member table.
        if (tslLink && g < kMaxGroups) {
            const int count = std::min<int>(G_GroupHeader.memberCount[g], kMaxGroupMembers);
            for (int k = 0; k < count && member < 0; ++k) {
                const tgroupmember& e = G_GroupMember[g][k];
                // linkIndex counts from 0 and link from 1, so linkIndex 0 matches link 1. The loop
                // condition stops at the first match.
                if (e.id == id && e.sid == sid && e.linkIndex + 1 == link) member = k;
            }
        }
        if (member >= 0) SendMemberTallyTexts(link, g, member);
        // Runs even when no tally text was sent, since the address block has gone out in any case.
        WaitForGroupModules();
    }
}

void W_ControlWnd::OnTEQSetup() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    PanelBracket bracket;
    // Firmware before 2008 finds the meter through B_TEQInNSid: with sid 2 and an entry of 0
    // there, the dialog and the meter window are those of output 0. Later firmware uses the
    // selected output itself.
    const int t = ModuleBIOSDate(link, id) < 0x20080101u ? G_Module[link][id].B_TEQInNSid[sid] : sid;
    D_TEQSetting dialog(this, link, id, t);
    if (dialog.DoModal() != IDOK) return;
    // The range test comes first, so the window table is not read with an index outside it.
    if (t < 0 || t >= kOutputs || !G_pTEQMeterWnd[link][id][t][0]) {
        Trace("TEQ Setup: no meter window");
        return;
    }
    G_pTEQMeterWnd[link][id][t][0]->MoveToMeterInfo();
}

void W_ControlWnd::OnTEQAlarm() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& m = G_Module[link][id];
    PanelBracket bracket;
    D_TEQAlarm dialog(this, link, id, sid, 0);
    if (dialog.DoModal() != IDOK) return;
    const int choice = dialog.m_GroupChoice;
    BYTE alarm[5];
    // Copied from the table after the dialog closes with OK, so the send carries the values stored
    // at that time.
    std::memcpy(alarm, m.B_TEQAlarm, sizeof alarm);
    G_ZOLNet[link].TEQ_SetAlarm_8000(id, 5, alarm);
    // The alarm has been sent by now; the rest concerns the meter windows. They change for choices
    // 0 and 1, on style 19, and when the selected output is its own B_TEQInNSid entry. Choice 1 is
    // passed on as true.
    if ((choice != 0 && choice != 1) || m.I_Style != 19 || m.B_TEQInNSid[sid] != sid) return;
    AnalogMeterWindow* first = G_pTEQMeterWnd[link][id][sid][0].get();
    if (!first) {
        Trace("TEQ Alarm: no meter window");
        return;
    }
    SetTEQMeterAlarms(link, id, sid, choice == 1);
}
