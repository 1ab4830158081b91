// Set Default Layout (33174): every member of the current group out of full screen and crop, its
// windows and overlays reset, Group Reset, then the default grid (or the 2 x 2) and the TEQ meter
// windows laid out afresh.
#include <algorithm>
#include <vector>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/image_wnd.h"
#include "layout/default_teq_layout.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/win_gui_types.h"

namespace {

// Packed as hex digits in year, month, day order, so they compare as calendar dates. The cascade
// and flagged tests include their boundary day; the clock test does not.
constexpr DWORD kCascadeDate = 0x20071001, kFlaggedRUVDate = 0x20070628, kClockDate = 0x20070514;
constexpr BYTE kCascadeAll = 3;

// A group number outside the table reads as not set, so callers can pass a negative group. Only
// the value 1 counts as set.
bool GroupFlag(const BYTE* flags, int g) {
    return g >= 0 && g < kMaxGroups && flags[g] == 1;
}

int ImagesOf(const tmodule& m, int sid) {
    return std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
}

bool Clock17(int link, int id) {
    const tmodule& m = G_Module[link][id];
    // Both firmware dates have to lie after the boundary; one newer part is not enough.
    return m.I_Style == 17 && m.MBStyle == 'z' && ResetBiosOf(link, id) > kClockDate &&
           ResetMbdBiosOf(link, id) > kClockDate;
}

bool ClockCapable(int link, int id) {
    const tmodule& m = G_Module[link][id];
    // Families 15 and 16 match with or without the top style bit, while type 17 has to match
    // exactly and also needs newer firmware or one of two sub-types.
    const int family = m.I_Style & 0x7F;
    if (family == 15 || family == 16) return true;
    return m.I_Style == 17 && (Clock17(link, id) || m.B_SubType == 0x40 || m.B_SubType == 0x41);
}

bool OstrellWithoutCascade(const tmodule& m) {
    return m.I_Style == 18 && !(m.B_SubType & 0x80);
}

bool FlaggedRUV(int link, int id) {
    const tmodule& m = G_Module[link][id];
    return (m.I_Style & 0x7F) == 15 && ResetBiosOf(link, id) >= kFlaggedRUVDate &&
           (m.ModuleOptionBits() & 0x40);
}

// 1. The full-screen window of each member output in full screen, by the group's presentation.
void LeaveFullScreen(int link, int g, int gOut) {
    // When both flags of the group are set, the window presentation wins and the windows go to the
    // back instead of being toggled.
    const bool windowGroup = GroupFlag(G_GroupLayoutFullScreen, gOut);
    if (!windowGroup && !GroupFlag(G_GroupFullScreen, gOut)) return;
    ForEachMemberEntry(g, [&](int, const tgroupmember& e) {
        const tmodule& m = G_Module[link][e.id];
        if (!m.B_FullScreen[e.sid]) return;
        const int fs = m.B_FullScreenImage[e.sid];
        // The stored image number may lie outside the table when no image is in full screen, so it
        // is checked before it is used as an index.
        if (fs < 0 || fs >= kImagesPerOutput) return;
        W_ImageWnd* w = G_pImageWnd[link][e.id][e.sid][fs];
        if (!w) return;
        if (windowGroup)
            w->OnFullScreenToBack();
        else
            w->ToggleFullScreen(0);
    });
}

// 4.1. A circular group leaves circular mode: cascade settings, windows and clocks shown.
void EndCircularMode(int link, int g, int gOut) {
    // Only bit 0 marks circular mode; the other bits of the entry are kept when it is cleared.
    if (g < 0 || g >= kMaxGroups || !(G_GroupCircular[g] & 1)) return;
    G_GroupCircular[g] &= static_cast<BYTE>(~1);
    const bool fullScreen = GroupFlag(G_GroupFullScreen, gOut);
    ForEachMemberEntry(g, [&](int, const tgroupmember& e) {
        tmodule& m = G_Module[link][e.id];
        const int type = m.I_Style;
        if (type == 19) return;
        // Type 17 needs new enough firmware for the cascade setting; family 15 and type 18 get it
        // regardless of date.
        if ((type & 0x7F) == 15 || (type == 17 && ResetBiosOf(link, e.id) >= kCascadeDate) || type == 18) {
            // The record is set first because the call below is given its address.
            m.B_DVISwitch = kCascadeAll;
            G_ZOLNet[link].RUV_ANY(e.id, 11, &m.B_DVISwitch, 0);
        }
        for (int i = 0; i < ImagesOf(m, e.sid); ++i)
            if (W_ImageWnd* w = G_pImageWnd[link][e.id][e.sid][i]; w && m.B_Image[e.sid][i].I_IsOpen)
                w->ShowWindow(SW_SHOW);
        const DWORD flags = m.B_Clock[e.sid].ClockFlags;
        // Bit 0 asks for the clock, and in a full-screen group bit 1 is needed as well. Flags of 1
        // show it only outside full screen, flags of 3 in both cases.
        if (ClockCapable(link, e.id) && (flags & 1) && !(fullScreen && !(flags & 2)))
            if (W_ClockWnd* c = G_pClockWnd[link][e.id][e.sid]) c->ShowWindow(SW_SHOW);
    });
}

// 4.2, one type-17 image out of crop.
void LeaveCrop(int link, int id, int sid, int j, W_ImageWnd* w) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[sid][j];
    m.B_QuickCropMode = 0;
    // Clears the crop bit alone; the bits that remain are sent to the module at the end, so this
    // has to come before the send.
    im.I_IsCrop &= ~1;
    // Without a window the record and the module are still taken out of crop.
    if (w) {
        w->Invalidate(TRUE);
        w->m_IsCropWnd = 0;
        w->m_ismoveimage = 0;
        w->m_IsCropMode = 0;
    }
    // Rates from 0 to 1 on both axes select the whole source picture again.
    im.I_CropSourceLeftRate = im.I_CropSourceTopRate = 0;
    im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1.0;
    RECT px;
    // The same full range, turned into pixels of this output, is the rectangle sent with the
    // cleared crop flag.
    ModuleRateToRect(link, id, 0, 0, 1.0, 1.0, m.B_OutputSize[sid].width, m.B_OutputSize[sid].height, &px);
    G_ZOLNet[link].ZOL_8000_Crop(id, j, px, static_cast<unsigned char>(im.I_IsCrop));
}

// Collects over all handled members. One member of either kind is enough to send the whole group
// to the 2 x 2 layout instead of the default grid.
struct Seen {
    bool ostrell = false, flaggedRUV = false;
};

// 4.2, one member: full screen off, images open and uncropped, clocks, overlays.
void ResetMember(W_ControlWnd& wnd, int link, const tgroupmember& e, Seen& seen) {
    const int id = e.id, sid = e.sid;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    const int type = m.I_Style, family = type & 0x7F;
    const bool ostrell = OstrellWithoutCascade(m), flagged = FlaggedRUV(link, id);
    seen.ostrell |= ostrell;
    seen.flaggedRUV |= flagged;
    net.Tessel_Set_FullScreen(id, 255, static_cast<unsigned char>(sid));
    // The record follows the command just sent, so that later steps no longer see this output as
    // being in full screen.
    m.B_FullScreenImage[sid] = kNoFullScreenImage;
    m.B_FullScreen[sid] = 0;
    for (int j = 0; j < ImagesOf(m, sid); ++j) {
        timage& im = m.B_Image[sid][j];
        W_ImageWnd* w = G_pImageWnd[link][id][sid][j];
        if (w) {
            // Members of the two fixed kinds lose the sizing frame; the rest get it back.
            if (ostrell || flagged)
                w->ModifyStyle(WS_THICKFRAME, 0);
            else
                w->ModifyStyle(0, WS_THICKFRAME);
        }
        // Cleared for counted images only, which matters for the overlay test further down, since
        // that one looks at four fixed slots.
        im.I_ToBack = 0;
        im.I_IsFullScreen = 0;
        im.I_IsOpen = 1;
        if (w) {
            w->m_IsFullScreen = 0;
            w->ShowWindow(SW_SHOW);
        }
        // Tested after the window is shown, and only for type 17; other types keep their crop bit.
        if (type == 17 && (im.I_IsCrop & 1)) LeaveCrop(link, id, sid, j, w);
    }
    // Clocks.
    const bool clock = ClockCapable(link, id);
    if (clock) m.B_Clock[sid].ClockFlags |= 1;
    W_ClockWnd* cw = G_pClockWnd[link][id][sid];
    if (Clock17(link, id) && m.B_GroupPerOutput == 1 && cw) cw->ShowClock(0);
    if (clock && (m.B_Clock[sid].ClockFlags & 1) && cw) cw->ShowWindow(SW_SHOW);
    // The image loop has shown the windows of the counted images, so hiding image 4 has to come
    // after it.
    if (type == 18 && (m.B_DVIFullScreen & 1) && (m.B_SubType & 0x80))
        if (W_ImageWnd* w = G_pImageWnd[link][id][sid][4]) w->ShowWindow(SW_HIDE);
    // Overlays.
    BYTE& overlay = m.B_OutputState[sid];
    if (type != 17 && type != 18) {
        // Keeps the top bit, sets bit 1 and drops the rest: 0x85 becomes 0x82 and 0x01 becomes
        // 0x02. Types 17 and 18 get a flat 2 below.
        overlay = static_cast<BYTE>((overlay & 0x82) | 2);
    } else {
        overlay = 2;
        m.I_ModuleOSDOn = 1;
        const int own = m.B_GroupIndex[sid];
        // Uses the group stored for this output, which is checked because it indexes the flag
        // table.
        if (own < kMaxGroups) G_GroupLayoutFullScreen[own] = 0;
        net.RUV_CloseAllOSD(id, 1, 0);
    }
    if (family == 8 || family == 9 || family == 11) {
        // Looks at slots 0 to 3 whatever the image count. With two images, a flag left in slot 3
        // was not cleared above and still holds the overlay command back.
        bool toBack = false;
        for (int j = 0; j < 4; ++j)
            toBack |= m.B_Image[sid][j].I_ToBack != 0;
        if (!toBack) net.Overlay(id, overlay);
        if (m.B_ModuleMode == 1) net.PLOX_OpenCloseAllImage(id, 1);
    } else if (family != 15 && type != 18) {
        net.Overlay(id, overlay);
    }
    RelayoutControlWindow(&wnd, link, id, 255, 0, 1, 0);
    if (G_ProductMode != 2 && G_ProductMode != 3 && wnd.m_pModuleLayoutWnd)
        wnd.m_pModuleLayoutWnd->SelectModule(link, id);
}

} // namespace

void W_ControlWnd::OnSetDefaultLayout() {
    const int link = G_V.G_nCom;
    if (link < 1 || link >= kLinkSlots || G_V.G_nID < 0 || G_V.G_nID >= kModuleIDs) return;
    // Both groups are read once, before the reset, so the later steps work on the same groups even
    // if the current selection changes on the way.
    const int g = G_CurGroup.current, gOut = GroupOfCurrentOutput();
    // Stays set until the last line. No return follows in this function, so an added one would
    // have to clear it.
    m_bDefaultLayoutBusy = 1;
    // 1, 2.
    LeaveFullScreen(link, g, gOut);
    if (G_ProductMode != 2 && G_ProductMode != 3 && m_pModuleLayoutWnd)
        m_pModuleLayoutWnd->m_IsFullScreenLock = 0;
    // 3.
    const int remembered = G_V.G_nID;
    if (m_pOption) m_pOption->DisablePanel();
    OnGroupReset();
    ShowWaitCursor();
    // 4.
    Seen seen;
    // Stays -1 when no member qualifies, and then the selection is neither moved nor restored.
    int handled = -1;
    if (G_IsSystem_agi == 1 && G_LinkInUse[link] == 1) {
        EndCircularMode(link, g, gOut);
        const int count = MemberCountOf(gOut);
        // Walks from the last member to the first, so handled becomes the highest qualifying
        // entry. With three members and a type 19 at the end, it is the id of the second.
        for (int k = count - 1; k >= 0; --k) {
            const tgroupmember& e = G_GroupMember[gOut][k];
            if (e.id >= kModuleIDs || e.sid >= kOutputs || G_Module[link][e.id].I_Style == 19) continue;
            if (handled < 0) handled = e.id;
            ResetMember(*this, link, e, seen);
        }
        if (gOut >= 0 && gOut < kMaxGroups) G_GroupFullScreen[gOut] = 0;
        if (handled >= 0 && m_pOption) {
            // The panel counts modules from 1, the tables from 0: id 0 is selected as 1.
            m_pOption->SelectModuleID(handled + 1);
            m_pOption->DisablePanel();
        }
    }
    // 5.
    m_IsDefaultLayout = 1;
    if (seen.ostrell || seen.flaggedRUV) {
        OnGroupLayout2x2();
    } else {
        ApplyDefaultGroupGrid();
        if (m_pOption) m_pOption->DisablePanel();
    }
    m_IsDefaultLayout = 0;
    // 6.
    LayOutGroupTEQMeters(*this, link, g);
    // 7.
    if (m_pOption) {
        if (handled >= 0) {
            // Puts the selection back on the module that was current when the command began.
            m_pOption->SelectModuleID(remembered + 1);
            m_pOption->RefreshPanel();
        }
        m_pOption->RefreshPanel();
    }
    m_bDefaultLayoutBusy = 0;
}
