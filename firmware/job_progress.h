// The progress window of one firmware job, held in the dialog's m_pProgress: made top-most where it
// stands with the job's caption, and gone on every way out.
#pragma once

#include <string>

#include "startup/progress_window.h"

class JobProgress {
  public:
    JobProgress(D_Progress*& slot, int caption) : m_slot(slot) {
        m_slot = new D_Progress(nullptr, caption);
        m_slot->Create();
        m_slot->ShowWindow(SW_SHOW);
        m_slot->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    ~JobProgress() { Close(); }
    JobProgress(const JobProgress&) = delete;
    JobProgress& operator=(const JobProgress&) = delete;

    void Close() {
        if (!m_slot) return;
        m_slot->DestroyWindow();
        delete m_slot;
        m_slot = nullptr;
    }
    // The status line alone, repainted at once.
    void SetStatus(const std::string& status) {
        if (!m_slot) return;
        if (m_slot->m_Status) m_slot->m_Status->SetWindowText(status);
        m_slot->RedrawWindow();
    }
    // The status line and the second line, repainted at once.
    void SetLines(const std::string& status, const std::string& second) {
        if (!m_slot) return;
        if (m_slot->m_Status) m_slot->m_Status->SetWindowText(status);
        if (m_slot->m_Second) m_slot->m_Second->SetWindowText(second);
        m_slot->RedrawWindow();
    }

  private:
    D_Progress*& m_slot;
};
