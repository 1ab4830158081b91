// A developer's timer test: Start/Stop toggles a running flag; each tick of timer 3585 re-arms it
// and steps a counter. Nothing opens this dialog.
#pragma once

#include "platform/dialog.h"

class D_DevTest : public CDialog {
  public:
    static constexpr UINT IDD = 151;
    static constexpr UINT kTimer = 3585;
    enum : UINT { IDC_START_STOP = 1056 };

    explicit D_DevTest(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    const MessageMap* GetMessageMap() const override;
    void OnStartStop();
    void OnTimer(UINT_PTR id);

    int m_bRunning = 0;
    int m_nStep = 0;
};
