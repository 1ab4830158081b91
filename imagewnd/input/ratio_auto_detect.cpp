// "Aspect Auto Detect": the image's aspect detection, through the dialog that suits the module or
// as one bit of the output's detect byte.
#include "adjust/ratio_detect_dialogs.h"
#include "controlwnd/dialog_contracts.h"
#include "imagewnd/crop/crop_support.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace {

constexpr int kThisWindow = 1;
constexpr char kTypeAspectDetect = 0, kTypeAspectFlags = 46;
constexpr DWORD kType17DialogDate = 0x20100120, kHDDialogDate = 0x20060726, kDetectBitDate = 0x20060209;
constexpr int kApplied = 1;

bool AppliedOK(const DialogResult& r) {
    return r.result == IDOK && r.choice == kApplied;
}

} // namespace

// RUV_ANY type 46: the image and its two aspect detect flags (bits 5 and 4 of its aspect byte).
void W_ImageWnd::SendAspectFlags() {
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
    ModuleRateToRect(m_Link, m_ModuleID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, W, H, &d);
    ModuleRateToRect(m_Link, m_ModuleID, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                     im.I_CropSourceRightRate, im.I_CropSourceBottomRate, W, H, &crop);
    const int mode = m.B_OutputMode[m_Output] >= 0 && m.B_OutputMode[m_Output] < kOutputModeCount
                         ? G_OutputModeCode[m.B_OutputMode[m_Output]]
                         : 0;
    const int* off = m.B_InputOffset[m_Output];
    G_ZOLNet[m_Link].Tessel_Set_VideoPos(m_ModuleID, m_Image, m.B_VideoStandard[m_Output], mode, d.left,
                                         d.top, d.right, d.bottom, off[0], off[1], off[2], off[3], 0,
                                         crop.left, crop.top, crop.right, crop.bottom,
                                         static_cast<unsigned char>(m_Output), m.I_SDAspect, m.I_HDAspect,
                                         m_IsAspectDetectPass, m.B_VideoPosExtra);
}

void W_ImageWnd::OnAspectAutoDetect() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const DWORD fw = ModuleBIOSDate(m_Link, m_ModuleID);
    const bool io = !NoDeviceIO();
    const bool fullScreen = m.B_FullScreen[m_Output] == 1;
    if (G_ProductMode == 3) {
        // The custom ratio lives in the module's first window-position point.
        DisableOwnPanel();
        D_BrennicAspectAutoDetect dialog;
        dialog.m_RatioW = static_cast<BYTE>(m.I_SDAspect.x & 0xFF);
        dialog.m_RatioH = static_cast<BYTE>(m.I_SDAspect.y & 0xFF);
        dialog.m_Enable = m.B_ParamBlock[0];
        dialog.m_Mode = m.B_AspectMode[0];
        if (dialog.DoModal() == IDOK) {
            m.B_ParamBlock[0] = dialog.m_Enable;
            m.B_AspectMode[0] = dialog.m_Mode;
            m.I_SDAspect = POINT{dialog.m_RatioW, dialog.m_RatioH};
            unsigned char block[5] = {static_cast<unsigned char>(m_Image), dialog.m_Enable, dialog.m_Mode,
                                      dialog.m_RatioW, dialog.m_RatioH};
            if (io) net.RUV_ANY(m_ModuleID, kTypeAspectDetect, block, static_cast<unsigned char>(m_Image));
        }
        RefreshOwnPanel();
        return;
    }
    const bool type17Dialog = m.I_Style == 17 && fw >= kType17DialogDate;
    const bool hdDialog = (fw >= kHDDialogDate && m.B_HDBoard == 1) ||
                          (m.I_Style == 18 && (m.B_SubType & 0x40)) || m.I_Style == 20;
    if (type17Dialog || hdDialog) {
        DisableOwnPanel();
        bool applied = false;
        if (type17Dialog) {
            applied = AppliedOK(OpenDialogByName("D_ZOL8000AspectAutoDetect", kThisWindow, m_Link, m_ModuleID,
                                                 m_Output, 0, m_Image));
        } else {
            D_AspectAutoDetect dialog(this, m_Link, m_ModuleID, m_Output, 0, m_Image);
            applied = dialog.DoModal() == IDOK && dialog.m_Changed == 1;
        }
        if (!applied) {
            RefreshOwnPanel();
            return;
        }
        m_IsAspectDetectPass = 1;
        if (fullScreen) {
            const int family = m.I_Style & 0x7F;
            if (type17Dialog || family == 15 || m.I_Style == 18 || m.I_Style == 20) FullScreenPosition();
            const auto target = static_cast<unsigned char>(type17Dialog ? m_Image : m_Output);
            if (io) net.RUV_ANY(m_ModuleID, kTypeAspectDetect, &m.B_ParamBlock[m_Output], target);
            if (type17Dialog) {
                if (G_ProductMode == 2 && fw >= kPositionReadBackDate && io) SendAspectFlags();
                const int group = OutputGroup(m, m_Output);
                if (GroupFullScreenToBack(group)) ShowGroupMembersBehind(group, m_Link);
            }
            m_IsAspectDetectPass = 0;
            RefreshOwnPanel();
            return;
        }
        ApplyGeometry(m_Link, m_ModuleID, m_Image, 0, m_Output, 0);
        const auto target = static_cast<unsigned char>(type17Dialog ? m_Image : m_Output);
        if (io) net.RUV_ANY(m_ModuleID, kTypeAspectDetect, &m.B_ParamBlock[m_Output], target);
        if (type17Dialog && G_ProductMode == 2 && fw >= kPositionReadBackDate && io) {
            SendAspectFlags();
            ReadBackWindow();
        }
        if (!type17Dialog) RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
        m_IsAspectDetectPass = 0;
        RefreshOwnPanel();
        return;
    }
    if (fw < kDetectBitDate) return;
    m.B_ParamBlock[0] = static_cast<BYTE>(m.B_ParamBlock[0] ^ (1u << m_Image));
    if (io) net.RUV_ANY(m_ModuleID, kTypeAspectDetect, &m.B_ParamBlock[0], 0);
}
