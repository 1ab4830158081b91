// "Special Screen Layout > Layout 7 (Group)": the group view of the current link switched on (every
// module on one canvas, placed from the group layout file) or off (each module's placement saved).
#include <vector>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

namespace {

constexpr int kGroupViewMarker = 8;
// A module whose top-window field holds this value is left alone by DefaultSeries.
constexpr int kNoSelectedWindow = 5;

// Keeps the order of detection and drops IDs outside the module table, so the result can index
// G_Module directly.
std::vector<int> FoundModules(int link) {
    std::vector<int> out;
    for (int k = 0; k < std::clamp(G_FoundCount[link], 0, kModuleIDs); ++k)
        if (G_FoundID[link][k] >= 0 && G_FoundID[link][k] < kModuleIDs) out.push_back(G_FoundID[link][k]);
    return out;
}

// An index past the last group gives an empty list, and the member count is clamped before the
// table is read.
std::vector<int> GroupModules(int group) {
    std::vector<int> out;
    if (group >= kMaxGroups) return out;
    for (int k = 0; k < std::clamp<int>(G_GroupHeader.memberCount[group], 0, kMaxGroupMembers); ++k)
        if (G_GroupMember[group][k].id < kModuleIDs) out.push_back(G_GroupMember[group][k].id);
    return out;
}

int Images0(const tmodule& m) {
    return std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
}

// openOnly matters only together with show: with show false all image windows are hidden, open or
// not.
void ShowImages(int link, int id, bool openOnly, bool show) {
    const tmodule& m = G_Module[link][id];
    for (int i = 0; i < Images0(m); ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][i])
            w->ShowWindow(show && (!openOnly || m.B_Image[0][i].I_IsOpen) ? SW_SHOW : SW_HIDE);
}

bool OlderFamily(int family) {
    return family == 8 || family == 9 || family == 11;
}

// Gives 0 when the key is missing, which means no group layout was ever saved for this link.
int HadUseGroup(int link) {
    char buffer[256] = {};
    GetPrivateProfileString(("COM_IP" + std::to_string(link)).c_str(), "HadUseGroup", "", buffer, 255,
                            G_InitialDataIni.c_str());
    return std::atoi(buffer);
}

// Looks only at the module's use mark. HasGroupLayout compares the stored type as well, so the two
// can disagree after a module has been exchanged.
int IsUse(int link, int id) {
    char buffer[256] = {};
    GetPrivateProfileString(("ID" + std::to_string(id)).c_str(), "I_IsUse", "", buffer, 255,
                            (G_SoftwareDir + "/Group" + std::to_string(link) + ".ncom").c_str());
    return std::atoi(buffer);
}

void EndCropMode(W_ImageWnd* w) {
    if (w && w->m_IsCropMode) w->m_IsCropMode = 0;
}

// The open images placed on the canvas and, but for families 8, 9, 11 and 13, stacked at the module.
void PlaceOpenImages(int link, int id) {
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const int code = StackModeCode(m, 0);
    for (int j = 0; j < Images0(m); ++j) {
        W_ImageWnd* w = G_pImageWnd[link][id][0][j];
        if (!w) continue;
        // Cleared before the open test, so closed images lose the flag too.
        w->m_ismoveimage = 0;
        if (!m.B_Image[0][j].I_IsOpen) continue;
        // Set to each open image in turn before its geometry is applied. DefaultSeries later reads
        // the same field as the selected window.
        m.B_WndTop_ZOL4x[0] = j;
        w->ApplyGeometry(link, id, j, 0, 0, 0);
        if (!OlderFamily(family) && family != 13) G_ZOLNet[link].ZOL_BringToTop(id, code, j, 0);
    }
}

void RestackSeries(int link, int id) {
    tmodule& m = G_Module[link][id];
    const int code = StackModeCode(m, 0);
    // Stored series values are checked here before they index the window table; an image without a
    // window skips the text but is still raised.
    auto raise = [&](int image) {
        if (image < 0 || image >= kImagesPerOutput) return;
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][image]) w->SendOSDText(link, id, image);
        G_ZOLNet[link].ZOL_BringToTop(id, code, image, 0);
    };
    // The order of the two calls decides the stacking, since the image raised last ends above the
    // other. SlaveSeries[0] picks which of the pair that is.
    if (m.B_SlaveSeries[0] != 0) {
        raise(m.B_WndSeries_Slave2[1]);
        raise(m.B_WndSeries_Slave1[1]);
    } else {
        raise(m.B_WndSeries_Slave1[1]);
        raise(m.B_WndSeries_Slave2[1]);
    }
}

// A module without a stored layout: the series from its open images and its selected window.
void DefaultSeries(int link, int id) {
    tmodule& m = G_Module[link][id];
    const int selected = m.B_WndTop_ZOL4x[0];
    if (selected == kNoSelectedWindow) return;
    SeriesFromOpenImages(m, 0, Images0(m));
    // The selected window decides the leading pair: window 1 gives SlaveSeries 1, 0 and a fade
    // level of 32, window 2 gives 0, 1 and a level of 0.
    if (selected < 2) {
        m.B_SlaveSeries[0] = 1, m.B_SlaveSeries[1] = 0;
        m.I_FadeLevel = 32;
    } else {
        m.B_SlaveSeries[0] = 0, m.B_SlaveSeries[1] = 1;
        m.I_FadeLevel = 0;
    }
    if ((m.I_Style & 0x7F) != 13 && selected >= 0 && selected < kImagesPerOutput)
        G_ZOLNet[link].ZOL_BringToTop(id, StackModeCode(m, 0), selected, 0);
    if (selected >= 0 && selected < kImagesPerOutput)
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][selected]) {
            w->RefreshLabelPlacement(0);
            w->Redraw();
        }
}

} // namespace

// Acts as a toggle on G_LinkInUse. The resolution check comes first in both directions, so a
// mismatch ends the command before anything has changed.
void W_ControlWnd::OnSpecialLayout7Group() {
    const int link = G_V.G_nCom, cur = G_V.G_nID;
    if (link < 1 || link >= kLinkSlots || cur < 0 || cur >= kModuleIDs) return;
    const int boardClass = LinkBoardClass(link);
    const bool classTwoThree = boardClass == 2 || boardClass == 3;

    // 1. Every module of the view must share the current module's resolution.
    const std::vector<int> checked =
        G_IsSystem_agi == 1 && classTwoThree ? GroupModules(G_CurGroup.current) : FoundModules(link);
    // Only output 0 is compared, the one the group view and its file work with.
    const tsize size = G_Module[link][cur].B_OutputSize[0];
    for (int id : checked) {
        const tsize s = G_Module[link][id].B_OutputSize[0];
        if (s.width != size.width || s.height != size.height) {
            MessageBoxStr("The Resolution of each ID is differently!!", "WARNING", MB_ICONEXCLAMATION);
            return;
        }
    }
    // The steps below work on all modules found on the link, even when the check above looked only
    // at the current group.
    const std::vector<int> found = FoundModules(link);

    // 2. Off: every module's placement saved, the current module's windows alone on the canvas.
    if (G_LinkInUse[link] == 1) {
        G_LinkInUse[link] = 0;
        // All windows are hidden before the slower saving loop starts.
        for (int id : found)
            ShowImages(link, id, false, false);
        for (int id : found) {
            ShowWaitCursor();
            if (m_pOption) m_pOption->DisablePanel();
            G_Module[link][id].B_LayoutNumber = 0;
            // Saving also sets the link's HadUseGroup mark, so the next switch to the group view
            // finds these placements.
            SaveGroupLayout(link, id);
            if (id != cur) ShowImages(link, id, false, false);
        }
        // Only the open images of the current module come back; the windows of the other modules
        // stay hidden.
        ShowImages(link, cur, true, true);
        RefreshMenuState(link, cur, G_V.G_nSID);
        if (m_pOption) m_pOption->RefreshPanel();
        if (G_ProductMode != 2 && G_ProductMode != 3 && m_pModuleLayoutWnd)
            m_pModuleLayoutWnd->SelectModule(link, cur);
        return;
    }

    // 3. On.
    const int had = HadUseGroup(link);
    G_LinkInUse[link] = 1;
    for (int id : found)
        ShowImages(link, id, false, false);
    // LoadGroupLayout hands out default tiles from these counters. Without the reset, a second
    // switch to the group view would go on where the last one stopped.
    m_TileColumn = m_TileRow = 0;

    // Saves the module's present placement, loads the group placement over it, then applies and
    // stacks the images. The copies have to be made first because LoadGroupLayout overwrites the
    // same fields.
    auto fullForm = [&](int id) {
        ShowWaitCursor();
        if (m_pOption) m_pOption->DisablePanel();
        tmodule& m = G_Module[link][id];
        const int isUse = IsUse(link, id);
        m.B_LayoutNumber = kGroupViewMarker;
        if (had == 0 || isUse == 0) ShowImages(link, id, false, false);
        for (int i = 0; i < Images0(m); ++i) {
            timage& im = m.B_Image[0][i];
            W_ImageWnd* w = G_pImageWnd[link][id][0][i];
            EndCropMode(w);
            im.I_SavedRate[0] = im.I_CropGoalLeftRate;
            im.I_SavedRate[1] = im.I_CropGoalTopRate;
            im.I_SavedRate[2] = im.I_CropGoalRightRate;
            im.I_SavedRate[3] = im.I_CropGoalBottomRate;
            // Despite its name this array holds four flags here, not a rectangle.
            im.I_LayoutRect[0] = im.I_IsOpen;
            im.I_LayoutRect[1] = im.I_IsCrop;
            im.I_LayoutRect[2] = w ? w->m_ismoveimage : 0;
            im.I_LayoutRect[3] = w ? w->m_IsCropWnd : 0;
            // Resets the source to the whole image. A stored layout then replaces it with its own
            // crop, while the default tiling leaves it as set here.
            im.I_CropSourceLeftRate = im.I_CropSourceTopRate = 0;
            im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
            // Clears bit 7 and keeps the other state bits.
            im.B_ImageState &= 0x7F;
        }
        int* saved = m_SavedSeries[link][id];
        // Both values of each field stand side by side here, which is not the order of the group
        // file.
        const int series[6] = {m.B_WndSeries_Slave1[0], m.B_WndSeries_Slave1[1], m.B_WndSeries_Slave2[0],
                               m.B_WndSeries_Slave2[1], m.B_SlaveSeries[0],      m.B_SlaveSeries[1]};
        std::copy(series, series + 6, saved);
        LoadGroupLayout(link, id);
        PlaceOpenImages(link, id);
        // PlaceOpenImages leaves the stacking of these families out, so it is done here from the
        // series just loaded.
        if (OlderFamily(m.I_Style & 0x7F)) RestackSeries(link, id);
        // A type with bit 7 clear gets the default series even when a stored layout was loaded.
        if (had == 0 || isUse == 0 || !(m.I_Style & 0x80)) DefaultSeries(link, id);
    };
    // Unlike fullForm this keeps no copy of the placement or series and does not reset the crop
    // source.
    auto shortForm = [&](int id) {
        ShowWaitCursor();
        if (m_pOption) m_pOption->DisablePanel();
        tmodule& m = G_Module[link][id];
        m.B_LayoutNumber = kGroupViewMarker;
        for (int i = 0; i < Images0(m); ++i) {
            timage& im = m.B_Image[0][i];
            EndCropMode(G_pImageWnd[link][id][0][i]);
            // family 8: the odd images' state word, the two bytes before the open flag
            if ((m.I_Style & 0x7F) == 8 && (i & 1)) im.I_LabelBytes[0] = im.I_LabelBytes[1] = 0;
            im.B_ImageState &= 0x7F;
        }
        LoadGroupLayout(link, id);
        PlaceOpenImages(link, id);
    };

    std::vector<int> shown = found;
    // This branch keeps the existing groups. Only board classes 2 and 3 without the system flag
    // have a new group built for them below.
    if (G_IsSystem_agi == 1 || !classTwoThree) {
        if (boardClass == 1) {
            for (int id : found)
                fullForm(id);
        } else {
            // Makes the first group that has members the current one; if none has, the choice
            // stays as it was.
            for (int g = 0; g < G_GroupHeader.groupCount && g < kMaxGroups; ++g)
                if (G_GroupHeader.memberCount[g] > 0) {
                    G_CurGroup.current = static_cast<BYTE>(g);
                    break;
                }
            for (int id : found)
                shortForm(id);
        }
    } else {
        // The old groups are dropped and group 0 is built from all found modules, in the order of
        // detection.
        ResetGroupTable();
        G_CurGroup.current = 0;
        for (int id : found) {
            AppendGroupMember(0, static_cast<BYTE>(id), 0, link);
            G_Module[link][id].B_GroupIndex[0] = 0;
        }
        G_GroupHeader.groupCount = 1;
        if (G_CurGroup.groupsInUse != 1 && m_pOption) m_pOption->RebuildGroupMenu();
        for (int id : found)
            fullForm(id);
        // Once this is set, the next use of the command takes the first branch, and for these
        // board classes the resolution check covers the current group instead of the whole link.
        G_IsSystem_agi = 1;
        if (m_pOption) {
            if (G_CurGroup.groupsInUse != 1) m_pOption->FillGroupCombo();
            m_pOption->m_GroupCombo.SetCurSel(G_CurGroup.current);
            // An empty group is tested for first, because the first member's ID is read from the
            // table.
            if (G_GroupHeader.memberCount[0] > 0) m_pOption->SelectModule(G_GroupMember[0][0].id);
        }
    }

    for (int id : shown) {
        const tmodule& m = G_Module[link][id];
        const int family = m.I_Style & 0x7F;
        // The same condition that makes LoadGroupLayout set the images side by side. These modules
        // are laid out again once all the others have been placed.
        if ((family == 13 || family == 18) && m.B_AudioChannel[0][3] == 1) {
            RelayoutControlWindow(this, link, id, m_nSizeEdge, 0, 0, 0);
            for (int i = 0; i < Images0(m); ++i)
                if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->Redraw();
        }
    }
    // Windows were hidden at the start and are shown only now, after all modules have been placed,
    // so the moves in between are not seen.
    for (int id : shown) {
        ShowImages(link, id, true, true);
        RaiseGroupWindows(id, TRUE);
    }
    // Comes last because the panel was disabled for each module on the way.
    if (m_pOption) m_pOption->RefreshPanel();
}
