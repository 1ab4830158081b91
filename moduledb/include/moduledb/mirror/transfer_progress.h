// What the mirror transfers show: the progress window's status line (control 1013), file line (1014) and
// bar (1316), and the transfers' message boxes. The console's progress window implements it and
// registers itself while it exists; with none registered nothing is shown.
#pragma once

#include <string>

class TransferProgress {
  public:
    virtual ~TransferProgress() = default;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetFileText(const std::string& text) = 0;
    virtual void SetRange(int low, int high) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void Repaint() = 0;
    // Message box with the caption "Error" and an OK button; hand icon, else the exclamation icon.
    virtual void ShowError(const std::string& text, bool hand) = 0;
};

// The start-up window that module synchronisation shows (the download writes into it) and the main
// window's progress window (the uploads write into it).
extern TransferProgress* G_pStartupProgress;
extern TransferProgress* G_pControlProgress;
