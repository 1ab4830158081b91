// The crop size dialog: its controls, its opening and the lock-aspect step.
#include "output/setting_crop_size.h"

#include <algorithm>
#include <utility>

#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/c_number_text.h"
#include "platform/ddx.h"
#include "platform/image_list.h"
#include "startup/startup_state.h"

namespace {

// Opens the crop size dialog: it takes link, module and output from the global selection, then
// lets one of three setups fill the controls according to the mode and product mode. The clamped
// indices must be in place first, because Module() and Image() index the table with them. In crop
// mode the edges are pixels of the output size W by H, and the sliders, edits, Value and Size
// share one edge index. The setups also record the opening values that Cancel returns to.
constexpr BYTE kLockAspectBit = 0x80;
constexpr int kTickFrequency = 40;
constexpr UINT kEditLimit = 6;
constexpr UINT kIconLeft = 490, kIconRight = 491, kIconUp = 492, kIconDown = 493;

// Cuts toward zero; callers that want rounding add 0.5 first.
int Trunc(double v) {
    return static_cast<int>(v);
}

} // namespace

D_SettingCropSize::D_SettingCropSize(CWnd* parent, int window, BYTE mode, BYTE group)
    : CDialog(IDD, parent), m_nWindow(window), m_nMode(mode), m_bGroup(group) {}

void D_SettingCropSize::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Both lists must stay in the order L, T, R, B, since the same index picks the edge in Value.
    const UINT sliders[4] = {IDC_SLIDER_L, IDC_SLIDER_T, IDC_SLIDER_R, IDC_SLIDER_B};
    const UINT edits[4] = {IDC_EDIT_L, IDC_EDIT_T, IDC_EDIT_R, IDC_EDIT_B};
    for (int e = 0; e < 4; ++e) {
        DDX_Control(pDX, sliders[e], m_Slider[e]);
        DDX_Control(pDX, edits[e], m_Edit[e]);
    }
}

tmodule& D_SettingCropSize::Module() const {
    return G_Module[m_nLink][m_nID];
}

timage& D_SettingCropSize::Image() const {
    return Module().B_Image[m_nOutput][m_nWindow];
}

// Returns a reference, so callers can loop over the edges and write the member fields through it.
double& D_SettingCropSize::Value(Edge edge) {
    double* values[4] = {&m_dLeft, &m_dTop, &m_dRight, &m_dBottom};
    return *values[edge];
}

int D_SettingCropSize::Size(Edge edge) const {
    return edge == kLeft || edge == kRight ? W : H;
}

BOOL D_SettingCropSize::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nLink = std::clamp(G_V.G_nCom, 0, kLinkSlots - 1);
    m_nID = std::clamp(G_V.G_nID, 0, kModuleIDs - 1);
    m_nOutput = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    // Within the output's images (and the eight slots).
    const int images = std::clamp<int>(Module().B_ImageCount[m_nOutput], 1, kImagesPerOutput);
    // The window index is clamped only now, when the output's image count is known. With 3 images
    // a request for 5 opens window 2, and a count of 0 is treated as 1.
    m_nWindow = std::clamp(m_nWindow, 0, images - 1);
    m_nHStep = m_nVStep = 1;
    for (auto [id, icon] : {std::pair{IDC_L_MINUS, kIconLeft},
                            {IDC_R_MINUS, kIconLeft},
                            {IDC_L_PLUS, kIconRight},
                            {IDC_R_PLUS, kIconRight},
                            {IDC_T_MINUS, kIconUp},
                            {IDC_B_MINUS, kIconUp},
                            {IDC_T_PLUS, kIconDown},
                            {IDC_B_PLUS, kIconDown}})
        Control<CButton>(id)->SetIcon(LoadIcon(icon));
    // Greyed for all modes here; only InitBrennicMode enables it again.
    EnableDlgItem(IDC_DEFAULT, FALSE);
    m_bTracking = 0;
    // Mode 0 is split by product mode: 0 to 2 come here, 3 goes to the last branch, which has no
    // lock-aspect step.
    if (m_nMode == 0 && G_ProductMode != 3) {
        InitCropMode();
        LockAspectStep();
    } else if (m_nMode == 1) {
        InitSafeMode();
        LockAspectStep();
    } else if (BrennicMode()) {
        InitBrennicMode();
    }
    m_bChanged = 0;
    // Set last, because OnEnable and OnMarkers return while it is 0 and so cannot send during
    // setup.
    m_bReady = 1;
    return TRUE;
}

// Crop mode of product modes 0 to 2: the crop in source pixels, the window's whole-source frame, the
// smallest crop and the steps.
void D_SettingCropSize::InitCropMode() {
    const tmodule& m = Module();
    const timage& im = Image();
    for (const int id : {IDC_ENABLE, IDC_MARKERS}) {
        GetDlgItem(id)->ShowWindow(SW_HIDE);
        EnableDlgItem(id, FALSE);
    }
    GetDlgItem(IDC_FRAME)->ShowWindow(SW_HIDE);
    // At least 1, because both sizes are divisors when edges are turned into rates.
    W = std::max(1, m.B_OutputSize[m_nOutput].width);
    H = std::max(1, m.B_OutputSize[m_nOutput].height);
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               W, H, &m_rcWindow);
    // Rates become whole pixels: 0.3333 of W 1920 is 639.936, plus 0.5 and cut gives 640.
    m_dLeft = Trunc(W * im.I_CropSourceLeftRate + 0.5);
    m_dTop = Trunc(H * im.I_CropSourceTopRate + 0.5);
    m_dRight = Trunc(W * im.I_CropSourceRightRate + 0.5);
    m_dBottom = Trunc(H * im.I_CropSourceBottomRate + 0.5);
    // The window's rates are kept as stored, so Cancel can put them back without a trip through
    // pixels.
    m_OrgGoalRate[0] = im.I_CropGoalLeftRate;
    m_OrgGoalRate[1] = im.I_CropGoalTopRate;
    m_OrgGoalRate[2] = im.I_CropGoalRightRate;
    m_OrgGoalRate[3] = im.I_CropGoalBottomRate;
    // Runs before the opening edges are copied, so Cancel goes back to the repaired pair.
    RepairZeroSize(&m_dLeft, &m_dRight, W);
    RepairZeroSize(&m_dTop, &m_dBottom, H);
    m_dOrgLeft = m_dLeft;
    m_dOrgTop = m_dTop;
    m_dOrgRight = m_dRight;
    m_dOrgBottom = m_dBottom;
    // Taken once from the opening window and crop. ApplyCrop multiplies an edge's rate by this
    // width and adds the left to find the window's edge, so the frame is measured in parts of the
    // output.
    const SourceFrame source = WholeSourceFrame(m_rcWindow, m_dLeft, m_dTop, m_dRight, m_dBottom, W, H);
    m_dSrcLeft = source.left;
    m_dSrcTop = source.top;
    m_dSrcWidth = source.width;
    m_dSrcHeight = source.height;

    const int w = m_rcWindow.right - m_rcWindow.left, h = m_rcWindow.bottom - m_rcWindow.top;
    CropMinimumInputs in;
    in.type17 = m.I_Style == 17;
    in.productMode = G_ProductMode;
    in.border = im.I_Border;
    in.labelLine = m.LabelMode() == 1;
    in.labelOn = im.I_Flags & 1;
    in.labelSize = im.I_LabelSize;
    in.lockAspect = im.I_AspectMode & kLockAspectBit;
    in.aspectX = im.I_AspectX;
    in.aspectY = im.I_AspectY;
    in.W = W;
    in.H = H;
    in.w = w;
    in.h = h;
    const CropSize minimum = CropMinimumSize(in);
    m_nMinWidth = minimum.width;
    m_nMinHeight = minimum.height;

    m_nHStep = CropHorizontalStep(W, w);
    m_nVStep = 1;
    // Product mode 2 replaces both steps. This has to precede the loop, which hands the steps to
    // the sliders.
    if (G_ProductMode == 2) m_nHStep = m_nVStep = ProductMode2Step(G_GUI_DisplayNx);
    for (const Edge e : {kLeft, kTop, kRight, kBottom}) {
        CSliderCtrl& s = m_Slider[e];
        const bool horizontal = e == kLeft || e == kRight;
        s.SetRange(0, Size(e), TRUE);
        s.SetPageSize(horizontal ? m_nHStep : m_nVStep);
        s.SetLineSize(horizontal ? m_nHStep : m_nVStep);
        s.SetTicFreq(kTickFrequency);
        m_Edit[e].SetLimitText(kEditLimit);
    }
    ShowValues();
    // Cleared after ShowValues, because setting an edit's text raises EN_CHANGE. With neither flag
    // set ApplyCrop uses the edges as they stand.
    m_bFromSlider = m_bFromEdit = 0;
}

// The slider stands in pixels and the edit shows percent: edge 480 with W 1920 gives position 480
// and the text 25.00.
void D_SettingCropSize::ShowValue(Edge edge) {
    m_Slider[edge].SetPos(Trunc(Value(edge)));
    m_Edit[edge].SetWindowText(CFormat("%.2f", Value(edge) / Size(edge) * 100));
}

void D_SettingCropSize::ShowValues() {
    for (const Edge e : {kLeft, kTop, kRight, kBottom})
        ShowValue(e);
}

// With the aspect ratio locked, T and B follow L and R: their controls are disabled.
void D_SettingCropSize::LockAspectStep() {
    const timage& im = Image();
    // Runs after the mode's own setup, so its title replaces the one set there and T and B stay
    // disabled even if the setup left them usable.
    if (!(im.I_AspectMode & kLockAspectBit)) return;
    SetWindowText(CFormat("Setting Crop size (Lock Aspect Ratio %d:%d)", im.I_AspectX, im.I_AspectY));
    for (const int id : {IDC_SLIDER_T, IDC_SLIDER_B, IDC_EDIT_T, IDC_EDIT_B, IDC_T_MINUS, IDC_T_PLUS,
                         IDC_B_MINUS, IDC_B_PLUS})
        EnableDlgItem(id, FALSE);
}
