// The progress window as the mirror transfers of the module database see it.
#pragma once

#include "moduledb/mirror/transfer_progress.h"
#include "startup/progress_window.h"

class D_ProgressTransfer : public TransferProgress {
  public:
    explicit D_ProgressTransfer(D_Progress* window) : m_pWindow(window) {}

    void SetStatusText(const std::string& text) override;
    void SetFileText(const std::string& text) override;
    void SetRange(int low, int high) override;
    void SetPos(int pos) override;
    void Repaint() override;
    void ShowError(const std::string& text, bool hand) override;

  private:
    D_Progress* m_pWindow;
};
