// The VGA Router panel's actions: a source box, the swap, the fade bar and "Set Up OSD".
#include <algorithm>

#include "adjust/vga_router.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/shared_bitmaps.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "osd/router_source_osd.h"
#include "platform/input.h"
#include "platform/scroll_position.h"

namespace {

constexpr UINT kBusyCursor = 186;
constexpr int kVideoWaitMs = 300, kVgaWaitMs = 600;
constexpr int kFirstVideo = 8;

// Null without a control window, hence the test at each call.
D_Option* Panel() {
    return G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
}

} // namespace

// One range test replaces ten map entries: the offset from the first ID is the source number. The
// message still goes to the base afterwards, so the mapped buttons work as usual.
BOOL D_VGARouter::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code == CN_COMMAND && extra == nullptr && id >= IDC_SOURCE_FIRST && id <= IDC_SOURCE_LAST)
        OnSourceBox(int(id - IDC_SOURCE_FIRST));
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// Takes the image number rather than reading m_BottomImage, because OnSourceBox closes the old
// bottom image before it stores the new one.
void D_VGARouter::CloseImage(int a) {
    Module().B_Image[0][a].I_IsOpen = 0;
    if (W_ImageWnd* w = Window(a)) w->ShowWindow(SW_HIDE);
    G_ZOLNet[m_Link].PLOX_Open_Close_Image(m_ModuleID, a, 0);
}

// Opens image a; a pair's own level with the bar off, else the top image's level.
void D_VGARouter::OpenImage(int a) {
    // OnSourceBox has already stored the new routing when it calls this, and the fade bar settings
    // below depend on that.
    Module().B_Image[0][a].I_IsOpen = 1;
    if (W_ImageWnd* w = Window(a)) {
        // At start-up the window is redrawn but not shown.
        if (!Restoring()) w->ShowWindow(SW_SHOW);
        w->Redraw();
        w->UpdateWindow();
        w->Invalidate(TRUE);
    }
    G_ZOLNet[m_Link].PLOX_Open_Close_Image(m_ModuleID, a, 1);
    EnableDlgItem(IDC_FADE, !SamePair());
    // The level depends on the top image alone: kFadeTop for image 0 or 1, and 0 for image 2 or 3.
    SetFade(m_TopImage < 2 ? kFadeTop : 0, true);
}

// Changes the bottom source alone; the top one changes through OnSwap. A video source is tied to a
// fixed image, so choosing one may move the bottom image, and going back to a VGA source moves it
// off the video image again. Controls stay disabled during the waits so that a second click cannot
// start halfway through.
void D_VGARouter::OnSourceBox(int s) {
    tmodule& m = Module();
    // 1.
    SetCursor(LoadAppCursor(kBusyCursor));
    EnableControls(FALSE);
    UpdateWindow();
    if (D_Option* panel = Panel()) panel->DisablePanel();
    // 2.
    if (s == m_BottomSource || s == m_TopSource) {
        // The click may have cleared the box of a source in use, so its check is put back and the
        // routing stays as it is.
        CheckDlgButton(int(IDC_SOURCE_FIRST) + s, BST_CHECKED);
    } else {
        // 3.
        CheckDlgButton(int(IDC_SOURCE_FIRST) + m_BottomSource, BST_UNCHECKED);
        CheckDlgButton(int(IDC_SOURCE_FIRST) + s, BST_CHECKED);
        if (CStatic* bottom = FindControl<CStatic>(IDC_BOTTOM_SWATCH))
            bottom->SetBitmap(G_ImageButtonBitmaps[s].get());
        // Captures by reference, so it must run after m_BottomImage has its new value. Just the
        // low nibble of the packed sources is replaced: 0x01 with source 5 becomes 0x05, and the
        // top source stays.
        auto store = [&] {
            m.B_RouterBottomWnd() = m_BottomImage;
            m.B_RouterBottomSource() = m_BottomSource = s;
            m.B_Image[0][m_BottomImage].I_IsOpen = 1;
            m.B_Image[0][m_BottomImage].I_VgaInput = s;
            m.B_LayoutSources() = (m.B_LayoutSources() & ~0x0F) | s;
        };
        if (s >= kFirstVideo) {
            // Source 8 gives image 1 and source 9 gives image 3.
            const int wanted = 2 * s - 15;
            if (m_BottomImage != wanted) {
                // The old image is closed while m_BottomImage still names it. The flag then makes
                // the new one open after the record is stored.
                CloseImage(m_BottomImage);
                m_ReopenPending = 1;
            }
            m_BottomImage = wanted;
            store();
            if (m_ReopenPending) {
                OpenImage(m_BottomImage);
                m_ReopenPending = 0;
            }
            Wait(kVideoWaitMs);
        } else {
            // Images 1 and 3 are the video ones, so a VGA source has to leave them. It takes image
            // 2 when the top is 0, otherwise image 0. A bottom image already at 0 or 2 stays open
            // and just changes its source.
            if (m_BottomImage == 1 || m_BottomImage == 3) {
                CloseImage(m_BottomImage);
                m_ReopenPending = 1;
                m_BottomImage = m_TopImage == 0 ? 2 : 0;
            }
            store();
            // The source is chosen before a moved image is opened, so it does not open on its
            // earlier input.
            G_ZOLNet[m_Link].PLOX_Mcto_VGASelectSource(m_ModuleID, m_BottomImage, s);
            if (W_ImageWnd* w = Window(m_BottomImage)) w->SendPLOXAdjustment();
            if (m_ReopenPending) {
                OpenImage(m_BottomImage);
                m_ReopenPending = 0;
            } else {
                // OpenImage sets the fade in the other branch; an image that stayed open needs it
                // done here.
                SetFade(m_TopImage < 2 ? kFadeTop : 0, true);
                if (SamePair()) EnableDlgItem(IDC_FADE, FALSE);
            }
            Wait(kVgaWaitMs);
        }
        // Packed last because either branch may have moved the bottom image. Top 0 with bottom 3
        // gives 0x03.
        m.B_RouterImages() = m_TopImage << 4 | m_BottomImage;
    }
    // 4.
    EnableControls(TRUE);
    if (D_Option* panel = Panel()) {
        panel->RefreshPanel();
        panel->UpdateWindow();
    }
}

// Images and sources trade places together, so each image keeps its own source and neither a
// source command nor a reopening is needed. Images 0x02 with sources 0x01 become 0x20 and 0x10.
// Just stacking, labels and fade level change.
void D_VGARouter::OnSwap() {
    tmodule& m = Module();
    // 1.
    SetCursor(LoadAppCursor(kBusyCursor));
    EnableControls(FALSE);
    if (D_Option* panel = Panel()) panel->DisablePanel();
    m_ReopenPending = 0;
    // 2. and 3.
    std::swap(m_TopImage, m_BottomImage);
    std::swap(m_TopSource, m_BottomSource);
    m.B_RouterTopSource() = m_TopSource;
    m.B_RouterBottomSource() = m_BottomSource;
    m.B_Image[0][m_TopImage].I_VgaInput = m_TopSource;
    m.B_Image[0][m_BottomImage].I_VgaInput = m_BottomSource;
    m.B_LayoutSources() = m_TopSource << 4 | m_BottomSource;
    m.I_VgaRouterLayoutImage = m_TopImage;
    m.B_RouterImages() = m_TopImage << 4 | m_BottomImage;
    m.B_RouterBottomWnd() = m_BottomImage;
    // 4.
    if (W_ImageWnd* bottom = Window(m_BottomImage)) bottom->SendLabelSettings();
    W_ImageWnd* top = Window(m_TopImage);
    // This orders the Windows windows; Raise further down does the same for the images on the
    // device.
    if (top) top->BringWindowToTop();
    // 5. The level follows the raise below; the library sends it.
    if (SamePair())
        EnableDlgItem(IDC_FADE, FALSE);
    else
        ShowFade(m_TopImage > 1 ? 0 : kFadeTop);
    // 6. to 8.
    Raise(m_TopImage);
    ShowSwatches();
    if (top) {
        top->Redraw();
        top->RefreshLabelPlacement(0);
    }
    // 9.
    EnableControls(TRUE);
    if (D_Option* panel = Panel()) panel->RefreshPanel();
}

void D_VGARouter::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    // Other scroll bars in the dialog, and messages without a bar, are ignored.
    if (!bar || bar->GetDlgCtrlID() != int(IDC_FADE)) return;
    const int current = bar->GetScrollPos();
    const bool moves = code == SB_LINELEFT || code == SB_LINERIGHT || code == SB_PAGELEFT ||
                       code == SB_PAGERIGHT || code == SB_THUMBPOSITION || code == SB_THUMBTRACK;
    // Codes that do not move the bar, such as SB_ENDSCROLL, keep the current position.
    const int level = moves ? ScrollPosition(code, int(pos), current, 1, 5, 0, kFadeTop) : current;
    bar->SetScrollPos(level);
    // Dragging reports the same position repeatedly and once more on release. Those repeats end
    // here, so a command goes out just when the level changes.
    if (level == m_FadeLevel) return;
    SetFade(level, true);
    Default();
}

void D_VGARouter::OnSetUpOSD() {
    if (D_Option* panel = Panel()) panel->DisablePanel();
    {
        // The inner scope destroys the dialog before the labels are refreshed.
        D_RouterSourceOSD dialog(this, m_TopSource);
        dialog.DoModal();
    }
    if (W_ImageWnd* top = Window(m_TopImage)) {
        top->RefreshLabelPlacement(0);
        top->Invalidate(TRUE);
    }
    // The box captions come from the OSD lines, so they are built again after the dialog closes.
    Relabel();
    if (D_Option* panel = Panel()) panel->RefreshPanel();
}

// Sets the bar by the same rule as the swap and sends nothing. When both images belong to one pair
// the bar is disabled and the level shown stays.
void D_VGARouter::ResetFader() {
    if (SamePair()) {
        EnableDlgItem(IDC_FADE, FALSE);
        return;
    }
    ShowFade(m_TopImage > 1 ? 0 : kFadeTop);
}
