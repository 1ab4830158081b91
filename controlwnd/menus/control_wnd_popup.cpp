// Right click on the canvas: the group-layout popup of menu 337 with the layouts that fit.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_layout_popup.h"
#include "controlwnd/group_walk.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

namespace {

constexpr int kCascadeImage = 4; // the Ostrell cascade window
constexpr UINT kAllLayouts[] = {kLayout3x3, kLayout3x4, kLayout4x3, kLayout4x4,  kLayout5x5,
                                kLayout6x6, kLayout7x7, kLayout8x8, kLayout10x10};

// Each member's record on its own link, with its firmware date and its output.
template <class F> void ForMembers(int group, F visit) {
    ForEachGroupMember(group, [&](int link, int id, int sid) {
        visit(G_Module[link][id], G_ZOLNet[link].m_BIOSver[id], sid);
    });
}

// The two group numbers are range-checked with different results: a current group at or above
// kMaxGroups refuses the popup, while such an output group only skips the full-screen test.
bool PopupAllowed(int currentGroup, int outputGroup) {
    const int link = G_V.G_nCom;
    if (G_IsSystem_agi != 1 || currentGroup >= kMaxGroups) return false;
    bool refused = false;
    ForMembers(currentGroup, [&](const tmodule& m, unsigned long fw, int) {
        // Style 15 is matched without bit 7, but style 20 only exactly. One such member is enough
        // to refuse the whole group.
        if ((m.I_Style & 0x7F) == 15 && fw >= 0x20070628 && (m.ModuleOptionBits() & 0x40)) refused = true;
        if (m.I_Style == 20 && m.B_SubType <= 3) refused = true;
    });
    if (refused || (G_GroupHeader.memberCount[currentGroup] > 0 && G_ProductMode == 3)) return false;
    const int master = G_MasterID[link];
    // A link without a master holds an ID outside the module range, so this check must come before
    // the ID is used as an index.
    if (master < 0 || master >= kModuleIDs) return false;
    const BYTE boardClass = G_ZOLNet[link].m_BoardClass[master];
    if (boardClass != 2 && boardClass != 3) return false;
    return !(outputGroup < kMaxGroups && G_GroupFullScreen[outputGroup]);
}

// The four passes over the members of the output's group; the last pass that matches sets the kind.
GroupLayoutScan ScanGroup(int group) {
    GroupLayoutScan s;
    if (group >= kMaxGroups) return s;
    bool k2 = false, k3 = false, k1 = false, k4 = false;
    ForMembers(group, [&](const tmodule& m, unsigned long, int sid) {
        // Gives -1 for an image that is closed or has its label off, which keeps it apart from a
        // real height. The callers either clamp it to 0 or test for >= 0.
        const auto labelOf = [&](int i) {
            const timage& im = m.B_Image[sid][i];
            return im.I_IsOpen == 1 && (im.I_Flags & 1) ? GroupLabelHeight(im.I_LabelSize) : -1;
        };
        if (m.I_Style == 17) {
            k2 = true;
            // With I_ModuleOSDOn not 1 the loop does not run, and this member adds nothing to s.w.
            for (int i = 0; i < kImagesPerOutput && m.I_ModuleOSDOn == 1; ++i) {
                const timage& im = m.B_Image[sid][i];
                if (im.I_IsOpen != 1) continue;
                // Bit 7 of I_Border cancels the border; otherwise the low four bits count twice.
                // With a label height of 20, a border byte of 0x03 gives 26 and 0x83 gives 20.
                const int border = (im.I_Border & 0x80) ? 0 : 2 * (im.I_Border & 0x0F);
                s.w = std::max(s.w, std::max(labelOf(i), 0) + border);
            }
        }
        if (m.I_Style == 18 || (m.I_Style & 0x7F) == 13) {
            k3 = true;
            for (int i = 0; i < kImagesPerOutput; ++i)
                s.g = std::max(s.g, labelOf(i));
            if (!(m.B_DVIFullScreen & 1) && m.B_Image[sid][kCascadeImage].I_IsOpen == 1) s.cascade = true;
        }
        if ((m.I_Style & 0x7F) == 15) {
            k1 = true;
            for (int i = 0; i < kImagesPerOutput; ++i)
                if (labelOf(i) >= 0 && (m.B_Image[sid][i].I_LabelSize & 0x80)) {
                    s.f = std::max(s.f, labelOf(i));
                    s.labelFlag = true;
                }
            if (m.B_ImageCount[sid] > 0 && m.B_HDBoard() == 1) s.hd = true;
        }
        if (m.I_Style == 18 && !(m.B_SubType & 0x80)) k4 = true;
    });
    // The order 4, 1, 3, 2 decides, not the order of the members. A type 17 and a type 18 member
    // together give 3 while the latter has bit 7 of B_SubType set, and 4 when it is clear.
    s.kind = k4 ? 4 : k1 ? 1 : k3 ? 3 : k2 ? 2 : 0;
    return s;
}

} // namespace

void W_ControlWnd::OnContextMenu(CWnd*, CPoint point) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    const tmodule& cur = G_Module[link][id];
    const int outputGroup = cur.B_GroupIndex[sid];
    if (!PopupAllowed(G_CurGroup.current, outputGroup)) return;
    CMenu* popup = m_GroupLayoutMenu.GetSubMenu(0);
    if (!popup) return;
    const bool teq = cur.I_Style == 19;
    // Positions 0 and 1 exclude each other: type 19 gets position 1, the other types position 0.
    popup->EnableMenuItem(1, MF_BYPOSITION | (teq ? MF_ENABLED : MF_GRAYED));
    popup->EnableMenuItem(0, MF_BYPOSITION | (teq ? MF_GRAYED : MF_ENABLED));
    // The menu is a member that outlives the click, so every layout is enabled first; otherwise
    // greys from an earlier output would remain.
    for (UINT layout : kAllLayouts)
        popup->EnableMenuItem(layout, MF_BYCOMMAND | MF_ENABLED);
    GroupLayoutOutput out;
    out.width = cur.B_OutputSize[sid].width;
    out.height = cur.B_OutputSize[sid].height;
    out.width0 = cur.B_OutputSize[0].width;
    out.productMode = G_ProductMode;
    out.currentType18Bit6 = cur.I_Style == 18 && (cur.B_SubType & 0x40);
    out.currentType18Bit7Clear = cur.I_Style == 18 && !(cur.B_SubType & 0x80);
    GroupLayoutScan scan = ScanGroup(outputGroup);
    // The meter sizes are read only by the kind 2 rules in product mode 2, so they are measured
    // only then.
    if (G_ProductMode == 2) GroupLayoutMeters(cur, &scan.meterK, &scan.meterM);
    bool greyPosition0 = false;
    for (UINT layout : GroupLayoutGreys(scan, out, &greyPosition0))
        popup->EnableMenuItem(layout, MF_BYCOMMAND | MF_GRAYED);
    // Must follow the type 19 choice above, which sets the same position.
    if (greyPosition0) popup->EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}
