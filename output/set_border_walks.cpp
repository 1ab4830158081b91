// The border dialog's OK for the image, the group walk and the link walk; Cancel.
#include <algorithm>
#include <cstring>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "optionpanel/option_panel.h"
#include "output/module_layout_selection.h"
#include "output/set_border.h"
#include "startup/detection_state.h"

namespace {

// The families the walks may write to: 13 to 18 and 20, but not 19. The caller masks bit 7 off
// first.
bool WalkedFamily(int family) {
    return (family >= 13 && family <= 18) || family == 20;
}

// Returns null when there is no control window, so SelectInPanel can be called regardless and then
// does nothing.
D_Option* Panel() {
    return G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
}

void SelectInPanel(int id, int sid) {
    if (D_Option* panel = Panel()) {
        // The panel counts modules from 1 and the tables from 0, so id 0 is passed as 1.
        panel->SelectModuleID(id + 1);
        panel->SelectSubID(sid, TRUE);
    }
}

// The member image takes the border byte and `lines` line colours of the source.
void CopyBorder(const timage& from, timage& to, BYTE border, int lines) {
    to.I_Border = border;
    // Three lines are 9 bytes and six are 18. With three, the target's last three colours stay as
    // they were.
    std::memcpy(to.I_BorderColor, from.I_BorderColor, static_cast<size_t>(lines) * 3);
}

void Send(int link, int id, int image, timage& im, BYTE extra, int sid) {
    G_ZOLNet[link].RUV_SetBorder(id, image, static_cast<char>(im.I_Border), im.I_BorderColor[0], extra,
                                 static_cast<unsigned char>(sid));
}

} // namespace

// Without the group flag the table already holds the edits, so sending them is enough. With it,
// the border is spread through the output's group if the system is detected and the link is in
// use, and otherwise over the dialog's link.
void D_SetBorder::OnOK() {
    if (!m_bGroup) {
        SendBorder();
        const int type = Module().I_Style;
        if (W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][m_nOutput][m_nImage]) {
            // Types 17, 18 and 20 skip the label refresh but are still redrawn.
            if (type != 17 && type != 18 && type != 20) w->RefreshLabelPlacement(0);
            w->Invalidate(TRUE);
        }
        SelectInModuleLayout(m_nLink, m_nID);
    } else if (G_IsSystem_agi == 1 && G_LinkInUse[m_nLink]) {
        GroupWalk();
    } else {
        LinkWalk();
    }
    CDialog::OnOK();
}

// Every image of each member of the dialog output's group, each member on its own link (the panel
// follows the members of the dialog's link).
void D_SetBorder::GroupWalk() {
    const tmodule& self = Module();
    const timage& source = Image();
    ForEachGroupMember(self.B_GroupIndex[m_nOutput], [&](int link, int id, int sid) {
        tmodule& m = G_Module[link][id];
        const int family = m.I_Style & 0x7F;
        if (!WalkedFamily(family)) return;
        if (link == m_nLink) SelectInPanel(id, sid);
        m.B_BorderSwitch[sid] = self.B_BorderSwitch[m_nOutput];
        const BYTE border = source.I_Border;
        // The member's own board class decides how many colours it takes, so a group may mix
        // boards with three and six lines. LinkWalk goes by the dialog's module instead.
        const int lines = m.B_BoardClass == 3 ? 6 : 3;
        // The count is capped at the array size, so a larger stored count cannot index past
        // B_Image.
        for (int j = 0; j < std::min<int>(m.B_ImageCount[sid], kImagesPerOutput); ++j) {
            // On style 18 the image with index 4, the fifth, is left out.
            if (j == 4 && m.I_Style == 18) continue;
            timage& im = m.B_Image[sid][j];
            // Style 17 takes even widths only, so bit 0 is cleared while the off bit stays: 0x85
            // becomes 0x84.
            CopyBorder(source, im, m.I_Style == 17 ? static_cast<BYTE>(border & ~1) : border, lines);
            Send(link, id, j, im, m.B_BorderSwitch[sid], sid);
            if (W_ImageWnd* w = G_pImageWnd[link][id][sid][j]) {
                if (family != 17 && m.I_Style != 18) w->RefreshLabelPlacement(0);
                if (G_ProductMode == 1 || G_ProductMode == 2) w->RefreshLabelPlacement(1);
                w->Redraw();
                w->Invalidate(TRUE);
            }
        }
        SelectInModuleLayout(link, id);
    });
    // Brings the panel back from the last member visited to the dialog's own module and output.
    SelectInPanel(m_nID, m_nOutput);
}

// Output 0 of every module found on the link takes the border of the dialog's own image and output.
void D_SetBorder::LinkWalk() {
    const tmodule& self = Module();
    const timage& source = Image();
    const int lines = self.B_BoardClass == 3 ? 6 : 3;
    const BYTE extra = self.B_BorderSwitch[m_nOutput];
    const BYTE border = source.I_Border;
    // The walk can reach the image the border came from. The local copy keeps source and target of
    // the memcpy below apart in that case.
    BYTE colours[6][3];
    std::memcpy(colours, source.I_BorderColor, sizeof colours);
    ForEachFoundModule(m_nLink, [&](int id) {
        tmodule& m = G_Module[m_nLink][id];
        const int family = m.I_Style & 0x7F;
        if (!WalkedFamily(family)) return;
        m.B_BorderSwitch[0] = extra;
        // Capped like the count in GroupWalk, but always for output 0.
        for (int j = 0; j < std::min<int>(m.B_ImageCount[0], kImagesPerOutput); ++j) {
            timage& im = m.B_Image[0][j];
            im.I_Border = border;
            std::memcpy(im.I_BorderColor, colours, static_cast<size_t>(lines) * 3);
            Send(m_nLink, id, j, im, m.B_BorderSwitch[0], m_nOutput);
            if (W_ImageWnd* w = G_pImageWnd[m_nLink][id][0][j]) {
                if (family != 17 && m.I_Style != 18) w->RefreshLabelPlacement(0);
                w->Invalidate(TRUE);
            }
        }
        SelectInModuleLayout(m_nLink, id);
    });
}

// The image's border, all six line colours and (after a width change) its window come back.
void D_SetBorder::OnCancel() {
    timage& im = Image();
    std::memcpy(im.I_BorderColor, m_SavedColor, sizeof m_SavedColor);
    im.I_Border = m_SavedBorder;
    // Follows the restore because SendBorder reads the table; sent earlier, it would repeat the
    // abandoned border.
    SendBorder();
    SelectInModuleLayout(m_nLink, m_nID);
    // Width steps were sent as they happened, so the saved rates go back into the table before
    // ApplyGeometry is called for the window. Without a width change the rates are left alone.
    if (m_bWidthChanged) {
        im.I_CropGoalLeftRate = m_SavedRate[0];
        im.I_CropGoalTopRate = m_SavedRate[1];
        im.I_CropGoalRightRate = m_SavedRate[2];
        im.I_CropGoalBottomRate = m_SavedRate[3];
        if (G_ProductMode == 1 || G_ProductMode == 2)
            if (W_ImageWnd* w = G_pImageWnd[m_nLink][m_nID][m_nOutput][m_nImage])
                w->ApplyGeometry(m_nLink, m_nID, m_nImage, FALSE, m_nOutput, 0);
    }
    CDialog::OnCancel();
}
