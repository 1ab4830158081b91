// The Image Adjustment dialog's images: the change of image, the label shown, the image buttons'
// colours, and the stacking of the images on the canvas and on the module.
#include <algorithm>
#include <cstring>
#include <string>

#include "adjust/image_adjustment.h"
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

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);
constexpr int kLabelBytes = 32;

W_ImageWnd* Wnd(int link, int id, int sid, int image) {
    if (image < 0 || image >= kImagesPerOutput) return nullptr;
    return G_pImageWnd[link][id][sid][image];
}

void Solid(W_3DButton& b, COLORREF c) {
    const COLORREF bars[3] = {c, c, c};
    b.SetColors(3, bars);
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
    const bool unicode =
        (Family() == 15 && im.I_Flags > 1) || (Type() == 17 && m_BIOS > 0x20080203 && (im.I_Flags & 2));
    BYTE text[kLabelBytes + 2] = {};
    std::memcpy(text, im.I_LabelText, kLabelBytes);
    if (unicode) {
        EnableDlgItem(IDC_LABEL, FALSE);
        JRP_ShowStatic(1, kLabelSlot);
        BYTE shown[kLabelBytes] = {};
        std::memcpy(shown, EscapeMenuText(text, 1), kLabelBytes);
        JRP_SetStaticText(shown, 16, kLabelSlot);
        return;
    }
    JRP_ShowStatic(0, kLabelSlot);
    EnableDlgItem(IDC_LABEL, TRUE);
    const BYTE* escaped = EscapeMenuText(text, 0);
    const std::string shown(reinterpret_cast<const char*>(escaped),
                            strnlen(reinterpret_cast<const char*>(escaped), kLabelBytes));
    SetDlgItemText(IDC_LABEL, shown);
    TraceDataEx(0, shown.c_str(), 0, nullptr, 0);
}

void D_ImageAdjustment::SetImageButtonColors(int link, int ID) {
    if (link < 1 || link >= kLinkSlots || ID < 0 || ID >= kModuleIDs) return;
    const tmodule& m = G_Module[link][ID];
    const int family = m.I_Style & 0x7F;
    const timage* images = m.B_Image[m_SID];
    if (family == 8 || family == 9) {
        const COLORREF fixed[4] = {kRed, kGreen, kBlue, kYellow};
        for (int n = 0; n < 4; ++n)
            Solid(m_ImageButton[n], fixed[n]);
        return;
    }
    if (family == 11) {
        for (int n : {0, 2})
            if (const int c = images[n].I_VgaInput; c >= 0 && c < 10)
                Solid(m_ImageButton[n], G_VgaInputColour[c]);
        Solid(m_ImageButton[1], kGreen);
        Solid(m_ImageButton[3], kYellow);
        return;
    }
    const int count = family == 15 || family == 16 || m.I_Style == 17 || m.I_Style == 18 ? 6 : 3;
    const auto fromImage = [&](int n) {
        COLORREF bars[6];
        for (int k = 0; k < 6; ++k)
            bars[k] = RGB(images[n].I_BorderColor[k][0], images[n].I_BorderColor[k][1],
                          images[n].I_BorderColor[k][2]);
        m_ImageButton[n].SetColors(count, bars);
    };
    for (int n = 0; n < 4; ++n)
        fromImage(n);
    const int images5to8 = m.B_ImageCount[m_SID] == 5   ? 1
                           : m.B_ImageCount[m_SID] == 6 ? 2
                           : m.B_ImageCount[m_SID] == 8 ? 4
                                                        : 0;
    for (int n = 4; n < 4 + images5to8; ++n)
        fromImage(n);
    if (m.B_ImageCount[m_SID] == 5 && m.I_Style == 18) Solid(m_ImageButton[4], kYellow);
}

// The pairs of families 8, 9 and 11: the image becomes the upper one of its pair, its pair the upper
// pair; images 5 to 8 take the step of image 4.
void D_ImageAdjustment::RaisePair(int image) {
    tmodule& m = Module();
    const int step = std::min(image, 3), partner = step ^ 1;
    W_ImageWnd* self = Wnd(m_Link, m_ID, m_SID, image);
    if (Image(partner).I_ToBack != 1)
        if (W_ImageWnd* other = Wnd(m_Link, m_ID, m_SID, partner)) {
            other->BringWindowToTop();
            other->Redraw();
        }
    if (self) self->BringWindowToTop();
    int* series = step < 2 ? m.B_WndSeries_Slave1 : m.B_WndSeries_Slave2;
    series[0] = partner;
    series[1] = step;
    m.B_SlaveSeries[0] = step < 2 ? 1 : 0;
    m.B_SlaveSeries[1] = step < 2 ? 0 : 1;
    if (self) {
        self->UpdateWindow();
        const timage& im = Image(image);
        if (im.I_IsOpen == 1) {
            if (!(im.I_Flags & 1))
                self->SendLabelSettings();
            else if (im.I_LabelDirty == 0)
                self->RefreshLabelPlacement(0);
        }
        self->SendOSDText(m_Link, m_ID, image);
    }
    G_ZOLNet[m_Link].ZOL_BringToTop(m_ID, ModeCode(), image, 0);
}

void D_ImageAdjustment::RaiseSelected(int flag) {
    if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, m_SelImage)) w->BringToTop(flag);
}

// Under the router layout the selected image's label goes to its whole window, as if the layout
// were off.
void D_ImageAdjustment::RouterLabel() {
    tmodule& m = Module();
    const timage& im = Image(m_SelImage);
    m.I_IsVgaRouterLayout() = 0;
    RECT r{};
    ModuleRateToRect(m_Link, m_ID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, m.B_OutputSize[m_SID].width, m.B_OutputSize[m_SID].height, &r);
    if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, m_SelImage)) w->SendLabel(r);
    m.I_IsVgaRouterLayout() = 1;
}

void D_ImageAdjustment::SendLabelSettingsAll(int except) {
    for (int i = 0; i < ImageCount(); ++i)
        if (i != except)
            if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, i)) w->SendLabelSettings();
}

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
        std::memset(kinds, 0, sizeof kinds);
    }
    if (!KindsRule()) std::memset(kinds, 0, sizeof kinds);
    const bool hd =
        HDBoard() && (family == 13 || family == 15 || family == 16 || family == 17 || family == 18);
    if (!m_NoImage) StoreValues(before, kinds, hd);
    if (m.I_IsVgaRouterLayout() == 1 || m.I_IsFullScreenLayout() == 1)
        if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, before)) w->SendLabelSettings();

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
            const bool off = !all && (kind & 0x80) && m_BIOS < 0x20090622;
            for (int c = kBrightness; c <= kSaturation; ++c)
                pictureOn[c] = !off;
            pictureOn[kHue] = all || kind <= 63;
            for (int c = kBrightness; c <= kHue; ++c)
                EnableCode(c, pictureOn[c]);
        }
        UpdateWindow();
    }

    if (m.I_IsVgaRouterLayout() == 1) RouterLabel();
    if (m.I_IsFullScreenLayout() == 1) m.I_FullScreenLayoutImage = sel;

    if (PloxFamily()) {
        if (!m_ToBack) {
            RaisePair(sel);
            m.I_FadeLevel = BYTE(sel < 2 ? 32 : 0);
        }
    } else {
        const bool front = type == 17 && sel == m.B_LayerOrder[4];
        RaiseSelected(front ? 0 : 1);
    }

    LoadValues(sel, kinds, HDBoard() && (family == 13 || (family >= 15 && family <= 18)));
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
    for (int c = 0; c < kCodes; ++c)
        SetDlgItemInt(kBox[c], Control<CScrollBar>(kSlider[c])->GetScrollPos());

    if (!(type == 17 && G_ProductMode == 3)) EnableCode(kSharpness, PloxFamily() && odd);
    EnableCode(kCb, PloxFamily() && !odd);
    EnableCode(kCr, PloxFamily() && !odd);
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
    if (top >= 0 && top < 4) {
        if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, top)) {
            w->BringWindowToTop();
            w->UpdateWindow();
        }
        G_ZOLNet[m_Link].ZOL_BringToTop(m_ID, ModeCode(), top, 0);
        if (W_ImageWnd* w = Wnd(m_Link, m_ID, m_SID, top)) w->RefreshLabelPlacement(0);
    }
    m.I_FadeLevel = BYTE(m_SavedFadeLevel);
    if (m.m_pVGARouterDlg) m.m_pVGARouterDlg->SendFadeLevel();
}

// A window group shows, on each member, the open images (product mode 1: but the one its layer list
// keeps hidden) and raises the member's full-screen image in layer order.
void D_ImageAdjustment::WindowGroupVisibility() {
    const int group = Module().B_GroupIndex[m_SID];
    if (group >= kMaxGroups || G_GroupLayoutFullScreen[group] != 1) return;
    ForEachGroupMember(group, [](int link, int id, int sid) {
        const tmodule& member = G_Module[link][id];
        const int n = std::clamp<int>(member.B_ImageCount[sid], 0, kImagesPerOutput);
        for (int i = 0; i < n; ++i) {
            W_ImageWnd* w = Wnd(link, id, sid, i);
            if (!w) continue;
            const bool open = member.B_Image[sid][i].I_IsOpen == 1;
            const bool shown = open && (G_ProductMode == 0 || G_ProductMode == 2 ||
                                        (G_ProductMode == 1 && i != member.B_LayerOrder[6]));
            w->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        }
        if (member.B_FullScreen[sid] == 1)
            if (W_ImageWnd* w = Wnd(link, id, sid, member.B_FullScreenImage[sid])) w->RaiseInLayerOrder(0);
    });
}
