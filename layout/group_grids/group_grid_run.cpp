// The frame, the member filters, the image placement and the member finishing that the group grid
// commands share.
#include "group_grid_run.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_wnd.h"
#include "layout/module_windows.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_panel_fields.h"
#include "moduledb/tables/name_tables.h"
#include "optionpanel/option_panel.h"

namespace {

// Dates are packed one decimal digit per hex digit, so plain integer comparison orders them. The
// clock test wants versions later than its date; the label test also accepts its own date.
constexpr DWORD kClockDate = 0x20070514;
constexpr DWORD kLabelStateDate = 0x20140212;
constexpr char kLabelStateCommand = 46;

bool OneOf(int v, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

void SetRates(timage& im, const GridRates& g) {
    im.I_CropGoalLeftRate = g.l;
    im.I_CropGoalTopRate = g.t;
    im.I_CropGoalRightRate = g.r;
    im.I_CropGoalBottomRate = g.b;
}

// A closed image parked as its family parks a closed window.
void CollapseClosed(timage& im, int family, int W, int H) {
    // Two pixels of width and one of height as rates; on a 1920 x 1080 output about 0.00104 and
    // 0.00093. A zero dimension gives 0 instead of a division by zero. A family in none of the
    // lists keeps its rates.
    const double w2 = W > 0 ? 2.0 / W : 0, h1 = H > 0 ? 1.0 / H : 0;
    if (OneOf(family, {13, 15, 17, 18}))
        SetRates(im, {0, 0, w2, h1});
    else if (OneOf(family, {8, 9, 11}))
        SetRates(im, {0, 0, 0, h1});
    else if (OneOf(family, {3, 4, 6, 7, 10, 12}))
        SetRates(im, {0, 0, 0, 0});
}

} // namespace

// Families 15 and 16 match with bit 7 of the style ignored, while 17 must match the whole style
// byte. A type 17 board without one of the two sub-types needs both of its version dates to be
// later than kClockDate.
bool GridClockCapable(int link, int id) {
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    if (family == 15 || family == 16) return true;
    if (m.I_Style != 17) return false;
    if (m.B_SubType == 0x40 || m.B_SubType == 0x41) return true;
    return m.MBStyle == 'z' && G_ZOLNet[link].m_BIOSver[id] > kClockDate &&
           G_ZOLNet[link].m_MBDBIOSver[id] > kClockDate;
}

// The caller must pair this with End(), because no destructor clears the busy flag. With an
// invalid selection it stops before touching the window, and ForMembers() then visits nothing.
GroupGridRun::GroupGridRun(W_ControlWnd& wnd, bool readsWindowHeight) : w(wnd) {
    ShowWaitCursor();
    link = G_V.G_nCom;
    m_Remembered = G_V.G_nID;
    m_Valid = link >= 1 && link < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs && G_V.G_nSID >= 0 &&
              G_V.G_nSID < kOutputs;
    if (!m_Valid) return;
    const int group = G_CurGroup.current;
    // The chain limits the run only if the group is marked circular and the option panel delivers
    // one; otherwise m_ChainOn stays false and InChain() accepts every module.
    if (group < kMaxGroups && (G_GroupCircular[group] & 1) && w.m_pOption)
        m_ChainOn = w.m_pOption->GetCircularChain(G_V.G_nID, &m_Chain);
    w.RefreshCanvasAndInputStatus(CurrentOutputGroup());
    w.m_bGroupLayoutBusy = 1;
    if (readsWindowHeight) {
        RECT r{};
        w.GetWindowRect(&r);
        Hc = r.Height() - G_VertMargin;
    }
}

// Both window flags are cleared before the validity check, so they are reset even after a run that
// never started.
void GroupGridRun::End() {
    w.m_bGroupLayoutBusy = 0;
    w.m_DeferWindowSend = 0;
    if (!m_Valid) return;
    const int cur = G_V.G_nID, sid = G_V.G_nSID;
    if (cur >= 0 && cur < kModuleIDs && sid >= 0 && sid < kOutputs) {
        const tmodule& m = G_Module[link][cur];
        // The stored slot is a flat index over outputs and images; the quotient gives the output,
        // the remainder the image.
        const int slot = m.B_WndTop_ZOL4x[sid];
        if (W_ImageWnd* top = ModuleImageWnd(link, cur, slot / kImagesPerOutput, slot % kImagesPerOutput))
            top->BringToTop(m.I_Style == 17 ? 0 : 1);
    }
    if (w.m_pOption) {
        // Selects the module noted at construction rather than G_nID, so the panel returns to it
        // even if the selection moved during the run.
        w.m_pOption->SelectModule(m_Remembered);
        w.m_pOption->RefreshPanel();
    }
}

// Reads through `link`, so the result is right only while that is the current link; 255 means no
// valid selection.
int GroupGridRun::CurrentOutputGroup() const {
    const int cur = G_V.G_nID, sid = G_V.G_nSID;
    if (cur < 0 || cur >= kModuleIDs || sid < 0 || sid >= kOutputs) return 255;
    return G_Module[link][cur].B_GroupIndex[sid];
}

void GroupGridRun::ForMembers(const std::function<void(int, int, int)>& visit) const {
    if (!m_Valid) return;
    const int current = link;
    for (int k = 0;; ++k) {
        // The previous visit left its member's link here. Without putting the current one back,
        // the group lookup below would read another link's module record.
        link = current;
        const int g = CurrentOutputGroup();
        if (g < 0 || g >= kMaxGroups ||
            k >= std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers))
            break;
        const tgroupmember& e = G_GroupMember[g][k];
        const int own = GroupMemberLink(e);
        // Skipped entries still use up a position, so the k passed to visit is the table index,
        // not a count of visited members.
        if (own < 1 || own >= kLinkSlots || e.id >= kModuleIDs || e.sid >= kOutputs ||
            G_Module[own][e.id].I_Style == kEmptyStyle)
            continue;
        link = own;
        visit(k, e.id, e.sid);
    }
    link = current;
}

bool GroupGridRun::InChain(int id) const {
    return !m_ChainOn || std::find(m_Chain.begin(), m_Chain.end(), id) != m_Chain.end();
}

bool GroupGridRun::Excluded15(const tmodule& m) {
    return (m.I_Style & 0x7F) == 15 && (m.ModuleOptionBits() & 0x40);
}

// Reads the module through `link`, so inside a walk it must be called during the visit, while that
// is the member's own link.
bool GroupGridRun::StandardFilter(int id) const {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19 || m.I_Style == 20) return false;
    if (m.I_Style == 18 && !(m.B_SubType & 0x80)) return false;
    if (Excluded15(m)) return false;
    return InChain(id);
}

// Takes a snapshot of the counter; the image index stays 0 until PlaceImages() fills it in.
GridCell GroupGridRun::Cell(int id, int sid) const {
    const tmodule& m = G_Module[link][id];
    GridCell c;
    c.n = n;
    c.W = m.B_OutputSize[sid].width;
    c.H = m.B_OutputSize[sid].height;
    c.modeIndex = m.B_OutputMode[sid];
    c.type = m.I_Style;
    c.productMode = G_ProductMode;
    c.Hc = Hc;
    return c;
}

bool GroupGridRun::HasSize(int id, int sid) const {
    const tsize& s = G_Module[link][id].B_OutputSize[sid];
    if (s.width > 0 && s.height > 0) return true;
    char line[96];
    std::snprintf(line, sizeof line, "Group layout: ID %d output %d has no size, not placed", id, sid);
    TraceDataEx(0, line, 0, nullptr, 0);
    return false;
}

// The counter n is not reset here, so a grid runs on across members: if the first places three
// images as cells 0 to 2, the next starts at cell 3.
void GroupGridRun::PlaceImages(int id, int sid, const GridRule& rule, bool skipOdd8) {
    if (!HasSize(id, sid)) return;
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const int count = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i) {
        timage& im = m.B_Image[sid][i];
        // A closed image takes no cell, so the open ones fill the grid without gaps.
        if (!im.I_IsOpen) {
            im.I_AspectMode &= 0x7F;
            continue;
        }
        // Skipped before the counter moves, so the odd images of family 8 leave no hole;
        // FinishMember() marks them closed later.
        if (skipOdd8 && family == 8 && (i & 1)) continue;
        // This fifth image covers the whole output instead of a tile, and the counter stays where
        // it is.
        if (m.I_Style == 18 && (m.B_SubType & 0x80) && i == 4 && (m.B_DVIFullScreen & 1)) {
            SetRates(m.B_Image[0][4], {0, 0, 1, 1});
            continue;
        }
        W_ImageWnd* wnd = ModuleImageWnd(link, id, sid, i);
        if (wnd && wnd->m_IsCropMode) wnd->OnQuickCropImageBoxSize();
        im.I_AspectMode &= 0x7F;
        GridCell cell = Cell(id, sid);
        cell.image = i;
        SetRates(im, rule(cell));
        ++n;
    }
}

// The box is a strip 80 pixels high along the top of the first open image. On a 1080 high output
// an image top of 0.25 gives a bottom of about 0.324. It reads the goal rates, so the placement
// must come first. With no open image the old box stays.
void GroupGridRun::ClockBox(int id, int sid) {
    tmodule& m = G_Module[link][id];
    tclock& clock = m.B_Clock[sid];
    if (!GridClockCapable(link, id) || !(clock.ClockFlags & 1)) return;
    const int H = m.B_OutputSize[sid].height;
    const int count = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i) {
        const timage& im = m.B_Image[sid][i];
        if (im.I_IsOpen != 1) continue;
        clock.ClockRate[0] = im.I_CropGoalLeftRate;
        clock.ClockRate[1] = im.I_CropGoalTopRate;
        clock.ClockRate[2] = im.I_CropGoalRightRate;
        clock.ClockRate[3] = im.I_CropGoalTopRate + (H > 0 ? 80.0 / H : 0);
        return;
    }
}

void GroupGridRun::ClockReposition(int id, int sid) {
    const tmodule& m = G_Module[link][id];
    if (!GridClockCapable(link, id) || !(m.B_Clock[sid].ClockFlags & 1)) return;
    W_ClockWnd* clock = G_pClockWnd[link][id][sid];
    if (!clock) return;
    const RECT& r = m.B_CanvasRect[0];
    clock->Reposition(r.right - r.left - m.B_CanvasOddWidth[sid] - G_HorzMargin,
                      r.bottom - r.top - m.B_CanvasOddHeight[sid] - G_VertMargin, 1, 0, nullptr);
}

// Works on output 0 only. A nonzero B_SlaveSeries[0] swaps the two images, and so the order in
// which they are sent to the top: the second goes out last.
void GroupGridRun::SeriesWindows(int id) {
    const tmodule& m = G_Module[link][id];
    const bool swapped = m.B_SlaveSeries[0] != 0;
    const int first = swapped ? m.B_WndSeries_Slave2[1] : m.B_WndSeries_Slave1[1];
    const int second = swapped ? m.B_WndSeries_Slave1[1] : m.B_WndSeries_Slave2[1];
    const int mode = m.B_OutputMode[0];
    const int code = mode >= 0 && mode < kOutputModeCount ? G_OutputModeCode[mode] : 0;
    for (int image : {first, second}) {
        if (image < 0 || image >= kImagesPerOutput) continue;
        if (W_ImageWnd* wnd = ModuleImageWnd(link, id, 0, image)) wnd->SendOSDText(link, id, image);
        G_ZOLNet[link].ZOL_BringToTop(id, code, image, 0);
    }
    const int count = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i)
        if (W_ImageWnd* wnd = ModuleImageWnd(link, id, 0, i); wnd && m.B_Image[0][i].I_IsOpen)
            wnd->Invalidate(TRUE);
}

// Packs left, top, width and height of the four images into one command, so window 2 sits in v[8]
// to v[11].
void GroupGridRun::SendFourWindows(int id, int sid) {
    const tmodule& m = G_Module[link][id];
    const int W = m.B_OutputSize[sid].width, H = m.B_OutputSize[sid].height;
    int v[16] = {};
    for (int i = 0; i < 4; ++i) {
        const timage& im = m.B_Image[sid][i];
        // A closed window keeps this inverted rectangle and goes out as 2, 1, -2, -1.
        RECT r{2, 1, 0, 0};
        if (im.I_IsOpen) {
            ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                             im.I_CropGoalBottomRate, W, H, &r);
            // Edges past the output (a last column of 1.0015) go out at the output's edge.
            r.left = std::clamp<int>(r.left, 0, W);
            r.right = std::clamp<int>(r.right, 0, W);
            r.top = std::clamp<int>(r.top, 0, H);
            r.bottom = std::clamp<int>(r.bottom, 0, H);
        }
        v[4 * i] = r.left;
        v[4 * i + 1] = r.top;
        v[4 * i + 2] = r.right - r.left;
        v[4 * i + 3] = r.bottom - r.top;
    }
    G_ZOLNet[link].Cadrane_Pos(id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                               v[12], v[13], v[14], v[15], 0, 0, 1024, 768, 0);
}

// Expects the goal rates to be written already, since the clock box, the four-window command and
// the window moves all follow from them. The order of the steps matters, and `steps` only switches
// them on or off or moves the four-window send.
void GroupGridRun::FinishMember(int id, int sid, const GridFinish& steps) {
    tmodule& m = G_Module[link][id];
    const int type = m.I_Style, family = type & 0x7F;
    const bool four = steps.fourWindow && type == 18;
    const int cur = G_V.G_nID;
    CZOL_Net& net = G_ZOLNet[link];
    if (four && steps.fourWindowEarly) {
        SendFourWindows(id, sid);
        w.m_DeferWindowSend = 0;
    }
    if (steps.clock) ClockBox(id, sid);
    const bool fade = steps.fade && G_ProductMode == 2 && cur >= 0 && cur < kModuleIDs;
    // The early four-window send puts the fade time before "Latest", the others after it.
    if (fade && steps.fourWindowEarly) net.PLOX_Ali_FadeTime(cur, 10);
    if (steps.latest && cur >= 0 && cur < kModuleIDs && G_Module[link][cur].I_Style == 17)
        WriteLatestOfSubID(link, cur, 0);
    if (fade && !steps.fourWindowEarly) net.PLOX_Ali_FadeTime(cur, 10);
    // Set again even after an early send, so it covers the window moves in the loop below; it is
    // cleared once they are done.
    if (four) w.m_DeferWindowSend = 1;

    const int W = m.B_OutputSize[sid].width, H = m.B_OutputSize[sid].height;
    const DWORD bios = ModuleBIOSDate(link, id);
    const int count = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
    for (int i = 0; i < count; ++i) {
        timage& im = m.B_Image[sid][i];
        W_ImageWnd* wnd = ModuleImageWnd(link, id, sid, i);
        if (!im.I_IsOpen) CollapseClosed(im, family, W, H);
        // Bit 5 marks a label state still to be sent and is cleared first, so it goes out once. A
        // mode of 0x30 becomes 0x10 and sends 1, taken from bit 4. This stands before the open
        // test, so closed images send theirs too.
        if (steps.labelSend && G_ProductMode == 2 && bios >= kLabelStateDate && (im.I_AspectMode & 0x20)) {
            im.I_AspectMode &= ~0x20;
            BYTE payload[3] = {static_cast<BYTE>(i), 0, static_cast<BYTE>((im.I_AspectMode >> 4) & 1)};
            net.RUV_ANY(id, kLabelStateCommand, payload, static_cast<unsigned char>(i));
        }
        // Must precede the open test below, which then keeps the odd images of family 8 from being
        // re-placed.
        if (family == 8 && (i & 1)) im.I_IsOpen = 0;
        if (wnd) wnd->m_ismoveimage = 0;
        if (!im.I_IsOpen) continue;
        // Recorded before the window check, so the last open image counts even if it has no
        // window.
        G_ModulePanelFields[link][id].I_LastPlacedImage = i;
        if (!wnd) continue;
        if (steps.raiseFirst) wnd->BringWindowToTop();
        wnd->ApplyGeometry(link, id, i, 0, sid, 0);
        if (w.m_IsDefaultLayout == 1) wnd->RefreshLabelPlacement(0);
        wnd->Redraw();
        wnd->UpdateWindow();
        wnd->Invalidate(TRUE);
    }

    if (four) {
        if (!steps.fourWindowEarly) SendFourWindows(id, sid);
        w.m_DeferWindowSend = 0;
    }
    // Puts the current module's own fade time back in place of the 10 set before the moves.
    if (fade) net.PLOX_Ali_FadeTime(cur, G_Module[link][cur].B_FadeTime);
    if (steps.relayout) RelayoutControlWindow(&w, link, id, 255, 0, 0, sid);
    if (steps.series && (family == 8 || family == 9 || family == 11)) SeriesWindows(id);
    // Comes last because it sizes the clock from the canvas rectangle, which must be read as the
    // relayout step leaves it.
    if (steps.clock) ClockReposition(id, sid);
}
