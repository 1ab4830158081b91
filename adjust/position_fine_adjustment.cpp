// The Position Fine Adjustment dialog: its opening, the image choice, the arrows, Update and the
// apply path, OK and Cancel.
#include "adjust/position_fine_adjustment.h"

#include <algorithm>
#include <cstdlib>

#include "adjust/image_buttons.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/module_window_read.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "platform/ddx.h"
#include "platform/input.h"
#include "startup/startup_state.h"

namespace {

constexpr UINT kBusyCursor = 186;
// Both are bits of I_AspectMode: the first locks the height box, the second is one of the
// conditions of ModuleHeldWindow.
constexpr BYTE kKeepAspectBit = 0x80, kModuleHeldBit = 0x20;

// Gives null both for an image index out of range and for an empty slot, so callers can pass bytes
// straight from the record and test just the result. The other three indexes are not checked here;
// the constructor has clamped them.
W_ImageWnd* Wnd(int link, int id, int output, int image) {
    return image >= 0 && image < kImagesPerOutput ? G_pImageWnd[link][id][output][image] : nullptr;
}

// The index comes from four bits and can reach 15, while the table has five entries; a label size
// of 7 therefore counts as height 0.
int Label5(const int (&table)[5], int index) {
    return index >= 0 && index < 5 ? table[index] : 0;
}

} // namespace

D_PositionFineAdjustment::D_PositionFineAdjustment(CWnd* parent, int link, int moduleID, int output)
    : D_PositionFineAdjustment(IDD, FineDialog::Position, parent, link, moduleID, output) {}

// The clamps make the three indexes usable without further tests in the rest of the class. Link
// slot 0 is not accepted: a link of 0 becomes 1.
D_PositionFineAdjustment::D_PositionFineAdjustment(UINT templateId, FineDialog dialog, CWnd* parent, int link,
                                                   int moduleID, int output)
    : CDialog(templateId, parent), m_Link(std::clamp(link, 1, kLinkSlots - 1)),
      m_ModuleID(std::clamp(moduleID, 0, kModuleIDs - 1)), m_Output(std::clamp(output, 0, kOutputs - 1)),
      m_Dialog(dialog) {}

const MessageMap* D_PositionFineAdjustment::GetMessageMap() const {
    // The image radio buttons are missing here because OnCmdMsg picks their clicks out before the
    // map is consulted.
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnCommandRange<&D_PositionFineAdjustment::OnArrow>(IDC_TOP, IDC_BOTTOM),
            OnCommandRange<&D_PositionFineAdjustment::OnImageButton>(
                IDC_FIRST_IMAGE_BUTTON, IDC_FIRST_IMAGE_BUTTON + kImagesPerOutput - 1),
            OnCommand<&D_PositionFineAdjustment::OnUpdate>(IDC_UPDATE),
        }};
    return &map;
}

// Relies on the image buttons having consecutive ids.
void D_PositionFineAdjustment::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < kImagesPerOutput; ++i)
        DDX_Control(pDX, IDC_FIRST_IMAGE_BUTTON + i, m_ImageButton[i]);
}

tmodule& D_PositionFineAdjustment::Module() const {
    return G_Module[m_Link][m_ModuleID];
}
// Returns the live record and not a copy. ApplyRect and OnCancel depend on that: they read new
// rates through a reference after SetImageRates has changed them.
timage& D_PositionFineAdjustment::Image(int i) const {
    return Module().B_Image[m_Output][std::clamp(i, 0, kImagesPerOutput - 1)];
}
// Drops the top bit of the style, so 0x92 and 18 are both family 18. Tests on the full I_Style,
// such as type == 18, do not match 0x92.
int D_PositionFineAdjustment::Family() const {
    return Module().I_Style & 0x7F;
}
FineTarget D_PositionFineAdjustment::Target(int image) const {
    return {m_Link, m_ModuleID, m_Output, image, m_Dialog};
}
bool D_PositionFineAdjustment::PloxFamily() const {
    const int f = Family();
    return f == 8 || f == 9 || f == 11;
}

// Product mode 2 on newer firmware: the module sizes the window and keeps its block.
bool D_PositionFineAdjustment::ModuleHeldWindow(int image) const {
    const tmodule& m = Module();
    return G_ProductMode == 2 && ModuleBIOSDate(m_Link, m_ModuleID) >= kPositionReadBackDate &&
           ((m.B_ParamBlock[m_Output] >> image) & 1) && (Image(image).I_AspectMode & kModuleHeldBit);
}

void D_PositionFineAdjustment::ComputeSizeLimits() {
    // The leading :: is needed: without it the name would find this member function instead of the
    // free one.
    const FineSizeLimits l = ::ComputeSizeLimits(m_Link, m_ModuleID, m_Output, m_SelImage, m_Dialog);
    m_MaxWidth = l.maxWidth, m_MaxHeight = l.maxHeight, m_MinWidth = l.minWidth, m_MinHeight = l.minHeight;
}

// The image's window in output pixels, left and right made even.
RECT D_PositionFineAdjustment::EvenRect(int image) const {
    const tmodule& m = Module();
    const timage& im = Image(image);
    RECT r{};
    ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, m.B_OutputSize[m_Output].width, m.B_OutputSize[m_Output].height,
                     &r);
    // Integer division drops the odd pixel: a left of 101 and a right of 741 become 100 and 740.
    // Top and bottom stay as they are.
    r.left = r.left / 2 * 2;
    r.right = r.right / 2 * 2;
    return r;
}

// Besides filling the boxes this stores the rectangle as the selected image's current one, from
// which OnArrow takes its next step. Nothing is sent.
void D_PositionFineAdjustment::ShowRect(RECT r) {
    m_CurRect[m_SelImage] = r;
    SetDlgItemInt(IDC_X, r.left);
    SetDlgItemInt(IDC_Y, r.top);
    SetDlgItemInt(IDC_W, r.right - r.left);
    SetDlgItemInt(IDC_H, r.bottom - r.top);
}

// "H :" is fixed while the input aspect is kept, and also while the module holds both aspect terms.
void D_PositionFineAdjustment::EnableHeightBox() {
    bool enable = !(Image(m_SelImage).I_AspectMode & kKeepAspectBit);
    if (ModuleHeldWindow(m_SelImage))
        if (const W_ImageWnd* w = Wnd(m_Link, m_ModuleID, m_Output, m_SelImage))
            if (w->m_DetectedAspectX && w->m_DetectedAspectY) enable = false;
    EnableDlgItem(IDC_H, enable);
}

// The selected image raised: the four-window families by their pairs.
void D_PositionFineAdjustment::RaiseImage(bool opening) {
    tmodule& m = Module();
    const int type = m.I_Style;
    W_ImageWnd* w = Wnd(m_Link, m_ModuleID, m_Output, m_SelImage);
    if (PloxFamily()) {
        // An image marked to the back is not raised. While the output is full screen, such a mark
        // on one of its images is enough to stop the raise for the others too.
        bool toBack = Image(m_SelImage).I_ToBack == 1;
        for (int i = 0; i < kImagesPerOutput && m.B_FullScreen[m_Output] == 1; ++i)
            toBack = toBack || Image(i).I_ToBack == 1;
        if (toBack) return;
        RaiseImagePair(m_Link, m_ModuleID, m_Output, m_SelImage, nullptr);
        // Needed at opening alone, since SelectImage refreshes the label and sends the text itself
        // after its own raise.
        if (opening && w) {
            if (Image(m_SelImage).I_LabelDirty != 1) w->RefreshLabelPlacement(0);
            w->SendOSDText(m_Link, m_ModuleID, m_SelImage);
        }
        return;
    }
    if (!w) return;
    // On type 17, entry 4 of the layer order is compared with the selected image: 0 is passed if
    // it is already there, 1 if not, and 2 at opening.
    if (type == 17)
        w->BringToTop(opening ? 2 : (m_SelImage == m.B_LayerOrder[4] ? 0 : 1));
    else
        w->BringToTop(1);
}

// The step is in output pixels. In product mode 2 it is the horizontal display count, with 1
// raised to 2: a count of 4 moves an image by 4 pixels per click.
void D_PositionFineAdjustment::InitStep() {
    if (G_ProductMode == 2)
        m_Step = G_GUI_DisplayNx == 1 ? 2 : G_GUI_DisplayNx;
    else
        m_Step = PloxFamily() ? 2 : 16;
}

BOOL D_PositionFineAdjustment::OnInitDialog() {
    // The base call comes first, because the colouring below works on the button controls that
    // DoDataExchange attaches.
    CDialog::OnInitDialog();
    m_NoImage = 1;
    m_Modified = 0;
    tmodule& m = Module();
    const int type = m.I_Style, family = Family();
    SetImageButtonColors(m_ImageButton, m_Link, m_ModuleID, m_Output);
    m_SelImage = 0;
    const int count = std::clamp<int>(m.B_ImageCount[m_Output], 0, kImagesPerOutput);
    // m_NoImage doubles as the "none found yet" mark, so the first open image that is not full
    // screen is selected. Type 19 skips the loop and keeps m_NoImage at 1.
    for (int i = 0; i < count && type != 19; ++i) {
        const timage& im = Image(i);
        if (im.I_IsOpen == 0 || (PloxFamily() && im.I_IsFullScreen == 1)) {
            EnableDlgItem(IDC_FIRST_IMAGE_RADIO + i, FALSE);
            EnableDlgItem(IDC_FIRST_IMAGE_BUTTON + i, FALSE);
        } else if (m_NoImage && im.I_IsFullScreen != 1) {
            m_SelImage = i;
            m_NoImage = 0;
        }
    }
    // Type 17 prefers the first open image in layer order, starting at entry 4. If entries 4 and 5
    // hold 3 and 1 and image 3 is closed, image 1 is selected. m_NoImage stays as the loop above
    // left it.
    if (type == 17)
        for (int k = 4; k < 4 + count && k < 8; ++k)
            if (const int i = m.B_LayerOrder[k]; i < kImagesPerOutput && Image(i).I_IsOpen) {
                m_SelImage = i;
                break;
            }
    InitStep();
    CheckRadioButton(IDC_FIRST_IMAGE_RADIO, IDC_FIRST_IMAGE_RADIO + kImagesPerOutput - 1,
                     IDC_FIRST_IMAGE_RADIO + m_SelImage);
    if (m_NoImage) {
        for (UINT id = IDC_TOP; id <= IDC_BOTTOM; ++id)
            EnableDlgItem(id, FALSE);
    } else {
        RaiseImage(true);
        // The original rectangles are what OnCancel puts back, so they have to be taken before the
        // first ApplyRect. They are kept for all images because several can be moved in one
        // session.
        for (int i = 0; i < kImagesPerOutput; ++i)
            m_OrigRect[i] = m_CurRect[i] = EvenRect(i);
        ShowRect(m_CurRect[m_SelImage]);
    }
    const auto disable = [this](int image) {
        EnableDlgItem(IDC_FIRST_IMAGE_RADIO + image, FALSE);
        EnableDlgItem(IDC_FIRST_IMAGE_BUTTON + image, FALSE);
    };
    // Works by pairs: a count of 2 disables images 2 and 3, while a count of 3 leaves both
    // enabled.
    for (int pair = 2; pair < kImagesPerOutput; pair += 2)
        if (count <= pair) disable(pair), disable(pair + 1);
    if (type == 18) {
        disable(5);
        if ((m.B_FifthInputOption & 1) && (m.B_SubType & 0x80)) disable(4);
    }
    // A full screen image has no position to adjust. The bound is tested because the record's byte
    // can name no valid image.
    if (m.B_FullScreen[m_Output] == 1 && m.B_FullScreenImage[m_Output] < kImagesPerOutput)
        disable(m.B_FullScreenImage[m_Output]);
    if (const int g = m.B_GroupIndex[m_Output]; g < kMaxGroups && G_GroupLayoutFullScreen[g] == 1 &&
                                                G_ProductMode == 1 && m.B_LayerOrder[6] < kImagesPerOutput)
        disable(m.B_LayerOrder[6]);
    if (G_ProductMode != 2 && G_ProductMode != 3 && G_pControlWnd && G_pControlWnd->m_pModuleLayoutWnd)
        G_pControlWnd->m_pModuleLayoutWnd->SelectModule(m_Link, m_ModuleID);
    if ((family == 13 || family == 15 || family == 18) && m.B_HDBoard() != 1) ComputeSizeLimits();
    // Comes after the selection is settled, because it reads the selected image's aspect mode and
    // window.
    EnableHeightBox();
    return TRUE;
}

// Radio clicks are handled here and still passed on to the base class, whose result is returned.
// The whole group is checked anew, so exactly the clicked button ends up set.
BOOL D_PositionFineAdjustment::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (code == BN_CLICKED && id >= IDC_FIRST_IMAGE_RADIO && id < IDC_FIRST_IMAGE_RADIO + kImagesPerOutput) {
        CheckRadioButton(IDC_FIRST_IMAGE_RADIO, IDC_FIRST_IMAGE_RADIO + kImagesPerOutput - 1, int(id));
        SelectImage(int(id));
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// The counterpart of the radio clicks: here the radio button has to follow the coloured button.
void D_PositionFineAdjustment::OnImageButton(UINT id) {
    const int image = int(id - IDC_FIRST_IMAGE_BUTTON);
    SelectImage(image);
    CheckRadioButton(IDC_FIRST_IMAGE_RADIO, IDC_FIRST_IMAGE_RADIO + kImagesPerOutput - 1,
                     IDC_FIRST_IMAGE_RADIO + image);
}

void D_PositionFineAdjustment::SelectImage(int idOrIndex) {
    // Callers pass either a control id or a plain index. The remainder leaves 3 as 3 and turns
    // 1067 into 3; the clamp keeps other results within the images.
    m_SelImage = std::clamp(idOrIndex % 1064, 0, kImagesPerOutput - 1);
    // OnArrow and OnUpdate return at once while this flag is set, so a choice by hand clears it.
    m_NoImage = 0;
    OnImageSelected();
    RaiseImage(false);
    if (W_ImageWnd* w = Wnd(m_Link, m_ModuleID, m_Output, m_SelImage)) {
        if (Image(m_SelImage).I_LabelDirty != 1) w->RefreshLabelPlacement(0);
        w->SendOSDText(m_Link, m_ModuleID, m_SelImage);
    }
    // Shows the rectangle remembered for this image, not one computed afresh from the record.
    ShowRect(m_CurRect[m_SelImage]);
    if (G_ProductMode != 2 && G_ProductMode != 3 && G_pControlWnd && G_pControlWnd->m_pModuleLayoutWnd)
        G_pControlWnd->m_pModuleLayoutWnd->SelectModule(m_Link, m_ModuleID);
    EnableHeightBox();
}

// Both edges of an axis move by the same amount, so the size is kept: with a step of 16, a left of
// 96 and a right of 736 become 112 and 752. The output's borders are left to the clamp in
// ApplyRect.
void D_PositionFineAdjustment::OnArrow(UINT id) {
    if (m_NoImage) return;
    RECT r = m_CurRect[m_SelImage];
    const int dx = id == IDC_LEFT ? -m_Step : id == IDC_RIGHT ? m_Step : 0;
    const int dy = id == IDC_TOP ? -m_Step : id == IDC_BOTTOM ? m_Step : 0;
    r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
    ApplyRect(r);
}

// The one path by which a rectangle reaches the record, the canvas and the module.
void D_PositionFineAdjustment::ApplyRect(RECT r) {
    tmodule& m = Module();
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    const FineTarget t = Target(m_SelImage);
    // Taken before SetImageRates changes the record, and used for both the alignment and the
    // sending so that the two agree.
    const int basis = FineBasisWidth(t);
    W_ImageWnd* w = Wnd(m_Link, m_ModuleID, m_Output, m_SelImage);
    m_Modified = 1;
    // Held at 0 while the rates, the canvas window and the module are brought into line, and set
    // back to 1 at the end. A return added in between would leave it at 0.
    if (w) w->m_IsSizeTracking = 0;
    // The clamp has to precede the storing, so that the record, the boxes and the module get a
    // rectangle inside the output.
    ClampImageRect(m_Link, m_ModuleID, &r, W, H);
    SetImageRates(m_Link, m_ModuleID, m_SelImage, r.left, r.top, r.right, r.bottom, W, H, m_Output);
    ShowRect(r);
    UpdateWindow();
    if (!PloxFamily()) AlignImageXRates(t, basis);
    // The rates are relative to the output, so the same record fits a canvas of another size: an
    // image starting at 480 of 1920 output pixels starts at 160 in a client area 640 wide.
    if (w && w->GetParent()) {
        RECT client{};
        w->GetParent()->GetClientRect(&client);
        const timage& im = Image(m_SelImage);
        RECT q{};
        RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                   im.I_CropGoalBottomRate, client.right - client.left, client.bottom - client.top, &q);
        w->MoveWindow(q, TRUE);
        w->UpdateOutputWindows(m_Link, m_ModuleID);
    }
    SendImagePosition(t, basis, true);
    if (!PloxFamily()) {
        // The read back follows the sending, since it asks for the window the module made of it,
        // and precedes the group display, which then works with the corrected rates.
        if (ModuleHeldWindow(m_SelImage)) ReadModuleWindow();
        ShowWindowGroupImages(m_Link, m_ModuleID, m_Output);
    }
    if (w) {
        w->Invalidate(TRUE);
        w->m_IsSizeTracking = 1;
        // Compares the full style, so a type 0x92 commits although its family is 18.
        if (m.I_Style != 17 && m.I_Style != 18) w->CommitOutputGeometry();
    }
}

// The window the module made, read back: its aspect terms fix "H :"; a block that could not be read
// keeps the rectangle as applied and "H :" as it was.
void D_PositionFineAdjustment::ReadModuleWindow() {
    tmodule& m = Module();
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    const ModuleWindowRect r = ReadModuleWindowRect(m_Link, m_ModuleID, m_SelImage, W, H);
    if (!r.inside) {
        TraceUnusedModuleWindow(r, m_SelImage);
        return;
    }
    W_ImageWnd* w = Wnd(m_Link, m_ModuleID, m_Output, m_SelImage);
    // Kept in the window object, where EnableHeightBox finds them when this image is selected
    // again.
    if (w) w->m_DetectedAspectX = r.aspectX, w->m_DetectedAspectY = r.aspectY;
    EnableDlgItem(IDC_H, !(r.aspectX && r.aspectY));
    // A full screen image keeps its rates; its aspect terms and height box have been updated by
    // now.
    if (Image(m_SelImage).I_IsFullScreen == 1) return;
    // The order matters: the goal rates are set first, then the window takes its geometry, and
    // EvenRect computes the boxes from the new rates.
    SetGoalRatesFromModuleWindow(Image(m_SelImage), r, W, H);
    if (w) w->ApplyGeometry(m_Link, m_ModuleID, m_SelImage, 0, m_Output, 0);
    ShowRect(EvenRect(m_SelImage));
}

void D_PositionFineAdjustment::OnUpdate() {
    if (m_NoImage) return;
    // The limits belong to the selected image, which may have changed since they were last
    // computed.
    ComputeSizeLimits();
    tmodule& m = Module();
    const timage& im = Image(m_SelImage);
    const int type = m.I_Style, family = Family();
    // atoi gives 0 for an empty or non-numeric box, so such a size ends up at the minimum.
    const auto typed = [this](UINT id) { return std::atoi(GetDlgItemText(int(id)).c_str()); };
    const POINT at = TypedPosition();

    const bool labelOn = im.I_Flags & 1;
    int width = typed(IDC_W);
    // Rounds down to a multiple of 16, so 725 becomes 720. Product mode 2 takes the width as
    // typed.
    if (G_ProductMode != 2) width = width / 16 * 16;
    const int labelMargin = type == 17 && labelOn && m.B_ModelOption == 1 ? (im.I_Border & 15) * 2 : 0;
    // The maximum is applied first and the minimum last, so the minimum wins should the two ever
    // cross; std::clamp would not allow that case.
    width = std::max(std::min(width, m_MaxWidth), m_MinWidth + labelMargin);

    // The height a label adds, put on both height limits so that they hold for the picture without
    // it. At most one of the tests below applies. For type 17 with a font height of 32 and a
    // border of 2 it is 36, so a maximum of 1080 becomes 1116.
    int b = 0;
    if (labelOn) {
        if (family == 13 || family == 14 || type == 18) b = Label5(G_LabelFontHeight, im.I_LabelSize & 15);
        if (family == 15 && (im.I_LabelSize & 0x80))
            b = Label5(G_LabelFontHeight, im.I_LabelSize & 15) + im.I_Border;
        if (type == 17 && m.B_ModelOption == 1)
            b = Label5(G_LabelFontHeight, im.I_LabelSize & 15) + (im.I_Border & 15) * 2;
    }
    const int height = std::max(std::min(typed(IDC_H), b + m_MaxHeight), b + m_MinHeight);
    // Position and size travel on together, so one Update leads to one ApplyRect.
    ApplyTyped(at, width, height);
}

FineSizeLimits D_PositionFineAdjustment::DialogLimits() const {
    FineSizeLimits l;
    l.maxWidth = m_MaxWidth, l.maxHeight = m_MaxHeight, l.minWidth = m_MinWidth, l.minHeight = m_MinHeight;
    return l;
}

// The typed box pulled back inside the output (the boxes rewritten), held between the limits and applied.
void D_PositionFineAdjustment::ApplyTyped(POINT at, int width, int height) {
    const tsize s = Module().B_OutputSize[m_Output];
    // A reference into m_CurRect, so the edits below change the remembered rectangle directly.
    RECT& r = m_CurRect[m_SelImage];
    r.left = at.x;
    r.right = std::max(int(at.x) + width, 0);
    // Moves the box instead of shrinking it: with an output 1920 wide, an x of 1600 and a width of
    // 640 would end at 2240, so the left becomes 1280 and the right 1920. The height is treated
    // the same way.
    if (r.right > s.width) {
        r.left = s.width - width;
        SetDlgItemInt(IDC_X, r.left);
        r.right = s.width;
    }
    SetDlgItemInt(IDC_W, r.right - r.left);
    r.top = at.y;
    r.bottom = std::max(int(at.y) + height, 0);
    if (r.bottom > s.height) {
        r.top = s.height - height;
        SetDlgItemInt(IDC_Y, r.top);
        r.bottom = s.height;
    }
    SetDlgItemInt(IDC_H, r.bottom - r.top);
    m_Modified = 1;
    // The limits are applied after the move, and their result, not the typed box, is shown and
    // applied.
    const RECT held = ApplyRectWithLimits(Target(m_SelImage), r, DialogLimits());
    ShowRect(held);
    ApplyRect(held);
}

POINT D_PositionFineAdjustment::TypedPosition() {
    const tsize s = Module().B_OutputSize[m_Output];
    int x = std::clamp(std::atoi(GetDlgItemText(IDC_X).c_str()), 0, s.width);
    // Rounds to the nearest multiple of 16: 100 becomes 96 and 104 becomes 112. As this follows
    // the clamp, x can pass the output's width, 1080 becoming 1088; ApplyTyped pulls the box back
    // in.
    if (G_ProductMode != 2 && G_ProductMode != 3) x = (x + 8) / 16 * 16;
    SetDlgItemInt(IDC_X, x);
    const int y = std::clamp(std::atoi(GetDlgItemText(IDC_Y).c_str()), 0, s.height);
    SetDlgItemInt(IDC_Y, y);
    return {x, y};
}

// The closing raise of OK and Cancel.
void D_PositionFineAdjustment::ClosingRaise() {
    tmodule& m = Module();
    const int type = m.I_Style, family = Family();
    if (PloxFamily()) {
        // One call through the first image's window raises the output's images; the on-screen text
        // of the two upper images is then placed again from their stored rates.
        if (W_ImageWnd* first = Wnd(m_Link, m_ModuleID, m_Output, 0))
            first->RaiseOutputImages(m_Link, m_ModuleID, 0, 1);
        const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
        for (const int upper : {m.B_WndSeries_Slave1[1], m.B_WndSeries_Slave2[1]}) {
            W_ImageWnd* w = Wnd(m_Link, m_ModuleID, m_Output, upper);
            if (!w) continue;
            const timage& im = Image(upper);
            RECT r{};
            ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate,
                             im.I_CropGoalRightRate, im.I_CropGoalBottomRate, W, H, &r);
            w->SendOSDPosition(r);
        }
        return;
    }
    W_ImageWnd* w = Wnd(m_Link, m_ModuleID, m_Output, m_SelImage);
    if (!w) return;
    if (type == 17) {
        const int g = m.B_GroupIndex[m_Output];
        // Type 17 in a full screen group layout is left unraised.
        if (g < kMaxGroups && G_GroupLayoutFullScreen[g] == 1) return;
        w->BringToTop(2);
    } else {
        w->BringToTop(family == 13 || family == 15 || family == 18 ? 0 : 1);
    }
}

void D_PositionFineAdjustment::OnOK() {
    // The families handled by pairs do not take typed numbers on OK; there the boxes count once
    // Update has been pressed. For the others OK applies the boxes even if nothing was edited,
    // unless no image is selected.
    if (!PloxFamily()) OnUpdate();
    ClosingRaise();
    EndDialog(IDOK);
}

void D_PositionFineAdjustment::OnCancel() {
    SetCursor(LoadAppCursor(kBusyCursor));
    tmodule& m = Module();
    const int type = m.I_Style;
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    // Set when a rectangle has been applied; without it there is nothing to put back and just the
    // closing raise remains.
    if (m_Modified == 1) {
        const int count = std::clamp<int>(m.B_ImageCount[m_Output], 0, kImagesPerOutput);
        for (int i = 0; i < count; ++i) {
            const timage& im = Image(i);
            // Goes through all open images, not just the selected one, because the user may have
            // moved several. Closed and full screen images are left out.
            if (im.I_IsOpen != 1 || im.I_IsFullScreen == 1) continue;
            W_ImageWnd* w = Wnd(m_Link, m_ModuleID, m_Output, i);
            if (w) w->m_IsSizeTracking = 0;
            const RECT& o = m_OrigRect[i];
            // Repeats the path of ApplyRect from the original rectangle, without the clamp and the
            // boxes. The rates read through im further down are already the restored ones.
            SetImageRates(m_Link, m_ModuleID, i, o.left, o.top, o.right, o.bottom, W, H, m_Output);
            if (!PloxFamily()) AlignImageXRates(Target(i), W);
            if (w && w->GetParent()) {
                RECT client{}, q{};
                w->GetParent()->GetClientRect(&client);
                RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                           im.I_CropGoalBottomRate, client.right - client.left, client.bottom - client.top,
                           &q);
                w->MoveWindow(q, TRUE);
                w->Invalidate(TRUE);
            }
            // Passes the full output width as the basis and false as the last argument, where
            // ApplyRect passes FineBasisWidth and true.
            SendImagePosition(Target(i), W, false);
            if (w) {
                w->Invalidate(FALSE);
                w->m_IsSizeTracking = 1;
                if (type != 17 && type != 18) w->CommitOutputGeometry();
            }
        }
        if (type == 17 && G_ProductMode == 2) {
            // Entries 4 to 7 become 3, 2, 1, 0. Image 3 then stands first, in agreement with the 3
            // stored as the output's top window.
            for (int k = 0; k < 4; ++k)
                m.B_LayerOrder[4 + k] = BYTE(3 - k);
            m.B_WndTop_ZOL4x[m_Output] = 3;
        }
    }
    if (type == 17) {
        const int g = m.B_GroupIndex[m_Output];
        // In a full screen group layout the group's images are shown again instead of one window
        // being raised.
        if (g < kMaxGroups && G_GroupLayoutFullScreen[g] == 1)
            ShowWindowGroupImages(m_Link, m_ModuleID, m_Output);
        else if (W_ImageWnd* w = Wnd(m_Link, m_ModuleID, m_Output, m_SelImage))
            w->BringToTop(2);
    } else if (!PloxFamily()) {
        if (W_ImageWnd* w = Wnd(m_Link, m_ModuleID, m_Output, m_SelImage)) w->BringToTop(1);
    } else {
        ClosingRaise();
    }
    EndDialog(IDCANCEL);
}
