// The Update button: the chosen CB loader, or the ticked "Others" steps one after the other, with the
// owner window minimised meanwhile; a beep after each step done, a box of its own for a failure.
#include <string>

#include "firmware/update_bios.h"
#include "moduledb/helpers.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/user_dialogs.h"
#include "startup/connection_mode.h"
#include "startup/discovery.h"

namespace {

void Trace(const char* text) {
    TraceDataEx(0, text, 0, nullptr, 0);
}

} // namespace

// Making the window topmost and then not topmost again raises it above other windows without
// keeping it there. The flags make the zero position and size ignored. The pause blocks the
// calling thread for 300 ms.
void D_UpdataBIOS::BringToFront() {
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Sleep(300);
    SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow();
}

// Harmless to repeat, and OnBiosupdate does so on some paths. m_isRestore is set even when there
// is no owner window.
void D_UpdataBIOS::RestoreOwner() {
    if (m_pParentWnd) m_pParentWnd->ShowWindow(SW_RESTORE);
    m_isRestore = 1;
}

// One "Others" step for the module style; `done` is set when the step ran and succeeded (a style without
// a routine counts as done). False after a failure, its box shown.
bool D_UpdataBIOS::RunOthersStep(int step, bool* done) {
    const int style = m_FirmwareType;
    // Returns a copy of the file entry, so a step works on its own path, name and extension and
    // not on m_Files itself.
    auto args = [this](FirmwareKind kind) { return m_Files[kind]; };
    BOOL ok = TRUE;
    const char* failure = nullptr;
    // The box text is recorded whether or not the call succeeds; it is used only when `ok` ends up
    // false.
    auto run = [&](auto call, const char* box) {
        ok = call();
        failure = box;
    };
    // Serves the routines that take path, name and extension, passed as a member pointer, so each
    // case only has to choose the kind and the box.
    auto upload = [&](BOOL (D_UpdataBIOS::*member)(std::string, std::string, std::string), FirmwareKind kind,
                      const char* box) {
        const FirmwareFile f = args(kind);
        run([&] { return (this->*member)(f.path, f.name, f.ext); }, box);
    };
    switch (step) {
    case 1:
        // The test also guards the array, which has three entries for styles 0 to 2.
        if (style <= 2) {
            static const FirmwareKind kKind[] = {kRUVMB, kZOLMB, kTEQMB};
            upload(&D_UpdataBIOS::UpdateMBFPGA, kKind[style],
                   style == 0 ? "Update MB Digital Clock firmware Error!!..."
                              : "Update MB firmware Error!!...");
        }
        break;
    case 2: {
        struct Row {
            int style;
            FirmwareKind kind;
            const char* box;
        };
        static const Row kRows[] = {
            {0, kRUVMB2, "Update MB Analog Clockfirmware Error!!..."},
            {4, kOstrell4UCPLD, "Update Ostrell4U1v CPLD firmware Error!!..."},
            {5, kHalvard2x2vCPLD, "Update Halvard-2x2V CPLD firmware Error!!..."},
            {6, kHalvard4HCPLD, "Update Halvard-4H CPLD firmware Error!!..."},
            {7, kMirrowEPF, "Update Brennic-C-A EPF firmware Error!!..."},
            {8, kHalvard2H2UCPLD, "Update Halvard-2H2U CPLD firmware Error!!..."},
        };
        // Styles 1, 2 and 3 have no row, so nothing is called and the step counts as done.
        for (const Row& r : kRows)
            if (r.style == style) upload(&D_UpdataBIOS::UpdateCPLD, r.kind, r.box);
        break;
    }
    case 3:
        // The array has one entry for each style 0 to 8. The entry for style 2 only holds the
        // place, so that the later ones keep their index.
        if (style != 2) {
            static const FirmwareKind kKind[] = {kRUVUB,     kZOLUB,   kRUVUB,    kOstrellUB,    kOstrell4hUB,
                                                 kHYD2x2vUB, kHYD4HUB, kMirrowUB, kHalvard2H2UUB};
            // From style 3 on there is no box text: a failure still ends the run, but no message
            // is shown here.
            upload(&D_UpdataBIOS::UpdateUBFPGA, kKind[style],
                   style == 0   ? "Update UB firmware Error!!..."
                   : style == 1 ? "Update UB-S firmware Error!!..."
                                : nullptr);
        }
        break;
    case 4:
        if (style == 2)
            run([this] { return UpdateMeterBackground(); }, "Update Meter Background BMP Error!!...");
        else if (style == 1 || style == 5 || style == 6 || style == 8)
            run([this] { return UpdateOSDData(); }, "Update OSD Data firmware Error!!...");
        break;
    case 5:
        run([this] { return UpdateBootLogo(); }, "Update Logo BMP Error!!...");
        break;
    case 6:
        run([this] { return UpdateScreenLogo(); }, "Update ScreenLogo Error!!...");
        break;
    case 7:
        if (style != 2)
            run([this] { return UpdateClockBackground(); }, "Update Clock Background BMP Error!!...");
        break;
    case 8:
        // Styles 1 and 5 go to gm1601, 6 to 8 to ST8028, and 0, 2, 3 and 4 to the font update.
        if (style == 1 || style == 5)
            run([this] { return gm1601(); }, "Update gm1601 firmware Error!!...");
        else if (style >= 6)
            run([this] { return ST8028(); }, "Update ST8028 firmware Error!!...");
        else
            run([this] { return UpdateOSDFont(); }, "Update OSD Data firmware Error!!...");
        break;
    default:
        break;
    }
    if (ok) {
        *done = true;
        return true;
    }
    // Raises the dialog before the box opens, since the owner is still minimised and another
    // program may be in front.
    BringToFront();
    if (failure) MessageBox(this, failure, "Error", MB_ICONHAND);
    return false;
}

// Types 0 to 2 run in both modes; the others run only standalone, and attached they do nothing and
// show nothing. Types without a case also do nothing. Type 7 is taken out by OnBiosupdate
// beforehand when standalone, because its job goes on after the call returns.
void D_UpdataBIOS::RunCBUpdate() {
    const bool standalone = m_IsStandalone != 0;
    // With `restoreFirst` the owner window is back before the box opens; otherwise the box appears
    // while it is still minimised and OnBiosupdate restores it afterwards.
    auto failed = [this](const char* text, bool restoreFirst) {
        if (restoreFirst) RestoreOwner();
        MessageBox(this, text, "Error", MB_ICONHAND);
    };
    switch (m_SelFirmware) {
    case 0:
        if (!UpdateC20Java()) failed("Update C20Java firmware Error!!...", false);
        break;
    case 1:
        if (!UpdateC20C()) failed("Update C20C firmware Error!!...", false);
        break;
    case 2:
        if (!C21()) failed("Update C21 firmware Error!!...", false);
        Trace("OnBiosupdate() OK....");
        break;
    case 4:
    case 9:
        if (standalone && !UpdateOstrellISP()) failed("Update Ostrell firmware Error!!...", false);
        break;
    case 5:
        if (standalone) Upload_8668(); // it shows its own boxes
        break;
    case 6:
        if (standalone && !UpdateMCU8051()) failed("Update RUV8001U MCU(8051) firmware Error!!...", false);
        break;
    case 8:
        if (standalone && !BurnAX11015CB_MainFuntion()) failed("Update AX11015 Firmware Error!!", true);
        break;
    case 10:
        if (standalone && !UpdateAX11015OverIP()) failed("Update Firmware Error!!", true);
        break;
    case 11:
        if (standalone && !UpdateHYD2x2vUB1601()) failed("Update HYD2x2v UB1601 Firmware Error!!", true);
        break;
    default:
        break;
    }
}

void D_UpdataBIOS::OnBiosupdate() {
    // The cast gives null when the owner is missing or is another kind of window, so both uses of
    // `modes` test it.
    auto* modes = dynamic_cast<D_SetCommMode2*>(m_pParentWnd);
    if (modes) modes->m_RestoreOnActivate = 0;
    m_isMin = 1;
    bool stepDone = false;
    if (m_SelType == 0) {
        if (m_pParentWnd) m_pParentWnd->ShowWindow(SW_MINIMIZE);
        m_isRestore = 0;
        m_UpdateRan = true;
        // Unlike the other CB jobs, this one is still running when its call returns true, so the
        // method leaves at once and keeps the owner minimised. Only a failed start is handled
        // here.
        if (m_SelFirmware == 7 && m_IsStandalone) {
            if (UpdateAX11015BootLoader()) return; // the job restores the owner when it ends
            RestoreOwner();
            MessageBox(this, "Update AX11015 Bootloader firmware Error!!", "Error", MB_ICONHAND);
            return;
        }
        RunCBUpdate();
        RestoreOwner();
    } else if (m_SelType == 1) {
        if (m_pParentWnd) m_pParentWnd->ShowWindow(SW_MINIMIZE);
        // The address field counts only for a standalone update over IP. An address of 0 stops the
        // run before any step has started.
        if (m_IsStandalone && m_IsIP == 1) {
            DWORD address = 0;
            m_OthersIP.GetAddress(address);
            if (address == 0) {
                MessageBox(this, "IP Address is empty...", "WARNING", MB_ICONEXCLAMATION);
                RestoreOwner();
                return;
            }
            FreeIPTable({&address, 1});
        }
        bool anyChecked = false;
        // Only the rows count here. A chip box cannot stand in for one, as ChipRule clears the
        // chips when row D is unticked.
        for (const OthersRow& row : kRow)
            anyChecked = anyChecked || Checked(row.check);
        if (!anyChecked) {
            MessageBox(this, "Check update F/W again...", "WARNING", MB_ICONEXCLAMATION);
            RestoreOwner();
        } else {
            // Entry step - 1 is the check box of that step. The IDs do not follow the order of the
            // steps: step 3 uses 1646 and step 8 uses 1647, so the table, not the ID, sets the
            // order.
            static const UINT kStepBox[] = {1656, 1657, 1646, 1651, 1648, 1650, 1649, 1647};
            for (int step = 1; step <= 8; ++step) {
                bool checked = Checked(kStepBox[step - 1]);
                // Step 8 also runs when its own box is clear but one of the four chip boxes is
                // ticked.
                if (step == 8)
                    for (int i = 0; i < 4; ++i)
                        checked = checked || Checked(IDC_GM_CHIP1 + UINT(i));
                if (!checked) continue;
                m_UpdateRan = true;
                bool done = false;
                // The first failure ends the run: later steps are not tried, and the reboot
                // message is left out even if earlier steps succeeded. RunOthersStep has shown its
                // box by then.
                if (!RunOthersStep(step, &done)) {
                    m_UpdateFailed = true;
                    RestoreOwner();
                    return;
                }
                if (done) {
                    Beep(800, 50);
                    stepDone = true;
                }
            }
            RestoreOwner();
        }
    }
    // Only the "Others" branch sets stepDone, so a CB update or a run that was refused does not
    // ask for a reboot.
    if (stepDone) MessageBox(this, "Reboot module...", "Warning", MB_ICONEXCLAMATION);
    if (modes) modes->m_RestoreOnActivate = 1;
    RestoreOwner();
    BringToFront();
    Trace("ShowWindow(SW_RESTORE) OK....");
}
