// The factory test's commands whose whole effect is one or two module calls, and the engineering
// dialogs it opens, each modal and without a parent.
#include <cstdio>

#include "ctrl_zol/czol_net.h"
#include "current_link.h"
#include "engineering/check_state.h"
#include "engineering/dclk_shift.h"
#include "engineering/korvane_test.h"
#include "engineering/rw_1601_register.h"
#include "engineering/sdram_clock_delay.h"
#include "moduledb/tables/globals.h"
#include "output/set_cbcr_offset.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"
#include "startup/detection_state.h"

namespace {

// Carries out the test buttons directly on the current link, for the most part on the module in
// G_V.G_nID. The handlers run to their end before the dialog responds again, and the OSD flag is
// the only dialog member they change. Clearing the flash and resetting all found modules ask for
// confirmation first.
constexpr int kEveryModule = 15;
constexpr UINT kBusyCursor = 186;
constexpr int kFrameLockLine = 0xFFFF;
constexpr int kClearPresetProbes = 100;
constexpr DWORD kClearPresetSpacingMs = 100;

// The dialog lives on the stack until DoModal returns, so each opening starts with fresh members.
// A class used here needs a constructor that accepts a null parent.
template <class Dialog> void RunModal() {
    Dialog dialog(nullptr);
    dialog.DoModal();
}

} // namespace

void D_KorvaneTest::OnCloseAllImage() {
    for (int w = 0; w < 4; ++w)
        CurrentNet().ZOL_HideVideo(kEveryModule, w, 0, 0);
}

void D_KorvaneTest::OnClearPresetFiles() {
    // Only a type code with the top bit set goes on: 0x8C passes, while 0x0C returns without a
    // message.
    if (!(Type() & 0x80)) return;
    if (MessageBox(this, "Are you sure Clear Flash Data !!", "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) !=
        IDOK)
        return;
    SetCursor(LoadAppCursor(kBusyCursor));
    // Areas 0 to 14 are cleared one by one, fifteen calls in all.
    for (int area = 0; area <= 14; ++area)
        CurrentNet().PLOX_ClearFlash(G_V.G_nID, BYTE(area));
}

void D_KorvaneTest::OnOpenCloseAllOSD() {
    // The value sent is the state after the flip: the flag starts at 1, so the first press sends 0
    // and the second 1. The flag is the dialog's own record and is not read from the module.
    CurrentNet().RUV_CloseAllOSD(G_V.G_nID, char(1 - m_bOSDOpen), 0);
    m_bOSDOpen = !m_bOSDOpen;
}

void D_KorvaneTest::OnSetEEPROMToDefault() {
    CurrentNet().RUV_SetEEPROM_SetDefault(G_V.G_nID, G_V.G_nSID, 0);
}

void D_KorvaneTest::OnTestStandard() {
    CurrentNet().ZOL_SetVideoStandard(G_V.G_nID, 2, 0);
}

void D_KorvaneTest::OnSetAllEEPROMToDefault() {
    ForEachFoundModule(G_V.G_nCom, [this](int id) {
        char question[48];
        std::snprintf(question, sizeof question, "Are you sure Set ID:%d To Default  !!", id);
        // Each module is asked about separately; Cancel skips that one and the loop goes on to the
        // next.
        if (MessageBox(this, question, "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK)
            CurrentNet().RUV_SetEEPROM_SetDefault(id, 0, 0);
    });
}

void D_KorvaneTest::On24p() {}

void D_KorvaneTest::OnFrameLockOn() {
    CurrentNet().RUV_FrameLock(G_V.G_nID, 1, kFrameLockLine);
}

void D_KorvaneTest::OnFrameLockOff() {
    CurrentNet().RUV_FrameLock(G_V.G_nID, 0, kFrameLockLine);
}

void D_KorvaneTest::OnDebugOn() {
    CurrentNet().DebugMode(G_V.G_nID, 1);
}

void D_KorvaneTest::OnDebugOff() {
    CurrentNet().DebugMode(G_V.G_nID, 0);
}

void D_KorvaneTest::OnClearPreset() {
    for (int k = 0; k < kClearPresetProbes; ++k) {
        // With 100 calls and a 100 ms pause after each, the handler blocks the dialog for at least
        // 10 seconds.
        CurrentNet().ZOL_device(G_V.G_nID);
        Sleep(kClearPresetSpacingMs);
    }
}

void D_KorvaneTest::OnCheckState() {
    RunModal<D_CheckState>();
}

void D_KorvaneTest::OnRW1601Register() {
    RunModal<D_RW1601Register>();
}

void D_KorvaneTest::OnSDRAMClockDelay() {
    RunModal<D_SDRAMClockDelay>();
}

void D_KorvaneTest::OnDCLKShift() {
    RunModal<D_DCLKShift>();
}

void D_KorvaneTest::OnSetCbCrOffset() {
    RunModal<D_SetCbCrOffset>();
}
