/*
 * Relays the progress of a transfer to a progress window. Texts, range and position are dropped
 * while there is no window or its control is not set, so callers need no test of their own.
 * ShowError shows its message box even without a window.
 */
#include "startup/progress_transfer.h"

#include "platform/user_dialogs.h"

void D_ProgressTransfer::SetStatusText(const std::string& text) {
    if (m_pWindow && m_pWindow->m_Status) m_pWindow->m_Status->SetWindowText(text);
}

void D_ProgressTransfer::SetFileText(const std::string& text) {
    if (m_pWindow && m_pWindow->m_Second) m_pWindow->m_Second->SetWindowText(text);
}

void D_ProgressTransfer::SetRange(int low, int high) {
    if (m_pWindow && m_pWindow->m_Progress) m_pWindow->m_Progress->SetRange32(low, high);
}

void D_ProgressTransfer::SetPos(int pos) {
    if (m_pWindow && m_pWindow->m_Progress) m_pWindow->m_Progress->SetPos(pos);
}

void D_ProgressTransfer::Repaint() {
    if (m_pWindow) m_pWindow->RedrawWindow();
}

void D_ProgressTransfer::ShowError(const std::string& text, bool hand) {
    MessageBox(m_pWindow, text, "Error", MB_OK | (hand ? MB_ICONHAND : MB_ICONEXCLAMATION));
}
