// CB style 7: the AX11015 boot loader through the flash programmer on COM1. The job runs on its own
// worker; a 500 ms timer of the dialog shows its stage and count, and the end comes back to the
// user-interface thread as a message, where the outcome is shown and the windows brought back.
#include <cstdio>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "ctrl_zol/port/port_io.h"
#include "firmware/update_bios.h"
#include "moduledb/helpers.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/user_dialogs.h"
#include "startup/connection_mode.h"
#include "startup/progress_window.h"

namespace {

// Loads the boot-loader image, hands it to a background job and follows that job to its end.
// UpdateAX11015BootLoader opens the progress window and starts the job. The job's callbacks post
// kBootPortMessage, which arms one of two timers, and later kBootDoneMessage. While the port is
// open OnTimer copies the shared FlashReport to the window; OnBootDone joins the worker, frees the
// job and shows the result. A non-null m_pBootJob marks a job in progress, and EndBootProgress is
// where m_pProgress is deleted.
constexpr UINT_PTR kRunningTimer = 3;
constexpr UINT_PTR kNoPortTimer = 2;
constexpr UINT kTimerMs = 500;
constexpr int kProgressCaption = 29; // "Update AX11015 Bootloader!!"
// Serves twice: as the bar's range during the erase and as the erase time given to the job.
constexpr int kEraseSeconds = 9;

void Trace(const std::string& text) {
    TraceDataEx(0, text.c_str(), 0, nullptr, 0);
}

} // namespace

BOOL D_UpdataBIOS::UpdateAX11015BootLoader() {
    if (m_pBootJob) return FALSE;
    if (ctrl_zol::port::LoadPortIoDll() != 0) return FALSE;
    std::FILE* file = std::fopen(m_Files[kAX11015BL].path.c_str(), "rb");
    if (!file) return FALSE;
    // One byte more than the limit, so a file that is too long shows itself by filling the extra
    // byte.
    std::vector<uint8_t> image(AX11015BootLoaderJob::kImageMax + 1);
    image.resize(std::fread(image.data(), 1, image.size(), file));
    std::fclose(file);
    if (image.size() > static_cast<size_t>(AX11015BootLoaderJob::kImageMax)) {
        MessageBox(this, "Check firmware file again...", "Error", MB_ICONHAND);
        return FALSE;
    }

    m_pProgress = new D_Progress(nullptr, kProgressCaption);
    m_pProgress->Create();
    m_pProgress->ShowWindow(SW_SHOW);
    if (m_pProgress->m_Progress) m_pProgress->m_Progress->SetRange32(0, kEraseSeconds);
    m_pProgress->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // Style 7 fixes the combo at COM1; the job takes the port it names.
    m_pBootJob =
        std::make_unique<AX11015BootLoaderJob>(std::move(image), m_CBCom.GetCurSel() + 1, kEraseSeconds);
    const HWND self = GetSafeHwnd();
    // Both callbacks run on the worker, so they capture the window handle alone and post. Posting
    // does not wait for the user-interface thread, which lets OnBootDone join the worker without a
    // deadlock.
    m_pBootJob->Start([self](bool opened) { ::PostMessage(self, kBootPortMessage, opened ? 1 : 0, 0); },
                      [self] { ::PostMessage(self, kBootDoneMessage, 0, 0); });
    return TRUE;
}

LRESULT D_UpdataBIOS::OnBootPort(WPARAM opened, LPARAM) {
    // The timer ID carries the outcome of the open: timer 3 follows the flash work, timer 2 just
    // closes the progress window at its first tick.
    SetTimer(opened ? kRunningTimer : kNoPortTimer, kTimerMs);
    return 0;
}

void D_UpdataBIOS::EndBootProgress(UINT_PTR timer) {
    Trace(timer == kRunningTimer ? "KillTimer 3" : "KillTimer 2");
    if (m_pProgress) {
        m_pProgress->DestroyWindow();
        delete m_pProgress;
        // Cleared so that OnBootDone can tell whether a tick has already ended the window.
        m_pProgress = nullptr;
    }
    KillTimer(timer);
}

void D_UpdataBIOS::OnTimer(UINT_PTR id) {
    if (id == kNoPortTimer) {
        EndBootProgress(kNoPortTimer);
        return;
    }
    if (id != kRunningTimer) {
        Default();
        return;
    }
    // The worker gives up port ownership when its work is over, so this tick closes the window and
    // the result follows with the done message.
    if (!m_pBootJob || !m_pBootJob->PortOwned()) {
        EndBootProgress(kRunningTimer);
        return;
    }
    FlashReport& report = m_pBootJob->Report();
    Trace("pDlg->m_log_str " + report.Error() + "....");
    CProgressCtrl* bar = m_pProgress ? m_pProgress->m_Progress : nullptr;
    auto status = [this](const char* text) {
        if (m_pProgress && m_pProgress->m_Status) m_pProgress->m_Status->SetWindowText(text);
    };
    // Exchanging with 0 consumes the stage, so a later tick does not reset the bar. If stage 3
    // replaces stage 1 between two ticks, the erase text is not shown.
    const int stage = report.stage.exchange(0, std::memory_order_acq_rel);
    if (stage == 1) status("Erase Flash");
    if (stage == 3) {
        // Fills the bar and shows it briefly before its range changes from erase seconds to image
        // length.
        if (bar) bar->SetPos(kEraseSeconds);
        if (m_pProgress) m_pProgress->RedrawWindow();
        Sleep(100);
        if (bar) bar->SetRange32(0, m_pBootJob->ImageLength());
        status("Program Flash");
        if (bar) bar->SetPos(0);
    }
    // The count is shown against the range in force: kEraseSeconds before stage 3, the image
    // length from then on.
    if (bar) bar->SetPos(report.count.load(std::memory_order_acquire));
}

LRESULT D_UpdataBIOS::OnBootDone(WPARAM, LPARAM) {
    if (!m_pBootJob) return 0;
    m_pBootJob->Join();
    // Copied out, because the reset on the next line destroys the job that holds it.
    const BootLoaderOutcome outcome = m_pBootJob->Outcome();
    m_pBootJob.reset();
    if (m_pProgress) EndBootProgress(outcome.result == -1 ? kNoPortTimer : kRunningTimer);

    if (outcome.result == -1) {
        MessageBox(this, "Could not open COM" + std::to_string(outcome.comPort) + ".", "Error", MB_ICONHAND);
    } else if (outcome.result == -2) {
        MessageBox(this, "The FLASH does not have any response.\r\nPlease check device or serial cable.",
                   "Error", MB_ICONHAND);
    } else if (strcasecmp(outcome.text.c_str(), "OKOK") != 0) {
        MessageBox(this, outcome.text, "Error", MB_ICONHAND);
    } else {
        Beep(800, 50);
        MessageBox(this, "Update AX11015 Bootloader Success. \nReboot Ostrell-4U1v.", "Warning",
                   MB_ICONEXCLAMATION);
    }
    // The cast gives null for a parent of another type, which is then left alone.
    if (auto* modes = dynamic_cast<D_SetCommMode2*>(m_pParentWnd)) modes->m_RestoreOnActivate = 1;
    RestoreOwner();
    BringToFront();
    return 0;
}
