// The Special Screen Layout panel: the split geometry, the message map, the first initialisation
// with its start-up form, and the re-initialisation.
#include "adjust/split_screen_panel.h"

#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/shared_bitmaps.h"
#include "imagewnd/image_wnd.h"
#include "layout/layout_snapshot.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

namespace {

// Keeps a two-part split of output 0: images 0 and 1 compete for the first part, 2 and 3 for the
// second, and one image of each pair is open. SplitGeometry turns direction, arrangement and line
// position into source and window rates, SetGeometry writes them to the open images, and Enter
// puts the result on the output. Initialisation saves the existing layout first, then takes either
// the stored split at start-up or the first routing. The line positions are in 32nds, held as
// fractions in m_X and m_Y.
constexpr int kSplitImages = 4;
// The low four bits are the direction, bits 4-5 the left/right arrangement and bits 6-7 the
// top/bottom one, so 0x50 is direction 0 with a 1 in both fields.
constexpr int kFirstFlags = 0x50; // left/right, both arrangements 1
constexpr int kSources = 10;      // Marcato sources: VGA 1-8, Video 1-2

// Null while there is no control window, so each caller tests the result.
D_Option* Panel() {
    return G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
}

// An arrangement field of the flags: 0 or 1, anything else as the first flags have it.
int Arrangement(int field) {
    // The two-bit fields can hold 2 or 3; both count as 1.
    return field == 0 ? 0 : 1;
}

// Both arrays are in the order left, top, right, bottom, as fractions of the whole.
void SetRates(timage& im, const double (&source)[4], const double (&window)[4]) {
    im.I_CropSourceLeftRate = source[0], im.I_CropSourceTopRate = source[1];
    im.I_CropSourceRightRate = source[2], im.I_CropSourceBottomRate = source[3];
    im.I_CropGoalLeftRate = window[0], im.I_CropGoalTopRate = window[1];
    im.I_CropGoalRightRate = window[2], im.I_CropGoalBottomRate = window[3];
}

} // namespace

// Arrangement 1 means opposite things in the two directions. For left/right it pairs each window
// with the same place of its source and 0 pairs it with the opposite side; for top/bottom it is
// the reverse. With v = 0.25, left/right and arrangement 0, the first part pairs 0.75-1 with
// 0-0.25 and the second 0-0.75 with 0.25-1. The source and window of a part have equal fractions
// in every case.
SplitRects SplitGeometry(bool topBottom, int arrangement, double v) {
    if (!topBottom)
        return arrangement == 1 ? SplitRects{{0, 0, v, 1}, {0, 0, v, 1}, {v, 0, 1, 1}, {v, 0, 1, 1}}
                                : SplitRects{{1 - v, 0, 1, 1}, {0, 0, v, 1}, {0, 0, 1 - v, 1}, {v, 0, 1, 1}};
    return arrangement == 1 ? SplitRects{{0, 1 - v, 1, 1}, {0, 0, 1, v}, {0, 0, 1, 1 - v}, {0, v, 1, 1}}
                            : SplitRects{{0, 0, 1, v}, {0, 0, 1, v}, {0, v, 1, 1}, {0, v, 1, 1}};
}

D_SpecialScreenLayout::D_SpecialScreenLayout(CWnd* parent, int link, int moduleId)
    : CDialog(IDD, parent), m_Link(link), m_ModuleID(moduleId) {}

const MessageMap* D_SpecialScreenLayout::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnCommand<&D_SpecialScreenLayout::OnLeftRight>(IDC_LEFT_RIGHT),
            OnCommand<&D_SpecialScreenLayout::OnTopBottom>(IDC_TOP_BOTTOM),
            OnCommand<&D_SpecialScreenLayout::OnFirstImage>(IDC_FIRST_IMAGE, CBN_SELCHANGE),
            OnCommand<&D_SpecialScreenLayout::OnSecondImage>(IDC_SECOND_IMAGE, CBN_SELCHANGE),
            OnMessage<WM_HSCROLL, &D_SpecialScreenLayout::OnHScroll>(),
            OnMessage<WM_VSCROLL, &D_SpecialScreenLayout::OnVScroll>(),
            OnCommand<&D_SpecialScreenLayout::OnApply>(IDC_APPLY),
            OnCommand<&D_SpecialScreenLayout::OnSwapLeftRight>(IDC_SWAP_LR),
            OnCommand<&D_SpecialScreenLayout::OnSwapTopBottom>(IDC_SWAP_TB),
            OnMessage<WM_PAINT, &D_SpecialScreenLayout::OnPaint>(),
            OnMessage<WM_SIZE, &D_SpecialScreenLayout::OnSize>(),
            OnMessage<WM_SETCURSOR, &D_SpecialScreenLayout::OnSetCursor>(),
        }};
    return &map;
}

tmodule& D_SpecialScreenLayout::Module() const {
    return G_Module[m_Link][m_ModuleID];
}

W_ImageWnd* D_SpecialScreenLayout::Window(int i) const {
    return LayoutWindow(m_Link, m_ModuleID, 0, i);
}

int D_SpecialScreenLayout::ImageCount() const {
    return LayoutImageCount(Module(), 0);
}

bool D_SpecialScreenLayout::Restoring() const {
    // Without a control window this is false, and the panel behaves as if the user had opened it.
    return G_pControlWnd && G_pControlWnd->m_bStartingUp == 1;
}

bool D_SpecialScreenLayout::Plox() const {
    // The top bit of the style is masked off before the family is compared.
    const int family = Module().I_Style & 0x7F;
    return family == 8 || family == 9 || family == 11;
}

// The split's rates into the open images 0-3 (0 and 1 the first part, 2 and 3 the second); with
// `recordChoice` the open images also become the stored image choice.
void D_SpecialScreenLayout::SetGeometry(bool topBottom, int arrangement, bool recordChoice) {
    tmodule& m = Module();
    const SplitRects r = SplitGeometry(topBottom, arrangement, topBottom ? m_Y : m_X);
    for (int i = 0; i < std::min(kSplitImages, ImageCount()); ++i) {
        timage& im = m.B_Image[0][i];
        // A closed image keeps its old rates, so I_IsOpen must be right before this is called.
        if (im.I_IsOpen != 1) continue;
        if (i < 2)
            SetRates(im, r.aSource, r.aWindow);
        else
            SetRates(im, r.bSource, r.bWindow);
        if (!recordChoice) continue;
        // The high four bits hold the choice of the first pair and the low four that of the
        // second, each 0 or 1. With images 1 and 2 open the value is 0x10, with 1 and 3 it is
        // 0x11.
        int& images = m.B_SplitImages();
        if (i < 2)
            images = (images & 0x0F) | (i == 1 ? 0x10 : 0);
        else
            images = (images & 0xF0) | (i == 3 ? 1 : 0);
    }
}

// The previewed line in the records, with the arrangement in use (what "Apply" sends).
void D_SpecialScreenLayout::PreviewGeometry(bool topBottom) {
    // The stored image choice stays as it is until a caller passes true for `recordChoice`.
    SetGeometry(topBottom, topBottom ? m_TopBottomArrangement : m_LeftRightArrangement, false);
}

void D_SpecialScreenLayout::ShowImage(int i) {
    W_ImageWnd* w = Window(i);
    // An image without a window is skipped entirely, its crop flag included.
    if (!w) return;
    // At start-up the geometry is applied but the window isn't shown from here.
    if (!Restoring()) w->ShowWindow(SW_SHOW);
    w->ApplyGeometry(m_Link, m_ModuleID, i, 1, 0, 0);
    w->UpdateWindow();
    Module().B_Image[0][i].I_IsCrop = 1;
    w->Invalidate(TRUE);
    w->m_IsCropWnd = 1;
}

void D_SpecialScreenLayout::HideImage(int i) {
    tmodule& m = Module();
    timage& im = m.B_Image[0][i];
    CZOL_Net& net = G_ZOLNet[m_Link];
    // An image marked I_ToBack is sent to the bottom once, and the mark is cleared so that the
    // next call doesn't repeat it.
    if (Plox() && im.I_ToBack == 1) {
        net.PLOX_BringToBottom(m_ModuleID, i, 0);
        im.I_ToBack = 0;
    }
    // The module is told to hide the video even if the image has no window here.
    net.ZOL_HideVideo(m_ModuleID, i, m.B_VideoStandard[0], 0);
    if (W_ImageWnd* w = Window(i)) w->ShowWindow(SW_HIDE);
}

void D_SpecialScreenLayout::DirectionControls() {
    // The V controls belong to the vertical line, which divides left from right, and the H
    // controls to the horizontal one. Only the set of the direction in use can be operated.
    const BOOL lr = m_LeftRightOn ? TRUE : FALSE;
    for (int id : {int(IDC_V_SLIDER), int(IDC_SWAP_LR), int(IDC_V_NUMBER)})
        EnableDlgItem(id, lr);
    for (int id : {int(IDC_H_SLIDER), int(IDC_SWAP_TB), int(IDC_H_NUMBER)})
        EnableDlgItem(id, !lr);
}

void D_SpecialScreenLayout::EnableControls(BOOL enable) {
    // "Apply" is left out because its state depends on a pending change. Enabling turns on the
    // controls of both directions; DirectionControls, called later from Enter, switches one set
    // off again.
    for (UINT id : {IDC_V_SLIDER, IDC_H_SLIDER, IDC_SWAP_LR, IDC_SWAP_TB, IDC_V_NUMBER, IDC_H_NUMBER,
                    IDC_LEFT_RIGHT, IDC_TOP_BOTTOM, IDC_FIRST_IMAGE, IDC_SECOND_IMAGE})
        EnableDlgItem(int(id), enable);
}

// Every image of output 0 into the layout save area, its window hidden; with `resetRates` the
// whole input over the whole output, placed.
void D_SpecialScreenLayout::SaveImages(bool resetRates) {
    tmodule& m = Module();
    for (int i = 0; i < ImageCount(); ++i) {
        // The snapshot has to come before the rates are reset below, or the saved layout would
        // hold the full-output rates.
        TakeSnapshotLeavingCrop(m_Link, m_ModuleID, 0, i);
        W_ImageWnd* w = Window(i);
        if (w) {
            w->m_ismoveimage = 0;
            w->ShowWindow(SW_HIDE);
        }
        if (!resetRates) continue;
        SetFullOutputRates(m.B_Image[0][i]);
        if (w) w->ApplyGeometry(m_Link, m_ModuleID, i, 1, 0, 0);
    }
    // Stored once, after every image has its snapshot.
    if (G_pControlWnd) StoreSeries(*G_pControlWnd, m_Link, m_ModuleID);
    for (UINT id : {IDC_V_SLIDER, IDC_H_SLIDER}) {
        CSliderCtrl* slider = Control<CSliderCtrl>(int(id));
        slider->SetRange(kLineLeast, kLineMost, TRUE);
        slider->SetPageSize(1);
        slider->SetTicFreq(1);
    }
    Control<CButton>(IDC_SWAP_LR)->SetBitmap(G_LayoutBitmapA.get());
    Control<CButton>(IDC_SWAP_TB)->SetBitmap(G_LayoutBitmapB.get());
    // Nothing is waiting to be applied at this point.
    EnableDlgItem(IDC_APPLY, FALSE);
}

void D_SpecialScreenLayout::FillLists() {
    const int family = Module().I_Style & 0x7F;
    CComboBox* first = Control<CComboBox>(IDC_FIRST_IMAGE);
    CComboBox* second = Control<CComboBox>(IDC_SECOND_IMAGE);
    // Family 8 offers one image for each part, 9 and 11 offer two. Entries are added without
    // emptying the lists, so this runs once, from OnInitDialog, and not on a re-initialisation.
    if (family == 8) {
        first->AddString("Image1");
        second->AddString("Image3");
    } else if (family == 9 || family == 11) {
        first->AddString("Image1"), first->AddString("Image2");
        second->AddString("Image3"), second->AddString("Image4");
    }
}

void D_SpecialScreenLayout::ShowLine(bool topBottom, int position) {
    Control<CSliderCtrl>(topBottom ? IDC_H_SLIDER : IDC_V_SLIDER)->SetPos(position);
    // The number shown is the distance from the middle, negative to the left or above.
    SetDlgItemText(topBottom ? IDC_H_NUMBER : IDC_V_NUMBER, std::to_string(position - kLineMiddle));
}

// Left/right, both arrangements 1, the line in the middle, images 0 and 2.
void D_SpecialScreenLayout::FirstRouting() {
    tmodule& m = Module();
    m_LeftRightOn = 1, m_TopBottomOn = 0;
    m_LeftRightArrangement = m_TopBottomArrangement = 1;
    ShowLine(false, kLineMiddle);
    ShowLine(true, kLineMiddle);
    m.B_SplitVLinePos() = m.B_SplitHLinePos() = kLineMiddle;
    // Must agree with kLineMiddle / 32, since the sliders and records above hold the position and
    // these hold the fraction.
    m_X = m_Y = 0.5;
    for (UINT id : {IDC_FIRST_IMAGE, IDC_SECOND_IMAGE})
        Control<CComboBox>(int(id))->SetCurSel(0);
    // An empty list reports -1 as its selection, which max turns into choice 0.
    m_FirstChoice = std::max(0, Control<CComboBox>(IDC_FIRST_IMAGE)->GetCurSel());
    m_SecondChoice = std::max(0, Control<CComboBox>(IDC_SECOND_IMAGE)->GetCurSel());
    // Even numbers open, odd ones closed: images 0 and 2 become the two parts. Their split rates
    // are written later, by Enter.
    for (int i = 0; i < std::min(kSplitImages, ImageCount()); ++i)
        m.B_Image[0][i].I_IsOpen = i % 2 == 0;
    m.B_SplitImages() = 0;
    m.B_SplitFlags() = kFirstFlags;
    for (int i : {0, 2}) {
        if (W_ImageWnd* w = Window(i)) w->m_IsCropWnd = 1;
        m.B_Image[0][i].I_IsCrop = 1;
    }
}

// The stored split at start-up. An image choice other than 0 or 1 counts as 0, a Marcato source
// outside VGA 1-8 / Video 1-2 keeps the image's own.
void D_SpecialScreenLayout::TakeStoredSplit() {
    tmodule& m = Module();
    const int images = m.B_SplitImages();
    m_FirstChoice = (images >> 4 & 0x0F) == 1 ? 1 : 0;
    m_SecondChoice = (images & 0x0F) == 1 ? 1 : 0;
    const int sources = m.B_LayoutSources(), sources2 = m.B_LayoutSources2();
    const bool marcato = (m.I_Style & 0x7F) == 11;
    auto source = [&](int i, int value) {
        // For the Marcato family a value of 10-15 leaves I_VgaInput alone; other families store
        // the value in I_Source.
        timage& im = m.B_Image[0][i];
        if (!marcato) {
            im.I_Source = value;
        } else if (value < kSources) {
            im.I_VgaInput = value;
        }
    };
    // One source for each four bits: a stored 0x19 gives image 0 the value 1 and image 2 the value
    // 9.
    source(0, sources >> 4 & 0x0F);
    source(2, sources & 0x0F);
    m.B_Image[0][1].I_Source = sources2 >> 4 & 0x0F;
    m.B_Image[0][3].I_Source = sources2 & 0x0F;
    const int flags = m.B_SplitFlags();
    // Any nonzero value in the low four bits counts as top/bottom, so exactly one direction is on.
    m_TopBottomOn = (flags & 0x0F) != 0;
    m_LeftRightOn = !m_TopBottomOn;
    m_LeftRightArrangement = Arrangement(flags >> 4 & 3);
    m_TopBottomArrangement = Arrangement(flags >> 6 & 3);
    // A stored position outside the sliders' range is brought to the nearer end, so sliders,
    // numbers and fractions agree.
    const int v = std::clamp(m.B_SplitVLinePos(), kLineLeast, kLineMost);
    const int h = std::clamp(m.B_SplitHLinePos(), kLineLeast, kLineMost);
    m_X = v / 32.0, m_Y = h / 32.0;
    // All four are closed first so that only the chosen image of each pair is open afterwards.
    for (int i = 0; i < kSplitImages; ++i)
        m.B_Image[0][i].I_IsOpen = 0;
    for (int i : {m_FirstChoice, 2 + m_SecondChoice}) {
        m.B_Image[0][i].I_IsOpen = 1;
        m.B_Image[0][i].I_IsCrop = 1;
        if (W_ImageWnd* w = Window(i)) w->m_IsCropWnd = 1;
    }
    // Runs after the choice is opened, because SetGeometry passes over closed images. Recording
    // also normalises the stored choice: a field that held 5 was taken as 0 and is now stored as
    // 0.
    SetGeometry(m_TopBottomOn == 1, m_TopBottomOn ? m_TopBottomArrangement : m_LeftRightArrangement, true);
    ShowLine(false, v);
    ShowLine(true, h);
    Control<CComboBox>(IDC_FIRST_IMAGE)->SetCurSel(m_FirstChoice ? 1 : 0);
    Control<CComboBox>(IDC_SECOND_IMAGE)->SetCurSel(m_SecondChoice ? 1 : 0);
}

// The split put on the output: the direction's controls, the images shown or hidden, no frames.
void D_SpecialScreenLayout::Enter(bool restoring) {
    tmodule& m = Module();
    CZOL_Net& net = G_ZOLNet[m_Link];
    const bool tb = m_TopBottomOn == 1;
    // The option panel is disabled while images change and refreshed once they are in place.
    if (D_Option* panel = Panel()) panel->DisablePanel();
    if (G_pControlWnd) G_pControlWnd->RefreshMenuState(m_Link, m_ModuleID, 0);
    CheckDlgButton(IDC_LEFT_RIGHT, tb ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_TOP_BOTTOM, tb ? BST_CHECKED : BST_UNCHECKED);
    DirectionControls();
    // FirstRouting leaves the split rates unset, so they are written here before the images are
    // shown. When restoring, TakeStoredSplit has already done it.
    if (!restoring) PreviewGeometry(tb);
    for (int i = 0; i < ImageCount(); ++i) {
        timage& im = m.B_Image[0][i];
        if (im.I_IsOpen == 1) {
            ShowImage(i);
        } else {
            // The same steps as HideImage, but at start-up only the window is hidden and the
            // bottom and hide commands are left out.
            if (!restoring && Plox() && im.I_ToBack == 1) {
                net.PLOX_BringToBottom(m_ModuleID, i, 0);
                im.I_ToBack = 0;
            }
            if (!restoring) net.ZOL_HideVideo(m_ModuleID, i, m.B_VideoStandard[0], 0);
            if (W_ImageWnd* w = Window(i)) w->ShowWindow(SW_HIDE);
        }
        // Without the thick frame the user can't resize an image window by its border.
        if (W_ImageWnd* w = Window(i)) w->ModifyStyle(WS_THICKFRAME, 0);
    }
    if (D_Option* panel = Panel()) panel->RefreshPanel();
    if (!restoring) net.PLOX_OpenCloseAllImage(m_ModuleID, 1);
}

BOOL D_SpecialScreenLayout::OnInitDialog() {
    CDialog::OnInitDialog();
    const bool restoring = Restoring();
    for (int i = 0; i < ImageCount(); ++i)
        if (W_ImageWnd* w = Window(i)) w->ShowWindow(SW_HIDE);
    if (!restoring) EnableControls(TRUE);
    // Must run before the routing, which overwrites the open flags and later the rates that the
    // snapshots preserve.
    SaveImages(true);
    // The lists need their entries before either routing can select one.
    FillLists();
    if (restoring)
        TakeStoredSplit();
    else
        FirstRouting();
    Enter(restoring);
    if (restoring) ShowWindow(SW_HIDE);
    return TRUE;
}

void D_SpecialScreenLayout::ResetSplitLayout() {
    EnableControls(TRUE);
    // Takes new snapshots but keeps the images' rates; Enter then writes the split rates to the
    // two open images only.
    SaveImages(false);
    FirstRouting();
    Enter(false);
}
