// The module cascade series dialog: Update, OK and Cancel, and the windows of the arrangement.
#include <algorithm>
#include <cstring>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "ctrl_zol/czol_net.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "params/module_cascade_series.h"
#include "platform/user_dialogs.h"

namespace {

constexpr int kCircular = 1949, kTypeCascade = 11;
constexpr DWORD kType17CascadeDate = 0x20071001, kClockDate = 0x20070514, kFrameLockMbdDate = 0x20071222;

// Both the style and the top bit of the sub-type are needed. These modules take no cascade command
// here: their state is kept in B_DVIFullScreen and image window 4.
bool OstrellCascade(const tmodule& m) {
    return m.I_Style == 18 && (m.B_SubType & 0x80);
}

// The modules that take the cascade command (Update); Cancel does not look at the sub-type.
bool TakesCascadeCommand(int link, int id, bool subType) {
    const tmodule& m = G_Module[link][id];
    // The mask drops bit 7, so style 0x8F counts as family 15 just as 0x0F does.
    if ((m.I_Style & 0x7F) == 15) return true;
    return m.I_Style == 17 && ModuleBIOSDate(link, id) >= kType17CascadeDate &&
           (!subType || !(m.B_SubType & 0x08));
}

DWORD MbdDate(int link, int id) {
    // Starts at 0, so if the query writes nothing the date fails the "later than" tests of the
    // callers.
    unsigned long d = 0;
    G_ZOLNet[link].GetMBDBIOSver(id, &d);
    return static_cast<DWORD>(d);
}

bool HasClockWindow(int link, int id) {
    const tmodule& m = G_Module[link][id];
    // The dates are hex digits in year, month, day order, so plain number comparison sorts them.
    // The two tests against kClockDate are strict: a module dated exactly 0x20070514 does not pass
    // them.
    const DWORD main = ModuleBIOSDate(link, id), mbd = MbdDate(link, id);
    return (m.I_Style & 0x7F) == 15 ||
           (m.I_Style == 17 && m.MBStyle == 0x7A && mbd > kClockDate && main > kClockDate) ||
           (m.I_Style == 17 && (m.B_SubType == 0x40 || m.B_SubType == 0x41));
}

void SendCascade(int link, int id) {
    // The value sent is the one in the module table, so callers store the new B_DVISwitch before
    // calling.
    tmodule& m = G_Module[link][id];
    G_ZOLNet[link].RUV_ANY(id, kTypeCascade, &m.B_DVISwitch, 0);
}

D_Option* Panel() {
    return G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
}

} // namespace

void D_ModuleCascadeSeries::ShowWindows() {
    const int g = m_Group;
    // In circular mode the chain code shows the windows, and none of the per-member rules below
    // apply.
    if (G_GroupCircular[g] & 1) {
        if (D_Option* p = Panel()) p->ShowChainWindows(G_V.G_nID);
        return;
    }
    ForEachMember([&](int, int id, int sid) {
        const tmodule& m = G_Module[m_Link][id];
        if (m.I_Style == 19) return;
        // The count comes from module data, so it is clamped to the size of the window array
        // before it is used as a loop limit.
        for (int j = 0; j < std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput); ++j) {
            W_ImageWnd* w = G_pImageWnd[m_Link][id][0][j];
            if (!w) continue;
            // Image window 4 of such a module gives way while bit 0 of B_DVIFullScreen is set,
            // even if the image is marked open. This is the one case in which the loop hides a
            // window.
            if (OstrellCascade(m) && j == 4 && (m.B_DVIFullScreen & 1)) {
                w->ShowWindow(SW_HIDE);
            } else if (m.B_Image[0][j].I_IsOpen &&
                       (G_GroupFullScreen[g] == 0 ||
                        (m.B_FullScreen[sid] == 1 && m.B_FullScreenImage[sid] == j))) {
                w->ShowWindow(SW_SHOW);
            }
        }
        const DWORD flags = m.B_Clock[0].ClockFlags;
        // Bit 0 of the flags means the clock is on. While the group is in full screen bit 1 must
        // be set too, so flags of 1 show the clock in normal view but not in full screen.
        if (HasClockWindow(m_Link, id) && (flags & 1) && (G_GroupFullScreen[g] == 0 || (flags & 2)))
            if (W_ClockWnd* c = G_pClockWnd[m_Link][id][0]) c->ShowWindow(SW_SHOW);
    });
}

// Returns false before anything has been sent or altered, which lets OnOK keep the dialog open.
bool D_ModuleCascadeSeries::OnUpdate() {
    // 1.
    if (OpenSwitches() == 0 && IsDlgButtonChecked(kCircular)) {
        MessageBox(this, "Can not set all modules \"Cascade In Switch\" to \"ON\" in the Circular mode !!",
                   "Error", MB_ICONSTOP);
        return false;
    }
    // 2.-4.
    ShowWaitCursor();
    // Members whose switch is off are handled in a first pass, before the second pass turns others
    // on, so bit 0 of B_DVIFullScreen is cleared on the former before it is set on the latter.
    ForEachMember([&](int k, int id, int) {
        tmodule& m = G_Module[m_Link][id];
        if (!OstrellCascade(m)) return;
        if (!(m.B_DVISwitch & 1)) {
            m.B_DVIFullScreen &= static_cast<BYTE>(~1);
            if (G_pControlWnd) G_pControlWnd->SetCascadeInWindow(static_cast<BYTE>(id), 0);
        }
        // Set whether the switch is on or off. OnCancel reads it to restore a member whose switch
        // ends up equal to the saved one but whose window state was changed here.
        m_Saved[k].touched = true;
    });
    ForEachMember([&](int, int id, int) {
        tmodule& m = G_Module[m_Link][id];
        if (TakesCascadeCommand(m_Link, id, true)) {
            SendCascade(m_Link, id);
        } else if (OstrellCascade(m) && (m.B_DVISwitch & 1)) {
            m.B_DVIFullScreen |= 1;
            if (G_pControlWnd) G_pControlWnd->SetCascadeInWindow(static_cast<BYTE>(id), 0);
        }
    });
    // 5.
    ShowWindows();
    // 6. In full screen the clocks of the members before the current one in the series, on frame-locked
    // family-15 modules, stay hidden.
    if (G_GroupFullScreen[m_Group]) {
        // Runs after ShowWindows, which may just have shown these clocks. With series ids 2, 0, 1
        // and current module 0, only module 2 is considered, because the loop breaks on reaching
        // 0.
        for (int e = 0; e < Length(); ++e) {
            const BYTE entry = static_cast<BYTE>(G_GroupName[m_Group][e]);
            const int id = entry & 0x0F, sid = entry >> 4;
            if (id == G_V.G_nID) break;
            const tmodule& m = G_Module[m_Link][id];
            if ((m.I_Style & 0x7F) == 15 && MbdDate(m_Link, id) > kFrameLockMbdDate &&
                m.B_FullScreenFrameLock[0])
                if (W_ClockWnd* c = G_pClockWnd[m_Link][id][sid]) c->ShowWindow(SW_HIDE);
        }
    }
    // 7.
    if (D_Option* p = Panel()) {
        p->RefreshPanel();
        p->DisablePanel();
    }
    return true;
}

void D_ModuleCascadeSeries::OnOK() {
    // The switches go into the module table first, since OnUpdate tests and sends the stored
    // values. If it refuses, the names are not packed and the dialog stays open.
    ApplySwitches();
    if (!OnUpdate()) return;
    PackGroupNames();
    EndDialog(IDOK);
}

void D_ModuleCascadeSeries::OnCancel() {
    // 1.-2.
    std::copy(m_SavedSoftwareInf.begin(), m_SavedSoftwareInf.end(), G_SoftwareInfImage);
    // The saved table has to be back in place before UnpackGroupNames runs, or the edited series
    // would be unpacked again.
    std::copy(m_SavedNameTable.begin(), m_SavedNameTable.end(), G_GroupNameTable);
    UnpackGroupNames();
    ShowWaitCursor();
    // Replaces bit 0 and keeps the rest: 0x05 with a saved value of 0 becomes 0x04. It has to
    // precede ShowWindows, which branches on this bit.
    G_GroupCircular[m_Group] = static_cast<BYTE>((G_GroupCircular[m_Group] & ~1) | m_SavedCircular);
    // 3.
    ForEachMember([&](int k, int id, int) {
        tmodule& m = G_Module[m_Link][id];
        const Saved& s = m_Saved[k];
        // Passing false ignores bit 0x08 of the sub-type, so a style 17 module that Update leaves
        // out still gets its saved switch sent back.
        if (TakesCascadeCommand(m_Link, id, false)) {
            m.B_DVISwitch = s.cascade;
            SendCascade(m_Link, id);
        } else if (OstrellCascade(m) && (m.B_DVISwitch != s.cascade || s.touched)) {
            m.B_DVIFullScreen = s.ostrell;
            m.B_DVISwitch = s.cascade;
            timage& im = m.B_Image[0][4];
            im.I_IsOpen = s.isOpen;
            im.I_CropGoalLeftRate = s.rates[0];
            im.I_CropGoalTopRate = s.rates[1];
            im.I_CropGoalRightRate = s.rates[2];
            im.I_CropGoalBottomRate = s.rates[3];
            // The saved array holds two sets of four: entries 0 to 3 are the crop goals, entries 4
            // to 7 the image's own saved rates.
            std::copy(s.rates + 4, s.rates + 8, im.I_SavedRate);
            if (G_pControlWnd) G_pControlWnd->SetCascadeInWindow(static_cast<BYTE>(id), 1);
        } else {
            m.B_DVISwitch = s.cascade; // a member that cannot cascade, stored as 3 by a click
        }
    });
    // 4.
    ShowWindows();
    if (D_Option* p = Panel()) {
        p->RefreshPanel();
        p->DisablePanel();
    }
    EndDialog(IDCANCEL);
}
