// Settings > System Parameter: All TSL, Clear Tally Status, Clear Alarm Message, the cascade-in
// window of a module and the system dialogs.
#include <algorithm>
#include <cstring>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "params/halvard_properties.h"
#include "params/module_cascade_series.h"
#include "params/setup_group.h"
#include "params/software_parameter.h"
#include "params/speaker_id.h"
#include "presets/preset_to_ascii.h"
#include "startup/tsl_address_table.h"

namespace {

// The fifth image of output 0 serves as the cascade-in window.
constexpr int kCascadeImage = 4;

// Every member of every group in use, each on its own link.
template <class F> void ForEachMemberOfAllGroups(F visit) {
    // The stored group count is capped, so a larger value cannot run past the group tables.
    const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    for (int g = 0; g < groups; ++g)
        ForEachGroupMember(g, visit);
}

// Link 0 is not a usable link; valid numbers run from 1 to kLinkSlots - 1. The current link must
// pass this before it indexes the network table.
bool CurrentLinkValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots;
}

} // namespace

void W_ControlWnd::SetAllTSL(bool on) {
    ShowWaitCursor();
    ForEachMemberOfAllGroups([on](int link, int id, int sid) {
        tmodule& m = G_Module[link][id];
        const int family = m.I_Style & 0x7F;
        if (family != 15 && m.I_Style != 18 && m.I_Style != 20) return;
        for (int k = 0; k < 4; ++k) {
            BYTE& mode = m.B_Image[sid][k].I_TSLMode;
            // The top two bits carry the off state and the low six are kept: 0x05 becomes 0xC5
            // when switched off and 0x05 again when switched on.
            mode = static_cast<BYTE>(on ? mode & 0x3F : mode | 0xC0);
        }
        // Each member's block starts from zeros.
        unsigned char block[kTSLBlockSize];
        BuildTSLBlock(link, id, sid, TSLTableRule::ByFamily, block);
        G_ZOLNet[link].RUV_ANY(id, 12, block, static_cast<unsigned char>(sid));
        if (on) return;
        const DWORD bios = ModuleBIOSDate(link, id);
        // The extra off command depends on type and firmware date. The dates are hex digits in
        // year, month, day order, so comparing the numbers compares the dates.
        const bool offCommand = (bios >= 0x20071123u && (family == 15 || m.I_Style == 20)) ||
                                (m.I_Style == 18 && bios >= 0x20081022u);
        for (int t = 0; offCommand && t < std::min<int>(m.B_ImageCount[sid], kImagesPerOutput); ++t) {
            // The first four images have just had both bits set. An image from number 4 up gets
            // the command if its mode already had them.
            if ((m.B_Image[sid][t].I_TSLMode & 0xC0) != 0xC0) continue;
            unsigned char image = static_cast<unsigned char>(t);
            G_ZOLNet[link].RUV_ANY(id, 17, &image, static_cast<unsigned char>(sid));
        }
    });
    // Switching off goes on to reset the tallies once for the current link, after all members are
    // done, and then waits for the group's modules.
    if (on || !CurrentLinkValid()) return;
    ResetTSLTallies(G_V.G_nCom);
    WaitForGroupModules();
}

void W_ControlWnd::OnAllTSLOn() {
    SetAllTSL(true);
}

void W_ControlWnd::OnAllTSLOff() {
    SetAllTSL(false);
}

void W_ControlWnd::OnClearTallyStatus() {
    if (CurrentLinkValid()) ResetTSLTallies(G_V.G_nCom);
}

void W_ControlWnd::OnClearAlarmMessage() {
    ForEachMemberOfAllGroups([](int link, int id, int sid) {
        const tmodule& m = G_Module[link][id];
        if ((m.I_Style & 0x7F) != 15 && m.I_Style != 20) return;
        unsigned char clear[4] = {0x0F, 0x0F, 0x0F, 0x0F};
        G_ZOLNet[link].RUV_ANY(id, 15, clear, static_cast<unsigned char>(sid));
    });
}

// Bit 0 of B_DVIFullScreen decides. When set, sub-types with bit 0x80 open the image over the
// whole output. When clear, an open image is kept if keep is nonzero; otherwise it is closed and
// its video hidden.
void W_ControlWnd::SetCascadeInWindow(BYTE moduleID, BYTE keep) {
    if (!CurrentLinkValid() || moduleID >= kModuleIDs) return;
    const int link = G_V.G_nCom, id = moduleID, sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    timage& image = m.B_Image[0][kCascadeImage];
    W_ImageWnd* wnd = G_pImageWnd[link][id][0][kCascadeImage];
    if (G_ProductMode != 2 && G_ProductMode != 3 && m_pModuleLayoutWnd)
        m_pModuleLayoutWnd->SelectModule(link, id);
    if (m.B_DVIFullScreen & 1) {
        if (m.B_SubType & 0x80) {
            image.I_IsOpen = 1;
            // With keep at zero the stored rates become the whole output, 0 to 1 on both axes.
            // Otherwise they stay as they were, although the window is still laid over the full
            // output.
            if (keep == 0) {
                image.I_CropGoalLeftRate = image.I_CropGoalTopRate = 0;
                image.I_CropGoalRightRate = image.I_CropGoalBottomRate = 1;
            }
            CoverOutputWithCascadeImage(*this, link, id, sid, wnd);
        }
        net.RUV_ANY(id, 14, &m.B_DVIFullScreen, 0);
        return;
    }
    // The full-screen byte goes out before the image is placed again or hidden.
    net.RUV_ANY(id, 14, &m.B_DVIFullScreen, 0);
    if (keep != 0 && image.I_IsOpen) {
        if (wnd) {
            wnd->ApplyGeometry(link, id, kCascadeImage, 1, 0, 0);
            wnd->ShowWindow(SW_SHOW);
        }
        return;
    }
    image.I_IsOpen = 0;
    // Zero rates leave a closed image with an empty area, so no old position remains in the table.
    image.I_CropGoalLeftRate = image.I_CropGoalTopRate = image.I_CropGoalRightRate =
        image.I_CropGoalBottomRate = 0;
    net.ZOL_HideVideo(id, kCascadeImage, m.B_VideoStandard[0], 0);
    if (wnd) wnd->ShowWindow(SW_HIDE);
}

void W_ControlWnd::OnModuleCascadeSeries() {
    {
        // The inner block ends the bracket before UpdateTitle, so the panel is refreshed first and
        // the title is set afterwards.
        PanelBracket bracket;
        if (D_ModuleCascadeSeries::GroupHasSeries(G_CurGroup.current)) {
            D_ModuleCascadeSeries dialog(this);
            dialog.DoModal();
        }
    }
    if (m_pOption) m_pOption->UpdateTitle();
}

void W_ControlWnd::OnAdvanced() {
    D_SoftwareParameter dialog(nullptr);
    dialog.DoModal();
}

void W_ControlWnd::OnSetupModuleSpeakerID() {
    // The bracket is declared before the dialog and so outlives it: the panel is refreshed after
    // the dialog object is gone.
    PanelBracket bracket;
    D_SpeakerID dialog(this);
    dialog.DoModal();
}

void W_ControlWnd::OnSetupGroup() {
    PanelBracket bracket;
    D_SetupGroup dialog(this);
    dialog.DoModal();
}

void W_ControlWnd::OnHalvardProperties() {
    PanelBracket bracket;
    D_HalvardProperties dialog(this);
    dialog.DoModal();
}

void W_ControlWnd::OnPresetToASCII() {
    PanelBracket bracket;
    D_PresetToASCII dialog(nullptr);
    dialog.DoModal();
}
