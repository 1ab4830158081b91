// The fader dialog: the speed slider, the level bar, the slaves' top images and the stacking that OK
// and Cancel leave.
#include "output/fader_control.h"

#include <algorithm>

#include "controlwnd/output_mode_rules.h"
#include "controlwnd/shared_bitmaps.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_panel_fields.h"
#include "moduledb/tables/module_table.h"
#include "output/module_layout_selection.h"
#include "platform/c_number_text.h"
#include "platform/ddx.h"
#include "platform/scroll_position.h"

namespace {

constexpr int kLine = 1, kPage = 5, kImages = 4;
constexpr int kDefaultSpeed = 5;
// Swatch resources of the four radios: red, lime green, blue, yellow.
constexpr UINT kSwatches[kImages] = {229, 237, 231, 238};

// The level that goes with a top image: 32 for the first slave's images, 0 for the second's.
int LevelOf(int top) {
    return top < 2 ? D_FaderControl::kMaxLevel : 0;
}

// The bitmap table starts at resource 229, so resource 237 is entry 8. A resource below 229 must
// not be passed.
const CBitmap* Swatch(UINT resource) {
    return G_ImageButtonBitmaps[resource - 229].get();
}

// An image number outside 0 to 3 gives null, so callers can pass the stored top image unchecked
// and just test the window.
W_ImageWnd* Window(int link, int id, int image) {
    return image >= 0 && image < kImages ? G_pImageWnd[link][id][0][image] : nullptr;
}

} // namespace

D_FaderControl::D_FaderControl(CWnd* parent) : CDialog(IDD, parent) {}

tmodule& D_FaderControl::Module() const {
    return G_Module[m_nLink][m_nID];
}

void D_FaderControl::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LEVEL_BAR, m_LevelBar);
    DDX_Control(pDX, IDC_LEVEL_TEXT, m_LevelText);
    DDX_Control(pDX, IDC_SPEED_TEXT, m_SpeedText);
    DDX_Control(pDX, IDC_SPEED, m_Speed);
}

const MessageMap* D_FaderControl::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_FaderControl::OnHScroll>(),
                                }};
    return &map;
}

BOOL D_FaderControl::OnInitDialog() {
    CDialog::OnInitDialog();
    // Must come before the first Module() call, which indexes the table with both values.
    m_nLink = std::clamp(G_V.G_nCom, 0, kLinkSlots - 1);
    m_nID = std::clamp(G_V.G_nID, 0, kModuleIDs - 1);
    tmodule& m = Module();
    // 2.
    m_Speed.SetRange(1, 10, TRUE);
    m_Speed.SetPageSize(1);
    // A stored time out of range is replaced in the module's table itself, not only on the slider.
    if (m.B_FadeTime < 0 || m.B_FadeTime > 10) m.B_FadeTime = kDefaultSpeed;
    m_Speed.SetPos(m.B_FadeTime);
    m_SpeedText.SetWindowText(CFormat("%d", m.B_FadeTime));
    // Taken after the repair above, so OnCancel can't bring an out-of-range time back.
    m_OpeningSpeed = m.B_FadeTime;
    // 3. Family 11 shows images 0 and 2 in their frame colours (0-7).
    const bool vga = (m.I_Style & 0x7F) == 11;
    for (int i = 0; i < kImages; ++i) {
        UINT swatch = kSwatches[i];
        const int colour = G_ModulePanelFields[m_nLink][m_nID].I_ColorIndex[0][i];
        // Frame colours 0 to 7 are the resources 229 to 236: colour 3 gives 232. Images 1 and 3
        // keep their fixed swatches.
        if (vga && i % 2 == 0 && colour >= 0 && colour < 8) swatch = 229 + UINT(colour);
        if (const CBitmap* b = Swatch(swatch)) Control<CButton>(int(IDC_IMAGE1) + i)->SetBitmap(b);
    }
    // 4.
    m_LevelBar.SetScrollRange(0, kMaxLevel, TRUE);
    // The text below is read back from the bar, so it shows the position the bar accepted.
    m_LevelBar.SetScrollPos(m.I_FadeLevel, TRUE);
    m_Level = m.I_FadeLevel;
    m_LevelText.SetWindowText(CFormat("%d", m_LevelBar.GetScrollPos()));
    // 5.
    const auto open = [&](int i) { return m.B_Image[0][i].I_IsOpen != 0; };
    // A closed image can't be chosen. Of the open ones, those at index 1 of either slave's layer
    // list, its top place, are shown as checked.
    for (int i = 0; i < kImages; ++i) {
        if (!open(i))
            EnableDlgItem(int(IDC_IMAGE1) + i, FALSE);
        else if (i == m.B_WndSeries_Slave1[1] || i == m.B_WndSeries_Slave2[1])
            CheckDlgButton(int(IDC_IMAGE1) + i, BST_CHECKED);
    }
    // 6.
    const bool layout = m.I_IsFullScreenLayout() != 0;
    if (!layout)
        for (int i = 0; i < kImages; ++i)
            EnableDlgItem(int(IDC_IMAGE1) + i, FALSE);
    // A fade runs between the two slaves, so the level is usable only if images 0 and 1 have an
    // open one between them and 2 and 3 have one too.
    if (!layout || (!open(0) && !open(1)) || (!open(2) && !open(3))) {
        m_LevelText.EnableWindow(FALSE);
        m_LevelBar.EnableWindow(FALSE);
    }
    // 7.
    SelectInModuleLayout(m_nLink, m_nID);
    return TRUE;
}

// Keeps the member, the module's table and the text in step. The bar is not moved here; both
// callers set it first.
void D_FaderControl::ShowLevel(int level) {
    m_Level = level;
    Module().I_FadeLevel = BYTE(level);
    m_LevelText.SetWindowText(CFormat("%d", level));
}

void D_FaderControl::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar) return;
    tmodule& m = Module();
    if (bar->GetSafeHwnd() == m_LevelBar.GetSafeHwnd()) {
        const int p = ScrollPosition(code, int(pos), m_LevelBar.GetScrollPos(), kLine, kPage, 0, kMaxLevel);
        m_LevelBar.SetScrollPos(p, TRUE);
        // Scrolling sends several messages for one position; this keeps the repeats from reaching
        // the module.
        if (p == m_Level) return;
        ShowLevel(p);
        G_ZOLNet[m_nLink].PLOX_Ali_FadeLevel(m_nID, static_cast<char>(p));
    } else if (bar->GetSafeHwnd() == m_Speed.GetSafeHwnd()) {
        // The slider has already moved by itself, so its position is read from the control and the
        // message's pos is ignored.
        const int speed = m_Speed.GetPos();
        if (speed == m.B_FadeTime) return;
        m_Speed.SetPos(speed);
        m_SpeedText.SetWindowText(CFormat("%d", speed));
        m.B_FadeTime = speed;
        // A new speed takes effect at once and not on OK, which is why OnCancel has to send the
        // old one.
        G_ZOLNet[m_nLink].PLOX_Ali_FadeTime(m_nID, speed);
    }
}

BOOL D_FaderControl::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // The four image buttons need consecutive IDs, as the image number is the distance from the
    // first.
    if (code == CN_COMMAND && extra == nullptr && id >= IDC_IMAGE1 && id < IDC_IMAGE1 + kImages)
        OnImage(int(id - IDC_IMAGE1));
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// A slave's top image: its layer lists, the window raised on the canvas and the device, the level
// the raise carries.
void D_FaderControl::OnImage(int image) {
    tmodule& m = Module();
    // 1.
    if (image < 2) {
        // Index 1 is the top place and index 0 the one below: image 0 gives the list 1, 0.
        m.B_WndSeries_Slave1[0] = 1 - image, m.B_WndSeries_Slave1[1] = image;
        m.B_SlaveSeries[0] = 1, m.B_SlaveSeries[1] = 0;
    } else {
        // The same for images 2 and 3, which add up to 5: image 3 gives the list 2, 3.
        m.B_WndSeries_Slave2[0] = 5 - image, m.B_WndSeries_Slave2[1] = image;
        m.B_SlaveSeries[0] = 0, m.B_SlaveSeries[1] = 1;
    }
    // 2, 3.
    if (W_ImageWnd* previous = Window(m_nLink, m_nID, m.I_FullScreenLayoutImage))
        previous->SendLabelSettings();
    // Must follow the lines above, which still need the old number to find the window that was on
    // top.
    m.I_FullScreenLayoutImage = image;
    // 4-6.
    W_ImageWnd* w = Window(m_nLink, m_nID, image);
    if (w) {
        w->BringWindowToTop();
        w->UpdateWindow();
    }
    // The module is told even when the image has no window on the canvas.
    G_ZOLNet[m_nLink].ZOL_BringToTop(m_nID, OutputModeCodeOf(m, 0), image, 0);
    if (w) {
        w->RefreshLabelPlacement(0);
        w->Invalidate(TRUE);
        w->Redraw();
    }
    // 7.
    m_LevelBar.SetScrollPos(LevelOf(image), TRUE);
    // Images 0 and 1 put the level at 32, images 2 and 3 at 0. Unlike OnHScroll, this sends no
    // level command of its own.
    ShowLevel(LevelOf(image));
    // 8.
    SelectInModuleLayout(m_nLink, m_nID);
}

// Shared by OK and Cancel: raises the stored top image again on the canvas and the module, then
// sets the level that belongs to it. Outside the full-screen layout nothing is changed.
void D_FaderControl::SettleStacking() {
    tmodule& m = Module();
    if (m.I_IsFullScreenLayout() != 1) return;
    const int top = m.I_FullScreenLayoutImage;
    if (top != kNoTopImage) {
        if (W_ImageWnd* w = Window(m_nLink, m_nID, top)) w->BringWindowToTop();
        G_ZOLNet[m_nLink].ZOL_BringToTop(m_nID, OutputModeCodeOf(m, 0), top, 0);
    }
    // A level left between the ends is not kept: 20 with image 0 on top is stored as 32.
    m.I_FadeLevel = BYTE(LevelOf(top));
}

void D_FaderControl::OnOK() {
    SettleStacking();
    CDialog::OnOK();
}

// The opening speed back; the level and the slaves stay as they were left.
void D_FaderControl::OnCancel() {
    // Table and module both need the old speed, because OnHScroll changed both while the slider
    // moved.
    Module().B_FadeTime = m_OpeningSpeed;
    G_ZOLNet[m_nLink].PLOX_Ali_FadeTime(m_nID, m_OpeningSpeed);
    SettleStacking();
    CDialog::OnCancel();
}
