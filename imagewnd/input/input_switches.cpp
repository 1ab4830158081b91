// Input setting commands of the image menu: the per-image bit switches sent whole with RUV_ANY, the
// VGA / DVI adjustment with its chip busy check, and the dialogs of the manual source position and
// the background colour.
#include <cstdio>

#include "adjust/manual_adjustment_position.h"
#include "adjust/set_offset.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/input/input_support.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "output/background_color.h"
#include "platform/user_dialogs.h"

namespace {

// Flips setting bits in the module record and then sends the whole byte that holds them, so the
// neighbouring bits travel along unchanged. The record changes even when device traffic is off,
// because only the send is guarded. Switches that belong to a VGA chip first turn the image number
// into a chip number and stop if the records have no room for it. The commands with dialogs change
// no record here; the adjustment first makes sure that the chip is idle.
constexpr int kThisWindow = 1, kNoParent = 0;
constexpr char kTypeCloseCaption = 6, kTypeVgaAutoDetect = 19, kTypeAutoBlackBar = 44;
constexpr DWORD kVgaChipBitsDate = 0x20080319;
constexpr char kChip1601 = 7;
constexpr unsigned kBusyRegister = 0x3002;
constexpr int kIdleReads = 5;
// UB1601Reg and the bit pairs of B_DetectLockBits hold four chips.
constexpr int kVgaChips = 4;

// Exclusive-or flips a single bit: 0x05 with bit 1 gives 0x07, and a second call gives 0x05 again.
// The cast drops bit 8 and above, so a larger bit number leaves the byte as it was.
void Toggle(BYTE& bits, int bit) {
    bits = static_cast<BYTE>(bits ^ (1u << bit));
}

// A chip index the records cannot hold is refused with a trace line.
bool ChipInRange(int n, int image) {
    if (n >= 0 && n < kVgaChips) return true;
    char line[64];
    std::snprintf(line, sizeof line, "CWnd VGA chip %d of image %d not used", n, image);
    TraceDataEx(0, line, 0, nullptr, 0);
    return false;
}

} // namespace

// Where two images share a chip, images 2 and 3 both give chip 1. The result is not limited to the
// chips that exist, image 5 of sub type 0 gives 5, so callers pass it through ChipInRange before
// using it as an index.
int VgaChipIndex(int subType, int image, bool withAdjustmentTypes) {
    switch (subType) {
    case 0:
    case 1:
    case 8:
        return image;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 12:
        return image / 2;
    case 120:
    case 121:
        return withAdjustmentTypes ? image : 0;
    default:
        return 0;
    }
}

void W_ImageWnd::SendSwitchByte(char type, BYTE* bits) {
    if (!NoDeviceIO()) G_ZOLNet[m_Link].RUV_ANY(m_ModuleID, type, bits, 0);
}

void W_ImageWnd::OnCloseCaption() {
    BYTE& bits = G_Module[m_Link][m_ModuleID].B_CloseCaption[m_Output];
    Toggle(bits, m_Image);
    SendSwitchByte(kTypeCloseCaption, &bits);
}

void W_ImageWnd::OnVGAAutoDetect() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    if (ModuleBIOSDate(m_Link, m_ModuleID) >= kVgaChipBitsDate) {
        const int n = VgaChipIndex(m.B_SubType, m_Image, false);
        if (!ChipInRange(n, m_Image)) return;
        // Each chip owns two neighbouring bits, 2n here and 2n + 1 in OnAutoDetectGain; chip 3 has
        // bits 6 and 7, which fills the byte.
        Toggle(m.B_DetectLockBits, 2 * n);
    } else {
        // Older firmware has one bit per image instead of a pair per chip.
        Toggle(m.B_DetectLockBits, m_Image);
    }
    SendSwitchByte(kTypeVgaAutoDetect, &m.B_DetectLockBits);
}

void W_ImageWnd::OnAutoDetectGain() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const int n = VgaChipIndex(m.B_SubType, m_Image, false);
    if (!ChipInRange(n, m_Image)) return;
    Toggle(m.B_DetectLockBits, 2 * n + 1);
    SendSwitchByte(kTypeVgaAutoDetect, &m.B_DetectLockBits);
}

void W_ImageWnd::OnAutoRemoveBlackBar() {
    BYTE& bits = G_Module[m_Link][m_ModuleID].B_AutoRemoveBlackBar;
    Toggle(bits, m_Image);
    SendSwitchByte(kTypeAutoBlackBar, &bits);
}

void W_ImageWnd::OnVGADVIAdjustment() {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    if (G_ProductMode != 2 && G_ProductMode != 3) {
        const int n = m.I_Style == 17 ? VgaChipIndex(m.B_SubType, m_Image, true) : 0;
        if (!ChipInRange(n, m_Image)) return;
        bool idle = false;
        // At most five reads, ending at the first whose low byte equals the value stored for this
        // chip. The variable is zeroed on each pass, so an earlier reading cannot carry over.
        for (int k = 0; k < kIdleReads && !idle; ++k) {
            unsigned short value = 0;
            G_ZOLNet[m_Link].ZOL_1601_Version(m_ModuleID, n, 1, kChip1601, kBusyRegister, 2, &value, 0);
            idle = (value & 0xFF) == m.UB1601Reg[n];
        }
        if (!idle) {
            MessageBox(this, "1601 is busying now. Please wait a moment and try again!!", "Error",
                       MB_ICONHAND);
            return;
        }
    }
    // Reached only after the busy check, so its early return never leaves the panel disabled.
    DisableOwnPanel();
    D_SetOffset dialog(this, 1);
    dialog.DoModal();
    RefreshOwnPanel();
}

void W_ImageWnd::OnManualAdjustmentSourcePos() {
    D_ManualAdjustmentPosition dialog(this);
    dialog.DoModal();
}

void W_ImageWnd::OnBackgroundColor() {
    DisableOwnPanel();
    D_BackgroundColor dialog(nullptr);
    dialog.DoModal();
    RefreshOwnPanel();
}
