// "Layout 1 (Default 2x2)": the images of the current output on the four quarters, full-screen and
// crop state ended, every aspect unlocked, and the result sent to the module.
#include <algorithm>
#include <cstdio>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_wnd.h"
#include "layout/layout_snapshot.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/cascade_chain.h"
#include "optionpanel/option_panel.h"

namespace {

// Puts the images of the current output back on four quarters in two stages. The handler first
// sets the position of the images, either as goal rates in the module record or through
// PlaceQuadAroundCentre. One of three helpers then clears crop, full-screen and aspect-lock state
// and applies the geometry to the image windows, so the rates must be written before it runs. The
// module family and the output's full-screen flag decide which helper that is.
constexpr DWORD kOldLayoutDate = 0x20050819;
constexpr DWORD kAutoAspectDate = 0x20140212;

// Class 0 is old only outside simulation, either by date or, for family 18, at any date. Class 1
// is old whatever the date, and higher classes go by the date alone.
bool OldLayout(const tmodule& m, DWORD F) {
    const int revision = m.B_BoardClass;
    if (revision == 0) return G_SimulationMode == 0 && (F < kOldLayoutDate || (m.I_Style & 0x7F) == 18);
    if (revision > 1) return F < kOldLayoutDate;
    return true;
}

bool UsesCanvasQuarters(const tmodule& m) {
    const int family = m.I_Style & 0x7F;
    return family == 13 || (family == 15 && m.BoardVariant == 0) || m.I_Style == 18;
}

// Quarter rates of image i; the right column moved by the output's mode entry outside product mode 2.
void QuarterRates(timage& im, int i, int modeIndex) {
    // The index runs along the rows: image 3 gets 0.5 to 1 in both directions, and image 4 falls
    // on the quarter of image 0 again.
    const int col = i % 2, row = (i / 2) % 2;
    im.I_CropSourceLeftRate = im.I_CropSourceTopRate = 0;
    im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
    im.I_CropGoalLeftRate = col * 0.5, im.I_CropGoalTopRate = row * 0.5;
    im.I_CropGoalRightRate = (col + 1) * 0.5, im.I_CropGoalBottomRate = (row + 1) * 0.5;
    if (col != 1 || G_ProductMode == 2) return;
    switch (modeIndex) {
    case 20:
    case 26:
    case 27:
    case 28:
    case 43: // 1392 x 1050
        // 1392 x 0.49425287 is 688, eight pixels left of the middle at 696. Only the left edge
        // moves, so the right-hand image becomes wider and overlaps its neighbour by those eight
        // pixels.
        im.I_CropGoalLeftRate = 0.49425287;
        break;
    case 9:
    case 10:
    case 31: // 1360 x 768
        // Again eight pixels: 1360 x 0.49411765 is 672, where the middle is 680.
        im.I_CropGoalLeftRate = 0.49411765;
        break;
    case 33:
    case 34:
    case 46: // 1680 x 1050
        // The right edge goes from 1 to 1.001, about 1.7 pixels beyond a width of 1680.
        im.I_CropGoalRightRate += 0.001;
        break;
    default:
        break;
    }
}

// The older label rows of images 0 and 1 on a 1280 x 1024 output.
void OlderLabelRows(timage& im, int i) {
    // On 1024 lines these are 54 and 512. The cases below replace them only when I_LabelDirty is
    // 1, and a size code above 3 then leaves the rows from QuarterRates standing.
    double top = 0.052734, bottom = 0.5;
    if (im.I_LabelDirty == 1) {
        switch (im.I_LabelSize & 0x0F) {
        case 0:
            top = 0.022461, bottom = 0.6484;
            break;
        case 1:
            top = 0.01172, bottom = i == 0 ? 0.63672 : 0.6484;
            break;
        case 2:
        case 3:
            top = 0, bottom = 0.5;
            break;
        default:
            return;
        }
    }
    im.I_CropGoalTopRate = top, im.I_CropGoalBottomRate = bottom;
}

void LeaveCrop(tmodule& m, timage& im, W_ImageWnd* w) {
    // This mode is kept once per module, so ending the crop of one image ends it for the others
    // too. The record is cleared even when the image has no window.
    m.B_QuickCropMode = 0;
    im.I_IsCrop = 0;
    if (!w) return;
    w->Invalidate(TRUE);
    w->m_IsCropWnd = 0;
    w->m_IsCropMode = 0;
    w->m_ismoveimage = 0;
}

void ResetType17Crop(int link, int id, int s, int i) {
    tmodule& m = G_Module[link][id];
    timage& im = m.B_Image[s][i];
    if (m.I_Style != 17 || !im.I_IsCrop) return;
    // LeaveCrop must come first: it clears I_IsCrop, and the ZOL_8000_Crop call below sends the
    // cleared flag along with the full output rectangle.
    LeaveCrop(m, im, LayoutWindow(link, id, s, i));
    im.I_CropSourceLeftRate = im.I_CropSourceTopRate = 0;
    im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
    RECT px;
    ModuleRateToRect(link, id, 0, 0, 1, 1, m.B_OutputSize[s].width, m.B_OutputSize[s].height, &px);
    G_ZOLNet[link].ZOL_8000_Crop(id, i, px, static_cast<unsigned char>(im.I_IsCrop));
}

void ShowOpened(int link, int id, int s, int i) {
    G_Module[link][id].B_Image[s][i].I_IsOpen = 1;
    if (W_ImageWnd* w = LayoutWindow(link, id, s, i)) w->ShowWindow(SW_SHOW);
}

void PairFamilies(int link, int id, int s) {
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    const bool family8 = (m.I_Style & 0x7F) == 8;
    for (int i = 0; i < LayoutImageCount(m, s); ++i) {
        timage& im = m.B_Image[s][i];
        W_ImageWnd* w = LayoutWindow(link, id, s, i);
        // In family 8 the odd images are neither opened nor given geometry, yet their crop,
        // full-screen and aspect-lock state is still cleared.
        const bool skipped = family8 && (i & 1);
        if (!skipped) ShowOpened(link, id, s, i);
        if (im.I_IsCrop) LeaveCrop(m, im, w);
        if (im.I_IsFullScreen) {
            if (im.I_ToBack == 1) net.PLOX_BringToBottom(id, i, 0);
            im.I_ToBack = 0;
            m.B_FullScreenImage[s] = kNoFullScreenImage;
            m.B_FullScreen[s] = 0;
            im.I_IsFullScreen = 0;
            if (w) {
                w->m_IsFullScreen = 0;
                w->ModifyStyle(0, WS_THICKFRAME);
            }
        }
        // Only the lock in bit 7 goes; the other bits stay, so 0x91 becomes 0x11.
        im.I_AspectMode &= 0x7F;
        if (!skipped && w) {
            w->ApplyGeometry(link, id, i, 1, s, 0);
            w->Redraw();
        }
    }
    // The stacking records return to plain order, pairs 0-1 and 2-3, before the second image of
    // each pair is raised.
    m.B_WndSeries_Slave1[0] = 0, m.B_WndSeries_Slave1[1] = 1;
    m.B_WndSeries_Slave2[0] = 2, m.B_WndSeries_Slave2[1] = 3;
    m.B_SlaveSeries[0] = 0, m.B_SlaveSeries[1] = 1;
    const int code = OutputModeCodeOf(m, s);
    net.ZOL_BringToTop(id, code, 1, 0);
    net.ZOL_BringToTop(id, code, 3, 0);
}

void OutputWindowed(int link, int id, int s, bool chained) {
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    m.B_FullScreenImage[s] = kNoFullScreenImage;
    // The value 10 holds only while the images are placed. The line after the loop sends the
    // module's own fade time again, so an early return added in between would leave 10 in force.
    if (G_ProductMode == 2) net.PLOX_Ali_FadeTime(id, 10);
    for (int i = 0; i < LayoutImageCount(m, s); ++i) {
        if (chained && m.I_Style == 18 && i == 4) continue;
        timage& im = m.B_Image[s][i];
        ShowOpened(link, id, s, i);
        m.B_FullScreen[s] = 0;
        im.I_IsFullScreen = 0;
        W_ImageWnd* w = LayoutWindow(link, id, s, i);
        if (w) w->m_IsPlacing = 1;
        im.I_AspectMode &= 0x7F;
        ResetType17Crop(link, id, s, i);
        if (!w) continue;
        w->ApplyGeometry(link, id, i, 1, s, 0);
        w->m_IsPlacing = 0;
        w->Redraw();
    }
    if (G_ProductMode == 2) net.PLOX_Ali_FadeTime(id, m.B_FadeTime);
}

void OutputFullScreen(int link, int id, int s, DWORD F) {
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    const int family = m.I_Style & 0x7F;
    for (int i = 0; i < LayoutImageCount(m, s); ++i) {
        timage& im = m.B_Image[s][i];
        ShowOpened(link, id, s, i);
        im.I_AspectMode &= 0x7F;
        m.B_FullScreenImage[s] = kNoFullScreenImage;
        m.B_FullScreen[s] = 0;
        im.I_IsFullScreen = 0;
        W_ImageWnd* w = LayoutWindow(link, id, s, i);
        if (w) {
            w->m_IsFullScreen = 0;
            w->ModifyStyle(0, WS_THICKFRAME);
            w->m_IsPlacing = 1;
        }
        ResetType17Crop(link, id, s, i);
        if (!w) continue;
        w->ApplyGeometry(link, id, i, 1, s, 0);
        if (G_ProductMode == 2 && F >= kAutoAspectDate) {
            // Only bit i is cleared: for image 2, 0x0F becomes 0x0B. The whole byte is then sent.
            m.B_ParamBlock[s] &= static_cast<BYTE>(~(1u << i));
            net.RUV_ANY(id, 0, &m.B_ParamBlock[s], 0);
        }
        // The mark is dropped before WM_SIZE, which SendMessage delivers before it returns, so the
        // size handler runs with placing already ended.
        w->m_IsPlacing = 0;
        w->UpdateOutputWindows(link, id);
        w->SendMessage(WM_SIZE, 0, 0);
        if (family == 13 || family == 15 || family == 18)
            net.RUV_SetBorder(id, i, static_cast<char>(im.I_Border), im.I_BorderColor[0], m.B_BorderSwitch[s],
                              static_cast<unsigned char>(s));
        if (family == 13 || family == 18) w->RefreshLabelPlacement(0);
    }
}

} // namespace

void W_ControlWnd::OnSpecialLayout1Default2x2() {
    const int link = G_V.G_nCom, id = G_V.G_nID, s = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    const DWORD F = ModuleBIOSDate(link, id);
    const bool old = OldLayout(m, F);
    const int group = G_CurGroup.current;
    bool chained = false;
    if (group >= 0 && group < kMaxGroups && (G_GroupCircular[group] & 1) && m_pOption) {
        CascadeChain chain;
        // Only the yes or no of GetCircularChain is used; when chained, OutputWindowed passes over
        // image 4 of a type 18.
        chain.fill(0x63);
        chained = m_pOption->GetCircularChain(id, &chain);
    }
    char line[64];
    std::snprintf(line, sizeof line, "data %x old %d", static_cast<unsigned>(F), old ? 1 : 0);
    TraceDataEx(0, line, 0, nullptr, 0);
    ShowWaitCursor();
    if (m_pOption) m_pOption->DisablePanel();
    RefreshCanvasAndInputStatus(m.B_GroupIndex[s]);

    const int count = LayoutImageCount(m, s);
    const int family = m.I_Style & 0x7F;
    if (UsesCanvasQuarters(m)) {
        int counter = 0;
        PlaceQuadAroundCentre(id, s, 3, &counter);
    } else {
        for (int i = 0; i < count; ++i) {
            timage& im = m.B_Image[s][i];
            if (G_ProductMode == 2 && F >= kAutoAspectDate) {
                m.B_ParamBlock[s] &= static_cast<BYTE>(~(1u << i));
                net.RUV_ANY(id, 0, &m.B_ParamBlock[s], static_cast<unsigned char>(i));
                im.I_AspectMode &= static_cast<BYTE>(~0x20);
                // The third byte is bit 4 of the aspect mode, taken after bit 5 is cleared but
                // before bit 7 is: 0xB0 becomes 0x90, 1 is sent, and the mode ends as 0x10.
                BYTE state[3] = {static_cast<BYTE>(i), 0, static_cast<BYTE>((im.I_AspectMode >> 4) & 1)};
                net.RUV_ANY(id, 46, state, static_cast<unsigned char>(i));
            }
            im.I_AspectMode &= 0x7F;
            QuarterRates(im, i, m.B_OutputMode[s]);
        }
        const int mode = m.B_OutputMode[s];
        if ((family == 13 || family == 14 || family == 18) && (mode == 1 || mode == 22) &&
            m.BoardVariant == 0 && old)
            for (int i = 0; i < std::min(2, count); ++i)
                OlderLabelRows(m.B_Image[s][i], i);
        if (m.I_Style == 17) WriteLatestOfSubID(link, id, 0);
    }

    if (family == 8 || family == 9 || family == 11) {
        PairFamilies(link, id, s);
    } else if (m.I_Style >= 0 && m.I_Style <= 254) {
        // The choice has to be made before the helpers run, because both of them clear this flag.
        if (!m.B_FullScreen[s])
            OutputWindowed(link, id, s, chained);
        else
            OutputFullScreen(link, id, s, F);
        if (family != 17 && family != 18)
            for (int i = 0; i < count; ++i)
                if (W_ImageWnd* w = LayoutWindow(link, id, s, i)) w->CommitOutputGeometry();
    }
    if (m_pOption) m_pOption->RefreshPanel();
    RefreshMenuState(link, id, s);
}
