// Status texts of detection in the start-up status window.
#include "startup/detection_status.h"

#include "moduledb/mirror/transfer_progress.h"
#include "platform/user_dialogs.h"
#include "startup/glimmerly_app.h"
#include "startup/progress_window.h"

namespace {

// Gives null before the application object exists, after the status window is destroyed, and while
// its D_Progress exists without a created window. The callers then do nothing, so detection can
// report without checking for the window.
D_Progress* StatusWindow() {
    D_Progress* w = G_pApp ? G_pApp->m_pStatusWnd : nullptr;
    return w && w->GetSafeHwnd() ? w : nullptr;
}

void Repaint(D_Progress* w) {
    w->UpdateWindow();
    w->Invalidate();
}

} // namespace

void SetDetectionStatus(const std::string& text) {
    if (D_Progress* w = StatusWindow()) {
        w->SetDlgItemText(1013, text);
        Repaint(w);
    }
}

void SetDetectionSecondLine(const std::string& text) {
    if (D_Progress* w = StatusWindow()) {
        w->SetDlgItemText(1014, text);
        Repaint(w);
    }
}

void ZeroDetectionProgress() {
    if (D_Progress* w = StatusWindow())
        if (w->m_Progress) w->m_Progress->SetPos(0);
}

namespace {

// Adapts the transfer progress interface to the status window. Each call looks the window up
// again, so it may disappear in the middle of a transfer; ShowError uses a message box and works
// without it.
class StatusWindowProgress : public TransferProgress {
  public:
    void SetStatusText(const std::string& text) override { SetDetectionStatus(text); }
    void SetFileText(const std::string& text) override { SetDetectionSecondLine(text); }
    void SetRange(int low, int high) override {
        if (D_Progress* w = StatusWindow())
            if (w->m_Progress) w->m_Progress->SetRange32(low, high);
    }
    void SetPos(int pos) override {
        if (D_Progress* w = StatusWindow())
            if (w->m_Progress) w->m_Progress->SetPos(pos);
    }
    void Repaint() override {
        if (D_Progress* w = StatusWindow()) w->UpdateWindow();
    }
    void ShowError(const std::string& text, bool hand) override {
        MessageBox(nullptr, text, "Error", hand ? MB_ICONHAND : MB_ICONEXCLAMATION);
    }
};

StatusWindowProgress g_progress;

} // namespace

// Installs the shared progress object for the lifetime of this one. Two of them must not overlap:
// the destructor sets the pointer to null and does not restore an earlier value.
DetectionProgress::DetectionProgress() {
    G_pStartupProgress = &g_progress;
}

DetectionProgress::~DetectionProgress() {
    G_pStartupProgress = nullptr;
}
