// Maintenance commands of the main window: Update BIOS, Reset (Latest File States), frame memory,
// Cascade In Auto Scan, Update Signal Type / Format, IP Address and Backup All Information.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/signal_type_text.h"
#include "firmware/update_bios.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/user_dialogs.h"
#include "startup/set_ip_address.h"
#include "startup/startup_state.h"

namespace {

// Handles the maintenance menu commands. Those aimed at the current module first call
// CurrentValid, then change the module table and talk to the link object in G_ZOLNet. Commands
// that open a dialog disable the option panel beforehand and refresh it afterwards. BiosOf
// supplies the firmware date that chooses between two ways of setting the frame memory, and gives
// 0 when the query leaves the date unset.
DWORD BiosOf(int link, int id) {
    unsigned long v = 0;
    G_ZOLNet[link].GetBIOSver(id, &v);
    return static_cast<DWORD>(v);
}

// Guards the handlers that index the tables with G_V. Links count from 1, IDs and outputs from 0,
// so link 0 is rejected while ID 0 is accepted.
bool CurrentValid() {
    return G_V.G_nCom >= 1 && G_V.G_nCom < kLinkSlots && G_V.G_nID >= 0 && G_V.G_nID < kModuleIDs &&
           G_V.G_nSID >= 0 && G_V.G_nSID < kOutputs;
}

} // namespace

void W_ControlWnd::OnUpdateBIOS() {
    if (m_pOption) m_pOption->DisablePanel();
    // Cleared before the dialog runs, so a success left from an earlier update cannot be reported
    // again.
    G_UpdateSucceeded = 0;
    D_UpdataBIOS dialog(this, 0);
    dialog.DoModal();
    // The report follows what ran, however the dialog was closed; none when nothing ran.
    if (dialog.m_UpdateRan) {
        // Success needs both the global flag and no failure noted by the dialog.
        if (G_UpdateSucceeded == 1 && !dialog.m_UpdateFailed)
            MessageBoxStr("Update Success!! Please Close " + G_ProgramName + " and Restart Module!!",
                          "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION);
        else
            MessageBoxStr("Update failure!!", "Error", MB_OKCANCEL | MB_ICONEXCLAMATION);
    }
    if (m_pOption) m_pOption->RefreshPanel();
}

void W_ControlWnd::OnResetLatestFileStates() {
    if (!CurrentValid()) return;
    if (MessageBox(this, "Do you want to reset module (Latest file states)!!", "WARNING",
                   MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    // The reset comes first, then the latest states are loaded for the same module. Any answer but
    // OK has already returned.
    G_ZOLNet[G_V.G_nCom].PLOX_ResetZol(G_V.G_nID);
    ReloadLatestFromPC(G_V.G_nCom, G_V.G_nID);
}

void W_ControlWnd::OnFrameStore() {
    SetFrameMemory(0);
}
void W_ControlWnd::OnBypassIn() {
    SetFrameMemory(1);
}
void W_ControlWnd::OnBypassOut() {
    SetFrameMemory(2);
}

// Mode 0 is frame store, 1 bypass in and 2 bypass out. Newer type-18 modules keep modes 0 and 1 as
// a bit in the output's timing byte; the rest, and mode 2 for any type, use the bypass command
// below.
void W_ControlWnd::SetFrameMemory(int mode) {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    if (mode != 2 && m.I_Style == 18 && BiosOf(link, id) > 0x20081021u) {
        Type18PreWait(link, id);
        BYTE& timing = m.B_OutputTiming[sid];
        const BYTE old = timing;
        // Bit 0x40 means bypass and the other bits are kept: mode 0 turns 0x45 into 0x05, and mode
        // 1 turns it back.
        timing = static_cast<BYTE>(mode == 0 ? timing & ~0x40 : timing | 0x40);
        if (net.RUV_ANY(id, 1, &timing, static_cast<unsigned char>(sid))) {
            TwoHitWait(link, id, 3);
            if (m_pOption) m_pOption->RefreshPanel();
        } else {
            MessageBoxStr(mode == 0 ? "Set Frame Store Failure!!" : "Set Bypass Failure!!", "Error",
                          MB_ICONHAND);
            // timing refers to the table entry itself, so the old value must be put back when the
            // module did not take the new one.
            timing = old;
        }
        return;
    }
    // The mode is stored before the command is sent and stays whatever the result; only a failure
    // in mode 0 is reported.
    m.B_FrameStore = static_cast<BYTE>(mode);
    if (!net.RUV_FrameMemByPass(id, static_cast<unsigned char>(mode)) && mode == 0)
        MessageBoxStr("Set Frame Store Failure!!", "Error", MB_ICONHAND);
}

void W_ControlWnd::OnCascadeInAutoScanOn() {
    if (!CurrentValid()) return;
    G_Module[G_V.G_nCom][G_V.G_nID].B_CascadeAutoScan = 1;
    G_ZOLNet[G_V.G_nCom].RUV_Monitor_AutoScan(G_V.G_nID, 1);
}

void W_ControlWnd::OnCascadeInAutoScanOff() {
    if (!CurrentValid()) return;
    G_Module[G_V.G_nCom][G_V.G_nID].B_CascadeAutoScan = 0;
    G_ZOLNet[G_V.G_nCom].RUV_Monitor_AutoScan(G_V.G_nID, 0);
}

void W_ControlWnd::OnUpdateSignalType() {
    if (!CurrentValid()) return;
    const int link = G_V.G_nCom, id = G_V.G_nID;
    const tmodule& m = G_Module[link][id];
    std::string text;
    if (m.I_Style == 17)
        text = ReadZOL8000SignalText(link, id);
    else if (!ReadSignalTypeText(link, id, &text))
        return;
    // Type 17 shows its box even with empty text. For other types a failed read has already
    // returned, and an empty text shows nothing.
    if (!text.empty() || m.I_Style == 17) MessageBoxStr(text, "Signal Type / Format", MB_OK);
}

void W_ControlWnd::OnIPAddress() {
    if (m_pOption) m_pOption->DisablePanel();
    D_SetIPAddress dialog(nullptr, 0);
    dialog.DoModal();
    if (m_pOption) m_pOption->RefreshPanel();
}

void W_ControlWnd::OnBackupAllInformation() {
    if (MessageBox(this, "Old information will be deleted!!", "WARNING", MB_OKCANCEL | MB_ICONEXCLAMATION) ==
        IDCANCEL)
        return;
    CWaitCursor wait;
    BackupInformation(0);
    // Reached only after the backup call, so cancelling the question leaves the flag as it was.
    G_NewConfiguration = 0;
}
