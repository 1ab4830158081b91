// Aspect Auto Detect of a type-17 image: the store step, the apply sequence, the minimum-size warning,
// and OK, Update and Cancel.
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "output/zol8000_ratio_detect.h"
#include "platform/user_dialogs.h"

namespace {

// The two equal bits belong to different bytes, the lock bit to I_AspectMode and the other to
// I_Border. The border width takes the low six bits, 0 to 63.
constexpr BYTE kLockBit = 0x80, kBorderOffBit = 0x80, kBorderWidth = 0x3F;

} // namespace

// Copies the controls into the record and sends nothing; Apply does the rest for OnUpdate.
void D_ZOL8000AspectAutoDetect::Store() {
    tmodule& m = Module();
    timage& im = Image();
    // One bit for each image of the output: image 2 has the value 4, so a byte of 1 becomes 5 when
    // it is enabled.
    const BYTE bit = static_cast<BYTE>(1u << m_nImage);
    BYTE& autoAspect = m.B_ParamBlock[m_nOutput];
    // 1.
    if (m_Enable.GetCheck() != BST_CHECKED) {
        // Switching off clears this image's bit and leaves the stored pairs and mode flags for the
        // next time.
        autoAspect = static_cast<BYTE>(autoAspect & ~bit);
        return;
    }
    // 2.
    autoAspect = static_cast<BYTE>(autoAspect | bit);
    // Tests the date alone, while SyncControls also asks for product mode 2.
    const bool newer = m_Date >= kSyncDate;
    const bool autoSync = IsDlgButtonChecked(IDC_AUTO_DETECT) == BST_CHECKED;
    // With automatic sync the radios are locked, so the stored pairs are kept rather than read
    // from them.
    if (!(newer && autoSync)) {
        // Each button is tested for itself, so a pair with no radio checked keeps its stored
        // value.
        if (m_SD169.GetCheck() == BST_CHECKED) im.I_SDAspect = kWide;
        if (m_SD43.GetCheck() == BST_CHECKED) im.I_SDAspect = kNarrow;
        if (m_HD169.GetCheck() == BST_CHECKED) im.I_HDAspect = kWide;
        if (m_HD43.GetCheck() == BST_CHECKED) im.I_HDAspect = kNarrow;
        for (const ZOL8000ComputerAspect& a : kZOL8000ComputerAspects)
            if (IsDlgButtonChecked(int(a.id)) == BST_CHECKED) im.I_PCAspect = a.aspect;
        if (IsDlgButtonChecked(IDC_PC_CUSTOM) == BST_CHECKED)
            im.I_PCAspect = POINT{m_CustomW.GetCurSel() + 1, m_CustomH.GetCurSel() + 1};
    }
    // 3.
    if (!newer) return;
    // Fit and the lock bit exclude each other: checking Fit clears the lock, while unchecking it
    // leaves the lock bit as it was.
    if (m_Fit.GetCheck() == BST_CHECKED)
        im.I_AspectMode = static_cast<BYTE>((im.I_AspectMode & ~kLockBit) | kFitBit);
    else
        im.I_AspectMode = static_cast<BYTE>(im.I_AspectMode & ~kFitBit);
    im.I_AspectMode =
        static_cast<BYTE>(autoSync ? im.I_AspectMode | kSyncAutoBit : im.I_AspectMode & ~kSyncAutoBit);
}

// Without an image window nothing is applied; the record keeps what Store wrote.
void D_ZOL8000AspectAutoDetect::Apply(bool readBackRates) {
    if (W_ImageWnd* wnd = Window()) wnd->ApplyAutoAspect(readBackRates);
}

// Estimates the picture size after fitting and only warns; the settings stay in force whatever the
// answer is.
void D_ZOL8000AspectAutoDetect::CheckMinimumSize(bool update) {
    if (m_Enable.GetCheck() != BST_CHECKED) return;
    tmodule& m = Module();
    timage& im = Image();
    const int outW = m.B_OutputSize[m_nOutput].width, outH = m.B_OutputSize[m_nOutput].height;
    // 1.
    RECT r{};
    const bool whole = m.B_FullScreen[m_nOutput] == 1 ||
                       (GroupFullScreenToBack(OutputGroup(m, m_nOutput)) && im.I_IsFullScreen == 1);
    if (whole)
        r = RECT{0, 0, outW, outH};
    else
        RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                   im.I_CropGoalBottomRate, outW, outH, &r);
    // 2.
    if (im.I_Flags & 1) r.bottom -= LabelHeight(G_LabelFontHeight, im.I_LabelSize & 0x0F);
    // The border takes its width from both sides: 0x05 removes 10 from the width and the height,
    // 0x85 removes nothing.
    if (!(im.I_Border & kBorderOffBit)) {
        const int border = 2 * (im.I_Border & kBorderWidth);
        r.right -= border;
        r.bottom -= border;
    }
    // 3.-4.
    const int W = r.right - r.left, H = r.bottom - r.top;
    // The 1 : 1 pair remains for a video input whose text names none of the SDI kinds below.
    POINT a{1, 1};
    if (m_Computer) {
        a = im.I_PCAspect;
    } else if (m_SignalText.find("HD-SDI") != std::string::npos ||
               m_SignalText.find("3G-SDI") != std::string::npos) {
        a = kWide;
        // The record is corrected too, so an HD signal ends with 16 : 9 whatever was stored.
        im.I_HDAspect = kWide;
    } else if (m_SignalText.find("SD-SDI") != std::string::npos) {
        a = im.I_SDAspect;
    }
    // Also prevents a division by zero below; a custom list without a selection is stored as 0.
    if (a.x <= 0 || a.y <= 0) return; // no aspect to fit by
    // 5.
    const bool mode2 = G_ProductMode == 2;
    bool warn = false, fillsWidth = false;
    // Tries the full width first, rounding down to whole units of the pair. An area of 160 x 120
    // at 16 : 9 gives 160 / 16 * 9 = 90, which fits; 90 is under 116 but not under 48, so product
    // mode 2 stays quiet.
    const int h = (W / int(a.x)) * int(a.y);
    if (h <= H) {
        fillsWidth = true;
        warn = h < (mode2 ? 48 : 116);
    } else {
        // The height limits instead: 400 x 90 at 4 : 3 gives 90 / 3 * 4 = 120, which warns below
        // 128 but not below 120.
        const int w = (H / int(a.y)) * int(a.x);
        warn = w <= W && w < (mode2 ? 120 : 128);
    }
    if (!warn) return;
    // 6.
    const char* text = "The minimum width should be 128 or the minimum height should be 116.";
    if (mode2) {
        text = "The minimum width should be 120 or the minimum height should be 48.";
        if (update && fillsWidth)
            text = m_Computer ? "The minimum width should be 128 or the minimum height should be 48."
                              : "The minimum width should be 48 or the minimum height should be 48.";
    }
    MessageBox(this, text, "WARNING", MB_OK);
}

void D_ZOL8000AspectAutoDetect::OnOK() {
    // After Update the flag is clear, so an unchanged dialog is not stored a second time.
    if (m_Modified) {
        Store();
        CheckMinimumSize(false);
    }
    CDialog::OnOK();
}

void D_ZOL8000AspectAutoDetect::OnUpdate() {
    Store();
    Apply(true);
    m_Modified = 0;
    // Tells OnCancel that the window has been changed and must be applied again with the old
    // values.
    m_Applied = 1;
    CheckMinimumSize(true);
}

void D_ZOL8000AspectAutoDetect::OnCancel() {
    timage& im = Image();
    // The aspect radios write the record at once: their values go back whatever happened.
    im.I_SDAspect = m_UndoSD;
    im.I_HDAspect = m_UndoHD;
    im.I_PCAspect = m_UndoPC;
    // The detection bit and the mode flags are written by Store, which before Cancel can have run
    // only through Update; otherwise they are still as opened.
    if (m_Applied) {
        im.I_CropGoalLeftRate = m_UndoRates[0];
        im.I_CropGoalTopRate = m_UndoRates[1];
        im.I_CropGoalRightRate = m_UndoRates[2];
        im.I_CropGoalBottomRate = m_UndoRates[3];
        Module().B_ParamBlock[m_nOutput] = m_UndoAuto;
        im.I_AspectMode = m_UndoFlags;
        // Reads the fit flag after it has been restored, so the old mode decides about the rates.
        Apply((im.I_AspectMode & kFitBit) != 0);
    }
    m_Applied = m_Modified = 0;
    CDialog::OnCancel();
}
