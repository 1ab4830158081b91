// Set Output Mode: one module, every member of the current group, or a Brennic module.
#include <algorithm>
#include <vector>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/layout_restore.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/module_probe.h"
#include "moduledb/tables/globals.h"
#include "moduledb/text_helpers.h"
#include "optionpanel/option_panel.h"
#include "output/brennic_set_output_mode.h"
#include "output/set_output_mode.h"
#include "platform/clock.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

namespace {

// Keeps loops over the images inside the arrays, whatever count the record holds.
int ImageCountOf(const tmodule& m, int output) {
    return std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
}

// Clears bit 7 and keeps the rest, so 0x83 becomes 0x03. It runs over every image slot, including
// those beyond the image count.
void ReleaseAspectLock(tmodule& m, int output) {
    for (timage& im : m.B_Image[output])
        im.I_AspectMode = static_cast<BYTE>(im.I_AspectMode & 0x7F);
}

// The panel's refresh flags of an output's images: every item is sent again.
void MarkImagesForRefresh(D_Option* panel) {
    if (!panel) return;
    std::fill(std::begin(panel->m_SourceUnchanged), std::end(panel->m_SourceUnchanged), 0);
    std::fill(std::begin(panel->m_PictureUnchanged), std::end(panel->m_PictureUnchanged), 0);
    std::fill(std::begin(panel->m_BorderUnchanged), std::end(panel->m_BorderUnchanged), 0);
    std::fill(std::begin(panel->m_LabelUnchanged), std::end(panel->m_LabelUnchanged), 0);
}

// Null can mean that the output is not in full screen or that the image found has no window, so
// callers only test the pointer.
W_ImageWnd* FirstFullScreenWindow(int link, int id, int output) {
    const tmodule& m = G_Module[link][id];
    if (!m.B_FullScreen[output]) return nullptr;
    for (int i = 0; i < ImageCountOf(m, output); ++i)
        if (m.B_Image[output][i].I_IsFullScreen) return G_pImageWnd[link][id][output][i];
    return nullptr;
}

} // namespace

// The dialog works on the recorded mode, which is why the old index is saved first and written
// back when the choice is unusable. After that the mode goes to one module or, if G_LinkInUse is 1
// for the link, through the group path.
void W_ControlWnd::OnSetOutputMode() {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    D_Option* panel = m_pOption;
    if (panel) panel->DisablePanel();
    // The panel is disabled by now, so the exits below pass through here to refresh it, except
    // where a special layout has already done so.
    auto end = [&] {
        m_bGroupLayoutBusy = 0;
        if (panel) panel->RefreshPanel();
    };
    // 2. Brennic.
    if (G_ProductMode == 3 && (m.B_SubType == 121 || m.B_SubType == 122)) {
        m_nOutputModeIndex = m.B_OutputMode[0];
        D_BrennicSetOutputMode dialog(this);
        if (dialog.DoModal() != IDOK) return end();
        if (!UsableOutputModeIndex(m.B_OutputMode[0])) {
            m.B_OutputMode[0] = m_nOutputModeIndex;
            return end();
        }
        CWaitCursor wait;
        // HB_147 is split low byte first: 0x1234 goes out as 0x34, 0x12.
        unsigned char info[4] = {m.HB_130(), static_cast<unsigned char>(m.HB_147() & 0xFF),
                                 static_cast<unsigned char>(m.HB_147() >> 8),
                                 static_cast<unsigned char>(m.B_OutputMode[0] & 0xFF)};
        net.RUV_ANY(id, 39, info, 0);
        // With HB_130 nonzero the work ends after the wait below; with 0, control falls through to
        // step 4 and the mode is set as for any other module.
        if (m.HB_130() != 0) {
            if (panel) panel->UpdateTitle();
            const int code = OutputModeCodeOf(m, 0);
            SetWindowText(G_TitlePrefix + [&] {
                std::string name;
                GetOutputModeName(&name);
                return name;
            }() + (code == 16 ? "" : " "));
            // Waits for the module to answer again, for at most 80 probes and only while online. A
            // reply of 249 matches sub type 121 (249 & 0x7F) and ends the wait after one more
            // second. A different reply pauses half a second before the next probe, and no reply
            // leads straight to it. In simulation any reply will do.
            for (int round = 0; round < 80 && net.IsOnline(); ++round) {
                unsigned char reply = 0;
                if (ProbeZOL8000Module(net, id, &reply, 1500)) {
                    if (G_SimulationMode != 0 || (reply & 0x7F) == m.B_SubType) {
                        Sleep(1000);
                        break;
                    }
                    Sleep(500);
                }
            }
            return end();
        }
    } else {
        // 3.
        m_nOutputModeIndex = m.B_OutputMode[sid];
        D_SetOutputMode dialog(this);
        if (dialog.DoModal() != IDOK) return end();
        if (!UsableOutputModeIndex(m.B_OutputMode[sid])) {
            m.B_OutputMode[sid] = m_nOutputModeIndex;
            return end();
        }
    }
    // 4.
    CWaitCursor wait;
    m_bAllFamily1314 = AllFoundOfFamily1314(link) ? 1 : 0;
    if (G_LinkInUse[link] != 1) {
        if (SetOutputModeOfModule(link, id, sid)) {
            m_bGroupLayoutBusy = 0; // a special layout refreshed the panel
            return;
        }
    } else {
        SetOutputModeOfGroup(link, id, sid);
    }
    end();
}

// The order is fixed: leave full screen, set the mode on the device, apply it to the records and
// windows, then restore layout and stacking. True tells the caller that a special layout took over
// the restore.
bool W_ControlWnd::SetOutputModeOfModule(int link, int id, int sid) {
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    const int family = m.I_Style & 0x7F;
    // a.
    if (m_pOption) m_pOption->m_PanelBusy = 1;
    // The window is kept because the same one is asked to return to full screen at the end.
    W_ImageWnd* fullScreen = FirstFullScreenWindow(link, id, 0);
    if (fullScreen) fullScreen->OnFullScreen();
    // b, c.
    const bool modeChange = family == 13 || family == 14 || family == 18;
    // The flag covers both the device command and ApplyOutputMode, and is dropped before the
    // restore starts.
    if (modeChange) m_bModeChanging = 1;
    MarkImagesForRefresh(m_pOption);
    // A failure is only reported; the steps after it run all the same.
    if (!net.ZOL_Setmode(id, OutputModeCodeOf(m, 0), 0))
        MessageBoxStr("Initialing Module Error", "Error", MB_ICONEXCLAMATION);
    ApplyOutputMode(link, id, family == 12, 0, 0, 0);
    if (modeChange) m_bModeChanging = 0;
    // d.
    ReleaseAspectLock(m, 0);
    RefreshMenuState(link, id, sid);
    // e.
    if (RestoreSpecialLayout(*this, link, id, false)) return true;
    RestoreImageOrder(TRUE, link, id, sid);
    // RestoreImageOrder itself takes four-window modules out of full screen, so they get their
    // pair labels back, while other modules return to full screen.
    if (IsFourWindowFamily(m.I_Style))
        RestorePairLabels(link, id, false);
    else if (fullScreen)
        fullScreen->OnFullScreen();
    if (m_pOption) m_pOption->m_PanelBusy = 0;
    net.PLOX_OpenCloseAllImage(id, 1);
    return false;
}
