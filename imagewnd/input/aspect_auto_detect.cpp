// "Aspect Auto Detect": the image's aspect detection, through the dialog that suits the module or
// as one bit of the output's detect byte.
#include "controlwnd/dialog_contracts.h"
#include "imagewnd/fullscreen/full_screen_steps.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr int kThisWindow = 1;
constexpr char kTypeAspectDetect = 0, kTypeAspectFlags = 46;
// The dates are hex digits in year, month, day order, so a plain numeric comparison sorts them by
// time: 0x20060209 is below 0x20060726.
constexpr DWORD kType17DialogDate = 0x20100120, kHDDialogDate = 0x20060726, kDetectBitDate = 0x20060209;
constexpr int kApplied = 1;

// OK alone is not enough: a dialog closed with OK but with another choice counts as not applied.
bool AppliedOK(const DialogResult& r) {
    return r.result == IDOK && r.choice == kApplied;
}

} // namespace

// The first matching path wins: the product mode 3 dialog, then the type-17 or HD dialog, then a
// plain toggle without a dialog. Firmware too old for all three leaves everything unchanged.
void W_ImageWnd::OnAspectAutoDetect() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    CZOL_Net& net = G_ZOLNet[m_Link];
    const DWORD fw = ModuleBIOSDate(m_Link, m_ModuleID);
    const bool io = !NoDeviceIO();
    const bool fullScreen = m.B_FullScreen[m_Output] == 1;
    if (G_ProductMode == 3) {
        // The custom ratio lives in the module's first window-position point.
        DisableOwnPanel();
        const DialogResult r =
            OpenDialogByName("D_BrennicAspectAutoDetect", int(m.I_SDAspect.x & 0xFF),
                             int(m.I_SDAspect.y & 0xFF), int(m.B_ParamBlock[0]), int(m.B_AspectMode[0]));
        if (r.result == IDOK && io) {
            // The bytes come from the module record after the dialog has closed, not from the
            // result, so the block carries whatever the record holds by then.
            unsigned char block[5] = {static_cast<unsigned char>(m_Image), m.B_ParamBlock[0],
                                      m.B_AspectMode[0], static_cast<unsigned char>(m.I_SDAspect.x & 0xFF),
                                      static_cast<unsigned char>(m.I_SDAspect.y & 0xFF)};
            net.RUV_ANY(m_ModuleID, kTypeAspectDetect, block, static_cast<unsigned char>(m_Image));
        }
        RefreshOwnPanel();
        return;
    }
    // This flag takes precedence when both are true: it picks the dialog name, the target byte and
    // the steps after sending.
    const bool type17Dialog = m.I_Style == 17 && fw >= kType17DialogDate;
    const bool hdDialog = (fw >= kHDDialogDate && m.B_HDBoard == 1) ||
                          (m.I_Style == 18 && (m.B_SubType & 0x40)) || m.I_Style == 20;
    if (type17Dialog || hdDialog) {
        DisableOwnPanel();
        const char* dialog = type17Dialog ? "D_ZOL8000AspectAutoDetect" : "D_AspectAutoDetect";
        if (!AppliedOK(OpenDialogByName(dialog, kThisWindow, m_Link, m_ModuleID, m_Output, 0, m_Image))) {
            RefreshOwnPanel();
            return;
        }
        if (fullScreen) {
            // The full-screen placement of the detected window is not sent from here.
            TraceDataEx(0, "CWnd aspect detect in full screen: position not sent", 0, nullptr, 0);
            RefreshOwnPanel();
            return;
        }
        // The flag covers the geometry, the sending and the raise below; an exit added before it
        // is cleared would leave it set for later calls.
        m_IsAspectDetectPass = 1;
        ApplyGeometry(m_Link, m_ModuleID, m_Image, 0, m_Output, 0);
        // Type 17 is addressed by image and the others by output, while the detect byte itself is
        // taken by output in both cases.
        const auto target = static_cast<unsigned char>(type17Dialog ? m_Image : m_Output);
        if (io) net.RUV_ANY(m_ModuleID, kTypeAspectDetect, &m.B_ParamBlock[m_Output], target);
        if (type17Dialog && G_ProductMode == 2 && fw >= kPositionReadBackDate && io) {
            // Image number, then bits 5 and 4 of the aspect mode as separate 0 or 1 bytes: a mode
            // of 0x20 gives 1, 0.
            unsigned char flags[3] = {static_cast<unsigned char>(m_Image),
                                      static_cast<unsigned char>(im.I_AspectMode >> 5 & 1),
                                      static_cast<unsigned char>(im.I_AspectMode >> 4 & 1)};
            net.RUV_ANY(m_ModuleID, kTypeAspectFlags, flags, static_cast<unsigned char>(m_Image));
            ReadBackWindow();
        }
        if (!type17Dialog) RaiseOutputImages(m_Link, m_ModuleID, m_Image, 0);
        m_IsAspectDetectPass = 0;
        RefreshOwnPanel();
        return;
    }
    if (fw < kDetectBitDate) return;
    // One bit per image, flipped on each call: image 2 turns 0x01 into 0x05, and the next call
    // turns it back. The record changes even when device I/O is off.
    m.B_ParamBlock[0] = static_cast<BYTE>(m.B_ParamBlock[0] ^ (1u << m_Image));
    if (io) net.RUV_ANY(m_ModuleID, kTypeAspectDetect, &m.B_ParamBlock[0], 0);
}
