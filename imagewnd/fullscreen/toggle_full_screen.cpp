// The group-aware full-screen toggle: one module's output, or every member of its group.
#include <algorithm>
#include <cstring>
#include <vector>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/fullscreen/full_screen_group.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"
#include "startup/detection_state.h"

namespace {

// Turns full screen on or off for one image and hides or brings back the windows, clocks and
// overlays of the other outputs concerned. ToggleFullScreen is the entry: it refreshes the packed
// member lists, picks the four-window path, the leave or the enter, and ends with refreshes common
// to all three. Each path works on the group's members when G_IsSystem_agi and the link's
// G_LinkInUse are both 1, and otherwise on the modules found on the link. The state is spread over
// the output, the image, the window and the group, and these copies must be changed together.
constexpr DWORD kFamily15LeaveSleepMs = 1000;
constexpr DWORD kFamily15OptionDate = 0x20070628;
constexpr BYTE kFamily15KeepFrameBit = 0x40;
constexpr int kFrameAllowance = 10;

int ImageCount(const tmodule& m, int out) {
    return std::clamp<int>(m.B_ImageCount[out], 0, kImagesPerOutput);
}

bool IsFamily131518(int family) {
    return family == 13 || family == 15 || family == 18;
}

W_ImageWnd* Wnd(int link, int id, int out, int i) {
    return G_pImageWnd[link][id][out][i];
}

// With show false each existing window is hidden; with show true only open images appear and
// closed ones are hidden. When oddFamily8Hidden is set, images with an odd index in family 8 stay
// hidden even if open.
void ShowOutputWindows(int link, int id, int out, bool show, bool oddFamily8Hidden) {
    const tmodule& m = G_Module[link][id];
    for (int i = 0; i < ImageCount(m, out); ++i) {
        W_ImageWnd* w = Wnd(link, id, out, i);
        if (!w) continue;
        const bool open = m.B_Image[out][i].I_IsOpen != 0;
        const bool oddHidden = oddFamily8Hidden && (m.I_Style & 0x7F) == 8 && (i & 1);
        w->ShowWindow(show && open && !oddHidden ? SW_SHOW : SW_HIDE);
    }
}

// Callers use this to hold back the overlay command of a four-window module while one of its first
// four images is marked to back.
bool FirstFourToBack(const tmodule& m, int out) {
    for (int i = 0; i < std::min(ImageCount(m, out), 4); ++i)
        if (m.B_Image[out][i].I_ToBack) return true;
    return false;
}

// The clock windows of the member shown when their bit 0 is set (the leave of a group full screen).
void ShowMemberClock(int link, int id, int out) {
    const tmodule& m = G_Module[link][id];
    if (!IsClockCapable(link, id) || !(m.B_Clock[out].ClockFlags & 1)) return;
    if (W_ClockWnd* c = G_pClockWnd[link][id][out]) c->ShowWindow(SW_SHOW);
}

} // namespace

// Step 1 of the toggle: the packed member list of every group whose count changed. Only the 64
// groups with a name entry are written, at most 15 members each.
void RefreshGroupMemberLists() {
    const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    for (int g = 0; g < groups && g < kGroupNameCount; ++g) {
        const int count = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
        if (count == (G_GroupNameLen[g] & 0x7F)) continue;
        // The low seven bits are the length compared above; writing the plain count also clears
        // bit 7.
        G_GroupNameLen[g] = static_cast<BYTE>(count);
        std::memset(G_GroupName[g], 0, kGroupNameSize);
        for (int k = 0; k < count && k < kGroupNameSize; ++k) {
            const tgroupmember& member = G_GroupMember[g][k];
            // The id goes into the low four bits and the output above it: id 5 on output 2 is
            // packed as 0x25.
            G_GroupName[g][k] = static_cast<char>((member.id & 0x0F) | (member.sid << 4));
        }
    }
    PackGroupNames();
}

// Gives the ids in the order of G_FoundID and drops those out of range, so callers can index
// G_Module with the result unchecked. A link outside 1..kLinkSlots-1 gives an empty list.
std::vector<int> FoundModulesOf(int link) {
    std::vector<int> out;
    if (link < 1 || link >= kLinkSlots) return out;
    const int found = std::clamp(G_FoundCount[link], 0, kModuleIDs);
    for (int k = 0; k < found; ++k)
        if (G_FoundID[link][k] >= 0 && G_FoundID[link][k] < kModuleIDs) out.push_back(G_FoundID[link][k]);
    return out;
}

// bKeepDevice matters only when leaving outside the four-window families. The result is 0 when the
// toggle is refused, otherwise whatever RefreshOwnMenuState returns.
int W_ImageWnd::ToggleFullScreen(BOOL bKeepDevice) {
    RefreshGroupMemberLists();
    DisableOwnPanel();
    FullScreenScope scope(*this);
    const int cur = G_CurGroup.current;
    // Bit 0 of the current group's layout flags blocks the toggle while a device is in use. The
    // panel has already been disabled by then, so it is refreshed before returning.
    if (cur >= 0 && cur < kMaxGroups && (G_GroupLayoutFlags[cur] & 1) && !NoDeviceIO()) {
        RefreshOwnPanel();
        return 0;
    }
    tmodule& m = G_Module[m_Link][m_ModuleID];
    if (IsFourWindowFamily(m.I_Style)) {
        ToggleFullScreenFourWindow();
    } else if (m.B_FullScreen[m_Output] == 1) {
        LeaveFullScreenOfGroup(bKeepDevice);
    } else {
        EnterFullScreenOfGroup();
    }
    const int family = m.I_Style & 0x7F;
    const timage& im = m.B_Image[m_Output][m_Image];
    UpdateOutputWindows(m_Link, m_ModuleID);
    RefreshOwnPanel();
    InvalidateCanvas();
    if (family == 13 && im.I_MeterWordA == 1) SendMeter(im.I_Meter.Bytes[0]);
    m_IsSizeTracking = 1;
    if (family != 13 && family != 15 && family != 17) SendOSDText(m_Link, m_ModuleID, m_Image);
    return RefreshOwnMenuState();
}

// Holds both directions, chosen by this image's own I_IsFullScreen, because in these families
// several images of one output can be full screen at once.
void W_ImageWnd::ToggleFullScreenFourWindow() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int out = m_Output;
    const int g = OutputGroup(m, out);
    const bool groupView = G_IsSystem_agi == 1 && G_LinkInUse[m_Link] == 1;
    const bool noDevice = NoDeviceIO() != 0;
    FourWindowLayerRecords();
    if (im.I_IsFullScreen == 1) {
        if (g >= 0 && g < kMaxGroups) G_GroupFullScreen[g] = 0;
        m.B_FullScreenImage[out] = kNoFullScreenImage;
        im.I_IsFullScreen = 0;
        SetFullScreenLock(0);
        // The output's flag stays 1 as long as another of its images is full screen.
        m.B_FullScreen[out] = OtherImageFullScreen(m, out, m_Image) ? 1 : 0;
        m_IsFullScreen = 0;
        if (im.I_ToBack == 0) BringWindowToTop();
        // The saved rectangle must be back in the image before ApplyGeometry uses it, and the
        // frame is restored before the window is sized. The width is kept 10 below that of the
        // client rectangle: 800 gives 790.
        auto placeThis = [&] {
            RestoreFullScreenRect(im);
            ModifyStyle(0, WS_THICKFRAME);
            const RECT c = CanvasClientRect(*this);
            MoveWindow(c.left, c.top, c.right - c.left - kFrameAllowance, c.bottom - c.top, TRUE);
            ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, out, 0);
        };
        if (groupView) {
            for (const GroupMemberRef& r : GroupMembers(g)) {
                tmodule& v = G_Module[r.link][r.id];
                if (v.I_Style == 19) continue;
                CZOL_Net& vn = G_ZOLNet[r.link];
                const int vf = v.I_Style & 0x7F;
                // Bit 7 is kept and bit 1 set, while bit 0, which entering had set, is cleared:
                // 0x83 becomes 0x82.
                v.B_OutputState[r.sid] = static_cast<BYTE>((v.B_OutputState[r.sid] & 0x82) | 2);
                if (IsFourWindowFamily(v.I_Style) && !noDevice) vn.Overlay(r.id, v.B_OutputState[r.sid]);
                if (vf != 15 && !noDevice) vn.RUV_CloseAllOSD(r.id, 1, 0);
                if (r.link == m_Link && r.id == G_V.G_nID) {
                    placeThis();
                    if (!noDevice) vn.Tessel_Set_FullScreen(r.id, 255, 0);
                    RaiseOutputImages(r.link, r.id, m_Image, 0);
                } else if (v.B_BoardClass == 1 && IsFourWindowFamily(v.I_Style) && !noDevice) {
                    vn.PLOX_OpenCloseAllImage(r.id, 1);
                }
                if (!noDevice) vn.Overlay(r.id, v.B_OutputState[r.sid]);
                ShowOutputWindows(r.link, r.id, r.sid, true, false);
            }
        } else {
            placeThis();
            RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
            for (int v : FoundModulesOf(m_Link)) {
                tmodule& mv = G_Module[m_Link][v];
                if (mv.I_Style == 19) continue;
                const int vf = mv.I_Style & 0x7F;
                // Only bit 7 survives while the windows are shown; bit 1 is added afterwards and
                // the finished value sent, so 0x83 goes through 0x80 to 0x82.
                mv.B_OutputState[out] &= 0x80;
                ShowOutputWindows(m_Link, v, out, true, true);
                mv.B_OutputState[out] |= 2;
                if (!noDevice) {
                    if (IsFourWindowFamily(mv.I_Style)) net.PLOX_OpenCloseAllImage(v, 1);
                    if ((vf == 13 || vf == 18) && v != m_ModuleID && mv.B_BoardClass < 2)
                        net.RUV_CloseAllOSD(v, 1, 0);
                    net.Overlay(v, mv.B_OutputState[out]);
                }
                // This value picks which of the two series supplies the image to raise; for values
                // other than 0 and 1 nothing is raised.
                if (mv.B_SlaveSeries[1] == 0)
                    RaiseOutputImages(m_Link, v, mv.B_WndSeries_Slave1[1], 0);
                else if (mv.B_SlaveSeries[1] == 1)
                    RaiseOutputImages(m_Link, v, mv.B_WndSeries_Slave2[1], 0);
            }
        }
        if (groupView) {
            RefreshOwnPanel();
            for (int v : FoundModulesOf(m_Link)) {
                for (int e = 0; e < kOutputs; ++e) {
                    // Bit e of the mask stands for output e: a mask of 5 lays out outputs 0 and 2
                    // and skips the rest.
                    if (!((G_Module[m_Link][v].B_SubIdMask >> e) & 1)) continue;
                    RelayoutControlWindow(m_pParent, m_Link, v, 255, 0, 1, e);
                    for (int i = 0; i < kImagesPerOutput; ++i)
                        if (W_ImageWnd* w = Wnd(m_Link, v, e, i)) w->Invalidate(TRUE);
                }
            }
        }
    } else {
        if (g >= 0 && g < kMaxGroups) G_GroupFullScreen[g] = 1;
        // The fade time is set to 10 for the switch; the module's stored B_FadeTime is sent again
        // once the window has been placed.
        if (!noDevice) net.PLOX_Ali_FadeTime(m_ModuleID, 10);
        DisableOwnPanel();
        SetFullScreenLock(1);
        m.B_FullScreen[out] = 1;
        m.B_FullScreenImage[out] = m_Image;
        im.I_IsFullScreen = 1;
        m_IsFullScreen = 1;
        // During a preset the rectangle is not saved, so the one already stored stays as the place
        // to return to.
        if (!(m_pParent && m_pParent->m_IsApplyingPreset)) SaveFullScreenRect(im);
        // Style 19 is passed over. In the group view, four-window members keep their windows on
        // screen but still get the overlay state. Family 17 keeps its stored state, which is sent
        // as it stands.
        auto hideOther = [&](int link, int id, int sid) {
            tmodule& v = G_Module[link][id];
            if (v.I_Style == 19) return;
            const int vf = v.I_Style & 0x7F;
            if (!(groupView && IsFourWindowFamily(v.I_Style))) ShowOutputWindows(link, id, sid, false, false);
            if (vf != 17) v.B_OutputState[sid] = static_cast<BYTE>((v.B_OutputState[sid] & 0x80) | 3);
            if (noDevice) return;
            G_ZOLNet[link].Overlay(id, v.B_OutputState[sid]);
            if (id == m_ModuleID && link == m_Link && IsFamily131518(vf))
                for (int i = 0; i < ImageCount(v, sid); ++i)
                    G_ZOLNet[link].ZOL_HideVideo(id, i, 0, 0);
            if ((vf == 13 || vf == 18) && id != m_ModuleID && v.B_BoardClass < 2)
                G_ZOLNet[link].RUV_CloseAllOSD(id, 0, 0);
        };
        if (groupView) {
            // Link, id and output are all compared, so another output of this same module is still
            // treated as one to hide. The walk over the link below compares the id alone.
            for (const GroupMemberRef& r : GroupMembers(g))
                if (!(r.link == m_Link && r.id == m_ModuleID && r.sid == out)) hideOther(r.link, r.id, r.sid);
        } else {
            for (int v : FoundModulesOf(m_Link))
                if (v != m_ModuleID) hideOther(m_Link, v, out);
        }
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
        ShowWindow(SW_SHOW);
        ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, out, 0);
        ModifyStyle(WS_THICKFRAME, 0);
        if (!noDevice) {
            net.PLOX_Ali_FadeTime(m_ModuleID, m.B_FadeTime);
            if (groupView) net.Tessel_Set_FullScreen(m_ModuleID, m_Image, 0);
        }
        if (groupView)
            for (const GroupMemberRef& r : GroupMembers(g)) {
                const tmodule& v = G_Module[r.link][r.id];
                const int vf = v.I_Style & 0x7F;
                // Both low bits must be set for the clock to stay visible in full screen. It is
                // raised last, because raising the image after it would cover it.
                if ((vf == 15 || vf == 16) && (v.B_Clock[r.sid].ClockFlags & 3) == 3)
                    if (W_ClockWnd* c = G_pClockWnd[r.link][r.id][r.sid]) {
                        c->ShowWindow(SW_SHOW);
                        c->BringWindowToTop();
                    }
            }
    }
    UpdateOutputWindows(m_Link, m_ModuleID);
    RefreshOwnMenuState();
}

// Clears the state first and moves windows afterwards; LeaveOwnOutputOfGroup tests the cleared
// B_FullScreen. In the group view the members are restored one by one, otherwise the modules of
// the link in two passes. Both end with a new layout and a redraw of this output.
void W_ImageWnd::LeaveFullScreenOfGroup(BOOL bKeepDevice) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int out = m_Output;
    const int family = m.I_Style & 0x7F;
    const int g = OutputGroup(m, out);
    const bool inGroup = g >= 0 && g < kMaxGroups;
    const bool noDevice = NoDeviceIO() != 0;
    const DWORD bios = ModuleBIOSDate(m_Link, m_ModuleID);
    if ((G_ProductMode == 1 || G_ProductMode == 2) && bios >= kFullScreenToBackDate) {
        if (inGroup) G_GroupLayoutFullScreen[g] = 0;
        im.I_ToBack = 0;
    }
    m.B_FullScreenImage[out] = kNoFullScreenImage;
    m.B_FullScreen[out] = 0;
    if (inGroup) G_GroupFullScreen[g] = 0;
    m_IsFullScreen = 0;
    m_MouseMode = 0;
    SetFullScreenLock(0);
    im.I_IsFullScreen = 0;
    if (G_IsSystem_agi == 1 && G_LinkInUse[m_Link] == 1) {
        std::vector<GroupMemberRef> members = GroupMembers(g);
        // The members are taken from last to first, so where SelectModule is called the first
        // member is the one left selected: A, B, C are handled as C, B, A.
        for (auto it = members.rbegin(); it != members.rend(); ++it) {
            const GroupMemberRef& r = *it;
            // Called for each member without a style test, since ShowTEQOverlays returns at once
            // for modules it does not serve.
            if (!noDevice) ShowTEQOverlays(r.link, r.id, r.sid, true);
            // This output gets its frames and rectangle back before ShowOutputWindows below makes
            // its windows visible.
            if (r.link == m_Link && r.id == m_ModuleID && r.sid == out) LeaveOwnOutputOfGroup(bKeepDevice);
            tmodule& v = G_Module[r.link][r.id];
            const int vf = v.I_Style & 0x7F;
            ShowMemberClock(r.link, r.id, r.sid);
            ShowOutputWindows(r.link, r.id, r.sid, true, false);
            // This has to follow ShowOutputWindows, which would otherwise show image 0 again if it
            // is open.
            if (vf == 18 && (v.B_SubType & 0x80) && (v.B_DVIFullScreen & 1))
                if (W_ImageWnd* w = Wnd(r.link, r.id, r.sid, 0)) w->ShowWindow(SW_HIDE);
            if (vf != 17 && vf != 18) {
                v.B_OutputState[r.sid] = static_cast<BYTE>((v.B_OutputState[r.sid] & 0x82) | 2);
                // The new state is stored in any case, but not sent to a four-window module that
                // has one of its first four images to back.
                const bool send = !IsFourWindowFamily(v.I_Style) || !FirstFourToBack(v, r.sid);
                if (send && !noDevice) G_ZOLNet[r.link].Overlay(r.id, v.B_OutputState[r.sid]);
            }
            if (IsFourWindowFamily(v.I_Style) && v.B_BoardClass == 1 && !noDevice)
                G_ZOLNet[r.link].PLOX_OpenCloseAllImage(r.id, 1);
            if (G_ProductMode != 2 && G_ProductMode != 3 && m_pParent && m_pParent->m_pModuleLayoutWnd)
                m_pParent->m_pModuleLayoutWnd->SelectModule(r.link, r.id);
        }
    } else {
        // Pairs with SaveFullScreenRect in the enter's path outside the group view; the group view
        // rebuilds the rectangle from the goal rates instead.
        RestoreFullScreenRect(im);
        std::vector<int> modules = FoundModulesOf(m_Link);
        // Style 19 is taken out once here, so that neither of the two loops below has to test for
        // it.
        std::erase_if(modules, [&](int v) { return G_Module[m_Link][v].I_Style == 19; });
        for (int v : modules) {
            tmodule& mv = G_Module[m_Link][v];
            const int vf = mv.I_Style & 0x7F;
            mv.B_OutputState[out] &= 0x80;
            if (v == G_V.G_nID) {
                for (int i = 0; i < ImageCount(mv, out); ++i) {
                    if (!mv.B_Image[out][i].I_IsOpen) continue;
                    W_ImageWnd* w = Wnd(m_Link, v, out, i);
                    if (!w) continue;
                    PlaceFramed(*w, i, !noDevice && IsFamily131518(vf) && mv.B_HDBoard() == 0);
                    if (!noDevice) ResendOverlays(m_Link, v, out, i);
                }
                if (im.I_Use7114 && mv.B_BoardClass < 2 && !noDevice) net.RUV_CloseAllOSD(v, 1, 0);
                BringToTop(1);
            } else if ((vf == 13 || vf == 18) && mv.B_BoardClass < 2 && !noDevice) {
                net.RUV_CloseAllOSD(v, 1, 0);
            }
            mv.B_OutputState[out] |= 2;
        }
        // A second pass, so overlay states go out and windows appear only after the states of all
        // these modules are settled and the first pass has done its placing.
        for (int v : modules) {
            if (!noDevice) net.Overlay(v, G_Module[m_Link][v].B_OutputState[out]);
            ShowOutputWindows(m_Link, v, out, true, true);
            ShowMemberClock(m_Link, v, out);
        }
    }
    RelayoutControlWindow(m_pParent, m_Link, m_ModuleID, 255, 0, 1, out);
    for (int i = 0; i < ImageCount(m, out); ++i)
        if (W_ImageWnd* w = Wnd(m_Link, m_ModuleID, out, i)) {
            w->Redraw();
            w->Invalidate(TRUE);
        }
    if ((family == 15 || family == 16) && (m.B_Clock[out].ClockFlags & 1)) {
        RaiseClockWnd(m_Link, m_ModuleID, out);
        if (W_ImageWnd* top = SlotWindow(m_Link, m_ModuleID, out, m.B_WndTop_ZOL4x[0])) top->BringToTop(1);
    }
}

// The group leave of this window's own output: frames back, rectangle, the device's off and waits.
void W_ImageWnd::LeaveOwnOutputOfGroup(BOOL bKeepDevice) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int out = m_Output;
    const int family = m.I_Style & 0x7F;
    const bool noDevice = NoDeviceIO() != 0;
    const DWORD bios = ModuleBIOSDate(m_Link, m_ModuleID);
    // True when entering had put the image index into the low bits of B_AudioSetting[0].A, which
    // are put back further down.
    const bool subTypeTrack = (m.B_SubType == 64 || m.B_SubType == 65) && m.FollowFullScreen();
    const bool keepFrame15 =
        family == 15 && bios >= kFamily15OptionDate && (m.ModuleOptionBits() & kFamily15KeepFrameBit);
    for (int i = 0; i < ImageCount(m, out); ++i) {
        W_ImageWnd* w = Wnd(m_Link, m_ModuleID, out, i);
        // Only this window can go without its frame: in family 18 when bit 7 of B_SubType is
        // clear, or in family 15 when the option bit is set and the BIOS date is recent enough.
        // The other windows of the output get theirs back.
        const bool skip = i == m_Image && ((family == 18 && !(m.B_SubType & 0x80)) || keepFrame15);
        if (w && !skip) w->ModifyStyle(0, WS_THICKFRAME);
    }
    // The group view never saved this rectangle: the goal rates kept it.
    RECT canvas = CanvasClientRect(*this);
    RECT r2{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               canvas.right - canvas.left, canvas.bottom - canvas.top, &r2);
    MoveWindow(r2.left, r2.top, r2.right - r2.left, r2.bottom - r2.top, TRUE);
    UpdateOutputWindows(m_Link, m_ModuleID);
    // bKeepDevice leaves out only the device's off command and the waits tied to it; the window
    // work before and after is done regardless.
    if (!bKeepDevice && !noDevice) {
        net.Tessel_Set_FullScreen(m_ModuleID, 255, static_cast<unsigned char>(out));
        if (family == 18) FullScreenModuleWait(m_Link, m_ModuleID);
        if (family == 15) Sleep(kFamily15LeaveSleepMs);
    }
    // Relies on the caller having already cleared B_FullScreen for this output.
    if (family == 15 && bios >= kFamily15OptionDate && m.B_FullScreen[out] == 0 &&
        (m.ModuleOptionBits() & kFamily15KeepFrameBit))
        if (G_pControlWnd) G_pControlWnd->ShowModuleWindows(m_ModuleID);
    // Only the low two bits return to the value saved on entering: 0x16 with a saved 1 becomes
    // 0x15.
    if (subTypeTrack)
        m.B_AudioSetting[0].A =
            static_cast<BYTE>((m.B_AudioSetting[0].A & 0xFC) | (m.I_SavedWindowSelect & 3));
    if (G_ProductMode == 2 && bios >= kPositionReadBackDate && !noDevice)
        for (int i = 0; i < ImageCount(m, out); ++i)
            if (MarkedForReadBack(m.B_Image[out][i])) ReadBackWindowRect(m_Link, m_ModuleID, out, i);
    ApplyGeometry(m_Link, m_ModuleID, m_Image, 1, out, 0);
    m_IsSizeTracking = 1;
    // The other open images that use the 7114 on board classes 0 and 1 need their geometry applied
    // as well, not just this window's.
    for (int i = 0; i < ImageCount(m, out); ++i)
        if (m.B_Image[out][i].I_IsOpen && m.B_Image[out][i].I_Use7114 && m.B_BoardClass < 2)
            ApplyGeometry(m_Link, m_ModuleID, i, 1, out, 0);
    BringToTop(0);
}

// Works in a fixed order: flags and lock, hiding the others with their overlay states, the
// device's full-screen command, the placing over the canvas, and the clocks at the end. The flags
// are set before any window moves, so code called on the way already sees the output as full
// screen.
void W_ImageWnd::EnterFullScreenOfGroup() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const int out = m_Output;
    const int family = m.I_Style & 0x7F;
    const int g = OutputGroup(m, out);
    const bool noDevice = NoDeviceIO() != 0;
    const bool hd = m.B_HDBoard() != 0;
    if (g >= 0 && g < kMaxGroups) G_GroupFullScreen[g] = 1;
    UpdateOutputWindows(m_Link, m_ModuleID);
    m.B_FullScreen[out] = 1;
    m.B_FullScreenImage[out] = m_Image;
    im.I_IsFullScreen = 1;
    m_IsFullScreen = 1;
    m_MouseMode = 0;
    SetFullScreenLock(1);
    DisableOwnPanel();
    if (G_ProductMode != 2) ShowOutputWindows(m_Link, m_ModuleID, out, false, false);
    const bool groupView = G_IsSystem_agi == 1 && G_LinkInUse[m_Link] == 1;
    if (groupView) {
        for (const GroupMemberRef& r : GroupMembers(g)) {
            tmodule& v = G_Module[r.link][r.id];
            const int vf = v.I_Style & 0x7F;
            // The meters and labels of these modules are switched through their records, and the
            // window and overlay steps below do not apply to them.
            if (v.I_Style == 19) {
                if (!noDevice) ShowTEQOverlays(r.link, r.id, r.sid, false);
                continue;
            }
            const bool self = r.link == m_Link && r.id == m_ModuleID && r.sid == out;
            if (!self && G_ProductMode != 2) ShowOutputWindows(r.link, r.id, r.sid, false, false);
            if ((vf == 15 || vf == 16) && !(v.B_Clock[r.sid].ClockFlags & 2))
                if (W_ClockWnd* c = G_pClockWnd[r.link][r.id][r.sid]) c->ShowWindow(SW_HIDE);
            // A reference, so the changes below stay in the module's table. Except in families 17
            // and 18, only bit 7 is kept first: another member with 0x82 goes to 0x80 and ends at
            // 0x83.
            BYTE& mode = v.B_OutputState[r.sid];
            if (vf != 17 && vf != 18) mode &= 0x80;
            if (self) {
                // For this output the loop only stores the value and sends nothing: 3 for family
                // 13 without an HD board, 2 for family 13 with one and for families 15 and 16.
                if (family == 13 && !hd)
                    mode |= 3;
                else if (family == 13 || family == 15 || family == 16)
                    mode |= 2;
            } else {
                if (vf != 17 && vf != 18) mode |= 3;
                if (IsFourWindowFamily(v.I_Style) && !FirstFourToBack(v, r.sid) && !noDevice)
                    G_ZOLNet[r.link].Overlay(r.id, mode);
            }
            // Bit 1 of ClockFlags keeps a clock up during full screen and bit 0 says it is shown
            // at all. With the value 1 it is hidden here and shown again by the leave; with 3 it
            // is raised at the end of this method.
            if (IsClockCapable(r.link, r.id) && !(v.B_Clock[r.sid].ClockFlags & 2))
                if (W_ClockWnd* c = G_pClockWnd[r.link][r.id][r.sid]) c->ShowWindow(SW_HIDE);
        }
        if (!noDevice) {
            net.Tessel_Set_FullScreen(m_ModuleID, m_Image, static_cast<unsigned char>(out));
            if (family == 18) FullScreenModuleWait(m_Link, m_ModuleID);
        }
    } else {
        // The rectangle is kept for the leave outside the group view, but a preset being applied
        // must not replace the one already stored.
        if (!(m_pParent && m_pParent->m_IsApplyingPreset)) SaveFullScreenRect(im);
        for (int v : FoundModulesOf(m_Link)) {
            tmodule& mv = G_Module[m_Link][v];
            if (mv.I_Style == 19) continue;
            const int vf = mv.I_Style & 0x7F;
            ShowOutputWindows(m_Link, v, out, false, false);
            if (vf == 15 && !(mv.B_Clock[out].ClockFlags & 2))
                if (W_ClockWnd* c = G_pClockWnd[m_Link][v][out]) c->ShowWindow(SW_HIDE);
            // This module's windows were hidden with the rest, but its overlay state depends on
            // family, board and image and is worked out after the loop.
            if (v == m_ModuleID) continue;
            mv.B_OutputState[out] = static_cast<BYTE>((mv.B_OutputState[out] & 0x83) | 3);
            if (noDevice) continue;
            net.Overlay(v, mv.B_OutputState[out]);
            if ((vf == 13 || vf == 18) && mv.B_BoardClass < 2) net.RUV_CloseAllOSD(v, 0, 0);
        }
        if (IsFamily131518(family) && !noDevice)
            for (int i = 0; i < ImageCount(m, out); ++i)
                net.ZOL_HideVideo(m_ModuleID, i, 0, 0);
        BYTE& mode = m.B_OutputState[out];
        mode &= 0x80;
        // Without an HD board these families get 3, or 2 if the image uses the 7114. The next line
        // adds bit 1, which leaves a 3 in family 15 unchanged and gives 2 to families 13, 15 and
        // 18 with an HD board. Other families keep just bit 7.
        if (IsFamily131518(family) && !hd) mode |= im.I_Use7114 ? 2 : 3;
        if (family == 15 || (hd && (family == 13 || family == 18))) mode |= 2;
        if (!noDevice) {
            const int om = m.B_OutputMode[0];
            if ((om == 2 || om == 19 || om == 21) && (family == 13 || family == 18)) {
                net.RUV_SetBorder(m_ModuleID, m_Image, 0, im.I_BorderColor[0], m.B_BorderSwitch[out],
                                  static_cast<unsigned char>(out));
                net.RUV_SetMeter(m_ModuleID, m_Image, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            }
            // The overlay state goes out before the full-screen command, and the picture is resent
            // with the whole range only after it.
            net.Overlay(m_ModuleID, mode);
            DeviceFullScreenOn(m_Link, m_ModuleID, out, m_Image);
            if (IsFamily131518(family) && !hd) {
                static constexpr double kWhole[4] = {0, 0, 1, 1};
                ResendPicture(m_Link, m_ModuleID, out, m_Image, false, kWhole);
            }
        }
    }
    // The old low two bits are saved before the image index overwrites them, as
    // LeaveOwnOutputOfGroup needs them. With 0x15 and image 2, 1 is saved and the byte becomes
    // 0x16.
    if ((m.B_SubType == 64 || m.B_SubType == 65) && m.FollowFullScreen()) {
        m.I_SavedWindowSelect = static_cast<BYTE>(m.B_AudioSetting[0].A & 3);
        m.B_AudioSetting[0].A = static_cast<BYTE>((m.B_AudioSetting[0].A & 0xFC) | (m_Image & 3));
    }
    // When true, each open image among the first four is placed over the canvas, not only this
    // one. It needs product mode 2, a recent enough BIOS date and an output not marked to back.
    const bool quadFill = G_ProductMode == 2 && ModuleBIOSDate(m_Link, m_ModuleID) >= kGroupCanvasFillDate &&
                          !m.B_FullScreenToBack[out];
    if (!quadFill) {
        // A closed image keeps the full-screen flags set above, but its window is neither shown
        // nor placed.
        if (im.I_IsOpen) {
            ShowWindow(SW_SHOW);
            PlaceFullCanvas(*this, true);
            if (G_ProductMode != 2 && G_ProductMode != 3 && m_pParent && m_pParent->m_pModuleLayoutWnd)
                m_pParent->m_pModuleLayoutWnd->SelectModule(m_Link, m_ModuleID);
        }
    } else {
        for (int i = 0; i < std::min(ImageCount(m, out), 4); ++i)
            if (m.B_Image[out][i].I_IsOpen)
                if (W_ImageWnd* w = Wnd(m_Link, m_ModuleID, out, i)) PlaceFullCanvas(*w, true);
    }
    BringWindowToTop();
    // Clocks come after BringWindowToTop, otherwise the full-screen image would lie over them.
    // Only those with both low bits set are shown.
    for (const GroupMemberRef& r : GroupMembers(g)) {
        const tmodule& v = G_Module[r.link][r.id];
        if (IsClockCapable(r.link, r.id) && (v.B_Clock[r.sid].ClockFlags & 3) == 3)
            if (W_ClockWnd* c = G_pClockWnd[r.link][r.id][r.sid]) {
                c->ShowWindow(SW_SHOW);
                c->BringWindowToTop();
            }
    }
}
