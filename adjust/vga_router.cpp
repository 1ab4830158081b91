// The VGA Router panel: its message map, the first routing of output 0 and its start-up form.
#include "adjust/vga_router.h"

#include <algorithm>
#include <cstdio>

#include "controlwnd/control_wnd.h"
#include "controlwnd/output_mode_rules.h"
#include "controlwnd/shared_bitmaps.h"
#include "imagewnd/image_wnd.h"
#include "layout/layout_snapshot.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/clock.h"

namespace {

constexpr int kRouterImages = 4;

// Guards values unpacked from stored nibbles, which can be as high as 15 and would otherwise index
// past the images and sources. Images 0 and 2 with sources 0 and 1 pass; images 2 and 2 fail,
// because top and bottom must differ in both image and source.
bool ValidRouting(int top, int bottom, int topSource, int bottomSource) {
    auto image = [](int i) { return i >= 0 && i < kRouterImages; };
    auto source = [](int s) { return s >= 0 && s < D_VGARouter::kSources; };
    return image(top) && image(bottom) && top != bottom && source(topSource) && source(bottomSource) &&
           topSource != bottomSource;
}

} // namespace

D_VGARouter::D_VGARouter(CWnd* parent, int link, int moduleId)
    : CDialog(IDD, parent), m_Link(link), m_ModuleID(moduleId) {}

const MessageMap* D_VGARouter::GetMessageMap() const {
    // Built once and chained to the base map. The source boxes are absent here because OnCmdMsg
    // handles their whole ID range.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnCommand<&D_VGARouter::OnSwap>(IDC_SWAP),
                                    OnCommand<&D_VGARouter::OnSetUpOSD>(IDC_SET_UP_OSD),
                                    OnMessage<WM_HSCROLL, &D_VGARouter::OnHScroll>(),
                                }};
    return &map;
}

tmodule& D_VGARouter::Module() const {
    return G_Module[m_Link][m_ModuleID];
}

W_ImageWnd* D_VGARouter::Window(int i) const {
    return LayoutWindow(m_Link, m_ModuleID, 0, i);
}

// True while the control window is starting up, false when there is none. Initialise and OpenImage
// use it to keep from showing windows too early.
bool D_VGARouter::Restoring() const {
    return G_pControlWnd && G_pControlWnd->m_bStartingUp == 1;
}

// Sends the level in the record without touching the bar or the number box. Links count from 1, so
// link 0 is refused along with any link or module outside the tables.
void D_VGARouter::SendFadeLevel() {
    if (m_Link < 1 || m_Link >= kLinkSlots || m_ModuleID < 0 || m_ModuleID >= kModuleIDs) return;
    G_ZOLNet[m_Link].PLOX_Ali_FadeLevel(m_ModuleID, char(Module().I_FadeLevel));
}

// The first OSD line that is not empty wins. With none, sources 0 to 7 become Vga1 to Vga8, and
// numbering starts again at 8, which gives Video1 (8 - 7).
std::string D_VGARouter::SourceBoxText(const tmodule& m, int s) {
    for (const std::string& line : m.RouterSourceOSD[s])
        if (!line.empty()) return line;
    char text[16];
    if (s < 8)
        std::snprintf(text, sizeof text, "Vga%d", s + 1);
    else
        std::snprintf(text, sizeof text, "Video%d", s - 7);
    return text;
}

void D_VGARouter::Relabel() {
    for (int s = 0; s < kSources; ++s)
        SetDlgItemText(int(IDC_SOURCE_FIRST) + s, SourceBoxText(Module(), s));
}

// The bitmaps are indexed by source, not by image, so a swatch changes with the routing even when
// the image stays the same. A missing control is passed over.
void D_VGARouter::ShowSwatches() {
    if (CStatic* top = FindControl<CStatic>(IDC_TOP_SWATCH))
        top->SetBitmap(G_ImageButtonBitmaps[m_TopSource].get());
    if (CStatic* bottom = FindControl<CStatic>(IDC_BOTTOM_SWATCH))
        bottom->SetBitmap(G_ImageButtonBitmaps[m_BottomSource].get());
}

// The level on the bar, the panel, the record and the number box.
void D_VGARouter::ShowFade(int level) {
    // OnHScroll compares against this member to drop repeated positions, so it has to change
    // together with the bar.
    m_FadeLevel = level;
    Module().I_FadeLevel = BYTE(level);
    Control<CScrollBar>(IDC_FADE)->SetScrollPos(level);
    std::snprintf(m_NumberText, sizeof m_NumberText, "%d", level);
    SetDlgItemText(IDC_FADE_NUMBER, m_NumberText);
}

// With send false this is the same as ShowFade. The swap calls ShowFade directly because there the
// level on the device follows the raise.
void D_VGARouter::SetFade(int level, bool send) {
    ShowFade(level);
    if (send) G_ZOLNet[m_Link].PLOX_Ali_FadeLevel(m_ModuleID, level);
}

// The fade bar is left out on purpose: whether it is usable depends on the routed pair, so callers
// set it separately and a TRUE here does not undo that.
void D_VGARouter::EnableControls(BOOL enable) {
    for (UINT id = IDC_SOURCE_FIRST; id <= IDC_SOURCE_LAST; ++id)
        EnableDlgItem(int(id), enable);
    for (int id : {int(IDC_SWAP), IDCANCEL, int(IDC_SET_UP_OSD)})
        EnableDlgItem(id, enable);
}

void D_VGARouter::Raise(int image) {
    G_ZOLNet[m_Link].ZOL_BringToTop(m_ModuleID, OutputModeCodeOf(Module(), 0), image, 0);
}

void D_VGARouter::Wait(int ms) {
    // In simulation the call returns at once.
    if (G_SimulationMode == 0) Sleep(DWORD(ms));
}

// Top and bottom images and sources: the first routing, or the stored one at start-up (stored values
// that do not make a routing of images 0-3 and sources 0-9 give the first routing).
void D_VGARouter::TakeRouting(bool restoring) {
    // Each byte packs two numbers, top in the high nibble and bottom in the low one. Images 0x02
    // mean top 0 and bottom 2; sources 0x01 mean top source 0 and bottom source 1.
    tmodule& m = Module();
    const int images = m.B_RouterImages(), sources = m.B_LayoutSources();
    const int top = (images >> 4) & 0x0F, bottom = images & 0x0F;
    const int topSource = (sources >> 4) & 0x0F, bottomSource = sources & 0x0F;
    if (restoring && ValidRouting(top, bottom, topSource, bottomSource)) {
        m_TopImage = top, m_BottomImage = bottom, m_TopSource = topSource, m_BottomSource = bottomSource;
    } else {
        m_TopImage = 0, m_BottomImage = 2, m_TopSource = 0, m_BottomSource = 1;
        // The defaults are written back too, so the packed bytes agree with the members and the
        // next start-up reads a valid routing.
        m.B_RouterImages() = 0x02;
        m.B_LayoutSources() = 0x01;
    }
    // The same routing is also kept unpacked in the record. OnSwap and OnSourceBox update these
    // fields as well, and a new path that changes the routing must do the same.
    m.I_VgaRouterLayoutImage = m_TopImage;
    m.B_RouterBottomWnd() = m_BottomImage;
    m.B_RouterTopSource() = m_TopSource;
    m.B_RouterBottomSource() = m_BottomSource;
    // Leaves exactly the two routed images open. Later steps of Initialise decide from this flag
    // which images to open and show.
    for (int i = 0; i < kRouterImages; ++i)
        m.B_Image[0][i].I_IsOpen = i == m_TopImage || i == m_BottomImage;
    m.B_Image[0][m_TopImage].I_VgaInput = m_TopSource;
    m.B_Image[0][m_BottomImage].I_VgaInput = m_BottomSource;
}

// With restoring set, the panel and windows are rebuilt around the stored routing, and the open,
// close, source and raise commands are left out. Without it the first routing is set up on the
// device as well. The snapshot comes before TakeRouting, which overwrites the open flags and
// inputs.
void D_VGARouter::Initialise(bool restoring, bool fadeFromRecord) {
    tmodule& m = Module();
    CZOL_Net& net = G_ZOLNet[m_Link];
    D_Option* panel = G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
    // 1.
    for (int i = 0; i < kRouterImages; ++i)
        if (W_ImageWnd* w = Window(i)) w->ShowWindow(SW_HIDE);
    if (!restoring && panel) panel->DisablePanel();
    if (G_pControlWnd) G_pControlWnd->RefreshMenuState(m_Link, m_ModuleID, 0);
    // 2. The layout save area, then the whole input over the whole output.
    for (int i = 0; i < kRouterImages; ++i) {
        timage& im = m.B_Image[0][i];
        // Must precede SetFullOutputRates; after it the saved rates would be the layout's own
        // rather than those to go back to.
        TakeSnapshotLeavingCrop(m_Link, m_ModuleID, 0, i);
        SetFullOutputRates(im);
        W_ImageWnd* w = Window(i);
        if (w) w->m_ismoveimage = 0;
        if (!restoring) {
            if (w) w->SendLabelSettings();
            net.PLOX_Open_Close_Image(m_ModuleID, i, 0);
        }
        if (w) w->ShowWindow(SW_HIDE);
    }
    // 3.
    if (G_pControlWnd) StoreSeries(*G_pControlWnd, m_Link, m_ModuleID);
    // 4.
    CScrollBar* bar = Control<CScrollBar>(IDC_FADE);
    // The range goes in before the position, since a scroll bar holds its position within its
    // range.
    bar->SetScrollRange(0, kFadeTop);
    // A stored level is clamped to the bar. A new routing starts at kFadeTop, the level the other
    // methods also use when the top image is 0 or 1.
    ShowFade(fadeFromRecord ? std::clamp<int>(m.I_FadeLevel, 0, kFadeTop) : kFadeTop);
    // 5. and 6.
    TakeRouting(restoring);
    if (!restoring) {
        // Images 0 and 2 can be fixed here because TakeRouting gives just that pair when restoring
        // is false.
        net.PLOX_Mcto_VGASelectSource(m_ModuleID, 0, m_TopSource);
        net.PLOX_Mcto_VGASelectSource(m_ModuleID, 2, m_BottomSource);
        for (int i : {0, 2})
            if (W_ImageWnd* w = Window(i)) w->SendPLOXAdjustment();
    }
    // 7. and 8.
    for (int i = 0; i < kRouterImages; ++i) {
        W_ImageWnd* w = Window(i);
        if (w) w->ApplyGeometry(m_Link, m_ModuleID, i, 1, 0, 0);
        const bool open = m.B_Image[0][i].I_IsOpen == 1;
        if (!restoring) {
            // Every image is closed before the routed ones are opened, so an image that was
            // already open goes through both commands. With the first routing, 0 and 2 get 0 then
            // 1, while 1 and 3 get 0 alone.
            net.PLOX_Open_Close_Image(m_ModuleID, i, 0);
            if (open) net.PLOX_Open_Close_Image(m_ModuleID, i, 1);
        }
        // Without the thick frame a window cannot be resized by dragging its edges while the
        // layout holds it.
        if (w) w->ModifyStyle(WS_THICKFRAME, 0);
    }
    for (int i = 0; i < kRouterImages; ++i) {
        W_ImageWnd* w = Window(i);
        if (!w) continue;
        if (m.B_Image[0][i].I_IsOpen == 1) {
            if (!restoring) w->ShowWindow(SW_SHOW);
            w->Redraw();
            w->UpdateWindow();
            w->Invalidate(TRUE);
        } else {
            w->ShowWindow(SW_HIDE);
        }
    }
    // 9. and 10.
    Relabel();
    // InitRouterLayout can run this on a panel already in use, so old checks are cleared before
    // the two current sources are marked.
    for (UINT id = IDC_SOURCE_FIRST; id <= IDC_SOURCE_LAST; ++id)
        CheckDlgButton(int(id), BST_UNCHECKED);
    Control<CButton>(IDC_SWAP)->SetBitmap(G_LayoutBitmapA.get());
    ShowSwatches();
    CheckDlgButton(int(IDC_SOURCE_FIRST) + m_TopSource, BST_CHECKED);
    CheckDlgButton(int(IDC_SOURCE_FIRST) + m_BottomSource, BST_CHECKED);
    // 11. and 12.; at start-up the labels stay as the module has them.
    W_ImageWnd* top = Window(m_TopImage);
    W_ImageWnd* bottom = Window(m_BottomImage);
    // The window comes to the front in both cases, but the device is told to raise the image just
    // for a new routing.
    if (top) {
        top->BringWindowToTop();
        top->UpdateWindow();
    }
    if (!restoring) {
        Raise(m_TopImage);
        if (bottom) bottom->SendLabelSettings();
        if (top) top->RefreshLabelPlacement(0);
    }
    // 13. to 15.
    EnableDlgItem(IDC_FADE, TRUE);
    for (int i = 0; i < kRouterImages; ++i)
        if (W_ImageWnd* w = Window(i); w && !restoring && m.B_Image[0][i].I_IsOpen == 1)
            w->ShowWindow(SW_SHOW);
    // Opens the images together once geometry, sources and stacking are in place.
    if (!restoring) net.PLOX_OpenCloseAllImage(m_ModuleID, 1);
    if (panel) panel->RefreshPanel();
    // No reopening is carried over into the next click on a source box.
    m_ReopenPending = 0;
}

BOOL D_VGARouter::OnInitDialog() {
    CDialog::OnInitDialog();
    const bool restoring = Restoring();
    // The same flag serves twice: at start-up both the routing and the fade level come from the
    // record, otherwise both start fresh.
    Initialise(restoring, restoring);
    return TRUE;
}

// Puts an existing panel back to the first routing. It passes false even during start-up, so the
// commands are sent.
void D_VGARouter::InitRouterLayout() {
    Initialise(false, false);
}
