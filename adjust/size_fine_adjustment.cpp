// The Size Fine Adjustment dialog: the size buttons, Update and the Size dialog's apply path.
#include "adjust/size_fine_adjustment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "adjust/image_buttons.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/module_window_read.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Changes the size of one image by buttons or typed numbers and applies the result. Each button
// handler refreshes the limits, changes a copy of the image's current rectangle, takes back what
// passes a limit, and hands the copy to ApplyRect. Typed sizes are rounded and limited here, then
// go through ApplyTyped. The width step depends on the product mode, the module family and whether
// the input aspect is kept, while the height moves by one line. With the aspect kept, ApplyRect
// refits the rectangle before it is sent, so the final size can differ from the requested one.
constexpr BYTE kKeepAspectBit = 0x80;

// An index outside the table gives 0. The label size is masked to 0-15 before it comes here, so
// values 5-15 do occur as far as this function is concerned.
int Label5(const int (&table)[5], int index) {
    return index >= 0 && index < 5 ? table[index] : 0;
}

void Trace(const char* text) {
    TraceDataEx(0, text, 0, nullptr, 0);
}

} // namespace

D_SizeFineAdjustment::D_SizeFineAdjustment(CWnd* parent, int link, int moduleID, int output)
    : D_PositionFineAdjustment(IDD, FineDialog::Size, parent, link, moduleID, output) {}

const MessageMap* D_SizeFineAdjustment::GetMessageMap() const {
    // Built once on the first call and chained to the base dialog's map, which handles what isn't
    // listed here.
    static const MessageMap map{D_PositionFineAdjustment::GetMessageMap(),
                                {
                                    OnCommand<&D_SizeFineAdjustment::OnHeightPlus>(IDC_HEIGHT_PLUS),
                                    OnCommand<&D_SizeFineAdjustment::OnWidthMinus>(IDC_WIDTH_MINUS),
                                    OnCommand<&D_SizeFineAdjustment::OnWidthPlus>(IDC_WIDTH_PLUS),
                                    OnCommand<&D_SizeFineAdjustment::OnHeightMinus>(IDC_HEIGHT_MINUS),
                                }};
    return &map;
}

BOOL D_SizeFineAdjustment::OnInitDialog() {
    m_OSDBiosDate = ModuleOSDDate(m_Link, m_ModuleID);
    D_PositionFineAdjustment::OnInitDialog();
    // These maxima replace what the base initialisation left in m_MaxHeight, so they must come
    // after it.
    if (Module().I_Style == 17) m_MaxHeight = 900;
    if (Module().I_Style == 18 && m_SelImage == 4) m_MaxHeight = Module().B_OutputSize[m_Output].height;
    if (m_NoImage) {
        // The loop runs over consecutive ids from "H+" to "H -", so the four size buttons must
        // keep adjacent ids in that order.
        for (UINT id = IDC_HEIGHT_PLUS; id <= IDC_HEIGHT_MINUS; ++id)
            EnableDlgItem(id, FALSE);
    }
    return TRUE;
}

void D_SizeFineAdjustment::InitStep() {
    // The step is for widths only. With a kept aspect of 4:3 the PLOX families move by 4 pixels,
    // so every step matches a whole 3 lines of height.
    const timage& im = Image(m_SelImage);
    if (G_ProductMode == 2)
        m_Step = 2;
    else if (PloxFamily())
        m_Step = (im.I_AspectMode & kKeepAspectBit) ? im.I_AspectX : 2;
    else
        m_Step = 16;
}

// "H :", "H+" and "H -" are fixed while the input aspect is kept, or the module holds both aspect terms.
void D_SizeFineAdjustment::EnableHeightBox() {
    D_PositionFineAdjustment::EnableHeightBox();
    // The base class decides whether the height may be edited; the two buttons copy the state of
    // its box, so the base call has to come first.
    const BOOL enable = GetDlgItem(IDC_H)->IsWindowEnabled();
    EnableDlgItem(IDC_HEIGHT_PLUS, enable && !m_NoImage);
    EnableDlgItem(IDC_HEIGHT_MINUS, enable && !m_NoImage);
}

// The maxima of the newly chosen image, without noting its signal kind.
void D_SizeFineAdjustment::OnImageSelected() {
    if (PloxFamily()) return;
    tmodule& m = Module();
    const int index = m_Output * kImagesPerOutput + m_SelImage;
    // The flags byte is saved around Limits() and put back, so nothing that call does to it
    // remains. Terms() reads bit 0 of the same byte to choose its height limit.
    const BYTE kind = m.B_GeometryFlags[index];
    const FineSizeLimits l = Limits();
    m.B_GeometryFlags[index] = kind;
    m_MaxWidth = l.maxWidth;
    m_MaxHeight = l.maxHeight;
}

FineSizeLimits D_SizeFineAdjustment::Limits() const {
    // The leading :: picks the global function; the member of the same name, which takes no
    // arguments, is what the button handlers call.
    return ::ComputeSizeLimits(m_Link, m_ModuleID, m_Output, m_SelImage, FineDialog::Size);
}

// The label part of the height: families 13, 14 and type 18 their label; family 15's small label
// with its margin.
int D_SizeFineAdjustment::LabelAllowance() const {
    const timage& im = Image(m_SelImage);
    if (!(im.I_Flags & 1)) return 0;
    const int family = Family(), type = Module().I_Style;
    // The low four bits of the label size choose the font height, while bit 0x80 marks the small
    // label: 0x82 is a small label with table entry 2.
    const int height = Label5(G_LabelFontHeight, im.I_LabelSize & 15);
    if (family == 13 || family == 14 || type == 18) return height;
    if (family == 15 && (im.I_LabelSize & 0x80)) return height + im.I_Border;
    return 0;
}

// Gives the aspect the module reports for a window it holds. The result is true only when both
// terms are nonzero, and callers use x and y only then. The image window's detected aspect is
// updated even when a term is zero.
bool D_SizeFineAdjustment::HeldAspect(BYTE& x, BYTE& y) {
    x = y = 0;
    if (!ModuleHeldWindow(m_SelImage)) return false;
    const tsize s = Module().B_OutputSize[m_Output];
    const ModuleWindowRect r = ReadModuleWindowRect(m_Link, m_ModuleID, m_SelImage, s.width, s.height);
    if (W_ImageWnd* w = G_pImageWnd[m_Link][m_ModuleID][m_Output][m_SelImage])
        w->m_DetectedAspectX = r.aspectX, w->m_DetectedAspectY = r.aspectY;
    x = r.aspectX, y = r.aspectY;
    return x && y;
}

void D_SizeFineAdjustment::OnHeightPlus() {
    if (m_NoImage) return;
    ComputeSizeLimits();
    RECT r = m_CurRect[m_SelImage];
    r.bottom += 1;
    const int h = r.bottom - r.top;
    // The extra line is taken back when it passes the maximum plus the label. With a maximum of
    // 1080 and no label, 1080 grows to 1081 and returns to 1080. Type 18 also holds images other
    // than 4 to 600 lines.
    if (h > m_MaxHeight + LabelAllowance() || (Module().I_Style == 18 && m_SelImage != 4 && h > 600))
        r.bottom -= 1;
    ApplyRect(r);
}

void D_SizeFineAdjustment::OnHeightMinus() {
    if (m_NoImage) return;
    ComputeSizeLimits();
    RECT r = m_CurRect[m_SelImage];
    r.bottom -= 1;
    const int family = Family();
    // Only these families check the minimum height here.
    if (family == 13 || family == 15 || family == 17 || family == 18) {
        char line[64];
        std::snprintf(line, sizeof line, " %d - %d < %d+%d ", int(r.bottom), int(r.top), m_MinHeight, 0);
        Trace(line);
        if (r.bottom - r.top < m_MinHeight) r.bottom += 1;
    }
    ApplyRect(r);
}

// Gathers what both width buttons need: whether the aspect is kept, the height that 32 pixels of
// width bring with them, and the height above which type 18 family steps grow.
D_SizeFineAdjustment::WidthTerms D_SizeFineAdjustment::Terms() const {
    const tmodule& m = Module();
    const timage& im = Image(m_SelImage);
    const int index = m_Output * kImagesPerOutput + m_SelImage;
    int lh = 0;
    GetLabelHeight(m_Link, m_ModuleID, index, &lh);
    WidthTerms t;
    t.keep = im.I_AspectMode & kKeepAspectBit;
    // For 4:3 this is 32 / 4 * 3 = 24 lines, for 16:9 it is 2 * 9 = 18. The test on I_AspectX
    // keeps a zero term out of the division.
    t.g = t.keep && im.I_AspectX ? (32 / im.I_AspectX) * im.I_AspectY : 0;
    t.limit = lh + ((m.B_GeometryFlags[index] & 1) ? 560 : 460);
    return t;
}

void D_SizeFineAdjustment::OnWidthPlus() {
    if (m_NoImage) return;
    ComputeSizeLimits();
    const timage& im = Image(m_SelImage);
    RECT r = m_CurRect[m_SelImage];
    const WidthTerms t = Terms();
    BYTE ax = 0, ay = 0;
    // In product mode 2 an aspect held by the module comes first and moves the width by twice its
    // x term, for example 32 for 16:9. Otherwise a kept aspect moves it by 4 or 8, chosen by the
    // low seven bits of the aspect mode, and by 0 for other values.
    if (G_ProductMode == 2) {
        if (HeldAspect(ax, ay))
            r.right += 2 * ax;
        else if (t.keep)
            r.right += (im.I_AspectMode & 0x7F) == 0 ? 4 : (im.I_AspectMode & 0x7F) == 1 ? 8 : 0;
        else
            r.right += m_Step;
    } else if (Family() == 18) {
        // The height is judged as it would be after a 32 pixel step. By width alone, 800 goes to
        // 816 with a step of 16, and 816 goes to 848 with a step of 32.
        const bool big = r.right - r.left >= 816 || r.bottom - r.top + t.g > t.limit;
        r.right += big && m_SelImage != 4 ? 32 : m_Step;
    } else {
        r.right += m_Step;
    }
    // The maximum limits the width; the apply keeps the box inside the output.
    if (r.right - r.left > m_MaxWidth) r.right = r.left + m_MaxWidth;
    ApplyRect(r);
}

void D_SizeFineAdjustment::OnWidthMinus() {
    if (m_NoImage) return;
    ComputeSizeLimits();
    const timage& im = Image(m_SelImage);
    RECT r = m_CurRect[m_SelImage];
    const WidthTerms t = Terms();
    if (G_ProductMode == 2) {
        BYTE ax = 0, ay = 0;
        if (HeldAspect(ax, ay))
            r.right -= 2 * ax;
        else if (t.keep)
            r.right -= (im.I_AspectMode & 0x7F) == 0 ? 4 : (im.I_AspectMode & 0x7F) == 1 ? 8 : 0;
        else
            r.right -= m_Step;
    } else if (Family() == 18) {
        const int w = r.right - r.left;
        // Mirrors the steps of "W+": 848 goes back to 816 by 32, and exactly 832 takes 16 so that
        // it also meets 816, where the steps change size.
        if ((w > 832 || r.bottom - r.top - t.g > t.limit) && m_SelImage != 4)
            r.right -= 32;
        else if (w == 832)
            r.right -= 16;
        else
            r.right -= m_Step;
    } else {
        r.right -= m_Step;
    }
    // Type 17 with a kept aspect checks the height that follows from the width. With a border of 2
    // the margin is 4, so a width of 644 at 4:3 gives 640 / 4 * 3 + 4 = 484 lines to compare with
    // the minimum.
    if (Module().I_Style == 17 && t.keep && im.I_AspectX) {
        const int margin = (im.I_Border & 0x80) ? 0 : (im.I_Border & 0x3F) * 2;
        const int height =
            static_cast<uint16_t>((r.right - r.left - margin) / im.I_AspectX * im.I_AspectY + margin);
        if (height < m_MinHeight) r.right += m_Step;
    } else if (r.right - r.left < m_MinWidth) {
        r.right += m_Step;
    }
    ApplyRect(r);
}

void D_SizeFineAdjustment::OnUpdate() {
    if (m_NoImage) return;
    ComputeSizeLimits();
    const POINT at = TypedPosition();
    const std::string typedW = GetDlgItemText(IDC_W);
    int width = std::atoi(typedW.c_str());
    // Integer division rounds down to a multiple of 16: 1000 becomes 992. Product mode 2 takes the
    // number as typed.
    if (G_ProductMode != 2) width = width / 16 * 16;
    char line[96];
    std::snprintf(line, sizeof line, "qq %s %d ", typedW.c_str(), width);
    Trace(line);
    width = std::min(width, m_MaxWidth);
    std::snprintf(line, sizeof line, "qq %s %d ", typedW.c_str(), width);
    Trace(line);
    // Applied after the maximum, so the minimum wins if the two conflict. Text that isn't a number
    // reads as 0 and therefore becomes the minimum as well.
    width = std::max(width, m_MinWidth);
    std::snprintf(line, sizeof line, "qq %s %x ", typedW.c_str(), m_MinWidth);
    Trace(line);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const int height =
        std::clamp(std::atoi(GetDlgItemText(IDC_H).c_str()), m_MinHeight, std::max(m_MinHeight, m_MaxHeight));
    ApplyTyped(at, width, height);
}

// The Size dialog's apply: the box fitted to the input aspect first, then held, stored, aligned and
// sent whole; the module's own window read back.
void D_SizeFineAdjustment::ApplyRect(RECT r) {
    tmodule& m = Module();
    timage& im = Image(m_SelImage);
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    W_ImageWnd* w = G_pImageWnd[m_Link][m_ModuleID][m_Output][m_SelImage];
    m_Modified = 1;
    if (w) w->m_IsSizeTracking = 0;
    // The order matters: the rectangle is stored as rates, the rates are fitted to the aspect, and
    // the fitted rates are turned back into pixels in r. Without the last step the rectangle sent
    // below would still be the unfitted one.
    if (im.I_AspectMode & kKeepAspectBit) {
        SetImageRates(m_Link, m_ModuleID, m_SelImage, r.left, r.top, r.right, r.bottom, W, H, m_Output);
        // The fit uses the client area of the parent window, or the output size when there is no
        // window or parent.
        RECT client{0, 0, W, H};
        if (w && w->GetParent()) w->GetParent()->GetClientRect(&client);
        FitImageToAspect(m_Link, m_ModuleID, m_SelImage, im.I_AspectX, im.I_AspectY, client.left, client.top,
                         client.right, client.bottom, m_Output);
        RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                   im.I_CropGoalBottomRate, FineBasisWidth(Target(m_SelImage)), H, &r);
    }
    // The limits may change the rectangle once more, so the boxes show what ApplyRectWithLimits
    // returns, not the request.
    ShowRect(ApplyRectWithLimits(Target(m_SelImage), r, DialogLimits(), FineApply::SizeDialog));
    if (!PloxFamily()) {
        if (ModuleHeldWindow(m_SelImage)) ReadModuleWindow();
        ShowWindowGroupImages(m_Link, m_ModuleID, m_Output);
    }
    UpdateWindow();
}
