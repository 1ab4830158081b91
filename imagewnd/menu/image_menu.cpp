// The image menu: the sub-popup a right click opens, and the pass each opening runs over it (the
// side effects, the group facts, then the rule table of the module's type).
#include <algorithm>

#include "adjust/vga_router.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/swap_state.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/stacking/stacking_support.h"
#include "menu_pass.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"
#include "platform/input.h"

namespace {

// Opens the image's right-click menu and prepares it just before it appears. OnContextMenu loads a
// new menu and picks the sub-popup; tracking it makes Windows call OnInitMenuPopup, which gathers
// the facts into a MenuPass, brings the option panel to this module, applies the side effects and
// runs the rule table of the type. The two handlers share m_pImagePopup, which has to be set
// before tracking starts.
constexpr UINT kCursorBusy = 186, kCursorNormal = 390;
constexpr DWORD kClockKindDate = 0x20070514;

// Sets the normal cursor when the pass ends, whichever way.
struct PassCursor {
    PassCursor() { SetCursor(LoadAppCursor(kCursorBusy)); }
    ~PassCursor() { SetCursor(LoadAppCursor(kCursorNormal)); }
    // A copy would restore the normal cursor when it was destroyed, before the pass had ended.
    PassCursor(const PassCursor&) = delete;
    PassCursor& operator=(const PassCursor&) = delete;
};

// The image count is clamped to the table size, and images without a window are skipped.
template <class F> void ForOutputWindows(int link, int id, int out, F visit) {
    const int count = std::clamp<int>(G_Module[link][id].B_ImageCount[out], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][id][out][i]) visit(*w);
}

// Family 15 qualifies with or without its flag bit, but type 17 must match exactly. For the 'z'
// board both versions have to be later than the limit; a version equal to it does not count.
bool ClockQualifies(const tmodule& member, DWORD mbd, DWORD bios) {
    const int type = member.I_Style;
    if ((type & 0x7F) == 15) return true;
    if (type != 17) return false;
    return (member.MBStyle == 'z' && mbd > kClockKindDate && bios > kClockKindDate) ||
           member.B_SubType == 64 || member.B_SubType == 65;
}

} // namespace

// The result is the sub-popup's position in the loaded menu. Types 17, 18 and 20 are compared
// unmasked, so their flagged variants get the general popup, as does type 20 with a subtype such
// as 2. The meter popup needs the click itself within pixels 2 to 14 both ways, besides the marker
// hit.
int ImagePopupOf(int type, int subType, int productMode, bool metersOn, bool markerHit, int clientX,
                 int clientY) {
    if (type == 17) {
        if (productMode == 2) return kPopupHalvard;
        if (productMode == 3) return subType == 'x' ? kPopupBrennicSHS : kPopupBrennicHSS;
        return kPopupZOL8000;
    }
    if (type == 18) return kPopupOstrell;
    if (type == 20 && (subType == 0 || subType == 1 || subType == 3)) return kPopupRUV8001;
    const bool inCorner = clientX > 1 && clientX < 15 && clientY > 1 && clientY < 15;
    if ((type & 0x7F) == 15 && metersOn && inCorner && markerHit) return kPopupCekmeter;
    return kPopupAll;
}

void MenuPass::Rename(UINT cmd, const char* text) {
    // ModifyMenu replaces the item's whole state, so the gray and check bits are read first and
    // handed back. An item missing from this popup reports failure and is left out.
    const UINT state = p.GetMenuState(cmd, MF_BYCOMMAND);
    if (state == kMenuFailed) return;
    p.ModifyMenu(cmd, MF_BYCOMMAND | MF_STRING | (state & MF_GRAYED) | (state & MF_CHECKED), cmd, text);
}

bool MenuPass::GroupBlocked() const {
    // No current group, or an index outside the table, counts as not blocked.
    const int g = G_CurGroup.current;
    return g >= 0 && g < kMaxGroups && (G_GroupLayoutFlags[g] & 1);
}

void MenuPass::LockAndViewRule() {
    Check(kCmdLockAspect, Locked());
    Enable(kCmdView16x9, !Locked());
}

bool MenuPass::QuerySignalTypes(BYTE (&types)[8]) const {
    // Cleared first, so that simulation returns true with every type 0 and no value left by the
    // caller survives.
    std::fill(std::begin(types), std::end(types), BYTE(0));
    if (G_SimulationMode != 0) return true;
    return G_ZOLNet[link].RUV_Check_SignalType(id, types, 0) != 0;
}

int MenuPass::LabelHeightIfOn() const {
    return LabelOn() ? LabelHeight(G_LabelFontHeight, im.I_LabelSize & 0x0F) : 0;
}

void W_ImageWnd::OnContextMenu(CWnd*, CPoint point) {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    CPoint client = point;
    // The popup is tracked in screen coordinates; the client position serves just the corner test.
    ScreenToClient(&client);
    const int k = ImagePopupOf(m.I_Style, m.B_SubType, G_ProductMode, I_MetersEnabled(m) == 1,
                               m_MeterCornerHit == 1, client.x, client.y);
    // A fresh copy at every click: no state of an earlier pass (or another module) carries over.
    auto menu = std::make_unique<CMenu>();
    if (!menu->LoadMenu(kImageMenu)) return;
    // The member owns the menu and m_pImagePopup merely points into it. This assignment destroys
    // the previous menu, so the pointer must be renewed straight after it.
    m_ImageMenu = std::move(menu);
    m_pImagePopup = m_ImageMenu->GetSubMenu(k);
    if (m_pImagePopup) m_pImagePopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void W_ImageWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {
    Default();
    PassCursor cursor;
    // The pass works on the popup chosen at the click, not on the menu passed in by the message.
    CMenu* popup = m_pImagePopup;
    if (!popup) return;
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const CZOL_Net& net = G_ZOLNet[m_Link];
    // Initialised by position: the values must follow the member order of MenuPass. The last three
    // start false and are filled in below, before a rule table reads them.
    MenuPass x{*this,
               *popup,
               m,
               m.B_Image[m_Output][m_Image],
               m_Link,
               m_ModuleID,
               m_Output,
               m_Image,
               m.I_Style,
               m.I_Style & 0x7F,
               m.B_SubType,
               net.m_BIOSver[m_ModuleID],
               net.m_MBDBIOSver[m_ModuleID],
               net.m_UBBIOSver[m_ModuleID],
               net.m_UB1601ver[m_ModuleID],
               OutputGroup(m, 0),
               OutputGroup(m, m_Output),
               false,
               false,
               false};

    if (G_LinkInUse[G_V.G_nCom] == 1 && m_pParent && m_pParent->m_pOption) {
        // The option panel follows the window clicked on, module first and then output.
        if (m_ModuleID != G_V.G_nID || m_Link != G_V.G_nCom)
            m_pParent->m_pOption->SelectLinkModule(m_Link, m_ModuleID);
        if (m_Output != G_V.G_nSID) m_pParent->m_pOption->SelectSubID(m_Output, 1);
    }

    x.qualifies = ClockQualifies(m, x.mbd, x.bios);
    // Walks the group of output 0, whatever output the window is on. A member's clock counts when
    // both low clock flags are set.
    ForEachGroupMember(x.G0, [&](int l, int i, int s) {
        (void)s;
        const tmodule& member = G_Module[l][i];
        if ((member.I_Style & 0x7F) == 15) x.anyRUV = true;
        if (member.I_Style != 19 && ClockQualifies(member, x.mbd, x.bios) &&
            (member.B_Clock[0].ClockFlags & 3) == 3)
            x.clockShown = true;
    });
    // The group tested here is that of the window's own output; without full screen there, the
    // clock rule stays off.
    x.clockShown = x.clockShown && GroupFullScreen(x.G);

    if (x.family == 15 && I_MetersEnabled(m) == 1 && m_MeterCornerHit == 1) {
        // The meter popup has its own rules and leaves before the side effects, so no window is
        // raised and no pending swap is dropped.
        RunCekmeterRules(x);
        return;
    }
    MenuSideEffects(x.G);
    // Compared unmasked, in line with ImagePopupOf: a flagged variant gets the general popup and
    // also the general rules.
    if (x.type == 20)
        RunR20(x);
    else if (x.type == 18)
        RunR18(x);
    else if (x.type == 17)
        RunR17(x);
    else
        RunRA(x);
}

void W_ImageWnd::MenuSideEffects(int G) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const int family = m.I_Style & 0x7F;
    if (family != 13) ForOutputWindows(m_Link, m_ModuleID, m_Output, [](W_ImageWnd& w) { w.m_BlinkOn = 0; });
    // A swap waiting on this image as its source is cancelled by opening the menu. One started
    // from another image stays pending.
    if (m.B_SwapImages[kSwapPending] == 1 && m.B_SwapImages[kSwapSource] == m_Image) {
        m.B_SwapImages[kSwapPending] = 0;
        m.B_SwapImages[kSwapSource] = kSwapSourceNone;
        m_SwapArmed = 0;
    }
    if (IsFourWindowFamily(m.I_Style)) {
        bool behind = false;
        for (int i = 0; i < std::clamp<int>(m.B_ImageCount[m_Output], 0, kImagesPerOutput); ++i)
            behind = behind || (m.B_Image[m_Output][i].I_ToBack && m.B_FullScreen[0] == 1);
        // Puts the clicked image first within its pair and its pair first of the two. Image 1 sets
        // Slave1 to 0, 1; image 2 sets Slave2 to 3, 2. An image behind a full screen keeps the
        // order unchanged.
        if (!behind) {
            if (m_Image < 2) {
                m.B_WndSeries_Slave1[m_Image] = 1;
                m.B_WndSeries_Slave1[1 - m_Image] = 0;
                m.B_SlaveSeries[0] = 1, m.B_SlaveSeries[1] = 0;
            } else if (m_Image < 4) {
                m.B_WndSeries_Slave2[0] = m_Image == 2 ? 3 : 2;
                m.B_WndSeries_Slave2[1] = m_Image == 2 ? 2 : 3;
                m.B_SlaveSeries[0] = 0, m.B_SlaveSeries[1] = 1;
            }
        }
        RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
        if (m.I_IsVgaRouterLayout() == 1 && m.m_pVGARouterDlg) m.m_pVGARouterDlg->ResetFader();
    }
    const int g = G_CurGroup.current;
    // In a full-screen group the clocks of the family 15 members are raised, otherwise this
    // module's own clock. This follows the raising of the output's images, which could cover them.
    if (GroupFullScreen(G) && g >= 0 && g < kMaxGroups && G_LinkInUse[m_Link] == 1) {
        ForEachGroupMember(OutputGroup(m, 0), [](int l, int i, int s) {
            if ((G_Module[l][i].I_Style & 0x7F) == 15 && (G_Module[l][i].B_Clock[s].ClockFlags & 3) == 3)
                RaiseClockWnd(l, i, s);
        });
    } else if ((family == 15 || family == 16) && (m.B_Clock[m_Output].ClockFlags & 1)) {
        RaiseClockWnd(m_Link, m_ModuleID, m_Output);
    }
    if (family == 13 || family == 15 || family == 17 || family == 18) {
        if (m.B_FullScreen[0] == 0) BringToTop(m.I_Style == 17 ? 2 : 1);
    } else {
        BringToTop(1);
    }
    const bool layout = m.I_IsSplitScreenLayout() || m.I_IsVgaRouterLayout() || m.I_IsFullScreenLayout();
    const bool newer = family == 13 || (family >= 15 && family <= 18) || family == 20;
    // The newer families are left out because their labels are placed by the module; for the older
    // ones the OSD position is sent again.
    if (!layout && !newer) SendOwnOSDPosition();
}
