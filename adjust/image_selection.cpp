// The Image Adjustment dialog's images: the change of image, the label shown, the image buttons'
// colours, and the stacking of the images on the canvas and on the module.
#include <algorithm>
#include <cstring>
#include <string>

#include "adjust/image_adjustment.h"
#include "adjust/image_buttons.h"
#include "adjust/vga_router.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/paint/image_colours.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "platform/tagwright.h"

namespace {

constexpr int kLabelBytes = 32;

// Null for an image index out of range or a slot without a window, so callers test the result. The
// other indices are not checked.
W_ImageWnd* Wnd(int link, int id, int sid, int image) {
    if (image < 0 || image >= kImagesPerOutput) return nullptr;
    return G_pImageWnd[link][id][sid][image];
}

} // namespace

int D_ImageAdjustment::ModeCode() const {
    return G_OutputModeCode[std::clamp(Module().B_OutputMode[m_SID], 0, kOutputModeCount - 1)];
}

void D_ImageAdjustment::SelectModuleInLayout() {
    if ((G_ProductMode == 0 || G_ProductMode == 1) && G_pControlWnd && G_pControlWnd->m_pModuleLayoutWnd)
        G_pControlWnd->m_pModuleLayoutWnd->SelectModule(m_Link, m_ID);
}

void D_ImageAdjustment::ShowLabel() {
    const timage& im = Image(m_SelImage);
    // The two cases test I_Flags differently: a value of 4 counts as Unicode in family 15, being
    // above 1, but not for type 17, where bit 2 must be set.
    const bool unicode =
        (Family() == 15 && im.I_Flags > 1) || (Type() == 17 && m_BIOS > 0x20080203 && (im.I_Flags & 2));
    // The two extra zero bytes end the text even when all 32 label bytes are used, for one-byte
    // and two-byte characters alike.
    BYTE text[kLabelBytes + 2] = {};
    std::memcpy(text, im.I_LabelText, kLabelBytes);
    if (unicode) {
        EnableDlgItem(IDC_LABEL, FALSE);
        JRP_ShowStatic(1, kLabelSlot);
        BYTE shown[kLabelBytes] = {};
        std::memcpy(shown, EscapeMenuText(text, 1), kLabelBytes);
        // The 32 bytes hold 16 two-byte characters.
        JRP_SetStaticText(shown, 16, kLabelSlot);
        return;
    }
    JRP_ShowStatic(0, kLabelSlot);
    EnableDlgItem(IDC_LABEL, TRUE);
    const BYTE* escaped = EscapeMenuText(text, 0);
    // strnlen stops at the first zero byte or after 32 bytes, so a label that fills the field is
    // not read past its end.
    const std::string shown(reinterpret_cast<const char*>(escaped),
                            strnlen(reinterpret_cast<const char*>(escaped), kLabelBytes));
    SetDlgItemText(IDC_LABEL, shown);
    TraceDataEx(0, shown.c_str(), 0, nullptr, 0);
}

void D_ImageAdjustment::SetImageButtonColors(int link, int ID) {
    ::SetImageButtonColors(m_ImageButton, link, ID, m_SID);
}

void D_ImageAdjustment::RaisePair(int image) {
    // The lambda runs inside RaiseImagePair, before the module gets its raise, so the captured
    // references are still alive. An open image with flag bit 1 clear sends its label settings;
    // with the bit set it refreshes the placement unless the label is dirty. The OSD text goes out
    // in either case, even for a closed image.
    RaiseImagePair(m_Link, m_ID, m_SID, image, [&](W_ImageWnd& self) {
        const timage& im = Image(image);
        if (im.I_IsOpen == 1) {
            if (!(im.I_Flags & 1))
                self.SendLabelSettings();
            else if (im.I_LabelDirty == 0)
                self.RefreshLabelPlacement(0);
        }
        self.SendOSDText(m_Link, m_ID, image);
    });
}

void D_ImageAdjustment::RaiseSelected(int flag) {
    if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, m_SelImage)) w->BringToTop(flag);
}

// Under the router layout the selected image's label goes to its whole window, as if the layout
// were off.
void D_ImageAdjustment::RouterLabel() {
    tmodule& m = Module();
    const timage& im = Image(m_SelImage);
    // The flag stays off for both the rectangle and SendLabel, so neither sees the router layout.
    // It is set back to 1 without looking at its earlier value, so this may be called only while
    // the layout is on, as SelectImage makes sure.
    m.I_IsVgaRouterLayout() = 0;
    RECT r{};
    ModuleRateToRect(m_Link, m_ID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, m.B_OutputSize[m_SID].width, m.B_OutputSize[m_SID].height, &r);
    if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, m_SelImage)) w->SendLabel(r);
    m.I_IsVgaRouterLayout() = 1;
}

// An except of -1 matches no index, so every image that has a window is sent.
void D_ImageAdjustment::SendLabelSettingsAll(int except) {
    for (int i = 0; i < ImageCount(); ++i)
        if (i != except)
            if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, i)) w->SendLabelSettings();
}

// Works in a fixed order: the outgoing image is stored, m_SelImage moves, then the label, the
// stacking and the bars follow the new image. Most helpers read m_SelImage, so moving it earlier
// or later would make them act on the wrong image.
void D_ImageAdjustment::SelectImage(int id) {
    tmodule& m = Module();
    const int type = Type(), family = Family(), n = ImageCount();
    const int before = m_SelImage;
    m_ToBack = false;
    for (int i = 0; i < n; ++i)
        m_ToBack = m_ToBack || Image(i).I_ToBack == 1;

    BYTE kinds[kImagesPerOutput] = {};
    if (type == 18) {
        if (G_pControlWnd) G_pControlWnd->RefreshInputStatusForImageAdjust(m_ID);
    } else if (!AskKinds(kinds)) {
        // A failed query leaves no partial answer behind: every kind goes back to 0.
        std::memset(kinds, 0, sizeof kinds);
    }
    if (!KindsRule()) std::memset(kinds, 0, sizeof kinds);
    const bool hd =
        HDBoard() && (family == 13 || family == 15 || family == 16 || family == 17 || family == 18);
    if (!m_NoImage) StoreValues(before, kinds, hd);
    if (m.I_IsVgaRouterLayout() == 1 || m.I_IsFullScreenLayout() == 1)
        if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, before)) w->SendLabelSettings();

    // Takes both a radio's control id and a plain index: 1066 % 1064 gives 2, while an index such
    // as 3 from OnImageButton passes through unchanged.
    m_SelImage = (id % 1064) % kImagesPerOutput;
    const int sel = m_SelImage;
    CheckRadioButton(IDC_FIRST_IMAGE_RADIO, IDC_FIRST_IMAGE_RADIO + kImagesPerOutput - 1,
                     IDC_FIRST_IMAGE_RADIO + sel);
    const bool colour17 = type == 17 && (m.B_SubType == 64 || m.B_SubType == 65);
    if (colour17) m_ColourFlag = ReadColourFlag(sel);
    ShowLabel();

    bool pictureOn[4] = {true, true, true, true}; // type 18: brightness, contrast, saturation, hue
    if (type == 18) {
        SetRanges();
        if (m.B_SubType & 0x40) {
            const BYTE kind = m.B_GeometryFlags[m_SID * kImagesPerOutput + sel];
            const bool all = (kind & 3) == 2;
            // Low bits equal to 2 turn all four controls on. A kind of 0x81 on a BIOS before
            // 0x20090622 turns all four off, while 0x41 loses only hue because 65 is above 63.
            const bool off = !all && (kind & 0x80) && m_BIOS < 0x20090622;
            for (int c = kBrightness; c <= kSaturation; ++c)
                pictureOn[c] = !off;
            pictureOn[kHue] = all || kind <= 63;
            for (int c = kBrightness; c <= kHue; ++c)
                EnableCode(c, pictureOn[c]);
        }
        UpdateWindow();
    }

    // Needs the new m_SelImage, because RouterLabel sends the label of whatever image is selected.
    if (m.I_IsVgaRouterLayout() == 1) RouterLabel();
    if (m.I_IsFullScreenLayout() == 1) m.I_FullScreenLayoutImage = sel;

    if (PloxFamily()) {
        // Once any image is marked I_ToBack, selecting an image changes neither the pair order nor
        // the fade level. Otherwise images 0 and 1 set the level to 32, and 2 and 3 set it to 0.
        if (!m_ToBack) {
            RaisePair(sel);
            m.I_FadeLevel = BYTE(sel < 2 ? 32 : 0);
        }
    } else {
        const bool front = type == 17 && sel == m.B_LayerOrder[4];
        RaiseSelected(front ? 0 : 1);
    }

    LoadValues(sel, kinds, HDBoard() && (family == 13 || (family >= 15 && family <= 18)));
    // For type 18, codes disabled above are not shown again; for other types all four are.
    for (int c = kBrightness; c <= kHue; ++c)
        if (type != 18 || pictureOn[c]) ShowCode(c);
    const bool odd = sel % 2 == 1;
    if (PloxFamily()) {
        if (odd)
            ShowCode(kSharpness);
        else
            ShowCode(kCb), ShowCode(kCr);
    }
    if (HDBoard() && (family == 13 || (family >= 15 && family <= 18)))
        for (int k = 0; k < 9; ++k)
            ShowCode(kFirstHD + k);
    // The boxes are filled from the bars' own positions, so this has to follow every ShowCode
    // call.
    for (int c = 0; c < kCodes; ++c)
        SetDlgItemInt(kBox[c], Control<CScrollBar>(kSlider[c])->GetScrollPos());

    // In these families odd image indices use sharpness and even ones Cb and Cr. Type 17 in
    // product mode 3 keeps its sharpness control as it is.
    if (!(type == 17 && G_ProductMode == 3)) EnableCode(kSharpness, PloxFamily() && odd);
    EnableCode(kCb, PloxFamily() && !odd);
    EnableCode(kCr, PloxFamily() && !odd);
    // Comes last so that the colour flag decides over saturation and hue.
    if (colour17) {
        EnableCode(kSaturation, m_ColourFlag);
        EnableCode(kHue, m_ColourFlag);
    }
    SelectModuleInLayout();
}

void D_ImageAdjustment::OnImageButton(UINT id) {
    const int image = int(id - IDC_FIRST_IMAGE_BUTTON);
    SelectImage(image);
    CheckRadioButton(IDC_FIRST_IMAGE_RADIO, IDC_FIRST_IMAGE_RADIO + kImagesPerOutput - 1,
                     IDC_FIRST_IMAGE_RADIO + image);
}

// Complements RouterRestore: under the router layout this returns at once and that method acts,
// otherwise the reverse. Split-screen and full-screen layouts are raised by neither.
void D_ImageAdjustment::FinalRaising() {
    const tmodule& m = Module();
    if (m.I_IsSplitScreenLayout() == 1 || m.I_IsVgaRouterLayout() == 1 || m.I_IsFullScreenLayout() == 1)
        return;
    const int family = Family();
    if (PloxFamily()) {
        if (W_ImageWnd* first = Wnd(m_Link, m_ID, m_SID, 0)) first->RaiseOutputImages(m_Link, m_ID, 0, 1);
    } else if (family == 13 || family == 15 || family == 16 || family == 18) {
        RaiseSelected(0);
    } else {
        RaiseSelected(Type() == 17 ? 2 : 1);
    }
}

void D_ImageAdjustment::RouterRestore() {
    tmodule& m = Module();
    if (m.I_IsVgaRouterLayout() != 1) return;
    const int top = m.I_VgaRouterLayoutImage;
    // An index outside 0 to 3 raises nothing, but the saved fade level still comes back below.
    if (top >= 0 && top < 4) {
        if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, top)) {
            w->BringWindowToTop();
            w->UpdateWindow();
        }
        G_ZOLNet[m_Link].ZOL_BringToTop(m_ID, ModeCode(), top, 0);
        if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, top)) w->RefreshLabelPlacement(0);
    }
    // Written before SendFadeLevel, which is given no value of its own.
    m.I_FadeLevel = BYTE(m_SavedFadeLevel);
    if (m.m_pVGARouterDlg) m.m_pVGARouterDlg->SendFadeLevel();
}

void D_ImageAdjustment::WindowGroupVisibility() {
    ShowWindowGroupImages(m_Link, m_ID, m_SID);
}
