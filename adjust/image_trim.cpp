// The Image Trim dialog: its message map, the opening and the choice of the image.
#include "adjust/image_trim.h"

#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/output_mode_rules.h"
#include "controlwnd/shared_bitmaps.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "platform/ddx.h"
#include "platform/input.h"

namespace {

constexpr UINT kBusyCursor = 186;
constexpr int kButtons = 4;
// The swatches of Image1 to Image4: red, lime, blue, yellow.
constexpr int kFaces[kButtons] = {0, 8, 2, 9};

} // namespace

// Both indices are clamped here, once, so that Module and Window can use them without checks.
// Links start at 1, so a global link of 0 becomes 1.
D_ImageTrim::D_ImageTrim(CWnd* parent)
    : CDialog(IDD, parent), m_Link(std::clamp(G_V.G_nCom, 1, kLinkSlots - 1)),
      m_ID(std::clamp(G_V.G_nID, 0, kModuleIDs - 1)) {}

// The map is built on the first call, then shared by all instances, and it chains to the base map.
// The image buttons are not listed, because OnCmdMsg picks them out by id range.
const MessageMap* D_ImageTrim::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_HSCROLL, &D_ImageTrim::OnHScroll>(),
                                    OnCommand<&D_ImageTrim::OnDefault>(IDC_DEFAULT),
                                }};
    return &map;
}

void D_ImageTrim::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TOP, m_Top);
    DDX_Control(pDX, IDC_BOTTOM, m_Bottom);
    DDX_Control(pDX, IDC_LEFT, m_Left);
    DDX_Control(pDX, IDC_RIGHT, m_Right);
}

tmodule& D_ImageTrim::Module() const {
    return G_Module[m_Link][m_ID];
}

// Null for an index out of range or a slot without a window; callers test for it. The dialog works
// on output 0 throughout.
W_ImageWnd* D_ImageTrim::Window(int i) const {
    return i >= 0 && i < kImagesPerOutput ? G_pImageWnd[m_Link][m_ID][0][i] : nullptr;
}

int D_ImageTrim::ImageCount() const {
    return std::clamp<int>(Module().B_ImageCount[0], 0, kImagesPerOutput);
}

// One image marked I_ToBack is enough to keep the dialog from restacking any pair.
bool D_ImageTrim::ToBack() const {
    for (int i = 0; i < ImageCount(); ++i)
        if (Module().B_Image[0][i].I_ToBack == 1) return true;
    return false;
}

int D_ImageTrim::ModeCode() const {
    return OutputModeCodeOf(Module(), 0);
}

// Turns the image's crop goal rates into a rectangle for the current output size. Unlike Window,
// it does not check i.
RECT D_ImageTrim::WindowRect(int i) const {
    const tmodule& m = Module();
    const timage& im = m.B_Image[0][i];
    RECT r{};
    ModuleRateToRect(m_Link, m_ID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &r);
    return r;
}

// The label of image i sent at its window as if no router layout were on.
void D_ImageTrim::SendRouterLabel(int i) {
    tmodule& m = Module();
    // Must be off while WindowRect and SendLabel run. Afterwards it is set to 1 regardless of its
    // earlier value, so callers check first that the router layout is on.
    m.I_IsVgaRouterLayout() = 0;
    if (W_ImageWnd* w = Window(i)) w->SendLabel(WindowRect(i));
    m.I_IsVgaRouterLayout() = 1;
}

// Image s over its partner on the canvas and in the pair series; only s is raised on the module.
void D_ImageTrim::RaisePair(int s) {
    tmodule& m = Module();
    // Flipping the lowest bit gives the other half of the pair: 0 and 1, or 2 and 3. The partner
    // is raised first so that s ends on top.
    const int p = s ^ 1;
    if (W_ImageWnd* w = Window(p)) {
        w->BringWindowToTop();
        w->Redraw();
    }
    if (W_ImageWnd* w = Window(s)) w->BringWindowToTop();
    // For s = 2, B_WndSeries_Slave2 becomes {3, 2} and B_SlaveSeries {0, 1}. Nothing is sent from
    // here; the callers send ZOL_BringToTop themselves.
    int* series = s < 2 ? m.B_WndSeries_Slave1 : m.B_WndSeries_Slave2;
    series[0] = p, series[1] = s;
    m.B_SlaveSeries[0] = s < 2 ? 1 : 0;
    m.B_SlaveSeries[1] = s < 2 ? 0 : 1;
}

void D_ImageTrim::SelectInLayoutWindow() {
    if (G_ProductMode == 2 || G_ProductMode == 3 || !G_pControlWnd) return;
    if (W_ModuleLayoutWnd* w = G_pControlWnd->m_pModuleLayoutWnd) w->SelectModule(m_Link, m_ID);
}

// Copies the selected image's stored trims into the bars and boxes. Setting a bar's position from
// code raises no WM_HSCROLL, so loading neither marks a change nor sends a trim.
void D_ImageTrim::LoadBars() {
    const timage& im = Module().B_Image[0][m_Selected];
    const std::pair<CScrollBar*, std::pair<int, int>> rows[4] = {
        {&m_Top, {im.TrimTop(), IDC_TOP_BOX}},
        {&m_Bottom, {im.TrimBottom(), IDC_BOTTOM_BOX}},
        {&m_Left, {im.TrimLeft(), IDC_LEFT_BOX}},
        {&m_Right, {im.TrimRight(), IDC_RIGHT_BOX}}};
    for (const auto& [bar, value] : rows) {
        bar->SetScrollPos(value.first);
        SetDlgItemText(value.second, std::to_string(value.first));
    }
}

BOOL D_ImageTrim::OnInitDialog() {
    // LoadBars below uses the bar members that DoDataExchange ties to their controls, so the base
    // initialisation goes first.
    CDialog::OnInitDialog();
    tmodule& m = Module();
    const int count = ImageCount();
    // 1. and 2.
    SetCursor(LoadAppCursor(kBusyCursor));
    // Starts as having no image; the first open one found below clears the flag.
    m_NoImage = 1, m_Changed = 0;
    const bool marcato = (m.I_Style & 0x7F) == 11;
    for (int b = 0; b < kButtons; ++b) {
        int face = kFaces[b];
        // In family 11 the buttons of images 0 and 2 take their bitmap from the VGA input, clamped
        // to 0 to 9 to stay within the faces used here.
        if (marcato && b % 2 == 0) face = std::clamp(m.B_Image[0][b].I_VgaInput, 0, 9);
        if (CButton* button = FindControl<CButton>(int(IDC_IMAGE1) + b))
            button->SetBitmap(G_ImageButtonBitmaps[face].get());
    }
    // 3.
    m_SavedTrim.assign(size_t(count), {});
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            m_SavedTrim[size_t(i)][size_t(k)] = m.B_Image[0][i].I_Trim[k];
    // 4. The layout's own image when the full-screen layout shows one of these.
    const int full = m.I_FullScreenLayoutImage;
    for (int i = 0; i < kButtons; ++i) {
        if (i >= count || !m.B_Image[0][i].I_IsOpen) {
            EnableDlgItem(int(IDC_IMAGE1) + i, FALSE);
            continue;
        }
        // The loop goes on after the first open image only to disable the buttons of closed ones.
        if (!m_NoImage) continue;
        m_NoImage = 0;
        // With image 0 open first, four images and the full-screen layout on image 2, the choice
        // is 2. A layout image outside the buttons or the count falls back to the first open
        // image.
        m_Selected =
            m.I_IsFullScreenLayout() == 1 && full >= 0 && full < std::min(count, kButtons) ? full : i;
        CheckDlgButton(int(IDC_IMAGE1) + m_Selected, BST_CHECKED);
    }
    // 5. and 6.
    const bool toBack = ToBack();
    // Without an open image the dialog still opens, but with its controls disabled and no bar
    // ranges set. The handlers test m_NoImage for this state.
    if (m_NoImage) {
        for (int id : {IDC_TOP, IDC_BOTTOM, IDC_LEFT, IDC_RIGHT, IDC_TOP_BOX, IDC_BOTTOM_BOX, IDC_LEFT_BOX,
                       IDC_RIGHT_BOX})
            EnableDlgItem(id, FALSE);
        SelectInLayoutWindow();
        return TRUE;
    }
    // 7.
    m_Top.SetScrollRange(0, kLinesMost);
    m_Bottom.SetScrollRange(0, kLinesMost);
    m_Left.SetScrollRange(0, kPixelsMost);
    m_Right.SetScrollRange(0, kPixelsMost);
    LoadBars();
    // 8. to 10.
    if (m.I_IsVgaRouterLayout() == 1) {
        SendRouterLabel(m_Selected);
        // Kept because SelectImage overwrites the level; Close puts it back.
        m_SavedFadeLevel = m.I_FadeLevel;
    }
    if (m.I_IsFullScreenLayout() == 1) m.I_FullScreenLayoutImage = m_Selected;
    // The selected image already got its label from SendRouterLabel, so only the others are sent
    // here.
    if (m.I_IsVgaRouterLayout() == 1)
        for (int i = 0; i < count; ++i)
            if (W_ImageWnd* w = Window(i); w && i != m_Selected) w->SendLabelSettings();
    // 11.
    if (m.I_IsFullScreenLayout() == 0 && !toBack) {
        RaisePair(m_Selected);
        if (W_ImageWnd* w = Window(m_Selected)) {
            w->UpdateWindow();
            G_ZOLNet[m_Link].ZOL_BringToTop(m_ID, ModeCode(), m_Selected, 0);
            if (m.B_Image[0][m_Selected].I_LabelDirty != 1) w->RefreshLabelPlacement(0);
            w->SendOSDText(m_Link, m_ID, m_Selected);
        }
    }
    // 12.
    SelectInLayoutWindow();
    return TRUE;
}

BOOL D_ImageTrim::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // Picks the image before the base class handles the command, and only when there is an open
    // image to work on.
    if (code == CN_COMMAND && extra == nullptr && id >= IDC_IMAGE1 && id <= IDC_IMAGE4 && !m_NoImage)
        SelectImage(id);
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

void D_ImageTrim::SelectImage(UINT id) {
    tmodule& m = Module();
    // Uses the old m_Selected, so the image being left gets its normal label settings before the
    // choice moves on.
    if (m.I_IsVgaRouterLayout() == 1 || m.I_IsFullScreenLayout() == 1)
        if (W_ImageWnd* w = Window(m_Selected)) w->SendLabelSettings();
    m_Selected = int(id - IDC_IMAGE1);
    if (m.I_IsVgaRouterLayout() == 1) SendRouterLabel(m_Selected);
    if (m.I_IsFullScreenLayout() == 1) m.I_FullScreenLayoutImage = m_Selected;
    if (!ToBack()) {
        RaisePair(m_Selected);
        const timage& im = m.B_Image[0][m_Selected];
        if (W_ImageWnd* w = Window(m_Selected)) {
            w->UpdateWindow();
            // A closed image gets no label work. An open one sends its settings when it has no
            // flags, otherwise it refreshes the placement unless the label is dirty.
            if (im.I_IsOpen) {
                if (im.I_Flags == 0)
                    w->SendLabelSettings();
                else if (im.I_LabelDirty == 0)
                    w->RefreshLabelPlacement(0);
            }
            w->SendOSDText(m_Link, m_ID, m_Selected);
        }
        G_ZOLNet[m_Link].ZOL_BringToTop(m_ID, ModeCode(), m_Selected, 0);
        // Images 0 and 1 set the level to 32, images 2 and 3 to 0.
        m.I_FadeLevel = BYTE(m_Selected < 2 ? 32 : 0);
    }
    LoadBars();
    SelectInLayoutWindow();
}
