// Status texts of detection in the start-up status window.
#include "startup/detection_status.h"

#include "startup/glimmerly_app.h"
#include "startup/progress_window.h"

namespace {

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
