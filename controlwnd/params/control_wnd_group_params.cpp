// Settings > Group Parameter: the dialog commands and the switches sent to each member.
#include <algorithm>
#include <string_view>

#include "audio/alarm_dialog.h"
#include "audio/analog_meter_wnd.h"
#include "audio/ostrell_set_meter_dialog.h"
#include "audio/set_meter_8000_dialog.h"
#include "audio/set_meter_choice.h"
#include "audio/set_meter_dialog.h"
#include "audio/tally_alarm_dialog.h"
#include "audio/tally_dialog.h"
#include "audio/teq_alarm_dialog.h"
#include "controlwnd/control_window_title.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_params.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "osd/label_dialog.h"
#include "osd/setting_clock.h"
#include "osd/setting_osd.h"
#include "output/set_border.h"
#include "output/setting_crop_size.h"
#include "output/underscan.h"
#include "startup/detection_state.h"
#include "startup/serial_port_mode.h"

namespace {

// Links count from 1, so link 0 is refused, while module and output start at 0. Commands that
// index the tables by the current selection need this check first.
bool CurrentValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs &&
           G_V.G_nSID >= 0 && G_V.G_nSID < kOutputs;
}

// Indexes without a check, so call it only after CurrentValid has returned true.
tmodule& Cur() {
    return G_Module[G_V.G_nCom][G_V.G_nID];
}

// The sub-IDs of a module: j below the count while bit j of the mask is set.
template <class F> void ForEachSubID(const tmodule& m, F visit) {
    // The walk stops at the first clear bit and doesn't skip over it: mask 1011 in binary with a
    // count of 4 visits 0 and 1 but not 3.
    for (int j = 0; j < std::min<int>(m.B_SubIdCount, kOutputs) && ((m.B_SubIdMask >> j) & 1); ++j)
        visit(j);
}

} // namespace

int CurrentGroup() {
    return G_CurGroup.current;
}

// The group of the selected output, which can differ from CurrentGroup. An invalid selection gives
// kMaxGroups, one past the last group, so check it before using it as an index.
int OutputGroup() {
    return CurrentValid() ? Cur().B_GroupIndex[G_V.G_nSID] : kMaxGroups;
}

bool GroupModeGuard() {
    return G_IsSystem_agi == 1 && CurrentValid() && G_LinkInUse[G_V.G_nCom] == 1;
}

// Prefers the top window if it is open, then the first open image. With none open it returns the
// stored top value as it is, which may be out of range. The selection must be valid.
int ChosenImage() {
    const tmodule& m = Cur();
    const int sid = G_V.G_nSID;
    int k = m.B_WndTop_ZOL4x[sid];
    if (k >= 0 && k < kImagesPerOutput && m.B_Image[sid][k].I_IsOpen) return k;
    for (int j = 0; j < std::min<int>(m.B_ImageCount[sid], kImagesPerOutput); ++j)
        if (m.B_Image[sid][j].I_IsOpen) return j;
    return k;
}

// Dialog commands: the dialogs walk the group.

void W_ControlWnd::OnGroupMeter() {
    if (!CurrentValid()) return;
    // The bracket lives until the method returns, so it spans the whole time the modal dialog is
    // open.
    PanelBracket bracket;
    const int link = G_V.G_nCom, id = G_V.G_nID, k = ChosenImage();
    const std::string_view name = SetMeterDialogName(Cur(), true);
    if (name == "D_SetMeter") {
        D_SetMeter dialog(this, link, id, k, 1);
        dialog.DoModal();
        return;
    }
    if (name == "D_OstrellSetMeter") {
        D_OstrellSetMeter dialog(this, link, id, k, 1);
        dialog.DoModal();
        return;
    }
    D_SetMeter8000 dialog(nullptr, link, id, k, 1);
    dialog.DoModal();
}

void W_ControlWnd::OnGroupLabel() {
    if (!CurrentValid()) return;
    PanelBracket bracket;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (Cur().I_Style == 19) {
        // Newer firmware has meter windows per output, older firmware uses the sub-ID stored for
        // the audio module. That stored value may be out of range, hence the check below.
        const int t = ModuleBIOSDate(link, id) >= 0x20080101u ? sid : Cur().B_TEQInNSid[sid];
        if (t < 0 || t >= kOutputs) return;
        // The cast gives null for an empty slot as well as for another window class, and then no
        // dialog opens.
        if (auto* wnd = dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[link][id][t][0].get())) {
            D_Label dialog(wnd, wnd->m_LabelInfo.data(), 1);
            dialog.DoModal();
        }
        return;
    }
    D_SettingOSD dialog(this, ChosenImage(), 1, sid);
    dialog.DoModal();
}

void W_ControlWnd::OnGroupBorder() {
    if (!CurrentValid()) return;
    PanelBracket bracket;
    D_SetBorder dialog(this, G_V.G_nCom, G_V.G_nID, ChosenImage(), 1, G_V.G_nSID);
    dialog.DoModal();
    // The meters of family-13 images are sent again.
    const auto resend = [](int link, int id, int sid, int images) {
        tmodule& m = G_Module[link][id];
        // The meters are sent again whether the dialog was confirmed or cancelled, as its result
        // isn't read.
        if ((m.I_Style & 0x7F) != 13) return;
        for (int j = 0; j < std::min(images, kImagesPerOutput); ++j)
            if (m.B_Image[sid][j].I_MeterWordA == 1 && G_pImageWnd[link][id][sid][j])
                G_pImageWnd[link][id][sid][j]->SendMeter(m.B_Image[sid][j].I_Meter.Bytes[0]);
    };
    // In group mode only the members of the selected output's group are walked. Otherwise each
    // found module on the current link is taken, with output 0 and its first four images.
    if (GroupModeGuard()) {
        for (const GroupMemberRef& e : GroupMembers(OutputGroup()))
            resend(e.link, e.id, e.sid, G_Module[e.link][e.id].B_ImageCount[e.sid]);
        return;
    }
    const int link = G_V.G_nCom;
    for (int k = 0; k < std::min<int>(G_FoundCount[link], kModuleIDs); ++k)
        if (G_FoundID[link][k] >= 0 && G_FoundID[link][k] < kModuleIDs)
            resend(link, G_FoundID[link][k], 0, 4);
}

void W_ControlWnd::OnGroupTally() {
    if (!CurrentValid()) return;
    PanelBracket bracket;
    if (Cur().B_BoardClass == 3) {
        D_Tally dialog(this, G_V.G_nCom, G_V.G_nID, 1, G_V.G_nSID);
        dialog.DoModal();
    } else {
        D_TallyAlarm dialog(this, G_V.G_nCom, G_V.G_nID, 1);
        dialog.DoModal();
    }
}

void W_ControlWnd::OnGroupAlarm() {
    if (!CurrentValid()) return;
    PanelBracket bracket;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (Cur().I_Style != 19) {
        D_Alarm dialog(this, link, id, 1, Cur().B_WndTop_ZOL4x[sid], sid);
        dialog.DoModal();
        return;
    }
    D_TEQAlarm dialog(this, link, id, sid, 1);
    // Cancelling leaves the group untouched. The choice is read and the members are listed once,
    // and both passes below use that same list.
    if (dialog.DoModal() != IDOK) return;
    const int choice = dialog.m_GroupChoice;
    const std::vector<GroupMemberRef> members = GroupMembers(OutputGroup());
    for (const GroupMemberRef& e : members) {
        tmodule& mm = G_Module[e.link][e.id];
        // A module can be in the group with several outputs. Only the entry matching its stored
        // audio sub-ID passes, so the alarm table isn't sent again for the others.
        if (mm.I_Style != 19 || mm.B_TEQInNSid[e.sid] != e.sid) continue;
        std::copy(std::begin(Cur().B_TEQAlarm), std::end(Cur().B_TEQAlarm), mm.B_TEQAlarm);
        // The copy takes the whole of B_TEQAlarm, so this buffer and the length 5 in the send must
        // be changed together with that field.
        BYTE alarm[5];
        std::copy(std::begin(mm.B_TEQAlarm), std::end(mm.B_TEQAlarm), alarm);
        G_ZOLNet[e.link].TEQ_SetAlarm_8000(e.id, 5, alarm);
    }
    // The alarm table has already gone out to the members; other choices only leave out the alarms
    // of the single meters.
    if (choice != 0 && choice != 1) return;
    for (const GroupMemberRef& e : members) {
        const tmodule& mm = G_Module[e.link][e.id];
        if (mm.I_Style != 19) continue;
        const bool own = mm.B_TEQInNSid[e.sid] == e.sid;
        // Choice 0 reaches only entries on their module's own audio sub-ID. Choice 1 adds the
        // remaining outputs of modules with newer firmware.
        if (own || (choice == 1 && ModuleBIOSDate(e.link, e.id) >= 0x20080101u))
            SetTEQMeterAlarms(e.link, e.id, e.sid, choice == 1);
    }
}

void W_ControlWnd::OnGroupClock() {
    if (!CurrentValid()) return;
    PanelBracket bracket;
    // Always the clock of the first output.
    D_SettingClock dialog(this, G_V.G_nCom, G_V.G_nID, 0, 1);
    dialog.DoModal();
}

void W_ControlWnd::OnGroupUnderscan() {
    if (!CurrentValid()) return;
    PanelBracket bracket;
    D_Underscan dialog(this, ChosenImage(), 1);
    dialog.DoModal();
    const int g = CurrentGroup();
    // The group number is compared with kMaxGroups first, as that value would read past the flag
    // table.
    if (g < kMaxGroups && (G_GroupLayoutFlags[g] & 1) && m_pOption) m_pOption->ShowChainWindows(G_V.G_nID);
}

// The only dialog command here that uses no selected module, so it has no CurrentValid check. The
// title is built again whatever the dialog returned.
void W_ControlWnd::OnGroupCOMA() {
    PanelBracket bracket;
    auto* dialog = new D_SetSerialPortMode(this, 1);
    dialog->DoModal();
    delete dialog;
    SetWindowText(ControlWindowTitle(true));
}

void W_ControlWnd::OnGroupSafeArea() {
    if (!CurrentValid()) return;
    // Tested ahead of the bracket, so unsuitable firmware returns without touching the panel.
    if (!SafeAreaDialogFirmware(G_V.G_nCom, G_V.G_nID)) return;
    PanelBracket bracket;
    D_SettingCropSize dialog(nullptr, ChosenImage(), 1, 1);
    dialog.DoModal();
}

// Per-member switches.

void W_ControlWnd::SetGroupVGAToBackground(bool on) {
    ShowWaitCursor();
    PanelBracket bracket;
    if (!GroupModeGuard()) return;
    for (const GroupMemberRef& e : GroupMembers(OutputGroup())) {
        tmodule& mm = G_Module[e.link][e.id];
        const bool type17 = mm.I_Style == 17;
        // Type 17 qualifies with any firmware, family 15 only from the given date on, that date
        // included.
        const bool family15 = (mm.I_Style & 0x7F) == 15 && ModuleBIOSDate(e.link, e.id) >= 0x20060228u;
        if (!type17 && !family15) continue;
        ForEachSubID(mm, [&](int j) {
            // A reference, so the stored state changes and the same byte is sent. Type 17 replaces
            // the byte with 1 or 2. Family 15 changes only bit 7: 0x03 becomes 0x83 when on and
            // 0x03 again when off, which keeps the low seven bits.
            BYTE& overlay = mm.B_OutputState[j];
            if (type17)
                overlay = on ? 1 : 2;
            else
                overlay = static_cast<BYTE>(on ? overlay | 0x80 : overlay & 0x7F);
            G_ZOLNet[e.link].Overlay(e.id, overlay);
        });
    }
}

void W_ControlWnd::OnGroupVGAToBackgroundOn() {
    SetGroupVGAToBackground(true);
}

void W_ControlWnd::OnGroupVGAToBackgroundOff() {
    SetGroupVGAToBackground(false);
}

void W_ControlWnd::SetGroupClockLayer(BYTE top) {
    ShowWaitCursor();
    PanelBracket bracket;
    if (!GroupModeGuard()) return;
    for (const GroupMemberRef& e : GroupMembers(OutputGroup())) {
        tmodule& mm = G_Module[e.link][e.id];
        // The layer is stored for each member, but only sent where B_ClockFont is 1.
        mm.B_ClockLayer[e.sid] = top;
        if (mm.B_ClockFont == 1)
            G_ZOLNet[e.link].RUV_ANY(e.id, 5, &mm.B_ClockLayer[e.sid], static_cast<unsigned char>(e.sid));
        // The top slot counts through all outputs: 10 is output 1, image 2. That image is raised
        // again after the layer change, for both settings and even when no layer was sent.
        const int slot = mm.B_WndTop_ZOL4x[e.sid];
        if (slot >= 0 && slot < kOutputs * kImagesPerOutput)
            if (W_ImageWnd* w = G_pImageWnd[e.link][e.id][slot / kImagesPerOutput][slot % kImagesPerOutput])
                w->BringToTop(1);
    }
}

void W_ControlWnd::OnGroupClockLogoTop() {
    SetGroupClockLayer(1);
}

void W_ControlWnd::OnGroupClockLogoBackground() {
    SetGroupClockLayer(0);
}

void W_ControlWnd::SetGroupCloseCaption(BYTE value) {
    ShowWaitCursor();
    PanelBracket bracket;
    if (!GroupModeGuard()) return;
    for (const GroupMemberRef& e : GroupMembers(OutputGroup())) {
        tmodule& mm = G_Module[e.link][e.id];
        // Only family 15 modules that report the caption part take the value; others keep their
        // stored setting.
        if ((mm.I_Style & 0x7F) != 15 || mm.B_CCPresent != 1) continue;
        mm.B_CloseCaption[e.sid] = value;
        G_ZOLNet[e.link].RUV_ANY(e.id, 6, &mm.B_CloseCaption[e.sid], 0);
    }
}

void W_ControlWnd::OnGroupCloseCaptionOn() {
    SetGroupCloseCaption(0x0F);
}

void W_ControlWnd::OnGroupCloseCaptionOff() {
    SetGroupCloseCaption(0);
}

// Unlike the clock and caption switches, this one walks CurrentGroup and has no GroupModeGuard, so
// it doesn't depend on the selected output.
void W_ControlWnd::SetGroupFrameLockFS(BYTE on) {
    for (const GroupMemberRef& e : GroupMembers(CurrentGroup())) {
        tmodule& mm = G_Module[e.link][e.id];
        const DWORD bios = ModuleBIOSDate(e.link, e.id);
        // Family 15 needs both the firmware date and the HD board; type 20 needs only its own,
        // later date.
        const bool capable = ((mm.I_Style & 0x7F) == 15 && bios >= 0x20080114u && mm.B_HDBoard() == 1) ||
                             (mm.I_Style == 20 && bios >= 0x20080501u);
        if (!capable) continue;
        mm.B_FullScreenFrameLock[e.sid] = on;
        G_ZOLNet[e.link].RUV_ANY(e.id, 21, &mm.B_FullScreenFrameLock[e.sid],
                                 static_cast<unsigned char>(e.sid));
    }
}

void W_ControlWnd::OnGroupFrameLockFSOn() {
    SetGroupFrameLockFS(1);
}

void W_ControlWnd::OnGroupFrameLockFSOff() {
    SetGroupFrameLockFS(0);
}

void W_ControlWnd::SetGroupHDCP(bool on) {
    for (const GroupMemberRef& e : GroupMembers(CurrentGroup())) {
        tmodule& mm = G_Module[e.link][e.id];
        // The date itself is excluded here, unlike the frame lock test above, which includes its
        // dates.
        if (mm.I_Style != 17 || ModuleBIOSDate(e.link, e.id) <= 0x20110424u) continue;
        // Must come before the send, which passes on B_ExtOutput from the same module.
        mm.SetHDCPDetection(on);
        G_ZOLNet[e.link].RUV_ANY(e.id, 24, mm.B_ExtOutput, 0);
    }
}

void W_ControlWnd::OnGroupHDCPOn() {
    SetGroupHDCP(true);
}

void W_ControlWnd::OnGroupHDCPOff() {
    SetGroupHDCP(false);
}

// andMask says which timing bits survive and orBits which are then set, so the remaining bits of
// the stored byte are kept. Only the timing of output 0 is changed, whichever output put the
// module in the group.
void W_ControlWnd::SetGroupFrameLockHD(BYTE andMask, BYTE orBits) {
    for (const GroupMemberRef& e : GroupMembers(CurrentGroup())) {
        tmodule& mm = G_Module[e.link][e.id];
        const int family = mm.I_Style & 0x7F;
        if ((family != 15 && family != 16) || ModuleBIOSDate(e.link, e.id) <= 0x20060101u ||
            B_HDOption(mm, 0) != 1)
            continue;
        mm.B_OutputTiming[0] = static_cast<BYTE>((mm.B_OutputTiming[0] & andMask) | orBits);
        G_ZOLNet[e.link].RUV_ANY(e.id, 1, &mm.B_OutputTiming[0], 0);
    }
}

void W_ControlWnd::OnGroupFrameLockHD60() {
    // Clears bits 0, 1, 3 and 4 and sets bit 2: 0x1B becomes 0x00 and then 0x04.
    SetGroupFrameLockHD(0xE4, 0x04);
}

void W_ControlWnd::OnGroupFrameLockHD5994() {
    // Differs from the 60 setting in bit 4, which ends up set here: 0x1B becomes 0x10 and then
    // 0x14.
    SetGroupFrameLockHD(0xF4, 0x14);
}
