// "Aspect Auto Detect": the image's aspect detection, through the dialog that suits the module or
// as one bit of the output's detect byte.
#include "adjust/ratio_detect_dialogs.h"
#include "imagewnd/crop/crop_support.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"
#include "output/zol8000_ratio_detect.h"

namespace {

// Chooses one of four ways to set aspect detection by product mode, style, board and firmware
// date; the first test that matches handles the command and returns. The dialog paths for style 17
// and HD modules place the image first and send the detect byte afterwards. While they do so,
// m_IsAspectDetectPass is 1, and FullScreenPosition hands that value to the module with the
// rectangle. The last path has no dialog and flips one bit of the detect byte.
constexpr char kTypeAspectDetect = 0, kTypeAspectFlags = 46;
constexpr DWORD kType17DialogDate = 0x20100120, kHDDialogDate = 0x20060726, kDetectBitDate = 0x20060209;

} // namespace

// RUV_ANY type 46: the image and its two aspect detect flags (bits 5 and 4 of its aspect byte).
void W_ImageWnd::SendAspectFlags() {
    // Has no device check of its own; ApplyAutoAspect calls it only when sync is true, which
    // includes that check. For image 2 with an aspect byte of 0x20 the block is 2, 1, 0.
    const timage& im = G_Module[m_Link][m_ModuleID].B_Image[m_Output][m_Image];
    unsigned char flags[3] = {static_cast<unsigned char>(m_Image),
                              static_cast<unsigned char>(im.I_AspectMode >> 5 & 1),
                              static_cast<unsigned char>(im.I_AspectMode >> 4 & 1)};
    G_ZOLNet[m_Link].RUV_ANY(m_ModuleID, kTypeAspectFlags, flags, static_cast<unsigned char>(m_Image));
}

// The image's goal rectangle sent as it stands in full screen: no clamp, no label allowance.
void W_ImageWnd::FullScreenPosition() {
    if (NoDeviceIO()) return;
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    const int W = m.B_OutputSize[m_Output].width, H = m.B_OutputSize[m_Output].height;
    RECT d{}, crop{};
    // Goal and crop are stored as rates, so both are converted with the same output size before
    // they are sent as pixel rectangles.
    ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, W, H, &d);
    ModuleRateToRect(m_Link, m_ModuleID, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                     im.I_CropSourceRightRate, im.I_CropSourceBottomRate, W, H, &crop);
    // The mode indexes a table, so a value outside it is replaced by code 0 instead of being
    // looked up.
    const int mode = m.B_OutputMode[m_Output] >= 0 && m.B_OutputMode[m_Output] < kOutputModeCount
                         ? G_OutputModeCode[m.B_OutputMode[m_Output]]
                         : 0;
    const int* off = m.B_InputOffset[m_Output];
    G_ZOLNet[m_Link].Tessel_Set_VideoPos(m_ModuleID, m_Image, m.B_VideoStandard[m_Output], mode, d.left,
                                         d.top, d.right, d.bottom, off[0], off[1], off[2], off[3], 0,
                                         crop.left, crop.top, crop.right, crop.bottom,
                                         static_cast<unsigned char>(m_Output), im.I_SDAspect, im.I_HDAspect,
                                         m_IsAspectDetectPass, im.PCAspectPair());
}

void W_ImageWnd::ApplyAutoAspect(bool readBackRates) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const bool io = !NoDeviceIO();
    // The flags and the read-back need product mode 2, firmware from the read-back date on and a
    // reachable device; otherwise both steps are skipped.
    const bool sync = G_ProductMode == 2 && ModuleBIOSDate(m_Link, m_ModuleID) >= kPositionReadBackDate && io;
    // Must be set before either placement, and is cleared at the end; there is no return in
    // between, so the flag cannot stay set.
    m_IsAspectDetectPass = 1;
    if (m.B_FullScreen[m_Output] == 1) {
        FullScreenPosition();
        if (io)
            net.RUV_ANY(m_ModuleID, kTypeAspectDetect, &m.B_ParamBlock[m_Output], static_cast<BYTE>(m_Image));
        if (sync) SendAspectFlags();
        const int group = OutputGroup(m, m_Output);
        if (GroupFullScreenToBack(group)) ShowGroupMembersBehind(group, m_Link);
    } else {
        ApplyGeometry(m_Link, m_ModuleID, m_Image, 0, m_Output, 0);
        if (io)
            net.RUV_ANY(m_ModuleID, kTypeAspectDetect, &m.B_ParamBlock[m_Output], static_cast<BYTE>(m_Image));
        if (sync) {
            SendAspectFlags();
            // With readBackRates false only the detected aspect pair is kept. With true the
            // module's rectangle may also become the goal and be sent again, still within the
            // detect pass.
            ReadBackWindow(readBackRates);
        }
    }
    m_IsAspectDetectPass = 0;
}

void W_ImageWnd::OnAspectAutoDetect() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const DWORD fw = ModuleBIOSDate(m_Link, m_ModuleID);
    const bool io = !NoDeviceIO();
    const bool fullScreen = m.B_FullScreen[m_Output] == 1;
    if (G_ProductMode == 3) {
        // The custom ratio lives in image 0's first window-position point.
        POINT& ratio = m.B_Image[0][0].I_SDAspect;
        DisableOwnPanel();
        D_BrennicAspectAutoDetect dialog;
        // The dialog works on copies, so cancelling leaves the record untouched. Each ratio part
        // is one byte, 0 to 255, which is also how it travels in the block below.
        dialog.m_RatioW = static_cast<BYTE>(ratio.x & 0xFF);
        dialog.m_RatioH = static_cast<BYTE>(ratio.y & 0xFF);
        dialog.m_Enable = m.B_ParamBlock[0];
        dialog.m_Mode = m.B_AspectMode[0];
        if (dialog.DoModal() == IDOK) {
            m.B_ParamBlock[0] = dialog.m_Enable;
            m.B_AspectMode[0] = dialog.m_Mode;
            ratio = POINT{dialog.m_RatioW, dialog.m_RatioH};
            unsigned char block[5] = {static_cast<unsigned char>(m_Image), dialog.m_Enable, dialog.m_Mode,
                                      dialog.m_RatioW, dialog.m_RatioH};
            if (io) net.RUV_ANY(m_ModuleID, kTypeAspectDetect, block, static_cast<unsigned char>(m_Image));
        }
        RefreshOwnPanel();
        return;
    }
    // A style 17 module with older firmware falls through, and may still get the HD dialog below,
    // whose date limit is earlier.
    if (m.I_Style == 17 && fw >= kType17DialogDate) {
        DisableOwnPanel();
        D_ZOL8000AspectAutoDetect dialog(this, m_Link, m_ModuleID, m_Output, 0, m_Image);
        if (dialog.DoModal() == IDOK && dialog.m_Modified) ApplyAutoAspect(true);
        RefreshOwnPanel();
        return;
    }
    // Three ways in: an HD board with recent enough firmware, style 18 with bit 0x40 in its sub
    // type, or style 20. The last two do not look at the firmware date.
    const bool hdDialog = (fw >= kHDDialogDate && m.B_HDBoard() == 1) ||
                          (m.I_Style == 18 && (m.B_SubType & 0x40)) || m.I_Style == 20;
    if (hdDialog) {
        DisableOwnPanel();
        D_AspectAutoDetect dialog(this, m_Link, m_ModuleID, m_Output, 0, m_Image);
        // Both OK and a reported change are required; otherwise the panel is refreshed and nothing
        // is placed or sent.
        if (dialog.DoModal() != IDOK || dialog.m_Changed != 1) {
            RefreshOwnPanel();
            return;
        }
        m_IsAspectDetectPass = 1;
        // This path passes the output as the last argument of the detect command, whereas
        // ApplyAutoAspect passes the image.
        const auto output = static_cast<unsigned char>(m_Output);
        if (fullScreen) {
            const int family = m.I_Style & 0x7F;
            // The mask removes bit 7, so style 143 counts as family 15 as well. Other modules with
            // an HD board get only the detect byte in full screen.
            if (family == 15 || m.I_Style == 18 || m.I_Style == 20) FullScreenPosition();
            if (io) net.RUV_ANY(m_ModuleID, kTypeAspectDetect, &m.B_ParamBlock[m_Output], output);
        } else {
            ApplyGeometry(m_Link, m_ModuleID, m_Image, 0, m_Output, 0);
            if (io) net.RUV_ANY(m_ModuleID, kTypeAspectDetect, &m.B_ParamBlock[m_Output], output);
            RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
        }
        m_IsAspectDetectPass = 0;
        RefreshOwnPanel();
        return;
    }
    // Returns before the flip, so with older firmware the stored byte stays as it is.
    if (fw < kDetectBitDate) return;
    // One bit per image, in entry 0 whatever the output: image 3 turns 0x01 into 0x09.
    m.B_ParamBlock[0] = static_cast<BYTE>(m.B_ParamBlock[0] ^ (1u << m_Image));
    if (io) net.RUV_ANY(m_ModuleID, kTypeAspectDetect, &m.B_ParamBlock[0], 0);
}
